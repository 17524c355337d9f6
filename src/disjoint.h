// Internal: whether an output shares storage with an input. The kernels form several results at
// once, which shows only then; the families call them on disjoint arrays alone.
#ifndef TARVEX_SRC_DISJOINT_H_
#define TARVEX_SRC_DISJOINT_H_

#include <cstddef>
#include <functional>
#include <span>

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

// Whether an element-wise pass over a and b (of one length) may read b ahead of its writes to
// a: b is a itself, or shares no byte with it.
template <class A, class B>
bool SameOrDisjoint(std::span<A> a, std::span<B> b) {
  const bool same = sizeof(A) == sizeof(B) &&
                    static_cast<const void*>(a.data()) == static_cast<const void*>(b.data());
  return same || Disjoint(a, b);
}

}  // namespace tarvex::detail

#endif  // TARVEX_SRC_DISJOINT_H_
