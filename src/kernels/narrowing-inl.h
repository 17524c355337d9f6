// Internal, included by kernel sources inside their per-target compilation: elements widened to
// double exactly, and doubles rounded to an element type as the reference loops' stores round
// them.
#if defined(TARVEX_SRC_KERNELS_NARROWING_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef TARVEX_SRC_KERNELS_NARROWING_INL_H_
#undef TARVEX_SRC_KERNELS_NARROWING_INL_H_
#else
#define TARVEX_SRC_KERNELS_NARROWING_INL_H_
#endif

#include <hwy/highway.h>

#include <cstddef>
#include <limits>
#include <type_traits>

#include "ieee.h"

HWY_BEFORE_NAMESPACE();
namespace tarvex::kernels::HWY_NAMESPACE {

// v's lanes as doubles, exactly (the identity for double).
template <class DE>
HWY_INLINE auto Widened(DE de, hwy::HWY_NAMESPACE::Vec<DE> v) {
  namespace hn = hwy::HWY_NAMESPACE;
  if constexpr (std::is_same_v<hn::TFromD<DE>, double>) {
    (void)de;
    return v;
  } else {
    return hn::PromoteTo(hn::Rebind<double, DE>(), v);
  }
}

// A vector of D's lanes from T's at p: loaded as they are, or widened exactly.
template <class D, class T>
HWY_INLINE hwy::HWY_NAMESPACE::Vec<D> LoadWidened(D d, const T* p) {
  namespace hn = hwy::HWY_NAMESPACE;
  if constexpr (std::is_same_v<T, hn::TFromD<D>>) {
    return hn::LoadU(d, p);
  } else {
    return hn::PromoteTo(d, hn::LoadU(hn::Rebind<T, D>(), p));
  }
}

// v's doubles as DE's lanes, rounded under the current rounding mode (the identity for double).
// Highway's emulated targets clamp doubles beyond the float range instead of rounding them to
// infinity, so those narrow lane by lane.
template <class DE>
HWY_INLINE hwy::HWY_NAMESPACE::Vec<DE> Narrowed(
    DE de, hwy::HWY_NAMESPACE::Vec<hwy::HWY_NAMESPACE::Rebind<double, DE>> v) {
  namespace hn = hwy::HWY_NAMESPACE;
  using E = hn::TFromD<DE>;
  if constexpr (std::is_same_v<E, double>) {
    (void)de;
    return v;
  } else {
#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128
    constexpr std::size_t kMaxLanes = hn::MaxLanes(DE());
    double wide[kMaxLanes];
    E narrow[kMaxLanes];
    hn::StoreU(v, hn::Rebind<double, DE>(), wide);
    for (std::size_t l = 0; l < kMaxLanes; ++l) narrow[l] = detail::Narrow<E>(wide[l]);
    return hn::LoadU(de, narrow);
#else
    return hn::DemoteTo(de, v);
#endif
  }
}

// v with each NaN lane the one NaN that arithmetic produces on every target (detail::Canonical).
template <class D>
HWY_INLINE hwy::HWY_NAMESPACE::Vec<D> Canonical(D d, hwy::HWY_NAMESPACE::Vec<D> v) {
  namespace hn = hwy::HWY_NAMESPACE;
  using T = hn::TFromD<D>;
  constexpr T kNaN = detail::Canonical(std::numeric_limits<T>::quiet_NaN());
  return hn::IfThenElse(hn::IsNaN(v), hn::Set(d, kNaN), v);
}

}  // namespace tarvex::kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // TARVEX_SRC_KERNELS_NARROWING_INL_H_
