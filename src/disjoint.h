// SPDX-License-Identifier: MIT
// Internal: the storage a view reaches, and whether an output shares it with an input. The
// kernels form several results at once, which shows only then; the families call them on
// disjoint arrays alone.
#ifndef TARVEX_SRC_DISJOINT_H_
#define TARVEX_SRC_DISJOINT_H_

#include <cstddef>
#include <functional>
#include <span>

#include "tarvex/matrix_view.h"

namespace tarvex::detail {

// Whether a view's storage holds its last row, which a view made from a pointer is trusted to;
// (rows - 1) * stride is checked for wrapping.
template <class E>
bool StorageFits(MatrixView<E> m) {
  if (m.rows() == 0 || m.storage_size() == MatrixView<E>::kUnknownSize) return true;
  std::size_t last_row = 0;
  return !__builtin_mul_overflow(m.rows() - 1, m.stride(), &last_row) &&
         last_row <= m.storage_size() && m.cols() <= m.storage_size() - last_row;
}

// Whether the rows of a view follow one another with no gap.
template <class E>
bool Contiguous(MatrixView<E> m) {
  return m.stride() == m.cols() || m.rows() <= 1;
}

// Every element a view reaches, from (0, 0) to the end of its last row, gaps between its rows
// included, as one array; for a view whose storage fits its shape.
template <class E>
std::span<E> Elements(MatrixView<E> m) {
  return std::span<E>(m.data(), m.rows() == 0 ? 0 : (m.rows() - 1) * m.stride() + m.cols());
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

// Whether an element-wise pass over a and b (of one length) may read b ahead of its writes to
// a: b is a itself, or shares no byte with it.
template <class A, class B>
bool SameOrDisjoint(std::span<A> a, std::span<B> b) {
  const bool same = sizeof(A) == sizeof(B) &&
                    static_cast<const void*>(a.data()) == static_cast<const void*>(b.data());
  return same || Disjoint(a, b);
}

// The same for two matrices of one shape, row by row: b is a itself (the same rows), or the
// elements they reach share no byte.
template <class A, class B>
bool SameOrDisjoint(MatrixView<A> a, MatrixView<B> b) {
  const bool same_rows = a.stride() == b.stride() || a.rows() <= 1;
  return same_rows ? SameOrDisjoint(Elements(a), Elements(b)) : Disjoint(Elements(a), Elements(b));
}

}  // namespace tarvex::detail

#endif  // TARVEX_SRC_DISJOINT_H_
