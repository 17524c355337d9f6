// SPDX-License-Identifier: MIT
// The element-wise loops and the running sums, compiled once per target. Each lane does what the
// reference loop does for one index: widen, multiply, add, never fused, then round once on
// store. Sums stay one double each, added to in increasing k; only the work that feeds them
// (loads, widening, products) runs several lanes at a time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kernels/elementwise.cc"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
// Before foreach_target.h's first pass ends:
#include <hwy/highway.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <type_traits>

#include "kernels/elementwise.h"
#include "kernels/narrowing-inl.h"

#ifndef TARVEX_SRC_KERNELS_ELEMENTWISE_ONCE_
#define TARVEX_SRC_KERNELS_ELEMENTWISE_ONCE_
namespace tarvex::kernels {

enum class Update { kAdd, kSub, kNeg, kScale, kWeigh, kMix, kSubScaled, kModify };

// The operands of an update besides `a`; each update reads only those of its formula.
template <class E>
struct UpdateOperands {
  double s = 0.0;
  double t = 0.0;
  const E* b = nullptr;
  const double* w = nullptr;
};

enum class Sums { kProducts, kSquaredDifferences, kPairs, kUnitPairs };

// Up to three sums of one pass, in the order of the fields of PairSums or UnitPairSums.
using SumsOfPass = std::array<double, 3>;

}  // namespace tarvex::kernels
#endif  // TARVEX_SRC_KERNELS_ELEMENTWISE_ONCE_

HWY_BEFORE_NAMESPACE();
namespace tarvex::kernels::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using Doubles = hn::ScalableTag<double>;
using Vector = hn::Vec<Doubles>;

// An operand taken in its own precision, not in D's: its vectors hold T's, as many as D's.
template <class T>
struct Unwidened {
  const T* p;
};

template <class T>
Unwidened<T> operator+(Unwidened<T> operand, std::size_t k) {
  return {operand.p + k};
}

// An operand's vector: widened into D's lanes, or as it is if Unwidened.
template <class D, class T>
HWY_INLINE hn::Vec<D> LoadAs(D d, const T* p) {
  return LoadWidened(d, p);
}

template <class D, class T>
HWY_INLINE hn::Vec<hn::Rebind<T, D>> LoadAs(D, Unwidened<T> operand) {
  return hn::LoadU(hn::Rebind<T, D>(), operand.p);
}

// What v's lanes are as T's: v itself, or v rounded.
template <class T, class D>
HWY_INLINE hn::Vec<hn::Rebind<T, D>> Stored(D d, hn::Vec<D> v) {
  (void)d;
  if constexpr (std::is_same_v<T, hn::TFromD<D>>) {
    return v;
  } else {
    return Narrowed(hn::Rebind<T, D>(), v);
  }
}

// v's lanes stored as T's at p.
template <class D, class T>
HWY_INLINE void StoreAs(D d, hn::Vec<D> v, T* p) {
  hn::StoreU(Stored<T>(d, v), hn::Rebind<T, D>(), p);
}

// A vector's worth of the elements of an operand: the `count` at `in`, then copies of the last
// of them. A partial vector run on these computes nothing a full one could not: no NaN, no
// change and no fault of its own.
template <class D, class In>
class Padded {
 public:
  Padded(In in, std::size_t count) {
    const auto* p = Address(in);
    std::copy_n(p, count, lanes_);
    std::fill(lanes_ + count, std::end(lanes_), p[count - 1]);
  }

  // The operand, read from the copies.
  In operand() {
    if constexpr (std::is_pointer_v<In>) {
      return lanes_;
    } else {
      return In{lanes_};
    }
  }

 private:
  template <class T>
  static const T* Address(const T* p) {
    return p;
  }
  template <class T>
  static const T* Address(Unwidened<T> operand) {
    return operand.p;
  }

  std::remove_cvref_t<decltype(*Address(In()))> lanes_[hn::MaxLanes(D())];
};

// Whether masked loads and stores touch no memory outside their lanes; elsewhere Highway may
// emulate them with whole vectors.
constexpr bool kMaskedAccessIsExact =
    HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL;

// The `count` elements at p in the first lanes, the others copies of the first element, as
// Padded has them, read without the copy.
template <class D, class T>
HWY_INLINE hn::Vec<hn::Rebind<T, D>> LoadFirst(D, const T* p, std::size_t count) {
  const hn::Rebind<T, D> dt;
  const auto first = hn::FirstN(dt, count);
  return hn::IfThenElse(first, hn::MaskedLoad(first, dt, p), hn::Set(dt, p[0]));
}

