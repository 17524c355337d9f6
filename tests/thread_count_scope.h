// SPDX-License-Identifier: MIT
// A thread count set for one scope, the previous one restored after it.
#ifndef TARVEX_TESTS_THREAD_COUNT_SCOPE_H_
#define TARVEX_TESTS_THREAD_COUNT_SCOPE_H_

#include "tarvex/threads.h"

namespace tarvex::testing {

class ThreadCountScope {
 public:
  explicit ThreadCountScope(unsigned count) : previous_(SetThreadCount(count)) {}
  ~ThreadCountScope() { SetThreadCount(previous_); }
  ThreadCountScope(const ThreadCountScope&) = delete;
  ThreadCountScope& operator=(const ThreadCountScope&) = delete;

 private:
  unsigned previous_;
};

}  // namespace tarvex::testing

#endif  // TARVEX_TESTS_THREAD_COUNT_SCOPE_H_
