// SPDX-License-Identifier: MIT
#include "kernels/parallel.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "fp_environment.h"
#include "tarvex/threads.h"

// Present only when the caller's program is built with OpenMP.
extern "C" int omp_in_parallel(void) __attribute__((weak));

namespace tarvex {
namespace kernels {
namespace {

unsigned CpusOfThisProcess() {
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof(cpus), &cpus) == 0) {
    return static_cast<unsigned>(CPU_COUNT(&cpus));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

unsigned DefaultThreadCount() {
  if (const char* text = std::getenv("TARVEX_NUM_THREADS")) {
    char* end = nullptr;
    const unsigned long count = std::strtoul(text, &end, 10);
    if (end != text && *end == '\0' && count > 0 && count <= 4096) {
      return static_cast<unsigned>(count);
    }
  }
  return CpusOfThisProcess();
}

unsigned TheDefaultThreadCount() {
  static const unsigned count = DefaultThreadCount();
  return count;
}

// 0 until set: the default then.
std::atomic<unsigned> chosen_thread_count{0};

thread_local bool is_worker = false;

// A hint to the core that this thread is waiting on memory another thread will write.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

using Clock = std::chrono::steady_clock;

// Whether `ready()` became true within `spin`, checked with a pause between looks and a yield of
// the core now and then, so that a thread of another pool that is ready to run gets it.
template <class Ready>
bool SpinUntil(Ready ready, std::chrono::nanoseconds spin) {
  const auto until = Clock::now() + spin;
  do {
    for (int i = 0; i < 64; ++i) {
      if (ready()) return true;
      CpuRelax();
    }
    sched_yield();
  } while (Clock::now() < until);
  return ready();
}

// About the time a sleeping thread takes to wake (tens of microseconds, more on a virtual
// machine whose idle cores the host has parked): waiting longer than this, a thread sleeps.
constexpr std::chrono::nanoseconds kLongestSpin = std::chrono::microseconds(100);
// Spun after calls that follow one another at once, for the threads' parts that end apart.
constexpr std::chrono::nanoseconds kShortestSpin = std::chrono::microseconds(10);

// Workers that wait for parts, started as the first call that needs them asks, one call's
// parts at a time. A call that finds them busy runs on its own thread instead of waiting; one
// for which no thread can be started (the process is out of threads or memory) runs on the
// threads there are, and a call made a while later tries to start the rest again.
//
// Between calls of a run (a panel after panel, product after product) the workers spin rather
// than sleep, so that the run does not pay a wake-up a call. Each spins only once a call has
// come soon after it finished its part of the one before, and about twice as long as that
// took: after the last call of a run, and after a lone call, the cores are soon free for
// other threads.
class Workers {
 public:
  Workers() = default;

  ~Workers() {
    {
      std::lock_guard lock(mutex_);
      stopping_.store(true);
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  // Whether the parts ran here; false if the workers are another call's, or none could start.
  bool Run(std::size_t parts, PartBody body) {
    std::unique_lock call(busy_, std::try_to_lock);
    if (!call.owns_lock()) return false;
    std::size_t helpers = parts - 1;
    {
      std::lock_guard lock(mutex_);
      while (threads_.size() < helpers && MayStartWorker() && StartWorker()) {
      }
      helpers = std::min(helpers, threads_.size());
      if (helpers == 0) return false;
      body_ = &body;
      parts_ = parts;
      called_at_.store(Clock::now().time_since_epoch().count());
      next_part_.store(0);
      running_.store(helpers);
      const std::uint64_t next = (call_.load() >> kHelperBits) + 1;
      call_.store(next << kHelperBits | helpers, std::memory_order_release);
    }
    if (sleepers_.load() != 0) wake_.notify_all();
    RunPartsOf(body, parts);
    const auto all_done = [this] { return running_.load(std::memory_order_acquire) == 0; };
    if (!SpinUntil(all_done, kLongestSpin)) {
      std::unique_lock lock(mutex_);
      done_.wait(lock, all_done);
    }
    body_ = nullptr;
    return true;
  }

 private:
  // Whether a worker may be started now: after one could not, not before a while has passed,
  // longer after each failure in a row, so that calls at the process's limit of threads do not
  // each pay for an attempt that fails again.
  bool MayStartWorker() const { return start_failures_ == 0 || Clock::now() >= retry_at_; }

  // Whether one more worker started.
  bool StartWorker() {
    try {
      threads_.emplace_back([this, index = threads_.size()] { Serve(index); });
      start_failures_ = 0;
      return true;
    } catch (const std::exception&) {  // std::system_error, or std::bad_alloc for its state
      retry_at_ = Clock::now() + kFirstRetryDelay * (1 << std::min(start_failures_, kMostDoublings));
      ++start_failures_;
      return false;
    }
  }

  void RunPartsOf(PartBody body, std::size_t parts) {
    for (std::size_t part = next_part_.fetch_add(1); part < parts;
         part = next_part_.fetch_add(1)) {
      body(part);
    }
  }

  void Serve(std::size_t index) {
    is_worker = true;
    // A new thread inherits its creator's floating-point environment; the kernels need IEEE's.
    detail::WriteRegister(detail::kDefaultControl);
    std::uint64_t seen = 0;
    const auto called = [&] {
      return stopping_.load() || call_.load(std::memory_order_acquire) != seen;
    };
    std::chrono::nanoseconds linger{0};  // how long to spin before sleeping
    while (true) {
      const Clock::time_point idle_since = Clock::now();
      if (!SpinUntil(called, linger)) {
        std::unique_lock lock(mutex_);
        sleepers_.fetch_add(1);
        wake_.wait(lock, called);
        sleepers_.fetch_sub(1);
      }
      if (stopping_.load()) return;
      // One load tells both which call this is and whether this worker is among its helpers:
      // a worker left out may find the next call already under way.
      seen = call_.load(std::memory_order_acquire);
      const auto came_after =
          std::max(Clock::time_point(Clock::duration(called_at_.load())) - idle_since,
                   Clock::duration::zero());
      linger = came_after < kLongestSpin ? std::min(2 * came_after + kShortestSpin, kLongestSpin)
                                         : std::chrono::nanoseconds::zero();
      const std::size_t helpers = seen & kHelperMask;
      if (index >= helpers) continue;
      RunPartsOf(*body_, parts_);
      if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::lock_guard lock(mutex_);
        done_.notify_one();
      }
    }
  }

  std::mutex busy_;  // held by the call whose parts are running
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  // Written by the calling thread before it publishes the call in call_, read by its helpers
  // after; rewritten only once all of them are done.
  const PartBody* body_ = nullptr;
  std::size_t parts_ = 0;
  std::atomic<std::size_t> next_part_{0};
  std::atomic<std::size_t> running_{0};
  // The number of the call, and in its low bits how many workers help with it (the calling
  // thread runs parts too: at least one more part than helpers).
  static constexpr int kHelperBits = 32;
  static constexpr std::uint64_t kHelperMask = (std::uint64_t{1} << kHelperBits) - 1;
  std::atomic<std::uint64_t> call_{0};
  std::atomic<std::size_t> sleepers_{0};
  std::atomic<bool> stopping_{false};
  // When the latest call was made, on Clock.
  std::atomic<Clock::rep> called_at_{0};
  // Failed starts of a worker since the last one that started, and when to try again: 1 ms
  // after the first, doubling to about a second.
  static constexpr std::chrono::milliseconds kFirstRetryDelay{1};
  static constexpr int kMostDoublings = 10;
  int start_failures_ = 0;
  Clock::time_point retry_at_;
};

// The process's workers, made by the first call that needs them. A child of fork has only the
// thread that forked: it leaves its copy of the parent's workers alone (their threads are not
// its own, and their locks may be held by threads it lacks) and makes its own at its first call.
std::atomic<Workers*> current_workers{nullptr};

void ForgetTheParentsWorkers() { current_workers.store(nullptr); }

// Set as the library loads, before any workers can exist; without it there are none.
const bool forks_handled = pthread_atfork(nullptr, nullptr, &ForgetTheParentsWorkers) == 0;

// Stops the workers at exit.
struct WorkersAtExit {
  ~WorkersAtExit() { delete current_workers.exchange(nullptr); }
} workers_at_exit;

Workers* TheWorkers() {
  Workers* workers = current_workers.load(std::memory_order_acquire);
  if (workers != nullptr || !forks_handled) return workers;
  Workers* made = new (std::nothrow) Workers;
  if (made == nullptr) return nullptr;
  if (current_workers.compare_exchange_strong(workers, made, std::memory_order_acq_rel)) {
    return made;
  }
  delete made;
  return workers;
}

// Whether this call must stay on its own thread: it runs on a worker, or inside the caller's
// OpenMP parallel region, where the caller already uses the machine's cores.
bool MustStayOnThisThread() {
  return is_worker || (omp_in_parallel != nullptr && omp_in_parallel() != 0);
}

}  // namespace

std::size_t PartsFor(std::size_t work, std::size_t least_per_part, std::size_t most) {
  if (MustStayOnThisThread()) return 1;
  const std::size_t by_work = std::max<std::size_t>(1, work / least_per_part);
  return std::min({by_work, most, static_cast<std::size_t>(ThreadCount())});
}

void RunParts(std::size_t parts, PartBody body) {
  if (parts > 1) {
    Workers* workers = TheWorkers();
    if (workers != nullptr && workers->Run(parts, body)) return;
  }
  for (std::size_t part = 0; part < parts; ++part) body(part);
}

void WaitUntilAtLeast(const std::atomic<std::size_t>& count, std::size_t least) {
  const auto reached = [&] { return count.load(std::memory_order_acquire) >= least; };
  while (!SpinUntil(reached, kLongestSpin)) sched_yield();
}

}  // namespace kernels

unsigned ThreadCount() {
  const unsigned chosen = kernels::chosen_thread_count.load();
  return chosen != 0 ? chosen : kernels::TheDefaultThreadCount();
}

unsigned SetThreadCount(unsigned count) {
  const unsigned previous = ThreadCount();
  kernels::chosen_thread_count.store(count);
  return previous;
}

}  // namespace tarvex
