// SPDX-License-Identifier: MIT
// The matrix family: every operation on M x N matrices, written once over a representation that
// names the matrix type T and its element type ElemT. RMxN and LRMxN are its two instances.
//
// A matrix is caller-owned row-major memory seen through MatrixView, its rows contiguous and any
// row stride apart; operands that are only read are views of const elements, vector operands are
// spans. A view whose stride is below its column count, or whose storage is too small for its
// shape, is an AssertionFault of the operation, before anything is written. N is the length of row
// 0, so a matrix without rows has none: every operation but NRows refuses it with SubscriptFault
// before anything else. A row or column count above 2^32 - 1 is refused with RangeFault. Elements
// are widened to double, every product and sum is one IEEE double operation in the order documented
// here, and a result is rounded to ElemT only when stored. A NaN that arithmetic produces is the
// positive quiet NaN without payload on every target and architecture; a NaN only moved (copied,
// negated, converted, exchanged) keeps its sign and payload. Faults go to the fault hook
// (tarvex/fault.h) before the first element is written unless stated otherwise. No operation
// allocates but aligned printing and ToText.
#ifndef TARVEX_MATRIX_N_H_
#define TARVEX_MATRIX_N_H_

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
#include "tarvex/writer.h"

namespace tarvex {

template <class Rep>
// The family over one representation; use it through its instances RMxN and LRMxN.
class TARVEX_API MatrixN {
 public:
  // The matrix type: a view of the caller's row-major elements of ElemT.
  using T = typename Rep::T;
  // float or double.
  using ElemT = typename Rep::ElemT;
  static_assert(std::is_same_v<ElemT, float> || std::is_same_v<ElemT, double>);
  static_assert(std::is_same_v<T, MatrixView<ElemT>>);

  // A matrix that is only read.
  using ConstT = MatrixView<const ElemT>;
  // The matrix of float elements, and of double below: the other side of the conversions.
  using RealT = MatrixView<float>;
  // The matrix of double elements.
  using LongRealT = MatrixView<double>;
  // RealT, only read.
  using ConstRealT = MatrixView<const float>;
  // LongRealT, only read.
  using ConstLongRealT = MatrixView<const double>;
  // A vector operand of the products: a row of the matrix type.
  using VectorT = std::span<ElemT>;
  // VectorT, only read.
  using ConstVectorT = std::span<const ElemT>;
  // Shared with the vector instance of the same precision.
  using FormatProc = ::tarvex::FormatProc<ElemT>;

  // Names this instance in its fault reports.
  static const ModuleId kModule;

  // M, the number of rows; 0 for a matrix without rows.
  static std::uint32_t NRows(ConstT m);
  // N, the length of row 0.
  static std::uint32_t NCols(ConstT m);
  // Every element := x rounded to ElemT.
  static void Fill(T m, double x);
  // Row by row: zeroes the row, then m[i][i] := 1. Not necessarily square, but M > N is a
  // SubscriptFault at row N, after rows 0 to N - 1 are final and row N is zeroed.
  static void Identity(T m);
  // Row by row: zeroes the row, then m[i][i] := a[i] rounded to ElemT for i < N. AssertionFault
  // unless a has min(M, N) elements. A row of m given as `a` is read after it is zeroed.
  static void Diagonal(T m, std::span<const double> a);
  // m[i][j] widened to double. SubscriptFault unless i < M, then unless j < N.
  static double Get(ConstT m, std::uint32_t i, std::uint32_t j);
  // a[i][j] := x rounded to ElemT. SubscriptFault unless i < M, then unless j < N.
  static void Set(T a, std::uint32_t i, std::uint32_t j, double x);

  // r[j] := the sum over k of a[k] * m[k][j], column by column. AssertionFault unless a has M
  // elements, then unless r has N. An r that is `a` itself is read back as it is written.
  static void MapRow(ConstVectorT a, ConstT m, VectorT r);
  // r[i] := the sum over k of m[i][k] * a[k], row by row. AssertionFault unless a has N elements,
  // then unless r has M. An r that is `a` itself is read back as it is written.
  static void MapCol(ConstT m, ConstVectorT a, VectorT r);
  // r[i][j] := the sum over k of m[i][k] * n[k][j], row by row, each sum from +0.0 and stored
  // when complete. m is M x K, n K x N (SubscriptFault if either has no rows), AssertionFault
  // unless n has K rows, r has M rows, r has N columns. An r sharing m or n is read as written.
  static void Mul(ConstT m, ConstT n, T r);

