#include "kernels/parallel.h"

#include <sched.h>
#include <unistd.h>

#include <atomic>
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

// Workers that wait for parts, started as the first call that needs them asks, one call's
// parts at a time. A call that finds them busy runs on its own thread instead of waiting.
class Workers {
 public:
  Workers() : owner_(getpid()) {}

  ~Workers() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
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
      parts_ = parts;
      next_part_.store(0);
      helpers_ = helpers;
      running_ = helpers;
      ++generation_;
    }
    wake_.notify_all();
    RunPartsOf(body);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
    body_ = nullptr;
    return true;
  }

 private:
  void RunPartsOf(PartBody body) {
    for (std::size_t part = next_part_.fetch_add(1); part < parts_;
         part = next_part_.fetch_add(1)) {
      body(part);
    }
  }

  void Serve(std::size_t index) {
    is_worker = true;
    // A new thread inherits its creator's floating-point environment; the kernels need IEEE's.
    detail::WriteRegister(detail::kDefaultControl);
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      if (index >= helpers_) continue;
      const PartBody body = *body_;
      lock.unlock();
      RunPartsOf(body);
      lock.lock();
      if (--running_ == 0) done_.notify_one();
    }
  }

  const pid_t owner_;
  std::mutex busy_;  // held by the call whose parts are running
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  const PartBody* body_ = nullptr;
  std::size_t parts_ = 0;
  std::atomic<std::size_t> next_part_{0};
  std::size_t helpers_ = 0;
  std::size_t running_ = 0;
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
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
