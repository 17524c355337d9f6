#include "tarvex/format.h"

#include <charconv>
#include <cmath>

namespace tarvex {
namespace {

template <class E>
std::string Shortest(E element) {
  // Covers the longest shortest form, "-2.2250738585072014e-308".
  char buffer[32];
  if (std::isnan(element)) return "nan";
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, element);
  return std::string(buffer, result.ptr);
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

}  // namespace

std::string FormatElement(float element) { return Shortest(element); }
std::string FormatElement(double element) { return Shortest(element); }

std::size_t TextLength(std::string_view text) {
  std::size_t length = 0;
  for (char c : text) {
    if (!IsContinuationByte(c)) ++length;
  }
  return length;
}

std::string AlignRight(std::string_view text, std::size_t width, char fill) {
  const std::size_t length = TextLength(text);
  if (length >= width) return std::string(text);
  std::string padded(width - length, fill);
  padded.append(text);
  return padded;
}

}  // namespace tarvex
