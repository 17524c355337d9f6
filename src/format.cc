#include "tarvex/format.h"

#include <charconv>
#include <cmath>

#include "shortest.h"

namespace tarvex {
namespace {

template <class E>
std::size_t AppendShortestOf(std::string& text, E element) {
  if (std::isnan(element)) {
    text.append("nan");
    return 3;
  }
  // Covers the longest shortest form, "-2.2250738585072014e-308".
  char buffer[32];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, element);
  text.append(buffer, result.ptr);
  return static_cast<std::size_t>(result.ptr - buffer);
}

template <class E>
std::string Shortest(E element) {
  std::string text;
  AppendShortestOf(text, element);
  return text;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

}  // namespace

namespace detail {

std::size_t AppendShortest(std::string& text, float element) {
  return AppendShortestOf(text, element);
}
std::size_t AppendShortest(std::string& text, double element) {
  return AppendShortestOf(text, element);
}

}  // namespace detail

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
