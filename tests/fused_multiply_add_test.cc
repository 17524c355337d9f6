// SPDX-License-Identifier: MIT
// Each case's products are inexact in double, and the sum cancels so that the lost low bits are
// all that is left: a fused multiply-add keeps them and stores a different value. Run against the
// -march=native build, where the hardware has FMA, these fail if contraction sneaks back in.
#include <vector>

#include "tarvex/lrn.h"
#include "tarvex/rn.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::Bits;

TEST(NoFusedMultiplyAdd, LongRealModify) {
  // (1 + 2^-30)^2 = 1 + 2^-29 + 2^-60 rounds to 1 + 2^-29; fused, 2^-60 survives.
  std::vector<double> a = {-(1.0 + 0x1p-29)};
  const std::vector<double> b = {1.0 + 0x1p-30};
  EXPECT_TRUE(LRN::Modify(a, 1.0 + 0x1p-30, b));
  EXPECT_EQ(Bits(a[0]), Bits(0.0));
}

TEST(NoFusedMultiplyAdd, LongRealMix) {
  // Both products are inexact, so fusing either one leaves +-2^-60.
  std::vector<double> a = {1.0 + 0x1p-30};
  const std::vector<double> b = {-(1.0 + 0x1p-30)};
  LRN::Mix(1.0 + 0x1p-30, a, 1.0 + 0x1p-30, b);
  EXPECT_EQ(Bits(a[0]), Bits(0.0));
}

TEST(NoFusedMultiplyAdd, RealModify) {
  std::vector<float> a = {-0x1.22eb92p+0f};
  const std::vector<float> b = {0x1.2245bep+0f};
  EXPECT_TRUE(RN::Modify(a, 0x1.00923fb2922dfp+0, b));
  EXPECT_EQ(Bits(a[0]), Bits(0.0f));  // fused: -0x1.d00df8p-54
}

TEST(NoFusedMultiplyAdd, RealMix) {
  std::vector<float> a = {0x1.7382d2p+0f};
  const std::vector<float> b = {0x1.0561d8p+0f};
  RN::Mix(0x1.59d47572ecfc6p+0, a, -0x1.eb8a0f6ff3f0dp+0, b);
  EXPECT_EQ(Bits(a[0]), Bits(-0x1p-52f));  // fused: -0x1.250394p-52 or -0x1.043ffp-53
}

}  // namespace
}  // namespace tarvex
