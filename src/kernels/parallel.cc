#include "kernels/parallel.h"

#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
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

// Whether `ready()` became true within about the time a sleeping thread takes to wake (tens of
// microseconds, more on a virtual machine whose idle cores the host has parked).
template <class Ready>
bool SpinUntil(Ready ready) {
  constexpr auto kSpin = std::chrono::microseconds(100);
  const auto until = std::chrono::steady_clock::now() + kSpin;
  do {
    for (int i = 0; i < 64; ++i) {
      if (ready()) return true;
      CpuRelax();
    }
  } while (std::chrono::steady_clock::now() < until);
  return ready();
}

// Workers that wait for parts, started as the first call that needs them asks, one call's
// parts at a time. A call that finds them busy runs on its own thread instead of waiting.
// Between calls the workers and the caller spin a little before they sleep, so that a run of
// calls (a panel after panel, product after product) does not pay a wake-up each.
class Workers {
 public:
  Workers() : owner_(getpid()) {}

  ~Workers() {
    {
      std::lock_guard lock(mutex_);
      stopping_.store(true);
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  // Whether the parts ran here; false if the workers are another call's, or were lost in a fork.
  bool Run(std::size_t parts, PartBody body) {
    std::unique_lock call(busy_, std::try_to_lock);
    if (!call.owns_lock() || getpid() != owner_) return false;
    const std::size_t helpers = parts - 1;
    {
      std::lock_guard lock(mutex_);
      while (threads_.size() < helpers) {
        const std::size_t index = threads_.size();
        threads_.emplace_back([this, index] { Serve(index); });
      }
      body_ = &body;
      next_part_.store(0);
      running_.store(helpers);
      const std::uint64_t next = (call_.load() >> kHelperBits) + 1;
      call_.store(next << kHelperBits | helpers, std::memory_order_release);
    }
    if (sleepers_.load() != 0) wake_.notify_all();
    RunPartsOf(body, parts);
    const auto all_done = [this] { return running_.load(std::memory_order_acquire) == 0; };
    if (!SpinUntil(all_done)) {
      std::unique_lock lock(mutex_);
      done_.wait(lock, all_done);
    }
    body_ = nullptr;
    return true;
  }

 private:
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
    while (true) {
      if (!SpinUntil(called)) {
        std::unique_lock lock(mutex_);
        sleepers_.fetch_add(1);
        wake_.wait(lock, called);
        sleepers_.fetch_sub(1);
      }
      if (stopping_.load()) return;
      // One load tells both which call this is and whether this worker is among its helpers:
      // a worker left out may find the next call already under way.
      seen = call_.load(std::memory_order_acquire);
      const std::size_t helpers = seen & kHelperMask;
      if (index >= helpers) continue;
      RunPartsOf(*body_, helpers + 1);
      if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::lock_guard lock(mutex_);
        done_.notify_one();
      }
    }
  }

  const pid_t owner_;
  std::mutex busy_;  // held by the call whose parts are running
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  // Written by the calling thread before it publishes the call in call_, read by its helpers
  // after; rewritten only once all of them are done.
  const PartBody* body_ = nullptr;
  std::atomic<std::size_t> next_part_{0};
  std::atomic<std::size_t> running_{0};
  // The number of the call, and in its low bits how many workers help with it (the calling
  // thread runs parts too: one more part than helpers).
  static constexpr int kHelperBits = 32;
  static constexpr std::uint64_t kHelperMask = (std::uint64_t{1} << kHelperBits) - 1;
  std::atomic<std::uint64_t> call_{0};
  std::atomic<std::size_t> sleepers_{0};
  std::atomic<bool> stopping_{false};
};

Workers& TheWorkers() {
  static Workers workers;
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
  if (parts > 1 && TheWorkers().Run(parts, body)) return;
  for (std::size_t part = 0; part < parts; ++part) body(part);
}

void WaitUntilAtLeast(const std::atomic<std::size_t>& count, std::size_t least) {
  const auto reached = [&] { return count.load(std::memory_order_acquire) >= least; };
  while (!SpinUntil(reached)) sched_yield();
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
