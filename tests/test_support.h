// SPDX-License-Identifier: MIT
// Shared helpers: bit-exact comparison and fault expectations. Every test binary runs with
// ThrowingFaultHook installed (test_main.cc), so a fault arrives as a tarvex::Fault.
#ifndef TARVEX_TESTS_TEST_SUPPORT_H_
#define TARVEX_TESTS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "tarvex/fault.h"
#include "tarvex/random.h"
#include "tarvex/rn.h"

namespace tarvex::testing {

// The end of what a death test that aborts leaves on standard error: nothing more, or, when the
// test runs under qemu-user, qemu's own line about the signal.
inline const std::string kAbortEnd =
    "\n(qemu: uncaught target signal 6 \\(Aborted\\) - core dumped\n)?$";

template <class E>
using BitsOf = std::conditional_t<sizeof(E) == 4, std::uint32_t, std::uint64_t>;

template <class E>
BitsOf<E> Bits(E e) {
  return std::bit_cast<BitsOf<E>>(e);
}

template <class E>
std::vector<BitsOf<E>> Bits(std::span<const E> v) {
  std::vector<BitsOf<E>> bits;
  for (E e : v) bits.push_back(Bits(e));
  return bits;
}

template <class E>
std::vector<BitsOf<E>> Bits(const std::vector<E>& v) {
  return Bits(std::span<const E>(v));
}

// Elements of E from double literals, each rounded once.
template <class E>
std::vector<E> Elements(std::initializer_list<double> values) {
  std::vector<E> v;
  for (double x : values) v.push_back(static_cast<E>(x));
  return v;
}

template <class E>
constexpr E kNaN = std::numeric_limits<E>::quiet_NaN();
template <class E>
constexpr E kInf = std::numeric_limits<E>::infinity();

// x in To as x86-64's and AArch64's conversions give it: widened exactly, rounded once, or
// copied; a NaN that changes precision keeps its sign and payload, quiet (RISC-V's cast gives
// the canonical NaN instead, the library these bits everywhere).
template <class To, class From>
To ElementCast(From x) {
  if constexpr (sizeof(To) != sizeof(From)) {
    if (x != x) {
      using FromBits = BitsOf<From>;
      constexpr FromBits kPayload = (FromBits{1} << (std::numeric_limits<From>::digits - 1)) - 1;
      constexpr int kShift =
          std::numeric_limits<double>::digits - std::numeric_limits<float>::digits;
      const FromBits payload = Bits(x) & kPayload;
      const BitsOf<To> quiet = Bits(std::copysign(kNaN<To>, std::signbit(x) ? To{-1} : To{1}));
      const auto moved = sizeof(To) > sizeof(From) ? BitsOf<To>(payload) << kShift
                                                   : static_cast<BitsOf<To>>(payload >> kShift);
      return std::bit_cast<To>(static_cast<BitsOf<To>>(quiet | moved));
    }
  }
  return static_cast<To>(x);
}

// What the library makes of a value that arithmetic produced: a NaN, whichever the hardware
// gave, is the positive quiet NaN without payload.
template <class E>
E Computed(E e) {
  using B = BitsOf<E>;
  constexpr B kQuiet = sizeof(E) == 4 ? B(0x7FC00000u) : B(0x7FF8000000000000u);
  return std::isnan(e) ? std::bit_cast<E>(kQuiet) : e;
}

// A NaN of E with a recognisable payload and the given sign.
template <class E>
E PayloadNaN(bool negative = false) {
  using B = BitsOf<E>;
  B bits = std::bit_cast<B>(kNaN<E>) | B{0x2345};
  if (negative) bits |= B{1} << (8 * sizeof(E) - 1);
  return std::bit_cast<E>(bits);
}

// Succeeds when `call` faults with `kind`, reported for `module`.
template <class Call>
::testing::AssertionResult Faults(Call&& call, FaultKind kind, const ModuleId& module) {
  try {
    call();
  } catch (const Fault& fault) {
    if (fault.kind() != kind || &fault.module() != &module) {
      return ::testing::AssertionFailure() << "expected " << ToString(kind) << " in "
                                           << module.instance << ", got " << fault.what();
    }
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "expected " << ToString(kind) << ", got no fault";
}

// A source whose draws make a failing call of the library (an RN.Get out of range), so that a
// fault is reported from inside an operation the library called.
class FaultingSource final : public RandomSource {
 public:
  float UniformReal() override { return Fault(); }
  double UniformLongReal() override { return Fault(); }
  float GaussianReal() override { return Fault(); }
  double GaussianLongReal() override { return Fault(); }

 private:
  static float Fault() { return static_cast<float>(RN::Get(std::vector<float>{}, 0)); }
};

// The base of typed vector tests: Vec({...}) makes a vector of the instance's elements.
template <class V>
class VectorTest : public ::testing::Test {
 protected:
  using E = typename V::ElemT;
  static std::vector<E> Vec(std::initializer_list<double> values) { return Elements<E>(values); }
};

// Names typed tests after the instance: "RN", "LRN", ...
struct InstanceName {
  template <class Instance>
  static std::string GetName(int) {
    return std::string(Instance::kModule.instance);
  }
};

// Names typed tests over a pair of instances after the first: "RN" for (RN, RMxN), ...
struct FirstInstanceName {
  template <class Pair>
  static std::string GetName(int) {
    return std::string(Pair::first_type::kModule.instance);
  }
};

}  // namespace tarvex::testing

#endif  // TARVEX_TESTS_TEST_SUPPORT_H_
