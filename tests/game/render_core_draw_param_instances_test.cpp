// The nonzero scalars of a draw item packed (capacity, order, NaN, all zero), the shared scalar
// set, and the instance's vector count.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "render/core/core_api.h"
#include "support/guest_test.h"

namespace tavo::render::core::test {
namespace {

// Source and output lie 0x100 bytes apart, room for 64 floats, so the 20 planted here (80 bytes)
// never reach the output.
constexpr uint32_t kSource = 0x822B0000;
constexpr uint32_t kOut = 0x822B0100;
constexpr uint32_t kZero = 0x82005390;  // the comparison constant
constexpr uint32_t kScalar = 0x82CDE700;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Differs from every planted source value, so a slot still holding it was not written.
constexpr float kMark = -123.0f;

class DrawParamInstancesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantFloat(kZero, 0.0f);
    // Marks more slots than the capacity of 5 the tests pass, so a write past the end shows up.
    for (uint32_t i = 0; i < 8; ++i) PlantFloat(kOut + 4 * i, kMark);
  }
  // Writes only the given values; floats from a longer earlier call stay behind them, so the count
  // passed to the packer must match.
  void PlantSource(const std::vector<float>& values) {
    for (size_t i = 0; i < values.size(); ++i) PlantFloat(kSource + 4 * static_cast<uint32_t>(i), values[i]);
  }
  std::vector<float> Out(uint32_t n) const {
    std::vector<float> out;
    for (uint32_t i = 0; i < n; ++i) out.push_back(ReadFloat(kOut + 4 * i));
    return out;
  }
};

TEST_F(DrawParamInstancesTest, TheFirstFiveNonzeroScalarsArePackedWithTheirBits) {
  std::vector<float> source(20, 0.0f);
  source[1] = 1.5f;
  source[3] = -2.0f;
  source[4] = 7.0f;
  source[10] = 0.25f;
  source[12] = 9.0f;
  source[19] = 4.0f;  // the sixth: dropped
  PlantSource(source);
  // Mask bits are source indices, not output slots: 9.0f lands in slot 4 but sets bit 12.
  EXPECT_EQ(PackNonzeroFloats(kOut, 5, kSource, 20), (1u << 1) | (1u << 3) | (1u << 4) | (1u << 10) | (1u << 12));
  EXPECT_EQ(Out(6), (std::vector<float>{1.5f, -2.0f, 7.0f, 0.25f, 9.0f, kMark}));
}

TEST_F(DrawParamInstancesTest, ScalarsEqualToTheConstantPackNothingAndANaNIsPacked) {
  PlantSource(std::vector<float>(20, 0.0f));
  EXPECT_EQ(PackNonzeroFloats(kOut, 5, kSource, 20), 0u);
  EXPECT_EQ(Out(1), std::vector<float>{kMark});
  PlantFloat(kZero, 3.0f);  // the image's constant is what is compared with
  PlantSource({3.0f, kNaN, 0.0f, 3.0f});
  // Against 3.0f, indices 1 (NaN) and 2 (0.0f) differ, giving bits 1 and 2.
  EXPECT_EQ(PackNonzeroFloats(kOut, 5, kSource, 4), 0b0110u);
  // NaN never equals itself, so an equality check would fail here.
  EXPECT_TRUE(std::isnan(ReadFloat(kOut)));
  EXPECT_EQ(ReadFloat(kOut + 4), 0.0f);
  EXPECT_EQ(ReadFloat(kOut + 8), kMark);
}

TEST_F(DrawParamInstancesTest, TheSharedScalarAndTheVectorCount) {
  SetDrawParamScalar(0.625f);
  // 0.625 is exact in binary, so exact comparison works.
  EXPECT_EQ(ReadFloat(kScalar), 0.625f);
  EXPECT_EQ(GetDrawParamVectorCount(), 151u);
}

}  // namespace
}  // namespace tavo::render::core::test
