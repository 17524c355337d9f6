// SPDX-License-Identifier: MIT
// Element access and in-place arithmetic of the vector instances.
#include <algorithm>
#include <bit>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "differential_support.h"
#include "tarvex/lrn.h"
#include "tarvex/rn.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::Bits;
using testing::Elements;
using testing::Faults;
using testing::SameBits;

// Checks element access and the in-place updates Add, Sub, Neg, Scale, Weigh, Mix and Modify for
// RN and LRN. Small tests with hand-computed results fix rounding, faults, aliasing and Modify's
// report of a change. The later ones take each operation from UpdateCases, which pairs the
// library's call with a plain loop, run both on equal copies, and compare the returned flag and
// every bit. They repeat this for separate, identical and overlapping operands and for vectors at
// different alignments. DefinedModify is the loop for Modify and also serves the tests of its
// result on its own.
template <class V>
class VectorArithmetic : public testing::VectorTest<V> {};

using Instances = ::testing::Types<RN, LRN>;
TYPED_TEST_SUITE(VectorArithmetic, Instances, testing::InstanceName);

TYPED_TEST(VectorArithmetic, DimFillGetSet) {
  using V = TypeParam;
  using E = typename V::ElemT;
  std::vector<E> a(3);
  EXPECT_EQ(V::Dim(a), 3u);
  EXPECT_EQ(V::Dim(std::vector<E>{}), 0u);

  V::Fill(a, 2.385);
  EXPECT_EQ(Bits(a), Bits(this->Vec({2.385, 2.385, 2.385})));

  V::Set(a, 1, 0.1);
  // Get returns a double, but the element was rounded when it was stored. For RN the expected
  // value is therefore 0.1 rounded to single and widened again, which is not the double 0.1.
  EXPECT_EQ(Bits(V::Get(a, 1)), Bits(static_cast<double>(static_cast<E>(0.1))));
  EXPECT_EQ(Bits(a[0]), Bits(static_cast<E>(2.385)));
  EXPECT_EQ(Bits(a[2]), Bits(static_cast<E>(2.385)));
}

TEST(VectorArithmeticRounding, SingleStoresRoundOnceToNearest) {
  std::vector<float> a(1);
  RN::Set(a, 0, 0.1);
  EXPECT_EQ(RN::Get(a, 0), 0.100000001490116119384765625);
  // The largest finite single is about 3.4e38, so 1e39 is stored as infinity, and no fault is
  // raised.
  RN::Set(a, 0, 1.0e39);
  EXPECT_EQ(a[0], testing::kInf<float>);
  RN::Fill(a, -1.0e39);
  EXPECT_EQ(a[0], -testing::kInf<float>);
}

TYPED_TEST(VectorArithmetic, IndexFaultsWriteNothing) {
  using V = TypeParam;
  auto a = this->Vec({1.5, -2.5});
  const auto before = Bits(a);
  // Index 2 is the first one past the end of two elements, so this tests the bound itself.
  EXPECT_TRUE(Faults([&] { V::Get(a, 2); }, FaultKind::SubscriptFault, V::kModule));
  EXPECT_TRUE(Faults([&] { V::Set(a, 2, 9.0); }, FaultKind::SubscriptFault, V::kModule));
  EXPECT_EQ(Bits(a), before);

  std::vector<typename V::ElemT> empty;
  // The unary plus turns each lambda into a plain function pointer, which gives the braced list a
  // single element type. In an empty vector even index 0 is out of range.
  for (auto call : {+[](typename V::T v) { V::Axis(v, 0); }, +[](typename V::T v) { V::Get(v, 0); },
                    +[](typename V::T v) { V::Set(v, 0, 1.0); }}) {
    EXPECT_TRUE(Faults([&] { call(empty); }, FaultKind::SubscriptFault, V::kModule));
  }
}

TYPED_TEST(VectorArithmetic, AxisZeroesBeforeItTestsTheIndex) {
  using V = TypeParam;
  auto a = this->Vec({7.0, -0.0, 3.0});
  V::Axis(a, 1);
  EXPECT_EQ(Bits(a), Bits(this->Vec({0.0, 1.0, 0.0})));

  a = this->Vec({7.0, -8.0, testing::kNaN<double>});
  EXPECT_TRUE(Faults([&] { V::Axis(a, 3); }, FaultKind::SubscriptFault, V::kModule));
  // Unlike Set, Axis has already written by the time it faults: a caller that catches the fault
  // finds the vector zeroed, the NaN included.
  EXPECT_EQ(Bits(a), Bits(this->Vec({0.0, 0.0, 0.0})));
}

