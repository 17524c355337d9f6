// SPDX-License-Identifier: MIT
// The instruction set the library's fast paths run on. Every target computes the same bits as
// every other: the choice changes speed, never a result.
#ifndef TARVEX_KERNEL_TARGET_H_
#define TARVEX_KERNEL_TARGET_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include <string_view>
#include <vector>

#include "tarvex/export.h"

namespace tarvex {

// The target in use: the best one this CPU supports, chosen at the first call into the library
// that needs one, unless the environment variable TARVEX_TARGET names another this CPU supports
// (e.g. TARVEX_TARGET=avx2 on an AVX-512 machine); a name this build or CPU cannot run is
// said once on standard error, and the best target runs. Names are lowercase: "avx3_dl"
// (AVX-512 with VNNI, VBMI2 and BITALG), "avx3" (AVX-512), "avx2", "sse4", "ssse3" on x86-64;
// "sve2", "sve", "neon", ... on Arm; "scalar" (portable C++, no vector instructions) on every
// build and CPU.
TARVEX_API std::string_view KernelTarget();

// Every target this library holds that this CPU supports, best first.
TARVEX_API std::vector<std::string_view> KernelTargets();

// Switches every later call to the named target, for tests and benchmarks that compare them in
// one process. Returns false and changes nothing if the name is not in KernelTargets().
// Thread-safe; a call already running keeps the target it started on.
TARVEX_API bool SetKernelTarget(std::string_view name);

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_KERNEL_TARGET_H_
