// SPDX-License-Identifier: MIT
// What this machine's cores give together at a moment: the product tile's multiplies and
// additions with every operand in registers, on several threads at once (core_throughput.cc).
// A virtual machine's CPUs can be hyperthreads of one host core or shared with other guests;
// the speed-up of this loop gauges what a threaded kernel can show at that moment (a gauge,
// not a bound: it is timed in a window of its own, and the machine moves between windows).
#ifndef TARVEX_BENCH_CORE_THROUGHPUT_H_
#define TARVEX_BENCH_CORE_THROUGHPUT_H_

namespace tarvex::bench {

// GFLOP/s summed over `threads` threads running the loop side by side.
double RegisterThroughput(int threads);

}  // namespace tarvex::bench

#endif  // TARVEX_BENCH_CORE_THROUGHPUT_H_
