// SPDX-License-Identifier: MIT
#include "core_throughput.h"

#include <hwy/highway.h>

#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

namespace tarvex::bench {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// The tile's 16 vectors of sums, each receiving a product per step as Mul's tile does; each
// product reads its own sum, so that none is hoisted out of the loop. The factor keeps every
// value normal.
constexpr std::size_t kSums = 16;
constexpr std::size_t kSteps = std::size_t{1} << 22;

double Flops() {
  const hn::ScalableTag<double> d;
  const auto factor = hn::Set(d, 0x1p-40);
  hn::Vec<decltype(d)> sums[kSums];
  for (std::size_t s = 0; s < kSums; ++s) sums[s] = hn::Set(d, 1.0 + double(s));
  for (std::size_t k = 0; k < kSteps; ++k) {
    for (auto& sum : sums) sum = hn::Add(sum, hn::Mul(sum, factor));
  }
  auto total = sums[0];
  for (std::size_t s = 1; s < kSums; ++s) total = hn::Add(total, sums[s]);
  // Stored where the compiler must keep it, so that the loop is not dropped.
  static thread_local volatile double sink;
  sink = hn::GetLane(total);
  return 2.0 * double(kSteps * kSums * hn::Lanes(d));
}

}  // namespace

double RegisterThroughput(int threads) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> others;
  for (int t = 1; t < threads; ++t) others.emplace_back(Flops);
  const double flops = Flops();
  for (std::thread& thread : others) thread.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return flops * threads / seconds / 1e9;
}

}  // namespace tarvex::bench
