// SPDX-License-Identifier: MIT
// Internal: the text of the default element formatters, appended in place.
#ifndef TARVEX_SRC_SHORTEST_H_
#define TARVEX_SRC_SHORTEST_H_

#include <cstddef>

namespace tarvex::detail {

// The longest text of the default formatters: "-2.2250738585072014e-308".
inline constexpr std::size_t kLongestShortest = 24;

// Writes FormatElement(element) at `out`, which has room for kLongestShortest characters;
// returns its length, in bytes as in characters.
std::size_t WriteShortest(char* out, float element);
std::size_t WriteShortest(char* out, double element);

}  // namespace tarvex::detail

#endif  // TARVEX_SRC_SHORTEST_H_
