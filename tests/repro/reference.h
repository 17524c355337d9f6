// SPDX-License-Identifier: MIT
// The operations as plain scalar loops, one IEEE double operation at a time in the documented
// order, for the fuzzer to compare the library with.
// Nothing here calls the library: these loops are the definition written out, slow and simple.
#ifndef TARVEX_TESTS_REPRO_REFERENCE_H_
#define TARVEX_TESTS_REPRO_REFERENCE_H_

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarvex::reference {

template <class E>
using BitsOf = std::conditional_t<sizeof(E) == 4, std::uint32_t, std::uint64_t>;

template <class E>
E FlipSign(E e) {
  return std::bit_cast<E>(
      static_cast<BitsOf<E>>(std::bit_cast<BitsOf<E>>(e) ^ (BitsOf<E>{1} << (8 * sizeof(E) - 1))));
}

template <class E>
E ClearSign(E e) {
  return std::bit_cast<E>(
      static_cast<BitsOf<E>>(std::bit_cast<BitsOf<E>>(e) & ~(BitsOf<E>{1} << (8 * sizeof(E) - 1))));
}

template <class E>
double Widen(E e) {
  return static_cast<double>(e);
}

// A value that arithmetic produced, as the library leaves it: a NaN, whichever operand's
// payload the hardware passed on, is the positive quiet NaN without payload.
template <class V>
V Computed(V v) {
  constexpr BitsOf<V> kQuiet =
      sizeof(V) == 4 ? BitsOf<V>(0x7FC00000u) : BitsOf<V>(0x7FF8000000000000u);
  return std::isnan(v) ? std::bit_cast<V>(kQuiet) : v;
}

// A computed double rounded once to E on store.
template <class E>
E Narrow(double y) {
  return Computed(static_cast<E>(y));
}

// The running maximum of LInfNorm and LInfDist: a NaN on either side replaces it.
template <class E>
E Replace(E r, E m) {
  return m <= r ? r : m;
}

// --- Vectors: every loop runs k = 0, 1, ..., N - 1 and writes a[k] after reading index k. ---

template <class E>
void Add(std::span<E> a, std::span<const E> b) {
  for (std::size_t k = 0; k < a.size(); ++k) a[k] = Computed(static_cast<E>(a[k] + b[k]));
}

template <class E>
void Sub(std::span<E> a, std::span<const E> b) {
  for (std::size_t k = 0; k < a.size(); ++k) a[k] = Computed(static_cast<E>(a[k] - b[k]));
}

template <class E>
void Neg(std::span<E> a) {
  for (E& e : a) e = FlipSign(e);
}

template <class E>
void Scale(double s, std::span<E> a) {
  for (E& e : a) e = Narrow<E>(s * Widen(e));
}

template <class E>
void Weigh(std::span<const double> w, std::span<E> a) {
  for (std::size_t k = 0; k < a.size(); ++k) a[k] = Narrow<E>(w[k] * Widen(a[k]));
}

template <class E>
void Mix(double s, std::span<E> a, double t, std::span<const E> b) {
  for (std::size_t k = 0; k < a.size(); ++k) {
    const double fa = Widen(a[k]);
    const double fb = Widen(b[k]);
    const double p = s * fa;
    const double q = t * fb;
    a[k] = Narrow<E>(p + q);
  }
}

template <class E>
bool Modify(std::span<E> a, double s, std::span<const E> b) {
  bool changed = false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const double fa = Widen(a[k]);
    const double fb = Widen(b[k]);
    const double p = s * fb;
    const E v = Narrow<E>(p + fa);
    if (!changed) changed = a[k] != v;
    a[k] = v;
  }
  return changed;
}

template <class E>
double Dot(std::span<const E> a, std::span<const E> b) {
  double r = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) r = r + Widen(a[k]) * Widen(b[k]);
  return Computed(r);
}

template <class E>
double DistSqr(std::span<const E> a, std::span<const E> b) {
  double r = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const double d = Widen(a[k]) - Widen(b[k]);
    r = r + d * d;
  }
  return Computed(r);
}

