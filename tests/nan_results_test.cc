// SPDX-License-Identifier: MIT
// Which NaN a result is. A NaN that arithmetic produces is the positive quiet NaN without payload,
// whatever the payloads, signs and order of the NaN operands, on every kernel target; a NaN that
// is only moved, negated or exchanged keeps its bits.
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "matrix_test_support.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/rmxn.h"
#include "tarvex/rn.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::Bits;
using testing::BitsOf;

template <class E>
const BitsOf<E> kCanonical = Bits(testing::Computed(testing::kNaN<E>));

// Two NaNs that differ in sign and payload, so that whichever one the hardware passes on shows.
template <class E>
E FirstNaN() {
  return testing::PayloadNaN<E>(false);
}
template <class E>
E SecondNaN() {
  return std::bit_cast<E>(static_cast<BitsOf<E>>(Bits(testing::PayloadNaN<E>(true)) ^ 0x1111u));
}

// Lengths for the plain loops, for one vector and a tail, and for the kernels' whole vectors.
constexpr std::size_t kLengths[] = {3, 19, 67, 300};

// Operands of length n: ordinary values, with both NaNs in both orders, a NaN against a number,
// and infinities whose sum or difference (or product with zero) is a NaN of the hardware's own;
// the last elements both NaNs.
template <class E>
std::pair<std::vector<E>, std::vector<E>> NaNOperands(std::size_t n) {
  std::vector<E> a(n), b(n);
  for (std::size_t k = 0; k < n; ++k) {
    a[k] = static_cast<E>(1.25 + static_cast<double>(k % 7));
    b[k] = static_cast<E>(-0.5 - static_cast<double>(k % 5));
    switch (k % 6) {
      case 0:
        a[k] = FirstNaN<E>(), b[k] = SecondNaN<E>();
        break;
      case 1:
        a[k] = SecondNaN<E>(), b[k] = FirstNaN<E>();
        break;
      case 2:
        b[k] = SecondNaN<E>();
        break;
      case 3:
        a[k] = testing::kInf<E>, b[k] = testing::kInf<E>;
        break;
      case 4:
        a[k] = testing::kInf<E>, b[k] = -testing::kInf<E>;
        break;
      default:
        break;
    }
  }
  // Running maxima end on a NaN only if the last difference is one.
  a[n - 1] = FirstNaN<E>();
  b[n - 1] = SecondNaN<E>();
  return {a, b};
}

// Succeeds when every NaN among `values` is the canonical one and there is at least one.
template <class E>
::testing::AssertionResult AllNaNsCanonical(const std::vector<E>& values) {
  std::size_t nans = 0;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (!std::isnan(values[k])) continue;
    ++nans;
    if (Bits(values[k]) != kCanonical<E>) {
      return ::testing::AssertionFailure()
             << "element " << k << " is the NaN " << std::hex << Bits(values[k]);
    }
  }
  if (nans == 0) return ::testing::AssertionFailure() << "no NaN was produced";
  return ::testing::AssertionSuccess();
}

template <class Pair>
class NaNResults : public ::testing::Test {};

using Instances = ::testing::Types<std::pair<RN, RMxN>, std::pair<LRN, LRMxN>>;
TYPED_TEST_SUITE(NaNResults, Instances, testing::FirstInstanceName);

TYPED_TEST(NaNResults, EveryUpdateStoresTheCanonicalNaN) {
  using V = typename TypeParam::first_type;
  using E = typename V::ElemT;
  using A = std::vector<E>&;
  const std::vector<std::pair<std::string, std::function<void(A, A, const std::vector<double>&)>>>
      updates = {
          {"Add", [](A a, A b, const auto&) { V::Add(a, b); }},
          {"Sub", [](A a, A b, const auto&) { V::Sub(a, b); }},
          {"Add onto itself", [](A a, A, const auto&) { V::Add(a, a); }},
          {"Scale", [](A a, A, const auto&) { V::Scale(0.0, a); }},
          {"Weigh", [](A a, A, const auto& w) { V::Weigh(w, a); }},
          {"Mix", [](A a, A b, const auto&) { V::Mix(0.5, a, -3.0, b); }},
          {"Modify", [](A a, A b, const auto&) { V::Modify(a, -1.5, b); }},
          {"Decompose", [](A a, A b, const auto&) { V::Decompose(a, b); }},
      };
  for (const auto& [name, update] : updates) {
    for (std::size_t n : kLengths) {
      SCOPED_TRACE(name + ", n = " + std::to_string(n));
      auto [a, b] = NaNOperands<E>(n);
      std::vector<double> w(n, 2.0);
      w[0] = testing::PayloadNaN<double>(true);
      update(a, b, w);
      EXPECT_TRUE(AllNaNsCanonical(a));
    }
  }
}

