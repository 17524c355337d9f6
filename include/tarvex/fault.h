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

namespace tarvex {

enum class FaultKind : std::uint32_t {
  AssertionFault = 0,  // an asserted precondition (equal lengths, conforming shapes) is false
  RangeFault = 1,      // a value lies outside the range of the type it is assigned to
  SubscriptFault = 2,  // an index lies outside an array's bounds, or a matrix has no rows
};

// Identity of one instance: its name ("RN", "LRMxN", ...), the source that instantiates it and
// the generic source whose line numbers the fault codes carry.
struct ModuleId {
  std::string_view instance;
  std::string_view source;
  std::string_view generic_source;
};

// A fault code packs the line of the failed check in the generic source with the kind.
constexpr std::uint32_t FaultCode(std::uint32_t line, FaultKind kind) {
  return line * 16 + static_cast<std::uint32_t>(kind);
}
constexpr FaultKind FaultKindOf(std::uint32_t code) { return static_cast<FaultKind>(code & 15u); }
constexpr std::uint32_t FaultLineOf(std::uint32_t code) { return code >> 4; }

TARVEX_API std::string_view ToString(FaultKind kind);

// Receives every fault report. If it returns, the library aborts the process.
using FaultHook = void (*)(const ModuleId& module, std::uint32_t code);

// Installs `hook` (nullptr restores the default) and returns the previous one. Thread-safe.
TARVEX_API FaultHook SetFaultHook(FaultHook hook);

// The default hook: one line on standard error naming the instance, the kind, the generic
// source and line, then abort.
[[noreturn]] TARVEX_API void AbortingFaultHook(const ModuleId& module, std::uint32_t code);

// A ready hook for callers who prefer to unwind: throws Fault.
[[noreturn]] TARVEX_API void ThrowingFaultHook(const ModuleId& module, std::uint32_t code);

// The exception thrown by ThrowingFaultHook. `module()` refers to the instance's own ModuleId,
// which lives as long as the library.
class TARVEX_API Fault : public std::exception {
 public:
  Fault(const ModuleId& module, std::uint32_t code);
  const char* what() const noexcept override;

  const ModuleId& module() const noexcept { return *module_; }
  std::uint32_t code() const noexcept { return code_; }
  FaultKind kind() const noexcept { return FaultKindOf(code_); }
  std::uint32_t line() const noexcept { return FaultLineOf(code_); }

 private:
  const ModuleId* module_;
  std::uint32_t code_;
  std::string message_;
};

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_FAULT_H_