template <class E>
double LInfNorm(std::span<const E> a) {
  E r = 0;
  for (E e : a) r = Replace(r, ClearSign(e));
  return Widen(r);
}

template <class E>
double LInfDist(std::span<const E> a, std::span<const E> b) {
  double r = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) r = Replace(r, ClearSign(Widen(a[k]) - Widen(b[k])));
  return Computed(r);
}

// Dir and LInfDir: every element times the reciprocal of the norm taken first.
template <class E>
double ScaleByReciprocal(std::span<E> a, double norm) {
  const double f = 1.0 / norm;
  for (E& e : a) e = Narrow<E>(f * Widen(e));
  return norm;
}

template <class E>
double Cos(std::span<const E> a, std::span<const E> b) {
  double ab = 0.0, aa = 0.0, bb = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double x = Widen(a[i]);
    const double y = Widen(b[i]);
    ab = ab + x * y;
    aa = aa + x * x;
    bb = bb + y * y;
  }
  return Computed(ab / (std::sqrt(aa) * std::sqrt(bb)));
}

template <class E>
double Sin(std::span<const E> a, std::span<const E> b) {
  double aa = 0.0, bb = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    aa = aa + Widen(a[i]) * Widen(a[i]);
    bb = bb + Widen(b[i]) * Widen(b[i]);
  }
  const double na = 1.0 / std::sqrt(aa);
  const double nb = 1.0 / std::sqrt(bb);
  double ss = 0.0, dd = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double ai = Widen(a[i]) * na;
    const double bi = Widen(b[i]) * nb;
    const double si = ai + bi;
    const double di = ai - bi;
    ss = ss + si * si;
    dd = dd + di * di;
  }
  const double x = std::sqrt(dd * ss);
  return Computed((x + x) / (dd + ss));
}

// Which way Decompose goes: it changes nothing when b's squares sum to zero, and zeroes b alone
// when a and b are orthogonal.
enum class DecomposePath { kUnchanged, kZeroB, kProject };

template <class E>
DecomposePath Decompose(std::span<E> a, std::span<E> b) {
  double sab = 0.0, sbb = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    sab = sab + Widen(a[i]) * Widen(b[i]);
    sbb = sbb + Widen(b[i]) * Widen(b[i]);
  }
  if (sbb == 0.0) return DecomposePath::kUnchanged;
  if (sab == 0.0) {
    for (E& e : b) e = 0;
    return DecomposePath::kZeroB;
  }
  const double s = sab / sbb;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double ai = Widen(a[i]);
    const double nbi = s * Widen(b[i]);
    b[i] = Narrow<E>(nbi);
    a[i] = Narrow<E>(ai - nbi);
  }
  return DecomposePath::kProject;
}

// An element in another precision: a bit copy between equal ones, else a cast.
template <class To, class From>
To Convert(From e) {
  if constexpr (std::is_same_v<To, From>) {
    return e;
  } else {
    return static_cast<To>(e);
  }
}

// --- Matrices: row-major, element (i, j) at i * cols + j. ---

template <class E>
struct Matrix {
  E* data;
  std::size_t rows;
  std::size_t cols;
  E& at(std::size_t i, std::size_t j) const { return data[i * cols + j]; }
};

// One result element of every product: from +0.0, k increasing, two roundings per term.
template <class E, class Left, class Right>
E SumOfProducts(std::size_t count, Left left, Right right) {
  double s = 0.0;
  for (std::size_t k = 0; k < count; ++k) s = s + Widen(left(k)) * Widen(right(k));
  return Narrow<E>(s);
}

// Element by element, each stored before the next sum: an output sharing an input reads back
// what was stored.
template <class E>
void MapRow(const E* a, Matrix<const E> m, E* r) {
  for (std::size_t j = 0; j < m.cols; ++j)
    r[j] = SumOfProducts<E>(
        m.rows, [&](std::size_t k) { return a[k]; }, [&](std::size_t k) { return m.at(k, j); });
}

