// SPDX-License-Identifier: MIT
// Norms, distances, normalisations and the dot product.
#include <cmath>
#include <functional>
#include <random>
#include <string>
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

// Runs once with single elements (RN) and once with double (LRN), while the expected results stay
// doubles in both. The base class depends on V, so its Vec helper has to be reached through this->
// in every test.
template <class V>
class VectorMetrics : public testing::VectorTest<V> {};

using Instances = ::testing::Types<RN, LRN>;
TYPED_TEST_SUITE(VectorMetrics, Instances, testing::InstanceName);

// The inputs and each intermediate result are exact in both precisions, so plain equality is
// enough: 9 + 16 = 25 with root 5, and 1 * 3 + 2 * 4 = 11.
TYPED_TEST(VectorMetrics, ExactSmallCases) {
  using V = TypeParam;
  const auto a = this->Vec({3.0, 4.0});
  EXPECT_EQ(V::NormSqr(a), 25.0);
  EXPECT_EQ(V::Norm(a), 5.0);
  EXPECT_EQ(V::Dot(this->Vec({1.0, 2.0}), this->Vec({3.0, 4.0})), 11.0);
  EXPECT_EQ(V::DistSqr(this->Vec({1.0, 1.0}), this->Vec({4.0, 5.0})), 25.0);
  EXPECT_EQ(V::Dist(this->Vec({1.0, 1.0}), this->Vec({4.0, 5.0})), 5.0);
  EXPECT_EQ(V::LInfNorm(this->Vec({-3.0, 2.0})), 3.0);
  EXPECT_EQ(V::LInfDist(this->Vec({0.0, 0.0}), this->Vec({0.25, -0.5})), 0.5);
}

// Bits are compared because -0.0 == 0.0 would let a negative zero pass. Dir and LInfDir return the
// norm they scaled by, so they belong in the list too.
TYPED_TEST(VectorMetrics, EmptyVectorsGivePositiveZero) {
  using V = TypeParam;
  std::vector<typename V::ElemT> e;
  for (double r : {V::NormSqr(e), V::Norm(e), V::DistSqr(e, e), V::Dist(e, e), V::LInfNorm(e),
                   V::LInfDist(e, e), V::Dot(e, e), V::Dir(e), V::LInfDir(e)}) {
    EXPECT_EQ(Bits(r), Bits(0.0));
  }
}

TYPED_TEST(VectorMetrics, SumsRunLeftToRightInDouble) {
  using V = TypeParam;
  // (1e16 + 1) + 1 loses both ones; summed right to left it would keep 2.
  const auto a = this->Vec({1.0e8, 1.0, 1.0});
  // 1e8 is exact even as a single, and its square is 1e16, where doubles lie 2 apart. Adding 1 is
  // a tie that rounds back to the even 1e16, twice over.
  EXPECT_EQ(V::NormSqr(a), 1.0e16);
  EXPECT_EQ(V::Dot(a, this->Vec({1.0e8, 1.0, 1.0})), 1.0e16);
  EXPECT_EQ(V::DistSqr(a, this->Vec({0.0, 0.0, 0.0})), 1.0e16);
  // Terms that cancel: the running sum starts at +0.0, so -0.0 terms give +0.0.
  EXPECT_EQ(Bits(V::Dot(this->Vec({-0.0, -0.0}), this->Vec({1.0, 1.0}))), Bits(0.0));
}

TEST(VectorMetricsPrecision, SingleElementsAreSummedInDouble) {
  // In single, 16777216 + 1 would be lost.
  const std::vector<float> a = {4096.0f, 1.0f};
  EXPECT_EQ(RN::NormSqr(a), 16777217.0);
  EXPECT_EQ(RN::Dot(a, a), 16777217.0);
}

// These elements are not exact in binary, so the products and sums round. Equal bits therefore
// need both functions to round at the same points in the same order.
TYPED_TEST(VectorMetrics, DotOfAVectorWithItselfIsNormSqr) {
  using V = TypeParam;
  const auto a = this->Vec({2.385, -0.1, 1.0e-3, 7.77});
  EXPECT_EQ(Bits(V::Dot(a, a)), Bits(V::NormSqr(a)));
  EXPECT_EQ(Bits(V::DistSqr(a, a)), Bits(0.0));
  EXPECT_EQ(Bits(V::LInfDist(a, a)), Bits(0.0));
}

