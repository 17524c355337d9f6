// SPDX-License-Identifier: MIT
// What no running sum from +0.0 in increasing k can beat: as many dependent additions as it has
// terms, one after the other. Used as the bound the library's sums are measured against.
#ifndef TARVEX_BENCH_ADDITION_CHAINS_H_
#define TARVEX_BENCH_ADDITION_CHAINS_H_

#include <span>

namespace tarvex::bench {

// `passes` chains over `terms`, one after the other (doubles already, so that no conversion
// rides on the chain).
inline double AdditionChains(std::span<const double> terms, int passes) {
  double r = 0.0;
  for (int pass = 0; pass < passes; ++pass) {
    for (const double t : terms) r = r + t;
  }
  return r;
}

}  // namespace tarvex::bench

#endif  // TARVEX_BENCH_ADDITION_CHAINS_H_
