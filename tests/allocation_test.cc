// SPDX-License-Identifier: MIT
// No operation that computes allocates on a call, whatever the sizes: every operation of every
// instance but ToText and aligned matrix Print, from one element to a million, counted at
// operator new and, where the allocator can be watched, at malloc. And a thread that cannot
// allocate the workspace it would keep computes the same bits without it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "address_sanitizer.h"
#include "allocation_control.h"
#include "every_operation.h"
#include "tarvex/fault.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/rmxn.h"
#include "tarvex/rn.h"
#include "tarvex/threads.h"

namespace {
std::atomic<long> malloc_calls{0};
}  // namespace

#if defined(TARVEX_TEST_SANITIZED)
// The sanitizer owns malloc; its hooks see every allocation. Declared here: GCC installs no
// header for the sanitizers' allocator interface.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
namespace {
void CountMalloc(const volatile void*, std::size_t) { ++malloc_calls; }
void IgnoreFree(const volatile void*) {}
const int hooks_installed = __sanitizer_install_malloc_and_free_hooks(&CountMalloc, &IgnoreFree);
}  // namespace
#elif defined(__GLIBC__)
// glibc's own entry points, under the names a program may replace.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

// A thread that refuses allocations is refused here too: glibc's own allocations for it
// (the destructors of its thread_local objects, say) fail as they would with no memory left.
void* malloc(std::size_t size) {
  ++malloc_calls;
  return tarvex::testing::Refused() ? nullptr : __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  ++malloc_calls;
  return tarvex::testing::Refused() ? nullptr : __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  ++malloc_calls;
  return tarvex::testing::Refused() ? nullptr : __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  ++malloc_calls;
  return tarvex::testing::Refused() ? nullptr : __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** p, std::size_t alignment, std::size_t size) {
  *p = memalign(alignment, size);
  return *p != nullptr ? 0 : ENOMEM;
}
void free(void* p) { __libc_free(p); }
}
#endif

namespace tarvex {
namespace {

// Kernels that keep a workspace show it at the sizes past their blocks: a long vector, a
// million-element matrix in every shape the products and the elimination treat differently,
// and one over 16 MiB in either precision, which MapRow reads in long strips. The
// elimination's cost is cubic, so its big cases are tall and wide rather than square.
const testing::OperandSizes kSizes[] = {
    {1, 1, 1, 1, 1, 1},          {1000000, 1000, 1000, 1, 2, 500000}, {1, 1, 1000, 1000, 500000, 2},
    {1, 1000, 1, 1000, 1000, 1}, {200, 200, 200, 200, 200, 200},      {1, 2100, 2100, 1, 1, 1},
};

template <class Instances>
class Allocation : public ::testing::Test {};
TYPED_TEST_SUITE(Allocation, testing::BothPrecisions, testing::FirstInstanceName);

// A thread's first large product allocates the workspace it keeps for later ones, so each
// operation runs once before it is counted. On one thread: every worker keeps a workspace of its
// own too, allocated at its first part, and which worker gets a part varies from call to call.
TYPED_TEST(Allocation, NoOperationAllocates) {
  using V = typename TypeParam::first_type;
  using M = typename TypeParam::second_type;
  const unsigned threads = SetThreadCount(1);
  for (const testing::OperandSizes& sizes : kSizes) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<std::size_t>{
        sizes.length, sizes.rows, sizes.inner, sizes.cols, sizes.t_rows, sizes.t_cols}));
    testing::Operands<V, M> operands(sizes);
    for (const auto& operation : testing::EveryOperation<V, M>()) {
      operation.run(operands);
      const long news = testing::operator_new_calls;
      const long mallocs = malloc_calls;
      operation.run(operands);
      EXPECT_EQ(testing::operator_new_calls - news, 0) << operation.name;
      EXPECT_EQ(malloc_calls - mallocs, 0) << operation.name;
    }
  }
  SetThreadCount(threads);
}

