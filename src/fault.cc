// SPDX-License-Identifier: MIT
#include "tarvex/fault.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <system_error>

#include "c_api_fault.h"
#include "fp_environment.h"
#include "report_fault.h"

namespace tarvex {
namespace {

std::atomic<FaultHook> installed_hook{&AbortingFaultHook};

// The report the calling thread is making, while its hook runs.
struct Report {
  const ModuleId* module;
  std::uint32_t code;
  FaultContext context;
};
thread_local const Report* report_in_progress = nullptr;

// The exception the fault hook last threw on this thread. Held, so that every containment it
// unwinds through recognises it, until the next one replaces it. Not a thread_local
// exception_ptr: the first use of that on a thread would register its destructor, which
// allocates, and glibc ends the process when it cannot (a fault is often a thread's first, and
// memory may have run out). Built in the thread's own storage instead, and destroyed through a
// key when the thread exits.
alignas(std::exception_ptr) thread_local unsigned char hook_exception_storage[sizeof(
    std::exception_ptr)];
thread_local std::exception_ptr* hook_exception = nullptr;

void ReleaseHookException(void*) {
  std::destroy_at(hook_exception);
  hook_exception = nullptr;
}

pthread_key_t hook_exception_key;
const bool hook_exception_has_key =
    pthread_key_create(&hook_exception_key, &ReleaseHookException) == 0;

void HoldHookException() {
  if (hook_exception == nullptr) {
    hook_exception = new (hook_exception_storage) std::exception_ptr;
    // Without the key the exception outlives the thread: some memory, rather than the process.
    if (hook_exception_has_key) pthread_setspecific(hook_exception_key, hook_exception);
  }
  *hook_exception = std::current_exception();
}

// Makes `report` the calling thread's report in progress for its lifetime; a hook that reports
// again (it called a failing operation) gets its own, and the first is back after it.
class InProgress {
 public:
  explicit InProgress(const Report& report) : previous_(report_in_progress) {
    report_in_progress = &report;
  }
  ~InProgress() { report_in_progress = previous_; }
  InProgress(const InProgress&) = delete;
  InProgress& operator=(const InProgress&) = delete;

 private:
  const Report* previous_;
};

// The detail pieces joined into `buffer`, cut short where it is full: no allocation, so that a
// report can be made when memory has run out.
std::string_view JoinDetail(std::initializer_list<detail::DetailPart> parts,
                            std::span<char> buffer) {
  char* out = buffer.data();
  char* const end = buffer.data() + buffer.size();
  for (const detail::DetailPart& part : parts) {
    if (part.is_count()) {
      const std::to_chars_result result = std::to_chars(out, end, part.count());
      if (result.ec != std::errc()) break;
      out = result.ptr;
    } else {
      const auto room = static_cast<std::size_t>(end - out);
      out = std::copy_n(part.text().data(), std::min(part.text().size(), room), out);
    }
  }
  return {buffer.data(), out};
}

std::string Describe(const ModuleId& module, std::uint32_t code) {
  std::string text = "tarvex: ";
  text.append(ToString(FaultKindOf(code)));
  text.append(" in ").append(module.instance);
  const Report* report = report_in_progress;
  if (report != nullptr && report->module == &module && report->code == code) {
    text.append(".").append(report->context.operation);
    if (!report->context.detail.empty()) text.append(": ").append(report->context.detail);
  }
  text.append(" (code ").append(std::to_string(code)).append(")");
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

FaultContext CurrentFaultContext() noexcept {
  const Report* report = report_in_progress;
  return report != nullptr ? report->context : FaultContext{};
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

void ReportFault(const ModuleId& module, const FaultSite& site) {
  // Room for the longest detail of the library's own, and a good part of an exception's text.
  char buffer[256];
  const Report report{&module, site.code, {site.operation, JoinDetail(site.detail, buffer)}};
  const InProgress in_progress(report);
  const CallerEnvironment caller_environment;
  // A C call takes its faults back as a status and leaves the C++ callers' hook alone.
  const FaultHook hook = c_api::InCall() ? &c_api::RaiseInCall : installed_hook.load();
  try {
    hook(module, site.code);
  } catch (...) {
    HoldHookException();
    throw;
  }
  // A hook that returns must not resume the failed operation.
  std::abort();
}

bool HandlingHookException() {
  return hook_exception != nullptr && *hook_exception != nullptr &&
         std::current_exception() == *hook_exception;
}

std::string_view HandledExceptionText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception not derived from std::exception";
  }
}

}  // namespace detail
}  // namespace tarvex
