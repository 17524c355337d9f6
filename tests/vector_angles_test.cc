// SPDX-License-Identifier: MIT
// Cosine, sine and decomposition.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "differential_support.h"
#include "repro/reference.h"
#include "tarvex/lrn.h"
#include "tarvex/rn.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::Bits;
using testing::Elements;
using testing::Faults;

// Checks the vector instances' Cos, Sin and Decompose, once for RN and once for LRN, with failures
// named after the instance. Small vectors with known results come first, then longer operands
// compared with the loops in the reference namespace. Cos and Sin return a double and leave their
// operands alone, while Decompose works in place: b becomes the projection of a on b, and a the
// remainder. Most comparisons are on bits, so the sign of a zero counts; where NaNs meet in sums,
// values are compared instead.
template <class V>
class VectorAngles : public testing::VectorTest<V> {};

using Instances = ::testing::Types<RN, LRN>;
TYPED_TEST_SUITE(VectorAngles, Instances, testing::InstanceName);

TYPED_TEST(VectorAngles, CosIsNotClamped) {
  using V = TypeParam;
  // The rounding of the norms shows in the last digit: the double sqrt(3) squared gives
  // 2.9999999999999996, and 3 divided by that is just above 1. For two ones the product is
  // 2.0000000000000004 and the cosine falls just below 1. A clamp to [-1, 1] would break the first
  // expectation.
  EXPECT_EQ(V::Cos(this->Vec({1, 1, 1}), this->Vec({1, 1, 1})), 1.0000000000000002);
  EXPECT_EQ(V::Cos(this->Vec({1, 1}), this->Vec({1, 1})), 0.9999999999999998);
  EXPECT_EQ(V::Cos(this->Vec({1, 0}), this->Vec({0, 1})), 0.0);
}

TYPED_TEST(VectorAngles, CosMatchesDotOverNorms) {
  using V = TypeParam;
  const auto a = this->Vec({2.385, -0.1, 7.5, 1.0e-3});
  const auto b = this->Vec({-1.3, 0.7, 2.2, 9.1});
  // The norms are multiplied first and the dot product divided once. Dividing by each norm in turn
  // rounds one step differently and could change the last bit.
  EXPECT_EQ(Bits(V::Cos(a, b)), Bits(V::Dot(a, b) / (V::Norm(a) * V::Norm(b))));
}

TYPED_TEST(VectorAngles, SinOfParallelAndOrthogonalVectors) {
  using V = TypeParam;
  const auto a = this->Vec({2.385, -0.1, 7.5});
  auto minus_a = a;
  V::Neg(minus_a);
  // For parallel vectors the unit vectors' difference is zero, for opposite ones their sum. Either
  // makes the product under the root zero, and the bit comparison asks for +0.0, not -0.0.
  EXPECT_EQ(Bits(V::Sin(a, a)), Bits(0.0));
  EXPECT_EQ(Bits(V::Sin(a, minus_a)), Bits(0.0));
  EXPECT_EQ(V::Sin(this->Vec({1, 0}), this->Vec({0, 1})), 1.0);
  const double s = V::Sin(a, this->Vec({1.0, 2.0, 3.0}));
  EXPECT_GE(s, 0.0);
  EXPECT_LE(s, 1.0);
}

// The sine written out: reciprocal norms, the unit vectors' sum and difference, 2 sqrt(dd ss) /
// (dd + ss), every step one double operation.
TYPED_TEST(VectorAngles, SinFollowsItsFormulaStepByStep) {
  using V = TypeParam;
  using E = typename V::ElemT;
  // The last pair is nearly parallel, with a sine of about 2e-4, where a sine taken from 1 - cos²
  // would lose many digits. The second pair mixes magnitudes from 1e-3 to 1e4.
  const std::vector<std::pair<std::vector<E>, std::vector<E>>> pairs = {
      {this->Vec({1, 2, 3}), this->Vec({2.385, -0.1, 7.5})},
      {this->Vec({1e-3, 7.77, -2.5, 0.1}), this->Vec({3.3, 3.3, -0.7, 1e4})},
      {this->Vec({5, 0.001}), this->Vec({5, 0.002})},
  };
  for (const auto& [a, b] : pairs) EXPECT_EQ(Bits(V::Sin(a, b)), Bits(reference::Sin<E>(a, b)));
}