TYPED_TEST(VectorArithmetic, LengthMismatchFaultsBeforeAnyWrite) {
  using V = TypeParam;
  using E = typename V::ElemT;
  auto a = this->Vec({1.0, 2.0, 3.0});
  const auto b = this->Vec({1.0, 1.0, 1.0, 1.0});
  const std::vector<double> w = {2.0, 2.0};
  const auto before = Bits(a);
  // None of the lambdas captures anything, so they convert to one function pointer type and share
  // a loop. Weigh is called separately because its weights are doubles in both instances and come
  // first.
  const std::vector<void (*)(std::span<E>, std::span<const E>)> calls = {
      [](std::span<E> x, std::span<const E> y) { V::Add(x, y); },
      [](std::span<E> x, std::span<const E> y) { V::Sub(x, y); },
      [](std::span<E> x, std::span<const E> y) { V::Mix(1.0, x, 1.0, y); },
      [](std::span<E> x, std::span<const E> y) { V::Modify(x, 1.0, y); },
  };
  for (auto call : calls) {
    EXPECT_TRUE(Faults([&] { call(a, b); }, FaultKind::AssertionFault, V::kModule));
  }
  // The weights are shorter than a, whereas b above was longer, so a mismatch is tested in both
  // directions.
  EXPECT_TRUE(Faults([&] { V::Weigh(w, a); }, FaultKind::AssertionFault, V::kModule));
  EXPECT_EQ(Bits(a), before);
}

// Each operation starts from the result of the one before, so a failure early on makes the later
// ones fail too. All values are exact in single, which lets RN and LRN share the expected numbers.
// The last step, for example, gives 2 * -1.25 - 0.75 = -3.25 for the first element.
TYPED_TEST(VectorArithmetic, ElementwiseResults) {
  using V = TypeParam;
  auto a = this->Vec({1.25, -3.0, 0.5});
  const auto b = this->Vec({0.75, 1.0, -2.0});
  V::Add(a, b);
  EXPECT_EQ(Bits(a), Bits(this->Vec({2.0, -2.0, -1.5})));
  V::Sub(a, b);
  EXPECT_EQ(Bits(a), Bits(this->Vec({1.25, -3.0, 0.5})));
  V::Scale(-2.0, a);
  EXPECT_EQ(Bits(a), Bits(this->Vec({-2.5, 6.0, -1.0})));
  const std::vector<double> w = {0.5, 0.25, -3.0};
  V::Weigh(w, a);
  EXPECT_EQ(Bits(a), Bits(this->Vec({-1.25, 1.5, 3.0})));
  V::Mix(2.0, a, -1.0, b);
  EXPECT_EQ(Bits(a), Bits(this->Vec({-3.25, 2.0, 8.0})));
}

TYPED_TEST(VectorArithmetic, NegInvertsOnlyTheSignBit) {
  using V = TypeParam;
  using E = typename V::ElemT;
  // Subtracting from zero would not do for Neg: 0 - 0 is +0.0, not -0.0. The NaNs must keep their
  // payload while their sign flips, which only a comparison of bits can show.
  std::vector<E> a = {
      E{0},  -E{0}, testing::kInf<E>, testing::PayloadNaN<E>(), testing::PayloadNaN<E>(true),
      E{2.5}};
  const std::vector<E> expected = {
      -E{0},  E{0}, -testing::kInf<E>, testing::PayloadNaN<E>(true), testing::PayloadNaN<E>(),
      E{-2.5}};
  V::Neg(a);
  EXPECT_EQ(Bits(a), Bits(expected));
}

