// SPDX-License-Identifier: MIT
// Internal: the target every kernel dispatch table is indexed by. Include after hwy/highway.h,
// in a kernel source, so that the index uses that source's own set of compiled targets.
#ifndef TARVEX_SRC_KERNELS_TARGET_H_
#define TARVEX_SRC_KERNELS_TARGET_H_

#include <hwy/targets.h>

namespace tarvex::kernels {

// The library's own choice, apart from Highway's process-wide one, so that choosing or forcing
// a target here never changes what another user of Highway in the process runs.
hwy::ChosenTarget& ChosenTarget();

}  // namespace tarvex::kernels

// The entry of FUNC_NAME's dispatch table (see HWY_EXPORT) for the chosen target. A build for
// one target only (-march=native, AArch64 without SVE) has a table of that one entry, as
// HWY_EXPORT decides; the choice is still made, so that a forced target it lacks is said.
#if HWY_IDE || ((HWY_TARGETS & (HWY_TARGETS - 1)) == 0)
#define TARVEX_DISPATCH(FUNC_NAME) \
  ((void)::tarvex::kernels::ChosenTarget(), HWY_STATIC_DISPATCH(FUNC_NAME))
#else
#define TARVEX_DISPATCH(FUNC_NAME) \
  (*(HWY_DISPATCH_TABLE(FUNC_NAME)[::tarvex::kernels::ChosenTarget().GetIndex()]))
#endif

#endif  // TARVEX_SRC_KERNELS_TARGET_H_