template <class D, class T>
HWY_INLINE hn::Vec<D> LoadFirstAs(D d, const T* p, std::size_t count) {
  const auto v = LoadFirst(d, p, count);
  if constexpr (std::is_same_v<T, hn::TFromD<D>>) {
    return v;
  } else {
    return hn::PromoteTo(d, v);
  }
}

template <class D, class T>
HWY_INLINE hn::Vec<hn::Rebind<T, D>> LoadFirstAs(D d, Unwidened<T> operand, std::size_t count) {
  return LoadFirst(d, operand.p, count);
}

// The elements before the first one at which `out` is aligned to a whole vector of Out's:
// stores that straddle two cache lines cost twice, and callers' arrays (std::vector's, for
// one) are often aligned to 16 bytes only.
template <class D, class Out>
HWY_INLINE std::size_t UnalignedHead(D d, const Out* out, std::size_t n) {
  const std::size_t alignment = hn::Lanes(d) * sizeof(Out);
  const auto address = reinterpret_cast<std::uintptr_t>(out);
  // Short loops would pay more for the extra vector than they gain.
  if (n < 8 * hn::Lanes(d) || address % sizeof(Out) != 0) return 0;
  return std::min(n, (alignment - address % alignment) % alignment / sizeof(Out));
}

// out[k] := op(in[k]...) for the `count` < Lanes(d) elements from 0 on, in one partial vector.
template <class D, class Out, class Op, class... In>
HWY_INLINE void PartialVector(D d, std::size_t count, Out* out, Op& op, In... in) {
  if constexpr (kMaskedAccessIsExact) {
    const hn::Rebind<Out, D> stored;
    hn::BlendedStore(Stored<Out>(d, op(LoadFirstAs(d, in, count)...)), hn::FirstN(stored, count),
                     stored, out);
  } else {
    Out result[hn::MaxLanes(d)];
    StoreAs(d, op(LoadAs(d, Padded<D, In>(in, count).operand())...), result);
    std::copy_n(result, count, out);
  }
}

// out[k] := op(in[k]...) for k from `k` to `end`, a whole number of vectors on. Returns op:
// here a copy whose address is never taken, whose state therefore stays in registers,
// whereas the stores to out could otherwise be taken to change it.
template <class D, class Out, class Op, class... In>
HWY_INLINE Op WholeVectors(D d, std::size_t k, std::size_t end, Out* out, Op op, In... in) {
  const std::size_t lanes = hn::Lanes(d);
  for (; k + 2 * lanes <= end; k += 2 * lanes) {
    const hn::Vec<D> first = op(LoadAs(d, in + k)...);
    const hn::Vec<D> second = op(LoadAs(d, in + k + lanes)...);
    StoreAs(d, first, out + k);
    StoreAs(d, second, out + k + lanes);
  }
  for (; k < end; k += lanes) StoreAs(d, op(LoadAs(d, in + k)...), out + k);
  return op;
}

// out[k] := op(in[k]...) for the vector at `first` and the one at `second`, both read before
// either is written: where they overlap, the elements are written twice, with the same bits.
template <class D, class Out, class Op, class... In>
HWY_INLINE void OverlappingVectors(D d, std::size_t first, std::size_t second, Out* out, Op& op,
                                   In... in) {
  const hn::Vec<D> at_first = op(LoadAs(d, in + first)...);
  const hn::Vec<D> at_second = op(LoadAs(d, in + second)...);
  StoreAs(d, at_first, out + first);
  StoreAs(d, at_second, out + second);
}

