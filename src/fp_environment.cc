// SPDX-License-Identifier: MIT
#include "fp_environment.h"

#include <pthread.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "tarvex/fp_scope.h"

namespace tarvex::detail {
namespace {

// The innermost guard on this thread that switched the environment; touched only when one does.
thread_local const DefaultEnvironment* innermost_switched = nullptr;

// `control` with the status flags the register holds now.
void WriteControl(FpRegister control) { WriteRegister((ReadRegister() & ~kControlBits) | control); }

// The default's control bits with the status flags of `caller`, the register as last read.
void WriteDefault(FpRegister caller) { WriteRegister((caller & ~kControlBits) | kDefaultControl); }

}  // namespace

constinit thread_local unsigned open_default_scopes = 0;
alignas(64) std::atomic<unsigned> threads_in_default_scopes = 0;
std::atomic<std::uintptr_t> sole_scope_thread = 0;

namespace {

// What the end of a thread's last scope undoes: its pointer is no longer the sole scope
// thread's, and it no longer counts among the threads in scopes.
void ScopesOfThisThreadEnded(void* = nullptr) {
  std::uintptr_t self = ThreadPointer();
  sole_scope_thread.compare_exchange_strong(self, 0, std::memory_order_relaxed);
  threads_in_default_scopes.fetch_sub(1, std::memory_order_relaxed);
}

// Set, with a thread's first open scope, to a key whose destructor does that if the thread ends
// with a scope still open (a C caller that never left it): a thread started later may get the
// ended one's address, and must not pass for it.
pthread_key_t scope_end_key;
const bool scope_ends_watched = pthread_key_create(&scope_end_key, &ScopesOfThisThreadEnded) == 0;

// A child of fork has only the thread that forked: the others' scopes are gone with them, and
// glibc gives the child's new threads their addresses.
void KeepTheForkingThreadsScopes() {
  sole_scope_thread.store(0, std::memory_order_relaxed);
  threads_in_default_scopes.store(open_default_scopes != 0 ? 1 : 0, std::memory_order_relaxed);
}
[[maybe_unused]] const bool forks_handled =
    pthread_atfork(nullptr, nullptr, &KeepTheForkingThreadsScopes) == 0;

}  // namespace

#if TARVEX_FP_SCOPE_CHECKED
void EnvironmentChangedInScope(FpRegister found) {
  std::fprintf(stderr,
               "tarvex: the floating-point control register is %#" PRIx64
               " inside a DefaultFpEnvironment scope, not the default %#" PRIx64
               ": something in the scope changed it\n",
               static_cast<std::uint64_t>(found & kControlBits),
               static_cast<std::uint64_t>(kDefaultControl));
  std::abort();
}
#endif

bool OpenDefaultScope(std::uint64_t& caller_control) {
  const FpRegister caller = ReadRegister();
  caller_control = caller & kControlBits;
  if (open_default_scopes++ == 0) {
    const bool first = threads_in_default_scopes.fetch_add(1, std::memory_order_relaxed) == 0;
    // Any non-null value; without the key the thread is found through its count alone.
    const bool watched =
        scope_ends_watched && pthread_setspecific(scope_end_key, &open_default_scopes) == 0;
    sole_scope_thread.store(first && watched ? ThreadPointer() : 0, std::memory_order_relaxed);
  }
  if (caller_control == kDefaultControl) return false;
  WriteDefault(caller);
  return true;
}

void CloseDefaultScope(bool switched, std::uint64_t caller_control) {
  if (--open_default_scopes == 0) {
    if (scope_ends_watched) pthread_setspecific(scope_end_key, nullptr);
    ScopesOfThisThreadEnded();
  }
  if (switched) WriteControl(static_cast<FpRegister>(caller_control));
}

void DefaultEnvironment::Enter(FpRegister caller) {
  caller_ = caller & kControlBits;
  switched_ = true;
  enclosing_ = innermost_switched;
  innermost_switched = this;
  WriteDefault(caller);
}

void DefaultEnvironment::Leave() {
  innermost_switched = enclosing_;
  WriteControl(caller_);
}

CallerEnvironment::CallerEnvironment() : switched_(innermost_switched) {
  if (switched_ == nullptr) return;
  innermost_switched = nullptr;
  WriteControl(switched_->caller_);
}

CallerEnvironment::~CallerEnvironment() {
  // The switching guard, still on the stack below, gives the caller its environment for good.
  innermost_switched = switched_;
}

}  // namespace tarvex::detail

namespace tarvex {

DefaultFpEnvironment::DefaultFpEnvironment() : switched_(detail::OpenDefaultScope(caller_control_)) {}

DefaultFpEnvironment::~DefaultFpEnvironment() {
  detail::CloseDefaultScope(switched_, caller_control_);
}

}  // namespace tarvex
