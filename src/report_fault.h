// Internal: how the generic families report a failed check.
#ifndef TARVEX_SRC_REPORT_FAULT_H_
#define TARVEX_SRC_REPORT_FAULT_H_

#include <cstdint>

#include "tarvex/fault.h"
#include "tarvex/writer.h"

namespace tarvex::detail {

// Calls the installed hook; aborts if the hook returns.
[[noreturn]] void ReportFault(const ModuleId& module, std::uint32_t code);

}  // namespace tarvex::detail

// One check per line: the fault code carries the line of the check that failed. Expands inside
// a family member, where `Fail` is the instance's own reporter.
#define TARVEX_CHECK(condition, kind)                                 \
  do {                                                                \
    if (!(condition)) [[unlikely]]                                    \
      Fail(::tarvex::FaultCode(__LINE__, ::tarvex::FaultKind::kind)); \
  } while (false)

// The value of an expression that calls code outside the library (a caller's random source, an
// in-memory writer), inside an operation that raises nothing: an exception escaping it is
// reported as an AssertionFault from this line, except a Fault thrown by a throwing hook, which
// passes unchanged.
// clang-format off
#define TARVEX_CONTAIN(...)                                                      \
  [&]() -> auto {                                                                \
    try {                                                                        \
      return __VA_ARGS__;                                                        \
    } catch (const ::tarvex::Fault&) {                                           \
      throw;                                                                     \
    } catch (...) {                                                              \
      Fail(::tarvex::FaultCode(__LINE__, ::tarvex::FaultKind::AssertionFault));  \
    }                                                                            \
  }()

// Printing raises only what the writer raises: around a printing statement, WriterFailure and
// ThreadAlerted pass unchanged, as does a Fault, and any other exception (the scratch tables or
// a padded text not allocated, a formatter breaking its contract) is an AssertionFault.
#define TARVEX_CONTAIN_PRINTING(...)                                             \
  [&]() -> void {                                                                \
    try {                                                                        \
      __VA_ARGS__;                                                               \
    } catch (const ::tarvex::Fault&) {                                           \
      throw;                                                                     \
    } catch (const ::tarvex::WriterFailure&) {                                   \
      throw;                                                                     \
    } catch (const ::tarvex::ThreadAlerted&) {                                   \
      throw;                                                                     \
    } catch (...) {                                                              \
      Fail(::tarvex::FaultCode(__LINE__, ::tarvex::FaultKind::AssertionFault));  \
    }                                                                            \
  }()
// clang-format on

#endif  // TARVEX_SRC_REPORT_FAULT_H_
