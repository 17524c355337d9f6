// Internal: the matrix products, several sums at a time. Each sum is still formed exactly as the
// scalar loop forms it (from +0.0, k increasing, each product and each sum rounded to double), so
// every result is bit-identical; only which sums progress together changes, which shows only when
// the output shares storage with an input. The families call these on disjoint arrays alone.
#ifndef TARVEX_SRC_PRODUCT_KERNELS_H_
#define TARVEX_SRC_PRODUCT_KERNELS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "ieee.h"
#include "loops.h"
#include "tarvex/matrix_view.h"

namespace tarvex::detail {

// All the elements of a view, as one array.
template <class E>
std::span<E> Elements(MatrixView<E> m) {
  return std::span<E>(m.data(), m.rows() * m.cols());
}

// Whether two arrays share no byte; std::less orders unrelated pointers too.
template <class A, class B>
bool Disjoint(std::span<A> a, std::span<B> b) {
  const auto* a_begin = reinterpret_cast<const unsigned char*>(a.data());
  const auto* b_begin = reinterpret_cast<const unsigned char*>(b.data());
  const std::less<const unsigned char*> before;
  return a.empty() || b.empty() || !before(a_begin, b_begin + b.size_bytes()) ||
         !before(b_begin, a_begin + a.size_bytes());
}

// Sixteen doubles: enough independent sums to hide the latency of the additions, few enough to
// stay in registers.
inline constexpr std::size_t kSumsAtOnce = 16;

// r[i][j] := the sum over k of left[i][k] * n[k][j]. Column blocks are outermost, so that a
// block of n stays in cache while every row of left goes by, and n is read along its rows.
template <class E>
void RowsTimesMatrix(MatrixView<const E> left, MatrixView<const E> n, MatrixView<E> r) {
  const auto inner = static_cast<std::uint32_t>(n.rows());
  const std::size_t cols = n.cols();
  std::size_t j = 0;
  for (; j + kSumsAtOnce <= cols; j += kSumsAtOnce) {
    for (std::size_t i = 0; i < left.rows(); ++i) {
      const E* left_row = left.row(i).data();
      double sums[kSumsAtOnce] = {};
      for (std::uint32_t k = 0; k < inner; ++k) {
        const double x = Widen(left_row[k]);
        const E* n_row = n.row(k).data() + j;
        for (std::size_t c = 0; c < kSumsAtOnce; ++c) sums[c] = sums[c] + x * Widen(n_row[c]);
      }
      E* r_row = r.row(i).data() + j;
      for (std::size_t c = 0; c < kSumsAtOnce; ++c) r_row[c] = Narrow<E>(sums[c]);
    }
  }
  for (; j < cols; ++j) {
    for (std::size_t i = 0; i < left.rows(); ++i) {
      r.row(i)[j] = Narrow<E>(DotProductDown(std::span<const E>(left.row(i)), n, j));
    }
  }
}

// r[j] := the sum over k of a[k] * m[k][j]. The running sums of a block of columns stay in the
// first-level cache while m goes by row by row, each row's part read in one contiguous run.
template <class E>
void RowTimesMatrix(std::span<const E> a, MatrixView<const E> m, std::span<E> r) {
  constexpr std::size_t kColumns = 512;
  double sums[kColumns];
  for (std::size_t j = 0; j < r.size(); j += kColumns) {
    const std::size_t width = std::min(kColumns, r.size() - j);
    std::fill_n(sums, width, 0.0);
    for (std::size_t k = 0; k < a.size(); ++k) {
      const double x = Widen(a[k]);
      const E* m_row = m.row(k).data() + j;
      for (std::size_t c = 0; c < width; ++c) sums[c] = sums[c] + x * Widen(m_row[c]);
    }
    for (std::size_t c = 0; c < width; ++c) r[j + c] = Narrow<E>(sums[c]);
  }
}

// r[i] := the sum over k of m[i][k] * a[k], four rows at a time so that their additions overlap.
template <class E>
void MatrixTimesColumn(MatrixView<const E> m, std::span<const E> a, std::span<E> r) {
  constexpr std::size_t kRows = 4;
  const auto inner = static_cast<std::uint32_t>(a.size());
  std::size_t i = 0;
  for (; i + kRows <= m.rows(); i += kRows) {
    double sums[kRows] = {};
    for (std::uint32_t k = 0; k < inner; ++k) {
      const double x = Widen(a[k]);
      for (std::size_t b = 0; b < kRows; ++b) sums[b] = sums[b] + Widen(m.row(i + b)[k]) * x;
    }
    for (std::size_t b = 0; b < kRows; ++b) r[i + b] = Narrow<E>(sums[b]);
  }
  for (; i < m.rows(); ++i) r[i] = Narrow<E>(DotProduct(std::span<const E>(m.row(i)), a));
}

}  // namespace tarvex::detail

#endif  // TARVEX_SRC_PRODUCT_KERNELS_H_
