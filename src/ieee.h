// Internal: the only places where element values change precision or sign.
#ifndef TARVEX_SRC_IEEE_H_
#define TARVEX_SRC_IEEE_H_

#include <bit>
#include <cstdint>
#include <type_traits>

namespace tarvex::detail {

// Exact: every float is a double.
template <class E>
constexpr double Widen(E e) {
  return static_cast<double>(e);
}

// Rounds to E under the current rounding mode; the identity for double.
template <class E>
constexpr E Narrow(double y) {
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

}  // namespace tarvex::detail

#endif  // TARVEX_SRC_IEEE_H_