  // Gaussian elimination of m in place: GaussElim<ElemT>::Triangularize, whose instance reports
  // the faults (tarvex/gauss_elim.h).
  static void Triangularize(T m, bool total);

  // c[i][j] := m[i][j] as float: copied bits when ElemT is float, rounded otherwise.
  // AssertionFault unless c has m's rows, then its columns.
  static void ToReal(ConstT m, RealT c);
  // c[i][j] := m[i][j] as double: copied bits or exactly widened. Faults as ToReal.
  static void ToLongReal(ConstT m, LongRealT c);
  // a[i][j] := c[i][j] as ElemT: copied bits or exactly widened. AssertionFault unless c has
  // a's rows, then its columns.
  static void FromReal(T a, ConstRealT c);
  // a[i][j] := c[i][j] as ElemT: copied bits or rounded. Faults as FromReal.
  static void FromLongReal(T a, ConstLongRealT c);

  // Writes olp, the rows separated by osep, then orp; row i is ilp, its cells separated by isep,
  // then irp; every text is one PutText call. Unaligned, fmt is called for each element just
  // before its text is written. Aligned, every element is formatted first, row by row, and each
  // cell is padded on the left to the widest text of its column. SubscriptFault for a matrix
  // without rows, before anything is formatted or written. Raises what the writer raises
  // (WriterFailure, ThreadAlerted), unchanged; nothing is written after it. Any other exception
  // (the scratch tables or a padded text not allocated, fmt breaking its contract by throwing)
  // is reported as AssertionFault.
  static void Print(Writer& wr, ConstT m, std::string_view olp, std::string_view osep,
                    std::string_view orp, std::string_view ilp, std::string_view isep,
                    std::string_view irp, FormatProc fmt, bool align);
  // The brackets, separators, formatter and alignment of Print, by name; the defaults are the
  // layout of ToText. A lambda given as fmt must outlive the call, as in
  // Print(wr, m, {.osep = "\n", .isep = ", ", .fmt = [](ElemT e) { ... }}).
  struct PrintOptions {
    std::string_view olp = "( ";     // before the first row
    std::string_view osep = "\n  ";  // between rows
    std::string_view orp = " )";     // after the last row
    std::string_view ilp = "(";      // before each row
    std::string_view isep = " ";     // between the elements of a row
    std::string_view irp = ")";      // after each row
    // The text of each element.
    FormatProc fmt = static_cast<std::string (*)(ElemT)>(&FormatElement);
    bool align = true;  // pad each column to its widest text
  };
  // Print with the texts, formatter and alignment of options; the same faults and exceptions.
  static void Print(Writer& wr, ConstT m, const PrintOptions& options);
  // The aligned text of m with FormatElement, one row per line: "( (1 22)\n  (3  4) )".
  // SubscriptFault for a matrix without rows. Raises nothing: an exception from the in-memory
  // writer or the formatter (std::bad_alloc) is reported as AssertionFault.
  static std::string ToText(ConstT m);

 private:
  [[noreturn]] TARVEX_HIDDEN static void Fail(const detail::FaultSite& site);
  // The helpers check on behalf of `operation`, by default the member that calls them.
  TARVEX_HIDDEN static std::uint32_t Length(std::size_t size,
                                            std::string_view operation = __builtin_FUNCTION());
  TARVEX_HIDDEN static std::uint32_t Cols(ConstT m,
                                          std::string_view operation = __builtin_FUNCTION());
  template <class U>
  TARVEX_HIDDEN static void CheckStorage(MatrixView<U> m,
                                         std::string_view operation = __builtin_FUNCTION());
  template <class U>
  TARVEX_HIDDEN static void CheckSameShape(ConstT x, MatrixView<U> c,
                                           std::string_view operation = __builtin_FUNCTION());
};

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_MATRIX_N_H_
