// SPDX-License-Identifier: MIT
// The solver family: linear systems, determinants and inverses of square matrices, written once
// over the element type on top of the library's own elimination (tarvex/gauss_elim.h).
// SolverReal and SolverLongReal are its two instances.
//
// Every operation works in the caller's storage and allocates nothing. A system of n equations
// with k right-hand sides is one augmented n x (n + k) matrix [A | B]: row i holds the equation's
// n coefficients followed by its k right-hand sides. The elimination runs on that whole matrix,
// so the right-hand sides go through the same exchanges and updates as A; then back substitution
// writes the solution X over B.
//
// The order of operations, which defines every bit of the results:
//  1. Elimination: GaussElim<ElemT>::Triangularize(ab, false). A becomes the upper triangular U
//     with the same determinant (the row that moves down on an exchange is negated), B becomes C.
//  2. Back substitution, for each row i from n - 1 down to 0 and, within it, each right-hand
//     side c in increasing order: s := C[i][c]; then for j from i + 1 up to n - 1,
//     s := s - U[i][j] * X[j][c], the product and the difference each one double operation;
//     then X[i][c] := s / U[i][i] in double, rounded to ElemT when stored. Rows below i are read
//     as stored: in SolverReal they are the rounded floats.
//  3. Determinant: d := 1.0; then d := d * U[i][i] for i from 0 up to n - 1, in double.
//
// The result of a system is told by the returned SolveStatus, never by a fault; a shape that
// does not fit the operation is a fault, reported for the solver instance before any element is
// written: SubscriptFault for a matrix without rows, RangeFault for a shape beyond 32 bits,
// AssertionFault for a stride below the column count, storage too small for the shape, or a
// shape that does not conform.
#ifndef TARVEX_SOLVER_H_
#define TARVEX_SOLVER_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "tarvex/export.h"
#include "tarvex/fault.h"
#include "tarvex/matrix_view.h"

namespace tarvex {

// What became of a system, in the order the solver looks for it.
enum class SolveStatus : std::uint32_t {
  // Every pivot is non-zero and every element of the solution is finite.
  Solved = 0,
  // An element of the system is an infinity or a NaN. Told before anything is written: the
  // storage is unchanged.
  NotFinite = 1,
  // A pivot U[i][i] of the triangular form is zero (of either sign): the system has no unique
  // solution. The storage holds [U | C]; no back substitution was made.
  Singular = 2,
  // The pivots are non-zero but an element of U or of the solution is an infinity or a NaN: a
  // value too large for ElemT, typically from a pivot that rounding kept just off zero. The
  // storage holds [U | X] as computed.
  Overflow = 3,
};

template <class E>
// The family over one element type; use it through SolverReal and SolverLongReal.
class TARVEX_API Solver {
 public:
  // float or double.
  using ElemT = E;
  // The matrix type: a view of the caller's row-major elements.
  using T = MatrixView<ElemT>;
  static_assert(std::is_same_v<ElemT, float> || std::is_same_v<ElemT, double>);

  // Names this instance in its fault reports.
  static const ModuleId kModule;

  // Solves A X = B for the augmented n x (n + k) matrix ab = [A | B], k >= 0, in place: on
  // return the first n columns hold U and, when the status is Solved or Overflow, the last k
  // hold X. AssertionFault unless ab has at least as many columns as rows.
  static SolveStatus Solve(T ab);

  // The determinant of the n x n matrix a, which is overwritten by U: the product of step 3.
  // Zero for a singular matrix; an infinity or a NaN when a holds one. The running product is a
  // double, so it can overflow or underflow where the determinant itself would not.
  // AssertionFault unless a is square.
  static double Determinant(T a);

  // Inverts the n x n matrix A held in the left half of the n x 2n matrix ai, in place: the
  // right half is overwritten by the identity and solved for as B of Solve, so that on return
  // ai = [U | A^-1] when the status is Solved. What the right half held is never read, and only
  // A is tested for NotFinite (then nothing is written). AssertionFault unless ai has twice as
  // many columns as rows.
  static SolveStatus Inverse(T ai);

 private:
  [[noreturn]] TARVEX_HIDDEN static void Fail(const detail::FaultSite& site);
  TARVEX_HIDDEN static std::uint32_t Rows(T m, std::string_view operation);
};

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_SOLVER_H_
