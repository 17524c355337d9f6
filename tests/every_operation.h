// SPDX-License-Identifier: MIT
// Every operation of one precision that computes (all but ToText and aligned matrix Print, which
// may allocate), as a table of named calls on one set of operands. Each call writes only into
// its operands, a scalar result into `result`, so a test can run it under any conditions and
// compare everything the call changed.
#ifndef TARVEX_TESTS_EVERY_OPERATION_H_
#define TARVEX_TESTS_EVERY_OPERATION_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "tarvex/gauss_elim.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/matrix_view.h"
#include "tarvex/random.h"
#include "tarvex/rmxn.h"
#include "tarvex/rn.h"
#include "tarvex/solver.h"
#include "tarvex/writer.h"
#include "test_support.h"

namespace tarvex::testing {

// The sizes of the operands: vectors of `length`, m of rows x inner, n of inner x cols, r of
// rows x cols, the eliminated matrix t of t_rows x t_cols, and the solver's system of
// min(t_rows, t_cols, 70) equations with as many right-hand sides: 70 is past the block of 64
// right-hand sides that back substitution works on, and keeps its cubic cost small.
struct OperandSizes {
  std::size_t length, rows, inner, cols, t_rows, t_cols;
};

// Values that both a rounding mode and flush-to-zero change results of: thirds and sevenths,
// which no binary format holds, subnormals of E, and sums just off a tie.
template <class E>
std::vector<E> Awkward(std::size_t count, std::size_t salt) {
  constexpr E kTiny = std::numeric_limits<E>::min();
  const double values[] = {
      1.0 / 3,       static_cast<double>(kTiny) / 3,  -2.0 / 7, static_cast<double>(kTiny) * 0.75,
      1.0 + 0x1p-20, -static_cast<double>(kTiny) / 5, 5.0 / 9,  -1.0 / 11};
  constexpr std::size_t kValues = sizeof values / sizeof values[0];
  std::vector<E> v(count);
  for (std::size_t k = 0; k < count; ++k) {
    // Small factors, which keep most of the subnormals subnormal.
    v[k] =
        static_cast<E>(values[(k * 3 + salt) % kValues] * (1.0 + static_cast<double>(k % 5) / 8));
  }
  return v;
}

// A writer that keeps only a count, and a formatter whose texts fit a string's inline buffer:
// printing with them allocates nothing of its own.
class CountingWriter final : public Writer {
 public:
  void PutText(std::string_view text) override { bytes += text.size(); }
  std::size_t bytes = 0;
};

template <class E>
std::string ShortText(E e) {
  return e < E{0} ? "-" : "+";
}

// V and M are the vector and matrix instances of one precision.
using BothPrecisions = ::testing::Types<std::pair<RN, RMxN>, std::pair<LRN, LRMxN>>;

template <class V, class M>
struct Operands {
  using E = typename V::ElemT;

  explicit Operands(const OperandSizes& s)
      : sizes(s),
        a(Awkward<E>(s.length, 0)),
        b(Awkward<E>(s.length, 1)),
        w(Awkward<double>(s.length, 2)),
        f(Awkward<float>(s.length, 3)),
        d(Awkward<double>(s.length, 4)),
        m(Awkward<E>(s.rows * s.inner, 5)),
        n(Awkward<E>(s.inner * s.cols, 6)),
        r(Awkward<E>(s.rows * s.cols, 7)),
        t(Awkward<E>(s.t_rows * s.t_cols, 1)),
        system(Awkward<E>(2 * Equations() * Equations(), 3)),
        m_float(Awkward<float>(s.rows * s.inner, 6)),
        m_double(Awkward<double>(s.rows * s.inner, 2)),
        diagonal(Awkward<double>(std::min(s.rows, s.inner), 3)),
        map_in(Awkward<E>(std::max(s.rows, s.inner), 4)),
        map_out(std::max(s.rows, s.inner)) {}

