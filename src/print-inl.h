// The printing algorithms of the vector and matrix families, written once over the element type.
// Every bracket, separator and cell is one PutText call, in output order; an exception from the
// writer ends printing at that write and reaches the caller unchanged.
//
// The matrix family's members take N from row 0 themselves (a matrix without rows faults there,
// before anything below runs) and hand in a width check that reports RangeFault from their own
// source, for example:
//
//   detail::PrintMatrix(wr, m, {olp, osep, orp, ilp, isep, irp}, fmt, align,
//                       [](std::size_t length) {
//                         TARVEX_CHECK(length <= detail::kMaxColumnWidth, RangeFault);
//                         return static_cast<detail::ColumnWidth>(length);
//                       });
//   return TARVEX_CONTAIN(detail::PrintToText([&](Writer& wr) { Print(wr, m, ...); }));
#ifndef TARVEX_SRC_PRINT_INL_H_
#define TARVEX_SRC_PRINT_INL_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tarvex/format.h"
#include "tarvex/matrix_view.h"
#include "tarvex/writer.h"

namespace tarvex::detail {

// Column widths are 32-bit, like every other count of the interface.
using ColumnWidth = std::uint32_t;
inline constexpr std::size_t kMaxColumnWidth = std::numeric_limits<ColumnWidth>::max();

struct MatrixTexts {
  std::string_view olp, osep, orp;  // around the rows, between rows
  std::string_view ilp, isep, irp;  // around the cells of a row, between cells
};

// open, item 0, sep, item 1, ..., sep, item n - 1, close; write_item(k) makes item k's writes.
template <class WriteItem>
void WriteSeparated(Writer& wr, std::size_t n, std::string_view open, std::string_view sep,
                    std::string_view close, WriteItem write_item) {
  wr.PutText(open);
  for (std::size_t k = 0; k < n; ++k) {
    if (k != 0) wr.PutText(sep);
    write_item(k);
  }
  wr.PutText(close);
}

// Each element is read and formatted just before its text is written, after its separator.
template <class E>
void PrintVector(Writer& wr, std::span<const E> a, std::string_view lp, std::string_view sep,
                 std::string_view rp, FormatProc<E> fmt) {
  WriteSeparated(wr, a.size(), lp, sep, rp, [&](std::size_t k) { wr.PutText(fmt(a[k])); });
}

// Streams: one element text at a time, no allocation of its own.
template <class E>
void PrintUnaligned(Writer& wr, MatrixView<const E> m, const MatrixTexts& texts,
                    FormatProc<E> fmt) {
  WriteSeparated(wr, m.rows(), texts.olp, texts.osep, texts.orp, [&](std::size_t i) {
    PrintVector(wr, std::span<const E>(m.row(i)), texts.ilp, texts.isep, texts.irp, fmt);
  });
}

// The in-memory writer of ToText, which printing can tell how long the text will be, so that
// the text is allocated once.
class TextBuffer final : public Writer {
 public:
  void PutText(std::string_view text) override { text_.append(text); }
  void Reserve(std::size_t length) { text_.reserve(length); }
  std::string TakeText() { return std::move(text_); }

 private:
  std::string text_;
};

// The length of an aligned matrix's text: rows of cells of the columns' widths.
inline std::size_t AlignedLength(const MatrixTexts& texts, std::size_t rows,
                                 std::span<const ColumnWidth> widths) {
  if (rows == 0) return texts.olp.size() + texts.orp.size();
  std::size_t row_length = texts.ilp.size() + texts.irp.size();
  for (std::size_t j = 0; j < widths.size(); ++j) {
    row_length += widths[j] + (j == 0 ? 0 : texts.isep.size());
  }
  return texts.olp.size() + texts.orp.size() + rows * row_length + (rows - 1) * texts.osep.size();
}

// Formats every element once, row by row, into one buffer while keeping each column's widest text
// (check_width(length) -> ColumnWidth vets every new width), then writes each cell padded on the
// left to its column's width. All formatting is done before the first write; nothing is
// allocated per cell beyond what fmt returns.
template <class E, class CheckWidth>
void PrintAligned(Writer& wr, MatrixView<const E> m, const MatrixTexts& texts, FormatProc<E> fmt,
                  CheckWidth check_width) {
  const std::size_t rows = m.rows();
  const std::size_t cols = m.cols();
  std::string formatted;             // the texts of the cells, one after another
  std::vector<std::size_t> ends;     // where each cell's text ends in `formatted`
  std::vector<ColumnWidth> lengths;  // each cell's text length, taken once
  ends.reserve(rows * cols);
  lengths.reserve(rows * cols);
  std::vector<ColumnWidth> widths(cols, 0);
  for (std::size_t i = 0; i < rows; ++i) {
    const std::span<const E> row = m.row(i);
    for (std::size_t j = 0; j < cols; ++j) {
      const std::string text = fmt(row[j]);
      formatted.append(text);
      ends.push_back(formatted.size());
      const std::size_t length = TextLength(text);
      if (length > widths[j]) widths[j] = check_width(length);
      lengths.push_back(static_cast<ColumnWidth>(length));  // at most widths[j]
    }
  }
  if (auto* buffer = dynamic_cast<TextBuffer*>(&wr))
    buffer->Reserve(AlignedLength(texts, rows, widths));
  // The padding and the text of a cell, put together for its one write.
  static constexpr std::string_view kSpaces = "                                ";
  std::string cell;
  WriteSeparated(wr, rows, texts.olp, texts.osep, texts.orp, [&](std::size_t i) {
    WriteSeparated(wr, cols, texts.ilp, texts.isep, texts.irp, [&](std::size_t j) {
      const std::size_t k = i * cols + j;
      const std::size_t begin = k == 0 ? 0 : ends[k - 1];
      const std::string_view text = std::string_view(formatted).substr(begin, ends[k] - begin);
      std::size_t padding = widths[j] - lengths[k];
      if (padding == 0) {
        wr.PutText(text);
        return;
      }
      cell.clear();
      for (; padding > kSpaces.size(); padding -= kSpaces.size()) cell.append(kSpaces);
      cell.append(kSpaces.substr(0, padding));
      cell.append(text);
      wr.PutText(cell);
    });
  });
}

template <class E, class CheckWidth>
void PrintMatrix(Writer& wr, MatrixView<const E> m, const MatrixTexts& texts, FormatProc<E> fmt,
                 bool align, CheckWidth check_width) {
  if (align) {
    PrintAligned(wr, m, texts, fmt, check_width);
  } else {
    PrintUnaligned(wr, m, texts, fmt);
  }
}

// The text that print(writer) writes to a fresh in-memory writer.
template <class Print>
std::string PrintToText(Print print) {
  TextBuffer wr;
  print(static_cast<Writer&>(wr));
  return wr.TakeText();
}

}  // namespace tarvex::detail

#endif  // TARVEX_SRC_PRINT_INL_H_
