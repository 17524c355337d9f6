// SPDX-License-Identifier: MIT
// Every operation computes in the IEEE default floating-point environment whatever its caller
// set, and the caller's environment is intact after it returns, inside the fault hook and after
// an exception leaves. A DefaultFpEnvironment scope sets that environment once for a run of
// calls and gives the caller's back when it ends.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cfenv>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "every_operation.h"
#include "print_support.h"
#include "tarvex/fp_scope.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/rmxn.h"
#include "tarvex/rn.h"
#include "tarvex/tarvex.h"
#include "tarvex/threads.h"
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
  // Goes back to the fixed default, not to a saved state, so instances must not be nested and must
  // start from the default environment.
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
    // The reference result is computed before any InEnvironment exists, hence in the default
    // environment.
    operation.run(reference);
    for (const Environment& environment : CallerEnvironments()) {
      SCOPED_TRACE(Name(environment));
      testing::Operands<V, M> operands(sizes);
      std::vector<std::uint64_t> witness;
      Environment after{};
      {
        // The scope ends before the assertions, so Outcome and the comparisons run in the default
        // environment again; the state after the operation must therefore be read inside it.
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

// Carries the environment out of the hook, which leaves by throwing and so cannot return it.
Environment seen_by_hook{};

[[noreturn]] void EnvironmentRecordingHook(const ModuleId& module, std::uint32_t code) {
  seen_by_hook = Current();
  throw Fault(module, code);
}

TEST(FpEnvironmentExits, TheHookAndTheCallerAfterAnExceptionSeeTheCallersEnvironment) {
  const FaultHook previous = SetFaultHook(&EnvironmentRecordingHook);
  // The lengths 3 and 4 differ, which is what makes Add fail its check.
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
    // Exits are collected here and compared only once the default environment is back.
    std::vector<Exit> exits;
    {
      const InEnvironment in(environment);
      seen_by_hook = {};
      EXPECT_THROW(LRN::Add(a, b), Fault);
      exits.push_back({"a failed check", seen_by_hook, Current()});
      // Wipes what the Add case recorded, so it cannot pass for a record of this exit.
      seen_by_hook = {};
      EXPECT_THROW(LRN::URandom(a, faulting, 0.0, 1.0), Fault);
      exits.push_back({"a failed check inside a draw", seen_by_hook, Current()});
      testing::Log log;
      testing::RecordingWriter failing(log, 2);
      EXPECT_THROW(RN::Print(failing, f, "(", " ", ")", FormatElement), WriterFailure);
      // No hook record is taken for this exit: the expected environment fills in_hook, so that
      // comparison holds by construction and only the state after the exception is tested.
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

constexpr Environment kDefault{FE_TONEAREST, 0};
const testing::OperandSizes kSizes{7, 3, 4, 3, 4, 4};

// What each operation gives on fresh operands in the default environment.
template <class V, class M>
std::vector<std::vector<std::uint64_t>> DefaultOutcomes(
    const std::vector<testing::Operation<V, M>>& operations) {
  std::vector<std::vector<std::uint64_t>> outcomes;
  for (const auto& operation : operations) {
    testing::Operands<V, M> operands(kSizes);
    operation.run(operands);
    outcomes.push_back(testing::Outcome(operands));
  }
  return outcomes;
}

// Witness's sums as the library's Add makes them now: each of the caller's environments changes
// one of them, unless the call computes in the default environment.
std::vector<std::uint64_t> LibrarySums() {
  std::vector<double> a = {1.0, -1.0, 1.0, 0x1p-1070};
  const std::vector<double> b = {0x1p-60, -0x1p-60, -0x1p-60, 0x1p-1070};
  LRN::Add(a, b);
  return {Bits(a[0]), Bits(a[1]), Bits(a[2]), Bits(a[3])};
}

TYPED_TEST(FpEnvironment, InsideAScopeEveryOperationGivesTheBitsOfTheDefault) {
  using V = typename TypeParam::first_type;
  using M = typename TypeParam::second_type;
  const std::vector<std::uint64_t> default_witness = Witness();
  const auto operations = testing::EveryOperation<V, M>();
  const auto references = DefaultOutcomes(operations);
  for (const Environment& environment : CallerEnvironments()) {
    SCOPED_TRACE(Name(environment));
    const InEnvironment in(environment);
    ASSERT_NE(Witness(), default_witness) << "the caller's environment was not set";
    {
      const DefaultFpEnvironment in_default;
      EXPECT_EQ(Witness(), default_witness);
      for (std::size_t i = 0; i < operations.size(); ++i) {
        SCOPED_TRACE(operations[i].name);
        testing::Operands<V, M> operands(kSizes);
        operations[i].run(operands);
        EXPECT_EQ(testing::Outcome(operands), references[i]);
      }
      EXPECT_EQ(Current(), kDefault);
    }
    EXPECT_EQ(Current(), environment);
  }
}

// However a scope ends, the caller has every setting back, and later calls switch from it
// again: after a plain end, after an inner scope ends (the outer one still in force), and when
// an exception, the library's fault or one of the caller's, unwinds through it.
TEST(FpScopeExits, TheCallersEnvironmentIsBack) {
  const std::vector<std::uint64_t> default_sums = LibrarySums();
  const FaultHook previous = SetFaultHook(&ThrowingFaultHook);
  const std::vector<double> four(4);
  struct Exit {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Exit> exits = {
      {"the end of the scope", [] { const DefaultFpEnvironment in_default; }},
      {"a fault inside the scope",
       [&] {
         const DefaultFpEnvironment in_default;
         std::vector<double> a(3);
         LRN::Add(a, four);
       }},
      {"the caller's exception",
       [] {
         const DefaultFpEnvironment in_default;
         throw std::runtime_error("the caller's");
       }},
      {"the end of an inner and of an outer scope",
       [&] {
         const DefaultFpEnvironment outer;
         {
           const DefaultFpEnvironment inner;
           EXPECT_EQ(Current(), kDefault);
         }
         EXPECT_EQ(Current(), kDefault) << "the inner scope ended the outer one";
       }},
      {"an exception through two scopes",
       [] {
         const DefaultFpEnvironment outer;
         const DefaultFpEnvironment inner;
         throw std::runtime_error("the caller's");
       }},
  };
  for (const Environment& environment : CallerEnvironments()) {
    SCOPED_TRACE(Name(environment));
    for (const Exit& exit : exits) {
      SCOPED_TRACE(exit.name);
      Environment after{};
      std::vector<std::uint64_t> sums_after;
      {
        const InEnvironment in(environment);
        try {
          exit.run();
        } catch (const std::exception&) {
        }
        after = Current();
        sums_after = LibrarySums();
      }
      EXPECT_EQ(after, environment);
      EXPECT_EQ(sums_after, default_sums) << "a call after the scope did not switch";
    }
  }
  SetFaultHook(previous);
  EXPECT_EQ(Current(), kDefault);
}

// The scope restores the caller's control settings, not its whole register: the exceptions
// raised before and inside the scope are still flagged after it.
TEST(FpScopeExits, StatusFlagsRaisedInsideTheScopeStay) {
  volatile double zero = 0.0;
  const InEnvironment in({FE_UPWARD, kFlushBits});
  std::feclearexcept(FE_ALL_EXCEPT);
  {
    volatile double huge = 0x1p1000;
    huge = huge * huge;  // overflow, before the scope
    const DefaultFpEnvironment in_default;
    EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
    volatile double infinite = 1.0 / zero;  // division by zero, inside it
    (void)infinite;
  }
  EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
  EXPECT_NE(std::fetestexcept(FE_DIVBYZERO), 0);
  std::feclearexcept(FE_ALL_EXCEPT);
}

// Every operation, in each of the caller's environments in turn, gives the bits it has in the
// default one, and leaves the caller's environment as it found it.
void ExpectEachEnvironmentSwitchedTo(const std::vector<testing::Operation<RN, RMxN>>& operations,
                                     const std::vector<std::vector<std::uint64_t>>& references) {
  for (const Environment& environment : CallerEnvironments()) {
    SCOPED_TRACE(Name(environment));
    for (std::size_t i = 0; i < operations.size(); ++i) {
      SCOPED_TRACE(operations[i].name);
      testing::Operands<RN, RMxN> operands(kSizes);  // made in the default environment
      Environment after{};
      {
        const InEnvironment in(environment);
        operations[i].run(operands);
        after = Current();
      }
      EXPECT_EQ(after, environment);
      EXPECT_EQ(testing::Outcome(operands), references[i]);
    }
  }
}

// A scope belongs to its thread: another thread's calls, made while it is open, still switch to
// the default environment and back in theirs.
TEST(FpScopeThreads, AScopeOnOneThreadLeavesAnotherThreadsCallsAlone) {
  const auto operations = testing::EveryOperation<RN, RMxN>();
  const auto references = DefaultOutcomes(operations);
  std::promise<void> scope_open, other_done;
  std::thread scope_owner([&] {
    const DefaultFpEnvironment in_default;
    scope_open.set_value();
    other_done.get_future().wait();
  });
  scope_open.get_future().wait();
  ExpectEachEnvironmentSwitchedTo(operations, references);
  other_done.set_value();
  scope_owner.join();
}

// A thread that runs the tasks given to it one at a time, the giver waiting for each, so that
// two threads' scopes can begin and end in a chosen order.
class TaskThread {
 public:
  TaskThread() : thread_([this] { Serve(); }) {}
  ~TaskThread() {
    Run(nullptr);
    thread_.join();
  }
  TaskThread(const TaskThread&) = delete;
  TaskThread& operator=(const TaskThread&) = delete;

  // Runs `task` on the thread (ends it when empty) and returns when it is done.
  void Run(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    task_ = std::move(task);
    pending_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !pending_; });
  }

 private:
  void Serve() {
    for (bool open = true; open;) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return pending_; });
      open = static_cast<bool>(task_);
      if (open) task_();
      pending_ = false;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> task_;
  bool pending_ = false;
  std::thread thread_;
};

// While one thread alone has a scope open, its calls know it without a lookup of the thread's
// own state. Scopes of two threads that overlap, ending in either order, and a scope opened and
// closed on one thread: once its own scope has ended, each thread's calls switch to the default
// environment again, and a thread whose scope is still open keeps the default's bits.
TEST(FpScopeThreads, OverlappingScopesOnTwoThreadsEachEndForTheirThreadOnly) {
  const auto operations = testing::EveryOperation<RN, RMxN>();
  const auto references = DefaultOutcomes(operations);
  const auto in_scope_bits = [&] {
    for (std::size_t i = 0; i < operations.size(); ++i) {
      SCOPED_TRACE(operations[i].name);
      testing::Operands<RN, RMxN> operands(kSizes);
      operations[i].run(operands);
      EXPECT_EQ(testing::Outcome(operands), references[i]);
    }
  };
  const auto switched = [&] { ExpectEachEnvironmentSwitchedTo(operations, references); };
  {
    const DefaultFpEnvironment alone;
  }
  switched();
  for (const bool first_ends_first : {true, false}) {
    SCOPED_TRACE(first_ends_first ? "the first scope ends first" : "the second scope ends first");
    TaskThread first, second;
    std::optional<DefaultFpEnvironment> first_scope, second_scope;
    first.Run([&] { first_scope.emplace(); });
    first.Run(in_scope_bits);
    second.Run([&] { second_scope.emplace(); });
    TaskThread& ending = first_ends_first ? first : second;
    TaskThread& staying = first_ends_first ? second : first;
    auto& ending_scope = first_ends_first ? first_scope : second_scope;
    auto& staying_scope = first_ends_first ? second_scope : first_scope;
    ending.Run([&] { ending_scope.reset(); });
    ending.Run(switched);
    staying.Run(in_scope_bits);
    switched();
    staying.Run([&] { staying_scope.reset(); });
    staying.Run(switched);
  }
}

// A thread that ends with a scope still open (a C caller that never left it) leaves no trace
// a later thread could pass for: glibc gives a new thread the stack, and so the address, of one
// that ended, and that thread's calls still switch to the default environment and back.
TEST(FpScopeThreads, AThreadEndedInsideAScopeLeavesNoScopeToTheNextThreads) {
  const auto operations = testing::EveryOperation<RN, RMxN>();
  const auto references = DefaultOutcomes(operations);
  bool address_reused = false;
  for (int attempt = 0; attempt < 8 && !address_reused; ++attempt) {
    pthread_t ended{};
    std::thread([&] {
      ended = pthread_self();
      (void)tarvex_fp_scope_enter();
    }).join();
    std::thread([&] {
      address_reused = pthread_equal(pthread_self(), ended) != 0;
      ExpectEachEnvironmentSwitchedTo(operations, references);
    }).join();
  }
  if (!address_reused) std::printf("no thread got an ended one's address; checked anyway\n");
}

// A product large enough to be split among the library's workers, inside a scope entered with
// the caller's environment set: the calling thread's share and the workers' have the bits of
// one thread in the default environment.
TEST(FpScopeThreads, ASplitProductInsideAScopeHasTheBitsOfOneThread) {
  const testing::OperandSizes sizes{1, 256, 256, 256, 1, 1};
  testing::Operands<LRN, LRMxN> reference(sizes), operands(sizes);
  const unsigned previous = SetThreadCount(1);
  LRMxN::Mul(reference.M_(), reference.N_(), reference.R_());
  SetThreadCount(4);
  for (const Environment& environment : CallerEnvironments()) {
    SCOPED_TRACE(Name(environment));
    const InEnvironment in(environment);
    const DefaultFpEnvironment in_default;
    std::ranges::fill(operands.r, 1.0);
    LRMxN::Mul(operands.M_(), operands.N_(), operands.R_());
    EXPECT_TRUE(testing::SameOutcome(operands, reference));
  }
  SetThreadCount(previous);
}

// A build with the check (dev and Debug builds) aborts the first call that finds the environment
// changed inside a scope, rather than compute in it.
TEST(FpScopeCheckDeathTest, ACallAfterTheEnvironmentChangedInsideAScopeAborts) {
#if defined(TARVEX_CHECK_FP_SCOPE) || !defined(NDEBUG)
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<double> a = {1.0, 0x1p-60};
  const std::vector<double> b = {1.0, 1.0};
  EXPECT_DEATH(
      {
        const DefaultFpEnvironment in_default;
        std::fesetround(FE_UPWARD);
        (void)LRN::Dot(a, b);
      },
      "inside a DefaultFpEnvironment scope");
#else
  GTEST_SKIP() << "the library is built without the check";
#endif
}

// The C pair is the same scope: the default environment between the two calls, C and C++ calls
// inside it giving the default's bits, pairs nesting, and the caller's environment after.
TEST(FpScopeC, EnterAndLeaveAreTheScope) {
  const double a[] = {1.0, 0x1p-60, 0x1p-600};
  const double b[] = {1.0, 1.0, 0x1p-500};
  const double in_default = 1.0;  // 1 + 2^-60 + 2^-1100, rounded to nearest
  const std::vector<std::uint64_t> default_witness = Witness();
  for (const Environment& environment : CallerEnvironments()) {
    SCOPED_TRACE(Name(environment));
    Environment after{};
    {
      const InEnvironment in(environment);
      const tarvex_fp_scope outer = tarvex_fp_scope_enter();
      EXPECT_EQ(Witness(), default_witness);
      const tarvex_fp_scope inner = tarvex_fp_scope_enter();
      double dot = -1.0;
      EXPECT_EQ(tarvex_lrn_dot(a, 3, b, 3, &dot), TARVEX_OK);
      EXPECT_EQ(Bits(dot), Bits(in_default));
      tarvex_fp_scope_leave(inner);
      EXPECT_EQ(Current(), kDefault);
      EXPECT_EQ(Bits(LRN::Dot(a, b)), Bits(in_default));
      tarvex_fp_scope_leave(outer);
      after = Current();
    }
    EXPECT_EQ(after, environment);
  }
}

}  // namespace
}  // namespace tarvex
