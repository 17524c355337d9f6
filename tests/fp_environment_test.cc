// Every operation computes in the IEEE default floating-point environment whatever its caller
// set, and the caller's environment is intact after it returns, inside the fault hook and after
// an exception leaves.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "every_operation.h"
#include "print_support.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/rmxn.h"
#include "tarvex/rn.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::Bits;

#if defined(__x86_64__)
// MXCSR flush-to-zero and denormals-are-zero, as -ffast-math sets them at start-up.
constexpr unsigned kFlushBits = 0x8040;
unsigned FlushBits() { return _mm_getcsr() & kFlushBits; }
void SetFlushBits(unsigned bits) { _mm_setcsr((_mm_getcsr() & ~kFlushBits) | bits); }
// MXCSR's rounding mode, as an FE_ value: fegetround reads the x87 unit's, which the library
// leaves alone.
int Rounding() { return static_cast<int>(_mm_getcsr() >> 3 & 0xC00); }
#elif defined(__aarch64__)
// FPCR flush-to-zero (24), as -ffast-math sets it at start-up, and default NaN (25).
constexpr unsigned kFlushBits = (1u << 24) | (1u << 25);
std::uint64_t Fpcr() {
  std::uint64_t fpcr;
  asm volatile("mrs %0, fpcr" : "=r"(fpcr));
  return fpcr;
}
unsigned FlushBits() { return static_cast<unsigned>(Fpcr() & kFlushBits); }
void SetFlushBits(unsigned bits) {
  const std::uint64_t fpcr = (Fpcr() & ~std::uint64_t{kFlushBits}) | bits;
  asm volatile("msr fpcr, %0" : : "r"(fpcr));
}
int Rounding() { return std::fegetround(); }
#else
constexpr unsigned kFlushBits = 0;
unsigned FlushBits() { return 0; }
void SetFlushBits(unsigned) {}
int Rounding() { return std::fegetround(); }
#endif

struct Environment {
  int rounding;
  unsigned flush;
  bool operator==(const Environment&) const = default;
};

Environment Current() { return {Rounding(), FlushBits()}; }

// Every rounding mode but the default, and each flush bit alone and all with a rounding mode.
std::vector<Environment> CallerEnvironments() {
  std::vector<Environment> environments = {{FE_UPWARD, 0}, {FE_DOWNWARD, 0}, {FE_TOWARDZERO, 0}};
  for (unsigned bits = kFlushBits; bits != 0; bits &= bits - 1) {
    environments.push_back({FE_TONEAREST, bits & -bits});
  }
  if (kFlushBits != 0) environments.push_back({FE_DOWNWARD, kFlushBits});
  return environments;
}

std::string Name(const Environment& e) {
  const char* mode = e.rounding == FE_UPWARD       ? "upward"
                     : e.rounding == FE_DOWNWARD   ? "downward"
                     : e.rounding == FE_TOWARDZERO ? "toward zero"
                                                   : "to nearest";
  char flush[32];
  std::snprintf(flush, sizeof flush, ", flush bits %#x", e.flush);
  return mode + std::string(e.flush != 0 ? flush : "");
}

// Puts the caller's environment in force for its lifetime.
class InEnvironment {
 public:
  explicit InEnvironment(const Environment& e) {
    std::fesetround(e.rounding);
    SetFlushBits(e.flush);
  }
  ~InEnvironment() {
    std::fesetround(FE_TONEAREST);
    SetFlushBits(0);
  }
};

// Sums that each of the caller's environments rounds, flushes or makes a NaN of differently
// from the default.
std::vector<std::uint64_t> Witness() {
  volatile double one = 1.0;
  volatile double tiny = 0x1p-60;
  volatile double subnormal = 0x1p-1070;
  volatile double nan = testing::PayloadNaN<double>();
  return {Bits(one + tiny), Bits(-one - tiny), Bits(one - tiny), Bits(subnormal + subnormal),
          Bits(nan + one)};
}

template <class Instances>
class FpEnvironment : public ::testing::Test {};
TYPED_TEST_SUITE(FpEnvironment, testing::BothPrecisions, testing::FirstInstanceName);

