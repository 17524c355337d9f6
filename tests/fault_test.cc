// The fault protocol: codes, hooks, the default hook, and instance identity.
#include <gmock/gmock.h>
#include <sys/mman.h>

#include <atomic>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "tarvex/lrn.h"
#include "tarvex/rmxn.h"
#include "tarvex/rn.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::Faults;

TEST(FaultCode, KindSitsInTheLowFourBits) {
  const std::uint32_t code = FaultCode(123, FaultKind::SubscriptFault);
  EXPECT_EQ(code, 123u * 16u + 2u);
  EXPECT_EQ(FaultKindOf(code), FaultKind::SubscriptFault);
  EXPECT_EQ(FaultLineOf(code), 123u);
}

TEST(FaultIdentity, EachInstanceHasItsOwnModule) {
  EXPECT_EQ(RN::kModule.instance, "RN");
  EXPECT_EQ(LRN::kModule.instance, "LRN");
  EXPECT_NE(RN::kModule.source, LRN::kModule.source);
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
    EXPECT_EQ(&f.module(), &RN::kModule);
  }
  try {
    LRN::Add(la, std::vector<double>(3));
  } catch (const Fault& f) {
    double_code = f.code();
    EXPECT_EQ(&f.module(), &LRN::kModule);
    EXPECT_NE(std::strstr(f.what(), "AssertionFault in LRN at src/vector_n-inl.h:"), nullptr)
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
  ADD_FAILURE() << "no fault";
  return 0;
}

TEST(FaultIdentity, TheMessageNamesTheLineOfTheCheck) {
  std::vector<double> a(2);
  try {
    LRN::Add(a, std::vector<double>(3));
    ADD_FAILURE() << "no fault";
  } catch (const Fault& f) {
    EXPECT_EQ(std::string(f.what()),
              "tarvex: AssertionFault in LRN at src/vector_n-inl.h:" + std::to_string(f.line()) +
                  " (instantiated in src/lrn.cc)");
  }
}

// Two failing checks of one kind: the one listed first reports.
TEST(FaultIdentity, ChecksOfOneKindRunInTheirOrder) {
  std::vector<float> storage(6);
  const MatrixView<float> m(storage, 2, 3);
  const std::uint32_t row_line = LineOfFault([&] { RMxN::Get(m, 2, 0); });
  const std::uint32_t column_line = LineOfFault([&] { RMxN::Get(m, 0, 3); });
  EXPECT_NE(row_line, column_line);
  EXPECT_EQ(LineOfFault([&] { RMxN::Get(m, 2, 3); }), row_line);

  std::vector<float> short_a(1);
  std::vector<float> short_r(1);
  std::vector<float> a(2);
  const std::uint32_t a_line =
      LineOfFault([&] { RMxN::MapRow(short_a, m, std::span(storage).first(3)); });
  EXPECT_NE(LineOfFault([&] { RMxN::MapRow(a, m, short_r); }), a_line);
  EXPECT_EQ(LineOfFault([&] { RMxN::MapRow(short_a, m, short_r); }), a_line);
}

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

std::atomic<int> recorded_calls{0};
std::atomic<std::uint32_t> recorded_code{0};
const ModuleId* recorded_module = nullptr;

[[noreturn]] void RecordingHook(const ModuleId& module, std::uint32_t code) {
  ++recorded_calls;
  recorded_code = code;
  recorded_module = &module;
  throw Fault(module, code);
}

TEST(FaultHookTest, SetFaultHookReturnsThePreviousHook) {
  const FaultHook previous = SetFaultHook(&RecordingHook);
  EXPECT_EQ(previous, &ThrowingFaultHook);
  std::vector<double> a(1);
  EXPECT_TRUE(Faults([&] { LRN::Get(a, 1); }, FaultKind::SubscriptFault, LRN::kModule));
  EXPECT_EQ(recorded_calls, 1);
  EXPECT_EQ(recorded_module, &LRN::kModule);
  EXPECT_EQ(FaultKindOf(recorded_code), FaultKind::SubscriptFault);
  EXPECT_EQ(SetFaultHook(previous), &RecordingHook);
}

TEST(FaultHookTest, NullRestoresTheAbortingDefault) {
  const FaultHook previous = SetFaultHook(nullptr);
  EXPECT_EQ(SetFaultHook(previous), &AbortingFaultHook);
}

void ReturningHook(const ModuleId&, std::uint32_t) {}

TEST(FaultHookDeathTest, DefaultHookNamesTheInstanceKindAndLineThenAborts) {
  EXPECT_DEATH(
      {
        SetFaultHook(nullptr);
        std::vector<float> a(1);
        RN::Set(a, 5, 1.0);
      },
      "SubscriptFault in RN at src/vector_n-inl.h:[0-9]+ \\(instantiated in src/rn.cc\\)");
}

TEST(FaultHookDeathTest, AHookThatReturnsDoesNotResumeTheOperation) {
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
  void* block = mmap(nullptr, kCount * sizeof(float), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(block, MAP_FAILED);
  const std::span<float> huge(static_cast<float*>(block), kCount);
  std::vector<float> small(1);
  EXPECT_TRUE(Faults([&] { RN::Dim(huge); }, FaultKind::RangeFault, RN::kModule));
  EXPECT_TRUE(Faults([&] { RN::Fill(huge, 1.0); }, FaultKind::RangeFault, RN::kModule));
  EXPECT_TRUE(Faults([&] { RN::Add(small, huge); }, FaultKind::RangeFault, RN::kModule));
  EXPECT_TRUE(Faults([&] { RN::Norm(huge); }, FaultKind::RangeFault, RN::kModule));
  EXPECT_EQ(small[0], 0.0f);
  // The longest length the interface can describe is accepted.
  EXPECT_EQ(RN::Dim(huge.first(kCount - 1)), 0xFFFFFFFFu);
  munmap(block, kCount * sizeof(float));
}

}  // namespace
}  // namespace tarvex
