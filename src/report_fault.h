// SPDX-License-Identifier: MIT
// Internal: how the generic families report a failed check.
#ifndef TARVEX_SRC_REPORT_FAULT_H_
#define TARVEX_SRC_REPORT_FAULT_H_

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "tarvex/fault.h"
#include "tarvex/writer.h"

namespace tarvex::detail {

// One piece of what did not fit: a text or a count. Nothing is joined until a check fails.
class DetailPart {
 public:
  DetailPart(const char* text) : text_(text) {}                        // NOLINT: implicit by design
  DetailPart(std::string_view text) : text_(text) {}                   // NOLINT
  DetailPart(std::uint64_t count) : count_(count), is_count_(true) {}  // NOLINT

  bool is_count() const { return is_count_; }
  std::string_view text() const { return text_; }
  std::uint64_t count() const { return count_; }

 private:
  std::string_view text_;
  std::uint64_t count_ = 0;
  bool is_count_ = false;
};

// A failed check: its code, the operation it guards and the pieces of its detail, which live
// until the report returns or throws.
struct FaultSite {
  std::uint32_t code;
  std::string_view operation;
  std::initializer_list<DetailPart> detail;
};

// Calls the installed hook, in the caller's floating-point environment, with the site readable
// through CurrentFaultContext; aborts if the hook returns.
[[noreturn]] void ReportFault(const ModuleId& module, const FaultSite& site);

// True inside a handler whose exception the fault hook threw: that failure is reported already
// and its exception leaves unchanged, whatever its type.
bool HandlingHookException();

// The text of the exception being handled: what() of a std::exception.
std::string_view HandledExceptionText();

}  // namespace tarvex::detail

// The line in a fault code is that of the macro's name. Each macro below is object-like, so its
// name is one token on one line, which GCC and Clang number alike, whereas __LINE__ inside a
// function-like macro call spread over several lines is the call's first line for GCC and its
// last for Clang. The object-like part records the line and opens the code that the
// function-like macro it ends with completes from the arguments that follow.
// clang-format off
#define TARVEX_SITE_LINE_ constexpr std::uint32_t tarvex_site_line = __LINE__;

// TARVEX_CHECK(condition, kind, detail...): one check of the enclosing operation. Expands inside
// a family member, where `Fail` is the instance's own reporter; the detail pieces (texts and
// counts) say what did not fit.
#define TARVEX_CHECK \
  do {               \
    TARVEX_SITE_LINE_ TARVEX_CHECK_IN_FUNCTION_
#define TARVEX_CHECK_IN_FUNCTION_(condition, kind, ...) \
  TARVEX_CHECK_BODY_(__func__, condition, kind, __VA_ARGS__)

// TARVEX_CHECK_FOR(operation, condition, kind, detail...): a check in a helper, on behalf of
// the operation that called it.
//
// A failed check is reported from a function of its own, out of the operation's way: the
// operation keeps no frame for the report, which on a few elements would cost more than the work.
#define TARVEX_CHECK_FOR \
  do {                   \
    TARVEX_SITE_LINE_ TARVEX_CHECK_BODY_
#define TARVEX_CHECK_BODY_(operation, condition, kind, ...)                                      \
  if (!(condition)) [[unlikely]] {                                                               \
    const std::string_view tarvex_operation = operation;                                         \
    [=]() __attribute__((cold, noinline)) {                                                      \
      Fail({::tarvex::FaultCode(tarvex_site_line, ::tarvex::FaultKind::kind), tarvex_operation, \
            {__VA_ARGS__}});                                                                     \
    }();                                                                                         \
  }                                                                                              \
  }                                                                                              \
  while (false)

// TARVEX_CONTAIN(what, expression): the value of an expression that calls code outside the
// library (a caller's random source, an in-memory writer), inside an operation that raises
// nothing. An exception escaping it is reported as an AssertionFault from this line, `what`
// and the exception's text its detail, except one that the fault hook threw, which passes.
#define TARVEX_CONTAIN                                                            \
  [&, tarvex_site_line = std::uint32_t{__LINE__},                                 \
   tarvex_operation = std::string_view(__func__)]() -> auto { TARVEX_CONTAIN_BODY_
#define TARVEX_CONTAIN_BODY_(what, ...) \
  try {                                 \
    return __VA_ARGS__;                 \
  }                                     \
  TARVEX_REPORT_OTHERS_(what)           \
  }                                     \
  ()

// TARVEX_CONTAIN_PRINTING(what, statement): printing raises only what the writer raises, so
// WriterFailure and ThreadAlerted pass unchanged as well, and any other exception (the scratch
// tables or a padded text not allocated, a formatter breaking its contract) is an AssertionFault.
#define TARVEX_CONTAIN_PRINTING                                                  \
  [&, tarvex_site_line = std::uint32_t{__LINE__},                                \
   tarvex_operation = std::string_view(__func__)]() -> void { TARVEX_PRINTING_BODY_
#define TARVEX_PRINTING_BODY_(what, ...)      \
  try {                                       \
    __VA_ARGS__;                              \
  } catch (const ::tarvex::WriterFailure&) {  \
    throw;                                    \
  } catch (const ::tarvex::ThreadAlerted&) {  \
    throw;                                    \
  }                                           \
  TARVEX_REPORT_OTHERS_(what)                 \
  }                                           \
  ()

#define TARVEX_REPORT_OTHERS_(what)                                                      \
  catch (...) {                                                                          \
    if (::tarvex::detail::HandlingHookException()) throw;                                \
    Fail({::tarvex::FaultCode(tarvex_site_line, ::tarvex::FaultKind::AssertionFault),    \
          tarvex_operation,                                                              \
          {what, ": ", ::tarvex::detail::HandledExceptionText()}});                      \
  }

// clang-format on

#endif  // TARVEX_SRC_REPORT_FAULT_H_
