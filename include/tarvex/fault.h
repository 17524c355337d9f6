// SPDX-License-Identifier: MIT
// Runtime faults: a violated precondition is reported to a replaceable hook, which must not
// return into the failed operation.
#ifndef TARVEX_FAULT_H_
#define TARVEX_FAULT_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "tarvex/export.h"

// The C++ interface: the eight instances, the families they are generated from, and what they
// share (matrix views, faults, writers, formatters, random sources, threads, kernel targets).
namespace tarvex {
namespace detail {
struct FaultSite;  // a failed check, as the families' reporters receive it
}  // namespace detail

// What a failed check found: the low 4 bits of a fault code.
enum class FaultKind : std::uint32_t {
  AssertionFault = 0,  // an asserted precondition (equal lengths, conforming shapes) is false
  RangeFault = 1,      // a value lies outside the range of the type it is assigned to
  SubscriptFault = 2,  // an index lies outside an array's bounds, or a matrix has no rows
};

// Identity of one instance: its name ("RN", "LRMxN", ...), the source that instantiates it and
// the generic source whose line numbers the fault codes carry.
struct ModuleId {
  // The instance: "RN", "LRN", "RMxN", "LRMxN", "GaussElimReal", ...
  std::string_view instance;
  // The source that instantiates it: "src/rn.cc", ...
  std::string_view source;
  // The generic source whose lines the fault codes carry: "src/vector_n-inl.h", ...
  std::string_view generic_source;
};

// A fault code packs the line of the failed check in the generic source with the kind. The line
// is that of the check's first line, whichever compiler built the library.
constexpr std::uint32_t FaultCode(std::uint32_t line, FaultKind kind) {
  return line * 16 + static_cast<std::uint32_t>(kind);
}
// The kind of a fault code: its low 4 bits.
constexpr FaultKind FaultKindOf(std::uint32_t code) { return static_cast<FaultKind>(code & 15u); }
// The line of a fault code: the line of the failed check in the generic source.
constexpr std::uint32_t FaultLineOf(std::uint32_t code) { return code >> 4; }

// The name of a kind as written in the code: "AssertionFault", "RangeFault" or
// "SubscriptFault"; "UnknownFault" for a value that is none of them (the low 4 bits of a code
// not made by the library). The text is a constant that lives as long as the library.
TARVEX_API std::string_view ToString(FaultKind kind);

// Receives every fault report, once per failure, in the caller's floating-point environment. If
// it returns, the library aborts the process; whatever it throws leaves the operation unchanged.
using FaultHook = void (*)(const ModuleId& module, std::uint32_t code);

// What a report says beyond its module and code: the operation whose check failed ("Add") and
// what did not fit ("lengths 3 and 4 differ").
struct FaultContext {
  std::string_view operation;  // the operation's name, without the instance: "Add"
  std::string_view detail;     // what did not fit, in words and numbers
};

// The context of the report the calling thread is making, for a hook to read; empty outside a
// report. The texts last until the hook returns or throws.
TARVEX_API FaultContext CurrentFaultContext() noexcept;

// Installs `hook` (nullptr restores the default) and returns the previous one. Thread-safe.
TARVEX_API FaultHook SetFaultHook(FaultHook hook);

// The default hook: one line on standard error, Fault::what() of the report, then abort.
[[noreturn]] TARVEX_API void AbortingFaultHook(const ModuleId& module, std::uint32_t code);

// A ready hook for callers who prefer to unwind: throws Fault.
[[noreturn]] TARVEX_API void ThrowingFaultHook(const ModuleId& module, std::uint32_t code);

// The exception thrown by ThrowingFaultHook. `module()` refers to the instance's own ModuleId,
// which lives as long as the library. what() is "tarvex: <kind> in <instance>.<operation>:
// <detail> (code <code>)"; made outside a report of that module and code, it names the kind,
// instance and code only.
class TARVEX_API Fault : public std::exception {
 public:
  // The fault `code` reported for `module`, which must outlive the exception.
  Fault(const ModuleId& module, std::uint32_t code);
  // The line AbortingFaultHook prints, without the newline.
  const char* what() const noexcept override;

  // The instance the fault was reported for.
  const ModuleId& module() const noexcept { return *module_; }
  // The fault code: line * 16 + kind.
  std::uint32_t code() const noexcept { return code_; }
  // The kind, from the code.
  FaultKind kind() const noexcept { return FaultKindOf(code_); }
  // The line of the failed check in module().generic_source.
  std::uint32_t line() const noexcept { return FaultLineOf(code_); }

 private:
  const ModuleId* module_;
  std::uint32_t code_;
  std::string message_;
};

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_FAULT_H_
