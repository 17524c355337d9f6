// SPDX-License-Identifier: MIT
// The element-wise operations that vectors and matrices share (the four conversions, ToText),
// with those of one shape only: the random fills of the vectors; Fill, Identity, Diagonal and
// unaligned Print of the matrices. Each stands beside the plain loop that defines its result;
// the texts beside a loop over std::to_chars, the shortest text, in the same layout.
#ifndef TARVEX_BENCH_ARRAY_CASES_H_
#define TARVEX_BENCH_ARRAY_CASES_H_

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "harness.h"
#include "matrix_operands.h"
#include "tarvex/format.h"
#include "tarvex/writer.h"

namespace tarvex::bench {

namespace scalar {

template <class From, class To>
void Convert(const std::vector<From>& from, std::vector<To>& to) {
  for (std::size_t k = 0; k < from.size(); ++k) to[k] = static_cast<To>(from[k]);
}

template <class E>
E UniformDraw(tarvex::SeededRandom& source) {
  if constexpr (std::is_same_v<E, float>) {
    return source.UniformReal();
  } else {
    return source.UniformLongReal();
  }
}

template <class E>
E GaussianDraw(tarvex::SeededRandom& source) {
  if constexpr (std::is_same_v<E, float>) {
    return source.GaussianReal();
  } else {
    return source.GaussianLongReal();
  }
}

// Row i of an n x n matrix zeroed, then its diagonal element set.
template <class E>
void DiagonalRow(std::vector<E>& m, std::size_t n, std::size_t i, double diagonal) {
  std::fill_n(m.begin() + static_cast<std::ptrdiff_t>(i * n), n, E{0});
  m[i * n + i] = static_cast<E>(diagonal);
}

template <class E>
std::string Shortest(E e) {
  char text[32];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, e);
  return std::string(text, written.ptr);
}

// ToText of a vector: "(", the elements separated by " ", ")".
template <class O>
std::string VectorText(const O& o) {
  std::string text = "(";
  for (std::size_t k = 0; k < o.a.size(); ++k) {
    if (k > 0) text += ' ';
    text += Shortest(o.a[k]);
  }
  return text + ")";
}

// The layout of matrix ToText, every cell padded on the left to its column's widest text when
// aligned.
template <class O>
std::string MatrixText(const O& o, bool aligned) {
  std::vector<std::string> cells(o.a.size());
  std::vector<std::size_t> widths(o.cols, 0);
  for (std::size_t k = 0; k < cells.size(); ++k) {
    cells[k] = Shortest(o.a[k]);
    widths[k % o.cols] = std::max(widths[k % o.cols], cells[k].size());
  }
  std::string text = "( ";
  for (std::size_t i = 0; i < o.rows; ++i) {
    if (i > 0) text += "\n  ";
    text += '(';
    for (std::size_t j = 0; j < o.cols; ++j) {
      if (j > 0) text += ' ';
      const std::string& cell = cells[i * o.cols + j];
      if (aligned) text.append(widths[j] - cell.size(), ' ');
      text += cell;
    }
    text += ')';
  }
  return text + " )";
}

template <class O>
std::string ToText(const O& o) {
  if constexpr (O::kShape == Shape::kVector) {
    return VectorText(o);
  } else {
    return MatrixText(o, true);
  }
}

}  // namespace scalar

template <class O>
double TextBytes(const O& o) {
  return static_cast<double>(scalar::ToText(o).size());
}

template <class O>
double UnalignedTextBytes(const O& o) {
  return static_cast<double>(scalar::MatrixText(o, false).size());
}

