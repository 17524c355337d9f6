// SPDX-License-Identifier: MIT
// The vector family: every operation on vectors, written once over a representation that names
// the vector type T and its element type ElemT. RN and LRN are its two instances.
//
// A vector is caller-owned contiguous memory seen through std::span; operands that are only read
// are spans of const elements, so std::vector, std::array and C arrays pass directly. Lengths
// are 32-bit: a longer span is refused with RangeFault. Elements are widened to double, every
// product and sum is one IEEE double operation in the order documented here, and a result is
// rounded to ElemT only when stored. A NaN that arithmetic produces, stored or returned, is the
// positive quiet NaN without payload on every target and architecture; a NaN only moved (copied,
// negated, converted) keeps its sign and payload. Faults go to the fault hook (tarvex/fault.h)
// before the first element is written unless stated otherwise. No operation allocates but ToText.
#ifndef TARVEX_VECTOR_N_H_
#define TARVEX_VECTOR_N_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "tarvex/export.h"
#include "tarvex/fault.h"
#include "tarvex/format.h"
#include "tarvex/matrix_view.h"
#include "tarvex/random.h"
#include "tarvex/writer.h"

namespace tarvex {

template <class Rep>
// The family over one representation; use it through its instances RN and LRN.
class TARVEX_API VectorN {
 public:
  // The vector type: a view of the caller's elements of ElemT.
  using T = typename Rep::T;
  // float or double.
  using ElemT = typename Rep::ElemT;
  static_assert(std::is_same_v<ElemT, float> || std::is_same_v<ElemT, double>);
  static_assert(std::is_same_v<T, std::span<ElemT>>);

  // A vector that is only read.
  using ConstT = std::span<const ElemT>;
  // The vector of float elements, and of double below: the other side of the conversions.
  using RealT = std::span<float>;
  // The vector of double elements.
  using LongRealT = std::span<double>;
  // RealT, only read.
  using ConstRealT = std::span<const float>;
  // LongRealT, only read.
  using ConstLongRealT = std::span<const double>;
  // Shared with the matrix instance of the same precision.
  using FormatProc = ::tarvex::FormatProc<ElemT>;

  // Names this instance in its fault reports.
  static const ModuleId kModule;

  // The length of `a`.
  static std::uint32_t Dim(ConstT a);
  // a[k] := x rounded to ElemT, for every k.
  static void Fill(T a, double x);
  // Zeroes every element, then a[i] := 1. SubscriptFault if i >= Dim(a), after the zeroing.
  static void Axis(T a, std::uint32_t i);
  // a[i] widened to double. SubscriptFault if i >= Dim(a).
  static double Get(ConstT a, std::uint32_t i);
  // a[i] := x rounded to ElemT. SubscriptFault if i >= Dim(a), nothing written.
  static void Set(T a, std::uint32_t i, double x);
  // a[k] := a[k] + b[k] in ElemT. AssertionFault on unequal lengths.
  static void Add(T a, ConstT b);
  // a[k] := a[k] - b[k] in ElemT. AssertionFault on unequal lengths.
  static void Sub(T a, ConstT b);
  // Inverts the sign bit of every element; no other bit changes.
  static void Neg(T a);
  // a[k] := s * a[k].
  static void Scale(double s, T a);
  // a[k] := w[k] * a[k]. AssertionFault on unequal lengths.
  static void Weigh(ConstLongRealT w, T a);
  // a[k] := s * a[k] + t * b[k], the products formed first. AssertionFault on unequal lengths.
  static void Mix(double s, T a, double t, ConstT b);
  // a[k] := a[k] + s * b[k]; true if any stored element compares unequal to its old value.
  // AssertionFault on unequal lengths.
  static bool Modify(T a, double s, ConstT b);

