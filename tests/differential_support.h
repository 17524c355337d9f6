// SPDX-License-Identifier: MIT
// Operands for the differential tests, which compare every bit of an operation with a loop
// written here from its definition: lengths around every vector width and unroll edge of the
// kernels, and values that show a lane or a sum going astray.
#ifndef TARVEX_TESTS_DIFFERENTIAL_SUPPORT_H_
#define TARVEX_TESTS_DIFFERENTIAL_SUPPORT_H_

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "test_support.h"

namespace tarvex::testing {

// 1 to 16 lanes, two vectors a step, blocks of 64 terms, and long vectors with odd tails.
inline const std::vector<std::size_t> kDifferentialLengths = {
    0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 1000, 1037};

enum class Values {
  kOrdinary,  // finite, magnitudes 2^-20 .. 2^20, both signs
  kSpecial,   // ordinary, with NaNs, infinities, signed zeros and subnormals scattered
  kZeros,     // -0.0 in phase 0, +0.0 in the others: their products are -0.0
  kSubnormal  // every element subnormal, both signs
};

inline std::string ToString(Values values) {
  switch (values) {
    case Values::kOrdinary:
      return "ordinary";
    case Values::kSpecial:
      return "special";
    case Values::kZeros:
      return "signed zeros";
    case Values::kSubnormal:
      return "subnormal";
  }
  return "?";
}

inline const std::vector<Values> kAllValues = {Values::kOrdinary, Values::kSpecial, Values::kZeros,
                                               Values::kSubnormal};

// The smallest positive subnormal of E, times m.
template <class E>
E Subnormal(int m) {
  return static_cast<E>(m) * std::numeric_limits<E>::denorm_min();
}

// n values of E. `phase` shifts where the special values fall, so that two operands made with
// different phases hold them at different indices (a NaN meets a number, not another NaN)
// except for the infinities, which meet at every 13th index: +inf in phase 0, -inf otherwise.
template <class E>
std::vector<E> Operand(std::size_t n, Values values, unsigned phase) {
  std::mt19937 random(1234u + phase);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-20, 20);
  std::vector<E> v(n);
  for (std::size_t k = 0; k < n; ++k) {
    const double x = std::ldexp(mantissa(random), exponent(random));
    v[k] = static_cast<E>(random() % 2 == 0 ? x : -x);
  }
  if (values == Values::kZeros) {
    for (E& e : v) e = phase == 0 ? -E{0} : E{0};
  } else if (values == Values::kSubnormal) {
    for (std::size_t k = 0; k < n; ++k) {
      v[k] = Subnormal<E>(static_cast<int>(random() % 1000) + 1);
      if (k % 2 == phase) v[k] = -v[k];
    }
  } else if (values == Values::kSpecial) {
    for (std::size_t k = 0; k < n; ++k) {
      if (k % 7 == 3 + 2 * phase) v[k] = PayloadNaN<E>(k % 2 == 0);
      if (k % 13 == 1) v[k] = phase == 0 ? kInf<E> : -kInf<E>;
      if (k % 11 == 4 + phase) v[k] = Subnormal<E>(static_cast<int>(k) + 1);
      if (k % 17 == 6 + phase) v[k] = (k % 2 == 0) ? E{0} : -E{0};
    }
  }
  return v;
}

// A signalling NaN of E with a payload and sign.
template <class E>
E SignallingNaN(bool negative) {
  using B = BitsOf<E>;
  B bits = std::bit_cast<B>(kInf<E>) | B{0x15};
  if (negative) bits |= B{1} << (8 * sizeof(E) - 1);
  return std::bit_cast<E>(bits);
}

// Operands for the conversions: the special values with signalling NaNs among them, and
// values beyond the range of single.
template <class E>
std::vector<E> ConversionOperand(std::size_t n) {
  auto v = Operand<E>(n, Values::kSpecial, 0);
  for (std::size_t k = 0; k < n; ++k) {
    if (k % 5 == 2) v[k] = SignallingNaN<E>(k % 2 == 0);
    if constexpr (std::is_same_v<E, double>) {
      if (k % 9 == 7) v[k] = (k % 2 == 0) ? 1.0e39 : -1.0e-46;
    }
  }
  return v;
}

// Each element as ElementCast converts it.
template <class To, class From>
std::vector<To> ElementCasts(const std::vector<From>& from) {
  std::vector<To> to(from.size());
  for (std::size_t k = 0; k < from.size(); ++k) to[k] = ElementCast<To>(from[k]);
  return to;
}

// Whether x and y have the same bits, or are both NaNs. When two NaNs meet in an operation,
// which one comes out is the compiler's choice (it may swap the operands of an addition), in
// the defining loop as in the library; a result reached by arithmetic is compared this way.
template <class E>
bool SameValue(E x, E y) {
  return Bits(x) == Bits(y) || (x != x && y != y);
}

// Success when every element of actual matches expected by `same`; otherwise the first index
// where it does not.
template <class E, class Same>
::testing::AssertionResult Agree(std::span<const E> actual, std::span<const E> expected,
                                 Same same) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << "lengths " << actual.size() << " and " << expected.size();
  }
  for (std::size_t k = 0; k < actual.size(); ++k) {
    if (!same(actual[k], expected[k])) {
      return ::testing::AssertionFailure()
             << "element " << k << " of " << actual.size() << ": " << std::hexfloat << actual[k]
             << " (0x" << std::hex << Bits(actual[k]) << "), expected " << std::hexfloat
             << expected[k] << " (0x" << std::hex << Bits(expected[k]) << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

template <class E>
::testing::AssertionResult SameBits(const std::vector<E>& actual, const std::vector<E>& expected) {
  return Agree(std::span<const E>(actual), std::span<const E>(expected),
               [](E x, E y) { return Bits(x) == Bits(y); });
}

template <class E>
::testing::AssertionResult SameValues(const std::vector<E>& actual,
                                      const std::vector<E>& expected) {
  return Agree(std::span<const E>(actual), std::span<const E>(expected), SameValue<E>);
}

}  // namespace tarvex::testing

#endif  // TARVEX_TESTS_DIFFERENTIAL_SUPPORT_H_
