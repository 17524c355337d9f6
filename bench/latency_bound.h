// SPDX-License-Identifier: MIT
// What no running sum can beat: `bound` runs, for each pass of a case over its operands, one
// chain of as many dependent double additions as the pass has terms. A sum that starts from
// +0.0 and adds its terms in increasing k waits for each addition before the next, whatever the
// vector width; the library's passes keep every chain they run busy, so they can approach this
// time but never go below it. Ratios (bound time / tarvex time) near 1 mean the latency of the
// additions is all a case costs.
#ifndef TARVEX_BENCH_LATENCY_BOUND_H_
#define TARVEX_BENCH_LATENCY_BOUND_H_

#include <type_traits>

#include "addition_chains.h"
#include "harness.h"
#include "vector_operands.h"

namespace tarvex::bench {

// `passes` chains of additions over the weights, as long as the vectors.
template <class O, int passes>
void Chains(O& o) {
  o.result = AdditionChains(o.w, passes);
}

template <class Operands>
Peer<Operands> LatencyBound() {
  if constexpr (std::is_same_v<Operands, VectorOperands<float>> ||
                std::is_same_v<Operands, VectorOperands<double>>) {
    static const PeerProcedure<Operands> procedures[] = {
        {"NormSqr", Chains<Operands, 1>}, {"Norm", Chains<Operands, 1>},
        {"DistSqr", Chains<Operands, 1>}, {"Dist", Chains<Operands, 1>},
        {"Dot", Chains<Operands, 1>},     {"Cos", Chains<Operands, 1>},
        {"Sin", Chains<Operands, 2>},     {"Decompose", Chains<Operands, 1>},
    };
    return {"bound", procedures};
  } else {
    return {"bound", {}};
  }
}

}  // namespace tarvex::bench

#endif  // TARVEX_BENCH_LATENCY_BOUND_H_
