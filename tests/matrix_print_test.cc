// SPDX-License-Identifier: MIT
// Printing of the matrix instances: layout, faults and the shared formatter type. The aligned
// and unaligned algorithms themselves are tested in print_core_test.cc.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "matrix_test_support.h"
#include "print_support.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/rmxn.h"
#include "tarvex/rn.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::Faults;
using testing::FormatterEvent;
using testing::Log;
using testing::RecordingWriter;
using testing::TestMatrix;
using testing::Writes;

// Prints small and large matrices and compares either the joined text or the exact log of writes.
// These two assertions come first: a vector and a matrix of one precision share a formatter type,
// so a formatter can serve both. Unaligned printing formats an element just before writing it,
// while aligned printing formats the whole matrix first to learn the column widths; the tests on
// order and on exceptions turn on that difference. Later tests take their expected text from
// AlignedText, a plain second layout routine.
static_assert(std::is_same_v<RN::FormatProc, RMxN::FormatProc>);
static_assert(std::is_same_v<LRN::FormatProc, LRMxN::FormatProc>);

template <class M>
class MatrixPrint : public ::testing::Test {};

using Instances = ::testing::Types<RMxN, LRMxN>;
TYPED_TEST_SUITE(MatrixPrint, Instances, testing::InstanceName);

TYPED_TEST(MatrixPrint, ToTextAlignsColumnsOneRowPerLine) {
  using M = TypeParam;
  using E = typename M::ElemT;
  struct Case {
    TestMatrix<E> m;
    std::string text;
  };
  // Widths belong to a column, not to the matrix: in the first case column 0 is 3 wide and column
  // 1 is 2, so 1 gets two spaces and 4 gets one. Rows without columns still print their brackets.
  const std::vector<Case> cases = {
      {{{1, 22}, {333, 4}}, "( (  1 22)\n  (333  4) )"},
      {{{0.5, -2.0, 1.0e20}}, "( (0.5 -2 1e+20) )"},
      {{{-0.0}, {10.0}}, "( (-0)\n  (10) )"},
      {TestMatrix<E>(2, 0), "( ()\n  () )"},
      {TestMatrix<E>(1, 0), "( () )"},
  };
  for (const auto& c : cases) EXPECT_EQ(M::ToText(c.m), c.text);
}

TYPED_TEST(MatrixPrint, PrintUsesTheCallersTextsAndFormatter) {
  using M = TypeParam;
  using E = typename M::ElemT;
  const TestMatrix<E> m = {{1, 2}, {3, 4}};
  const char* names[] = {"one", "2", "three", "4"};
  // The element picks its own word, 1 giving the first, so the elements must stay within 1 to 4.
  auto spell = [&names](E e) { return std::string(names[static_cast<int>(e) - 1]); };
  for (bool align : {false, true}) {
    Log log;
    RecordingWriter wr(log);
    M::Print(wr, m, "[", ";", "]", "<", ",", ">", spell, align);
    // "three" makes column 0 five wide, so "one" gets two spaces, placed after the row's opening
    // text. Column 1 needs none.
    EXPECT_EQ(testing::Written(log), align ? "[<  one,2>;<three,4>]" : "[<one,2>;<three,4>]");
  }
}

// Each named option lands in its own place: every text distinct, so a swap would show.
TYPED_TEST(MatrixPrint, NamedOptionsAreThePositionalArguments) {
  using M = TypeParam;
  using E = typename M::ElemT;
  const TestMatrix<E> m = {{1, 22}, {333, 4}};
  Log defaults;
  RecordingWriter defaults_wr(defaults);
  // With no option named, the result equals ToText, so the defaults include alignment.
  M::Print(defaults_wr, m, {});
  EXPECT_EQ(testing::Written(defaults), M::ToText(m));

  // Widths are taken from the formatter's output: "#1" is padded to the 4 characters of "#333",
  // and "#4" to the 3 of "#22".
  auto tagged = [](E e) { return "#" + FormatElement(e); };
  for (bool align : {false, true}) {
    Log named;
    RecordingWriter named_wr(named);
    M::Print(named_wr, m,
             {.olp = "A",
              .osep = "B",
              .orp = "C",
              .ilp = "D",
              .isep = "E",
              .irp = "F",
              .fmt = tagged,
              .align = align});
    Log positional;
    RecordingWriter positional_wr(positional);
    M::Print(positional_wr, m, "A", "B", "C", "D", "E", "F", tagged, align);
    // Comparing the logs is stricter than comparing the joined text, since the division into
    // writes must match too.
    EXPECT_EQ(named, positional);
    EXPECT_EQ(testing::Written(named), align ? "AD  #1E#22FBD#333E #4FC" : "AD#1E#22FBD#333E#4FC");
  }
}