// How a new thread is kept from memory while it runs its first operation: its first allocation
// fails (the workspace's, if the operation asks for one), or every allocation it makes, glibc's
// own for the thread included where this binary replaces malloc (registering the destructor of
// a thread_local object allocates, and glibc ends the process when that fails).
struct Refusal {
  const char* name;
  void (*begin)();
  bool (*end)();  // whether an allocation was refused
};
const Refusal kRefusals[] = {
    {"its first allocation", [] { testing::fail_next_allocation = true; },
     [] { return !testing::fail_next_allocation.exchange(false); }},
    {"every allocation",
     [] {
       testing::refused_allocations = 0;
       testing::refuse_this_threads_allocations = true;
     },
     [] {
       testing::refuse_this_threads_allocations = false;
       return testing::refused_allocations.exchange(0) != 0;
     }},
};

// A thread whose per-thread workspace cannot be allocated computes what one that has it does,
// bit for bit, and reports no fault: the products, MapRow's long strips and the elimination
// fall back to their paths that need none. Each operation runs on a new thread, where the
// first allocation is the workspace's, if the operation wants one.
TYPED_TEST(Allocation, WithoutItsWorkspaceAThreadComputesTheSameBits) {
  using V = typename TypeParam::first_type;
  using M = typename TypeParam::second_type;
  const unsigned threads = SetThreadCount(1);
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.name);
    std::set<std::string_view> refused;
    for (const testing::OperandSizes& sizes : kSizes) {
      SCOPED_TRACE(::testing::PrintToString(std::vector<std::size_t>{
          sizes.length, sizes.rows, sizes.inner, sizes.cols, sizes.t_rows, sizes.t_cols}));
      // Every operation in turn on both sets of operands, each starting from the same bits.
      testing::Operands<V, M> expected(sizes);
      testing::Operands<V, M> actual(sizes);
      for (const auto& operation : testing::EveryOperation<V, M>()) {
        operation.run(expected);
        std::thread([&] {
          refusal.begin();
          operation.run(actual);
          if (refusal.end()) refused.insert(operation.name);
        }).join();
        ASSERT_TRUE(testing::SameOutcome(actual, expected)) << operation.name;
      }
    }
    for (const std::string_view name : {"M.Mul", "M.MapRow", "M.Triangularize"}) {
      EXPECT_TRUE(refused.contains(name)) << name << " never asked for a workspace";
    }
  }
  SetThreadCount(threads);
}

// A hook whose exception needs no memory of the heap (Fault's text does).
[[noreturn]] void ThrowKind(const ModuleId&, std::uint32_t code) { throw FaultKindOf(code); }

// A thread's first fault, made while no allocation succeeds, reaches its caller as the
// exception the hook threw: holding that exception for the thread takes no memory.
TEST(AllocationFaults, AThreadsFirstFaultWithNoMemoryIsTheHooksException) {
  const FaultHook previous = SetFaultHook(&ThrowKind);
  std::vector<double> m(6), r(4);
  bool thrown = false;
  FaultKind caught = FaultKind::RangeFault;
  std::thread([&] {
    testing::refuse_this_threads_allocations = true;
    try {
      LRMxN::Mul(MatrixView<const double>(m, 2, 3), MatrixView<const double>(m, 2, 3),
                 MatrixView<double>(r, 2, 2));  // the inner sizes differ
    } catch (FaultKind kind) {
      thrown = true;
      caught = kind;
    }
    testing::refuse_this_threads_allocations = false;
  }).join();
  SetFaultHook(previous);
  EXPECT_TRUE(thrown);
  EXPECT_EQ(caught, FaultKind::AssertionFault);
}

// The counters see allocations at all: ToText makes a text.
TEST(AllocationCounters, CountAnAllocation) {
  const long news = testing::operator_new_calls;
  const long mallocs = malloc_calls;
  const std::string text = LRN::ToText(std::vector<double>(10, 1.0 / 3));
  EXPECT_GT(testing::operator_new_calls - news, 0);
#if defined(TARVEX_TEST_SANITIZED) || defined(__GLIBC__)
  EXPECT_GT(malloc_calls - mallocs, 0);
#endif
}

}  // namespace
}  // namespace tarvex
