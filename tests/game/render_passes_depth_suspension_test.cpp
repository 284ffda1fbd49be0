// The depth test suspension: the batch drawn first each time, the device's own value remembered,
// the test turned off through its cache word and the remembered value put back when the cache
// word differs.
#include <cstdint>

#include <gtest/gtest.h>

#include "render/passes/passes_api.h"
#include "render_passes_screen_fixture.h"

namespace {

namespace passes = tavo::render::passes;
namespace rs = vdk::graphics::rs;

class DepthSuspensionTest : public tavo::test::ScreenDrawFixture {
 protected:
  static constexpr uint32_t kSaved = 0x82838B28;
};

TEST_F(DepthSuspensionTest, TheDevicesValueIsRememberedAndPutBack) {
  const uint32_t device = ReadU32(kDeviceCell);
  vdk::graphics::SetRenderState(device, rs::kDepthEnable, 1);
  PlantU32(kCacheDepthTest, 1);
  passes::kSuspendDepthTest();
  EXPECT_EQ(flushes_, 1);
  EXPECT_EQ(ReadU32(kSaved), 1u);
  EXPECT_EQ(RenderState(rs::kDepthEnable), 0u);
  EXPECT_EQ(ReadU32(kCacheDepthTest), 0u);
  passes::kRestoreDepthTest();
  EXPECT_EQ(flushes_, 2);
  EXPECT_EQ(RenderState(rs::kDepthEnable), 1u);
  EXPECT_EQ(ReadU32(kCacheDepthTest), 1u);
}

// With the cache word already 0 no set is made, but the device's value is still read; the
// restore compares with the cache word, not the device.
TEST_F(DepthSuspensionTest, TheCacheWordDecidesTheSets) {
  const uint32_t device = ReadU32(kDeviceCell);
  vdk::graphics::SetRenderState(device, rs::kDepthEnable, 1);
  PlantU32(kCacheDepthTest, 0);
  passes::kSuspendDepthTest();
  EXPECT_EQ(ReadU32(kSaved), 1u);
  EXPECT_EQ(RenderState(rs::kDepthEnable), 1u) << "no set while the cache says 0";
  passes::kRestoreDepthTest();
  EXPECT_EQ(ReadU32(kCacheDepthTest), 1u);
  // A restore without a suspension puts back the word's first value.
  PlantU32(kSaved, 0);
  passes::kRestoreDepthTest();
  EXPECT_EQ(RenderState(rs::kDepthEnable), 0u);
  EXPECT_EQ(ReadU32(kCacheDepthTest), 0u);
}

}  // namespace
