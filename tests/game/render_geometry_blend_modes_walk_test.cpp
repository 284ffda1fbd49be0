// The stage-0 blend modes of a submitted textured draw walked over every mode byte: 0, 1, 3 and 5
// always defer as translucent and set no state; 2 (opaque), 8 (cut-out) and 11 (additive) set
// their states; 9 and 255 keep every state the previous draw left; every other byte only sets
// depth writing.
#include <cstdint>

#include <gtest/gtest.h>

#include "render_geometry_material_state_fixture.h"

namespace tavo::render::geometry::test {
namespace {

struct ModeStates {
  uint32_t alpha_test, blend, source, destination, depth_write;
};

// What the fixture's previous draw leaves (LeaveStates with depth writing off): alpha test on,
// blending off, both factors 5, which no mode sets.
constexpr ModeStates kLeft{1, 0, 5, 5, 0};

ModeStates ExpectedStates(uint32_t mode) {
  switch (mode) {
    case 2: return {0, 0, 1, 0, 1};
    case 8: return {1, 0, 1, 0, 1};
    case 11: return {0, 1, 6, 1, 0};
    case 9:
    case 255: return kLeft;
    default: return {kLeft.alpha_test, kLeft.blend, kLeft.source, kLeft.destination, 1};
  }
}

bool AlwaysDeferred(uint32_t mode) { return mode == 0 || mode == 1 || mode == 3 || mode == 5; }

using BlendModesWalkTest = MaterialStateTest;

TEST_F(BlendModesWalkTest, EveryModeByteSetsTheStatesItsRowGives) {
  for (uint32_t mode = 0; mode <= 255; ++mode) {
    SCOPED_TRACE(mode);
    PlantU32(kContext + kCtxFlags, 0xFFFFFFFF);  // render flag 8: the alpha never defers
    PlantU32(kContext + kCtxDrawFlags, 0);
    PlantStage(0, kTextureRecordA, static_cast<uint8_t>(mode), 0, 0, 0x1);
    LeaveStates(0);
    kApplyMaterialImmediateStates();
    const uint32_t deferred = ReadU32(kContext + kCtxDrawFlags) & 0x8000;
    if (AlwaysDeferred(mode)) {
      EXPECT_EQ(deferred, 0x8000u);
      EXPECT_EQ(Device(g::rs::kAlphaTestEnable), kLeft.alpha_test);
      EXPECT_EQ(Device(g::rs::kAlphaBlendEnable), kLeft.blend);
      EXPECT_EQ(Device(g::rs::kSourceBlend), kLeft.source);
      EXPECT_EQ(Device(g::rs::kDestinationBlend), kLeft.destination);
      EXPECT_EQ(Device(g::rs::kDepthWriteEnable), kLeft.depth_write);
      continue;
    }
    EXPECT_EQ(deferred, 0u);
    const ModeStates expected = ExpectedStates(mode);
    const g::BoundState& s = Draw();
    EXPECT_EQ(Rs(s, g::rs::kAlphaTestEnable), expected.alpha_test);
    EXPECT_EQ(Rs(s, g::rs::kAlphaBlendEnable), expected.blend);
    EXPECT_EQ(Rs(s, g::rs::kSourceBlend), expected.source);
    EXPECT_EQ(Rs(s, g::rs::kDestinationBlend), expected.destination);
    EXPECT_EQ(Rs(s, g::rs::kDepthWriteEnable), expected.depth_write);
    if (mode == 8) {
      EXPECT_EQ(Rs(s, g::rs::kCullMode), 0u);  // the cut-out mode draws both sides
    }
    EXPECT_EQ(s.textures[0], gpu_a_);
  }
}

}  // namespace
}  // namespace tavo::render::geometry::test
