// SPDX-License-Identifier: MIT
// The elimination family: the reduction of a matrix in place to upper-triangular or row-echelon
// form, written once over the element type. GaussElimReal and GaussElimLongReal are its two
// instances; the vector and matrix instances offer the same operation as their Triangularize.
#ifndef TARVEX_GAUSS_ELIM_H_
#define TARVEX_GAUSS_ELIM_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include <cstdint>
#include <type_traits>

#include "tarvex/export.h"
#include "tarvex/fault.h"
#include "tarvex/matrix_view.h"

namespace tarvex {

template <class E>
// The family over one element type; use it through GaussElimReal and GaussElimLongReal.
class TARVEX_API GaussElim {
 public:
  // float or double.
  using ElemT = E;
  // The matrix type: a view of the caller's row-major elements.
  using T = MatrixView<ElemT>;
  static_assert(std::is_same_v<ElemT, float> || std::is_same_v<ElemT, double>);

  // Names this instance in its fault reports, also when called through a Triangularize of the
  // vector or matrix instances.
  static const ModuleId kModule;

  // Gaussian elimination with signed row exchanges, in place. For each pivot position (i, j),
  // each row k below is exchanged with row i when |m[k][j]| is not <= |m[i][j]| (a NaN on
  // either side exchanges), the row moving down negated; then, unless m[k][j] == 0, row k loses
  // s = m[k][j] / m[i][j] (a double, never rounded) times row i and m[k][j] := +0.0. The pivot
  // row advances unless `total` and the pivot is zero: total false gives zeros below the
  // diagonal, total true row-echelon form. The product of the diagonal keeps the determinant.
  // An update that gives a NaN stores the positive quiet NaN without payload; exchanges move
  // NaNs as they are, negated when moving down. SubscriptFault for a matrix without rows,
  // RangeFault for a shape beyond 32 bits, AssertionFault for a stride below the column count or
  // storage too small for the shape, all before anything is written. Allocates nothing per call: a
  // thread's first elimination of more than 64 columns reserves its record of the row operations
  // once (18 MiB of address space, of which only the pages a matrix's rows reach are touched);
  // without it, or beyond 16 Ki + 1 rows, the elimination runs row by row, with the same result.
  static void Triangularize(T m, bool total);

 private:
  [[noreturn]] TARVEX_HIDDEN static void Fail(const detail::FaultSite& site);
};

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_GAUSS_ELIM_H_
