// SPDX-License-Identifier: MIT
#include "tarvex/random.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "fp_environment.h"
#include "ieee.h"

namespace tarvex {
namespace {

// 1/3, 1/5, ..., 1/25: the odd terms of atanh, enough for |f| <= 3 - 2 sqrt(2).
constexpr std::array<double, 12> kInverseOdd = {
    1.0 / 3,  1.0 / 5,  1.0 / 7,  1.0 / 9,  1.0 / 11, 1.0 / 13,
    1.0 / 15, 1.0 / 17, 1.0 / 19, 1.0 / 21, 1.0 / 23, 1.0 / 25,
};

// ln 2 split so that e * kLn2High is exact for every binary64 exponent (fdlibm's constants).
constexpr double kLn2High = 0x1.62e42feep-1;
constexpr double kLn2Low = 0x1.a39ef35793c76p-33;
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;

// The natural logarithm of a positive normal double from basic operations only, so that every
// maths library gives the same bits: x = m 2^e with m in [sqrt(1/2), sqrt(2)), and
// ln m = 2 atanh(f) with f = (m - 1) / (m + 1), summed by Horner from the smallest term.
double LogOfPositiveNormal(double x) {
  constexpr std::uint64_t kFractionBits = (std::uint64_t{1} << 52) - 1;
  constexpr std::uint64_t kExponentOfOne = std::uint64_t{1023} << 52;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  int e = static_cast<int>(bits >> 52) - 1023;
  double m = std::bit_cast<double>((bits & kFractionBits) | kExponentOfOne);
  if (m >= kSqrt2) {
    m = m * 0.5;
    e = e + 1;
  }
  const double f = (m - 1.0) / (m + 1.0);
  const double z = f * f;
  double q = kInverseOdd.back();
  for (std::size_t k = kInverseOdd.size() - 1; k-- > 0;) q = q * z + kInverseOdd[k];
  const double f2 = f + f;
  const double log_m = f2 + f2 * (z * q);
  const double de = static_cast<double>(e);
  return de * kLn2High + (de * kLn2Low + log_m);
}

}  // namespace

RandomSource::~RandomSource() = default;

SeededRandom::SeededRandom(std::uint64_t seed) : engine_(seed) {}

float SeededRandom::UniformReal() { return static_cast<float>(engine_() >> 40) * 0x1p-24f; }

double SeededRandom::UniformLongReal() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }

float SeededRandom::GaussianReal() {
  const detail::DefaultEnvironment environment;
  return detail::Narrow<float>(GaussianLongReal());
}

double SeededRandom::GaussianLongReal() {
  const detail::DefaultEnvironment environment;
  if (has_kept_gaussian_) {
    has_kept_gaussian_ = false;
    return kept_gaussian_;
  }
  double u = 0.0;
  double v = 0.0;
  double s = 0.0;
  do {
    // Exact: 2 x - 1 of a multiple of 2^-53 in [0, 1).
    u = 2.0 * UniformLongReal() - 1.0;
    v = 2.0 * UniformLongReal() - 1.0;
    s = u * u + v * v;
  } while (s >= 1.0 || s == 0.0);
  const double factor = std::sqrt(-2.0 * LogOfPositiveNormal(s) / s);
  kept_gaussian_ = v * factor;
  has_kept_gaussian_ = true;
  return u * factor;
}

}  // namespace tarvex
