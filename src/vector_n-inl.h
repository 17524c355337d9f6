// SPDX-License-Identifier: MIT
// The vector family, written once over Rep. Included only by the instance sources, which
// instantiate it with the library's own floating-point flags.
//
// Each operation reads N once, makes its checks in order before the first write (Axis is the
// exception: it zeroes first), then runs one loop over increasing k. At step k it reads every
// operand element at k before writing a[k], so an operand that is `a` itself gives the
// element-wise result of the old values. The kernel layer (kernels/elementwise.h) runs the loops
// over several elements at a time, with the same results, for operands that are `a` itself or
// share no storage with it, when long enough (small_sizes.h); the rest keep the loops here.
#ifndef TARVEX_SRC_VECTOR_N_INL_H_
#define TARVEX_SRC_VECTOR_N_INL_H_

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "fp_environment.h"
#include "ieee.h"
#include "kernels/elementwise.h"
#include "loops.h"
#include "print-inl.h"
#include "report_fault.h"
#include "small_sizes.h"
#include "tarvex/gauss_elim.h"
#include "tarvex/vector_n.h"

namespace tarvex {
namespace detail {

// Does arithmetic on float or double vectors of runtime length: in-place updates, inner products,
// norms, angles, projection, conversion, random filling and text. A typical operation sets up the
// default floating-point environment, takes its length through Length, then loops or calls a
// kernel. Larger operations are built from smaller ones: Dir runs Norm and then Scale, Norm and
// Dist take the roots of NormSqr and DistSqr, and ToText goes through Print. The code keeps no
// state of its own between calls.
template <class E>
E UniformDraw(RandomSource& rnd) {
  if constexpr (std::is_same_v<E, float>) {
    return rnd.UniformReal();
  } else {
    return rnd.UniformLongReal();
  }
}

// The element type picks the source's method at compile time, so a float vector uses GaussianReal
// rather than rounding the result of GaussianLongReal.
template <class E>
E GaussianDraw(RandomSource& rnd) {
  if constexpr (std::is_same_v<E, float>) {
    return rnd.GaussianReal();
  } else {
    return rnd.GaussianLongReal();
  }
}

}  // namespace detail

// Adds kModule to the site, so that a report names the instance, such as RN, and not just the
// shared template.
template <class Rep>
void VectorN<Rep>::Fail(const detail::FaultSite& site) {
  detail::ReportFault(kModule, site);
}

// Narrows a size to the 32-bit count the loops use. Without the check a size of 2^32 would become
// 0 and the loop would silently do nothing.
template <class Rep>
std::uint32_t VectorN<Rep>::Length(std::size_t size, std::string_view operation) {
  TARVEX_CHECK_FOR(operation, size <= std::numeric_limits<std::uint32_t>::max(), RangeFault,
                   "length ", size, " exceeds 2^32 - 1");
  return static_cast<std::uint32_t>(size);
}

template <class Rep>
std::uint32_t VectorN<Rep>::Dim(ConstT a) {
  const detail::DefaultEnvironment environment;
  return Length(a.size());
}

template <class Rep>
void VectorN<Rep>::Fill(T a, double x) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Length(a.size());
  const ElemT v = detail::Narrow<ElemT>(x);
  for (std::uint32_t k = 0; k < n; ++k) a[k] = v;
}

// Writes the unit vector along i: length 3 and i = 1 give (0, 1, 0). No i passes the check on an
// empty vector, and an i out of range is found when a is already all zeros.
template <class Rep>
void VectorN<Rep>::Axis(T a, std::uint32_t i) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Length(a.size());
  for (std::uint32_t k = 0; k < n; ++k) a[k] = ElemT{0};
  TARVEX_CHECK(i < n, SubscriptFault, "index ", i, " is outside length ", n);
  a[i] = ElemT{1};
}

template <class Rep>
double VectorN<Rep>::Get(ConstT a, std::uint32_t i) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Length(a.size());
  TARVEX_CHECK(i < n, SubscriptFault, "index ", i, " is outside length ", n);
  return detail::Widen(a[i]);
}

