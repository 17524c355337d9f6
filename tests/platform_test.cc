// SPDX-License-Identifier: MIT
// The platform layer: writers, element texts, padding, formatter values and the ready random
// generator.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "tarvex/format.h"
#include "tarvex/kernel_target.h"
#include "tarvex/random.h"
#include "tarvex/writer.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::Bits;

// The portable target carries one name on every build that has it (all but single-target
// native builds on x86-64, and AArch64, where Highway compiles nothing below the baseline NEON),
// so that forcing it works everywhere; a name the build or CPU lacks changes nothing.
TEST(KernelTarget, EveryTargetCanBeChosenAndAnUnknownNameChangesNothing) {
  // The assertion must stop the test on an empty list, because targets.back() below would then be
  // undefined.
  const std::vector<std::string_view> targets = KernelTargets();
  ASSERT_FALSE(targets.empty());
#if defined(__x86_64__)
  if (targets.size() > 1) {
    EXPECT_EQ(targets.back(), "scalar");
  }
#elif defined(__aarch64__)
  EXPECT_EQ(targets.back(), "neon");
  std::printf("AArch64: no kernel target below neon to run the tests on\n");
#endif
  // The name is copied into a string of its own, so that it can be compared after each refused
  // name and used to restore the target once the loop below has switched through the list.
  const std::string in_use(KernelTarget());
  for (const std::string_view name : {"avx9", "emu128", "", "AVX2"}) {
    EXPECT_FALSE(SetKernelTarget(name)) << name;
    EXPECT_EQ(KernelTarget(), in_use);
  }
  for (const std::string_view name : targets) {
    EXPECT_TRUE(SetKernelTarget(name));
    EXPECT_EQ(KernelTarget(), name);
  }
  EXPECT_TRUE(SetKernelTarget(in_use));
}

// TakeText hands over the collected text and empties the writer: the second take is "y" alone,
// without the earlier text, and a third with nothing written in between is empty.
TEST(TextWriter, TakesEverythingWrittenAndStartsAfresh) {
  TextWriter wr;
  wr.PutText("( ");
  wr.PutText("");
  wr.PutText(std::string(100, 'x'));
  EXPECT_EQ(wr.TakeText(), "( " + std::string(100, 'x'));
  wr.PutText("y");
  EXPECT_EQ(wr.TakeText(), "y");
  EXPECT_EQ(wr.TakeText(), "");
}

// Accepts `room` characters, then refuses every further one.
class FullBuffer : public std::streambuf {
 public:
  explicit FullBuffer(int room) : room_(room) {}

 protected:
  // The buffer sets up no put area, so each character written arrives here. The test uses the
  // count before the decrement: with room 3 the calls see 3, 2 and 1 and succeed, and the fourth
  // sees 0 and returns eof, which makes the stream set its badbit.
  int_type overflow(int_type c) override { return room_-- > 0 ? c : traits_type::eof(); }

 private:
  int room_;
};

TEST(StreamWriter, WritesAndReportsAFailedStreamAsWriterFailure) {
  std::ostringstream out;
  StreamWriter wr(out);
  wr.PutText("(1 2)");
  wr.PutText("");
  EXPECT_EQ(out.str(), "(1 2)");

  FullBuffer full(3);
  // A stream with the default exception mask only records the failure in its state, so the
  // WriterFailure expected below depends on the writer looking at that state after writing.
  std::ostream quiet(&full);
  StreamWriter quiet_writer(quiet);
  quiet_writer.PutText("abc");
  EXPECT_THROW(quiet_writer.PutText("d"), WriterFailure);
  // A failed stream stays failed.
  EXPECT_THROW(quiet_writer.PutText(""), WriterFailure);

  FullBuffer none(0);
  std::ostream throwing(&none);
  // With this mask the stream throws its own std::ios_base::failure on the first refused
  // character. The caller must still see a WriterFailure, so the writer has to translate it.
  throwing.exceptions(std::ios::badbit | std::ios::failbit);
  StreamWriter throwing_writer(throwing);
  EXPECT_THROW(throwing_writer.PutText("x"), WriterFailure);
}