  MatrixView<E> M_() { return {m, sizes.rows, sizes.inner}; }
  // m's storage with no more rows than columns, as Identity wants.
  MatrixView<E> Wide() {
    return {m, std::min(sizes.rows, sizes.inner), std::max(sizes.rows, sizes.inner)};
  }
  MatrixView<E> N_() { return {n, sizes.inner, sizes.cols}; }
  MatrixView<E> R_() { return {r, sizes.rows, sizes.cols}; }
  MatrixView<E> T_() { return {t, sizes.t_rows, sizes.t_cols}; }
  std::size_t Equations() const { return std::min({sizes.t_rows, sizes.t_cols, std::size_t{70}}); }
  MatrixView<E> S_() { return {system.data(), Equations(), 2 * Equations()}; }
  // The system's storage as a square matrix, as Determinant wants.
  MatrixView<E> Square() { return {system.data(), Equations(), Equations()}; }
  MatrixView<float> MFloat() { return {m_float, sizes.rows, sizes.inner}; }
  MatrixView<double> MDouble() { return {m_double, sizes.rows, sizes.inner}; }

  OperandSizes sizes;
  std::vector<E> a, b;
  std::vector<double> w;
  std::vector<float> f;
  std::vector<double> d;
  std::vector<E> m, n, r, t, system;
  std::vector<float> m_float;
  std::vector<double> m_double;
  std::vector<double> diagonal;
  std::vector<E> map_in, map_out;
  SeededRandom rnd{7};
  CountingWriter writer;
  double result = 0.0;
};

template <class V, class M>
struct Operation {
  std::string_view name;
  void (*run)(Operands<V, M>&);
};

// In the order of the instances' interfaces.
template <class V, class M>
std::vector<Operation<V, M>> EveryOperation() {
  using O = Operands<V, M>;
  using E = typename V::ElemT;
  return {
      {"V.Dim", [](O& o) { o.result = V::Dim(o.a); }},
      {"V.Fill", [](O& o) { V::Fill(o.a, 1.0 / 3); }},
      {"V.Axis", [](O& o) { V::Axis(o.a, static_cast<std::uint32_t>(o.a.size() - 1)); }},
      {"V.Get", [](O& o) { o.result = V::Get(o.a, static_cast<std::uint32_t>(o.a.size() / 2)); }},
      {"V.Set", [](O& o) { V::Set(o.a, 0, 1.0 / 3 * 0x1p-140); }},
      {"V.Add", [](O& o) { V::Add(o.a, o.b); }},
      {"V.Sub", [](O& o) { V::Sub(o.a, o.b); }},
      {"V.Neg", [](O& o) { V::Neg(o.a); }},
      {"V.Scale", [](O& o) { V::Scale(1.0 / 3, o.a); }},
      {"V.Weigh", [](O& o) { V::Weigh(o.w, o.a); }},
      {"V.Mix", [](O& o) { V::Mix(1.0 / 3, o.a, -1.0 / 7, o.b); }},
      {"V.Modify", [](O& o) { o.result = V::Modify(o.a, 1.0 / 9, o.b); }},
      {"V.Norm", [](O& o) { o.result = V::Norm(o.a); }},
      {"V.NormSqr", [](O& o) { o.result = V::NormSqr(o.a); }},
      {"V.Dir", [](O& o) { o.result = V::Dir(o.a); }},
      {"V.Dist", [](O& o) { o.result = V::Dist(o.a, o.b); }},
      {"V.DistSqr", [](O& o) { o.result = V::DistSqr(o.a, o.b); }},
      {"V.LInfNorm", [](O& o) { o.result = V::LInfNorm(o.a); }},
      {"V.LInfDist", [](O& o) { o.result = V::LInfDist(o.a, o.b); }},
      {"V.LInfDir", [](O& o) { o.result = V::LInfDir(o.a); }},
      {"V.Dot", [](O& o) { o.result = V::Dot(o.a, o.b); }},
      {"V.Cos", [](O& o) { o.result = V::Cos(o.a, o.b); }},
      {"V.Sin", [](O& o) { o.result = V::Sin(o.a, o.b); }},
      {"V.Decompose", [](O& o) { V::Decompose(o.a, o.b); }},
      {"V.Triangularize", [](O& o) { V::Triangularize(o.T_(), false); }},
      {"V.ToReal", [](O& o) { V::ToReal(o.a, o.f); }},
      {"V.ToLongReal", [](O& o) { V::ToLongReal(o.a, o.d); }},
      {"V.FromReal", [](O& o) { V::FromReal(o.a, o.f); }},
      {"V.FromLongReal", [](O& o) { V::FromLongReal(o.a, o.d); }},
      {"V.URandom", [](O& o) { V::URandom(o.a, o.rnd, -1.0 / 3, 1.0 / 7); }},
      {"V.NRandom", [](O& o) { V::NRandom(o.a, o.rnd, 1.0 / 3, 1.0 / 7); }},
      {"V.Print", [](O& o) { V::Print(o.writer, o.a, "(", " ", ")", &ShortText<E>); }},
      {"M.NRows", [](O& o) { o.result = M::NRows(o.M_()); }},
      {"M.NCols", [](O& o) { o.result = M::NCols(o.M_()); }},
      {"M.Fill", [](O& o) { M::Fill(o.M_(), 1.0 / 3); }},
      {"M.Identity", [](O& o) { M::Identity(o.Wide()); }},
      {"M.Diagonal", [](O& o) { M::Diagonal(o.M_(), o.diagonal); }},
      {"M.Get",
       [](O& o) { o.result = M::Get(o.M_(), static_cast<std::uint32_t>(o.sizes.rows - 1), 0); }},
      {"M.Set", [](O& o) { M::Set(o.M_(), 0, 0, 1.0 / 3 * 0x1p-140); }},
      {"M.MapRow",
       [](O& o) {
         M::MapRow(std::span(o.map_in).first(o.sizes.rows), o.M_(),
                   std::span(o.map_out).first(o.sizes.inner));
       }},
      {"M.MapCol",
       [](O& o) {
         M::MapCol(o.M_(), std::span(o.map_in).first(o.sizes.inner),
                   std::span(o.map_out).first(o.sizes.rows));
       }},
      {"M.Mul", [](O& o) { M::Mul(o.M_(), o.N_(), o.R_()); }},
      {"M.Triangularize", [](O& o) { M::Triangularize(o.T_(), true); }},
      {"M.ToReal", [](O& o) { M::ToReal(o.M_(), o.MFloat()); }},
      {"M.ToLongReal", [](O& o) { M::ToLongReal(o.M_(), o.MDouble()); }},
      {"M.FromReal", [](O& o) { M::FromReal(o.M_(), o.MFloat()); }},
      {"M.FromLongReal", [](O& o) { M::FromLongReal(o.M_(), o.MDouble()); }},
      {"M.Print",
       [](O& o) {
         M::Print(o.writer, o.M_(), "(", " ", ")", "(", " ", ")", &ShortText<E>, false);
       }},
      {"GaussElim.Triangularize", [](O& o) { GaussElim<E>::Triangularize(o.T_(), false); }},
      {"Solver.Solve", [](O& o) { o.result = static_cast<double>(Solver<E>::Solve(o.S_())); }},
      {"Solver.Determinant", [](O& o) { o.result = Solver<E>::Determinant(o.Square()); }},
      {"Solver.Inverse", [](O& o) { o.result = static_cast<double>(Solver<E>::Inverse(o.S_())); }},
  };
}

// Everything an operation may have changed: the arrays, then the scalars.
template <class V, class M>
auto Changeable(const Operands<V, M>& o) {
  return std::tie(o.a, o.b, o.f, o.d, o.m, o.r, o.t, o.system, o.m_float, o.m_double, o.map_out,
                  o.result, o.writer.bytes);
}

// The bits of everything an operation may have changed.
template <class V, class M>
std::vector<std::uint64_t> Outcome(const Operands<V, M>& o) {
  std::vector<std::uint64_t> bits;
  const auto add = [&bits]<class T>(const T& x) {
    if constexpr (std::is_floating_point_v<T>) {
      bits.push_back(Bits(x));
    } else if constexpr (std::is_integral_v<T>) {
      bits.push_back(x);
    } else {
      for (auto e : x) bits.push_back(Bits(e));
    }
  };
  std::apply([&add](const auto&... x) { (add(x), ...); }, Changeable(o));
  return bits;
}

// Whether x and y hold the same bits in everything an operation may have changed; unlike
// comparing Outcomes, copies nothing, for operands of many megabytes.
template <class V, class M>
bool SameOutcome(const Operands<V, M>& x, const Operands<V, M>& y) {
  const auto same = []<class T>(const T& u, const T& v) {
    if constexpr (std::is_arithmetic_v<T>) {
      return std::memcmp(&u, &v, sizeof u) == 0;
    } else {
      return u.size() == v.size() &&
             (u.empty() || std::memcmp(u.data(), v.data(), u.size() * sizeof u[0]) == 0);
    }
  };
  return std::apply(
      [&](const auto&... u) {
        return std::apply([&](const auto&... v) { return (same(u, v) && ...); }, Changeable(y));
      },
      Changeable(x));
}

}  // namespace tarvex::testing

#endif  // TARVEX_TESTS_EVERY_OPERATION_H_
