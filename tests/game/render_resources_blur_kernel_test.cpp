// The shadow blur kernel: the Gaussian weight against its formula, the taps laid out for counts
// -2 to 4 in both directions (never more taps than the count names), normalised weights, the step
// moving offsets only, and the fourth float of every tap left alone.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/resources/shadow_math_api.h"
#include "support/guest_test.h"

namespace tavo::render::resources {
namespace {

// Literal layout: taps of four floats (offset x, offset y, weight, a fourth word), 16 bytes apart.
constexpr uint32_t kMap = 0x82600000, kTaps = 0x82601000;
constexpr uint32_t kUntouched = 0x7FC0DEAD;
constexpr uint32_t kRoom = 8;

// The weight's formula in double: exp(-(x^2 + y^2) / (scale s^2)) / sqrt(norm s^2).
double Formula(double x, double y, double s) {
  return std::exp(-(x * x + y * y) / (kGaussianScale * s * s)) /
         std::sqrt(kGaussianNormScale * s * s);
}

class BlurKernelTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Fill();
  }
  void Fill() {
    for (uint32_t i = 0; i < 4 * kRoom; ++i)
      PlantU32(kTaps + 4 * i, kUntouched);
  }
  void Build(int32_t count, uint8_t vertical, float step) {
    BuildShadowBlurKernel(vdk::GuestPtr<CascadedShadowMap>(kMap), count,
                          vdk::GuestPtr<BlurKernelTap>(kTaps), vertical, step);
  }
  // Taps written: those whose weight word changed.
  uint32_t Written() const {
    uint32_t n = 0;
    while (n < kRoom && ReadU32(kTaps + 16 * n + 8) != kUntouched)
      ++n;
    return n;
  }
};

TEST_F(BlurKernelTest, GaussianWeightFollowsItsFormula) {
  for (float x : {0.0f, 1.0f, -1.0f, 2.5f})
    for (float y : {0.0f, 0.5f})
      for (float s : {kGaussianScale, 1.0f, 3.0f})
        EXPECT_NEAR(GaussianWeight(x, y, s), Formula(x, y, s), 1e-6 * Formula(x, y, s))
            << x << " " << y << " " << s;
  EXPECT_EQ(GaussianWeight(1.0f, 0.0f, 2.0f), GaussianWeight(-1.0f, 0.0f, 2.0f));
}

TEST_F(BlurKernelTest, GaussianWeightRoundsEachStepToSingle) {
  // x*x + y*y is one fused multiply-add: for these inputs its single rounding changes the weight.
  const float x = 2.3f, y = 0.3f, s = 2.0f;
  const float s2 = s * s, y2 = y * y, d = kGaussianScale * s2;
  const auto weight = [&](float r2) {
    const float q = r2 / d;
    const auto g = static_cast<float>(std::exp(-static_cast<double>(q)));
    const float root = std::sqrt(kGaussianNormScale * s2);
    return g / root;
  };
  volatile float square = x * x;
  const float separate = weight(square + y2);
  const float fused = weight(std::fmaf(x, x, y2));
  ASSERT_NE(fused, separate);
  EXPECT_EQ(GaussianWeight(x, y, s), fused);
}

TEST_F(BlurKernelTest, TapCountsFromMinusTwoToFour) {
  struct Case {
    int32_t count;
    int32_t half;  // taps of indices -half to half; -1: none
  };
  // An even count names one tap fewer than its kernel would span: the kernel stays within it.
  const Case cases[] = {{-2, -1}, {-1, -1}, {0, -1}, {1, 0}, {2, 0}, {3, 1}, {4, 1}};
  const float step = 0.25f;
  for (const Case& c : cases) {
    for (uint8_t vertical : {0, 1}) {
      Fill();
      Build(c.count, vertical, step);
      const uint32_t taps = c.half < 0 ? 0 : static_cast<uint32_t>(2 * c.half + 1);
      ASSERT_EQ(Written(), taps) << c.count;
      EXPECT_LE(static_cast<int32_t>(taps), std::max(c.count, 0)) << c.count;
      for (uint32_t k = taps; k < kRoom; ++k)
        for (uint32_t w = 0; w < 4; ++w)
          EXPECT_EQ(ReadU32(kTaps + 16 * k + 4 * w), kUntouched) << c.count << " tap " << k;
      double raw_sum = kShadowConstantA;
      for (int32_t i = -c.half; i <= c.half; ++i)
        raw_sum += Formula(i, kShadowConstantA, kGaussianScale);
      double total = 0;
      for (int32_t i = -c.half; i <= c.half; ++i) {
        const uint32_t at = kTaps + 16 * static_cast<uint32_t>(i + c.half);
        const float along = static_cast<float>(i) * step;
        EXPECT_EQ(ReadFloat(at), vertical ? kShadowConstantA : along) << c.count << " " << i;
        EXPECT_EQ(ReadFloat(at + 4), vertical ? along : kShadowConstantA) << c.count << " " << i;
        const double expected =
            kShadowConstantB * Formula(i, kShadowConstantA, kGaussianScale) / raw_sum;
        EXPECT_NEAR(ReadFloat(at + 8), expected, 1e-6) << c.count << " " << i;
        EXPECT_EQ(ReadU32(at + 12), kUntouched) << "the fourth float is kept";
        total += ReadFloat(at + 8);
      }
      if (taps != 0) {
        // The weights total ConstantB * S / (ConstantA + S) and are symmetric.
        EXPECT_NEAR(total, kShadowConstantB * (raw_sum - kShadowConstantA) / raw_sum, 1e-6);
        EXPECT_EQ(ReadFloat(kTaps + 8), ReadFloat(kTaps + 16 * (taps - 1) + 8));
      }
    }
  }
}

TEST_F(BlurKernelTest, TheStepMovesOffsetsOnly) {
  Build(3, 0, 0.125f);
  const std::vector<uint8_t> first = ReadBytes(kTaps, 48);
  Build(3, 0, -4.0f);
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(ReadFloat(kTaps + 16 * k), (static_cast<float>(k) - 1.0f) * -4.0f) << k;
    EXPECT_EQ(ReadU32(kTaps + 16 * k + 8),
              (uint32_t{first[16 * k + 8]} << 24) | (uint32_t{first[16 * k + 9]} << 16) |
                  (uint32_t{first[16 * k + 10]} << 8) | first[16 * k + 11])
        << "weights do not depend on the step";
  }
}

}  // namespace
}  // namespace tavo::render::resources
