// SPDX-License-Identifier: MIT
// Internal: every operation computes in the IEEE default floating-point environment (round to
// nearest, no flush-to-zero, no denormals-are-zero, no trapping), whatever its caller set: a
// program built with -ffast-math starts with flush-to-zero, fesetround changes the rounding.
// The caller's environment is back when the operation returns, when an exception leaves it, and
// while the fault hook runs. Callbacks made during the operation (the writer, the formatter, a
// random source) run in the default environment.
//
// Only the floating-point unit the library computes with is switched: SSE on x86-64 (fesetround
// sets it too; the x87 control word, which no double or float arithmetic here uses, is left
// alone), FPCR on AArch64, and elsewhere the rounding mode through <cfenv>.
#ifndef TARVEX_SRC_FP_ENVIRONMENT_H_
#define TARVEX_SRC_FP_ENVIRONMENT_H_

#include <atomic>
#include <cstdint>

#if defined(__x86_64__)
#include <xmmintrin.h>
#elif !defined(__aarch64__)
#include <cfenv>
#endif

namespace tarvex::detail {

#if defined(__x86_64__)
// MXCSR. Its control bits are denormals-are-zero (6), the exception masks (7-12), the rounding
// mode (13-14) and flush-to-zero (15); the status flags below them are left as they are.
using FpRegister = std::uint32_t;
inline constexpr FpRegister kControlBits = 0xFFC0;
inline constexpr FpRegister kDefaultControl = 0x1F80;  // every exception masked, nothing else
inline FpRegister ReadRegister() { return _mm_getcsr(); }
inline void WriteRegister(FpRegister value) { _mm_setcsr(value); }
#elif defined(__aarch64__)
// FPCR: the trap enables (8-12, 15), FZ16 (19), the rounding mode (22-23), flush-to-zero (24),
// default NaN (25) and alternative half precision (26), all clear by default.
using FpRegister = std::uint64_t;
inline constexpr FpRegister kControlBits = 0x07C89F00;
inline constexpr FpRegister kDefaultControl = 0;
inline FpRegister ReadRegister() {
  FpRegister fpcr;
  asm volatile("mrs %0, fpcr" : "=r"(fpcr));
  return fpcr;
}
inline void WriteRegister(FpRegister fpcr) { asm volatile("msr fpcr, %0" : : "r"(fpcr)); }
#else
// The rounding mode only: flush-to-zero, where the platform has it, is not reached from C++.
using FpRegister = unsigned;
inline constexpr FpRegister kControlBits = ~0u;
inline constexpr FpRegister kDefaultControl = FE_TONEAREST;
inline FpRegister ReadRegister() { return static_cast<FpRegister>(std::fegetround()); }
inline void WriteRegister(FpRegister mode) { std::fesetround(static_cast<int>(mode)); }
#endif

// How many tarvex::DefaultFpEnvironment scopes are open on this thread. While one is, its owner
// keeps the default environment in force, and the operations need not read the register.
extern constinit thread_local unsigned open_default_scopes;
// How many threads have one open. While none has, as in a program that never opens one, an
// operation goes to the register after one plain load, without looking up the thread's count.
extern std::atomic<unsigned> threads_in_default_scopes;

// An address that identifies the running thread (its thread pointer), read without a lookup of
// thread-local storage, which a shared library pays a call for.
#if defined(__x86_64__)
inline std::uintptr_t ThreadPointer() {
  std::uintptr_t self;
  asm("mov %%fs:0, %0" : "=r"(self));
  return self;
}
#elif defined(__aarch64__)
inline std::uintptr_t ThreadPointer() {
  std::uintptr_t self;
  asm("mrs %0, tpidr_el0" : "=r"(self));
  return self;
}
#elif defined(__riscv)
inline std::uintptr_t ThreadPointer() {
  std::uintptr_t self;
  asm("mv %0, tp" : "=r"(self));
  return self;
}
#else
inline std::uintptr_t ThreadPointer() {
  return reinterpret_cast<std::uintptr_t>(&open_default_scopes);
}
#endif

// The thread pointer of a thread with an open scope while it may be the only one (0 when none
// is, or after a second thread opened one): its calls recognise it with one load and no lookup.
// Only that thread stores its own pointer, and it clears it as its last scope ends (or as the
// thread ends, should it leave a scope open), so a thread that finds its own pointer here has a
// scope open.
extern std::atomic<std::uintptr_t> sole_scope_thread;

// Under TARVEX_CHECK_FP_SCOPE (or without NDEBUG) an operation inside a scope still reads the
// register, and aborts if the scope's owner changed the environment.
#if defined(TARVEX_CHECK_FP_SCOPE) || !defined(NDEBUG)
#define TARVEX_FP_SCOPE_CHECKED 1
[[noreturn]] void EnvironmentChangedInScope(FpRegister found);
#else
#define TARVEX_FP_SCOPE_CHECKED 0
#endif

// The scope's halves, shared by tarvex::DefaultFpEnvironment and the C interface. Opening
// returns whether it switched, and the caller's control bits through `caller_control`.
bool OpenDefaultScope(std::uint64_t& caller_control);
void CloseDefaultScope(bool switched, std::uint64_t caller_control);

// Whether the calling thread has a scope open, whose environment the operation may trust (a
// checked build makes sure, and aborts if it was changed).
inline bool InTrustedScope() {
  if (sole_scope_thread.load(std::memory_order_relaxed) != ThreadPointer() &&
      (threads_in_default_scopes.load(std::memory_order_relaxed) == 0 ||
       open_default_scopes == 0)) {
    return false;
  }
#if TARVEX_FP_SCOPE_CHECKED
  const FpRegister found = ReadRegister();
  if ((found & kControlBits) != kDefaultControl) EnvironmentChangedInScope(found);
#endif
  return true;
}

// The first line of every exported operation. Costs one read of the control register when the
// caller's environment is the default; switches, and switches back, only when it is not. Inside
// a DefaultFpEnvironment scope it costs a load and a compare instead.
class DefaultEnvironment {
 public:
  DefaultEnvironment() {
    if (!InTrustedScope()) SwitchUnlessDefault();
  }
  // For a caller that found no scope open on the thread.
  struct OutsideScope {};
  explicit DefaultEnvironment(OutsideScope) { SwitchUnlessDefault(); }
  ~DefaultEnvironment() {
    if (switched_) [[unlikely]]
      Leave();
  }
  DefaultEnvironment(const DefaultEnvironment&) = delete;
  DefaultEnvironment& operator=(const DefaultEnvironment&) = delete;