TEST(WriterExceptions, AreDistinctFromEachOtherAndFromFaults) {
  EXPECT_THROW(throw WriterFailure("disk full"), std::runtime_error);
  // The order of the handlers matters: if ThreadAlerted derived from WriterFailure, the first one
  // would take it and fail the test.
  try {
    throw ThreadAlerted();
  } catch (const WriterFailure&) {
    ADD_FAILURE() << "ThreadAlerted caught as WriterFailure";
  } catch (const std::exception& e) {
    EXPECT_STRNE(e.what(), "");
  }
}

// The bits go into the failure message because different values, NaNs above all, can share one
// text.
template <class E>
void ExpectText(E e, const char* text) {
  EXPECT_EQ(FormatElement(e), text) << "bits " << std::hex << Bits(e);
}

// The text has just enough digits to identify the value among those of its own type, in fixed or
// scientific form, whichever is shorter. The smallest float is about 1.4e-45, yet "1e-45" is
// enough, as no other float lies nearer. Widened to double, 0.1f needs "0.10000000149011612", so
// the element's type decides the text.
TEST(FormatElement, ShortestRoundTripTextInTheElementsPrecision) {
  ExpectText(0.1f, "0.1");
  ExpectText(1.0f / 3.0f, "0.33333334");
  ExpectText(1.0f, "1");
  ExpectText(100.0f, "100");
  ExpectText(16777216.0f, "16777216");
  ExpectText(1e20f, "1e+20");
  ExpectText(1.5e-7f, "1.5e-07");
  ExpectText(std::numeric_limits<float>::max(), "3.4028235e+38");
  ExpectText(std::numeric_limits<float>::denorm_min(), "1e-45");
  ExpectText(0.1, "0.1");
  ExpectText(static_cast<double>(0.1f), "0.10000000149011612");
  ExpectText(1.0 / 3.0, "0.3333333333333333");
  ExpectText(2.385, "2.385");
  ExpectText(1e300, "1e+300");
  ExpectText(std::numeric_limits<double>::denorm_min(), "5e-324");
}

// Zeros and infinities keep their sign in the text, whereas a NaN loses its sign, its payload and
// whether it is signalling.
TEST(FormatElement, FixedTextsForSpecialValues) {
  ExpectText(0.0f, "0");
  ExpectText(-0.0f, "-0");
  ExpectText(-0.0, "-0");
  ExpectText(testing::kInf<float>, "inf");
  ExpectText(-testing::kInf<double>, "-inf");
  for (bool negative : {false, true}) {
    ExpectText(testing::PayloadNaN<float>(negative), "nan");
    ExpectText(testing::PayloadNaN<double>(negative), "nan");
  }
  // The exponent bits are all ones, the top fraction bit is clear and the fraction is not zero: a
  // signalling NaN. With fraction 0 it would be an infinity.
  ExpectText(std::bit_cast<float>(std::uint32_t{0xff800001}), "nan");  // signalling, negative
  ExpectText(std::bit_cast<double>(std::uint64_t{0x7ff0000000000001}), "nan");
}

