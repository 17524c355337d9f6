// Internal: the text of the default element formatters, appended in place.
#ifndef TARVEX_SRC_SHORTEST_H_
#define TARVEX_SRC_SHORTEST_H_

#include <cstddef>
#include <string>

namespace tarvex::detail {

// Appends FormatElement(element) to `text`; returns its length, in bytes as in characters.
std::size_t AppendShortest(std::string& text, float element);
std::size_t AppendShortest(std::string& text, double element);

}  // namespace tarvex::detail

#endif  // TARVEX_SRC_SHORTEST_H_