TYPED_TEST(VectorMetrics, LengthMismatchFaults) {
  using V = TypeParam;
  const auto a = this->Vec({1.0, 2.0});
  const auto b = this->Vec({1.0, 2.0, 3.0});
  // The unary plus turns each captureless lambda into a plain function pointer. Without it the
  // four lambdas would have four different types and the braced list could not be deduced.
  for (auto call : {+[](typename V::ConstT x, typename V::ConstT y) { V::Dist(x, y); },
                    +[](typename V::ConstT x, typename V::ConstT y) { V::DistSqr(x, y); },
                    +[](typename V::ConstT x, typename V::ConstT y) { V::LInfDist(x, y); },
                    +[](typename V::ConstT x, typename V::ConstT y) { V::Dot(x, y); }}) {
    EXPECT_TRUE(Faults([&] { call(a, b); }, FaultKind::AssertionFault, V::kModule));
  }
}

TEST(VectorMetricsDir, LongRealMultipliesByTheReciprocal) {
  std::vector<double> a = {3.0, 4.0};
  EXPECT_EQ(LRN::Dir(a), 5.0);
  // The double nearest 1/5 lies slightly above it, and tripling it rounds up to the next double
  // past 0.6. Multiplying by 4 only changes the exponent, so the other element is exactly the
  // double 0.8.
  EXPECT_EQ(a[0], 0.6000000000000001);  // 3 / 5 would give 0.6
  EXPECT_EQ(a[1], 0.8);
}

TEST(VectorMetricsDir, RealRoundsTheScaledElements) {
  std::vector<float> a = {3.0f, 4.0f};
  EXPECT_EQ(RN::Dir(a), 5.0);
  // Rounding to single hides the last-place difference seen in double: 0.6 and 0.6000000000000001
  // both become 0.6f.
  EXPECT_EQ(a[0], 0.6f);
  EXPECT_EQ(a[1], 0.8f);
}

TYPED_TEST(VectorMetrics, DirOfZeroOrInfiniteNorms) {
  using V = TypeParam;
  using E = typename V::ElemT;
  auto zeros = this->Vec({0.0, -0.0});
  EXPECT_EQ(Bits(V::Dir(zeros)), Bits(0.0));
  // The reciprocal of a zero norm is infinite, and zero times infinity is NaN. The elements are
  // overwritten, so the vector has to be refilled before LInfDir is tried.
  for (E e : zeros) EXPECT_TRUE(std::isnan(e));

  zeros = this->Vec({0.0, 0.0});
  EXPECT_EQ(Bits(V::LInfDir(zeros)), Bits(0.0));
  for (E e : zeros) EXPECT_TRUE(std::isnan(e));

  auto a = this->Vec({testing::kInf<double>, -2.0, 3.0});
  EXPECT_EQ(V::Dir(a), testing::kInf<double>);
  // An infinite norm has reciprocal zero: infinity times zero is NaN, while the finite elements
  // become zeros that keep their signs, hence the bit comparison.
  EXPECT_TRUE(std::isnan(a[0]));
  EXPECT_EQ(Bits(a[1]), Bits(-E{0}));
  EXPECT_EQ(Bits(a[2]), Bits(E{0}));
}

// The returned maximum is a magnitude, but the elements keep their signs. Scaling by 4 is exact,
// so the bits can be compared.
TYPED_TEST(VectorMetrics, LInfDirScalesToUnitMaximum) {
  using V = TypeParam;
  auto a = this->Vec({2.0, -4.0});
  EXPECT_EQ(V::LInfDir(a), 4.0);
  EXPECT_EQ(Bits(a), Bits(this->Vec({0.5, -1.0})));
}

