// SPDX-License-Identifier: MIT
#include "tarvex/format.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "shortest.h"

namespace tarvex {
namespace {

// Turns elements into the shortest decimal text that reads back to the same value, and pads text
// on the left to a width counted in UTF-8 code points. Both precisions share one template, which
// writes no terminating null.
template <class E>
std::size_t WriteShortestOf(char* out, E element) {
  // Every NaN becomes plain nan, whereas to_chars may add a sign.
  if (std::isnan(element)) {
    std::memcpy(out, "nan", 3);
    return 3;
  }
  const std::to_chars_result result = std::to_chars(out, out + detail::kLongestShortest, element);
  return static_cast<std::size_t>(result.ptr - out);
}

template <class E>
std::string Shortest(E element) {
  char text[detail::kLongestShortest];
  return std::string(text, WriteShortestOf(text, element));
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

}  // namespace

namespace detail {

std::size_t WriteShortest(char* out, float element) { return WriteShortestOf(out, element); }
std::size_t WriteShortest(char* out, double element) { return WriteShortestOf(out, element); }

}  // namespace detail

std::string FormatElement(float element) { return Shortest(element); }
std::string FormatElement(double element) { return Shortest(element); }

// Skips continuation bytes, so the two bytes C3 A9 count as one.
std::size_t TextLength(std::string_view text) {
  std::size_t length = 0;
  for (char c : text) {
    if (!IsContinuationByte(c)) ++length;
  }
  return length;
}

std::string AlignRight(std::string_view text, std::size_t width, char fill) {
  const std::size_t length = TextLength(text);
  // Wide text is returned uncut, and the unsigned subtraction below cannot wrap.
  if (length >= width) return std::string(text);
  std::string padded(width - length, fill);
  padded.append(text);
  return padded;
}

}  // namespace tarvex
