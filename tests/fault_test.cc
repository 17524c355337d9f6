// SPDX-License-Identifier: MIT
// The fault protocol: codes, hooks, the default hook, instance identity, the text of a report,
// and one report per failure whatever the hook throws.
#include <gmock/gmock.h>
#include <sys/mman.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "allocation_control.h"  // allocation failure on demand, for ToText
#include "print_support.h"
#include "tarvex/gauss_elim_long_real.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/rmxn.h"
#include "tarvex/rn.h"
#include "tarvex/solver_long_real.h"
#include "tarvex/solver_real.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::Faults;

TEST(FaultCode, KindSitsInTheLowFourBits) {
  const std::uint32_t code = FaultCode(123, FaultKind::SubscriptFault);
  // 123 * 16 + 2 = 1970, so the kind is the remainder after dividing by 16 and the line is the
  // quotient. The literal 2 pins the number of SubscriptFault: renumbering the kinds would change
  // every code built from them.
  EXPECT_EQ(code, 123u * 16u + 2u);
  EXPECT_EQ(FaultKindOf(code), FaultKind::SubscriptFault);
  EXPECT_EQ(FaultLineOf(code), 123u);
}

TEST(FaultIdentity, EachInstanceHasItsOwnModule) {
  EXPECT_EQ(RN::kModule.instance, "RN");
  EXPECT_EQ(LRN::kModule.instance, "LRN");
  EXPECT_NE(RN::kModule.source, LRN::kModule.source);
  // The shared generic source is where the line in a code points; the report test below opens that
  // file to look the line up.
  EXPECT_EQ(RN::kModule.generic_source, LRN::kModule.generic_source);
}

TEST(FaultIdentity, SameCheckGivesTheSameCodeInBothInstances) {
  std::vector<float> a(2);
  std::vector<double> la(2);
  std::uint32_t single_code = 0;
  std::uint32_t double_code = 0;
  try {
    RN::Add(a, std::vector<float>(3));
  } catch (const Fault& f) {
    single_code = f.code();
    // Compares addresses, not contents: a Fault must refer to the instance's own kModule object.
    EXPECT_EQ(&f.module(), &RN::kModule);
  }
  try {
    LRN::Add(la, std::vector<double>(3));
  } catch (const Fault& f) {
    double_code = f.code();
    EXPECT_EQ(&f.module(), &LRN::kModule);
    // Searches for part of the text only, because what() goes on with the code, which changes
    // whenever the check moves to another line.
    EXPECT_NE(std::strstr(f.what(), "AssertionFault in LRN.Add: lengths 2 and 3 differ"), nullptr)
        << f.what();
  }
  EXPECT_EQ(FaultKindOf(single_code), FaultKind::AssertionFault);
  EXPECT_GT(FaultLineOf(single_code), 0u);
  EXPECT_EQ(single_code, double_code);
}

// The line of a fault, found from the Fault the throwing hook raises.
template <class Call>
std::uint32_t LineOfFault(Call&& call) {
  try {
    call();
  } catch (const Fault& f) {
    return f.line();
  }
  // ADD_FAILURE records the failure and goes on. FAIL would not compile here, since it returns
  // without a value from a function that must return one.
  ADD_FAILURE() << "no fault";
  return 0;
}

// Two failing checks of one kind: the one listed first reports.
TEST(FaultIdentity, ChecksOfOneKindRunInTheirOrder) {
  std::vector<float> storage(6);
  const MatrixView<float> m(storage, 2, 3);
  // For a 2 by 3 matrix, row 2 and column 3 are the first indices outside. Each call breaks one
  // bound only, which gives the line of each check on its own.
  const std::uint32_t row_line = LineOfFault([&] { RMxN::Get(m, 2, 0); });
  const std::uint32_t column_line = LineOfFault([&] { RMxN::Get(m, 0, 3); });
  EXPECT_NE(row_line, column_line);
  // Both indices are outside now, so the line tells which check ran first: the row's.
  EXPECT_EQ(LineOfFault([&] { RMxN::Get(m, 2, 3); }), row_line);

  // MapRow on a 2 by 3 matrix wants 2 elements in its first operand and 3 in its last. The calls
  // below break the first, then the last, then both, as with Get above.
  std::vector<float> short_a(1);
  std::vector<float> short_r(1);
  std::vector<float> a(2);
  const std::uint32_t a_line =
      LineOfFault([&] { RMxN::MapRow(short_a, m, std::span(storage).first(3)); });
  EXPECT_NE(LineOfFault([&] { RMxN::MapRow(a, m, short_r); }), a_line);
  EXPECT_EQ(LineOfFault([&] { RMxN::MapRow(short_a, m, short_r); }), a_line);
}

