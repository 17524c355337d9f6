#include "tarvex/fault.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "c_api_fault.h"
#include "report_fault.h"

namespace tarvex {
namespace {

std::atomic<FaultHook> installed_hook{&AbortingFaultHook};

std::string Describe(const ModuleId& module, std::uint32_t code) {
  std::string text = "tarvex: ";
  text.append(ToString(FaultKindOf(code)));
  text.append(" in ").append(module.instance);
  text.append(" at ").append(module.generic_source);
  text.append(":").append(std::to_string(FaultLineOf(code)));
  text.append(" (instantiated in ").append(module.source).append(")");
  return text;
}

}  // namespace

std::string_view ToString(FaultKind kind) {
  switch (kind) {
    case FaultKind::AssertionFault:
      return "AssertionFault";
    case FaultKind::RangeFault:
      return "RangeFault";
    case FaultKind::SubscriptFault:
      return "SubscriptFault";
  }
  return "UnknownFault";
}

FaultHook SetFaultHook(FaultHook hook) {
  return installed_hook.exchange(hook != nullptr ? hook : &AbortingFaultHook);
}

void AbortingFaultHook(const ModuleId& module, std::uint32_t code) {
  std::fprintf(stderr, "%s\n", Describe(module, code).c_str());
  std::abort();
}

void ThrowingFaultHook(const ModuleId& module, std::uint32_t code) { throw Fault(module, code); }

Fault::Fault(const ModuleId& module, std::uint32_t code)
    : module_(&module), code_(code), message_(Describe(module, code)) {}

const char* Fault::what() const noexcept { return message_.c_str(); }

namespace detail {

void ReportFault(const ModuleId& module, std::uint32_t code) {
  // A C call takes its faults back as a status and leaves the C++ callers' hook alone.
  if (c_api::InCall()) c_api::RaiseInCall(module, code);
  installed_hook.load()(module, code);
  // A hook that returns must not resume the failed operation.
  std::abort();
}

}  // namespace detail
}  // namespace tarvex
