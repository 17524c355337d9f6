// SPDX-License-Identifier: MIT
// Conversions between precisions and the random fills of the vector instances.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "differential_support.h"
#include "tarvex/lrn.h"
#include "tarvex/random.h"
#include "tarvex/rn.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::Bits;
using testing::Elements;
using testing::Faults;

template <class V>
class VectorFill : public ::testing::Test {};

using Instances = ::testing::Types<RN, LRN>;
TYPED_TEST_SUITE(VectorFill, Instances, testing::InstanceName);

// Values whose bits a copy must keep and arithmetic would not: signed zeros, infinities, NaN
// payloads of both signs, a signalling NaN, a subnormal.
template <class E>
std::vector<E> Delicate() {
  using B = testing::BitsOf<E>;
  const B quiet_bit = std::bit_cast<B>(testing::kNaN<E>) & ~(std::bit_cast<B>(testing::kInf<E>));
  const E signalling = std::bit_cast<E>(static_cast<B>(std::bit_cast<B>(testing::kInf<E>) | 1u));
  EXPECT_EQ(std::bit_cast<B>(signalling) & quiet_bit, B{0});
  return {E{0},
          -E{0},
          testing::kInf<E>,
          -testing::kInf<E>,
          testing::PayloadNaN<E>(),
          testing::PayloadNaN<E>(true),
          signalling,
          std::numeric_limits<E>::denorm_min(),
          static_cast<E>(2.385)};
}

TYPED_TEST(VectorFill, SamePrecisionCopiesMoveTheBits) {
  using V = TypeParam;
  using E = typename V::ElemT;
  // The two conversions whose other vector has the instance's own precision.
  auto to = [](std::span<const E> a, std::span<E> c) {
    if constexpr (std::is_same_v<E, float>) {
      V::ToReal(a, c);
    } else {
      V::ToLongReal(a, c);
    }
  };
  auto from = [](std::span<E> a, std::span<const E> c) {
    if constexpr (std::is_same_v<E, float>) {
      V::FromReal(a, c);
    } else {
      V::FromLongReal(a, c);
    }
  };
  const std::vector<E> delicate = Delicate<E>();
  std::vector<E> c(delicate.size());
  to(delicate, c);
  EXPECT_EQ(Bits(c), Bits(delicate));
  std::vector<E> a(delicate.size());
  from(a, delicate);
  EXPECT_EQ(Bits(a), Bits(delicate));
  // The same array as both operands stays as it was.
  to(a, a);
  from(a, a);
  EXPECT_EQ(Bits(a), Bits(delicate));

  // Overlapping parts of one array, copied element by element in increasing order: a target
  // behind its source gets the source as it was, one ahead of it reads back what it wrote.
  std::vector<E> v = Elements<E>({1, 2, 3, 4, 5});
  to(std::span<const E>(v).subspan(1), std::span<E>(v).first(4));
  EXPECT_EQ(Bits(v), Bits(Elements<E>({2, 3, 4, 5, 5})));
  v = Elements<E>({1, 2, 3, 4, 5});
  to(std::span<const E>(v).first(4), std::span<E>(v).subspan(1));
  EXPECT_EQ(Bits(v), Bits(Elements<E>({1, 1, 1, 1, 1})));
}

TEST(VectorConversion, WideningIsExactAndNarrowingRoundsOnce) {
  const std::vector<float> f = {0.1f, -0.0f, std::numeric_limits<float>::denorm_min(),
                                -testing::kInf<float>, 16777217.0f};
  std::vector<double> wide(f.size());
  RN::ToLongReal(f, wide);
  std::vector<float> back(f.size());
  RN::FromLongReal(back, wide);
  EXPECT_EQ(Bits(back), Bits(f));
  EXPECT_EQ(wide[0], 0.100000001490116119384765625);

  std::vector<double> a(f.size());
  LRN::FromReal(a, f);
  EXPECT_EQ(Bits(a), Bits(wide));

  const std::vector<double> d = {0.1, 1.0e300, -1.0e300, 1.0e-50, -1.0e-50, 1.0 + 0x1p-30};
  std::vector<float> narrow(d.size());
  LRN::ToReal(d, narrow);
  EXPECT_EQ(Bits(narrow), Bits(std::vector<float>{0.1f, testing::kInf<float>, -testing::kInf<float>,
                                                  0.0f, -0.0f, 1.0f}));
  std::vector<float> rounded(d.size());
  RN::FromLongReal(rounded, d);
  EXPECT_EQ(Bits(rounded), Bits(narrow));

  // ToReal then FromReal leaves a holding its values rounded to single.
  std::vector<double> trip = d;
  LRN::ToReal(trip, narrow);
  LRN::FromReal(trip, narrow);
  for (std::size_t k = 0; k < d.size(); ++k) {
    EXPECT_EQ(Bits(trip[k]), Bits(static_cast<double>(static_cast<float>(d[k]))));
  }

  // NaNs keep their sign through a change of precision.
  std::vector<double> nan = {testing::PayloadNaN<double>(true)};
  std::vector<float> nan_single(1);
  LRN::ToReal(nan, nan_single);
  EXPECT_TRUE(std::isnan(nan_single[0]) && std::signbit(nan_single[0]));
}

