// SPDX-License-Identifier: MIT
// Building blocks of the operand types: fixed pseudo-random contents and bitwise comparison.
#ifndef TARVEX_BENCH_OPERANDS_H_
#define TARVEX_BENCH_OPERANDS_H_

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace tarvex::bench {

// The same seed for every operand, so that every run measures the same values.
inline constexpr std::uint64_t kOperandSeed = 20240917;

// Uniform doubles in [0, 1), the top 53 bits of a fixed generator.
class UnitDraws {
 public:
  explicit UnitDraws(std::uint64_t seed) : bits_(seed) {}
  double operator()() { return std::ldexp(static_cast<double>(bits_() >> 11), -53); }
  std::uint64_t Bits() { return bits_(); }

 private:
  std::mt19937_64 bits_;
};

// `count` values in [-2, 2) of full precision in E, from the stream of `seed`.
template <class E>
std::vector<E> PseudoRandomValues(std::size_t count, std::uint64_t seed) {
  UnitDraws unit(seed);
  std::vector<E> values(count);
  for (E& v : values) v = static_cast<E>(4.0 * unit() - 2.0);
  return values;
}

// Same length, same bytes: NaN payloads and signs of zero count.
template <class X>
bool SameBits(const std::vector<X>& x, const std::vector<X>& y) {
  return x.size() == y.size() && std::memcmp(x.data(), y.data(), sizeof(X) * x.size()) == 0;
}

namespace scalar {

// An element widened to double, as the scalar loops read every element.
template <class E>
double Wide(E e) {
  return static_cast<double>(e);
}

}  // namespace scalar

}  // namespace tarvex::bench

#endif  // TARVEX_BENCH_OPERANDS_H_