template <class Rep>
void VectorN<Rep>::Set(T a, std::uint32_t i, double x) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Length(a.size());
  TARVEX_CHECK(i < n, SubscriptFault, "index ", i, " is outside length ", n);
  a[i] = detail::Narrow<ElemT>(x);
}

// The work sits in a lambda, where __func__ would name the lambda's call operator, so the checks
// are given "Add" explicitly.
template <class Rep>
void VectorN<Rep>::Add(T u, ConstT v) {
  detail::InDefaultEnvironment(
      [](T a, ConstT b) __attribute__((flatten)) {
        const std::uint32_t n = Length(a.size(), "Add");
        TARVEX_CHECK_FOR("Add", Length(b.size(), "Add") == n, AssertionFault, "lengths ", n,
                         " and ", b.size(), " differ");
        // Partly overlapping operands must take the loop, whose order shows in the result. With
        // storage (1, 1, 1), a starting at its second element and b at its first, a[0] becomes 2
        // and a[1] then reads that 2 and becomes 3; adding both at once would give 2 and 2.
        if (detail::ForKernels(a, b)) {
          kernels::Add(a, b);
        } else {
          detail::ForEachIndex(n, [&](std::uint32_t k) { a[k] = detail::Canonical(a[k] + b[k]); });
        }
      },
      u, v);
}

template <class Rep>
void VectorN<Rep>::Sub(T a, ConstT b) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Length(a.size());
  TARVEX_CHECK(Length(b.size()) == n, AssertionFault, "lengths ", n, " and ", b.size(), " differ");
  if (detail::ForKernels(a, b)) {
    kernels::Sub(a, b);
  } else {
    // Subtracts in ElemT, without widening. When b is a itself, finite elements become zero, but
    // an infinity becomes NaN.
    detail::ForEachIndex(n, [&](std::uint32_t k) { a[k] = detail::Canonical(a[k] - b[k]); });
  }
}

template <class Rep>
void VectorN<Rep>::Neg(T a) {
  const detail::DefaultEnvironment environment;
  // With a single operand there is no overlap to rule out, so the kernel serves every length;
  // Length is here for its range check.
  kernels::Neg(a.first(Length(a.size())));
}

template <class Rep>
void VectorN<Rep>::Scale(double s, T a) {
  const detail::DefaultEnvironment environment;
  kernels::Scale(s, a.first(Length(a.size())));
}

// The weights are double whatever ElemT is, so for float elements w and a differ in type, and the
// product is formed in double and rounded once on storing.
template <class Rep>
void VectorN<Rep>::Weigh(ConstLongRealT w, T a) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Length(a.size());
  TARVEX_CHECK(Length(w.size()) == n, AssertionFault, "lengths ", n, " and ", w.size(), " differ");
  if (detail::ForKernels(a, w)) {
    kernels::Weigh(w, a);
  } else {
    detail::ForEachIndex(
        n, [&](std::uint32_t k) { a[k] = detail::Result<ElemT>(w[k] * detail::Widen(a[k])); });
  }
}

// Sets a to s * a + t * b: s = 2, a = 3, t = -1 and b = 4 give 6 - 4 = 2.
template <class Rep>
void VectorN<Rep>::Mix(double s, T a, double t, ConstT b) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Length(a.size());
  TARVEX_CHECK(Length(b.size()) == n, AssertionFault, "lengths ", n, " and ", b.size(), " differ");
  if (detail::ForKernels(a, b)) {
    kernels::Mix(s, a, t, b);
    return;
  }
  detail::ForEachIndex(n, [&](std::uint32_t k) {
    // Both products and their sum are separate double operations, with one rounding to ElemT at
    // the end. The kernel must give the same bits, so a change to these steps has to be made on
    // both sides.
    const double p = s * detail::Widen(a[k]);
    const double q = t * detail::Widen(b[k]);
    a[k] = detail::Result<ElemT>(p + q);
  });
}