TEST(VectorConversion, EveryConversionAgreesBitForBitWithTheElementCast) {
  for (std::size_t n : testing::kDifferentialLengths) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const auto singles = testing::ConversionOperand<float>(n);
    const auto doubles = testing::ConversionOperand<double>(n);
    std::vector<float> to_single(n);
    std::vector<double> to_double(n);

    RN::ToLongReal(singles, to_double);
    ASSERT_TRUE(testing::SameBits(to_double, testing::ElementCasts<double>(singles)));
    LRN::FromReal(to_double, singles);
    ASSERT_TRUE(testing::SameBits(to_double, testing::ElementCasts<double>(singles)));
    RN::FromLongReal(to_single, doubles);
    ASSERT_TRUE(testing::SameBits(to_single, testing::ElementCasts<float>(doubles)));
    LRN::ToReal(doubles, to_single);
    ASSERT_TRUE(testing::SameBits(to_single, testing::ElementCasts<float>(doubles)));

    RN::ToReal(singles, to_single);
    ASSERT_TRUE(testing::SameBits(to_single, singles));
    RN::FromReal(to_single, singles);
    ASSERT_TRUE(testing::SameBits(to_single, singles));
    LRN::ToLongReal(doubles, to_double);
    ASSERT_TRUE(testing::SameBits(to_double, doubles));
    LRN::FromLongReal(to_double, doubles);
    ASSERT_TRUE(testing::SameBits(to_double, doubles));
  }
}

// Conversions between arrays starting at every offset within a cache line, at a length long
// enough for the kernels to align their stores: each element as the cast converts it, and the
// elements either side of the target untouched.
TEST(VectorConversion, ConversionsAtEveryAlignmentWriteOnlyTheirOwnElements) {
  constexpr std::size_t kOffsets = 16;
  constexpr std::size_t kLength = 261;
  const auto singles = testing::ConversionOperand<float>(kOffsets + kLength);
  const auto doubles = testing::ConversionOperand<double>(kOffsets + kLength);
  // The target of `convert`, kLength elements from `to` on in an array with elements either
  // side, against the element casts of the source's kLength elements from `from` on.
  const auto check = []<class From, class To>(
                         const std::vector<From>& source, std::size_t from, std::size_t to,
                         void (*convert)(std::span<const From>, std::span<To>)) {
    const std::vector<From> part(source.begin() + from, source.begin() + from + kLength);
    auto actual = testing::Operand<To>(to + kLength + kOffsets, testing::Values::kSpecial, 2);
    auto expected = actual;
    const auto casts = testing::ElementCasts<To>(part);
    std::copy(casts.begin(), casts.end(), expected.begin() + to);
    convert(std::span(source).subspan(from, kLength), std::span(actual).subspan(to, kLength));
    return testing::SameBits(actual, expected);
  };
  for (std::size_t from = 0; from < kOffsets; ++from) {
    for (std::size_t to = 0; to < kOffsets; ++to) {
      SCOPED_TRACE("from offset " + std::to_string(from) + " to offset " + std::to_string(to));
      ASSERT_TRUE(check(singles, from, to, &RN::ToLongReal));
      ASSERT_TRUE(check(doubles, from, to, &LRN::ToReal));
      ASSERT_TRUE(check(singles, from, to, &RN::ToReal));
      ASSERT_TRUE(check(doubles, from, to, &LRN::ToLongReal));
    }
  }
}

