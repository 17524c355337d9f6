// What no running sum can beat: `bound` runs, for each pass of a case over its operands, one
// chain of as many dependent double additions as the pass has terms. A sum that starts from
// +0.0 and adds its terms in increasing k waits for each addition before the next, whatever the
// vector width; the library's passes keep every chain they run busy, so they can approach this
// time but never go below it. Ratios (bound time / tarvex time) near 1 mean the latency of the
// additions is all a case costs.
#ifndef TARVEX_BENCH_LATENCY_BOUND_H_
#define TARVEX_BENCH_LATENCY_BOUND_H_

#include <cstddef>
#include <type_traits>

#include "harness.h"
#include "vector_operands.h"

namespace tarvex::bench {

// `passes` chains of additions, one after the other, over the weights: doubles already, so that
// no conversion rides on the chain.
template <class O, int passes>
void AdditionChains(O& o) {
  double r = 0.0;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t k = 0; k < o.w.size(); ++k) r = r + o.w[k];
  }
  o.result = r;
}

template <class Operands>
Peer<Operands> LatencyBound() {
  if constexpr (std::is_same_v<Operands, VectorOperands<float>> ||
                std::is_same_v<Operands, VectorOperands<double>>) {
    static const PeerProcedure<Operands> procedures[] = {
        {"NormSqr", AdditionChains<Operands, 1>}, {"Norm", AdditionChains<Operands, 1>},
        {"DistSqr", AdditionChains<Operands, 1>}, {"Dist", AdditionChains<Operands, 1>},
        {"Dot", AdditionChains<Operands, 1>},     {"Cos", AdditionChains<Operands, 1>},
        {"Sin", AdditionChains<Operands, 2>},     {"Decompose", AdditionChains<Operands, 1>},
    };
    return {"bound", procedures};
  } else {
    return {"bound", {}};
  }
}

}  // namespace tarvex::bench

#endif  // TARVEX_BENCH_LATENCY_BOUND_H_
