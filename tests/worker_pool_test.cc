// SPDX-License-Identifier: MIT
// The workers in processes that cannot start threads, and in children of fork: each call still
// gives the bits it gives anywhere, on whatever threads there are, and a child exits cleanly.
// Each case runs in a child of fork, which reports by its exit status.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "address_sanitizer.h"
#include "allocation_control.h"
#include "matrix_test_support.h"
#include "tarvex/fp_scope.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/solver_long_real.h"
#include "tarvex/threads.h"
#include "test_support.h"
#include "thread_count_scope.h"

namespace tarvex {
namespace {

using testing::Bits;
using testing::Scattered;
using testing::ThreadCountScope;

// The operations that split their work, each at a size it splits among six threads, from the
// same operands every time; each returns what it wrote.
struct Operation {
  const char* name;
  std::function<std::vector<double>()> run;
};

std::vector<Operation> SplitOperations() {
  std::mt19937 engine(21);
  const auto m = std::make_shared<std::vector<double>>(Scattered<double>(1024 * 1024, engine));
  const auto v = std::make_shared<std::vector<double>>(Scattered<double>(1024, engine));
  const MatrixView<const double> square(*m, 1024, 1024);
  return {
      {"Mul",
       [=] {
         std::vector<double> r(96 * 1024);
         LRMxN::Mul(MatrixView<const double>(m->data(), 96, 1024), square,
                    MatrixView<double>(r, 96, 1024));
         return r;
       }},
      {"MapCol",
       [=] {
         std::vector<double> r(1024);
         LRMxN::MapCol(square, *v, r);
         return r;
       }},
      {"MapRow",
       [=] {
         std::vector<double> r(1024);
         LRMxN::MapRow(*v, square, r);
         return r;
       }},
      {"Triangularize",
       [=] {
         std::vector<double> a(m->begin(), m->begin() + 300 * 1024);
         LRMxN::Triangularize(MatrixView<double>(a, 300, 1024), false);
         return a;
       }},
      {"Solve",
       [=] {
         std::vector<double> ab(m->begin(), m->begin() + 500 * 520);
         const SolveStatus status = SolverLongReal::Solve(MatrixView<double>(ab, 500, 520));
         ab.push_back(static_cast<double>(status));
         return ab;
       }},
  };
}

std::vector<std::vector<double>> ResultsOf(const std::vector<Operation>& operations) {
  std::vector<std::vector<double>> results;
  for (const Operation& operation : operations) results.push_back(operation.run());
  return results;
}

// The threads of this process, as the kernel counts them.
int ThreadsOfThisProcess() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return -1;
}

// The bytes this process holds from malloc; 0 where the sanitizer's allocator, which
// mallinfo2 does not see, holds them (the leak check then sees what a child keeps).
std::size_t MemoryInUse() {
#if defined(TARVEX_TEST_SANITIZED)
  return 0;
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// Exit statuses of the children: 0 when every check held.
constexpr int kSkipped = 77;
constexpr int kNotTheBits = 1;
constexpr int kWrongThreads = 2;
constexpr int kNoLimit = 3;
constexpr int kThrew = 4;
constexpr int kKeptMemory = 5;
constexpr int kNothingRefused = 6;

// 0 if every operation gives `expected`, else kNotTheBits, after naming the first that did not.
int CheckBits(const std::vector<Operation>& operations,
              const std::vector<std::vector<double>>& expected) {
  for (std::size_t i = 0; i < operations.size(); ++i) {
    if (Bits(operations[i].run()) != Bits(expected[i])) {
      std::fprintf(stderr, "%s: not the bits of the parent\n", operations[i].name);
      return kNotTheBits;
    }
  }
  return 0;
}

// The wait status of a child of fork that runs `child`, which ends the child itself.
int StatusOfChild(const std::function<void()>& child) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child must never return into the test runner, which is its parent's copy.
    try {
      child();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "threw %s\n", e.what());
      _exit(kThrew);
    }
    _exit(127);  // not reached: the child ends itself
  }
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  return status;
}

