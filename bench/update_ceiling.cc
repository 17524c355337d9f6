// SPDX-License-Identifier: MIT
// The elimination's update with its operands in registers, as the replay of a panel runs it on
// a tile of row segments: per step, each segment x receives x - s * p, p the pivot row's vector
// and s the row's multiplier. In double that is a multiply and a subtraction; in float the
// segment is widened before them and rounded after, every step, since each step's result is a
// float. Nothing else is loaded or stored, so the ratio of the two rates bounds what float
// elimination can reach against double's on this CPU.
#include "update_ceiling.h"

#include <hwy/highway.h>

#include <cstddef>

namespace tarvex::bench {
namespace {

namespace hn = hwy::HWY_NAMESPACE;
using Doubles = hn::ScalableTag<double>;

// The replay's tile on AVX-512: four rows, four vectors of each.
constexpr std::size_t kRows = 4;
constexpr std::size_t kVectors = 4;
constexpr std::size_t kSteps = 64;  // a panel

template <class E>
void UpdateSteps(benchmark::State& state) {
  const Doubles d;
  const hn::Rebind<E, Doubles> de;
  const std::size_t lanes = hn::Lanes(d);
  HWY_ALIGN double pivots[kSteps * kVectors * hn::MaxLanes(d)];
  for (std::size_t k = 0; k < kSteps * kVectors * lanes; ++k) pivots[k] = 1.0 / double(k + 3);
  double multipliers[kSteps][kRows];
  for (std::size_t t = 0; t < kSteps; ++t) {
    for (std::size_t r = 0; r < kRows; ++r) multipliers[t][r] = 0x1p-30 * double(t + r + 1);
  }
  hn::Vec<decltype(de)> segments[kRows][kVectors];
  for (std::size_t r = 0; r < kRows; ++r) {
    for (std::size_t v = 0; v < kVectors; ++v) segments[r][v] = hn::Set(de, E(1) + E(r + v));
  }
  for (auto _ : state) {
    for (std::size_t t = 0; t < kSteps; ++t) {
      hn::Vec<Doubles> s[kRows];
      for (std::size_t r = 0; r < kRows; ++r) s[r] = hn::Set(d, multipliers[t][r]);
      for (std::size_t v = 0; v < kVectors; ++v) {
        const auto p = hn::Load(d, pivots + (t * kVectors + v) * lanes);
        for (std::size_t r = 0; r < kRows; ++r) {
          auto& x = segments[r][v];
          if constexpr (sizeof(E) == sizeof(double)) {
            x = hn::Sub(x, hn::Mul(s[r], p));
          } else {
            x = hn::DemoteTo(de, hn::Sub(hn::PromoteTo(d, x), hn::Mul(s[r], p)));
          }
        }
      }
    }
    for (auto& row : segments) {
      for (auto& x : row) benchmark::DoNotOptimize(x);
    }
  }
  const double updates = double(kSteps * kRows * kVectors * lanes);
  state.counters["updates_per_second"] = benchmark::Counter(
      updates * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

void RegisterUpdateCeiling() {
  benchmark::RegisterBenchmark("UpdateCeiling/double", UpdateSteps<double>);
  benchmark::RegisterBenchmark("UpdateCeiling/float", UpdateSteps<float>);
}

}  // namespace tarvex::bench
