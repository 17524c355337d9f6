// SPDX-License-Identifier: MIT
// The printing core shared by the vector and matrix families, tested on its own.
#include <cstddef>
#include <string>
#include <vector>

#include "../src/print-inl.h"
#include "print_support.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::FormatterEvent;
using testing::Log;
using testing::RecordingWriter;
using testing::Writes;
using testing::Written;

// The order is matrix opening, row separator, matrix closing, then row opening, element separator,
// row closing. The two spaces after the line break match the length of "( ", so that the rows line
// up.
constexpr detail::MatrixTexts kToTextTexts = {"( ", "\n  ", " )", "(", " ", ")"};

// Returns the width as it is and logs every width the core asks to store.
struct WidthLog {
  std::vector<std::size_t> checked;
  auto Check() {
    // The closure keeps a pointer to this WidthLog, which must therefore outlive the printing. The
    // cast does no range check, which is enough for the short texts used here.
    return [this](std::size_t length) {
      checked.push_back(length);
      return static_cast<detail::ColumnWidth>(length);
    };
  }
};

template <class E>
std::string Print(MatrixView<const E> m, const detail::MatrixTexts& texts, bool align) {
  Log log;
  RecordingWriter wr(log);
  WidthLog widths;
  detail::PrintMatrix<E>(wr, m, texts, FormatElement, align, widths.Check());
  return Written(log);
}

TEST(PrintCore, AlignedPadsEachColumnToItsWidestText) {
  const std::vector<float> m = {1, 22, 333, 4};
  const MatrixView<const float> view(m.data(), 2, 2);
  // "333" makes the first column 3 wide and "22" the second 2 wide, so 1 gets two spaces and 4
  // gets one.
  EXPECT_EQ(Print(view, kToTextTexts, true), "( (  1 22)\n  (333  4) )");
  EXPECT_EQ(Print(view, kToTextTexts, false), "( (1 22)\n  (333 4) )");

  // A wide text sets its own column only; equal lengths add nothing.
  const std::vector<double> w = {-12345, 1, 7, 0.5, 22, 8};
  const MatrixView<const double> wide(w.data(), 2, 3);
  // The column widths are 6, 2 and 1: 0.5 is padded with three spaces to match -12345, while the
  // third column stays unpadded.
  EXPECT_EQ(Print(wide, {"[", ";", "]", "", ",", ""}, true), "[-12345, 1,7;   0.5,22,8]");
  EXPECT_EQ(Print(MatrixView<const double>(w.data(), 1, 1), kToTextTexts, true), "( (-12345) )");
}

TEST(PrintCore, RowsWithoutColumns) {
  // The data pointer may be null because a matrix without columns has no element to read. Its rows
  // are still written, each as an empty pair of parentheses.
  const MatrixView<const float> two_by_zero(nullptr, 2, 0);
  for (bool align : {true, false}) {
    EXPECT_EQ(Print(two_by_zero, kToTextTexts, align), "( ()\n  () )");
    EXPECT_EQ(Print(MatrixView<const float>(nullptr, 1, 0), kToTextTexts, align), "( () )");
  }
}

TEST(PrintCore, EmptyTextsAndEmptyColumnsAreStillWritten) {
  const std::vector<float> m = {1, 2, 3, 4};
  auto empty_first_column = [](float e) { return e == 1.0f || e == 3.0f ? "" : FormatElement(e); };
  Log log;
  RecordingWriter wr(log);
  WidthLog widths;
  detail::PrintAligned<float>(wr, MatrixView<const float>(m.data(), 2, 2), {"", "", "", "", "", ""},
                              empty_first_column, widths.Check());
  EXPECT_EQ(log, Writes({"", "", "", "", "2", "", "", "", "", "", "4", "", ""}));
  // The first column's texts are all empty, so its width never grows from 0 and isn't checked. In
  // the second, "2" sets the width to 1 and "4" adds nothing.
  EXPECT_EQ(widths.checked, std::vector<std::size_t>{1});
}

