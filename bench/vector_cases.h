// SPDX-License-Identifier: MIT
// The vector operations whose cost grows with the length, each beside the plain scalar loop that
// defines its result: elements widened to double, one IEEE operation at a time in the documented
// order (this file is compiled with -ffp-contract=off), rounded to ElemT when stored.
#ifndef TARVEX_BENCH_VECTOR_CASES_H_
#define TARVEX_BENCH_VECTOR_CASES_H_

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "harness.h"
#include "vector_operands.h"

namespace tarvex::bench {

namespace scalar {

// Pairs each vector operation of V with a plain loop that does the same work on the same operands,
// so that the two can be timed and their results compared. VectorCases builds the table; the
// templates in scalar hold the loops that are long or shared by several rows. Both sides of a row
// leave their outcome in the operands: vectors are changed in place and a returned number goes to
// o.result. Sums start at 0.0 and run from the first element to the last, an order that fixes
// their bits.
template <class E>
double SumOfSquares(const std::vector<E>& a) {
  double r = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) r = r + Wide(a[k]) * Wide(a[k]);
  return r;
}

// The length comes from a, so b must be at least as long. Adding strictly in order shows in the
// result: (1e16, 1, -1e16) times (1, 1, 1) gives 0, because the 1 is lost in the first addition.
template <class E>
double SumOfProducts(const std::vector<E>& a, const std::vector<E>& b) {
  double r = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) r = r + Wide(a[k]) * Wide(b[k]);
  return r;
}

// Widening comes before the subtraction: for float elements 1 and 2^-30 the difference keeps its
// small part, which float arithmetic would round away.
template <class E>
double SumOfSquaredDifferences(const std::vector<E>& a, const std::vector<E>& b) {
  double r = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const double d = Wide(a[k]) - Wide(b[k]);
    r = r + d * d;
  }
  return r;
}

// The running maximum is replaced unless the new magnitude is <= it, so a NaN takes its place.
template <class E>
double LargestMagnitude(const std::vector<E>& a) {
  E r = 0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    // The magnitude is exact in E, so nothing is lost by widening only the final result.
    const E m = std::abs(a[k]);
    // Not the same as m > r, which would pass over a NaN. Comparisons with NaN are false, so the
    // element after one replaces it in turn: (2, NaN, 1) ends with 1.
    if (!(m <= r)) r = m;
  }
  return Wide(r);
}

// Uses the same comparison as LargestMagnitude, but keeps the maximum in double because a
// difference of two floats need not fit in a float.
template <class E>
double LargestDifference(const std::vector<E>& a, const std::vector<E>& b) {
  double r = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const double d = std::abs(Wide(a[k]) - Wide(b[k]));
    if (!(d <= r)) r = d;
  }
  return r;
}

template <class E>
void ScaleBy(double f, std::vector<E>& a) {
  for (std::size_t k = 0; k < a.size(); ++k) a[k] = static_cast<E>(f * Wide(a[k]));
}

// With both vectors scaled to unit length, the sum and difference have lengths 2 cos(t/2) and 2
// sin(t/2) for the angle t between them, so x is 2 sin t and dd + ss is 4 up to rounding. For (3,
// 4) and (2, 0), ss = 3.2 and dd = 0.8, so x = 1.6 and the result is 0.8. A zero vector gives NaN,
// from 0 times infinity.
template <class E>
double Sin(const std::vector<E>& a, const std::vector<E>& b) {
  double aa = 0.0;
  double bb = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    aa = aa + Wide(a[k]) * Wide(a[k]);
    bb = bb + Wide(b[k]) * Wide(b[k]);
  }
  const double na = 1.0 / std::sqrt(aa);
  const double nb = 1.0 / std::sqrt(bb);
  double ss = 0.0;
  double dd = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const double ai = Wide(a[k]) * na;
    const double bi = Wide(b[k]) * nb;
    const double si = ai + bi;
    const double di = ai - bi;
    ss = ss + si * si;
    dd = dd + di * di;
  }
  const double x = std::sqrt(dd * ss);
  return (x + x) / (dd + ss);
}