TYPED_TEST(NaNResults, EveryComputedScalarIsTheCanonicalNaN) {
  using V = typename TypeParam::first_type;
  using E = typename V::ElemT;
  using C = const std::vector<E>&;
  const std::vector<std::pair<std::string, std::function<double(C, C)>>> results = {
      {"Dot", [](C a, C b) { return V::Dot(a, b); }},
      {"NormSqr", [](C a, C) { return V::NormSqr(a); }},
      {"Norm", [](C a, C) { return V::Norm(a); }},
      {"DistSqr", [](C a, C b) { return V::DistSqr(a, b); }},
      {"Dist", [](C a, C b) { return V::Dist(a, b); }},
      {"LInfDist", [](C a, C b) { return V::LInfDist(a, b); }},
      {"Cos", [](C a, C b) { return V::Cos(a, b); }},
      {"Sin", [](C a, C b) { return V::Sin(a, b); }},
  };
  for (const auto& [name, result] : results) {
    for (std::size_t n : kLengths) {
      SCOPED_TRACE(name + ", n = " + std::to_string(n));
      const auto [a, b] = NaNOperands<E>(n);
      EXPECT_TRUE(AllNaNsCanonical(std::vector<double>{result(a, b)}));
    }
    // Zero vectors: 0 / 0, the NaN the hardware makes up (negative on x86).
    const std::vector<E> zeros(5, E{0});
    if (name == "Cos" || name == "Sin") {
      EXPECT_TRUE(AllNaNsCanonical(std::vector<double>{result(zeros, zeros)})) << name;
    }
  }
}

TYPED_TEST(NaNResults, MovedNaNsKeepTheirBits) {
  using V = typename TypeParam::first_type;
  using E = typename V::ElemT;
  for (std::size_t n : kLengths) {
    SCOPED_TRACE("n = " + std::to_string(n));
    auto [a, b] = NaNOperands<E>(n);
    std::vector<BitsOf<E>> negated = Bits(a);
    for (auto& bits : negated) bits ^= BitsOf<E>{1} << (8 * sizeof(E) - 1);
    V::Neg(a);
    EXPECT_EQ(Bits(a), negated);
    // The largest magnitude of a vector whose last NaN is the second: that NaN, sign cleared.
    std::vector<E> last(n, E{1});
    last[n - 1] = SecondNaN<E>();
    const E magnitude = std::fabs(SecondNaN<E>());
    EXPECT_EQ(Bits(V::LInfNorm(last)), Bits(static_cast<double>(magnitude)));
  }
}

TYPED_TEST(NaNResults, EveryProductSumIsTheCanonicalNaN) {
  using M = typename TypeParam::second_type;
  using E = typename M::ElemT;
  for (std::size_t n : {std::size_t{3}, std::size_t{20}, std::size_t{64}}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    auto [left, right] = NaNOperands<E>(n * n);
    testing::TestMatrix<E> m(n, n), o(n, n), r(n, n);
    m.elements = left;
    o.elements = right;
    M::Mul(m, o, r);
    EXPECT_TRUE(AllNaNsCanonical(r.elements));
    std::vector<E> row(n), column(n);
    const auto [a, unused] = NaNOperands<E>(n);
    M::MapRow(a, m, row);
    EXPECT_TRUE(AllNaNsCanonical(row));
    M::MapCol(m, a, column);
    EXPECT_TRUE(AllNaNsCanonical(column));
  }
}

// Step 0 subtracts row 0 from rows 1 and 2, computing NaNs from row 1's NaNs and from row 2's
// in column 1 (and from row 0's in the last column); row 1 is left with a zero pivot, so step 1
// exchanges row 2 up and row 1's computed NaNs down, negated, where no elimination follows (the
// entry below the pivot is -0): computed, then moved, they are the canonical NaN negated. Row 0
// is never touched, its NaN moved by no one. Wide enough for the elimination's panels.
TYPED_TEST(NaNResults, EliminationComputesCanonicalNaNsAndMovesThemAsTheyAre) {
  using V = typename TypeParam::first_type;
  using E = typename V::ElemT;
  constexpr std::size_t kCols = 150;
  constexpr std::size_t kLast = kCols - 1;
  testing::TestMatrix<E> m(3, kCols, E{1});
  m(0, kLast) = FirstNaN<E>();
  for (std::size_t j = 2; j < kCols; ++j) m(1, j) = SecondNaN<E>();
  m(2, 1) = SecondNaN<E>();
  for (std::size_t j = 2; j < kCols; ++j) m(2, j) = E{5};
  V::Triangularize(m, false);
  const BitsOf<E> negated_canonical = kCanonical<E> | BitsOf<E>{1} << (8 * sizeof(E) - 1);
  EXPECT_EQ(Bits(m(0, kLast)), Bits(FirstNaN<E>()));
  EXPECT_EQ(Bits(m(1, 0)), Bits(E{0}));
  EXPECT_EQ(Bits(m(1, 1)), kCanonical<E>);
  EXPECT_EQ(Bits(m(2, 0)), Bits(E{0}));
  EXPECT_EQ(Bits(m(2, 1)), Bits(-E{0}));
  for (std::size_t j = 2; j < kCols; ++j) {
    SCOPED_TRACE("column " + std::to_string(j));
    if (j != kLast) {
      EXPECT_EQ(Bits(m(0, j)), Bits(E{1}));
      EXPECT_EQ(Bits(m(1, j)), Bits(E{4}));
    } else {
      EXPECT_EQ(Bits(m(1, j)), kCanonical<E>);
    }
    EXPECT_EQ(Bits(m(2, j)), negated_canonical);
  }
}

}  // namespace
}  // namespace tarvex
