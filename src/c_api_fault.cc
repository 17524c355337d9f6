// SPDX-License-Identifier: MIT
#include "c_api_fault.h"

namespace tarvex::c_api {
namespace {

// Written only by CallMark and read by ReportFault, per thread, to pick RaiseInCall over the
// installed hook.
thread_local bool in_call = false;
thread_local bool abort_on_fault = false;

}  // namespace

bool InCall() noexcept { return in_call; }

void RaiseInCall(const ModuleId& module, std::uint32_t code) {
  // Does not return: the hook prints the fault's line, then calls std::abort.
  if (abort_on_fault) AbortingFaultHook(module, code);
  throw Fault(module, code);
}

bool SetAbortOnFault(bool enabled) noexcept {
  const bool previous = abort_on_fault;
  abort_on_fault = enabled;
  return previous;
}

// outer_ is saved before the body overwrites the mark, so nested marks unwind in order: true,
// false in a callback, then true again.
CallMark::CallMark(bool mark) noexcept : outer_(in_call) { in_call = mark; }
CallMark::~CallMark() { in_call = outer_; }

}  // namespace tarvex::c_api