TYPED_TEST(VectorMetrics, RunningMaximumAndNaN) {
  using V = TypeParam;
  const double nan = testing::kNaN<double>;
  const auto zero = this->Vec({0.0, 0.0, 0.0});
  struct Case {
    std::vector<double> a;
    double expected;  // NaN: the result must be a NaN
  };
  // A NaN replaces the running maximum, and whatever follows replaces the NaN. In {5, NaN, 2} the
  // 5 is forgotten and the result is 2; in {1, NaN} nothing follows, so the NaN stays.
  const std::vector<Case> cases = {
      {{nan, 2.0, -5.0}, 5.0}, {{5.0, nan, 2.0}, 2.0}, {{1.0, nan}, nan}, {{-0.0}, 0.0}};
  for (const auto& c : cases) {
    std::vector<typename V::ElemT> a;
    for (double x : c.a) a.push_back(static_cast<typename V::ElemT>(x));
    const std::vector<typename V::ElemT> b(a.size());
    // b is all zeros, so the distances equal the magnitudes of a and both functions must give the
    // same answer.
    for (double r : {V::LInfNorm(a), V::LInfDist(a, b)}) {
      if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(r));
      } else {
        EXPECT_EQ(Bits(r), Bits(c.expected));
      }
    }
  }
  EXPECT_EQ(Bits(V::LInfNorm(zero)), Bits(0.0));
}

TEST(VectorMetricsPrecision, LInfDistTakesTheDifferenceInDouble) {
  // The difference of these singles is not a single; in double it is exact.
  const std::vector<float> a = {1.0f + 0x1p-23f};
  const std::vector<float> b = {-0x1p-30f};
  EXPECT_EQ(RN::LInfDist(a, b), 1.0 + 0x1p-23 + 0x1p-30);
  // The exact square needs more bits than a double holds, so the expected value is rounded just as
  // the library's product is.
  EXPECT_EQ(RN::DistSqr(a, b), (1.0 + 0x1p-23 + 0x1p-30) * (1.0 + 0x1p-23 + 0x1p-30));
}

// Long vectors with NaNs (of several payloads and signs) at chosen places, against the running
// maximum written out: the largest magnitude is found however the comparisons are grouped, and
// a NaN decides the result only through what follows the last one.
TYPED_TEST(VectorMetrics, MaximaAgreeWithTheRunningMaximumOnLongVectors) {
  using V = TypeParam;
  using E = typename V::ElemT;
  const auto running_maximum = [](const std::vector<E>& a, const std::vector<E>& b) {
    E norm = 0;
    double dist = 0.0;
    for (std::size_t k = 0; k < a.size(); ++k) {
      const E m = std::fabs(a[k]);
      // Written as a negated <= because comparisons with NaN are false: a NaN is taken, and so is
      // the value after it. With m > norm a NaN would be skipped instead.
      if (!(m <= norm)) norm = m;
      const double d = std::fabs(static_cast<double>(a[k]) - static_cast<double>(b[k]));
      if (!(d <= dist)) dist = d;
    }
    return std::pair{testing::ElementCast<double>(norm), testing::Computed(dist)};
  };
  // The fixed seed makes a failure repeatable. The engine carries on across the cases, so each
  // gets fresh values.
  std::mt19937 engine(99);
  std::uniform_real_distribution<double> value(-1.0e6, 1.0e6);
  constexpr std::size_t kLength = 1000;
  struct Case {
    std::vector<std::size_t> nan_places;
    bool with_infinity;  // at index 10
  };
  // The places decide what survives. A NaN at 0 is overtaken, so an infinity at 10 still wins;
  // NaNs at 17 and 500 make that infinity forgotten; a NaN at 998 leaves only element 999 to
  // count; one at the last index is itself the result.
  const std::vector<Case> cases = {{{}, false},
                                   {{}, true},
                                   {{0}, false},
                                   {{0}, true},
                                   {{kLength - 1}, false},
                                   {{17, 500}, true},
                                   {{3, 998}, false},
                                   {{kLength - 2, kLength - 1}, false}};
  for (const auto& [places, with_infinity] : cases) {
    std::vector<E> a(kLength);
    std::vector<E> b(kLength);
    for (std::size_t k = 0; k < kLength; ++k) {
      a[k] = static_cast<E>(value(engine));
      b[k] = static_cast<E>(value(engine));
    }
    if (with_infinity) a[10] = -testing::kInf<E>;
    for (std::size_t p = 0; p < places.size(); ++p) {
      // Alternates the sign, starting with a negative NaN. Only a receives NaNs, so each NaN
      // difference comes from a single operand.
      a[places[p]] = testing::PayloadNaN<E>(p % 2 == 0);
    }
    const auto [norm, dist] = running_maximum(a, b);
    SCOPED_TRACE(::testing::Message() << places.size() << " NaNs");
    EXPECT_EQ(Bits(V::LInfNorm(a)), Bits(norm));
    EXPECT_EQ(Bits(V::LInfDist(a, b)), Bits(dist));
  }
}

