// SPDX-License-Identifier: MIT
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

// The portable targets, whose conversions are Highway's emulations in plain C++.
inline constexpr bool kPortableTarget = HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128;

// v's lanes converted one by one by ieee.h's Convert into DTo's lanes.
template <class DTo, class V>
HWY_INLINE hwy::HWY_NAMESPACE::Vec<DTo> ConvertedLanes(DTo d_to, V v) {
  namespace hn = hwy::HWY_NAMESPACE;
  using To = hn::TFromD<DTo>;
  using From = hn::TFromV<V>;
  const hn::Rebind<From, DTo> d_from;
  From from[hn::MaxLanes(d_from)];
  To to[hn::MaxLanes(d_to)];
  hn::StoreU(v, d_from, from);
  for (std::size_t l = 0; l < hn::MaxLanes(d_to); ++l) to[l] = detail::Convert<To>(from[l]);
  return hn::LoadU(d_to, to);
}

// v's lanes as doubles, exactly (the identity for double). The portable targets' casts lose a
// NaN's sign and payload where ieee.h says the hardware's do, so there they widen lane by lane.
template <class DE>
HWY_INLINE auto Widened(DE de, hwy::HWY_NAMESPACE::Vec<DE> v) {
  namespace hn = hwy::HWY_NAMESPACE;
  (void)de;
  if constexpr (std::is_same_v<hn::TFromD<DE>, double>) {
    return v;
  } else if constexpr (kPortableTarget && detail::kConvertNaNsByBits) {
    return ConvertedLanes(hn::Rebind<double, DE>(), v);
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
    const hn::Rebind<T, D> dt;
    return Widened(dt, hn::LoadU(dt, p));
  }
}

// v's doubles as DE's lanes, rounded under the current rounding mode (the identity for double).
// Highway's emulated targets clamp doubles beyond the float range instead of rounding them to
// infinity, so those narrow lane by lane.
template <class DE>
HWY_INLINE hwy::HWY_NAMESPACE::Vec<DE> Narrowed(
    DE de, hwy::HWY_NAMESPACE::Vec<hwy::HWY_NAMESPACE::Rebind<double, DE>> v) {
  namespace hn = hwy::HWY_NAMESPACE;
  if constexpr (std::is_same_v<hn::TFromD<DE>, double>) {
    (void)de;
    return v;
  } else if constexpr (kPortableTarget) {
    return ConvertedLanes(de, v);
  } else {
    return hn::DemoteTo(de, v);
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
