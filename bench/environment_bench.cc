// SPDX-License-Identifier: MIT
// What computing in the IEEE default environment costs: a 3-element LRN::Dot, the smallest call
// that does arithmetic, in the default environment (one read of the control register per call)
// and with flush-to-zero and denormals-are-zero set as a program built with -ffast-math has
// them (the control register switched there and back in every call). No rate counter: these
// rows are times only and stay out of the ratio table.
#include <benchmark/benchmark.h>

#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "tarvex/lrn.h"

namespace {

void EnvironmentLrnDot3(benchmark::State& state, bool flush_to_zero) {
  const std::vector<double> a = {1.0 / 3, 2.0, -0.5};
  const std::vector<double> b = {0.25, 1.0 / 7, 3.0};
#if defined(__x86_64__)
  const unsigned caller = _mm_getcsr();
  if (flush_to_zero) _mm_setcsr(caller | 0x8040);
#else
  if (flush_to_zero) {
    state.SkipWithError("flush-to-zero is set through MXCSR, on x86-64 only");
    return;
  }
#endif
  for (auto _ : state) benchmark::DoNotOptimize(tarvex::LRN::Dot(a, b));
#if defined(__x86_64__)
  _mm_setcsr(caller);
#endif
}

BENCHMARK_CAPTURE(EnvironmentLrnDot3, default_environment, false);
BENCHMARK_CAPTURE(EnvironmentLrnDot3, flush_to_zero, true);

}  // namespace