// Adds s * b to a and tells whether the stored values changed. The comparison comes after rounding
// to ElemT: adding 1e-9 to a float 1 gives 1 again and counts as no change, while a double 1 does
// change. Once an element is NaN the answer stays true, which matters to a caller that repeats
// until nothing changes.
template <class Rep>
bool VectorN<Rep>::Modify(T a, double s, ConstT b) {
  const detail::DefaultEnvironment environment;
  bool changed = false;
  const std::uint32_t n = Length(a.size());
  TARVEX_CHECK(Length(b.size()) == n, AssertionFault, "lengths ", n, " and ", b.size(), " differ");
  if (detail::ForKernels(a, b)) return kernels::Modify(a, s, b);
  detail::ForEachIndex(n, [&](std::uint32_t k) {
    const ElemT old = a[k];
    const double p = s * detail::Widen(b[k]);
    const ElemT v = detail::Result<ElemT>(p + detail::Widen(old));
    // Unordered counts as unequal; +0.0 and -0.0 do not differ.
    if (!changed) changed = old != v;
    // Stored even when equal to the old value, since -0.0 may have become +0.0 without counting as
    // a change.
    a[k] = v;
  });
  return changed;
}

// The squares are summed unscaled, so a double element of 1e200 makes the sum, and with it the
// norm, infinite.
template <class Rep>
double VectorN<Rep>::Norm(ConstT a) {
  const detail::DefaultEnvironment environment;
  return detail::Canonical(std::sqrt(NormSqr(a)));
}

template <class Rep>
double VectorN<Rep>::NormSqr(ConstT a) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Length(a.size());
  return detail::Canonical(detail::Dot(a.first(n), a));
}

// Scales a to unit length and returns the length it had: (3, 4) returns 5 and becomes about (0.6,
// 0.8). The norm has to be taken before Scale overwrites a. For a zero vector the factor is
// infinite, so the elements become NaN and 0 is returned.
template <class Rep>
double VectorN<Rep>::Dir(T a) {
  const detail::DefaultEnvironment environment;
  const double norm = Norm(a);
  Scale(1.0 / norm, a);
  return norm;
}

template <class Rep>
double VectorN<Rep>::Dist(ConstT a, ConstT b) {
  const detail::DefaultEnvironment environment;
  return detail::Canonical(std::sqrt(DistSqr(a, b)));
}

template <class Rep>
double VectorN<Rep>::DistSqr(ConstT a, ConstT b) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Length(a.size());
  TARVEX_CHECK(Length(b.size()) == n, AssertionFault, "lengths ", n, " and ", b.size(), " differ");
  // Nothing is written, so operands may overlap in any way and no ForKernels test is needed. (1,
  // 2) and (4, 6) give 9 + 16 = 25.
  return detail::Canonical(kernels::SumOfSquaredDifferences(a.first(n), b));
}

template <class Rep>
double VectorN<Rep>::LInfNorm(ConstT a) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Length(a.size());
  // Magnitudes of ElemT compare exactly as their widened values would.
  return detail::Widen(
      detail::LargestMagnitude<ElemT>(n, [a](std::uint32_t k) { return detail::Magnitude(a[k]); }));
}

template <class Rep>
double VectorN<Rep>::LInfDist(ConstT a, ConstT b) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Length(a.size());
  TARVEX_CHECK(Length(b.size()) == n, AssertionFault, "lengths ", n, " and ", b.size(), " differ");
  return detail::Canonical(detail::LargestMagnitude<double>(n, [a, b](std::uint32_t k) {
    // Widened before subtracting, as a difference of floats need not be a float: 16777216 and -1
    // are 16777217 apart, which only the double holds.
    return detail::Magnitude(detail::Widen(a[k]) - detail::Widen(b[k]));
  }));
}

// Like Dir, but by the largest magnitude: (3, -4) returns 4 and becomes (0.75, -1).
template <class Rep>
double VectorN<Rep>::LInfDir(T s) {
  const detail::DefaultEnvironment environment;
  const double norm = LInfNorm(s);
  Scale(1.0 / norm, s);
  return norm;
}