// Which outcome a wait status says.
std::string Outcome(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// Limits this process to `more` threads beyond its own, through the limit on a user's
// processes. Root is not held to that limit, so as root the process first becomes a user
// nobody else is; any other user has processes of its own elsewhere, so only no more threads
// at all can be asked for.
bool LimitThreads(int more) {
  // The processes of the user the process runs as, itself among them, when they are known.
  rlim_t processes = 0;
  if (geteuid() == 0) {
    const uid_t unused = 0x7ff00000u + static_cast<uid_t>(getpid() % 0x10000);
    if (setresgid(unused, unused, unused) != 0 || setresuid(unused, unused, unused) != 0) {
      return false;
    }
    processes = 1;
  } else if (more != 0) {
    return false;
  }
  rlimit limit{};
  if (getrlimit(RLIMIT_NPROC, &limit) != 0) return false;
  limit.rlim_cur = processes == 0 ? 0 : processes + static_cast<rlim_t>(more);
  return setrlimit(RLIMIT_NPROC, &limit) == 0;
}

bool LiftThreadLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NPROC, &limit) != 0) return false;
  limit.rlim_cur = limit.rlim_max;
  return setrlimit(RLIMIT_NPROC, &limit) == 0;
}

// A process that may start no threads, or only some of those a call wants, runs each call on
// the threads there are with the bits of any other count; once threads can start, a call made
// a while later starts them. The workers are a fresh child's, which has none yet.
TEST(WorkerPool, CallsRunOnTheThreadsThatCanStart) {
  const std::vector<Operation> operations = SplitOperations();
  const std::vector<std::vector<double>> expected = ResultsOf(operations);
  struct Case {
    const char* name;
    int startable;  // threads that can start beyond the calling one
  };
  constexpr Case kCases[] = {{"no thread can start", 0}, {"two can start", 2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const int status = StatusOfChild([&] {
      const ThreadCountScope scope(6);
      if (!LimitThreads(c.startable)) _exit(geteuid() == 0 ? kNoLimit : kSkipped);
      if (const int bits = CheckBits(operations, expected)) _exit(bits);
      if (ThreadsOfThisProcess() != 1 + c.startable) {
        std::fprintf(stderr, "%d threads, not %d\n", ThreadsOfThisProcess(), 1 + c.startable);
        _exit(kWrongThreads);
      }
      if (!LiftThreadLimit()) _exit(kNoLimit);
      // Starts that failed are tried again after a delay, doubled with each failure to about a
      // second: calls made for a few seconds get the threads.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      do {
        if (const int bits = CheckBits(operations, expected)) _exit(bits);
      } while (ThreadsOfThisProcess() <= 1 + c.startable &&
               std::chrono::steady_clock::now() < until);
      if (ThreadsOfThisProcess() <= 1 + c.startable) {
        std::fprintf(stderr, "still %d threads once more can start\n", ThreadsOfThisProcess());
        _exit(kWrongThreads);
      }
      _exit(0);
    });
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipped) {
      std::printf("%s: skipped, only root can limit the threads exactly\n", c.name);
      continue;
    }
    EXPECT_EQ(Outcome(status), "exit 0");
  }
}

