// SPDX-License-Identifier: MIT
// The elimination's update alone, in double and in float (update_ceiling.cc).
#ifndef TARVEX_BENCH_UPDATE_CEILING_H_
#define TARVEX_BENCH_UPDATE_CEILING_H_

#include <benchmark/benchmark.h>

namespace tarvex::bench {

// "UpdateCeiling/double" and "UpdateCeiling/float", posting updates_per_second.
void RegisterUpdateCeiling();

}  // namespace tarvex::bench

#endif  // TARVEX_BENCH_UPDATE_CEILING_H_