TYPED_TEST(VectorArithmetic, SameVectorAsBothOperands) {
  using V = TypeParam;
  auto a = this->Vec({1.5, -2.0, 3.25});
  V::Add(a, a);
  EXPECT_EQ(Bits(a), Bits(this->Vec({3.0, -4.0, 6.5})));
  V::Mix(3.0, a, 0.5, a);
  // Both terms read the same old element: 3 * 3 + 0.5 * 3 = 10.5. Modify then doubles it to 21.
  EXPECT_EQ(Bits(a), Bits(this->Vec({10.5, -14.0, 22.75})));
  V::Modify(a, 1.0, a);
  EXPECT_EQ(Bits(a), Bits(this->Vec({21.0, -28.0, 45.5})));
  V::Sub(a, a);
  EXPECT_EQ(Bits(a), Bits(this->Vec({0.0, 0.0, 0.0})));

  a = this->Vec({1.0, -2.0, 3.0});
  // The two products cancel exactly, and the sum has to be +0.0 in every element, also where a was
  // negative.
  V::Mix(1.0, a, -1.0, a);
  EXPECT_EQ(Bits(a), Bits(this->Vec({0.0, 0.0, 0.0})));
}

// Only LRN can weigh a vector by itself, since the weights are doubles and RN's elements are not.
// Each element is squared from its old value.
TEST(VectorArithmeticAliasing, LongRealWeighsByItself) {
  std::vector<double> a = {1.5, -3.0, 0.1};
  LRN::Weigh(a, a);
  EXPECT_EQ(Bits(std::span<const double>(a)), Bits(std::vector<double>{2.25, 9.0, 0.1 * 0.1}));
}

TYPED_TEST(VectorArithmetic, OverlappingOperandsSeeEarlierWrites) {
  using V = TypeParam;
  auto v = this->Vec({1.0, 2.0, 3.0, 4.0});
  // a = v[1..3], b = v[0..2]: each step reads the b[k] = a[k - 1] just written.
  V::Add(std::span(v).subspan(1), std::span(v).first(3));
  // The result is a running sum: 2 + 1 = 3, 3 + 3 = 6, 4 + 6 = 10. Code that loaded several
  // elements before storing any would give 1, 3, 5, 7.
  EXPECT_EQ(Bits(v), Bits(this->Vec({1.0, 3.0, 6.0, 10.0})));
}

