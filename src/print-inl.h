// SPDX-License-Identifier: MIT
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
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shortest.h"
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

// The texts of the cells of aligned printing, kept between its two passes. Add(e) formats the
// next cell and gives its length in characters; Padded(width) then gives the cells, in the
// same order, each preceded by the spaces that bring it to `width`.

// A caller's texts, one after another in one buffer, each with its size and its length (taken
// once); a padded cell is put together in one reused buffer.
template <class E>
class CallerCells {
 public:
  CallerCells(FormatProc<E> fmt, std::size_t count) : fmt_(fmt) {
    sizes_.reserve(count);  // std::length_error when there cannot be as many
    lengths_.reserve(count);
    texts_.reserve(count * kTypicalSize);
  }

  std::size_t Add(E e) {
    const std::string text = fmt_(e);
    texts_.append(text);
    sizes_.push_back(text.size());
    const std::size_t length = TextLength(text);
    // A longer text fails the caller's width check before it is padded.
    lengths_.push_back(static_cast<ColumnWidth>(std::min(length, kMaxColumnWidth)));
    return length;
  }

  std::string_view Padded(std::size_t width) {
    static constexpr std::string_view kSpaces = "                                ";
    const std::string_view text = std::string_view(texts_).substr(begin_, sizes_[next_]);
    std::size_t padding = width - lengths_[next_];
    begin_ += text.size();
    ++next_;
    if (padding == 0) return text;
    cell_.clear();
    for (; padding > kSpaces.size(); padding -= kSpaces.size()) cell_.append(kSpaces);
    cell_.append(kSpaces.substr(0, padding));
    cell_.append(text);
    return cell_;
  }

 private:
  static constexpr std::size_t kTypicalSize = 16;  // bytes reserved a text
  FormatProc<E> fmt_;
  std::string texts_;
  std::vector<std::size_t> sizes_;
  std::vector<ColumnWidth> lengths_;
  std::size_t begin_ = 0;
  std::size_t next_ = 0;
  std::string cell_;
};

// The default formatter's texts (FormatElement's), each formatted at the end of a slot of the
// longest such text's size, after spaces: a padded cell is the end of its slot, copied nowhere.
template <class E>
class ShortestCells {
 public:
  explicit ShortestCells(std::size_t count)
      // Left uninitialised, as make_unique_for_overwrite would (libc++ 14 lacks it).
      : slots_(new char[Slots(count)]) {}

  std::size_t Add(E e) {
    char text[kLongestShortest];
    const std::size_t length = WriteShortest(text, e);
    char* slot = slots_.get() + added_ * kSlot;
    std::memset(slot, ' ', kSlot - length);
    std::memcpy(slot + kSlot - length, text, length);
    ++added_;
    return length;
  }

  std::string_view Padded(std::size_t width) {
    ++next_;
    return std::string_view(slots_.get() + next_ * kSlot - width, width);
  }

 private:
  // The longest shortest texts: "-1.00000012e-38" and "-2.2250738585072014e-308".
  static constexpr std::size_t kSlot = sizeof(E) == 4 ? 15 : kLongestShortest;

  static std::size_t Slots(std::size_t count) {
    if (count > std::numeric_limits<std::size_t>::max() / kSlot) {
      throw std::length_error("tarvex: too many cells");
    }
    return count * kSlot;
  }

  std::unique_ptr<char[]> slots_;
  std::size_t added_ = 0;
  std::size_t next_ = 0;
};

// Formats every element once, row by row, into `cells` while keeping each column's widest text
// (check_width(length) -> ColumnWidth vets every new width), then writes each cell padded on the
// left to its column's width, one write a cell. All formatting is done before the first write;
// nothing is allocated per cell beyond what a caller's formatter returns.
template <class E, class Cells, class CheckWidth>
void PrintAlignedCells(Writer& wr, MatrixView<const E> m, const MatrixTexts& texts, Cells& cells,
                       CheckWidth check_width) {
  const std::size_t rows = m.rows();
  const std::size_t cols = m.cols();
  std::vector<ColumnWidth> widths(cols, 0);
  for (std::size_t i = 0; i < rows; ++i) {
    const std::span<const E> row = m.row(i);
    for (std::size_t j = 0; j < cols; ++j) {
      const std::size_t length = cells.Add(row[j]);
      if (length > widths[j]) widths[j] = check_width(length);
    }
  }
  if (auto* buffer = dynamic_cast<TextBuffer*>(&wr)) {
    buffer->Reserve(AlignedLength(texts, rows, widths));
  }
  WriteSeparated(wr, rows, texts.olp, texts.osep, texts.orp, [&](std::size_t) {
    WriteSeparated(wr, cols, texts.ilp, texts.isep, texts.irp,
                   [&](std::size_t j) { wr.PutText(cells.Padded(widths[j])); });
  });
}

// Aligned printing with the caller's formatter.
template <class E, class CheckWidth>
void PrintAligned(Writer& wr, MatrixView<const E> m, const MatrixTexts& texts, FormatProc<E> fmt,
                  CheckWidth check_width) {
  CallerCells<E> cells(fmt, m.rows() * m.cols());
  PrintAlignedCells(wr, m, texts, cells, check_width);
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