// out[k] := op(in[k]...) for k < n, every operand loaded into D's lanes (or as it is, if
// Unwidened) and the result stored as Out's. Each vector is read whole before it is written,
// so out may be one of the inputs. Returns op, with whatever state it gathered.
//
// The elements before the first aligned store and after the last whole vector go in whole
// vectors too, overlapping their neighbours, rather than in masked partial ones, whose stores
// span the neighbouring vector and stall its load: measured 12-26 % faster at n = 200 on
// AVX-512, 1-8 % at 1024.
template <class D, class Out, class Op, class... In>
HWY_INLINE Op Transform(D d, std::size_t n, Out* out, Op op, In... in) {
  const std::size_t lanes = hn::Lanes(d);
  if (n < lanes) {
    if (n != 0) PartialVector(d, n, out, op, in...);
    return op;
  }
  const std::size_t head = UnalignedHead(d, out, n);
  const std::size_t end = n - (n - head) % lanes;  // the whole vectors from head on end here
  std::size_t k = head;
  if (head != 0) {
    OverlappingVectors(d, 0, head, out, op, in...);
    k += lanes;
  }
  const std::size_t before_tail = end == n ? n : end - lanes;
  Op whole = WholeVectors(d, k, before_tail, out, op, in...);
  if (end != n) OverlappingVectors(d, before_tail, n - lanes, out, whole, in...);
  return whole;
}

// Modify's element: s * b + a.
HWY_INLINE Vector Modified(Vector s, Vector fa, Vector fb) {
  return Canonical(Doubles(), hn::Add(hn::Mul(s, fb), fa));
}

// a + s * b, noting whether any element as stored differs from the old one as it was
// (unordered is unequal). The old elements of double vectors are the ones loaded.
template <class E>
class ModifyAndCompare {
 public:
  using StoredLanes = hn::Rebind<E, Doubles>;
  using Bits = hn::RebindToUnsigned<StoredLanes>;
  using Bit = hn::TFromD<Bits>;

  explicit ModifyAndCompare(double s) : s_(s) {
    std::fill(std::begin(unchanged_), std::end(unchanged_), ~Bit{0});
  }

  HWY_INLINE Vector operator()(Vector fa, Vector fb, hn::Vec<StoredLanes> old) {
    const Vector y = Modified(hn::Set(Doubles(), s_), fa, fb);
    const auto same =
        hn::VecFromMask(Bits(), hn::RebindMask(Bits(), hn::Eq(Stored<E>(Doubles(), y), old)));
    hn::StoreU(hn::And(hn::LoadU(Bits(), unchanged_), same), Bits(), unchanged_);
    return y;
  }
  HWY_INLINE Vector operator()(Vector fa, Vector fb) { return (*this)(fa, fb, fa); }

  bool changed() const {
    return !hn::AllTrue(Bits(), hn::Eq(hn::LoadU(Bits(), unchanged_), hn::Set(Bits(), ~Bit{0})));
  }

 private:
  double s_;
  // Accumulated lane by lane, not in a mask: on AVX-512 a chain of mask operations costs more.
  // Lanes, not a vector, which scalable targets cannot keep in a class; held in a copy whose
  // address is never taken, they stay in a register, if exactly one vector's worth. Scalable
  // targets take a whole vector of Bit's: there Highway's MaxLanes of the narrower tag can be
  // below its Lanes (one lane for two on SVE2_128).
  static constexpr std::size_t kLanes =
      HWY_HAVE_SCALABLE ? hn::MaxLanes(hn::ScalableTag<Bit>()) : hn::MaxLanes(Bits());
  Bit unchanged_[kLanes];
};

// a := a + s * b for the n elements at a, and whether any of them changed. Comparing costs as
// much as the update itself, and once one element has changed the others need not be compared:
// the first few vectors are, and if one of them changed, the rest is updated alone. The rest
// starts where the stores are aligned. Not inlined into UpdateOf: its record of unchanged lanes
// lives on the stack, which would then be realigned for it on every update (measured 9 %
// slower Scale at n = 64 on AVX-512).
template <class E>
HWY_NOINLINE bool ModifyOf(E* a, std::size_t n, double s, const E* b) {
  const Doubles d;
  const auto compared = [&](std::size_t k, std::size_t count) {
    if constexpr (std::is_same_v<E, double>) {
      return Transform(d, count, a + k, ModifyAndCompare<E>(s), a + k, b + k).changed();
    } else {
      return Transform(d, count, a + k, ModifyAndCompare<E>(s), a + k, b + k, Unwidened<E>{a + k})
          .changed();
    }
  };
  const std::size_t first = std::min(n, UnalignedHead(d, a, n) + 8 * hn::Lanes(d));
  if (!compared(0, first)) return compared(first, n - first);
  const Vector vs = hn::Set(d, s);
  const auto modify = [&vs](Vector fa, Vector fb) { return Modified(vs, fa, fb); };
  Transform(d, n - first, a + first, modify, a + first, b + first);
  return true;
}

