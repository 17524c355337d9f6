// SPDX-License-Identifier: MIT
// Internal: how the families run operations on a few elements, where the call is most of the
// cost. On long operands the kernel layer wins; on a few elements its dispatch, partial vectors
// and, for the products, the thread pool's bookkeeping cost several times the arithmetic, so the
// family's own loop runs instead. Both form every result alike (the same operations in the same
// order), so the choice never changes a bit.
#ifndef TARVEX_SRC_SMALL_SIZES_H_
#define TARVEX_SRC_SMALL_SIZES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "disjoint.h"
#include "kernels/elementwise.h"
#include "loops.h"

namespace tarvex::detail {

// The shortest vector, and the fewest terms of a matrix product, worth the kernel layer: about
// where a call of either costs the same on an AVX-512 machine (a sum's additions form one chain on
// both sides, so the kernels gain on Dot only beyond some hundred elements).
inline constexpr std::size_t kKernelElements = 32;
inline constexpr std::size_t kKernelTerms = 128;

// Whether an element-wise pass over a and b goes to the kernel layer: it is long enough, and b is
// a itself or shares no byte with it.
template <class A, class B>
bool ForKernels(std::span<A> a, std::span<B> b) {
  return a.size() >= kKernelElements && SameOrDisjoint(a, b);
}

// Whether a product of rows x cols results, each a sum of inner terms, is worth the kernel layer.
// Checked factor by factor first, so that the product of the three cannot overflow.
inline bool ForKernels(std::size_t rows, std::size_t inner, std::size_t cols) {
  return rows >= kKernelTerms || inner >= kKernelTerms || cols >= kKernelTerms ||
         rows * inner * cols >= kKernelTerms;
}

// body(sizes...), with each size a std::integral_constant when all are one of the orders 2 to 4
// of geometry, so that the compiler unrolls the loops in body; a loop over a runtime count costs
// more than the few terms it adds.
template <class Body, class... Sizes>
auto WithConstantOrder(Body body, std::uint32_t first, Sizes... rest) {
  const auto with = [&](auto order) { return body(order, (static_cast<void>(rest), order)...); };
  if ((true && ... && (rest == first))) {
    switch (first) {
      case 2:
        return with(std::integral_constant<std::uint32_t, 2>());
      case 3:
        return with(std::integral_constant<std::uint32_t, 3>());
      case 4:
        return with(std::integral_constant<std::uint32_t, 4>());
      default:
        break;
    }
  }
  return body(first, rest...);
}

// body(k) for k = 0 .. n - 1 in increasing order.
template <class Body>
void ForEachIndex(std::uint32_t n, Body body) {
  WithConstantOrder(
      [&body](auto count) {
        for (std::uint32_t k = 0; k < count; ++k) body(k);
      },
      n);
}

// The sum of a[k] * b[k] over the length of a (b at least as long), by either loop.
template <class E>
double Dot(std::span<const E> a, std::span<const E> b) {
  if (a.size() >= kKernelElements) return kernels::SumOfProducts(a, b);
  return WithConstantOrder([a, b](auto n) { return DotProduct(a.first(n), b); },
                           static_cast<std::uint32_t>(a.size()));
}

}  // namespace tarvex::detail

#endif  // TARVEX_SRC_SMALL_SIZES_H_
