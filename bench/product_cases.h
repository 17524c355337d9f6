// SPDX-License-Identifier: MIT
// The matrix products and the elimination, each beside the plain loop that defines its result:
// elements widened to double, each sum from +0.0 in increasing k, one IEEE operation at a time
// (this file is compiled with -ffp-contract=off), stored as soon as complete.
#ifndef TARVEX_BENCH_PRODUCT_CASES_H_
#define TARVEX_BENCH_PRODUCT_CASES_H_

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "harness.h"
#include "matrix_operands.h"

namespace tarvex::bench {

namespace scalar {

// r[j] := the sum over k of a[k] m[k][j], column by column.
template <class E>
void MapRow(const std::vector<E>& a, const std::vector<E>& m, std::size_t n, std::vector<E>& r) {
  for (std::size_t j = 0; j < n; ++j) {
    double s = 0.0;
    for (std::size_t k = 0; k < n; ++k) s = s + Wide(a[k]) * Wide(m[k * n + j]);
    r[j] = static_cast<E>(s);
  }
}

// r[i] := the sum over k of m[i][k] a[k], row by row.
template <class E>
void MapCol(const std::vector<E>& m, const std::vector<E>& a, std::size_t n, std::vector<E>& r) {
  for (std::size_t i = 0; i < n; ++i) {
    double s = 0.0;
    for (std::size_t k = 0; k < n; ++k) s = s + Wide(m[i * n + k]) * Wide(a[k]);
    r[i] = static_cast<E>(s);
  }
}

// The i, j, k triple loop.
template <class E>
void Mul(const std::vector<E>& m, const std::vector<E>& n, std::size_t order, std::vector<E>& r) {
  for (std::size_t i = 0; i < order; ++i) {
    for (std::size_t j = 0; j < order; ++j) {
      double s = 0.0;
      for (std::size_t k = 0; k < order; ++k) {
        s = s + Wide(m[i * order + k]) * Wide(n[k * order + j]);
      }
      r[i * order + j] = static_cast<E>(s);
    }
  }
}

// Elimination with the candidate row exchanged, the moving row negated, as soon as it beats the
// pivot; the multiplier kept in double; the eliminated entry stored as +0.0.
template <class E>
void Triangularize(std::vector<E>& m, std::size_t n, bool total) {
  const auto at = [&m, n](std::size_t i, std::size_t j) -> E& { return m[i * n + j]; };
  std::size_t i = 0;
  for (std::size_t j = 0; i + 1 < n && j < n; ++j) {
    for (std::size_t k = i + 1; k < n; ++k) {
      if (!(std::abs(at(k, j)) <= std::abs(at(i, j)))) {
        for (std::size_t c = j; c < n; ++c) {
          const E t = at(k, c);
          at(k, c) = -at(i, c);
          at(i, c) = t;
        }
      }
      if (at(k, j) != 0) {
        const double s = Wide(at(k, j)) / Wide(at(i, j));
        at(k, j) = 0;
        for (std::size_t c = j + 1; c < n; ++c) {
          at(k, c) = static_cast<E>(Wide(at(k, c)) - s * Wide(at(i, c)));
        }
      }
    }
    if (!total || at(i, j) != 0) ++i;
  }
}

}  // namespace scalar

// 2 M N for a matrix-vector product, 2 M N K for a matrix product, 2 n^3 / 3 for elimination:
// the usual counts, one multiplication and one addition per term.
template <class O>
double MapFlops(const O& o) {
  return 2.0 * static_cast<double>(o.order) * static_cast<double>(o.order);
}

template <class O>
double ProductFlops(const O& o) {
  return static_cast<double>(o.order) * MapFlops(o);
}

template <class O>
double EliminationFlops(const O& o) {
  return ProductFlops(o) / 3.0;
}

// MapRow and MapCol for the matrix instance M (RMxN or LRMxN).
template <class M>
std::span<const Case<MapOperands<typename M::ElemT>>> MapCases() {
  using O = MapOperands<typename M::ElemT>;
  static const Case<O> cases[] = {
      {"MapRow",
       {Unit::kFlops, MapFlops<O>},
       [](O& o) { M::MapRow(o.a, Square(o.m, o.order), o.r); },
       [](O& o) { scalar::MapRow(o.a, o.m, o.order, o.r); }},
      {"MapCol",
       {Unit::kFlops, MapFlops<O>},
       [](O& o) { M::MapCol(Square(o.m, o.order), o.a, o.r); },
       [](O& o) { scalar::MapCol(o.m, o.a, o.order, o.r); }},
  };
  return cases;
}

template <class M>
std::span<const Case<ProductOperands<typename M::ElemT>>> ProductCases() {
  using O = ProductOperands<typename M::ElemT>;
  static const Case<O> cases[] = {
      {"Mul",
       {Unit::kFlops, ProductFlops<O>},
       [](O& o) { M::Mul(Square(o.m, o.order), Square(o.n, o.order), Square(o.r, o.order)); },
       [](O& o) { scalar::Mul(o.m, o.n, o.order, o.r); }},
  };
  return cases;
}

// Elimination wears its matrix out: every iteration starts from a fresh copy.
template <class M>
std::span<const Case<EliminationOperands<typename M::ElemT>>> EliminationCases() {
  using O = EliminationOperands<typename M::ElemT>;
  static const Case<O> cases[] = {
      {"Triangularize",
       {Unit::kFlops, EliminationFlops<O>},
       [](O& o) { M::Triangularize(Square(o.m, o.order), false); },
       [](O& o) { scalar::Triangularize(o.m, o.order, false); },
       true},
      {"TriangularizeTotal",
       {Unit::kFlops, EliminationFlops<O>},
       [](O& o) { M::Triangularize(Square(o.m, o.order), true); },
       [](O& o) { scalar::Triangularize(o.m, o.order, true); },
       true},
  };
  return cases;
}

}  // namespace tarvex::bench

#endif  // TARVEX_BENCH_PRODUCT_CASES_H_
