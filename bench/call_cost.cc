// SPDX-License-Identifier: MIT
// Each library call on 3-element vectors and 3 x 3 matrices beside the same loop written inline
// in the benchmark (compiled, like the library, with -ffp-contract=off). The operands pass
// through benchmark::DoNotOptimize every iteration, so both must reload them; what remains
// between the two is the cost of the call: the jump through the PLT, the read of the
// floating-point control register, the checks and the choice of loop. The in_scope rows make the
// same calls inside a DefaultFpEnvironment, where the register is not read.
#include "call_cost.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include "tarvex/fp_scope.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/rmxn.h"
#include "tarvex/rn.h"

namespace tarvex::bench {
namespace {

template <class E>
double Wide(E e) {
  return static_cast<double>(e);
}

template <class E>
struct Operands {
  std::array<E, 3> a{E(0.5), E(-1.25), E(3.0)};
  std::array<E, 3> b{E(2.0), E(0.375), E(-0.75)};
  std::array<E, 9> m{E(1), E(2), E(-3), E(0.5), E(4), E(1.5), E(-2), E(0.25), E(6)};
  std::array<E, 9> n{E(-1), E(0.5), E(2), E(3), E(-0.125), E(1), E(0.75), E(2.5), E(-4)};
  std::array<E, 9> r{};
  double s = 0.5;
  double result = 0.0;

  // Bit for bit, member by member (the padding between them is not compared).
  bool IdenticalTo(const Operands& other) const {
    const auto same = [](const auto& x, const auto& y) {
      return std::memcmp(&x, &y, sizeof x) == 0;
    };
    return same(a, other.a) && same(b, other.b) && same(r, other.r) && same(result, other.result);
  }
};

// One call's work, on operands the compiler may not keep in registers across iterations.
template <class E>
using Call = void (*)(Operands<E>& x);

template <class V>
void LibraryDot(Operands<typename V::ElemT>& x) {
  x.result = V::Dot(x.a, x.b);
}
template <class E>
void InlineDot(Operands<E>& x) {
  double r = 0.0;
  for (std::size_t k = 0; k < 3; ++k) r = r + Wide(x.a[k]) * Wide(x.b[k]);
  x.result = r;
}

template <class V>
void LibraryModify(Operands<typename V::ElemT>& x) {
  x.result = V::Modify(x.a, x.s, x.b) ? 1.0 : 0.0;
}
template <class E>
void InlineModify(Operands<E>& x) {
  bool changed = false;
  for (std::size_t k = 0; k < 3; ++k) {
    const E old = x.a[k];
    const double p = x.s * Wide(x.b[k]);
    const E v = static_cast<E>(p + Wide(old));
    if (!changed) changed = old != v;
    x.a[k] = v;
  }
  x.result = changed ? 1.0 : 0.0;
}

template <class V>
void LibraryAdd(Operands<typename V::ElemT>& x) {
  V::Add(x.a, x.b);
}
template <class E>
void InlineAdd(Operands<E>& x) {
  for (std::size_t k = 0; k < 3; ++k) x.a[k] = x.a[k] + x.b[k];
}

template <class M>
void LibraryMul(Operands<typename M::ElemT>& x) {
  using E = typename M::ElemT;
  M::Mul(MatrixView<const E>(x.m.data(), 3, 3), MatrixView<const E>(x.n.data(), 3, 3),
         MatrixView<E>(x.r.data(), 3, 3));
}
template <class E>
void InlineMul(Operands<E>& x) {
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      double r = 0.0;
      for (std::size_t k = 0; k < 3; ++k) r = r + Wide(x.m[i * 3 + k]) * Wide(x.n[k * 3 + j]);
      x.r[i * 3 + j] = static_cast<E>(r);
    }
  }
}

template <class E, Call<E> kRun>
void Measure(benchmark::State& state, double flops) {
  Operands<E> x;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    kRun(x);
    benchmark::DoNotOptimize(x);
  }
  state.counters["flop_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * flops, benchmark::Counter::kIsRate);
}

// The library's calls, checked bit for bit against the inline loop first; with `in_scope`, the
// check and every call inside one DefaultFpEnvironment, as a caller's run of calls would be.
template <class E, Call<E> kLibrary, Call<E> kInline>
void MeasureLibrary(benchmark::State& state, double flops, bool in_scope) {
  std::optional<DefaultFpEnvironment> scope;
  if (in_scope) scope.emplace();
  Operands<E> by_library, by_loop;
  kLibrary(by_library);
  kInline(by_loop);
  if (!by_library.IdenticalTo(by_loop)) {
    state.SkipWithError("the library's result differs from the inline loop's");
    return;
  }
  Measure<E, kLibrary>(state, flops);
}

// "<instance>.<name>/3/tarvex", "<instance>.<name>/3/in_scope" and "<instance>.<name>/3/inline".
template <class E, Call<E> kLibrary, Call<E> kInline>
void Register(const std::string& instance, const char* name, double flops) {
  const std::string stem = instance + "." + name + "/3/";
  for (const bool in_scope : {false, true}) {
    benchmark::RegisterBenchmark((stem + (in_scope ? "in_scope" : "tarvex")).c_str(),
                                 [flops, in_scope](benchmark::State& state) {
                                   MeasureLibrary<E, kLibrary, kInline>(state, flops, in_scope);
                                 });
  }
  benchmark::RegisterBenchmark((stem + "inline").c_str(), [flops](benchmark::State& state) {
    Measure<E, kInline>(state, flops);
  });
}

template <class V, class M>
void RegisterPrecision(const std::string& vector_name, const std::string& matrix_name) {
  using E = typename V::ElemT;
  Register<E, LibraryDot<V>, InlineDot<E>>(vector_name, "Dot", 6);
  Register<E, LibraryModify<V>, InlineModify<E>>(vector_name, "Modify", 6);
  Register<E, LibraryAdd<V>, InlineAdd<E>>(vector_name, "Add", 3);
  Register<E, LibraryMul<M>, InlineMul<E>>(matrix_name, "Mul", 54);
}

}  // namespace

void RegisterCallCosts() {
  RegisterPrecision<RN, RMxN>("RN", "RMxN");
  RegisterPrecision<LRN, LRMxN>("LRN", "LRMxN");
}

}  // namespace tarvex::bench
