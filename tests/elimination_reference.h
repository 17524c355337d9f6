// SPDX-License-Identifier: MIT
// The elimination exactly as defined, for tests to compare the library's elimination with.
#ifndef TARVEX_TESTS_ELIMINATION_REFERENCE_H_
#define TARVEX_TESTS_ELIMINATION_REFERENCE_H_

#include <bit>
#include <cmath>
#include <cstddef>

#include "matrix_test_support.h"
#include "test_support.h"

namespace tarvex::testing {

// E of the double result of one update, m[k][r] - s * m[i][r], rounded once.
template <class E>
E Update(double element, double s, double pivot_element) {
  const double product = s * pivot_element;
  return Computed(static_cast<E>(element - product));
}

// The elimination exactly as defined: one step per column, each candidate row exchanged and
// eliminated in turn across the whole of its tail. The kernels run the same operations in
// another order; every bit must agree with this.
template <class E>
void EliminateRowByRow(TestMatrix<E>& m, bool total) {
  const std::size_t rows = m.rows();
  const std::size_t cols = m.cols();
  std::size_t i = 0;
  for (std::size_t j = 0; i + 1 < rows && j < cols; ++j) {
    for (std::size_t k = i + 1; k < rows; ++k) {
      if (!(std::fabs(static_cast<double>(m(k, j))) <= std::fabs(static_cast<double>(m(i, j))))) {
        for (std::size_t r = j; r < cols; ++r) {
          const E moving_up = m(k, r);
          m(k, r) = std::bit_cast<E>(Bits(m(i, r)) ^ Bits(-E{0}));
          m(i, r) = moving_up;
        }
      }
      if (m(k, j) != E{0}) {
        const double s = static_cast<double>(m(k, j)) / static_cast<double>(m(i, j));
        m(k, j) = E{0};
        for (std::size_t r = j + 1; r < cols; ++r) {
          m(k, r) = Update<E>(static_cast<double>(m(k, r)), s, static_cast<double>(m(i, r)));
        }
      }
    }
    if (!total || m(i, j) != E{0}) ++i;
  }
}

}  // namespace tarvex::testing

#endif  // TARVEX_TESTS_ELIMINATION_REFERENCE_H_