template <class E>
bool UpdateOf(Update update, std::span<E> a, const UpdateOperands<E>& x) {
  const hn::ScalableTag<E> de;
  using Elements = hn::Vec<decltype(de)>;
  const Doubles d;
  const std::size_t n = a.size();
  E* p = a.data();
  // Captured by reference: lambdas cannot copy scalable vectors.
  const Vector s = hn::Set(d, x.s);
  const Vector t = hn::Set(d, x.t);
  switch (update) {
    case Update::kAdd: {
      const auto add = [de](Elements fa, Elements fb) { return Canonical(de, hn::Add(fa, fb)); };
      Transform(de, n, p, add, p, x.b);
      return false;
    }
    case Update::kSub: {
      const auto sub = [de](Elements fa, Elements fb) { return Canonical(de, hn::Sub(fa, fb)); };
      Transform(de, n, p, sub, p, x.b);
      return false;
    }
    case Update::kNeg: {
      const auto neg = [de](Elements fa) { return hn::Xor(fa, hn::SignBit(de)); };
      Transform(de, n, p, neg, p);
      return false;
    }
    case Update::kScale: {
      const auto scale = [d, &s](Vector fa) { return Canonical(d, hn::Mul(s, fa)); };
      Transform(d, n, p, scale, p);
      return false;
    }
    case Update::kWeigh: {
      const auto weigh = [d](Vector fw, Vector fa) { return Canonical(d, hn::Mul(fw, fa)); };
      Transform(d, n, p, weigh, x.w, p);
      return false;
    }
    case Update::kMix: {
      const auto mix = [d, &s, &t](Vector fa, Vector fb) {
        return Canonical(d, hn::Add(hn::Mul(s, fa), hn::Mul(t, fb)));
      };
      Transform(d, n, p, mix, p, x.b);
      return false;
    }
    case Update::kSubScaled: {
      const auto sub_scaled = [d, &s](Vector fa, Vector fb) {
        return Canonical(d, hn::Sub(fa, hn::Mul(s, fb)));
      };
      Transform(d, n, p, sub_scaled, p, x.b);
      return false;
    }
    case Update::kModify:
      return ModifyOf(p, n, x.s, x.b);
  }
  return false;
}

bool UpdateFloats(Update update, std::span<float> a, const UpdateOperands<float>& x) {
  return UpdateOf(update, a, x);
}
bool UpdateDoubles(Update update, std::span<double> a, const UpdateOperands<double>& x) {
  return UpdateOf(update, a, x);
}

// The element itself: in the other precision, or its bits as they are.
const auto kSameValue = [](auto v) { return v; };

void WidenFloats(std::span<const float> from, std::span<double> to) {
  Transform(Doubles(), from.size(), to.data(), kSameValue, from.data());
}
void NarrowDoubles(std::span<const double> from, std::span<float> to) {
  Transform(Doubles(), from.size(), to.data(), kSameValue, from.data());
}

// Loads and stores only: every bit is kept, NaN payloads and signalling NaNs included.
template <class E>
void CopyOf(std::span<const E> from, std::span<E> to) {
  Transform(hn::ScalableTag<E>(), from.size(), to.data(), kSameValue, from.data());
}
void CopyFloats(std::span<const float> from, std::span<float> to) { CopyOf(from, to); }
void CopyDoubles(std::span<const double> from, std::span<double> to) { CopyOf(from, to); }