TYPED_TEST(FpEnvironment, EveryOperationGivesTheBitsOfTheDefault) {
  using V = typename TypeParam::first_type;
  using M = typename TypeParam::second_type;
  const testing::OperandSizes sizes{7, 3, 4, 3, 4, 4};
  const std::vector<std::uint64_t> default_witness = Witness();
  for (const auto& operation : testing::EveryOperation<V, M>()) {
    SCOPED_TRACE(operation.name);
    testing::Operands<V, M> reference(sizes);
    operation.run(reference);
    for (const Environment& environment : CallerEnvironments()) {
      SCOPED_TRACE(Name(environment));
      testing::Operands<V, M> operands(sizes);
      std::vector<std::uint64_t> witness;
      Environment after{};
      {
        const InEnvironment in(environment);
        witness = Witness();
        operation.run(operands);
        after = Current();
      }
      ASSERT_NE(witness, default_witness) << "the environment was not set";
      EXPECT_EQ(after, environment);
      EXPECT_EQ(testing::Outcome(operands), testing::Outcome(reference));
    }
  }
}

// Records the environment each callback of an operation runs in.
class EnvironmentRecorder final : public RandomSource, public Writer {
 public:
  float UniformReal() override { return Record(0.5f); }
  double UniformLongReal() override { return Record(0.5); }
  float GaussianReal() override { return Record(0.5f); }
  double GaussianLongReal() override { return Record(0.5); }
  void PutText(std::string_view) override { Record(0); }

  template <class T>
  T Record(T value) {
    seen.push_back(Current());
    return value;
  }

  std::vector<Environment> seen;
};

// While an operation runs, every control bit is the default's, seen from its callbacks: also
// those that change none of its results (AArch64's default-NaN bit, whose NaN is the one every
// computed NaN is anyway).
TEST(FpEnvironmentInside, CallbacksRunInTheDefaultEnvironment) {
  std::vector<float> f(3);
  std::vector<double> d(3);
  const MatrixView m(d, 1, 3);
  for (const Environment& environment : CallerEnvironments()) {
    SCOPED_TRACE(Name(environment));
    EnvironmentRecorder recorder;
    {
      const InEnvironment in(environment);
      RN::URandom(f, recorder, 0.0, 1.0);
      LRN::NRandom(d, recorder, 0.0, 1.0);
      RN::Print(recorder, f, "(", " ", ")",
                [&recorder](float e) { return recorder.Record(std::to_string(e)); });
      LRMxN::Print(recorder, m, LRMxN::PrintOptions{});
      EXPECT_EQ(Current(), environment);
    }
    ASSERT_GT(recorder.seen.size(), 2 * f.size());
    for (const Environment& seen : recorder.seen) EXPECT_EQ(seen, (Environment{FE_TONEAREST, 0}));
  }
}

Environment seen_by_hook{};

[[noreturn]] void EnvironmentRecordingHook(const ModuleId& module, std::uint32_t code) {
  seen_by_hook = Current();
  throw Fault(module, code);
}

TEST(FpEnvironmentExits, TheHookAndTheCallerAfterAnExceptionSeeTheCallersEnvironment) {
  const FaultHook previous = SetFaultHook(&EnvironmentRecordingHook);
  std::vector<double> a(3);
  const std::vector<double> b(4);
  const std::vector<float> f(3, 0.5f);
  testing::FaultingSource faulting;
  for (const Environment& environment : CallerEnvironments()) {
    SCOPED_TRACE(Name(environment));
    struct Exit {
      const char* name;
      Environment in_hook;
      Environment after;
    };
    std::vector<Exit> exits;
    {
      const InEnvironment in(environment);
      seen_by_hook = {};
      EXPECT_THROW(LRN::Add(a, b), Fault);
      exits.push_back({"a failed check", seen_by_hook, Current()});
      seen_by_hook = {};
      EXPECT_THROW(LRN::URandom(a, faulting, 0.0, 1.0), Fault);
      exits.push_back({"a failed check inside a draw", seen_by_hook, Current()});
      testing::Log log;
      testing::RecordingWriter failing(log, 2);
      EXPECT_THROW(RN::Print(failing, f, "(", " ", ")", FormatElement), WriterFailure);
      exits.push_back({"a writer failure", environment, Current()});
    }
    for (const Exit& exit : exits) {
      SCOPED_TRACE(exit.name);
      EXPECT_EQ(exit.in_hook, environment);
      EXPECT_EQ(exit.after, environment);
    }
  }
  SetFaultHook(previous);
  EXPECT_EQ(Current(), (Environment{FE_TONEAREST, 0}));
}

}  // namespace
}  // namespace tarvex
