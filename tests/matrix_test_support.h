// A test matrix: row-major storage that hands out MatrixViews, so that a test can compare the
// whole storage bit for bit before and after a call.
#ifndef TARVEX_TESTS_MATRIX_TEST_SUPPORT_H_
#define TARVEX_TESTS_MATRIX_TEST_SUPPORT_H_

#include <cstddef>
#include <initializer_list>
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

}  // namespace tarvex::testing

#endif  // TARVEX_TESTS_MATRIX_TEST_SUPPORT_H_