// Both calls get the same wrong lengths, 2 and 1, and fail with the same kind, so only the place
// of the check can make their codes differ.
TEST(FaultIdentity, DifferentChecksGiveDifferentLines) {
  std::vector<double> a(2);
  std::uint32_t add_line = 0;
  std::uint32_t dot_line = 0;
  try {
    LRN::Add(a, std::vector<double>(1));
  } catch (const Fault& f) {
    add_line = f.line();
  }
  try {
    LRN::Dot(a, std::vector<double>(1));
  } catch (const Fault& f) {
    dot_line = f.line();
  }
  EXPECT_NE(add_line, 0u);
  EXPECT_NE(add_line, dot_line);
}

// A hook is installed as a plain function and cannot capture anything, so it leaves what it saw in
// these globals for the test to read.
std::atomic<int> recorded_calls{0};
std::atomic<std::uint32_t> recorded_code{0};
const ModuleId* recorded_module = nullptr;

[[noreturn]] void RecordingHook(const ModuleId& module, std::uint32_t code) {
  ++recorded_calls;
  recorded_code = code;
  recorded_module = &module;
  // A hook must not return to the operation, so this one ends by throwing the Fault the tests
  // expect to catch.
  throw Fault(module, code);
}

TEST(FaultHookTest, SetFaultHookReturnsThePreviousHook) {
  const FaultHook previous = SetFaultHook(&RecordingHook);
  // The tests rely on the throwing hook being installed when they start. A test that replaces the
  // hook in this process has to put the old one back, or this expectation and the tests that catch
  // a Fault break.
  EXPECT_EQ(previous, &ThrowingFaultHook);
  std::vector<double> a(1);
  EXPECT_TRUE(Faults([&] { LRN::Get(a, 1); }, FaultKind::SubscriptFault, LRN::kModule));
  // The counter is not reset here; this test is the only one that installs RecordingHook.
  EXPECT_EQ(recorded_calls, 1);
  EXPECT_EQ(recorded_module, &LRN::kModule);
  EXPECT_EQ(FaultKindOf(recorded_code), FaultKind::SubscriptFault);
  // Restoring returns the hook being replaced, so this line both cleans up and checks that
  // RecordingHook was in force.
  EXPECT_EQ(SetFaultHook(previous), &RecordingHook);
}

TEST(FaultHookTest, NullRestoresTheAbortingDefault) {
  const FaultHook previous = SetFaultHook(nullptr);
  // Null is not kept as the current hook: the next call hands back the aborting hook itself, a
  // value that can be saved and installed again like any other.
  EXPECT_EQ(SetFaultHook(previous), &AbortingFaultHook);
}

void ReturningHook(const ModuleId&, std::uint32_t) {}

TEST(FaultHookDeathTest, DefaultHookPrintsTheReportThenAborts) {
  // The block runs in a child process, so the hook it installs needs no restoring here. The caret
  // requires the report to come first in the error output, with nothing printed before it.
  EXPECT_DEATH(
      {
        SetFaultHook(nullptr);
        std::vector<float> a(1);
        RN::Set(a, 5, 1.0);
      },
      "^tarvex: SubscriptFault in RN.Set: index 5 is outside length 1 \\(code [0-9]+\\)" +
          testing::kAbortEnd);
}

