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

// The entry of FUNC_NAME's dispatch table (see HWY_EXPORT) for the chosen target.
#define TARVEX_DISPATCH(FUNC_NAME) \
  (*(HWY_DISPATCH_TABLE(FUNC_NAME)[::tarvex::kernels::ChosenTarget().GetIndex()]))

#endif  // TARVEX_SRC_KERNELS_TARGET_H_
