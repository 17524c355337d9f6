// SPDX-License-Identifier: MIT
// Internal: the only places where element values change precision or sign.
#ifndef TARVEX_SRC_IEEE_H_
#define TARVEX_SRC_IEEE_H_

#include <bit>
#include <cstdint>
#include <type_traits>

namespace tarvex::detail {

// Whether this architecture's conversions lose a NaN's sign and payload. x86-64's and AArch64's
// keep them, quieting a signalling NaN, and are used as they are; RISC-V's return the canonical
// NaN, so there NaNs are converted by their bits, as the others' hardware converts them.
#if defined(__riscv)
inline constexpr bool kConvertNaNsByBits = true;
#else
inline constexpr bool kConvertNaNsByBits = false;
#endif

// The float NaN's sign and payload in a double: quiet, the payload shifted up 29 bits.
constexpr double WidenedNaN(float e) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(e);
  const std::uint64_t sign = std::uint64_t{bits >> 31} << 63;
  const std::uint64_t payload = std::uint64_t{bits & 0x007FFFFFu} << 29;
  return std::bit_cast<double>(sign | 0x7FF8000000000000u | payload);
}

// The double NaN's sign and the top 23 bits of its payload in a float, quiet.
constexpr float NarrowedNaN(double y) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(y);
  const auto sign = static_cast<std::uint32_t>(bits >> 63) << 31;
  const auto payload = static_cast<std::uint32_t>((bits >> 29) & 0x007FFFFFu);
  return std::bit_cast<float>(sign | 0x7FC00000u | payload);
}

// Exact: every float is a double.
template <class E>
constexpr double Widen(E e) {
  if constexpr (kConvertNaNsByBits && std::is_same_v<E, float>) {
    if (e != e) return WidenedNaN(e);
  }
  return static_cast<double>(e);
}

// Rounds to E under the current rounding mode; the identity for double.
template <class E>
constexpr E Narrow(double y) {
  if constexpr (kConvertNaNsByBits && std::is_same_v<E, float>) {
    if (y != y) return NarrowedNaN(y);
  }
  return static_cast<E>(y);
}

// An element in another precision: widened exactly, or rounded as by Narrow; between equal
// precisions a copy of the bits, NaN payloads (signalling ones too) and signed zeros included.
template <class To, class From>
constexpr To Convert(From e) {
  if constexpr (std::is_same_v<To, From>) {
    return e;
  } else if constexpr (std::is_same_v<To, double>) {
    return Widen(e);
  } else {
    return Narrow<To>(static_cast<double>(e));
  }
}

// Inverts the sign bit and nothing else, NaN payloads included.
template <class E>
constexpr E Negate(E e) {
  using Bits = std::conditional_t<sizeof(E) == 4, std::uint32_t, std::uint64_t>;
  constexpr Bits kSignBit = Bits{1} << (8 * sizeof(E) - 1);
  return std::bit_cast<E>(static_cast<Bits>(std::bit_cast<Bits>(e) ^ kSignBit));
}

// Clears the sign bit and nothing else.
template <class E>
constexpr E Magnitude(E e) {
  using Bits = std::conditional_t<sizeof(E) == 4, std::uint32_t, std::uint64_t>;
  constexpr Bits kSignBit = Bits{1} << (8 * sizeof(E) - 1);
  return std::bit_cast<E>(static_cast<Bits>(std::bit_cast<Bits>(e) & ~kSignBit));
}

// The NaN that arithmetic produces, the same on every target, compiler and architecture: the
// positive quiet NaN without payload. Hardware passes on the payload of one NaN operand, which
// one depending on operand order (RISC-V gives this NaN itself). Every computed result passes
// through here before it is stored or returned; moved and negated NaNs never do.
template <class V>
constexpr V Canonical(V v) {
  if constexpr (std::is_same_v<V, float>) {
    return v != v ? std::bit_cast<float>(std::uint32_t{0x7FC00000u}) : v;
  } else {
    static_assert(std::is_same_v<V, double>);
    return v != v ? std::bit_cast<double>(std::uint64_t{0x7FF8000000000000u}) : v;
  }
}

// A computed double as an element of E: its NaN canonical, then rounded as by Narrow.
template <class E>
constexpr E Result(double y) {
  return Narrow<E>(Canonical(y));
}

}  // namespace tarvex::detail

#endif  // TARVEX_SRC_IEEE_H_
