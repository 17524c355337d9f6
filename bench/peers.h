// SPDX-License-Identifier: MIT
// The peer libraries found at configure time, each giving its version of the cases it has (none,
// for an operand shape it has no operation for).
// Their results are not expected to equal tarvex's bit for bit: they may reassociate sums, use
// fused multiply-add, or (OpenBLAS, single precision) compute in float.
#ifndef TARVEX_BENCH_PEERS_H_
#define TARVEX_BENCH_PEERS_H_

#include <vector>

#include "harness.h"
#include "iostream_peer.h"
#include "latency_bound.h"

namespace tarvex::bench {

#ifdef TARVEX_BENCH_EIGEN
template <class Operands>
Peer<Operands> EigenPeer();
#endif

#ifdef TARVEX_BENCH_OPENBLAS
template <class Operands>
Peer<Operands> OpenBlasPeer();
// tarvex and Eigen run on the calling thread; so does OpenBLAS after this.
void UseOneOpenBlasThread();
#endif

template <class Operands>
std::vector<Peer<Operands>> FoundPeers() {
  std::vector<Peer<Operands>> peers = {IostreamPeer<Operands>(), LatencyBound<Operands>()};
#ifdef TARVEX_BENCH_EIGEN
  peers.push_back(EigenPeer<Operands>());
#endif
#ifdef TARVEX_BENCH_OPENBLAS
  peers.push_back(OpenBlasPeer<Operands>());
#endif
  return peers;
}

}  // namespace tarvex::bench

#endif  // TARVEX_BENCH_PEERS_H_
