// SPDX-License-Identifier: MIT
// Vector printing: the exact sequence of writes and formatter calls, writer failures, ToText.
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "allocation_control.h"  // allocation failure on demand, for ToText
#include "print_support.h"
#include "tarvex/lrn.h"
#include "tarvex/rn.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::Bits;
using testing::Elements;
using testing::fail_next_allocation;
using testing::FormatterEvent;
using testing::Log;
using testing::RecordingWriter;
using testing::Writes;

// Typed fixture, instantiated for RN and LRN. The writer and the formatter append to the same log,
// so comparing one sequence checks the order between writes and formatter calls as well as their
// contents.
template <class V>
class VectorPrint : public ::testing::Test {
 protected:
  using E = typename V::ElemT;

  // A formatter that logs the bits it receives, then returns a text of its own.
  auto LoggingFormatter() {
    // The event is logged before the text is returned, so it must come ahead of the write of that
    // text. The lambda captures the fixture and may not outlive the test.
    return [this](E e) {
      log_.push_back(FormatterEvent(e));
      return "<" + FormatElement(e) + ">";
    };
  }

  // Empty at the start of each test, since the framework builds a new fixture object every time; a
  // test that prints repeatedly into it has to clear it itself.
  Log log_;
};

using Instances = ::testing::Types<RN, LRN>;
TYPED_TEST_SUITE(VectorPrint, Instances, testing::InstanceName);

TYPED_TEST(VectorPrint, WritesEachPartOnceWithFormattingInterleaved) {
  using V = TypeParam;
  using E = typename V::ElemT;
  // The last two values check signs: negative zero keeps its minus in the text, while a NaN prints
  // as plain nan.
  const std::vector<E> a = {E{1}, -E{0}, testing::PayloadNaN<E>(true)};
  RecordingWriter wr(this->log_);
  V::Print(wr, a, "[", ", ", "]", this->LoggingFormatter());
  const Log expected = {
      "w:[",  FormatterEvent(a[0]), "w:<1>",   "w:, ", FormatterEvent(a[1]), "w:<-0>",
      "w:, ", FormatterEvent(a[2]), "w:<nan>", "w:]"};
  EXPECT_EQ(this->log_, expected);
  // Two brackets, n texts and n - 1 separators make 2n + 1 writes: 7 for three elements.
  EXPECT_EQ(wr.writes(), 7);
}

// An empty vector still gets both brackets, and empty texts are written rather than skipped: two
// elements with empty brackets and separator make five writes.
TYPED_TEST(VectorPrint, ShortVectorsAndEmptyTexts) {
  using V = TypeParam;
  using E = typename V::ElemT;
  // One table of doubles serves both element types, because 1, 2 and 2.5 convert to float exactly.
  struct Case {
    std::vector<double> a;
    const char *lp, *sep, *rp;
    Log writes;
  } const cases[] = {
      {{}, "(", " ", ")", Writes({"(", ")"})},
      {{2.5}, "(", " ", ")", Writes({"(", "2.5", ")"})},
      {{1, 2}, "", "", "", Writes({"", "1", "", "2", ""})},
  };
  for (const Case& c : cases) {
    Log log;
    RecordingWriter wr(log);
    const std::vector<E> a(c.a.begin(), c.a.end());
    V::Print(wr, a, c.lp, c.sep, c.rp, FormatElement);
    EXPECT_EQ(log, c.writes);
  }
}

TYPED_TEST(VectorPrint, FormatterSeesStoredValuesBitForBit) {
  using V = TypeParam;
  using E = typename V::ElemT;
  const std::vector<E> a = {static_cast<E>(0.1), std::numeric_limits<E>::denorm_min(),
                            testing::PayloadNaN<E>()};
  // Kept as bits because a NaN compares unequal to itself, and a changed payload would not show in
  // a comparison of values.
  std::vector<testing::BitsOf<E>> seen;
  Log log;
  RecordingWriter wr(log);
  V::Print(wr, a, "(", " ", ")", [&seen](E e) {
    seen.push_back(Bits(e));
    return std::string("x");
  });
  EXPECT_EQ(seen, Bits(a));
}