// One table for the family F (RN, LRN, RMxN or LRMxN) over arrays of shape kShape.
template <class F, Shape kShape>
std::span<const Case<ArrayOperands<typename F::ElemT, kShape>>> ArrayCases() {
  using E = typename F::ElemT;
  using O = ArrayOperands<E, kShape>;
  constexpr std::size_t e = sizeof(E);
  constexpr std::size_t f = sizeof(float);
  constexpr std::size_t d = sizeof(double);
  static const std::vector<Case<O>> cases = [] {
    std::vector<Case<O>> shared = {
        {"ToReal", kElementBytes<O, e + f>, [](O& o) { F::ToReal(o.View(o.a), o.View(o.real)); },
         [](O& o) { scalar::Convert(o.a, o.real); }},
        {"ToLongReal", kElementBytes<O, e + d>,
         [](O& o) { F::ToLongReal(o.View(o.a), o.View(o.long_real)); },
         [](O& o) { scalar::Convert(o.a, o.long_real); }},
        {"FromReal", kElementBytes<O, f + e>,
         [](O& o) { F::FromReal(o.View(o.a), o.View(o.real)); },
         [](O& o) { scalar::Convert(o.real, o.a); }},
        {"FromLongReal", kElementBytes<O, d + e>,
         [](O& o) { F::FromLongReal(o.View(o.a), o.View(o.long_real)); },
         [](O& o) { scalar::Convert(o.long_real, o.a); }},
        {"ToText",
         {Unit::kTextBytes, TextBytes<O>},
         [](O& o) { o.text = F::ToText(o.View(o.a)); },
         [](O& o) { o.text = scalar::ToText(o); }},
    };
    std::vector<Case<O>> own;
    if constexpr (kShape == Shape::kVector) {
      own = {
          {"URandom", kElementBytes<O, e>,
           [](O& o) { F::URandom(o.View(o.a), o.source, O::kUniformMin, O::kUniformMax); },
           [](O& o) {
             for (E& x : o.a) {
               const double u = scalar::Wide(scalar::UniformDraw<E>(o.source));
               x = static_cast<E>((O::kUniformMax - O::kUniformMin) * u + O::kUniformMin);
             }
           }},
          {"NRandom", kElementBytes<O, e>,
           [](O& o) {
             F::NRandom(o.View(o.a), o.source, O::kGaussianAverage, O::kGaussianDeviation);
           },
           [](O& o) {
             for (E& x : o.a) {
               const double g = scalar::Wide(scalar::GaussianDraw<E>(o.source));
               x = static_cast<E>(g * O::kGaussianDeviation + O::kGaussianAverage);
             }
           }},
      };
    } else {
      own = {
          {"Fill", kElementBytes<O, e>, [](O& o) { F::Fill(o.View(o.a), O::kFillValue); },
           [](O& o) { std::fill(o.a.begin(), o.a.end(), static_cast<E>(O::kFillValue)); }},
          {"Identity", kElementBytes<O, e>, [](O& o) { F::Identity(o.View(o.a)); },
           [](O& o) {
             for (std::size_t i = 0; i < o.rows; ++i) scalar::DiagonalRow(o.a, o.cols, i, 1.0);
           }},
          {"Diagonal", kElementBytes<O, e>, [](O& o) { F::Diagonal(o.View(o.a), o.diagonal); },
           [](O& o) {
             for (std::size_t i = 0; i < o.rows; ++i) {
               scalar::DiagonalRow(o.a, o.cols, i, o.diagonal[i]);
             }
           }},
          // To an in-memory writer, with ToText's brackets and separators.
          {"PrintUnaligned",
           {Unit::kTextBytes, UnalignedTextBytes<O>},
           [](O& o) {
             tarvex::TextWriter writer;
             F::Print(writer, o.View(o.a), "( ", "\n  ", " )", "(", " ", ")",
                      static_cast<std::string (*)(E)>(&tarvex::FormatElement), false);
             o.text = writer.TakeText();
           },
           [](O& o) { o.text = scalar::MatrixText(o, false); }},
      };
    }
    shared.insert(shared.end(), own.begin(), own.end());
    return shared;
  }();
  return cases;
}

}  // namespace tarvex::bench

#endif  // TARVEX_BENCH_ARRAY_CASES_H_