// A copy between overlapping parts of one array, at every length: element by element in
// increasing order, a target ahead of its source reads back what it wrote.
TYPED_TEST(VectorFill, SamePrecisionCopiesBetweenOverlappingPartsAtEveryLength) {
  using V = TypeParam;
  using E = typename V::ElemT;
  for (std::size_t n : testing::kDifferentialLengths) {
    for (std::size_t shift : {1, 3}) {
      SCOPED_TRACE("n = " + std::to_string(n) + ", shift " + std::to_string(shift));
      const auto v = testing::ConversionOperand<E>(n + shift);
      for (const bool ahead : {true, false}) {
        auto actual = v;
        auto expected = v;
        const auto source = [&](std::vector<E>& w) {
          return std::span<const E>(w).subspan(ahead ? 0 : shift, n);
        };
        const auto target = [&](std::vector<E>& w) {
          return std::span<E>(w).subspan(ahead ? shift : 0, n);
        };
        for (std::size_t k = 0; k < n; ++k) target(expected)[k] = source(expected)[k];
        if constexpr (std::is_same_v<E, float>) {
          V::ToReal(source(actual), target(actual));
        } else {
          V::FromLongReal(target(actual), source(actual));
        }
        ASSERT_TRUE(testing::SameBits(actual, expected));
      }
    }
  }
}

TYPED_TEST(VectorFill, ConversionLengthMismatchFaultsWithNothingWritten) {
  using V = TypeParam;
  using E = typename V::ElemT;
  auto a = Elements<E>({1.5, 2.5, 3.5});
  std::vector<float> f = {9.0f, 9.0f};
  std::vector<double> d = {9.0, 9.0};
  const auto a_before = Bits(a);
  EXPECT_TRUE(Faults([&] { V::ToReal(a, f); }, FaultKind::AssertionFault, V::kModule));
  EXPECT_TRUE(Faults([&] { V::ToLongReal(a, d); }, FaultKind::AssertionFault, V::kModule));
  EXPECT_TRUE(Faults([&] { V::FromReal(a, f); }, FaultKind::AssertionFault, V::kModule));
  EXPECT_TRUE(Faults([&] { V::FromLongReal(a, d); }, FaultKind::AssertionFault, V::kModule));
  EXPECT_EQ(Bits(a), a_before);
  EXPECT_EQ(f, (std::vector<float>{9.0f, 9.0f}));
  EXPECT_EQ(d, (std::vector<double>{9.0, 9.0}));

  std::vector<E> empty;
  V::ToReal(empty, std::span<float>());
  V::FromLongReal(empty, std::span<const double>());
}

// Returns scripted values and logs which draw was called; `fail_at` (from 1) throws instead.
class ScriptedSource final : public RandomSource {
 public:
  explicit ScriptedSource(std::vector<double> values, int fail_at = 0)
      : values_(std::move(values)), fail_at_(fail_at) {}

  float UniformReal() override { return static_cast<float>(Next('u')); }
  double UniformLongReal() override { return Next('U'); }
  float GaussianReal() override { return static_cast<float>(Next('g')); }
  double GaussianLongReal() override { return Next('G'); }

  const std::string& calls() const { return calls_; }

 private:
  double Next(char draw) {
    calls_.push_back(draw);
    if (static_cast<int>(calls_.size()) == fail_at_) throw std::runtime_error("source broke");
    return values_.at(calls_.size() - 1);
  }

  std::vector<double> values_;
  int fail_at_;
  std::string calls_;
};

template <class E>
std::string Draws(char single, char dbl, std::size_t n) {
  return std::string(n, std::is_same_v<E, float> ? single : dbl);
}

TYPED_TEST(VectorFill, URandomMakesOneDrawPerElementAndScalesInOrder) {
  using V = TypeParam;
  using E = typename V::ElemT;
  // Draws are values of E; in RN each is widened before the arithmetic.
  const std::vector<double> draws = {0.0, 1.0, 1.0 / 3.0, 0.9};
  struct Case {
    double min, max;
  } const cases[] = {{0.1, 0.7}, {0.7, 0.1}, {-0.3, 0.1}, {2.385, 2.385}, {-1e300, 1e300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.min << " .. " << c.max);
    ScriptedSource rnd(draws);
    std::vector<E> a(draws.size(), E{7});
    V::URandom(a, rnd, c.min, c.max);
    EXPECT_EQ(rnd.calls(), Draws<E>('u', 'U', draws.size()));
    for (std::size_t k = 0; k < a.size(); ++k) {
      const double u = static_cast<double>(static_cast<E>(draws[k]));
      const double range = c.max - c.min;
      const double product = range * u;
      EXPECT_EQ(Bits(a[k]), Bits(static_cast<E>(product + c.min))) << k;
    }
    EXPECT_EQ(Bits(a[0]), Bits(static_cast<E>(c.min)));
  }
  // A draw of 1 gives (max - min) + min, which is not always max.
  ScriptedSource one({1.0});
  std::vector<double> b(1);
  LRN::URandom(b, one, 0.7, 0.1);
  EXPECT_EQ(b[0], 0.09999999999999998);
}