// A child of fork made after the workers started, also while another thread's call is using
// them, exits cleanly through exit() (as a return from main does), whether or not it called the
// library; it releases the memory its parent's other threads kept, and a call in it has the
// parent's bits, on workers of its own.
TEST(WorkerPool, ChildOfForkComputesAndExits) {
  const ThreadCountScope scope(4);
  const std::vector<Operation> operations = SplitOperations();
  const std::vector<std::vector<double>> expected = ResultsOf(operations);
  ASSERT_GT(ThreadsOfThisProcess(), 1) << "the workers have not started";
  struct Case {
    const char* name;
    bool calls_in_child;
    bool parent_busy;
  };
  constexpr Case kCases[] = {
      {"exit() with no call", false, false},
      {"calls, then exit()", true, false},
      {"forked during another thread's calls", true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Another thread of the parent, alive as it forks: calling all the time, or parked after a
    // product too small to split, which it formed in a workspace of its own (3.8 MB) that the
    // child, without that thread, releases.
    std::atomic<bool> stop{false};
    std::atomic<bool> parked{false};
    std::thread other([&] {
      if (c.parent_busy) {
        while (!stop.load()) operations[0].run();
        return;
      }
      {  // freed before the fork: of this thread's memory only its block is left to the child
        std::vector<double> r(64 * 64);
        LRMxN::Mul(MatrixView<const double>(expected[0].data(), 64, 64),
                   MatrixView<const double>(expected[0].data(), 64, 64),
                   MatrixView<double>(r, 64, 64));
      }
      parked.store(true);
      while (!stop.load()) std::this_thread::yield();
    });
    while (!c.parent_busy && !parked.load()) std::this_thread::yield();
    const std::size_t parents_memory = MemoryInUse();
    const int status = StatusOfChild([&] {
      int result = 0;
      constexpr std::size_t kWorkspace = std::size_t{7} << 19;  // a little less than 3.8 MB
      if (!c.parent_busy && parents_memory != 0 && MemoryInUse() + kWorkspace > parents_memory) {
        std::fprintf(stderr, "the child holds %zu bytes, its parent %zu\n", MemoryInUse(),
                     parents_memory);
        result = kKeptMemory;
      }
      if (result == 0 && c.calls_in_child) {
        result = CheckBits(operations, expected);
        if (result == 0 && ThreadsOfThisProcess() < 2) {
          std::fprintf(stderr, "the child computed on its calling thread alone\n");
          result = kWrongThreads;
        }
      }
      std::exit(result);
    });
    stop.store(true);
    other.join();
    EXPECT_EQ(Outcome(status), "exit 0");
  }
}

// Workers that find no memory for the blocks a thread keeps (the products' packing workspace,
// the elimination's record) compute their parts without them: every call gives the bits it
// gives with them, on several threads. The workers are a fresh child's, which start, and ask
// for their blocks, at its first call.
TEST(WorkerPool, WorkersWithoutTheirBlocksComputeTheSameBits) {
  const std::vector<Operation> operations = SplitOperations();
  const std::vector<std::vector<double>> expected = ResultsOf(operations);
  const int status = StatusOfChild([&] {
    const ThreadCountScope scope(6);
    testing::exempt_from_refusal = true;
    testing::refused_allocations = 0;
    testing::refuse_other_threads_allocations = true;
    int result = CheckBits(operations, expected);
    testing::refuse_other_threads_allocations = false;
    if (result == 0 && ThreadsOfThisProcess() < 2) {
      std::fprintf(stderr, "the child computed on its calling thread alone\n");
      result = kWrongThreads;
    }
    if (result == 0 && testing::refused_allocations == 0) {
      std::fprintf(stderr, "no worker asked for memory\n");
      result = kNothingRefused;
    }
    std::exit(result);
  });
  EXPECT_EQ(Outcome(status), "exit 0");
}

// A child of fork made while another thread of its parent had a DefaultFpEnvironment open:
// that thread is not the child's, and threads the child starts (which glibc may give the
// ended one's address) switch to the default environment as any thread outside a scope does.
TEST(WorkerPool, AChildsThreadsAreInNoScopeOfTheParentsOtherThreads) {
  std::promise<void> scope_open, forked;
  std::thread scope_owner([&] {
    const DefaultFpEnvironment in_default;
    scope_open.set_value();
    forked.get_future().wait();
  });
  scope_open.get_future().wait();
  const int status = StatusOfChild([] {
    const std::vector<double> a = {1.0, 0x1p-60};
    const std::vector<double> b = {1.0, 1.0};
    int result = 0;
    for (int i = 0; i < 8 && result == 0; ++i) {
      std::thread([&] {
        std::fesetround(FE_UPWARD);
        if (LRN::Dot(a, b) != 1.0) result = kNotTheBits;  // upward: 1 + 2^-52
      }).join();
    }
    std::exit(result);
  });
  forked.set_value();
  scope_owner.join();
  EXPECT_EQ(Outcome(status), "exit 0");
}

}  // namespace
}  // namespace tarvex
