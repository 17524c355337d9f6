// SPDX-License-Identifier: MIT
// The solver family, written once over the element type. Included only by the instance sources,
// which instantiate it with the library's own floating-point flags.
#ifndef TARVEX_SRC_SOLVER_INL_H_
#define TARVEX_SRC_SOLVER_INL_H_

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "disjoint.h"
#include "fp_environment.h"
#include "ieee.h"
#include "report_fault.h"
#include "tarvex/gauss_elim.h"
#include "tarvex/solver.h"

namespace tarvex {
namespace detail {

// Whether the elements of columns first to last - 1 of every row of m are all finite.
template <class E>
bool AllFinite(MatrixView<const E> m, std::size_t first, std::size_t last) {
  for (std::size_t i = 0; i < m.rows(); ++i) {
    const std::span<const E> row = m.row(i).subspan(first, last - first);
    if (!std::all_of(row.begin(), row.end(), [](E e) { return std::isfinite(e); })) return false;
  }
  return true;
}

// Eliminates the finite n x (n + k) matrix [A | B] to [U | C], then writes X over C.
template <class E>
SolveStatus EliminateAndSubstitute(MatrixView<E> ab, std::uint32_t n) {
  GaussElim<E>::Triangularize(ab, false);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (ab.row(i)[i] == E{0}) return SolveStatus::Singular;
  }
  const auto cols = static_cast<std::uint32_t>(ab.cols());
  // A block of right-hand sides at a time, so that the rows of X are read along rather than
  // down: each right-hand side keeps its own running sum, over j in the same order as alone.
  constexpr std::uint32_t kBlock = 64;
  std::array<double, kBlock> sums;
  for (std::uint32_t i = n; i-- > 0;) {
    const std::span<E> row = ab.row(i);
    const double pivot = Widen(row[i]);
    for (std::uint32_t first = n; first < cols; first += kBlock) {
      const std::uint32_t width = std::min(kBlock, cols - first);
      for (std::uint32_t c = 0; c < width; ++c) sums[c] = Widen(row[first + c]);
      for (std::uint32_t j = i + 1; j < n; ++j) {
        const double u = Widen(row[j]);
        const std::span<const E> x = ab.row(j).subspan(first, width);
        for (std::uint32_t c = 0; c < width; ++c) sums[c] = sums[c] - u * Widen(x[c]);
      }
      for (std::uint32_t c = 0; c < width; ++c) row[first + c] = Result<E>(sums[c] / pivot);
    }
  }
  return AllFinite<E>(ab, 0, cols) ? SolveStatus::Solved : SolveStatus::Overflow;
}

}  // namespace detail

template <class E>
void Solver<E>::Fail(const detail::FaultSite& site) {
  detail::ReportFault(kModule, site);
}

// n, the row count: the checks every operation makes first, on its behalf.
template <class E>
std::uint32_t Solver<E>::Rows(T m, std::string_view operation) {
  TARVEX_CHECK_FOR(operation, m.rows() != 0, SubscriptFault, "the matrix has no rows");
  TARVEX_CHECK_FOR(operation, m.rows() <= std::numeric_limits<std::uint32_t>::max(), RangeFault,
                   "rows ", m.rows(), " exceed 2^32 - 1");
  TARVEX_CHECK_FOR(operation, m.cols() <= std::numeric_limits<std::uint32_t>::max(), RangeFault,
                   "columns ", m.cols(), " exceed 2^32 - 1");
  TARVEX_CHECK_FOR(operation, m.stride() >= m.cols(), AssertionFault, "a stride of ", m.stride(),
                   " is below the ", m.cols(), " columns");
  TARVEX_CHECK_FOR(operation, detail::StorageFits(m), AssertionFault, "storage of ",
                   m.storage_size(), " elements is too small for ", m.rows(), " rows of ", m.cols(),
                   " at a stride of ", m.stride());
  return static_cast<std::uint32_t>(m.rows());
}

template <class E>
SolveStatus Solver<E>::Solve(T ab) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Rows(ab, __func__);
  TARVEX_CHECK(ab.cols() >= n, AssertionFault, "ab has ", ab.cols(), " columns, fewer than its ", n,
               " rows");
  if (!detail::AllFinite<ElemT>(ab, 0, ab.cols())) return SolveStatus::NotFinite;
  return detail::EliminateAndSubstitute(ab, n);
}

template <class E>
double Solver<E>::Determinant(T a) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Rows(a, __func__);
  TARVEX_CHECK(a.cols() == n, AssertionFault, "a has ", a.cols(), " columns, not its ", n, " rows");
  GaussElim<ElemT>::Triangularize(a, false);
  double d = 1.0;
  for (std::uint32_t i = 0; i < n; ++i) d = d * detail::Widen(a.row(i)[i]);
  return detail::Canonical(d);
}

template <class E>
SolveStatus Solver<E>::Inverse(T ai) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Rows(ai, __func__);
  TARVEX_CHECK(ai.cols() == std::size_t{2} * n, AssertionFault, "ai has ", ai.cols(),
               " columns, not twice its ", n, " rows");
  if (!detail::AllFinite<ElemT>(ai, 0, n)) return SolveStatus::NotFinite;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::span<ElemT> inverse_row = ai.row(i).subspan(n);
    std::fill(inverse_row.begin(), inverse_row.end(), ElemT{0});
    inverse_row[i] = ElemT{1};
  }
  return detail::EliminateAndSubstitute(ai, n);
}

}  // namespace tarvex

#endif  // TARVEX_SRC_SOLVER_INL_H_