TYPED_TEST(VectorFill, NRandomScalesByDeviationThenShiftsByAverage) {
  using V = TypeParam;
  using E = typename V::ElemT;
  const std::vector<double> draws = {-1.5, 0.1, 2.385, 0.0};
  struct Case {
    double avg, dev;
  } const cases[] = {{0.1, 0.3}, {-2.0, 0.0}, {1e10, -3.0}, {0.0, 1e40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.avg << ", " << c.dev);
    ScriptedSource rnd(draws);
    std::vector<E> a(draws.size());
    V::NRandom(a, rnd, c.avg, c.dev);
    EXPECT_EQ(rnd.calls(), Draws<E>('g', 'G', draws.size()));
    for (std::size_t k = 0; k < a.size(); ++k) {
      const double g = static_cast<double>(static_cast<E>(draws[k]));
      const double product = g * c.dev;
      EXPECT_EQ(Bits(a[k]), Bits(static_cast<E>(product + c.avg))) << k;
    }
  }
}

TYPED_TEST(VectorFill, EmptyVectorDrawsNothing) {
  using V = TypeParam;
  ScriptedSource rnd({});
  std::vector<typename V::ElemT> empty;
  V::URandom(empty, rnd, 0.0, 1.0);
  V::NRandom(empty, rnd, 0.0, 1.0);
  EXPECT_EQ(rnd.calls(), "");
}

TYPED_TEST(VectorFill, AThrowingDrawIsReportedWithEarlierElementsStored) {
  using V = TypeParam;
  using E = typename V::ElemT;
  for (bool uniform : {true, false}) {
    ScriptedSource rnd({0.5, 0.25, 0.125, 0.0}, 3);
    auto a = Elements<E>({9.0, 9.0, 9.0, 9.0});
    EXPECT_TRUE(
        Faults([&] { uniform ? V::URandom(a, rnd, 0.0, 2.0) : V::NRandom(a, rnd, 0.0, 2.0); },
               FaultKind::AssertionFault, V::kModule));
    EXPECT_EQ(rnd.calls().size(), 3u);
    EXPECT_EQ(Bits(a), Bits(Elements<E>({1.0, 0.5, 9.0, 9.0})));
  }
}

// A draw that faults inside the library: that fault reaches the caller as it is.
TYPED_TEST(VectorFill, AFaultInsideADrawPassesUnchanged) {
  using V = TypeParam;
  testing::FaultingSource rnd;
  std::vector<typename V::ElemT> a(2);
  EXPECT_TRUE(
      Faults([&] { V::URandom(a, rnd, 0.0, 1.0); }, FaultKind::SubscriptFault, RN::kModule));
  EXPECT_TRUE(
      Faults([&] { V::NRandom(a, rnd, 0.0, 1.0); }, FaultKind::SubscriptFault, RN::kModule));
}

TEST(VectorFillRounding, SingleFillsRoundOnceFromTheDoubleResult) {
  // The product 2^-24 (1 + 2^-26) added to 1 lies above the tie between 1 and the next single;
  // a product rounded to single first would tie back to 1.
  ScriptedSource uniform({0x1p-24});
  std::vector<float> a(1);
  RN::URandom(a, uniform, 1.0, 2.0 + 0x1p-26);
  EXPECT_EQ(Bits(a[0]), Bits(0x1.000002p+0f));
  ScriptedSource gaussian({0x1p-24});
  RN::NRandom(a, gaussian, 1.0, 1.0 + 0x1p-26);
  EXPECT_EQ(Bits(a[0]), Bits(0x1.000002p+0f));
}

TYPED_TEST(VectorFill, SeededFillsRepeatAndHaveTheRequestedSpread) {
  using V = TypeParam;
  using E = typename V::ElemT;
  std::vector<E> a(20000);
  std::vector<E> b(a.size());
  SeededRandom first(3);
  SeededRandom second(3);
  V::URandom(a, first, -2.0, 6.0);
  V::URandom(b, second, -2.0, 6.0);
  EXPECT_EQ(Bits(a), Bits(b));
  for (E e : a) ASSERT_TRUE(e >= E{-2} && e <= E{6}) << e;

  V::NRandom(a, first, 10.0, 0.5);
  double sum = 0.0;
  double squares = 0.0;
  for (E e : a) {
    sum += static_cast<double>(e);
    squares += static_cast<double>(e) * static_cast<double>(e);
  }
  const double mean = sum / static_cast<double>(a.size());
  EXPECT_NEAR(mean, 10.0, 0.02);
  EXPECT_NEAR(std::sqrt(squares / static_cast<double>(a.size()) - mean * mean), 0.5, 0.02);
}

}  // namespace
}  // namespace tarvex