// kChains running sums, each from +0.0, each adding its terms for k increasing: terms(fa, fb,
// out) gives one vector of terms per chain for L elements, chain c's as out(c, vector). The terms
// of a block are parked first, so that loads, widening and products stay off the chains of
// additions, and the chains take them one by one, interleaved. Each block is parked while the one
// before it is being summed: its stores are then done, not still in flight, when the chains reach
// it.
template <std::size_t kChains, class E, class Terms>
std::array<double, kChains> SumChains(std::span<const E> a, const E* b, Terms terms) {
  constexpr std::size_t kBlock = 32;  // a multiple of every target's L
  using Block = double[kChains][kBlock];
  const Doubles d;
  const std::size_t lanes = hn::Lanes(d);
  const std::size_t n = a.size();
  const auto park = [&](std::size_t k0, Block& parked) {
    const std::size_t count = std::min(kBlock, n - k0);
    std::size_t j = 0;
    const auto store = [&](std::size_t c, Vector chain_terms) {
      hn::Store(chain_terms, d, parked[c] + j);
    };
    for (; j + lanes <= count; j += lanes) {
      terms(LoadAs(d, a.data() + k0 + j), LoadAs(d, b + k0 + j), store);
    }
    if (j < count) {
      terms(LoadAs(d, Padded<Doubles, const E*>(a.data() + k0 + j, count - j).operand()),
            LoadAs(d, Padded<Doubles, const E*>(b + k0 + j, count - j).operand()), store);
    }
  };
  HWY_ALIGN Block parked[2];
  // The sums in locals rather than in the returned array, which the compiler cannot tell apart
  // from the parked terms: it would store and reload each sum between blocks, a store-to-load
  // delay on every chain.
  double sums[kChains] = {};
  if (n != 0) park(0, parked[0]);
  for (std::size_t k0 = 0, current = 0; k0 < n; k0 += kBlock, current ^= 1) {
    if (k0 + kBlock < n) park(k0 + kBlock, parked[current ^ 1]);
    const std::size_t count = std::min(kBlock, n - k0);
    for (std::size_t i = 0; i < count; ++i) {
      for (std::size_t c = 0; c < kChains; ++c) sums[c] = sums[c] + parked[current][c][i];
    }
  }
  return std::to_array(sums);
}

template <class E>
SumsOfPass SumsOf(Sums kind, std::span<const E> a, const E* b, double na, double nb) {
  switch (kind) {
    case Sums::kProducts: {
      const auto [ab] =
          SumChains<1>(a, b, [](Vector fa, Vector fb, auto out) { out(0, hn::Mul(fa, fb)); });
      return {ab, 0.0, 0.0};
    }
    case Sums::kSquaredDifferences: {
      const auto [dd] = SumChains<1>(a, b, [](Vector fa, Vector fb, auto out) {
        const Vector diff = hn::Sub(fa, fb);
        out(0, hn::Mul(diff, diff));
      });
      return {dd, 0.0, 0.0};
    }
    case Sums::kPairs:
      return SumChains<3>(a, b, [](Vector fa, Vector fb, auto out) {
        out(0, hn::Mul(fa, fb));
        out(1, hn::Mul(fa, fa));
        out(2, hn::Mul(fb, fb));
      });
    case Sums::kUnitPairs: {
      const auto [ss, dd] = SumChains<2>(a, b, [na, nb](Vector fa, Vector fb, auto out) {
        const Vector u = hn::Mul(fa, hn::Set(Doubles(), na));
        const Vector v = hn::Mul(fb, hn::Set(Doubles(), nb));
        const Vector sum = hn::Add(u, v);
        const Vector diff = hn::Sub(u, v);
        out(0, hn::Mul(sum, sum));
        out(1, hn::Mul(diff, diff));
      });
      return {ss, dd, 0.0};
    }
  }
  return {};
}

SumsOfPass SumsOfFloats(Sums kind, std::span<const float> a, const float* b, double na, double nb) {
  return SumsOf(kind, a, b, na, nb);
}
SumsOfPass SumsOfDoubles(Sums kind, std::span<const double> a, const double* b, double na,
                         double nb) {
  return SumsOf(kind, a, b, na, nb);
}

}  // namespace tarvex::kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "kernels/target.h"

