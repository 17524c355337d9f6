// The operands of one vector operation, with fixed pseudo-random contents.
#ifndef TARVEX_BENCH_VECTOR_OPERANDS_H_
#define TARVEX_BENCH_VECTOR_OPERANDS_H_

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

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
    std::mt19937_64 bits(20240917);
    const auto unit = [&bits] { return std::ldexp(static_cast<double>(bits() >> 11), -53); };
    for (std::size_t k = 0; k < n; ++k) {
      a[k] = static_cast<E>(4.0 * unit() - 2.0);
      b[k] = static_cast<E>(4.0 * unit() - 2.0);
      const double sign = (bits() & 1) != 0 ? -1.0 : 1.0;
      w[k] = sign * (1.0 + std::ldexp(unit() - 0.5, -19));
    }
  }

  bool IdenticalTo(const VectorOperands& other) const {
    const auto same = [](const auto& x, const auto& y) {
      return x.size() == y.size() && std::memcmp(x.data(), y.data(), sizeof(x[0]) * x.size()) == 0;
    };
    return same(a, other.a) && same(b, other.b) && same(w, other.w) &&
           std::bit_cast<std::uint64_t>(result) == std::bit_cast<std::uint64_t>(other.result);
  }

  std::vector<E> a;
  std::vector<E> b;
  std::vector<double> w;  // Weigh's weights
  double result = 0.0;    // what the operation returns, if anything
};

}  // namespace tarvex::bench

#endif  // TARVEX_BENCH_VECTOR_OPERANDS_H_
