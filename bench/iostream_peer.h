// SPDX-License-Identifier: MIT
// The text of a matrix written the way many programs write one: an std::ostringstream with
// setprecision(17), ToText's brackets and separators, no alignment. Its texts differ from
// tarvex's (17 significant digits, not the shortest that reads back), so they are not checked.
#ifndef TARVEX_BENCH_IOSTREAM_PEER_H_
#define TARVEX_BENCH_IOSTREAM_PEER_H_

#include <cstddef>
#include <iomanip>
#include <span>
#include <sstream>
#include <type_traits>

#include "harness.h"
#include "matrix_operands.h"

namespace tarvex::bench {

template <class O>
void IostreamText(O& o) {
  std::ostringstream out;
  out << std::setprecision(17) << "( ";
  for (std::size_t i = 0; i < o.rows; ++i) {
    if (i > 0) out << "\n  ";
    out << '(';
    for (std::size_t j = 0; j < o.cols; ++j) {
      if (j > 0) out << ' ';
      out << o.a[i * o.cols + j];
    }
    out << ')';
  }
  out << " )";
  o.text = out.str();
}

template <class Operands>
Peer<Operands> IostreamPeer() {
  if constexpr (std::is_same_v<Operands, ArrayOperands<float, Shape::kSquareMatrix>> ||
                std::is_same_v<Operands, ArrayOperands<double, Shape::kSquareMatrix>>) {
    static const PeerProcedure<Operands> procedures[] = {{"ToText", IostreamText<Operands>}};
    return {"iostream", procedures};
  } else {
    return {"iostream", {}};
  }
}

}  // namespace tarvex::bench

#endif  // TARVEX_BENCH_IOSTREAM_PEER_H_