template <class Rep>
double VectorN<Rep>::Dot(ConstT u, ConstT v) {
  return detail::InDefaultEnvironment(
      [](ConstT a, ConstT b) __attribute__((flatten)) {
        const std::uint32_t n = Length(a.size(), "Dot");
        TARVEX_CHECK_FOR("Dot", Length(b.size(), "Dot") == n, AssertionFault, "lengths ", n,
                         " and ", b.size(), " differ");
        // The sum runs over the length of its first argument and relies on the second being at
        // least as long, which the check above ensures.
        return detail::Canonical(detail::Dot(a.first(n), b));
      },
      u, v);
}

template <class Rep>
double VectorN<Rep>::Cos(ConstT a, ConstT b) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Length(a.size());
  TARVEX_CHECK(Length(b.size()) == n, AssertionFault, "lengths ", n, " and ", b.size(), " differ");
  const detail::PairSums sums = kernels::SumPairs(a.first(n), b);
  // Two roots rather than the root of a product: with aa = bb = 1e200 the product would overflow,
  // while the roots multiply to 1e200. The quotient is not clamped, so (1, 1, 1) with itself can
  // give a value just above 1. A zero vector gives NaN.
  return detail::Canonical(sums.ab / (std::sqrt(sums.aa) * std::sqrt(sums.bb)));
}

// Returns the sine without a sign, from the sum and difference of the unit vectors, which keeps
// the digits of small angles that 1 - cos^2 would lose.
template <class Rep>
double VectorN<Rep>::Sin(ConstT a, ConstT b) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Length(a.size());
  TARVEX_CHECK(Length(b.size()) == n, AssertionFault, "lengths ", n, " and ", b.size(), " differ");
  const detail::PairSums sums = kernels::SumPairs(a.first(n), b);
  const double na = 1.0 / std::sqrt(sums.aa);
  const double nb = 1.0 / std::sqrt(sums.bb);
  // With unit vectors u, v: |u + v|^2 = 2 + 2 cos, |u - v|^2 = 2 - 2 cos.
  const kernels::UnitPairSums unit = kernels::SumUnitPairs(a.first(n), na, b, nb);
  // The root is 2 |sin| and dd + ss is 4 in exact arithmetic, so the quotient is |sin|.
  // Perpendicular vectors have dd = ss = 2, hence x = 2 and 4 / 4 = 1. Dividing by the computed
  // sum instead of 4 cancels an error of scale common to both.
  const double x = std::sqrt(unit.dd * unit.ss);
  return detail::Canonical((x + x) / (unit.dd + unit.ss));
}

// Splits a along b: b becomes the projection of a on b, and a what remains. For a = (3, 4) and b =
// (2, 0), s = 6 / 4 = 1.5, so b becomes (3, 0) and a becomes (0, 4).
template <class Rep>
void VectorN<Rep>::Decompose(T a, T b) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Length(a.size());
  TARVEX_CHECK(Length(b.size()) == n, AssertionFault, "lengths ", n, " and ", b.size(), " differ");
  const detail::PairSums sums = kernels::SumPairs(a.first(n), ConstT(b));
  // With b zero there is no direction to project on: a is all remainder and s would divide by
  // zero.
  if (sums.bb == 0.0) return;
  // The projection is zero, so a stays as it is. Storing zeros directly also avoids the -0.0 that
  // 0 * -2 would give.
  if (sums.ab == 0.0) {
    for (std::uint32_t k = 0; k < n; ++k) b[k] = ElemT{0};
    return;
  }
  const double s = sums.ab / sums.bb;
  // Disjoint, where other operations also accept a as b: two whole passes write both operands, so
  // with shared storage the first would change elements of b that the second has yet to read.
  if (n >= detail::kKernelElements && detail::Disjoint(a, b)) {
    // a first, from b as it was: the remainder uses the unrounded projection s * b[k].
    kernels::SubScaled(a.first(n), s, ConstT(b).first(n));
    kernels::Scale(s, b.first(n));
    return;
  }
  for (std::uint32_t k = 0; k < n; ++k) {
    const double fa = detail::Widen(a[k]);
    const double fb = detail::Widen(b[k]);
    // The remainder uses the unrounded projection, not the value stored in b.
    const double projection = s * fb;
    // Both elements are read before either is written, and a is written last, so when a and b are
    // the same vector it ends up holding the remainder.
    b[k] = detail::Result<ElemT>(projection);
    a[k] = detail::Result<ElemT>(fa - projection);
  }
}

