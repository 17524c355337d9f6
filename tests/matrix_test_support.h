// SPDX-License-Identifier: MIT
// A test matrix: row-major storage that hands out MatrixViews, so that a test can compare the
// whole storage bit for bit before and after a call.
#ifndef TARVEX_TESTS_MATRIX_TEST_SUPPORT_H_
#define TARVEX_TESTS_MATRIX_TEST_SUPPORT_H_

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <random>
#include <vector>

#include "tarvex/matrix_view.h"
#include "test_support.h"

namespace tarvex::testing {

template <class E>
class TestMatrix {
 public:
  // rows x cols elements, all `fill`.
  TestMatrix(std::size_t rows, std::size_t cols, E fill = E{0})
      : elements(rows * cols, fill), rows_(rows), cols_(cols) {}

  // From rows of double literals, each rounded once to E; every row the length of row 0.
  TestMatrix(std::initializer_list<std::initializer_list<double>> rows)
      : rows_(rows.size()), cols_(rows.size() == 0 ? 0 : rows.begin()->size()) {
    for (const auto& row : rows) {
      EXPECT_EQ(row.size(), cols_);
      for (double x : row) elements.push_back(static_cast<E>(x));
    }
  }

  MatrixView<E> view() { return MatrixView<E>(elements.data(), rows_, cols_); }
  operator MatrixView<E>() { return view(); }  // NOLINT: used as a matrix argument
  operator MatrixView<const E>() const {       // NOLINT
    return MatrixView<const E>(elements.data(), rows_, cols_);
  }

  std::span<E> row(std::size_t i) { return view().row(i); }
  E& operator()(std::size_t i, std::size_t j) { return elements[i * cols_ + j]; }
  std::vector<BitsOf<E>> bits() const { return Bits(elements); }

  std::size_t rows() const { return rows_; }
  std::size_t cols() const { return cols_; }

  std::vector<E> elements;

 private:
  std::size_t rows_;
  std::size_t cols_;
};

// The products as the plain scalar loops form them, over raw storage so that an output may be
// an input: every sum from +0.0 in increasing k, stored as soon as it is complete.
template <class E>
void ScalarMul(const E* m, const E* n, E* r, std::size_t rows, std::size_t inner,
               std::size_t cols) {
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < cols; ++j) {
      double s = 0.0;
      for (std::size_t k = 0; k < inner; ++k) {
        s = s + static_cast<double>(m[i * inner + k]) * static_cast<double>(n[k * cols + j]);
      }
      r[i * cols + j] = Computed(static_cast<E>(s));
    }
  }
}

template <class E>
void ScalarMapCol(const E* m, const E* a, E* r, std::size_t rows, std::size_t cols) {
  for (std::size_t i = 0; i < rows; ++i) {
    double s = 0.0;
    for (std::size_t k = 0; k < cols; ++k) {
      s = s + static_cast<double>(m[i * cols + k]) * static_cast<double>(a[k]);
    }
    r[i] = Computed(static_cast<E>(s));
  }
}

// Values of many magnitudes and signs, so that any change in the order of the additions shows.
template <class E>
std::vector<E> Scattered(std::size_t count, std::mt19937& engine) {
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-24, 24);
  std::vector<E> v(count);
  for (E& e : v) e = static_cast<E>(std::ldexp(mantissa(engine), exponent(engine)));
  return v;
}

}  // namespace tarvex::testing

#endif  // TARVEX_TESTS_MATRIX_TEST_SUPPORT_H_
