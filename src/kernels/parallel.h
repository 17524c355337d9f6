// SPDX-License-Identifier: MIT
// Internal: work split by output among the library's own threads. Each part is one block of
// results, formed in full by one thread, so that the bits do not depend on how many run.
#ifndef TARVEX_SRC_KERNELS_PARALLEL_H_
#define TARVEX_SRC_KERNELS_PARALLEL_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace tarvex::kernels {

// A non-owning reference to a callable taking a part index; no allocation.
class PartBody {
 public:
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, PartBody>)
  PartBody(F& f)  // NOLINT: a temporary view of f, like std::function_ref
      : object_(&f), call_([](void* object, std::size_t part) { (*static_cast<F*>(object))(part); }) {}

  void operator()(std::size_t part) const { call_(object_, part); }

 private:
  void* object_;
  void (*call_)(void*, std::size_t);
};

// How many parts `work` units of work make when each part should have at least
// `least_per_part` and there are at most `most` of them, and no more than threads to run them.
std::size_t PartsFor(std::size_t work, std::size_t least_per_part, std::size_t most);

// Runs body(0) .. body(parts - 1), each once, on up to `parts` threads, the calling thread
// among them, and returns when all have returned. The bodies must not throw.
void RunParts(std::size_t parts, PartBody body);

// Returns once `count` is at least `least`, as another thread's work advances it; reads it with
// acquire order, so that what was written before the write that made it so is seen. Spins, and
// yields the core if the wait goes on (the thread it waits for may have been preempted).
void WaitUntilAtLeast(const std::atomic<std::size_t>& count, std::size_t least);

// The first of the `parts` equal shares of `count` items that part p starts at.
constexpr std::size_t ShareBegin(std::size_t count, std::size_t parts, std::size_t p) {
  return count / parts * p + std::min(p, count % parts);
}

}  // namespace tarvex::kernels

#endif  // TARVEX_SRC_KERNELS_PARALLEL_H_
