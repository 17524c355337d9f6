// A non-owning, row-major view of a caller's contiguous block of M rows of N elements:
// element (i, j) at offset i * N + j, computed in std::size_t. Cheap to copy; a view of non-const
// elements converts to a view of const ones. The shape is stored as given: the matrix operations
// refuse one that does not fit their 32-bit indices (RangeFault) instead of truncating it.
//
// Any contiguous storage serves: `MatrixView m(vec, rows, cols)` over a std::vector, or a pointer
// into memory shared with another library (a row-major Eigen::Map, a C-ordered numpy buffer).
#ifndef TARVEX_MATRIX_VIEW_H_
#define TARVEX_MATRIX_VIEW_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include <cstddef>
#include <ranges>
#include <span>
#include <stdexcept>
#include <type_traits>

namespace tarvex {

template <class E>
// A row-major view of rows x cols elements of type E (const E for a read-only view).
class MatrixView {
 public:
  // The element type, const included.
  using element_type = E;

  constexpr MatrixView() noexcept = default;

  // `data` must hold rows * cols elements.
  constexpr MatrixView(E* data, std::size_t rows, std::size_t cols) noexcept
      : data_(data), rows_(rows), cols_(cols) {}

  // Throws std::invalid_argument unless `data` holds exactly rows * cols elements.
  constexpr MatrixView(std::span<E> data, std::size_t rows, std::size_t cols)
      : data_(data.data()), rows_(rows), cols_(cols) {
    // Division rather than rows * cols, which could wrap.
    const bool holds =
        cols == 0 ? data.empty() : data.size() % cols == 0 && data.size() / cols == rows;
    if (!holds) throw std::invalid_argument("tarvex::MatrixView: span size is not rows * cols");
  }

  // A read-only view of the same elements.
  template <class U>
  requires std::is_same_v<const U, E>
  constexpr MatrixView(MatrixView<U> other) noexcept  // NOLINT: const conversion is implicit
      : data_(other.data()), rows_(other.rows()), cols_(other.cols()) {}

  // The address of element (0, 0).
  constexpr E* data() const noexcept { return data_; }
  // M, the number of rows.
  constexpr std::size_t rows() const noexcept { return rows_; }
  // The length of every row; meaningless for a view without rows.
  constexpr std::size_t cols() const noexcept { return cols_; }

  // Row i as a vector; i < rows() is the caller's to ensure.
  constexpr std::span<E> row(std::size_t i) const noexcept {
    return std::span<E>(data_ + i * cols_, cols_);
  }

 private:
  E* data_ = nullptr;
  std::size_t rows_ = 0;
  std::size_t cols_ = 0;
};

// MatrixView(vec, rows, cols) takes its element type, const included, from the storage.
template <std::ranges::contiguous_range R>
MatrixView(R&&, std::size_t, std::size_t)
    -> MatrixView<std::remove_reference_t<std::ranges::range_reference_t<R>>>;

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_MATRIX_VIEW_H_