 private:
  friend class CallerEnvironment;

  void SwitchUnlessDefault() {
    const FpRegister caller = ReadRegister();
    if ((caller & kControlBits) != kDefaultControl) [[unlikely]]
      Enter(caller);
  }
  void Enter(FpRegister caller);
  void Leave();

  // Set by Enter alone, so the common path stores nothing but the flag.
  bool switched_ = false;
  FpRegister caller_;                    // its control bits
  const DefaultEnvironment* enclosing_;  // the thread's previous switching guard
};

// Body{}(args...) in the default environment, as after a DefaultEnvironment, for the
// operations whose calls are shortest. Inside a scope the body runs straight away, in a call
// that keeps no frame; outside, in a function of its own that holds the guard, one direct call
// more for the calls that pay the read of the register anyway.
template <class Body, class... Args>
[[gnu::noinline]] auto GuardedCall(Args... args) {
  const DefaultEnvironment environment(DefaultEnvironment::OutsideScope{});
  return Body{}(args...);
}

template <class Body, class... Args>
auto InDefaultEnvironment(Body, Args... args) {
  if (InTrustedScope()) return Body{}(args...);
  return GuardedCall<Body>(args...);
}

// Around the fault hook: the caller of the innermost operation that switched is given back
// its environment, and operations the hook calls start afresh.
class CallerEnvironment {
 public:
  CallerEnvironment();
  ~CallerEnvironment();
  CallerEnvironment(const CallerEnvironment&) = delete;
  CallerEnvironment& operator=(const CallerEnvironment&) = delete;

 private:
  const DefaultEnvironment* switched_;
};

}  // namespace tarvex::detail

#endif  // TARVEX_SRC_FP_ENVIRONMENT_H_
