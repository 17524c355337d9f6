// SPDX-License-Identifier: MIT
// Internal: the loops the families share, each in the one order that defines its result.
#ifndef TARVEX_SRC_LOOPS_H_
#define TARVEX_SRC_LOOPS_H_

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>

#include "ieee.h"
#include "tarvex/matrix_view.h"

namespace tarvex::detail {

// r := r + term(k) for k = 0 .. n - 1, from +0.0, the running sum the left operand.
template <class Term>
double Sum(std::uint32_t n, Term term) {
  double r = 0.0;
  for (std::uint32_t k = 0; k < n; ++k) r = r + term(k);
  return r;
}

// The sum of widen(left(k)) * widen(right(k)): each product rounded to double, then added. The
// factors are read afresh for every term, so an output that aliases them is read as written.
template <class Left, class Right>
double SumOfProducts(std::uint32_t n, Left left, Right right) {
  return Sum(n, [&](std::uint32_t k) { return Widen(left(k)) * Widen(right(k)); });
}

// The sum of a[k] * b[k] over the length of a (b at least as long).
template <class E>
double DotProduct(std::span<const E> a, std::span<const E> b) {
  return SumOfProducts(
      static_cast<std::uint32_t>(a.size()), [a](std::uint32_t k) { return a[k]; },
      [b](std::uint32_t k) { return b[k]; });
}

// The sum of a[k] * n[k][j], n read down its column j.
template <class E>
double DotProductDown(std::span<const E> a, MatrixView<const E> n, std::size_t j) {
  return SumOfProducts(
      static_cast<std::uint32_t>(a.size()), [a](std::uint32_t k) { return a[k]; },
      [n, j](std::uint32_t k) { return n.row(k)[j]; });
}

// The sums of one pass over two vectors of one length, each its own running double from +0.0:
// the same sums, bit for bit, as SumOfProducts forms.
struct PairSums {
  double ab = 0.0;
  double aa = 0.0;
  double bb = 0.0;
};

// The running maximum of magnitude(k) for k = first .. n - 1, from +0.0, replaced unless the
// new magnitude is <= it: a NaN replaces it, and the next magnitude replaces the NaN.
template <class V, class Magnitudes>
V RunningMaximum(std::uint32_t first, std::uint32_t n, Magnitudes magnitude) {
  V r = V{0};
  for (std::uint32_t k = first; k < n; ++k) {
    const V m = magnitude(k);
    if (!(m <= r)) r = m;
  }
  return r;
}

// RunningMaximum(0, n, magnitude) of magnitudes (sign bits clear), found faster. Read as unsigned
// integers, such values order exactly as they compare, every NaN above +inf; so without a NaN
// the result is the integer maximum, which any order of comparisons finds and which vectorises.
// With one, the result depends only on what follows the last NaN, which replaces any maximum.
template <class V, class Magnitudes>
V LargestMagnitude(std::uint32_t n, Magnitudes magnitude) {
  using Bits = std::conditional_t<sizeof(V) == 4, std::uint32_t, std::uint64_t>;
  Bits largest = 0;
  for (std::uint32_t k = 0; k < n; ++k) {
    largest = std::max(largest, std::bit_cast<Bits>(magnitude(k)));
  }
  if (largest <= std::bit_cast<Bits>(std::numeric_limits<V>::infinity())) {
    return std::bit_cast<V>(largest);
  }
  std::uint32_t last_nan = n - 1;
  while (!std::isnan(magnitude(last_nan))) --last_nan;
  return RunningMaximum<V>(last_nan, n, magnitude);
}

// to[k] := from[k] in To's precision, for k in increasing order; each element is read before its
// own position is written, so a conversion onto the same array leaves it unchanged.
template <class To, class From>
void CopyConverted(std::span<const From> from, std::span<To> to) {
  for (std::size_t k = 0; k < from.size(); ++k) to[k] = Convert<To>(from[k]);
}

}  // namespace tarvex::detail

#endif  // TARVEX_SRC_LOOPS_H_