  // sqrt(NormSqr(a)).
  static double Norm(ConstT a);
  // The sum of a[k] * a[k], left to right from +0.0.
  static double NormSqr(ConstT a);
  // Multiplies every element by 1 / Norm(a) and returns that norm. A zero vector becomes NaNs.
  static double Dir(T a);
  // sqrt(DistSqr(a, b)).
  static double Dist(ConstT a, ConstT b);
  // The sum of (a[k] - b[k])^2. AssertionFault on unequal lengths.
  static double DistSqr(ConstT a, ConstT b);
  // The largest |a[k]|; a NaN replaces the running maximum, and so does the element after it.
  static double LInfNorm(ConstT a);
  // The largest |a[k] - b[k]|, NaNs as in LInfNorm. AssertionFault on unequal lengths.
  static double LInfDist(ConstT a, ConstT b);
  // Multiplies every element by 1 / LInfNorm(s) and returns that norm.
  static double LInfDir(T s);
  // The sum of a[k] * b[k]. AssertionFault on unequal lengths.
  static double Dot(ConstT a, ConstT b);

  // Dot(a, b) / (Norm(a) * Norm(b)), not clamped. AssertionFault on unequal lengths.
  static double Cos(ConstT a, ConstT b);
  // The sine of the angle between a and b, from the sum and difference of their directions;
  // never negative. AssertionFault on unequal lengths.
  static double Sin(ConstT a, ConstT b);
  // b := the projection of a onto b; a := what is left of a. Unchanged when b's squares sum to
  // zero; b := +0.0 when a and b are orthogonal. AssertionFault on unequal lengths.
  static void Decompose(T a, T b);

  // Gaussian elimination of a matrix of ElemT in place: GaussElim<ElemT>::Triangularize, whose
  // instance reports the faults (tarvex/gauss_elim.h).
  static void Triangularize(MatrixView<ElemT> m, bool total);

  // c[k] := a[k] as float: a copy of the bits in RN, rounded in LRN. AssertionFault unless c has
  // a's length, nothing written.
  static void ToReal(ConstT a, RealT c);
  // c[k] := a[k] as double: widened exactly in RN, a copy of the bits in LRN. AssertionFault
  // unless c has a's length, nothing written.
  static void ToLongReal(ConstT a, LongRealT c);
  // a[k] := c[k]: a copy of the bits in RN, widened exactly in LRN. AssertionFault unless c has
  // a's length, nothing written.
  static void FromReal(T a, ConstRealT c);
  // a[k] := c[k]: rounded in RN, a copy of the bits in LRN. AssertionFault unless c has a's
  // length, nothing written.
  static void FromLongReal(T a, ConstLongRealT c);
  // For k in increasing order: one uniform draw u of ElemT from rnd, then
  // a[k] := (max - min) * u + min in double, rounded. Exactly Dim(a) draws; any min, max.
  // An exception from a draw is reported as AssertionFault; elements stored before it stay.
  static void URandom(T a, RandomSource& rnd, double min, double max);
  // For k in increasing order: one Gaussian draw g of ElemT from rnd, then
  // a[k] := g * dev + avg in double, rounded. Exactly Dim(a) draws; any avg, dev.
  // An exception from a draw is reported as AssertionFault; elements stored before it stay.
  static void NRandom(T a, RandomSource& rnd, double avg, double dev);
  // Writes lp, fmt(a[0]), sep, fmt(a[1]), ..., sep, fmt(a[N - 1]), rp to wr, each one PutText
  // call; fmt is called for each element just before its text is written. Raises what the
  // writer raises (WriterFailure, ThreadAlerted), unchanged; nothing is written after it. Any
  // other exception (from fmt, which must not throw) is reported as AssertionFault.
  static void Print(Writer& wr, ConstT a, std::string_view lp, std::string_view sep,
                    std::string_view rp, FormatProc fmt);
  // "(" + FormatElement of each element, separated by " ", + ")". Raises nothing: an exception
  // from the in-memory writer or the formatter (std::bad_alloc) is reported as AssertionFault.
  static std::string ToText(ConstT m);

 private:
  [[noreturn]] TARVEX_HIDDEN static void Fail(const detail::FaultSite& site);
  // The helpers check on behalf of `operation`, by default the member that calls them.
  TARVEX_HIDDEN static std::uint32_t Length(std::size_t size,
                                            std::string_view operation = __builtin_FUNCTION());
  // A conversion: the two vectors must have one length; copies `from` into `to`.
  template <class From, class To>
  TARVEX_HIDDEN static void Convert(std::span<const From> from, std::span<To> to,
                                    std::string_view operation = __builtin_FUNCTION());
};

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_VECTOR_N_H_