TYPED_TEST(MatrixPrint, AlignmentDecidesWhenElementsAreFormatted) {
  using M = TypeParam;
  using E = typename M::ElemT;
  const TestMatrix<E> m = {{2.385, -0.1}};
  Log unaligned;
  Log aligned;
  // The formatter and the writer append to the same log, so the order between formatting and
  // writing can be read from it.
  for (bool align : {false, true}) {
    Log& log = align ? aligned : unaligned;
    RecordingWriter wr(log);
    auto record = [&log](E e) {
      log.push_back(FormatterEvent(e));  // the stored bits, not widened
      return std::string("x");
    };
    M::Print(wr, m, "", "", "", "", "", "", record, align);
  }
  const std::string f0 = FormatterEvent(m.elements[0]);
  const std::string f1 = FormatterEvent(m.elements[1]);
  // Each element is formatted right before its own write. The empty brackets and separators are
  // still written, one "w:" each.
  EXPECT_EQ(unaligned, (Log{"w:", "w:", f0, "w:x", "w:", f1, "w:x", "w:", "w:"}));
  // Both formatter calls now come before the first write. The writes keep their order, and with
  // equal widths no padding appears.
  EXPECT_EQ(aligned, (Log{f0, f1, "w:", "w:", "w:x", "w:", "w:x", "w:", "w:"}));
}

TYPED_TEST(MatrixPrint, MatrixWithoutRowsFaultsBeforeAnything) {
  using M = TypeParam;
  using E = typename M::ElemT;
  // The null pointer is never followed: the missing row 0 is noticed before an element is read.
  const MatrixView<const E> none(nullptr, 0, 3);
  int formatted = 0;
  auto count = [&formatted](E) {
    ++formatted;
    return std::string();
  };
  for (bool align : {false, true}) {
    Log log;
    RecordingWriter wr(log);
    // The fault must come even before the opening bracket, so that a refused print leaves no
    // partial text.
    EXPECT_TRUE(Faults([&] { M::Print(wr, none, "(", " ", ")", "(", " ", ")", count, align); },
                       FaultKind::SubscriptFault, M::kModule));
    EXPECT_EQ(wr.writes(), 0);
  }
  EXPECT_TRUE(Faults([&] { M::ToText(none); }, FaultKind::SubscriptFault, M::kModule));
  EXPECT_EQ(formatted, 0);
}

TYPED_TEST(MatrixPrint, WriterExceptionsPassThroughUnchanged) {
  using M = TypeParam;
  using E = typename M::ElemT;
  const TestMatrix<E> m = {{1, 2}, {3, 4}};
  for (bool align : {false, true}) {
    Log log;
    // The fourth write throws, which here is the separator after the first element. The texts are
    // one character wide, so both modes leave the same three writes behind.
    RecordingWriter failing(log, 4);
    EXPECT_THROW(M::Print(failing, m, "(", " ", ")", "(", " ", ")", FormatElement, align),
                 WriterFailure);
    EXPECT_EQ(log, Writes({"(", "(", "1"}));

    Log alerted_log;
    // Here the very first write raises the alert. It must come out as ThreadAlerted and not be
    // turned into a fault.
    RecordingWriter alerted(alerted_log, 1, testing::Raise::kAlert);
    EXPECT_THROW(M::Print(alerted, m, "(", " ", ")", "(", " ", ")", FormatElement, align),
                 ThreadAlerted);
    EXPECT_TRUE(alerted_log.empty());
  }
}

TYPED_TEST(MatrixPrint, ExceptionsOtherThanTheWritersAreReportedAsFaults) {
  using M = TypeParam;
  using E = typename M::ElemT;
  const TestMatrix<E> m = {{1, 2}, {3, 4}};
  auto throwing = [](E e) -> std::string {
    // 3 is the first element of row 1, so unaligned printing has already written row 0, the row
    // separator and the next opening bracket when the formatter throws. Writes already made are
    // not taken back.
    if (e == E{3}) throw std::runtime_error("formatter broke its contract");
    return "x";
  };
  for (bool align : {false, true}) {
    Log log;
    RecordingWriter wr(log);
    EXPECT_TRUE(Faults([&] { M::Print(wr, m, "(", " ", ")", "(", " ", ")", throwing, align); },
                       FaultKind::AssertionFault, M::kModule));
    // Aligned printing formats everything before its first write.
    EXPECT_EQ(log, align ? Log{} : Writes({"(", "(", "x", " ", "x", ")", " ", "("}));
  }

  // A scratch table of 2^64 - 2^33 + 1 texts cannot be had; the elements are never read.
  constexpr std::size_t kHuge = 0xFFFFFFFFu;
  // Each dimension is the largest 32-bit count, so the shape passes the range test and the failure
  // comes from getting the table. It is reported as an AssertionFault before the writer is used.
  Log log;
  RecordingWriter wr(log);
  EXPECT_TRUE(Faults(
      [&] {
        M::Print(wr, MatrixView<const E>(nullptr, kHuge, kHuge), "(", " ", ")", "(", " ", ")",
                 FormatElement, true);
      },
      FaultKind::AssertionFault, M::kModule));
  EXPECT_EQ(wr.writes(), 0);
}