// The sums as defined: from +0.0, one term at a time for k increasing, each term a double
// product of widened elements.
TYPED_TEST(VectorMetrics, SumsAgreeBitForBitWithTheDefiningLoops) {
  using V = TypeParam;
  using E = typename V::ElemT;
  using Vec = std::vector<E>;
  const auto wide = [](E e) { return static_cast<double>(e); };
  const auto dot = [wide](const Vec& a, const Vec& b) {
    double r = 0.0;
    // For single elements the widened product is exact, 48 bits at most, so only the addition
    // rounds. For double elements both steps round.
    for (std::size_t k = 0; k < a.size(); ++k) r = r + wide(a[k]) * wide(b[k]);
    return r;
  };
  const auto dist_sqr = [wide](const Vec& a, const Vec& b) {
    double r = 0.0;
    for (std::size_t k = 0; k < a.size(); ++k) {
      // Both elements are widened before subtracting; a difference taken in single could already
      // have lost bits.
      const double d = wide(a[k]) - wide(b[k]);
      r = r + d * d;
    }
    return r;
  };
  struct Case {
    const char* name;
    // All entries share the two-vector signature so one loop can drive them; the one-operand
    // functions ignore b.
    std::function<double(const Vec&, const Vec&)> library, reference;
  };
  const std::vector<Case> cases = {
      {"NormSqr", [](const Vec& a, const Vec&) { return V::NormSqr(a); },
       [dot](const Vec& a, const Vec&) { return dot(a, a); }},
      {"Norm", [](const Vec& a, const Vec&) { return V::Norm(a); },
       [dot](const Vec& a, const Vec&) { return std::sqrt(dot(a, a)); }},
      {"Dot", [](const Vec& a, const Vec& b) { return V::Dot(a, b); }, dot},
      {"Dot of a with itself", [](const Vec& a, const Vec&) { return V::Dot(a, a); },
       [dot](const Vec& a, const Vec&) { return dot(a, a); }},
      {"DistSqr", [](const Vec& a, const Vec& b) { return V::DistSqr(a, b); }, dist_sqr},
      {"Dist", [](const Vec& a, const Vec& b) { return V::Dist(a, b); },
       [dist_sqr](const Vec& a, const Vec& b) { return std::sqrt(dist_sqr(a, b)); }},
  };
  for (const auto& c : cases) {
    for (testing::Values values : testing::kAllValues) {
      for (std::size_t n : testing::kDifferentialLengths) {
        SCOPED_TRACE(std::string(c.name) + ", " + ToString(values) + ", n = " + std::to_string(n));
        const auto a = testing::Operand<E>(n, values, 0);
        const auto b = testing::Operand<E>(n, values, 1);
        // NaNs meet in the sums: compared as values.
        EXPECT_PRED2(testing::SameValue<double>, c.library(a, b), c.reference(a, b));
      }
    }
  }
}

// A NaN or an infinity in the last element, which the kernels reach through a partial vector,
// reaches the sum; one before it is not lost either.
TYPED_TEST(VectorMetrics, SpecialLastElementsReachTheSums) {
  using V = TypeParam;
  using E = typename V::ElemT;
  for (std::size_t n : testing::kDifferentialLengths) {
    // An empty vector has no last element, and calling back() on it would be undefined.
    if (n == 0) continue;
    SCOPED_TRACE("n = " + std::to_string(n));
    auto a = testing::Operand<E>(n, testing::Values::kOrdinary, 0);
    const auto b = testing::Operand<E>(n, testing::Values::kOrdinary, 1);
    a.back() = testing::kInf<E>;
    EXPECT_EQ(V::NormSqr(a), testing::kInf<double>);
    EXPECT_EQ(V::DistSqr(a, b), testing::kInf<double>);
    // Replaces the infinity, so the NaN is the only special element left in a.
    a.back() = testing::kNaN<E>;
    EXPECT_TRUE(std::isnan(V::Dot(b, a)));
    // b was never altered, so its finite sum shows that ordinary operands do not overflow by
    // themselves.
    EXPECT_TRUE(std::isfinite(V::NormSqr(b)));
  }
}

}  // namespace
}  // namespace tarvex
