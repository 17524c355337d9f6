// SPDX-License-Identifier: MIT
// The operands of the matrix products, the elimination, and the element-wise array operations
// (conversions, fills, printing), with fixed pseudo-random contents. Matrices are row-major
// std::vectors, seen through tarvex::MatrixView by the library and mapped by the peers.
#ifndef TARVEX_BENCH_MATRIX_OPERANDS_H_
#define TARVEX_BENCH_MATRIX_OPERANDS_H_

#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "operands.h"
#include "tarvex/matrix_view.h"
#include "tarvex/random.h"

namespace tarvex::bench {

template <class E>
tarvex::MatrixView<E> Square(std::vector<E>& elements, std::size_t order) {
  return {elements.data(), order, order};
}

template <class E>
tarvex::MatrixView<const E> Square(const std::vector<E>& elements, std::size_t order) {
  return {elements.data(), order, order};
}

// MapRow and MapCol: an order x order matrix m, a vector a, a result vector r.
template <class E>
struct MapOperands {
  explicit MapOperands(std::size_t n)
      : order(n),
        m(PseudoRandomValues<E>(n * n, kOperandSeed)),
        a(PseudoRandomValues<E>(n, kOperandSeed + 1)),
        r(n) {}

  bool IdenticalTo(const MapOperands& other) const {
    return SameBits(m, other.m) && SameBits(a, other.a) && SameBits(r, other.r);
  }

  std::size_t order;
  std::vector<E> m;
  std::vector<E> a;
  std::vector<E> r;
};

// Mul: r := m n, all three order x order.
template <class E>
struct ProductOperands {
  explicit ProductOperands(std::size_t order_)
      : order(order_),
        m(PseudoRandomValues<E>(order * order, kOperandSeed)),
        n(PseudoRandomValues<E>(order * order, kOperandSeed + 1)),
        r(order * order) {}

  bool IdenticalTo(const ProductOperands& other) const {
    return SameBits(m, other.m) && SameBits(n, other.n) && SameBits(r, other.r);
  }

  std::size_t order;
  std::vector<E> m;
  std::vector<E> n;
  std::vector<E> r;
};

// Triangularize: one order x order matrix, eliminated in place. Its pseudo-random elements make
// every pivot non-zero, so both values of `total` do the full work.
template <class E>
struct EliminationOperands {
  explicit EliminationOperands(std::size_t n)
      : order(n), m(PseudoRandomValues<E>(n * n, kOperandSeed)) {}

  bool IdenticalTo(const EliminationOperands& other) const { return SameBits(m, other.m); }

  std::size_t order;
  std::vector<E> m;
};

// The element-wise operations act on a vector of n elements or on an n x n matrix.
enum class Shape { kVector, kSquareMatrix };

// The conversions, random fills, matrix constructions and printing: the instance's elements a,
// the same values as floats and as doubles, the diagonal of Diagonal, a random source and the
// text printed. The values are of full precision with binary exponents from -20 to 20, so that
// their shortest texts differ in length and aligned printing pads.
template <class E, Shape kArrayShape>
struct ArrayOperands {
  static constexpr Shape kShape = kArrayShape;
  static constexpr double kUniformMin = -2.0;
  static constexpr double kUniformMax = 3.0;
  static constexpr double kGaussianAverage = 1.0;
  static constexpr double kGaussianDeviation = 0.5;
  static constexpr double kFillValue = 0.1;

  explicit ArrayOperands(std::size_t n)
      : rows(kShape == Shape::kVector ? 1 : n),
        cols(n),
        a(rows * cols),
        real(a.size()),
        long_real(a.size()),
        diagonal(n),
        source(kOperandSeed) {
    UnitDraws unit(kOperandSeed);
    for (std::size_t k = 0; k < a.size(); ++k) {
      const int exponent = static_cast<int>(unit.Bits() % 41) - 20;
      a[k] = static_cast<E>(std::ldexp(4.0 * unit() - 2.0, exponent));
      real[k] = static_cast<float>(a[k]);
      long_real[k] = static_cast<double>(a[k]);
    }
    for (double& d : diagonal) d = 4.0 * unit() - 2.0;
  }

  // What the library is given for an array: a span, or a matrix view of rows x cols.
  template <class X>
  auto View(std::vector<X>& x) const {
    if constexpr (kShape == Shape::kVector) {
      return std::span<X>(x);
    } else {
      return tarvex::MatrixView<X>(x.data(), rows, cols);
    }
  }

  std::size_t Elements() const { return a.size(); }

  // The random source is left out: the library's and the loop's copies start from one state.
  bool IdenticalTo(const ArrayOperands& other) const {
    return SameBits(a, other.a) && SameBits(real, other.real) &&
           SameBits(long_real, other.long_real) && SameBits(diagonal, other.diagonal) &&
           text == other.text;
  }

  std::size_t rows;
  std::size_t cols;
  std::vector<E> a;
  std::vector<float> real;
  std::vector<double> long_real;
  std::vector<double> diagonal;
  tarvex::SeededRandom source;
  std::string text;
};

}  // namespace tarvex::bench

#endif  // TARVEX_BENCH_MATRIX_OPERANDS_H_
