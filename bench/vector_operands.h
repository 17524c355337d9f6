// SPDX-License-Identifier: MIT
// The operands of one vector operation, with fixed pseudo-random contents.
#ifndef TARVEX_BENCH_VECTOR_OPERANDS_H_
#define TARVEX_BENCH_VECTOR_OPERANDS_H_

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "operands.h"

namespace tarvex::bench {

template <class E>
struct VectorOperands {
  // Scalar arguments, chosen so that no magnitude drifts toward overflow or the subnormals
  // however often an operation runs in place on the same vectors.
  static constexpr double kScaleFactor = -1.0000001;
  static constexpr double kMixA = 0.6;  // Mix moves a toward b
  static constexpr double kMixB = 0.4;
  static constexpr double kModifyStep = 1.0e-3;
  static constexpr double kFillValue = 0.1;

  // a and b hold values in [-2, 2) of full precision; the weights are within 2^-20 of +1 or -1,
  // so that repeated weighing neither grows nor shrinks a for long.
  explicit VectorOperands(std::size_t n) : a(n), b(n), w(n) {
    UnitDraws unit(kOperandSeed);
    for (std::size_t k = 0; k < n; ++k) {
      a[k] = static_cast<E>(4.0 * unit() - 2.0);
      b[k] = static_cast<E>(4.0 * unit() - 2.0);
      const double sign = (unit.Bits() & 1) != 0 ? -1.0 : 1.0;
      w[k] = sign * (1.0 + std::ldexp(unit() - 0.5, -19));
    }
  }

  std::size_t Elements() const { return a.size(); }

  bool IdenticalTo(const VectorOperands& other) const {
    return SameBits(a, other.a) && SameBits(b, other.b) && SameBits(w, other.w) &&
           std::bit_cast<std::uint64_t>(result) == std::bit_cast<std::uint64_t>(other.result);
  }

  std::vector<E> a;
  std::vector<E> b;
  std::vector<double> w;  // Weigh's weights
  double result = 0.0;    // what the operation returns, if anything
};

}  // namespace tarvex::bench

#endif  // TARVEX_BENCH_VECTOR_OPERANDS_H_
