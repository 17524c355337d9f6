// SPDX-License-Identifier: MIT
// A NaN that changes precision keeps its sign and payload, as x86-64's and AArch64's conversions
// keep them, on every architecture: widened, quiet with the payload shifted up 29 bits; narrowed,
// quiet with the payload's top 23 bits. Through every conversion of the vector and matrix
// instances, on short vectors (plain loops) and long ones (the kernels).
#include <bit>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/rmxn.h"
#include "tarvex/rn.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::Bits;

struct Widening {
  std::uint32_t single;
  std::uint64_t widened;
};

struct Narrowing {
  std::uint64_t dbl;
  std::uint32_t narrowed;
};

// Quiet and signalling NaNs of both signs, with payloads at the top, at the bottom and full.
constexpr Widening kWidenings[] = {
    {0x7FC00000, 0x7FF8000000000000},  // the default NaN
    {0xFFA00001, 0xFFFC000020000000},  // signalling, negative
    {0x7F800001, 0x7FF8000020000000},  // signalling, the lowest payload bit
    {0xFFC02345, 0xFFF80468A0000000}, {0x7FFFFFFF, 0x7FFFFFFFE0000000},
};

constexpr Narrowing kNarrowings[] = {
    {0x7FF8000000000000, 0x7FC00000}, {0xFFFC000020000000, 0xFFE00001},  // signalling, negative
    {0xFFF0000020000000, 0xFFC00001},  // signalling: quietened, the payload kept
    {0x7FF0000000000001, 0x7FC00000},  // a payload below the float's bits
    {0x7FF123456789ABCD, 0x7FC91A2B}, {0x7FFFFFFFFFFFFFFF, 0x7FFFFFFF},
};

// n elements running through the table's column again and again.
template <class E, class Case, class Field>
std::vector<E> Cycle(std::span<const Case> cases, Field field, std::size_t n) {
  std::vector<E> v;
  for (std::size_t k = 0; k < n; ++k) v.push_back(std::bit_cast<E>(cases[k % cases.size()].*field));
  return v;
}

// Short enough for the plain loops, and long enough for the kernels' whole vectors.
constexpr std::size_t kLengths[] = {6, 30, 203};

// Conversions by name, each writing its result into n elements of To.
template <class To>
using Conversions = std::vector<std::pair<const char*, std::function<void(std::span<To>)>>>;

template <class To>
void ExpectEachGives(const Conversions<To>& conversions, std::size_t n,
                     const std::vector<testing::BitsOf<To>>& expected) {
  for (const auto& [name, convert] : conversions) {
    std::vector<To> out(n);
    convert(out);
    EXPECT_EQ(Bits(out), expected) << name;
  }
}

TEST(NaNConversion, WideningKeepsSignAndPayload) {
  const std::span<const Widening> cases(kWidenings);
  for (std::uint32_t n : kLengths) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const auto singles = Cycle<float>(cases, &Widening::single, n);
    const MatrixView column(singles, n, 1);
    const Conversions<double> conversions = {
        {"RN.Get",
         [&](std::span<double> c) {
           for (std::uint32_t i = 0; i < n; ++i) c[i] = RN::Get(singles, i);
         }},
        {"RN.ToLongReal", [&](std::span<double> c) { RN::ToLongReal(singles, c); }},
        {"LRN.FromReal", [&](std::span<double> a) { LRN::FromReal(a, singles); }},
        {"RMxN.Get",
         [&](std::span<double> c) {
           for (std::uint32_t i = 0; i < n; ++i) c[i] = RMxN::Get(column, i, 0);
         }},
        {"RMxN.ToLongReal",
         [&](std::span<double> c) {
           RMxN::ToLongReal(MatrixView(singles, 1, n), MatrixView(c, 1, n));
         }},
        {"LRMxN.FromReal",
         [&](std::span<double> a) { LRMxN::FromReal(MatrixView(a, n, 1), column); }},
    };
    ExpectEachGives(conversions, n, Bits(Cycle<double>(cases, &Widening::widened, n)));
  }
}

TEST(NaNConversion, NarrowingKeepsSignAndTheTopOfThePayload) {
  const std::span<const Narrowing> cases(kNarrowings);
  for (std::uint32_t n : kLengths) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const auto doubles = Cycle<double>(cases, &Narrowing::dbl, n);
    const MatrixView column(doubles, n, 1);
    const Conversions<float> conversions = {
        {"RN.Set",
         [&](std::span<float> a) {
           for (std::uint32_t i = 0; i < n; ++i) RN::Set(a, i, doubles[i]);
         }},
        {"RN.FromLongReal", [&](std::span<float> a) { RN::FromLongReal(a, doubles); }},
        {"LRN.ToReal", [&](std::span<float> c) { LRN::ToReal(doubles, c); }},
        {"RMxN.Set",
         [&](std::span<float> a) {
           for (std::uint32_t i = 0; i < n; ++i) RMxN::Set(MatrixView(a, n, 1), i, 0, doubles[i]);
         }},
        {"RMxN.FromLongReal",
         [&](std::span<float> a) {
           RMxN::FromLongReal(MatrixView(a, 1, n), MatrixView(doubles, 1, n));
         }},
        {"LRMxN.ToReal", [&](std::span<float> c) { LRMxN::ToReal(column, MatrixView(c, n, 1)); }},
    };
    ExpectEachGives(conversions, n, Bits(Cycle<float>(cases, &Narrowing::narrowed, n)));
  }
}

// A fill narrows its value once and stores it in every element, the kernels' stores included.
TEST(NaNConversion, FillsNarrowTheirValueAsAConversionDoes) {
  for (const Narrowing& c : kNarrowings) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.dbl);
    const std::vector<std::uint32_t> expected(40 * 7, c.narrowed);
    std::vector<float> a(expected.size());
    RN::Fill(a, std::bit_cast<double>(c.dbl));
    EXPECT_EQ(Bits(a), expected) << "RN.Fill";
    a.assign(a.size(), 0.0f);
    RMxN::Fill(MatrixView(a, 40, 7), std::bit_cast<double>(c.dbl));
    EXPECT_EQ(Bits(a), expected) << "RMxN.Fill";
  }
}

}  // namespace
}  // namespace tarvex