namespace tarvex::kernels {

HWY_EXPORT(UpdateFloats);
HWY_EXPORT(UpdateDoubles);
HWY_EXPORT(WidenFloats);
HWY_EXPORT(NarrowDoubles);
HWY_EXPORT(CopyFloats);
HWY_EXPORT(CopyDoubles);
HWY_EXPORT(SumsOfFloats);
HWY_EXPORT(SumsOfDoubles);

namespace {

bool Run(Update update, std::span<float> a, const UpdateOperands<float>& x) {
  return TARVEX_DISPATCH(UpdateFloats)(update, a, x);
}
bool Run(Update update, std::span<double> a, const UpdateOperands<double>& x) {
  return TARVEX_DISPATCH(UpdateDoubles)(update, a, x);
}

SumsOfPass Run(Sums kind, std::span<const float> a, const float* b, double na = 0.0,
               double nb = 0.0) {
  return TARVEX_DISPATCH(SumsOfFloats)(kind, a, b, na, nb);
}
SumsOfPass Run(Sums kind, std::span<const double> a, const double* b, double na = 0.0,
               double nb = 0.0) {
  return TARVEX_DISPATCH(SumsOfDoubles)(kind, a, b, na, nb);
}

}  // namespace

void Add(std::span<float> a, std::span<const float> b) { Run(Update::kAdd, a, {.b = b.data()}); }
void Add(std::span<double> a, std::span<const double> b) { Run(Update::kAdd, a, {.b = b.data()}); }
void Sub(std::span<float> a, std::span<const float> b) { Run(Update::kSub, a, {.b = b.data()}); }
void Sub(std::span<double> a, std::span<const double> b) { Run(Update::kSub, a, {.b = b.data()}); }
void Neg(std::span<float> a) { Run(Update::kNeg, a, {}); }
void Neg(std::span<double> a) { Run(Update::kNeg, a, {}); }
void Scale(double s, std::span<float> a) { Run(Update::kScale, a, {.s = s}); }
void Scale(double s, std::span<double> a) { Run(Update::kScale, a, {.s = s}); }
void Weigh(std::span<const double> w, std::span<float> a) {
  Run(Update::kWeigh, a, {.w = w.data()});
}
void Weigh(std::span<const double> w, std::span<double> a) {
  Run(Update::kWeigh, a, {.w = w.data()});
}
void Mix(double s, std::span<float> a, double t, std::span<const float> b) {
  Run(Update::kMix, a, {.s = s, .t = t, .b = b.data()});
}
void Mix(double s, std::span<double> a, double t, std::span<const double> b) {
  Run(Update::kMix, a, {.s = s, .t = t, .b = b.data()});
}
void SubScaled(std::span<float> a, double s, std::span<const float> b) {
  Run(Update::kSubScaled, a, {.s = s, .b = b.data()});
}
void SubScaled(std::span<double> a, double s, std::span<const double> b) {
  Run(Update::kSubScaled, a, {.s = s, .b = b.data()});
}
bool Modify(std::span<float> a, double s, std::span<const float> b) {
  return Run(Update::kModify, a, {.s = s, .b = b.data()});
}
bool Modify(std::span<double> a, double s, std::span<const double> b) {
  return Run(Update::kModify, a, {.s = s, .b = b.data()});
}

void Convert(std::span<const float> from, std::span<double> to) {
  TARVEX_DISPATCH(WidenFloats)(from, to);
}
void Convert(std::span<const double> from, std::span<float> to) {
  TARVEX_DISPATCH(NarrowDoubles)(from, to);
}
// The same array is already its own copy.
void Convert(std::span<const float> from, std::span<float> to) {
  if (from.data() != to.data()) TARVEX_DISPATCH(CopyFloats)(from, to);
}
void Convert(std::span<const double> from, std::span<double> to) {
  if (from.data() != to.data()) TARVEX_DISPATCH(CopyDoubles)(from, to);
}

double SumOfProducts(std::span<const float> a, std::span<const float> b) {
  return Run(Sums::kProducts, a, b.data())[0];
}
double SumOfProducts(std::span<const double> a, std::span<const double> b) {
  return Run(Sums::kProducts, a, b.data())[0];
}
double SumOfSquaredDifferences(std::span<const float> a, std::span<const float> b) {
  return Run(Sums::kSquaredDifferences, a, b.data())[0];
}
double SumOfSquaredDifferences(std::span<const double> a, std::span<const double> b) {
  return Run(Sums::kSquaredDifferences, a, b.data())[0];
}
detail::PairSums SumPairs(std::span<const float> a, std::span<const float> b) {
  const auto [ab, aa, bb] = Run(Sums::kPairs, a, b.data());
  return {ab, aa, bb};
}
detail::PairSums SumPairs(std::span<const double> a, std::span<const double> b) {
  const auto [ab, aa, bb] = Run(Sums::kPairs, a, b.data());
  return {ab, aa, bb};
}
UnitPairSums SumUnitPairs(std::span<const float> a, double na, std::span<const float> b,
                          double nb) {
  const SumsOfPass sums = Run(Sums::kUnitPairs, a, b.data(), na, nb);
  return {sums[0], sums[1]};
}
UnitPairSums SumUnitPairs(std::span<const double> a, double na, std::span<const double> b,
                          double nb) {
  const SumsOfPass sums = Run(Sums::kUnitPairs, a, b.data(), na, nb);
  return {sums[0], sums[1]};
}

}  // namespace tarvex::kernels
#endif  // HWY_ONCE
