// SPDX-License-Identifier: MIT
// A non-owning, row-major view of a caller's block of M rows of N elements, each row contiguous
// and row i starting `stride` elements after row i - 1 (the leading dimension of BLAS, at least
// N): element (i, j) at offset i * stride + j, computed in std::size_t. Cheap to copy; a view of
// non-const elements converts to a view of const ones. The shape is stored as given: the matrix
// operations refuse one that does not fit their 32-bit indices (RangeFault) instead of
// truncating it, and a stride below N or storage too small for the shape (AssertionFault).
//
// Any storage of contiguous rows serves: `MatrixView m(vec, rows, cols)` over a std::vector, a
// pointer into memory shared with another library (a row-major Eigen::Map or block(), a numpy
// array whose rows are contiguous), or a sub-block of another view, `m.block(1, 2, 3, 4)`.
#ifndef TARVEX_MATRIX_VIEW_H_
#define TARVEX_MATRIX_VIEW_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include <cstddef>
#include <limits>
#include <ranges>
#include <span>
#include <type_traits>

namespace tarvex {

template <class E>
// A row-major view of rows x cols elements of type E (const E for a read-only view), rows
// `stride` elements apart.
class MatrixView {
 public:
  // The element type, const included.
  using element_type = E;
  // The storage_size() of a view made from a pointer: the caller vouches for the storage.
  static constexpr std::size_t kUnknownSize = std::numeric_limits<std::size_t>::max();

  constexpr MatrixView() noexcept = default;

  // `data` must hold rows * cols elements, row after row.
  constexpr MatrixView(E* data, std::size_t rows, std::size_t cols) noexcept
      : MatrixView(data, rows, cols, cols) {}

  // Rows `stride` elements apart: `data` must hold (rows - 1) * stride + cols elements.
  constexpr MatrixView(E* data, std::size_t rows, std::size_t cols, std::size_t stride) noexcept
      : MatrixView(data, rows, cols, stride, kUnknownSize) {}

  // The rows of `data`, one after another. Storage too small for the shape is reported by the
  // operation given the view.
  constexpr MatrixView(std::span<E> data, std::size_t rows, std::size_t cols) noexcept
      : MatrixView(data, rows, cols, cols) {}

  // The rows of `data`, `stride` elements apart. Storage too small for the shape, or a stride
  // below cols, is reported by the operation given the view.
  constexpr MatrixView(std::span<E> data, std::size_t rows, std::size_t cols,
                       std::size_t stride) noexcept
      : MatrixView(data.data(), rows, cols, stride, data.size()) {}

  // A read-only view of the same elements.
  template <class U>
  requires std::is_same_v<const U, E>
  constexpr MatrixView(MatrixView<U> other) noexcept  // NOLINT: const conversion is implicit
      : MatrixView(other.data(), other.rows(), other.cols(), other.stride(), other.storage_size()) {
  }

  // The address of element (0, 0).
  constexpr E* data() const noexcept { return data_; }
  // M, the number of rows.
  constexpr std::size_t rows() const noexcept { return rows_; }
  // The length of every row; meaningless for a view without rows.
  constexpr std::size_t cols() const noexcept { return cols_; }
  // The distance in elements from a row to the next.
  constexpr std::size_t stride() const noexcept { return stride_; }
  // How many elements from data() on the storage holds: the span's size, what is left of it
  // for a block, or kUnknownSize for a view made from a pointer.
  constexpr std::size_t storage_size() const noexcept { return storage_size_; }

  // Row i as a vector; i < rows() is the caller's to ensure.
  constexpr std::span<E> row(std::size_t i) const noexcept {
    return std::span<E>(data_ + i * stride_, cols_);
  }

  // Element (i, j); i < rows() and j < cols() are the caller's to ensure.
  constexpr E& operator()(std::size_t i, std::size_t j) const noexcept {
    return data_[i * stride_ + j];
  }

  // The rows x cols elements from (row, col) on, with this view's stride; that they lie inside
  // this view is the caller's to ensure.
  constexpr MatrixView block(std::size_t row, std::size_t col, std::size_t rows,
                             std::size_t cols) const noexcept {
    const std::size_t offset = row * stride_ + col;
    const std::size_t left = storage_size_ == kUnknownSize ? kUnknownSize
                             : offset < storage_size_      ? storage_size_ - offset
                                                           : 0;
    return MatrixView(data_ + offset, rows, cols, stride_, left);
  }

 private:
  constexpr MatrixView(E* data, std::size_t rows, std::size_t cols, std::size_t stride,
                       std::size_t storage_size) noexcept
      : data_(data), rows_(rows), cols_(cols), stride_(stride), storage_size_(storage_size) {}

  E* data_ = nullptr;
  std::size_t rows_ = 0;
  std::size_t cols_ = 0;
  std::size_t stride_ = 0;
  std::size_t storage_size_ = kUnknownSize;
};

// MatrixView(vec, rows, cols) takes its element type, const included, from the storage.
template <std::ranges::contiguous_range R>
MatrixView(R&&, std::size_t, std::size_t)
    -> MatrixView<std::remove_reference_t<std::ranges::range_reference_t<R>>>;
// MatrixView(vec, rows, cols, stride) likewise.
template <std::ranges::contiguous_range R>
MatrixView(R&&, std::size_t, std::size_t, std::size_t)
    -> MatrixView<std::remove_reference_t<std::ranges::range_reference_t<R>>>;

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_MATRIX_VIEW_H_
