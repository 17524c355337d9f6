// SPDX-License-Identifier: MIT
// A scope in which a run of calls shares one setting of the IEEE default floating-point
// environment.
//
// Every operation computes in the IEEE default environment (round to nearest, no flush-to-zero,
// no denormals-are-zero, every exception masked) whatever its caller set, and gives the
// caller's environment back. To know whether it must switch, each call reads the control
// register (MXCSR on x86-64, FPCR on AArch64), which costs about 5 ns: most of a call on a few
// elements. A DefaultFpEnvironment pays that once for every call on its thread while it lives:
//
//   {
//     const tarvex::DefaultFpEnvironment in_default;  // the default, whatever was set before
//     for (auto& p : points) d = tarvex::LRN::Dot(p, q);  // no call reads the register
//   }                                                 // the caller's environment is back
//
// Results are the same bits inside the scope as outside.
#ifndef TARVEX_FP_SCOPE_H_
#define TARVEX_FP_SCOPE_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include <cstdint>

#include "tarvex/export.h"

namespace tarvex {

// Sets the IEEE default floating-point environment on the calling thread when constructed, and
// gives back the environment it found (rounding mode, flush-to-zero, denormals-are-zero,
// exception masks; the status flags are left as they are) when destroyed, also when an exception
// unwinds through it. Use it as a local variable: it belongs to the thread that made it, and
// scopes end in the reverse order of their beginnings.
//
// While a scope is open, operations called on its thread trust that the environment is still
// the default and do not read the control register. So the code inside the scope must not
// change the environment: no fesetround, fesetenv or _mm_setcsr, no call into code that does
// (a library built with -ffast-math may set flush-to-zero when it is loaded), and no writer,
// formatter or random source passed to an operation that leaves it changed. An operation that
// started in a changed environment would compute in it, and its bits would be wrong. A library
// built with TARVEX_CHECK_FP_SCOPE, or without NDEBUG, checks this at the start of every
// operation inside a scope and aborts with a message when it finds the register changed.
//
// Scopes nest: an inner one finds the default and leaves it. The fault hook, and the writers,
// formatters and random sources the operations call, run in the default environment, as the
// code around them does. Other threads are not affected: their calls check their own
// environment as usual. The library's worker threads always compute in the default environment.
class DefaultFpEnvironment {
 public:
  TARVEX_API DefaultFpEnvironment();
  TARVEX_API ~DefaultFpEnvironment();
  DefaultFpEnvironment(const DefaultFpEnvironment&) = delete;
  DefaultFpEnvironment& operator=(const DefaultFpEnvironment&) = delete;

 private:
  std::uint64_t caller_control_;  // the control bits found on entry
  bool switched_;                 // whether they were not the default's
};

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_FP_SCOPE_H_
