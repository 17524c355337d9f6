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
//                         TARVEX_CHECK_FOR("Print", length <= detail::kMaxColumnWidth,
//                                          RangeFault, "a cell of ", length, " characters");
//                         return static_cast<detail::ColumnWidth>(length);
//                       });
//   return TARVEX_CONTAIN("...", detail::PrintToText([&](Writer& wr) { Print(wr, m, ...); }));
#ifndef TARVEX_SRC_PRINT_INL_H_
#define TARVEX_SRC_PRINT_INL_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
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

// Formats every element once, row by row, into a table while keeping each column's widest text
// (check_width(length) -> ColumnWidth vets every new width), then writes each cell padded on the
// left to its column's width. All formatting is done before the first write.
template <class E, class CheckWidth>
void PrintAligned(Writer& wr, MatrixView<const E> m, const MatrixTexts& texts, FormatProc<E> fmt,
                  CheckWidth check_width) {
  const std::size_t rows = m.rows();
  const std::size_t cols = m.cols();
  std::vector<std::string> cells;
  cells.reserve(rows * cols);
  std::vector<ColumnWidth> widths(cols, 0);
  for (std::size_t i = 0; i < rows; ++i) {
    const std::span<const E> row = m.row(i);
    for (std::size_t j = 0; j < cols; ++j) {
      cells.push_back(fmt(row[j]));
      const std::size_t length = TextLength(cells.back());
      if (length > widths[j]) widths[j] = check_width(length);
    }
  }
  WriteSeparated(wr, rows, texts.olp, texts.osep, texts.orp, [&](std::size_t i) {
    WriteSeparated(wr, cols, texts.ilp, texts.isep, texts.irp, [&](std::size_t j) {
      wr.PutText(AlignRight(cells[i * cols + j], widths[j], ' '));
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
  TextWriter wr;
  print(static_cast<Writer&>(wr));
  return wr.TakeText();
}

}  // namespace tarvex::detail

#endif  // TARVEX_SRC_PRINT_INL_H_