template <class E>
void MapCol(Matrix<const E> m, const E* a, E* r) {
  for (std::size_t i = 0; i < m.rows; ++i)
    r[i] = SumOfProducts<E>(
        m.cols, [&](std::size_t k) { return m.at(i, k); }, [&](std::size_t k) { return a[k]; });
}

template <class E>
void Mul(Matrix<const E> m, Matrix<const E> n, Matrix<E> r) {
  for (std::size_t i = 0; i < m.rows; ++i)
    for (std::size_t j = 0; j < n.cols; ++j)
      r.at(i, j) = SumOfProducts<E>(
          m.cols, [&](std::size_t k) { return m.at(i, k); },
          [&](std::size_t k) { return n.at(k, j); });
}

// Gaussian elimination with signed row exchanges.
template <class E>
void Triangularize(Matrix<E> m, bool total) {
  const std::size_t rows = m.rows, cols = m.cols;
  std::size_t i = 0, j = 0;
  while (i + 1 < rows && j < cols) {
    for (std::size_t k = i + 1; k < rows; ++k) {
      if (!(ClearSign(m.at(k, j)) <= ClearSign(m.at(i, j)))) {
        for (std::size_t r = j; r < cols; ++r) {
          const E t = m.at(k, r);
          m.at(k, r) = FlipSign(m.at(i, r));
          m.at(i, r) = t;
        }
      }
      if (m.at(k, j) != 0) {
        const double s = Widen(m.at(k, j)) / Widen(m.at(i, j));
        m.at(k, j) = 0;
        for (std::size_t r = j + 1; r < cols; ++r) {
          m.at(k, r) = Narrow<E>(Widen(m.at(k, r)) - s * Widen(m.at(i, r)));
        }
      }
    }
    if (!total || m.at(i, j) != 0) ++i;
    ++j;
  }
}

// --- Printing ---

// Characters of a UTF-8 text: the bytes that do not continue a code point.
inline std::size_t CodePoints(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The texts Print hands the writer, in order, one entry per PutText call, and which of those
// calls write the cells, element by element in row order.
struct Printed {
  std::vector<std::string> writes;
  std::vector<std::size_t> cell_writes;

  void Put(std::string_view text) { writes.emplace_back(text); }
  void PutCell(std::string text) {
    cell_writes.push_back(writes.size());
    writes.push_back(std::move(text));
  }
};

template <class E, class Format>
Printed PrintVector(std::span<const E> a, std::string_view lp, std::string_view sep,
                    std::string_view rp, Format fmt) {
  Printed printed;
  printed.Put(lp);
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i > 0) printed.Put(sep);
    printed.PutCell(fmt(a[i]));
  }
  printed.Put(rp);
  return printed;
}

struct MatrixTexts {
  std::string_view olp, osep, orp, ilp, isep, irp;
};

template <class E, class Format>
Printed PrintMatrix(Matrix<const E> m, const MatrixTexts& texts, Format fmt, bool align) {
  std::vector<std::string> cells;
  std::vector<std::size_t> widths(m.cols, 0);
  for (std::size_t i = 0; i < m.rows; ++i)
    for (std::size_t j = 0; j < m.cols; ++j) {
      cells.push_back(fmt(m.at(i, j)));
      widths[j] = std::max(widths[j], CodePoints(cells.back()));
    }
  Printed printed;
  printed.Put(texts.olp);
  for (std::size_t i = 0; i < m.rows; ++i) {
    if (i > 0) printed.Put(texts.osep);
    printed.Put(texts.ilp);
    for (std::size_t j = 0; j < m.cols; ++j) {
      if (j > 0) printed.Put(texts.isep);
      const std::string& cell = cells[i * m.cols + j];
      const std::size_t length = CodePoints(cell);
      const std::size_t pad = align && length < widths[j] ? widths[j] - length : 0;
      printed.PutCell(std::string(pad, ' ') + cell);
    }
    printed.Put(texts.irp);
  }
  printed.Put(texts.orp);
  return printed;
}

}  // namespace tarvex::reference

#endif  // TARVEX_TESTS_REPRO_REFERENCE_H_