TYPED_TEST(VectorAngles, ZeroAndEmptyVectorsGiveNaN) {
  using V = TypeParam;
  const auto zero = this->Vec({0, 0});
  const auto a = this->Vec({1, 2});
  const std::vector<typename V::ElemT> empty;
  // A zero vector has norm 0, so the cosine is 0 / 0. In the sine the reciprocal norm is infinite,
  // and infinity times a zero element is NaN. Empty vectors have empty sums and end the same way;
  // none of these inputs is a fault.
  EXPECT_TRUE(std::isnan(V::Cos(zero, a)));
  EXPECT_TRUE(std::isnan(V::Sin(a, zero)));
  EXPECT_TRUE(std::isnan(V::Cos(empty, empty)));
  EXPECT_TRUE(std::isnan(V::Sin(empty, empty)));
}

TYPED_TEST(VectorAngles, DecomposeSplitsAlongAndAcross) {
  using V = TypeParam;
  struct Case {
    const char* name;
    std::vector<double> a, b, a_after, b_after;
  };
  // In the general case s = (a·b) / (b·b) = 6 / 4 = 1.5, so b becomes (3, 0) and a keeps (0, 4).
  // With b zero nothing is written, so its -0.0 survives. When a·b is zero, b must become +0.0
  // throughout: scaling (-0.0, 3) by a zero of either sign would leave one element -0.0.
  const std::vector<Case> cases = {
      {"general", {3, 4}, {2, 0}, {0, 4}, {3, 0}},
      {"orthogonal", {0, 5}, {2, 0}, {0, 5}, {0, 0}},
      {"b zero", {3, 4}, {0, -0.0}, {3, 4}, {0, -0.0}},
      {"a zero", {0, 0}, {1, 2}, {0, 0}, {0, 0}},
      {"orthogonal with signed zeros", {5, -0.0}, {-0.0, 3}, {5, -0.0}, {0, 0}},
      {"empty", {}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Vec and Elements take only a braced list, so the case's doubles are cast to the element type
    // one at a time.
    auto a = Elements<typename V::ElemT>({});
    auto b = a;
    for (double x : c.a) a.push_back(static_cast<typename V::ElemT>(x));
    for (double x : c.b) b.push_back(static_cast<typename V::ElemT>(x));
    V::Decompose(a, b);
    std::vector<typename V::ElemT> a_after, b_after;
    for (double x : c.a_after) a_after.push_back(static_cast<typename V::ElemT>(x));
    for (double x : c.b_after) b_after.push_back(static_cast<typename V::ElemT>(x));
    EXPECT_EQ(Bits(a), Bits(a_after));
    EXPECT_EQ(Bits(b), Bits(b_after));
  }
}

TYPED_TEST(VectorAngles, DecomposeOfAVectorWithItselfLeavesZeros) {
  using V = TypeParam;
  auto a = this->Vec({2.385, -0.1, 7.5});
  V::Decompose(a, a);
  // With one vector as both operands s is 1, and each element is first written as the projection
  // and then as the remainder. The remainder is written last, so zeros are left, not the original
  // values.
  EXPECT_EQ(Bits(a), Bits(this->Vec({0, 0, 0})));
}

// The squares of 1e-170 are about 1e-340, below the smallest subnormal double, so b·b is exactly 0
// although b is not. Decompose then treats b as a zero vector and leaves both operands as they
// were.
TEST(VectorAnglesPrecision, LongRealSquaresThatUnderflowCountAsZero) {
  std::vector<double> a = {1.0, 2.0};
  std::vector<double> b = {1.0e-170, 1.0e-170};
  LRN::Decompose(a, b);
  EXPECT_EQ(a, (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(b, (std::vector<double>{1.0e-170, 1.0e-170}));
}

TEST(VectorAnglesPrecision, RemainderUsesTheUnroundedProjection) {
  // s = 3/5. The remainder 1 - 0.6 is taken in double and rounds to 0.4f; taken from the
  // stored single 0.6f it would be 1 - 0.6f, a different single.
  std::vector<float> a = {1.0f, 1.0f};
  std::vector<float> b = {1.0f, 2.0f};
  RN::Decompose(a, b);
  EXPECT_EQ(b[0], 0.6f);
  EXPECT_EQ(b[1], 1.2f);
  EXPECT_EQ(a[0], 0.4f);
  EXPECT_NE(a[0], 1.0f - 0.6f);
  // The second remainder is 1 - 0.6 * 2 = -0.2, again taken in double before the single store.
  EXPECT_EQ(a[1], -0.2f);
}

TYPED_TEST(VectorAngles, LengthMismatchFaultsWithNothingWritten) {
  using V = TypeParam;
  auto a = this->Vec({1, 2, 3});
  auto b = this->Vec({1, 2, 3, 4});
  const auto a_before = Bits(a);
  const auto b_before = Bits(b);
  EXPECT_TRUE(Faults([&] { V::Cos(a, b); }, FaultKind::AssertionFault, V::kModule));
  EXPECT_TRUE(Faults([&] { V::Sin(a, b); }, FaultKind::AssertionFault, V::kModule));
  EXPECT_TRUE(Faults([&] { V::Decompose(a, b); }, FaultKind::AssertionFault, V::kModule));
  // Decompose writes both operands, so the lengths have to be compared before the first store to
  // either.
  EXPECT_EQ(Bits(a), a_before);
  EXPECT_EQ(Bits(b), b_before);
}

TYPED_TEST(VectorAngles, AgreeBitForBitWithTheDefiningLoops) {
  using V = TypeParam;
  using E = typename V::ElemT;
  // NaNs meet in the sums, so results are compared as values (SameValue).
  for (testing::Values values : testing::kAllValues) {
    for (std::size_t n : testing::kDifferentialLengths) {
      SCOPED_TRACE(ToString(values) + ", n = " + std::to_string(n));
      auto a = testing::Operand<E>(n, values, 0);
      auto b = testing::Operand<E>(n, values, 1);
      EXPECT_PRED2(testing::SameValue<double>, V::Cos(a, b), reference::Cos<E>(a, b));
      EXPECT_PRED2(testing::SameValue<double>, V::Sin(a, b), reference::Sin<E>(a, b));
      EXPECT_PRED2(testing::SameValue<double>, V::Sin(a, a), reference::Sin<E>(a, a));
      // The copies are taken before V::Decompose overwrites a and b, and the reference runs on
      // them. Cos and Sin must come earlier for the same reason.
      auto expected_a = a;
      auto expected_b = b;
      reference::Decompose<E>(expected_a, expected_b);
      V::Decompose(a, b);
      ASSERT_TRUE(testing::SameValues(a, expected_a));
      ASSERT_TRUE(testing::SameValues(b, expected_b));
    }
  }
}

// a with itself, and a and b overlapping by all but one element either way: every element as
// the loop leaves it, which writes b[k] and then a[k] before it reads index k + 1.
TYPED_TEST(VectorAngles, DecomposeOfSharedStorageFollowsTheLoop) {
  using V = TypeParam;
  using E = typename V::ElemT;
  for (std::size_t n : testing::kDifferentialLengths) {
    if (n == 0) continue;
    for (const int shift : {0, 1, -1}) {
      SCOPED_TRACE("n = " + std::to_string(n) + ", b shifted by " + std::to_string(shift));
      auto expected = testing::Operand<E>(n + 1, testing::Values::kOrdinary, 0);
      auto actual = expected;
      const auto halves = [&](std::vector<E>& v) {
        const std::span<E> all(v);
        // Both views have n elements of the n + 1 stored. For shift 1, a[k] is v[k] and b[k] is
        // v[k + 1], so writing b[k] changes the a[k + 1] that the next step reads. For shift -1,
        // a[k] is v[k + 1], and the remainder just stored is the next step's b.
        return std::pair(all.subspan(shift < 0 ? 1 : 0, n), all.subspan(shift > 0 ? 1 : 0, n));
      };
      const auto [expected_a, expected_b] = halves(expected);
      reference::Decompose<E>(expected_a, expected_b);
      const auto [a, b] = halves(actual);
      V::Decompose(a, b);
      // The whole storage is compared, including the last element, which neither view covers when
      // the shift is 0.
      ASSERT_EQ(Bits(actual), Bits(expected));
    }
  }
}

// The sums of one pass stay apart: a NaN in a reaches a's sums but not b's, so a b of zeros
// still has sbb = 0 and Decompose changes nothing; with a of zeros it zeroes b.
TYPED_TEST(VectorAngles, DecomposeKeepsEachSumToItsOwnTerms) {
  using V = TypeParam;
  using E = typename V::ElemT;
  for (std::size_t n : testing::kDifferentialLengths) {
    if (n == 0) continue;
    SCOPED_TRACE("n = " + std::to_string(n));
    auto a = testing::Operand<E>(n, testing::Values::kSpecial, 0);
    std::vector<E> b(n, E{0});
    const auto before = Bits(a);
    V::Decompose(a, b);
    EXPECT_EQ(Bits(a), before);
    EXPECT_EQ(Bits(b), Bits(std::vector<E>(n, E{0})));

    // Negative zeros in a must not carry their sign into b: the expected result is +0.0 in every
    // element.
    std::vector<E> zeros(n, -E{0});
    b = testing::Operand<E>(n, testing::Values::kOrdinary, 1);
    V::Decompose(zeros, b);
    EXPECT_EQ(Bits(b), Bits(std::vector<E>(n, E{0})));
  }
}

}  // namespace
}  // namespace tarvex