template <class Rep>
void VectorN<Rep>::Triangularize(MatrixView<ElemT> m, bool total) {
  const detail::DefaultEnvironment environment;
  // The same elimination the solver family runs, there with total false; no shape check is made
  // here.
  GaussElim<ElemT>::Triangularize(m, total);
}

// Shared by the four conversions below, which set the environment before calling it. Both lengths
// are checked under the caller's operation name.
template <class Rep>
template <class From, class To>
void VectorN<Rep>::Convert(std::span<const From> from, std::span<To> to,
                           std::string_view operation) {
  const std::uint32_t n = Length(from.size(), operation);
  TARVEX_CHECK_FOR(operation, Length(to.size(), operation) == n, AssertionFault, "lengths ", n,
                   " and ", to.size(), " differ");
  if (detail::ForKernels(from, to)) {
    kernels::Convert(from, to);
  } else {
    detail::CopyConverted(from, to);
  }
}

template <class Rep>
void VectorN<Rep>::ToReal(ConstT a, RealT c) {
  const detail::DefaultEnvironment environment;
  Convert(a, c);
}

template <class Rep>
void VectorN<Rep>::ToLongReal(ConstT a, LongRealT c) {
  const detail::DefaultEnvironment environment;
  Convert(a, c);
}

template <class Rep>
void VectorN<Rep>::FromReal(T a, ConstRealT c) {
  const detail::DefaultEnvironment environment;
  // Convert takes the source first, whereas this operation takes its destination first.
  Convert(c, a);
}

template <class Rep>
void VectorN<Rep>::FromLongReal(T a, ConstLongRealT c) {
  const detail::DefaultEnvironment environment;
  Convert(c, a);
}

template <class Rep>
void VectorN<Rep>::URandom(T a, RandomSource& rnd, double min, double max) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Length(a.size());
  // The order of min and max is not checked: with min above max the range is negative and the same
  // formula runs down from min.
  const double range = max - min;
  for (std::uint32_t k = 0; k < n; ++k) {
    const double u =
        detail::Widen(TARVEX_CONTAIN("the random source threw", detail::UniformDraw<ElemT>(rnd)));
    // Maps a draw linearly: min = 2, max = 6 and u = 0.25 give 4 * 0.25 + 2 = 3. There is one draw
    // per element in increasing k, so the order fixes which element gets which draw.
    a[k] = detail::Result<ElemT>(range * u + min);
  }
}

template <class Rep>
void VectorN<Rep>::NRandom(T a, RandomSource& rnd, double avg, double dev) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Length(a.size());
  for (std::uint32_t k = 0; k < n; ++k) {
    const double g =
        detail::Widen(TARVEX_CONTAIN("the random source threw", detail::GaussianDraw<ElemT>(rnd)));
    // g = -0.5, dev = 2 and avg = 10 give 9. A dev of 0 still takes a draw for each element, so
    // the source advances as usual.
    a[k] = detail::Result<ElemT>(g * dev + avg);
  }
}

template <class Rep>
void VectorN<Rep>::Print(Writer& wr, ConstT a, std::string_view lp, std::string_view sep,
                         std::string_view rp, FormatProc fmt) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Length(a.size());
  TARVEX_CONTAIN_PRINTING("printing threw", detail::PrintVector(wr, a.first(n), lp, sep, rp, fmt));
}

template <class Rep>
std::string VectorN<Rep>::ToText(ConstT m) {
  const detail::DefaultEnvironment environment;
  // Checked here, so that a fault names ToText rather than the Print it calls.
  Length(m.size());
  return TARVEX_CONTAIN("the text could not be made", detail::PrintToText([&](Writer& wr) {
                          // The cast selects the FormatElement overload for ElemT; the bare name
                          // would not say which. Three elements x, y and z come out as (x y z).
                          Print(wr, m, "(", " ", ")",
                                static_cast<std::string (*)(ElemT)>(&FormatElement));
                        }));
}

}  // namespace tarvex

#endif  // TARVEX_SRC_VECTOR_N_INL_H_