// The layout of aligned printing written out: every cell padded on the left to its column's
// widest text, from the texts `text` gives.
template <class E, class Text>
std::string AlignedText(const testing::TestMatrix<E>& m, const char* olp, const char* osep,
                        const char* orp, const char* ilp, const char* isep, const char* irp,
                        Text text, std::size_t (*length)(std::string_view)) {
  // The first pass finds the widths, the second lays out the text. With no columns there are no
  // elements, so k % m.cols() is never computed with a zero divisor.
  std::vector<std::size_t> widths(m.cols(), 0);
  for (std::size_t k = 0; k < m.elements.size(); ++k) {
    widths[k % m.cols()] = std::max(widths[k % m.cols()], length(text(m.elements[k])));
  }
  std::string out = olp;
  for (std::size_t i = 0; i < m.rows(); ++i) {
    if (i > 0) out += osep;
    out += ilp;
    for (std::size_t j = 0; j < m.cols(); ++j) {
      if (j > 0) out += isep;
      const std::string cell = text(m.elements[i * m.cols() + j]);
      // The subtraction cannot wrap, because widths[j] is the maximum over the column. This relies
      // on text giving the same result for the same element in both passes.
      out += std::string(widths[j] - length(cell), ' ') + cell;
    }
    out += irp;
  }
  return out + orp;
}

// Every kind of shortest text, the longest of each precision included, in a matrix larger than
// any buffer of a few cells.
TYPED_TEST(MatrixPrint, ToTextOfALargeMatrixIsTheDefaultTextsAligned) {
  using M = TypeParam;
  using E = typename M::ElemT;
  // The second value is one step from -min toward zero, the largest subnormal in size. The last,
  // -1.0e-38, is subnormal as a float but normal as a double.
  const std::vector<E> specials = {-std::numeric_limits<E>::min(),
                                   std::nextafter(-std::numeric_limits<E>::min(), E{0}),
                                   -std::numeric_limits<E>::denorm_min(),
                                   -E{0},
                                   testing::kNaN<E>,
                                   -testing::kInf<E>,
                                   std::numeric_limits<E>::max(),
                                   static_cast<E>(0.1),
                                   E{1},
                                   static_cast<E>(-1.0e-38)};
  TestMatrix<E> m(61, 47);
  std::mt19937 random(5);
  std::uniform_real_distribution<double> value(-4.0, 4.0);
  for (std::size_t k = 0; k < m.elements.size(); ++k) {
    // Every seventh element cycles through the specials, and the rest are scaled by powers of two
    // from 2^-30 to 2^29, so lengths vary within a column. 7 does not divide the 47 columns, so
    // the specials shift from row to row.
    m.elements[k] = k % 7 == 0 ? specials[(k / 7) % specials.size()]
                               : static_cast<E>(std::ldexp(value(random), int(k % 60) - 30));
  }
  const auto shortest = [](E e) { return FormatElement(e); };
  // The default texts are ASCII, so their size in bytes is also their width.
  EXPECT_EQ(M::ToText(m), AlignedText(m, "( ", "\n  ", " )", "(", " ", ")", shortest,
                                      [](std::string_view t) { return t.size(); }));
}

// Padding longer than any run of spaces kept for it, and widths counted in characters of UTF-8.
TYPED_TEST(MatrixPrint, AlignedPrintPadsWideColumnsOfAnyText) {
  using M = TypeParam;
  using E = typename M::ElemT;
  TestMatrix<E> m(4, 3);
  for (std::size_t k = 0; k < m.elements.size(); ++k) m.elements[k] = static_cast<E>(k);
  // The elements are 0 to 11, three to a row. The 100 characters of element 4 force 99 spaces
  // before 1 and 7 and 98 before 10; column 2 has 4, 7, 10 and 13 characters.
  const auto text = [](E e) {
    const int k = static_cast<int>(e);
    if (k == 4) return std::string(100, '#');
    if (k % 3 == 2) return std::string(static_cast<std::size_t>(k), 'x') + "\u00e9\u00e9";
    return std::to_string(k);
  };
  Log log;
  RecordingWriter wr(log);
  M::Print(wr, m, "[", ";", "]", "<", ",", ">", text, true);
  EXPECT_EQ(testing::Written(log), AlignedText(m, "[", ";", "]", "<", ",", ">", text, &TextLength));
  // The count is 1 opening text, 3 row separators, 4 rows of 2 brackets, 3 cells and 2 separators,
  // and 1 closing text: 33. Padding adds nothing, so it must go out in the same write as its cell.
  EXPECT_EQ(wr.writes(), 1 + 3 + 4 * (2 + 3 + 2) + 1);
}

TYPED_TEST(MatrixPrint, ToTextOfMoreCellsThanMemoryIsAFault) {
  using M = TypeParam;
  using E = typename M::ElemT;
  // The number of cells, 2^64 - 2^33 + 1, still fits in 64 bits, so it does not wrap to a small
  // count that could be allocated. The null data is never read.
  constexpr std::size_t kHuge = 0xFFFFFFFFu;
  EXPECT_TRUE(Faults([&] { M::ToText(MatrixView<const E>(nullptr, kHuge, kHuge)); },
                     FaultKind::AssertionFault, M::kModule));
}

}  // namespace
}  // namespace tarvex