// Random bit patterns, rather than random values, spread the samples over all exponents and both
// signs. For float the cast keeps the low 32 bits of each draw. NaNs are skipped because their
// text doesn't hold the payload; infinities stay in and must read back too.
template <class E>
void ExpectRoundTrips(std::uint64_t seed) {
  std::mt19937_64 bits(seed);
  for (int k = 0; k < 20000; ++k) {
    const E e = std::bit_cast<E>(static_cast<testing::BitsOf<E>>(bits()));
    if (std::isnan(e)) continue;
    const std::string text = FormatElement(e);
    E back{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
    // The end pointer shows that the whole text was consumed. The bits are compared next, since ==
    // would take -0 for 0.
    ASSERT_EQ(result.ptr, text.data() + text.size()) << text;
    ASSERT_EQ(Bits(back), Bits(e)) << text;
  }
}

TEST(FormatElement, EveryFiniteTextReadsBackToTheSameBits) {
  ExpectRoundTrips<float>(1);
  ExpectRoundTrips<double>(2);
}

TEST(TextLayout, LengthCountsCharactersAndPaddingAlignsRight) {
  EXPECT_EQ(TextLength(""), 0u);
  EXPECT_EQ(TextLength("-2.5e+10"), 8u);
  EXPECT_EQ(TextLength("\u22121"), 2u);  // minus sign, three bytes in UTF-8
  struct Case {
    std::string_view text;
    std::size_t width;
    char fill;
    std::string_view padded;
  } const cases[] = {
      {"7", 3, ' ', "  7"},     {"", 2, ' ', "  "},    {"333", 3, ' ', "333"},
      {"1234", 2, ' ', "1234"}, {"x", 4, '*', "***x"}, {"\u22121", 3, ' ', " \u22121"},
      {"", 0, ' ', ""},
  };
  // Padding counts characters: U+2212 and "1" are 2 characters in 4 bytes, so width 3 adds one
  // space, where a count of bytes would add none. A text already wider than the column, such as
  // "1234" at width 2, comes back unchanged.
  for (const Case& c : cases) {
    EXPECT_EQ(AlignRight(c.text, c.width, c.fill), c.padded) << c.text << " to " << c.width;
  }
}

std::string Tagged(float e) { return "<" + FormatElement(e) + ">"; }

TEST(FormatProcValue, CallsPlainFunctionsAndClosuresAlike) {
  EXPECT_EQ(FormatProc<float>(&Tagged)(2.5f), "<2.5>");
  EXPECT_EQ(FormatProc<float>(Tagged)(2.5f), "<2.5>");
  EXPECT_EQ(FormatProc<double>(FormatElement)(0.5), "0.5");

  int calls = 0;
  auto counting = [&calls](double e) { return std::to_string(++calls) + ":" + FormatElement(e); };
  // The count lives outside the closure, so it comes out right even if the FormatProc holds a copy
  // of the closure.
  const FormatProc<double> by_reference(counting);
  EXPECT_EQ(by_reference(1.0), "1:1");
  EXPECT_EQ(by_reference(2.0), "2:2");
  EXPECT_EQ(calls, 2);

  // Here the count lives inside the closure. The second call gives "2" only if both calls run on
  // the same closure object, and the const FormatProc must still be able to call a mutable one.
  auto mutable_state = [n = 0](float) mutable { return std::to_string(++n); };
  const FormatProc<float> stateful(mutable_state);
  stateful(0.0f);
  EXPECT_EQ(stateful(0.0f), "2");
  // The element arrives exactly as stored: no widening of a float on the way.
  auto exact = [](float e) { return std::to_string(Bits(e)); };
  EXPECT_EQ(FormatProc<float>(exact)(0.1f), std::to_string(Bits(0.1f)));
}

TEST(SeededRandom, EngineIsTheStandardsMersenneTwister) {
  // The standard fixes the 10000th output of a default-seeded mt19937_64.
  SeededRandom r(5489);
  // This discards 9999 draws, so the next is the 10000th, provided that each draw takes exactly
  // one engine output. The shift by 11 keeps the top 53 bits, and the factor 2^-53 brings them
  // into [0, 1).
  for (int k = 1; k < 10000; ++k) r.UniformLongReal();
  EXPECT_EQ(r.UniformLongReal(), static_cast<double>(9981545732273789042ull >> 11) * 0x1p-53);
}

TEST(SeededRandom, FirstValuesForSeed42AreFixed) {
  SeededRandom uniform(42);
  for (double expected : {0x1.82a3befaddcbcp-1, 0x1.472f1f73724ap-1, 0x1.81192cfe1cbcfp-1}) {
    EXPECT_EQ(Bits(uniform.UniformLongReal()), Bits(expected));
  }
  SeededRandom gaussian(42);
  for (double expected :
       {0x1.4b37d0b4daa8fp+0, 0x1.68f438d8aec29p-1, 0x1.978762f4a05dcp-2, -0x1.25efc127557c4p-1}) {
    EXPECT_EQ(Bits(gaussian.GaussianLongReal()), Bits(expected));
  }
  // Single draws: the top 24 bits of the same outputs, and Gaussian doubles rounded.
  SeededRandom single(42);
  // The second value tells cutting off from rounding: 0x1.472f1f73724ap-1 rounded to the nearest
  // float would be 0x1.472f20p-1, not 0x1.472f1ep-1.
  for (float expected : {0x1.82a3bep-1f, 0x1.472f1ep-1f}) {
    EXPECT_EQ(Bits(single.UniformReal()), Bits(expected));
  }
  // Deeper in the sequence, where every step of the logarithm has shown in some draw.
  SeededRandom deep(42);
  for (int k = 1; k < 35; ++k) deep.GaussianLongReal();
  EXPECT_EQ(Bits(deep.GaussianLongReal()), Bits(-0x1.26a2e9688f6cep-3));
  // The loop above discards 34 draws and the 35th is checked; this one discards draws 36 to 999,
  // so the 1000th is checked next.
  for (int k = 36; k < 1000; ++k) deep.GaussianLongReal();
  EXPECT_EQ(Bits(deep.GaussianLongReal()), Bits(0x1.4119a54447a38p-1));
  // Both precisions draw from one Gaussian sequence: the single draw uses up the first value, and
  // the double draw after it gets the second.
  SeededRandom mixed(42);
  EXPECT_EQ(Bits(mixed.GaussianReal()), Bits(static_cast<float>(0x1.4b37d0b4daa8fp+0)));
  EXPECT_EQ(Bits(mixed.GaussianLongReal()), Bits(0x1.68f438d8aec29p-1));
}

TEST(SeededRandom, DrawsHaveTheirDocumentedRangeMeanAndDeviation) {
  SeededRandom r(7);
  constexpr int kDraws = 200000;
  double sum = 0.0;
  double squares = 0.0;
  for (int k = 0; k < kDraws; ++k) {
    const double u = r.UniformLongReal();
    const float f = r.UniformReal();
    ASSERT_TRUE(u >= 0.0 && u < 1.0) << u;
    // The upper bound is a real constraint for float: a double just below 1 would round up to
    // 1.0f, so the float can't be a rounded double draw.
    ASSERT_TRUE(f >= 0.0f && f < 1.0f) << f;
    const double g = r.GaussianLongReal();
    sum += g;
    squares += g * g;
  }
  const double mean = sum / kDraws;
  // The mean of 200000 draws has a standard error of about 0.0022 and the deviation one of about
  // 0.0016, so 0.01 leaves a wide margin. The seed is fixed, so the outcome doesn't vary between
  // runs.
  EXPECT_NEAR(mean, 0.0, 0.01);
  EXPECT_NEAR(std::sqrt(squares / kDraws - mean * mean), 1.0, 0.01);
}

TEST(SeededRandom, SameSeedSameSequenceOtherSeedOtherSequence) {
  SeededRandom a(99);
  SeededRandom b(99);
  SeededRandom c(100);
  std::vector<std::uint64_t> sa, sb, sc;
  for (int k = 0; k < 50; ++k) {
    sa.push_back(Bits(a.GaussianLongReal()));
    sb.push_back(Bits(b.GaussianLongReal()));
    sc.push_back(Bits(c.GaussianLongReal()));
  }
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);
}

}  // namespace
}  // namespace tarvex
