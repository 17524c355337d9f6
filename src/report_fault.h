// Internal: how the generic families report a failed check.
#ifndef TARVEX_SRC_REPORT_FAULT_H_
#define TARVEX_SRC_REPORT_FAULT_H_

#include <cstdint>

#include "tarvex/fault.h"

namespace tarvex::detail {

// Calls the installed hook; aborts if the hook returns.
[[noreturn]] void ReportFault(const ModuleId& module, std::uint32_t code);

}  // namespace tarvex::detail

// One check per line: the fault code carries the line of the check that failed. Expands inside
// a family member, where `Fail` is the instance's own reporter.
#define TARVEX_CHECK(condition, kind)                                     \
  do {                                                                    \
    if (!(condition)) [[unlikely]]                                        \
      Fail(::tarvex::FaultCode(__LINE__, ::tarvex::FaultKind::kind));     \
  } while (false)

#endif  // TARVEX_SRC_REPORT_FAULT_H_
