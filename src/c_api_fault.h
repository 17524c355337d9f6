// SPDX-License-Identifier: MIT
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

// Sets the thread's mark for its lifetime, then restores the mark it found: true while a C call
// runs, false while that call runs the caller's callbacks, which may use the C++ interface.
class CallMark {
 public:
  explicit CallMark(bool in_call) noexcept;
  ~CallMark();
  CallMark(const CallMark&) = delete;
  CallMark& operator=(const CallMark&) = delete;

 private:
  bool outer_;
};

}  // namespace tarvex::c_api

#endif  // TARVEX_SRC_C_API_FAULT_H_
