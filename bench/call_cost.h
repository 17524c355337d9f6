// SPDX-License-Identifier: MIT
// The cost of one call at the smallest sizes, where the call is most of the work.
#ifndef TARVEX_BENCH_CALL_COST_H_
#define TARVEX_BENCH_CALL_COST_H_

namespace tarvex::bench {

// Registers "<instance>.<case>/3/tarvex", ".../3/in_scope" (the calls inside a
// DefaultFpEnvironment) and ".../3/inline" for Dot, Modify and Add of 3-element vectors and Mul
// of 3 x 3 matrices, in both precisions.
void RegisterCallCosts();

}  // namespace tarvex::bench

#endif  // TARVEX_BENCH_CALL_COST_H_
