// SPDX-License-Identifier: MIT
// Internal: memory each thread keeps from call to call, released when the thread exits, held
// under a key of the threads library rather than by a thread_local object with a destructor:
// the first use of such an object on a thread registers its destructor, which allocates, and
// glibc ends the process when that fails. Here a thread that cannot get its block goes without.
#ifndef TARVEX_SRC_THREAD_BLOCKS_H_
#define TARVEX_SRC_THREAD_BLOCKS_H_

#include <pthread.h>

#include <atomic>
#include <cstddef>

namespace tarvex::detail {

// A block of `bytes`, aligned to kAlignment, for each thread that asks for one.
class ThreadBlocks {
 public:
  static constexpr std::size_t kAlignment = 64;

  explicit ThreadBlocks(std::size_t bytes) noexcept;
  // Releases the calling thread's block; other threads' outlive the key.
  ~ThreadBlocks();
  ThreadBlocks(const ThreadBlocks&) = delete;
  ThreadBlocks& operator=(const ThreadBlocks&) = delete;

  // The calling thread's block, allocated at its first call; nullptr when memory has run out.
  void* OfThisThread() const noexcept;

 private:
  std::size_t bytes_;
  pthread_key_t key_{};
  std::atomic<bool> has_key_{false};
};

}  // namespace tarvex::detail

#endif  // TARVEX_SRC_THREAD_BLOCKS_H_
