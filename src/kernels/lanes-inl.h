// SPDX-License-Identifier: MIT
// Internal, included by kernel sources inside their per-target compilation: how many lanes a
// vector has where a shape must be fixed at compile time.
#if defined(TARVEX_SRC_KERNELS_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef TARVEX_SRC_KERNELS_LANES_INL_H_
#undef TARVEX_SRC_KERNELS_LANES_INL_H_
#else
#define TARVEX_SRC_KERNELS_LANES_INL_H_
#endif

#include <hwy/highway.h>

#include <cstddef>

HWY_BEFORE_NAMESPACE();
namespace tarvex::kernels::HWY_NAMESPACE {

// The double lanes that every vector of this target has. Scalable targets learn their length at
// run time, where MaxLanes is only a bound; SVE's is at least 128 bits, and its 128- and
// 256-bit targets run only where it is exactly that.
#if HWY_TARGET == HWY_SVE || HWY_TARGET == HWY_SVE2
inline constexpr std::size_t kSureDoubleLanes = 16 / sizeof(double);
#else
inline constexpr std::size_t kSureDoubleLanes =
    hwy::HWY_NAMESPACE::MaxLanes(hwy::HWY_NAMESPACE::ScalableTag<double>());
#endif

}  // namespace tarvex::kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // TARVEX_SRC_KERNELS_LANES_INL_H_
