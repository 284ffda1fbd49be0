// The render alpha: the setter's clamps and scale (a value equal to the upper bound scaled, one
// below the lower bound stored as the bound itself, a NaN scaled), the getter's scale, and save
// and restore moving the stored value exactly within the bounds.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "render/passes/passes_api.h"
#include "support/guest_test.h"

namespace tavo::render::passes::test {
namespace {

constexpr uint32_t kContext = 0x39000000;
constexpr uint32_t kAlpha = kContext + 0x5A6CC;
constexpr float kFactor = 0.002f;  // the planted caller-to-stored factor

class RenderAlphaTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    Commit(kContext, 0x60000);
    PlantU32(0x82C42194, kContext);
    PlantFloat(0x82005DB8, 255.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x820104D4, kFactor);
    PlantU32(kAlpha - 4, 0x11111111);
    PlantU32(kAlpha + 4, 0x22222222);
  }
  void TearDown() override {
    EXPECT_EQ(ReadU32(kAlpha - 4), 0x11111111u);
    EXPECT_EQ(ReadU32(kAlpha + 4), 0x22222222u);
    GuestTest::TearDown();
  }
  uint32_t StoredBits() const { return ReadU32(kAlpha); }
};

TEST_F(RenderAlphaTest, SetterClampsAndScales) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value;
    float stored;
  };
  const Case cases[] = {
      {255.0, static_cast<float>(255.0 * double{kFactor})},  // equal to the bound: scaled
      {255.0001, 1.0f},
      {300.0, 1.0f},
      {100.0, static_cast<float>(100.0 * double{kFactor})},
      {0.0, 0.0f},
      {-0.5, 0.0f},
  };
  for (const Case& c : cases) {
    kSetRenderAlpha(c.value);
    EXPECT_EQ(StoredBits(), std::bit_cast<uint32_t>(c.stored)) << c.value;
  }
  kSetRenderAlpha(nan);
  EXPECT_TRUE(std::isnan(ReadFloat(kAlpha)));
}

TEST_F(RenderAlphaTest, BelowTheLowerBoundStoresTheBoundItself) {
  PlantFloat(0x82005390, 0.25f);  // a bound distinct from its scaled value
  kSetRenderAlpha(0.1);
  EXPECT_EQ(ReadFloat(kAlpha), 0.25f);
  kRestoreRenderAlpha(0.1);
  EXPECT_EQ(ReadFloat(kAlpha), 0.25f);
}

TEST_F(RenderAlphaTest, GetterScalesByTheColourFactor) {
  PlantFloat(kAlpha, 0.5f);
  EXPECT_EQ(kGetRenderAlpha(), 127.5f);
  PlantFloat(kAlpha, 1.0f / 3.0f);
  EXPECT_EQ(kGetRenderAlpha(), (1.0f / 3.0f) * 255.0f);
}

TEST_F(RenderAlphaTest, SaveAndRestoreMoveTheStoredValue) {
  for (float v : {0.0f, 0.3f, std::bit_cast<float>(0x3F7FFFFFu), 1.0f}) {
    PlantFloat(kAlpha, v);
    const float saved = kSaveRenderAlpha();
    EXPECT_EQ(std::bit_cast<uint32_t>(saved), std::bit_cast<uint32_t>(v));
    kSetRenderAlpha(200.0);
    kRestoreRenderAlpha(saved);
    EXPECT_EQ(StoredBits(), std::bit_cast<uint32_t>(v)) << v;
  }
  kRestoreRenderAlpha(1.5);
  EXPECT_EQ(ReadFloat(kAlpha), 1.0f);
  kRestoreRenderAlpha(-0.5);
  EXPECT_EQ(ReadFloat(kAlpha), 0.0f);
  kRestoreRenderAlpha(1.0 / 3.0);  // rounded to single, no factor
  EXPECT_EQ(ReadFloat(kAlpha), static_cast<float>(1.0 / 3.0));
}

}  // namespace
}  // namespace tavo::render::passes::test