// Leaves in b the part of a along b, and in a the part across it. For a = (3, 4) and b = (2, 0),
// sab = 6 and sbb = 4, so s = 1.5, b becomes (3, 0) and a becomes (0, 4).
template <class E>
void Decompose(std::vector<E>& a, std::vector<E>& b) {
  double sab = 0.0;
  double sbb = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    sab = sab + Wide(a[k]) * Wide(b[k]);
    sbb = sbb + Wide(b[k]) * Wide(b[k]);
  }
  // A zero b has no direction to project on; both vectors stay as they are and the division below
  // is avoided.
  if (sbb == 0.0) return;
  if (sab == 0.0) {
    // Stores +0 throughout, where multiplying by a zero s would leave -0 for some signs, a
    // difference that a comparison of bits sees.
    for (std::size_t k = 0; k < b.size(); ++k) b[k] = 0;
    return;
  }
  const double s = sab / sbb;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const double projection = s * Wide(b[k]);
    // Uses the projection before it is rounded to E; reading it back from b[k] would change the
    // remainder for float.
    const double remainder = Wide(a[k]) - projection;
    b[k] = static_cast<E>(projection);
    a[k] = static_cast<E>(remainder);
  }
}

}  // namespace scalar

// One row per operation, for the vector instance V (RN or LRN).
template <class V>
std::span<const Case<VectorOperands<typename V::ElemT>>> VectorCases() {
  using E = typename V::ElemT;
  using O = VectorOperands<E>;
  using scalar::Wide;
  // The multiples of e and d count the bytes read and written per element over all passes. Add
  // reads a and b and writes a, hence 3 * e; Decompose reads both twice and writes both once,
  // hence 6 * e.
  constexpr std::size_t e = sizeof(E);
  constexpr std::size_t d = sizeof(double);
  // Static, because the returned span only refers to the array and must stay valid after the call.
  static const Case<O> cases[] = {
      {"Add", kElementBytes<O, 3 * e>, [](O& o) { V::Add(o.a, o.b); },
       [](O& o) {
         // Works in E directly: for float, a sum formed in double and then rounded has the same
         // bits.
         for (std::size_t k = 0; k < o.a.size(); ++k) o.a[k] = o.a[k] + o.b[k];
       }},
      {"Sub", kElementBytes<O, 3 * e>, [](O& o) { V::Sub(o.a, o.b); },
       [](O& o) {
         for (std::size_t k = 0; k < o.a.size(); ++k) o.a[k] = o.a[k] - o.b[k];
       }},
      {"Neg", kElementBytes<O, 2 * e>, [](O& o) { V::Neg(o.a); },
       [](O& o) {
         // Flips the sign of zeros as well, which 0 - x would not.
         for (std::size_t k = 0; k < o.a.size(); ++k) o.a[k] = -o.a[k];
       }},
      {"Scale", kElementBytes<O, 2 * e>, [](O& o) { V::Scale(O::kScaleFactor, o.a); },
       [](O& o) { scalar::ScaleBy(O::kScaleFactor, o.a); }},
      {"Weigh", kElementBytes<O, 2 * e + d>, [](O& o) { V::Weigh(o.w, o.a); },
       [](O& o) {
         for (std::size_t k = 0; k < o.a.size(); ++k)
           o.a[k] = static_cast<E>(o.w[k] * Wide(o.a[k]));
       }},
      {"Mix", kElementBytes<O, 3 * e>, [](O& o) { V::Mix(O::kMixA, o.a, O::kMixB, o.b); },
       [](O& o) {
         for (std::size_t k = 0; k < o.a.size(); ++k) {
           // Each product is rounded to double before the sum; fusing one of them into the
           // addition could change the last bit.
           const double p = O::kMixA * Wide(o.a[k]);
           const double q = O::kMixB * Wide(o.b[k]);
           o.a[k] = static_cast<E>(p + q);
         }
       }},
      {"Modify", kElementBytes<O, 3 * e>,
       [](O& o) { o.result = V::Modify(o.a, O::kModifyStep, o.b) ? 1.0 : 0.0; },
       [](O& o) {
         bool changed = false;
         for (std::size_t k = 0; k < o.a.size(); ++k) {
           const E v = static_cast<E>(O::kModifyStep * Wide(o.b[k]) + Wide(o.a[k]));
           // Compares the rounded value, so a step too small to alter the stored element does not
           // count. A NaN result does count, as it differs even from itself.
           if (!changed) changed = v != o.a[k];
           o.a[k] = v;
         }
         o.result = changed ? 1.0 : 0.0;
       }},
      {"Fill", kElementBytes<O, e>, [](O& o) { V::Fill(o.a, O::kFillValue); },
       [](O& o) {
         for (std::size_t k = 0; k < o.a.size(); ++k) o.a[k] = static_cast<E>(O::kFillValue);
       }},
      {"NormSqr", kElementBytes<O, e>, [](O& o) { o.result = V::NormSqr(o.a); },
       [](O& o) { o.result = scalar::SumOfSquares(o.a); }},
      {"Norm", kElementBytes<O, e>, [](O& o) { o.result = V::Norm(o.a); },
       [](O& o) { o.result = std::sqrt(scalar::SumOfSquares(o.a)); }},
      {"DistSqr", kElementBytes<O, 2 * e>, [](O& o) { o.result = V::DistSqr(o.a, o.b); },
       [](O& o) { o.result = scalar::SumOfSquaredDifferences(o.a, o.b); }},
      {"Dist", kElementBytes<O, 2 * e>, [](O& o) { o.result = V::Dist(o.a, o.b); },
       [](O& o) { o.result = std::sqrt(scalar::SumOfSquaredDifferences(o.a, o.b)); }},
      {"LInfNorm", kElementBytes<O, e>, [](O& o) { o.result = V::LInfNorm(o.a); },
       [](O& o) { o.result = scalar::LargestMagnitude(o.a); }},
      {"LInfDist", kElementBytes<O, 2 * e>, [](O& o) { o.result = V::LInfDist(o.a, o.b); },
       [](O& o) { o.result = scalar::LargestDifference(o.a, o.b); }},
      {"Dir", kElementBytes<O, 3 * e>, [](O& o) { o.result = V::Dir(o.a); },
       [](O& o) {
         o.result = std::sqrt(scalar::SumOfSquares(o.a));
         // Multiplies by the rounded reciprocal, which is not always the same as dividing: in
         // double, 3 * (1.0 / 5) is 0.6000000000000001, while 3 / 5 is 0.6.
         scalar::ScaleBy(1.0 / o.result, o.a);
       }},
      {"LInfDir", kElementBytes<O, 3 * e>, [](O& o) { o.result = V::LInfDir(o.a); },
       [](O& o) {
         // The norm is saved before a is overwritten: (3, -4) gives 4 and leaves (0.75, -1).
         o.result = scalar::LargestMagnitude(o.a);
         scalar::ScaleBy(1.0 / o.result, o.a);
       }},
      {"Dot", kElementBytes<O, 2 * e>, [](O& o) { o.result = V::Dot(o.a, o.b); },
       [](O& o) { o.result = scalar::SumOfProducts(o.a, o.b); }},
      {"Cos", kElementBytes<O, 2 * e>, [](O& o) { o.result = V::Cos(o.a, o.b); },
       [](O& o) {
         double ab = 0.0;
         double aa = 0.0;
         double bb = 0.0;
         for (std::size_t k = 0; k < o.a.size(); ++k) {
           ab = ab + Wide(o.a[k]) * Wide(o.b[k]);
           aa = aa + Wide(o.a[k]) * Wide(o.a[k]);
           bb = bb + Wide(o.b[k]) * Wide(o.b[k]);
         }
         // Taking the roots separately avoids the product aa * bb, which can overflow when both
         // roots are still in range.
         o.result = ab / (std::sqrt(aa) * std::sqrt(bb));
       }},
      {"Sin", kElementBytes<O, 4 * e>, [](O& o) { o.result = V::Sin(o.a, o.b); },
       [](O& o) { o.result = scalar::Sin(o.a, o.b); }},
      // Repeated in place, Decompose would leave a orthogonal to b and then shrink b to nothing.
      {"Decompose", kElementBytes<O, 6 * e>, [](O& o) { V::Decompose(o.a, o.b); },
       [](O& o) { scalar::Decompose(o.a, o.b); }, true},
  };
  return cases;
}

}  // namespace tarvex::bench

#endif  // TARVEX_BENCH_VECTOR_CASES_H_