TYPED_TEST(VectorArithmetic, ModifyReportsOnlyStoredChanges) {
  using V = TypeParam;
  using E = typename V::ElemT;
  struct Case {
    const char* name;
    std::vector<double> a, b;
    double s;
    bool changed;
    std::vector<double> after;
  };
  const double inf = testing::kInf<double>;
  const double nan = testing::kNaN<double>;
  // A change means that the stored value compares unequal to the old one. The zero step turns -0.0
  // into +0.0, which compares equal and does not count. A NaN is unequal even to itself, so it
  // counts although the step is zero. A change found early must not be lost when later elements
  // stay the same.
  const std::vector<Case> cases = {
      {"empty", {}, {}, 5.0, false, {}},
      {"zero step", {1.0, -0.0, 3.0}, {4.0, 5.0, 6.0}, 0.0, false, {1.0, 0.0, 3.0}},
      {"first changes, later do not", {1.0, 2.0}, {1.0, 0.0}, 1.0, true, {2.0, 2.0}},
      {"last changes", {1.0, 2.0}, {0.0, 1.0}, 0.5, true, {1.0, 2.5}},
      {"nan in a", {nan}, {0.0}, 0.0, true, {nan}},
      {"infinities cancel", {inf}, {-inf}, 1.0, true, {nan}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<E> a;
    std::vector<E> b;
    for (double x : c.a) a.push_back(static_cast<E>(x));
    for (double x : c.b) b.push_back(static_cast<E>(x));
    EXPECT_EQ(V::Modify(a, c.s, b), c.changed);
    ASSERT_EQ(a.size(), c.after.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
      // An expected NaN is recognised by being unequal to itself, and then only the result's being
      // a NaN is tested. Everything else is compared by bits, so the +0.0 of the zero step is
      // checked.
      if (c.after[k] != c.after[k]) {
        EXPECT_NE(a[k], a[k]);
      } else {
        EXPECT_EQ(Bits(a[k]), Bits(static_cast<E>(c.after[k])));
      }
    }
  }
}

TEST(VectorArithmeticRounding, ModifyIgnoresIncrementsLostInRounding) {
  std::vector<float> a = {1.0f, 1.0f};
  const std::vector<float> b = {1.0f, 1.0f};
  // Singles just above 1 are 2^-23 apart, so 1 + 1e-10 rounds back to 1 and the stored value does
  // not change. Modify goes by the stored element, not by the size of the increment.
  EXPECT_FALSE(RN::Modify(a, 1.0e-10, b));
  EXPECT_EQ(Bits(std::span<const float>(a)), Bits(std::vector<float>{1.0f, 1.0f}));
  // The same increment is kept in double.
  std::vector<double> la = {1.0, 1.0};
  EXPECT_TRUE(LRN::Modify(la, 1.0e-10, std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(la[0], 1.0 + 1.0e-10);
}

TEST(VectorArithmeticRounding, SingleScaleWeighAndModifyRoundOnceFromTheDoubleResult) {
  // 3 (1 + 2^-24 + 2^-40) lies above the tie between 3 and the next single; a factor rounded to
  // single first (1 + 2^-23) would give 3 + 2^-21.
  const double s = 1.0 + 0x1p-24 + 0x1p-40;
  std::vector<float> a = {3.0f};
  RN::Scale(s, a);
  // The expected value is 3 + 2^-22, the next single after 3. The product exceeds 3 by a little
  // more than 3 * 2^-24, and the tie lies at 2 * 2^-24, so one rounding goes up.
  EXPECT_EQ(Bits(a[0]), Bits(0x1.800002p+1f));
  a = {3.0f};
  RN::Weigh(std::vector<double>{s}, a);
  EXPECT_EQ(Bits(a[0]), Bits(0x1.800002p+1f));
  // 1 + (2^-24 + 2^-50) lies above the tie; summed in single it would tie back to 1.
  a = {1.0f};
  EXPECT_TRUE(RN::Modify(a, 1.0 + 0x1p-26, std::vector<float>{0x1p-24f}));
  // This is 1 + 2^-23, the next single after 1.
  EXPECT_EQ(Bits(a[0]), Bits(0x1.000002p+0f));
}

TEST(VectorArithmeticRounding, SingleMixRoundsOnceFromTheDoubleSum) {
  // In single, 1 + 2^-30 would round to 1 and 1 + 2^-24 tie back to 1; the double sum
  // 1 + 2^-24 + 2^-30 lies above the tie and rounds up.
  std::vector<float> a = {1.0f};
  const std::vector<float> b = {0x1p-24f};
  RN::Mix(1.0 + 0x1p-30, a, 1.0, b);
  EXPECT_EQ(a[0], 0x1.000002p+0f);
}

// The in-place operations as defined, element by element, each beside the library's call. Every
// update takes (a, b, w) and says whether it changed a (Modify) or false (the others).
template <class E>
using Update = std::function<bool(std::span<E>, std::span<const E>, std::span<const double>)>;

// One operation in two forms that take the same operands and must leave the same bits in a; the
// name goes into the failure trace.
template <class E>
struct UpdateCase {
  std::string name;
  Update<E> library;
  Update<E> reference;
};

// Widening is exact, so the reference loops compute in double for both instances and round only at
// the store. For a double it changes nothing.
template <class E>
double Wide(E e) {
  return static_cast<double>(e);
}

// Gives a[k] = s * b[k] + a[k], computed in double and rounded once, with any NaN made the
// library's own. Index k is read in full before it is written and the indices run upwards, which
// settles what overlapping operands see.
template <class E>
bool DefinedModify(std::span<E> a, double s, std::span<const E> b) {
  bool changed = false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const E old = a[k];
    const E v = testing::Computed(static_cast<E>(s * Wide(b[k]) + Wide(old)));
    // Once set, the flag stays set. The comparison is by value, so a NaN counts as a change and
    // -0.0 becoming +0.0 does not.
    if (!changed) changed = old != v;
    a[k] = v;
  }
  return changed;
}

// Builds the table of operations shared by the comparison tests. Each reference loop goes upwards
// and finishes one element before it reads the next, so it also defines the result when a and b
// overlap.
template <class V>
std::vector<UpdateCase<typename V::ElemT>> UpdateCases() {
  using E = typename V::ElemT;
  using A = std::span<E>;
  using B = std::span<const E>;
  using W = std::span<const double>;
  // The comma expressions discard the library call's own result and return false, which gives
  // these operations the same signature as Modify.
  std::vector<UpdateCase<E>> cases = {
      {"Add", [](A a, B b, W) { return V::Add(a, b), false; },
       [](A a, B b, W) {
         for (std::size_t k = 0; k < a.size(); ++k) a[k] = testing::Computed(a[k] + b[k]);
         return false;
       }},
      {"Sub", [](A a, B b, W) { return V::Sub(a, b), false; },
       [](A a, B b, W) {
         for (std::size_t k = 0; k < a.size(); ++k) a[k] = testing::Computed(a[k] - b[k]);
         return false;
       }},
      {"Neg", [](A a, B, W) { return V::Neg(a), false; },
       [](A a, B, W) {
         using Bits = testing::BitsOf<E>;
         // Only the top bit is inverted. No arithmetic takes place, so the result does not go
         // through Computed and a NaN keeps its payload.
         for (E& e : a)
           e = std::bit_cast<E>(std::bit_cast<Bits>(e) ^ (Bits{1} << (8 * sizeof(E) - 1)));
         return false;
       }},
      {"Weigh", [](A a, B, W w) { return V::Weigh(w, a), false; },
       [](A a, B, W w) {
         for (std::size_t k = 0; k < a.size(); ++k) {
           a[k] = testing::Computed(static_cast<E>(w[k] * Wide(a[k])));
         }
         return false;
       }},
  };
  // Factors that overflow and underflow single, and double, on store.
  for (double s : {0.7, -0.0, 0x1p+120, 0x1p-140, 1.0e300}) {
    // The factor is captured by value because the stored functions are called long after the loop
    // variable is gone.
    cases.push_back({"Scale " + std::to_string(s), [s](A a, B, W) { return V::Scale(s, a), false; },
                     [s](A a, B, W) {
                       for (E& e : a) e = testing::Computed(static_cast<E>(s * Wide(e)));
                       return false;
                     }});
  }
  for (const auto& factors :
       {std::pair{0.37, -2.5}, std::pair{1.0, -1.0}, std::pair{0x1p+100, 0x1p+100}}) {
    const double s = factors.first;
    const double t = factors.second;
    cases.push_back({"Mix " + std::to_string(s) + " " + std::to_string(t),
                     [s, t](A a, B b, W) { return V::Mix(s, a, t, b), false; },
                     [s, t](A a, B b, W) {
                       for (std::size_t k = 0; k < a.size(); ++k) {
                         // Each product is rounded to double before the sum, and the sum is
                         // rounded once to E. Fusing a product with the addition would skip a
                         // rounding and could change the last bit.
                         const double p = s * Wide(a[k]);
                         const double q = t * Wide(b[k]);
                         a[k] = testing::Computed(static_cast<E>(p + q));
                       }
                       return false;
                     }});
  }
  // The zero factor is there for steps that should change no ordinary value, and 1e-10 for
  // increments that double can keep where single loses them.
  for (double s : {1.5e-3, 0.0, 1.0e-10}) {
    cases.push_back({"Modify " + std::to_string(s), [s](A a, B b, W) { return V::Modify(a, s, b); },
                     [s](A a, B b, W) { return DefinedModify(a, s, b); }});
  }
  return cases;
}

TYPED_TEST(VectorArithmetic, UpdatesAgreeBitForBitWithTheDefiningLoops) {
  using V = TypeParam;
  using E = typename V::ElemT;
  for (const auto& c : UpdateCases<V>()) {
    for (testing::Values values : testing::kAllValues) {
      for (std::size_t n : testing::kDifferentialLengths) {
        SCOPED_TRACE(c.name + ", " + ToString(values) + ", n = " + std::to_string(n));
        const auto b = testing::Operand<E>(n, values, 1);
        const auto w = testing::Operand<double>(n, values, 1);
        auto expected = testing::Operand<E>(n, values, 0);
        // The copy is made before either form runs, so both start from the same bits.
        auto actual = expected;
        const bool expected_result = c.reference(expected, b, w);
        // The flag matters only for Modify; the other operations give false on both sides.
        ASSERT_EQ(c.library(actual, b, w), expected_result);
        ASSERT_TRUE(SameBits(actual, expected));
      }
    }
  }
}

TYPED_TEST(VectorArithmetic, UpdatesOfAVectorWithItselfUseTheOldValues) {
  using V = TypeParam;
  using E = typename V::ElemT;
  for (const auto& c : UpdateCases<V>()) {
    for (std::size_t n : testing::kDifferentialLengths) {
      SCOPED_TRACE(c.name + ", n = " + std::to_string(n));
      auto expected = testing::Operand<E>(n, testing::Values::kSpecial, 0);
      auto actual = expected;
      // The weights are a itself where they can be: in LRN, whose elements are doubles.
      const auto w = testing::Operand<double>(n, testing::Values::kSpecial, 1);
      const auto weights = [&](std::vector<E>& a) -> std::span<const double> {
        if constexpr (std::is_same_v<E, double>) {
          // The returned span views the vector being updated, so in LRN Weigh reads its weights
          // from the elements it overwrites. RN gets separate weights, because its elements are
          // singles.
          return a;
        } else {
          return w;
        }
      };
      const bool expected_result = c.reference(expected, expected, weights(expected));
      // The one vector is passed as a and as b. An element depends only on operands at its own
      // index, so reading both before the store is enough to use the old values.
      ASSERT_EQ(c.library(actual, actual, weights(actual)), expected_result);
      ASSERT_TRUE(SameBits(actual, expected));
    }
  }
}

TYPED_TEST(VectorArithmetic, OverlappingOperandsSeeEveryEarlierWrite) {
  using V = TypeParam;
  using E = typename V::ElemT;
  for (const auto& c : UpdateCases<V>()) {
    for (std::size_t n : testing::kDifferentialLengths) {
      // b one element behind a, then one ahead: each step reads what the last one wrote, or not.
      for (const bool b_behind : {true, false}) {
        SCOPED_TRACE(c.name + ", n = " + std::to_string(n) + (b_behind ? ", behind" : ", ahead"));
        // One extra element leaves room for two views of length n, one starting an element after
        // the other. With n = 0 both views are empty.
        auto expected = testing::Operand<E>(n + 1, testing::Values::kOrdinary, 0);
        auto actual = expected;
        const auto w = testing::Operand<double>(n, testing::Values::kOrdinary, 1);
        const auto run = [&](const Update<E>& update, std::vector<E>& v) {
          // With b behind, b[k] is a[k - 1], which the previous step has just stored, so the loads
          // cannot be moved ahead of that store. With b ahead, b[k] is a[k + 1] and still holds
          // its old value.
          const std::span<E> a = b_behind ? std::span(v).subspan(1) : std::span(v).first(n);
          const std::span<E> b = b_behind ? std::span(v).first(n) : std::span(v).subspan(1);
          if constexpr (std::is_same_v<E, double>) {
            // In LRN b also serves as the weights, so Weigh is tested on overlapping storage as
            // well.
            return update(a, b, b);
          } else {
            return update(a, b, w);
          }
        };
        const bool expected_result = run(c.reference, expected);
        ASSERT_EQ(run(c.library, actual), expected_result);
        ASSERT_TRUE(SameBits(actual, expected));
      }
    }
  }
}

// A vector starting at every offset within a cache line, at lengths long enough for the
// kernels to align their stores: every element as defined, and the elements either side of
// the vector untouched; Modify sees a change in the first or the last element alone.
TYPED_TEST(VectorArithmetic, UpdatesAtEveryAlignmentWriteOnlyTheirOwnElements) {
  using V = TypeParam;
  using E = typename V::ElemT;
  constexpr std::size_t kOffsets = 16;  // a cache line of floats, two of doubles
  for (std::size_t n : {std::size_t{150}, std::size_t{261}}) {
    const auto b = testing::Operand<E>(n, testing::Values::kSpecial, 1);
    const auto w = testing::Operand<double>(n, testing::Values::kSpecial, 1);
    for (std::size_t offset = 0; offset < kOffsets; ++offset) {
      const auto within = [&](std::vector<E>& buffer) {
        return std::span<E>(buffer).subspan(offset, n);
      };
      // The vector of the other tests, its NaNs meeting numbers, with elements either side.
      const auto surrounded = [&](testing::Values values) {
        // There are offset elements before the vector and 16 after it, filled from the special
        // values, so that a store outside the vector would show.
        auto buffer = testing::Operand<E>(offset + n + kOffsets, testing::Values::kSpecial, 2);
        const auto a = testing::Operand<E>(n, values, 0);
        std::copy(a.begin(), a.end(), buffer.begin() + offset);
        return buffer;
      };
      for (const auto& c : UpdateCases<V>()) {
        SCOPED_TRACE(c.name + ", n = " + std::to_string(n) + ", offset " + std::to_string(offset));
        auto expected = surrounded(testing::Values::kSpecial);
        auto actual = expected;
        const bool expected_result = c.reference(within(expected), b, w);
        ASSERT_EQ(c.library(within(actual), b, w), expected_result);
        // The whole buffers are compared, not just the vectors inside them, which is how a write
        // to a neighbouring element is caught.
        ASSERT_TRUE(SameBits(actual, expected));
      }
      for (const std::size_t changed : {std::size_t{0}, n - 1}) {
        SCOPED_TRACE("Modify of element " + std::to_string(changed) + " of " + std::to_string(n) +
                     ", offset " + std::to_string(offset));
        // Ordinary values are needed here: a NaN in a would count as a change whatever the step.
        auto buffer = surrounded(testing::Values::kOrdinary);
        std::vector<E> step(n, E{0});
        // A step of all zeros must report no change first, which shows that the true below comes
        // from the single element set to 1.
        ASSERT_FALSE(V::Modify(within(buffer), 1.0, step));
        step[changed] = E{1};
        // The copy is taken after the zero step, so it includes anything that step stored, such as
        // -0.0 turned into +0.0.
        auto expected = buffer;
        DefinedModify<E>(within(expected), 1.0, step);
        ASSERT_TRUE(V::Modify(within(buffer), 1.0, step));
        ASSERT_TRUE(SameBits(buffer, expected));
      }
    }
  }
}

// Modify's result at every length: a change, a NaN or a cancelling infinity at the first or
// the last element alone counts; -0.0 turning +0.0 and increments lost in rounding do not.
TYPED_TEST(VectorArithmetic, ModifyFindsAChangeAtAnyPosition) {
  using V = TypeParam;
  using E = typename V::ElemT;
  struct Case {
    const char* name;
    double s;
    // Sets up a and b (of the length n >= 1) and gives the expected result.
    std::function<bool(std::vector<E>&, std::vector<E>&)> make;
  };
  const std::vector<Case> cases = {
      {"only the first element changes", 1.0,
       [](std::vector<E>&, std::vector<E>& b) { return b.front() = E{1}, true; }},
      {"only the last element changes", 1.0,
       [](std::vector<E>&, std::vector<E>& b) { return b.back() = E{1}, true; }},
      {"only the last element is a NaN", 0.0,
       [](std::vector<E>& a, std::vector<E>&) { return a.back() = testing::kNaN<E>, true; }},
      {"infinities meet at the last element", 1.0,
       [](std::vector<E>& a, std::vector<E>& b) {
         a.back() = testing::kInf<E>;
         b.back() = -testing::kInf<E>;
         return true;
       }},
      {"-0.0 becomes +0.0", 0.0,
       [](std::vector<E>& a, std::vector<E>& b) {
         for (std::size_t k = 0; k < a.size(); k += 2) a[k] = -E{0};
         b = testing::Operand<E>(b.size(), testing::Values::kOrdinary, 1);
         return false;
       }},
      {"increments lost in single", 1.0e-10,
       [](std::vector<E>& a, std::vector<E>& b) {
         std::fill(a.begin(), a.end(), E{1});
         std::fill(b.begin(), b.end(), E{1});
         // The expected flag depends on the instance: a double holds 1 + 1e-10, while a single
         // rounds it back to 1.
         return std::is_same_v<E, double>;
       }},
  };
  for (const auto& c : cases) {
    for (std::size_t n : testing::kDifferentialLengths) {
      // An empty vector has no first or last element, so front() and back() in the cases would be
      // undefined.
      if (n == 0) continue;
      SCOPED_TRACE(std::string(c.name) + ", n = " + std::to_string(n));
      auto a = testing::Operand<E>(n, testing::Values::kOrdinary, 0);
      // With b all zeros, a finite step changes no ordinary element, so only what the case sets up
      // can be reported.
      std::vector<E> b(n, E{0});
      const bool changed = c.make(a, b);
      auto expected = a;
      // The defining loop is held to the case's flag first. A case whose expectation is wrong
      // therefore fails here, before the library is called.
      ASSERT_EQ(DefinedModify<E>(expected, c.s, b), changed);
      ASSERT_EQ(V::Modify(a, c.s, b), changed);
      ASSERT_TRUE(SameBits(a, expected));
    }
  }
}

}  // namespace
}  // namespace tarvex
