// Internal: how a fault reaches a caller of the C interface. While a C call runs on a thread,
// the library's reporter hands its faults here instead of to the installed hook, so that C
// callers get a status and C++ callers keep the hook they installed.
#ifndef TARVEX_SRC_C_API_FAULT_H_
#define TARVEX_SRC_C_API_FAULT_H_

#include <cstdint>

#include "tarvex/fault.h"

namespace tarvex::c_api {

// True while a C call runs on this thread, outside the caller's callbacks.
bool InCall() noexcept;

// Throws the Fault to the C call that is running, or aborts with the fault's line when the
// thread asked for that.
[[noreturn]] void RaiseInCall(const ModuleId& module, std::uint32_t code);

// Sets whether a fault of a C call on this thread aborts; returns the previous setting.
bool SetAbortOnFault(bool enabled) noexcept;

// Marks the thread as running a C call (CallScope) or, inside one, as running caller code that
// may call the C++ interface itself (CallbackScope); each restores the mark it found.
class CallScope {
 public:
  CallScope() noexcept;
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  bool outer_;
};

class CallbackScope {
 public:
  CallbackScope() noexcept;
  ~CallbackScope();
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;

 private:
  bool outer_;
};

}  // namespace tarvex::c_api

#endif  // TARVEX_SRC_C_API_FAULT_H_