TYPED_TEST(VectorPrint, WriterExceptionEndsPrintingUnchanged) {
  using V = TypeParam;
  using E = typename V::ElemT;
  const auto a = Elements<E>({1, 2, 3});
  // Writes: "(" fmt(a0) " " fmt(a1) " " fmt(a2) ")"; failing at write k leaves k - 1 of them.
  const Log all = {"w:(", FormatterEvent(a[0]), "w:<1>", "w:|", FormatterEvent(a[1]), "w:<2>",
                   "w:|", FormatterEvent(a[2]), "w:<3>", "w:)"};
  for (int k = 1; k <= 7; ++k) {
    SCOPED_TRACE(k);
    for (auto raise : {testing::Raise::kFailure, testing::Raise::kAlert}) {
      // Both kinds of exception share the fixture's log, so the previous round's events must go
      // first.
      this->log_.clear();
      RecordingWriter wr(this->log_, k, raise);
      try {
        V::Print(wr, a, "(", "|", ")", this->LoggingFormatter());
        ADD_FAILURE() << "no exception";
      } catch (const WriterFailure& e) {
        EXPECT_EQ(raise, testing::Raise::kFailure);
        EXPECT_STREQ(e.what(), "scripted failure");
      } catch (const ThreadAlerted&) {
        EXPECT_EQ(raise, testing::Raise::kAlert);
      }
      // Everything up to the failed write, the formatter calls before it included, and no more.
      Log expected;
      int writes = 0;
      for (const std::string& event : all) {
        // Only writes advance the count; formatter events are copied along. For k = 4 the copy
        // stops at "w:<2>", keeping five events, the last being the formatter call for the second
        // element.
        if (event.starts_with("w:") && ++writes == k) break;
        expected.push_back(event);
      }
      EXPECT_EQ(this->log_, expected);
      // The failed write is counted too, so a total of k also shows that nothing was written after
      // it, not even the closing bracket.
      EXPECT_EQ(wr.writes(), k);
    }
  }
}

TYPED_TEST(VectorPrint, AFormatterThatThrowsIsReportedAsAFault) {
  using V = TypeParam;
  using E = typename V::ElemT;
  const auto a = Elements<E>({1, 2, 3});
  Log log;
  RecordingWriter wr(log);
  auto throwing = [](E e) -> std::string {
    if (e == E{2}) throw std::runtime_error("formatter broke its contract");
    return "x";
  };
  EXPECT_TRUE(testing::Faults([&] { V::Print(wr, a, "(", " ", ")", throwing); },
                              FaultKind::AssertionFault, V::kModule));
  // The separator goes out before the formatter is called for the second element, so it is the
  // last write; no closing bracket follows.
  EXPECT_EQ(log, testing::Writes({"(", "x", " "}));
}

TEST(VectorPrintText, ToTextUsesParenthesesBlanksAndTheDefaultFormatter) {
  EXPECT_EQ(RN::ToText(std::vector<float>{1.0f, 2.0f, 3.0f}), "(1 2 3)");
  EXPECT_EQ(RN::ToText(std::vector<float>{0.1f, -0.0f, testing::kInf<float>,
                                          testing::PayloadNaN<float>(true)}),
            "(0.1 -0 inf nan)");
  EXPECT_EQ(LRN::ToText(std::vector<double>{0.1, 1.0 / 3.0, -1e300}),
            "(0.1 0.3333333333333333 -1e+300)");
  // The float nearest 0.1 prints as 0.1 at its own precision, but widened to double it needs these
  // digits to be told from its neighbours.
  EXPECT_EQ(LRN::ToText(std::vector<double>{static_cast<double>(0.1f)}), "(0.10000000149011612)");
  EXPECT_EQ(RN::ToText(std::vector<float>{}), "()");
  EXPECT_EQ(LRN::ToText(std::vector<double>{}), "()");
}

TEST(VectorPrintText, PrintsToAStream) {
  std::ostringstream out;
  StreamWriter wr(out);
  RN::Print(wr, std::vector<float>{0.5f, -2.0f}, "<", ";", ">", FormatElement);
  EXPECT_EQ(out.str(), "<0.5;-2>");
}

TYPED_TEST(VectorPrint, ToTextReportsAnAllocationFailureAsAFault) {
  using V = TypeParam;
  using E = typename V::ElemT;
  // Long enough that the collected text leaves the string's inline buffer.
  const std::vector<E> a(40, static_cast<E>(0.1));
  EXPECT_TRUE(testing::Faults(
      [&] {
        // Set only here, after the vector has been built, so that the refused allocation falls
        // within ToText.
        fail_next_allocation = true;
        V::ToText(a);
      },
      FaultKind::AssertionFault, V::kModule));
  // A flag still set would mean that no allocation had met the refusal, and it could strike a
  // later test.
  EXPECT_FALSE(fail_next_allocation);
}

}  // namespace
}  // namespace tarvex