TEST(PrintCore, EveryNewColumnWidthIsChecked) {
  const std::vector<double> m = {1, 22, 333, 4, 55555, 6};
  Log log;
  RecordingWriter wr(log);
  WidthLog widths;
  detail::PrintAligned<double>(wr, MatrixView<const double>(m.data(), 3, 2), kToTextTexts,
                               FormatElement, widths.Check());
  // Elements are visited row by row, and a width is checked only when it grows its column: 1 and
  // 22 set the two columns, 333 and 55555 widen the first, while 4 and 6 are shorter than 22.
  EXPECT_EQ(widths.checked, (std::vector<std::size_t>{1, 2, 3, 5}));
}

// Formatter calls and writes of a 2 x 2 matrix, in the order they happen.
Log Events(bool align, int fail_at = 0) {
  const std::vector<double> m = {1, 22, 333, 4};
  Log log;
  // Writes are numbered from 1, so the default of 0 makes none of them fail.
  RecordingWriter wr(log, fail_at);
  WidthLog widths;
  auto logging = [&log](double e) {
    log.push_back(FormatterEvent(e));
    return FormatElement(e);
  };
  try {
    detail::PrintMatrix<double>(wr, MatrixView<const double>(m.data(), 2, 2), kToTextTexts, logging,
                                align, widths.Check());
  } catch (const WriterFailure&) {
    // The failure becomes the last event, so the log shows what had been done before it and that
    // nothing followed.
    log.push_back("failed");
  }
  return log;
}

TEST(PrintCore, UnalignedFormatsEachElementJustBeforeItsWrite) {
  const Log expected = {
      "w:( ",   "w:(", FormatterEvent(1.0),   "w:1",   "w: ", FormatterEvent(22.0), "w:22", "w:)",
      "w:\n  ", "w:(", FormatterEvent(333.0), "w:333", "w: ", FormatterEvent(4.0),  "w:4",  "w:)",
      "w: )"};
  EXPECT_EQ(Events(false), expected);
}

TEST(PrintCore, AlignedFormatsEverythingBeforeTheFirstWrite) {
  // The column widths must be known before anything is written, so all formatter calls come first,
  // in row order. Padding and text then go out as a single write, such as "  1".
  Log expected = {FormatterEvent(1.0), FormatterEvent(22.0), FormatterEvent(333.0),
                  FormatterEvent(4.0)};
  const Log writes =
      Writes({"( ", "(", "  1", " ", "22", ")", "\n  ", "(", "333", " ", " 4", ")", " )"});
  expected.insert(expected.end(), writes.begin(), writes.end());
  EXPECT_EQ(Events(true), expected);
}

TEST(PrintCore, AWriterFailingOnItsKthWriteLeavesTheFirstKMinusOne) {
  for (bool align : {false, true}) {
    const Log complete = Events(align);
    // There are 13 writes: five for each of the two rows (opening, element, separator, element,
    // closing), and three for the matrix opening, row separator and matrix closing.
    for (int k = 1; k <= 13; ++k) {
      SCOPED_TRACE(::testing::Message() << "align " << align << ", write " << k);
      Log expected;
      int writes = 0;
      for (const std::string& event : complete) {
        // Only writes are counted, so formatter calls made before the failing write stay in the
        // expected log. For k = 3 unaligned, that is two writes and the call for 1; for k = 1
        // aligned, all four calls and no write.
        if (event.starts_with("w:") && ++writes == k) break;
        expected.push_back(event);
      }
      expected.push_back("failed");
      EXPECT_EQ(Events(align, k), expected);
    }
  }
}

TEST(PrintCore, VectorIsOneUnalignedRow) {
  const std::vector<float> a = {0.5f, 2.0f};
  Log log;
  RecordingWriter wr(log);
  detail::PrintVector<float>(wr, a, "(", " ", ")", FormatElement);
  EXPECT_EQ(log, Writes({"(", "0.5", " ", "2", ")"}));
  // PrintToText supplies the writer and returns what was written to it. Viewed as a 1 x 2 matrix,
  // the same elements get the matrix texts around the row's own.
  EXPECT_EQ(detail::PrintToText([&](Writer& w) {
              detail::PrintUnaligned<float>(w, MatrixView<const float>(a.data(), 1, 2),
                                            kToTextTexts, FormatElement);
            }),
            "( (0.5 2) )");
}

}  // namespace
}  // namespace tarvex