TEST(FaultHookDeathTest, AHookThatReturnsDoesNotResumeTheOperation) {
  // Index 1 is just outside length 1, so the hook is called and returns. The test needs two
  // things: the child still dies, and the line after the call never prints.
  EXPECT_DEATH(
      {
        SetFaultHook(&ReturningHook);
        std::vector<float> a(1);
        RN::Axis(a, 1);
        std::fprintf(stderr, "resumed\n");
      },
      ::testing::Not(::testing::HasSubstr("resumed")));
}

TEST(FaultLimits, SpansLongerThanThirtyTwoBitsAreRefused) {
  // Address space only: the pages are never touched.
  constexpr std::size_t kCount = std::size_t{1} << 32;
  // 2^32 floats take 16 GiB of address space. MAP_NORESERVE asks the system not to set swap aside
  // for them, so the mapping can succeed on a machine with far less memory.
  void* block = mmap(nullptr, kCount * sizeof(float), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  // mmap reports failure with MAP_FAILED, not with a null pointer. The assertion ends the test
  // before a span is made over a bad address.
  ASSERT_NE(block, MAP_FAILED);
  const std::span<float> huge(static_cast<float*>(block), kCount);
  std::vector<float> small(1);
  EXPECT_TRUE(Faults([&] { RN::Dim(huge); }, FaultKind::RangeFault, RN::kModule));
  try {
    RN::Dim(huge);
  } catch (const Fault& f) {
    EXPECT_THAT(f.what(), ::testing::HasSubstr("RN.Dim: length 4294967296 exceeds 2^32 - 1"));
  }
  EXPECT_TRUE(Faults([&] { RN::Fill(huge, 1.0); }, FaultKind::RangeFault, RN::kModule));
  // The lengths, 1 and 2^32, also differ, yet the range fault is the one reported. Cut to 32 bits,
  // 2^32 would read as 0, so the range has to be checked on the full length.
  EXPECT_TRUE(Faults([&] { RN::Add(small, huge); }, FaultKind::RangeFault, RN::kModule));
  EXPECT_TRUE(Faults([&] { RN::Norm(huge); }, FaultKind::RangeFault, RN::kModule));
  EXPECT_EQ(small[0], 0.0f);
  // The longest length the interface can describe is accepted.
  EXPECT_EQ(RN::Dim(huge.first(kCount - 1)), 0xFFFFFFFFu);
  munmap(block, kCount * sizeof(float));
}

// The text of a report, and the line its code names.

// The lines of a file of the source tree; element 0 is line 1.
std::vector<std::string> SourceLines(std::string_view path) {
  // A file that cannot be opened yields no lines and no error, so callers must treat an empty
  // result as a failure themselves.
  std::ifstream in(std::string(TARVEX_SOURCE_DIR) + "/" + std::string(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ThrowingFormatter(float) { throw std::runtime_error("formatter broke"); }

// The message of these exceptions has to appear at the end of the report. Both the single and the
// double draws throw, so one source serves the RN and the LRN case.
class ThrowingSource final : public RandomSource {
 public:
  float UniformReal() override { throw std::runtime_error("no entropy"); }
  double UniformLongReal() override { throw std::runtime_error("no entropy"); }
  float GaussianReal() override { throw std::runtime_error("no entropy"); }
  double GaussianLongReal() override { throw std::runtime_error("no entropy"); }
};

TEST(FaultReport, NamesTheOperationAndWhatDidNotFit) {
  std::vector<double> d3(3);
  std::vector<double> d4(4);
  std::vector<float> f2(2);
  std::vector<float> f3(3);
  std::vector<float> f6(6);
  std::vector<double> d6(6);
  // The views of each precision share one buffer. Only their shapes matter, since each call in the
  // table is expected to fault.
  const MatrixView<float> f2x3(f6, 2, 3);
  const MatrixView<float> f3x2(f6, 3, 2);
  const MatrixView<double> d3x2(d6, 3, 2);
  const MatrixView<double> d2x3(d6, 2, 3);
  const MatrixView<double> none(nullptr, 0, 0);
  ThrowingSource rnd;
  testing::Log log;
  testing::RecordingWriter wr(log);
  struct Case {
    std::string_view text;  // what() before its code
    std::function<void()> call;
  };
  // Mul takes m, n and r in that order. With m 2 by 3, n must have 3 rows and r must be 2 by n's
  // columns; the three Mul cases break n's rows, r's rows and r's columns in turn. Identity on 3
  // by 2 fails at row 2 because the columns end at 1.
  const Case cases[] = {
      {"AssertionFault in LRN.Add: lengths 3 and 4 differ", [&] { LRN::Add(d3, d4); }},
      {"SubscriptFault in RN.Get: index 3 is outside length 3", [&] { RN::Get(f3, 3); }},
      {"AssertionFault in LRN.ToReal: lengths 3 and 2 differ", [&] { LRN::ToReal(d3, f2); }},
      {"AssertionFault in RMxN.Mul: n has 2 rows, m 3 columns",
       [&] { RMxN::Mul(f2x3, f2x3, f3x2); }},
      {"AssertionFault in RMxN.Mul: r has 3 rows, m 2", [&] { RMxN::Mul(f2x3, f3x2, f3x2); }},
      {"AssertionFault in RMxN.Mul: r has 3 columns, n 2", [&] { RMxN::Mul(f2x3, f3x2, f2x3); }},
      {"AssertionFault in LRMxN.MapCol: r has 4 elements, m 3 rows",
       [&] { LRMxN::MapCol(d3x2, std::span(d3).first(2), d4); }},
      {"SubscriptFault in LRMxN.NCols: a matrix has no rows", [&] { LRMxN::NCols(none); }},
      {"SubscriptFault in LRMxN.Set: column 2 is outside 2 columns",
       [&] { LRMxN::Set(d3x2, 0, 2, 1.0); }},
      {"SubscriptFault in LRMxN.Identity: row 2 has no diagonal element: 2 columns",
       [&] { LRMxN::Identity(d3x2); }},
      {"AssertionFault in LRMxN.Diagonal: a diagonal of 3 for a matrix of 2 rows and 3 columns",
       [&] { LRMxN::Diagonal(d2x3, d3); }},
      {"AssertionFault in RMxN.FromLongReal: rows 3 and 2 differ",
       [&] { RMxN::FromLongReal(f3x2, d2x3); }},
      {"SubscriptFault in GaussElimLongReal.Triangularize: the matrix has no rows",
       [&] { LRN::Triangularize(none, false); }},
      {"AssertionFault in SolverReal.Solve: ab has 2 columns, fewer than its 3 rows",
       [&] { SolverReal::Solve(f3x2); }},
      {"AssertionFault in SolverLongReal.Determinant: a has 3 columns, not its 2 rows",
       [&] { SolverLongReal::Determinant(d2x3); }},
      {"AssertionFault in SolverLongReal.Inverse: ai has 3 columns, not twice its 2 rows",
       [&] { SolverLongReal::Inverse(d2x3); }},
      {"SubscriptFault in SolverLongReal.Inverse: the matrix has no rows",
       [&] { SolverLongReal::Inverse(none); }},
      {"AssertionFault in RN.URandom: the random source threw: no entropy",
       [&] { RN::URandom(f3, rnd, 0.0, 1.0); }},
      {"AssertionFault in LRN.NRandom: the random source threw: no entropy",
       [&] { LRN::NRandom(d3, rnd, 0.0, 1.0); }},
      {"AssertionFault in RMxN.Print: printing threw: formatter broke",
       [&] { RMxN::Print(wr, f2x3, "", "", "", "", "", "", ThrowingFormatter, true); }},
  };
  int split_sites = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      c.call();
      ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
      // The code is taken from the fault itself, so the table need not change when a check moves.
      // The lines below then verify that code against the source.
      EXPECT_EQ(f.what(),
                "tarvex: " + std::string(c.text) + " (code " + std::to_string(f.code()) + ")");
      // The code names the line of the macro's name, with GCC and Clang alike, however the
      // check is split over lines.
      const std::vector<std::string> lines = SourceLines(f.module().generic_source);
      // These two assertions guard the index f.line() - 1 below. They also stop the test when the
      // source file could not be read, since the vector is then empty.
      ASSERT_GE(f.line(), 1u);
      ASSERT_LE(f.line(), lines.size());
      EXPECT_THAT(lines[f.line() - 1], ::testing::ContainsRegex("TARVEX_(CHECK|CONTAIN)"));
      // A line without a closing semicolon means the check's arguments run on to later lines.
      if (!lines[f.line() - 1].ends_with(";")) ++split_sites;
    }
  }
  // Enough of the sites above are split over lines to show a compiler that numbers them
  // differently.
  EXPECT_GE(split_sites, 3);
}

// Strings of their own, because the context reads as empty once the report is over and the test
// looks at it only afterwards.
std::string seen_operation;
std::string seen_detail;

[[noreturn]] void ContextRecordingHook(const ModuleId& module, std::uint32_t code) {
  const FaultContext context = CurrentFaultContext();
  seen_operation = context.operation;
  seen_detail = context.detail;
  throw Fault(module, code);
}

TEST(FaultReport, TheHookReadsTheContextOfItsReportOnly) {
  EXPECT_EQ(CurrentFaultContext().operation, "");
  const FaultHook previous = SetFaultHook(&ContextRecordingHook);
  std::vector<float> a(2);
  EXPECT_TRUE(
      Faults([&] { RN::Sub(a, std::vector<float>(5)); }, FaultKind::AssertionFault, RN::kModule));
  // Restored before the results are examined; the expectations below then read the context outside
  // any report.
  SetFaultHook(previous);
  EXPECT_EQ(seen_operation, "Sub");
  EXPECT_EQ(seen_detail, "lengths 2 and 5 differ");
  EXPECT_EQ(CurrentFaultContext().operation, "");
  EXPECT_EQ(CurrentFaultContext().detail, "");
  // A Fault made outside a report has no context to tell.
  EXPECT_STREQ(Fault(LRN::kModule, FaultCode(7, FaultKind::RangeFault)).what(),
               "tarvex: RangeFault in LRN (code 113)");
}

// The sample fault line of README.md: the first line that starts with "tarvex: ".
std::string ReadmeSample() {
  for (const std::string& line : SourceLines("README.md")) {
    if (line.starts_with("tarvex: ")) return line;
  }
  // An empty string stands for a README without a sample.
  return "";
}

// The README's sample is the LRN.Add of a vector of 3 elements and one of 4.
void ReadmeSampleCall() {
  std::vector<double> a(3);
  LRN::Add(a, std::vector<double>(4));
}

TEST(FaultReport, TheReadmeSampleIsWhatTheLibraryReports) {
  const std::string sample = ReadmeSample();
  ASSERT_FALSE(sample.empty()) << "README.md shows no fault line";
  try {
    ReadmeSampleCall();
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    // The whole line is compared, code included. The code holds the line of the check, so moving
    // the LRN.Add check within its source means updating the README as well.
    EXPECT_EQ(f.what(), sample) << "README.md's sample should read: " << f.what();
  }
}

TEST(FaultReportDeathTest, TheReadmeSampleIsTheDefaultHooksLine) {
  std::string pattern = "^";
  for (char c : ReadmeSample()) {
    // The sample is literal text, but EXPECT_DEATH takes a regular expression. Unescaped, the
    // parentheses around the code would form a group and match no parenthesis in the output.
    if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) pattern += '\\';
    pattern += c;
  }
  EXPECT_DEATH(
      {
        SetFaultHook(nullptr);
        ReadmeSampleCall();
      },
      pattern + testing::kAbortEnd);
}

// One report per failure: whatever the hook throws leaves the operation as it is, and no
// containment of the library takes it for an exception of its own to report.

struct HookError {  // deliberately not a std::exception
  // Tells the hook's exception from one thrown by a draw: the hook stores a real module here,
  // HookErrorSource stores null.
  const ModuleId* module;
  std::uint32_t code;
};

std::atomic<int> foreign_hook_calls{0};

[[noreturn]] void ForeignThrowingHook(const ModuleId& module, std::uint32_t code) {
  ++foreign_hook_calls;
  throw HookError{&module, code};
}

// Whose draws throw a HookError of its own: not the hook's, so it is reported.
class HookErrorSource final : public RandomSource {
 public:
  // Has the hook's own exception type, so a containment cannot decide by type alone which
  // exception to let through. If this one escaped unreported, its null module would fail the
  // comparison in the test below.
  float UniformReal() override { throw HookError{nullptr, 0}; }
  double UniformLongReal() override { throw HookError{nullptr, 0}; }
  float GaussianReal() override { throw HookError{nullptr, 0}; }
  double GaussianLongReal() override { throw HookError{nullptr, 0}; }
};

TEST(FaultReportedOnce, WhateverTheHookThrows) {
  const std::vector<float> f40(40, 0.1f);
  const std::vector<double> d40(40, 0.1);
  const MatrixView<const float> f2x20(f40.data(), 2, 20);
  const MatrixView<const double> d2x20(d40.data(), 2, 20);
  std::vector<float> f2(2);
  std::vector<double> d2(2);
  testing::FaultingSource faulting;
  HookErrorSource throwing;
  testing::Log log;
  testing::RecordingWriter wr(log);
  struct Case {
    std::string_view name;
    std::function<void()> call;
    const ModuleId* module;
    FaultKind kind;
  };
  // The allocation that fails is the first in ToText: a nested containment meets the hook's
  // exception on its way out.
  const auto failing_allocation = [](auto to_text) {
    // Copies to_text, because the parameter is gone by the time the returned closure runs. What
    // to_text itself captures by reference lives as long as the test.
    return [to_text] {
      // Set right before the call, so that building the table or the trace message cannot use up
      // the failure meant for ToText.
      testing::fail_next_allocation = true;
      to_text();
    };
  };
  const Case cases[] = {
      {"RN.ToText", failing_allocation([&] { RN::ToText(f40); }), &RN::kModule,
       FaultKind::AssertionFault},
      {"LRN.ToText", failing_allocation([&] { LRN::ToText(d40); }), &LRN::kModule,
       FaultKind::AssertionFault},
      {"RMxN.ToText", failing_allocation([&] { RMxN::ToText(f2x20); }), &RMxN::kModule,
       FaultKind::AssertionFault},
      {"LRMxN.ToText", failing_allocation([&] { LRMxN::ToText(d2x20); }), &LRMxN::kModule,
       FaultKind::AssertionFault},
      // A check that fails inside a containment: the draw's own fault, reported for RN.Get.
      {"RN.URandom, faulting draw", [&] { RN::URandom(f2, faulting, 0.0, 1.0); }, &RN::kModule,
       FaultKind::SubscriptFault},
      {"LRN.NRandom, faulting draw", [&] { LRN::NRandom(d2, faulting, 0.0, 1.0); }, &RN::kModule,
       FaultKind::SubscriptFault},
      {"LRN.URandom, draw throwing", [&] { LRN::URandom(d2, throwing, 0.0, 1.0); }, &LRN::kModule,
       FaultKind::AssertionFault},
      {"RMxN.Print, formatter throwing",
       [&] { RMxN::Print(wr, f2x20, "", "", "", "", "", "", ThrowingFormatter, true); },
       &RMxN::kModule, FaultKind::AssertionFault},
  };
  const FaultHook previous = SetFaultHook(&ForeignThrowingHook);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is counted from 0, so the expectation after the call applies to that case alone.
    foreign_hook_calls = 0;
    try {
      c.call();
      ADD_FAILURE() << "no fault";
    } catch (const HookError& e) {
      // The module and kind must be those of the first failure. For the faulting draw in
      // LRN.NRandom that is RN, whose check failed, and not LRN, whose operation was running.
      EXPECT_EQ(e.module, c.module);
      EXPECT_EQ(FaultKindOf(e.code), c.kind);
    } catch (...) {
      ADD_FAILURE() << "the hook's exception was replaced";
    }
    // A containment that took the hook's exception for a new failure would report again and bring
    // the count to 2.
    EXPECT_EQ(foreign_hook_calls, 1);
  }
  SetFaultHook(previous);
  // A flag still set would mean that the requested failure never happened, and it would strike
  // some later allocation instead.
  EXPECT_FALSE(testing::fail_next_allocation);
}

}  // namespace
}  // namespace tarvex
