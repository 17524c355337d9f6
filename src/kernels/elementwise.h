// SPDX-License-Identifier: MIT
// Internal: the element-wise loops and the running sums of the vector family in the kernel layer.
// Each element and each sum is formed exactly as the reference loops form it (elements widened
// to double, one rounding per operation in the defined order, sums from +0.0 with k increasing),
// so every result is bit-identical to theirs on every target.
//
// The in-place loops read several elements ahead of the one they write: their other operand must
// be `a` itself or share no storage with it.
#ifndef TARVEX_SRC_KERNELS_ELEMENTWISE_H_
#define TARVEX_SRC_KERNELS_ELEMENTWISE_H_

#include <span>

#include "loops.h"

namespace tarvex::kernels {

// a[k] := a[k] + b[k], and a[k] - b[k], in the element type.
void Add(std::span<float> a, std::span<const float> b);
void Add(std::span<double> a, std::span<const double> b);
void Sub(std::span<float> a, std::span<const float> b);
void Sub(std::span<double> a, std::span<const double> b);

// a[k] := a[k] with its sign bit inverted.
void Neg(std::span<float> a);
void Neg(std::span<double> a);

// a[k] := narrow(s * widen(a[k])).
void Scale(double s, std::span<float> a);
void Scale(double s, std::span<double> a);

// a[k] := narrow(w[k] * widen(a[k])).
void Weigh(std::span<const double> w, std::span<float> a);
void Weigh(std::span<const double> w, std::span<double> a);

// a[k] := narrow(s * widen(a[k]) + t * widen(b[k])).
void Mix(double s, std::span<float> a, double t, std::span<const float> b);
void Mix(double s, std::span<double> a, double t, std::span<const double> b);

// a[k] := narrow(widen(a[k]) - s * widen(b[k])).
void SubScaled(std::span<float> a, double s, std::span<const float> b);
void SubScaled(std::span<double> a, double s, std::span<const double> b);

// a[k] := narrow(s * widen(b[k]) + widen(a[k])); whether any new a[k] != its old value (a NaN on
// either side counts, +0.0 against -0.0 does not).
bool Modify(std::span<float> a, double s, std::span<const float> b);
bool Modify(std::span<double> a, double s, std::span<const double> b);

// to[k] := from[k], widened exactly, rounded, or (equal precisions) its bits copied.
void Convert(std::span<const float> from, std::span<double> to);
void Convert(std::span<const double> from, std::span<float> to);
void Convert(std::span<const float> from, std::span<float> to);
void Convert(std::span<const double> from, std::span<double> to);

// The sums of the family, over the length of a (b as long): each one running double.
double SumOfProducts(std::span<const float> a, std::span<const float> b);
double SumOfProducts(std::span<const double> a, std::span<const double> b);
double SumOfSquaredDifferences(std::span<const float> a, std::span<const float> b);
double SumOfSquaredDifferences(std::span<const double> a, std::span<const double> b);
detail::PairSums SumPairs(std::span<const float> a, std::span<const float> b);
detail::PairSums SumPairs(std::span<const double> a, std::span<const double> b);

// With u = a * na and v = b * nb element by element: ss sums (u + v)^2, dd sums (u - v)^2.
struct UnitPairSums {
  double ss = 0.0;
  double dd = 0.0;
};
UnitPairSums SumUnitPairs(std::span<const float> a, double na, std::span<const float> b, double nb);
UnitPairSums SumUnitPairs(std::span<const double> a, double na, std::span<const double> b,
                          double nb);

}  // namespace tarvex::kernels

#endif  // TARVEX_SRC_KERNELS_ELEMENTWISE_H_
