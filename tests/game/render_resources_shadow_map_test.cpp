// The shadow map's render targets across size changes, its blur kernels, the depth pass's state
// and cascade viewports, and a null map.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/states.h>

#include "render_resources_shadow_fixture.h"

namespace tavo::render::resources::test {
namespace {

namespace g = vdk::graphics;

// Width stays 1024 throughout, so only the height word drives the rebuilds; the repeated 256 asks
// for the size the map already has.
TEST_F(ShadowMapTest, SizeChangesRebuildAllFiveTargetsAndLeaveFiveLive) {
  std::vector<uint32_t> current = Handles();
  for (uint32_t h : current)
    ASSERT_NE(h, 0u);
  ApplyShadowMapSize(Map());  // no change: nothing made
  EXPECT_EQ(Handles(), current);
  const uint32_t heights[] = {512, 256, 256, 128};
  for (uint32_t height : heights) {
    // The extra reference also keeps an old target's handle from being reused, so comparing old
    // and new handles tells a rebuild from no change.
    for (uint32_t h : current)
      g::AddRef(h);  // kept alive to see the map let go of it
    PlantU32(map_ + kRequestedWidth + 4, height);
    ApplyShadowMapSize(Map());
    EXPECT_EQ(ReadU32(map_ + kCurrentWidth), 1024u);
    EXPECT_EQ(ReadU32(map_ + kCurrentWidth + 4), height);
    const std::vector<uint32_t> rebuilt = Handles();
    // 512 and 128 must rebuild. For 256 the handles decide: if they differ, the map has let go and
    // our release leaves 0; if they are the same, the map still holds its own and 1 remains.
    const bool changed = height != 256 || rebuilt != current;
    for (uint32_t i = 0; i < 5; ++i) {
      ASSERT_NE(rebuilt[i], 0u);
      // Every earlier target was released by the map: ours is the last reference.
      EXPECT_EQ(g::Release(current[i]), changed ? 0u : 1u) << height << " " << i;
    }
    current = rebuilt;
  }
  // Exactly the five current targets live, each with the map's one reference.
  for (uint32_t h : current) {
    // AddRef returns the count after adding, so 2 means one earlier holder; the Release puts the
    // count back for the map's own release in TearDown.
    EXPECT_EQ(g::AddRef(h), 2u);
    EXPECT_EQ(g::Release(h), 1u);
  }
  // Words +20 and +24 of the depth surface are its width and height: the last rebuild really used
  // 1024 x 128 and did not just record it in the map.
  EXPECT_EQ(ReadU32(ReadU32(map_ + kDepthSurface) + 20), 1024u);
  EXPECT_EQ(ReadU32(ReadU32(map_ + kDepthSurface) + 24), 128u);
}

// TearDown releases the map once more, so each release must zero the handles it gives back and
// accept handles that are already zero.
TEST_F(ShadowMapTest, ReleasingTwiceAndReleasingThroughTheResourcesEntryLeaveNoHandle) {
  ReleaseShadowMapResources(Map());
  for (uint32_t h : Handles())
    EXPECT_EQ(h, 0u);
  ReleaseShadowMapTargets(Map());
  for (uint32_t h : Handles())
    EXPECT_EQ(h, 0u);
}

TEST_F(ShadowMapTest, BothBlurKernelsHoldThreeNormalisedTapsAcrossTheirDirections) {
  // Weights of taps -1, 0, 1: exp(-1/8) : 1 : exp(-1/8), summing to one.
  const double side = std::exp(-0.125);
  // With side = 0.8825 the sum is 2.765, giving weights of about 0.319, 0.362 and 0.319.
  const double expected[3] = {side / (1 + 2 * side), 1 / (1 + 2 * side), side / (1 + 2 * side)};
  for (uint32_t tap = 0; tap < 3; ++tap) {
    const float i = static_cast<float>(tap) - 1.0f;
    // A tap is 16 bytes: x offset, y offset, then weight. Kernel A steps only in y and kernel B
    // only in x, so tap 0 is at y = -1/360 in A and x = -1/640 in B.
    const uint32_t a = map_ + kKernelA + 16 * tap;
    const uint32_t b = map_ + kKernelB + 16 * tap;
    EXPECT_EQ(ReadFloat(a), 0.0f) << tap;
    EXPECT_NEAR(ReadFloat(a + 4), i / 360.0f, 1e-7) << tap;
    EXPECT_NEAR(ReadFloat(a + 8), expected[tap], 1e-6) << tap;
    EXPECT_NEAR(ReadFloat(b), i / 640.0f, 1e-7) << tap;
    EXPECT_EQ(ReadFloat(b + 4), 0.0f) << tap;
    EXPECT_NEAR(ReadFloat(b + 8), expected[tap], 1e-6) << tap;
  }
}

TEST_F(ShadowMapTest, TheDepthPassDrawsDepthOnlyAndRestoresOnlyTheCullMode) {
  // These three values differ from what the pass sets, so the checks below cannot pass on leftover
  // state.
  g::SetRenderState(device_, g::rs::kCullMode, 2);
  g::SetRenderState(device_, g::rs::kAlphaBlendEnable, 1);
  g::SetRenderState(device_, g::rs::kDepthFunction, 7);
  g::DeviceLog(device_)->Clear();
  BeginShadowDepthPass(Map());
  EXPECT_EQ(g::DeviceBoundState(device_)->render_targets[0], 0u);
  EXPECT_EQ(g::DeviceBoundState(device_)->depth_stencil, ReadU32(map_ + kDepthSurface));
  EXPECT_EQ(RenderState(g::rs::kColorWriteEnable0), 0u);
  EXPECT_EQ(RenderState(g::rs::kDepthWriteEnable), 1u);
  EXPECT_EQ(RenderState(g::rs::kDepthEnable), 1u);
  EXPECT_EQ(RenderState(g::rs::kDepthFunction), 3u);
  EXPECT_EQ(RenderState(g::rs::kAlphaBlendEnable), 0u);
  EXPECT_EQ(RenderState(g::rs::kAlphaTestEnable), 0u);
  EXPECT_EQ(RenderState(g::rs::kCullMode), 0u);
  // The caller's cull mode is saved in a global word, not in the map.
  EXPECT_EQ(ReadU32(kShadowPassWords), 2u);
  const g::FrameLog& log = *g::DeviceLog(device_);
  ASSERT_EQ(log.clears.size(), 1u);
  EXPECT_EQ(log.clears[0].flags, 16u);
  EXPECT_EQ(log.clears[0].depth, 1.0f);
  EXPECT_TRUE(log.clears[0].rects.empty());
  EndShadowCascade(Map());
  // A nonzero value planted here shows that the end of the pass itself writes the zero.
  PlantFloat(map_ + kReserved, 7.0f);
  EndShadowDepthPass(Map());
  EXPECT_EQ(RenderState(g::rs::kCullMode), 2u);
  // Colour writes and blending stay off after the pass, so whatever draws next has to set them
  // itself.
  EXPECT_EQ(RenderState(g::rs::kColorWriteEnable0), 0u);
  EXPECT_EQ(RenderState(g::rs::kAlphaBlendEnable), 0u);
  EXPECT_EQ(ReadFloat(map_ + kReserved), 0.0f);
}

TEST_F(ShadowMapTest, ASecondBeginBeforeTheEndLeavesTheCullModeOff) {
  g::SetRenderState(device_, g::rs::kCullMode, 2);
  BeginShadowDepthPass(Map());
  BeginShadowDepthPass(Map());  // saves the cull mode the first begin set
  EndShadowDepthPass(Map());
  // There is one saved word and no nesting: the second begin overwrites the saved 2 with 0, and
  // the end restores that 0.
  EXPECT_EQ(RenderState(g::rs::kCullMode), 0u);
}

TEST_F(ShadowMapTest, EachCascadeViewportCoversItsTileToTheTilesFarEdges) {
  struct Case {
    uint32_t height;
    int32_t index;
    uint32_t x, y, right, bottom;
  };
  // Tiles are half the map each way. The index's low bit picks the column, and every index from 2
  // up takes the lower row, so 4 and 5 land on the tiles of 2 and 3.
  const Case cases[] = {
      {1024, 0, 0, 0, 512, 512},    {1024, 1, 512, 0, 1024, 512},
      {1024, 2, 0, 512, 512, 1024}, {1024, 3, 512, 512, 1024, 1024},
      {1024, 4, 0, 512, 512, 1024}, {1024, 5, 512, 512, 1024, 1024},
      {512, 1, 512, 0, 1024, 256},  {512, 3, 512, 256, 1024, 512},
  };
  for (const Case& c : cases) {
    PlantU32(map_ + kRequestedWidth + 4, c.height);
    ApplyShadowMapSize(Map());
    SetShadowCascadeViewport(Map(), c.index);
    // The index is stored as given, even when it is past the four tiles.
    EXPECT_EQ(static_cast<int32_t>(ReadU32(map_ + kCurrentCascade)), c.index);
    const g::Viewport& v = g::DeviceBoundState(device_)->viewport;
    EXPECT_EQ(v.x, c.x) << c.height << " " << c.index;
    EXPECT_EQ(v.y, c.y) << c.height << " " << c.index;
    // The viewport's width and height hold the tile's far edges, not its extent: index 3 of a 1024
    // x 512 map starts at 512, 256 and holds 1024, 512.
    EXPECT_EQ(v.width, c.right) << c.height << " " << c.index;
    EXPECT_EQ(v.height, c.bottom) << c.height << " " << c.index;
    EXPECT_EQ(v.min_z, 0.0f);
    EXPECT_EQ(v.max_z, 1.0f);
  }
}

TEST_F(ShadowMapTest, ANullMapChangesNoDeviceState) {
  const vdk::GuestPtr<CascadedShadowMap> none;
  g::SetRenderState(device_, g::rs::kCullMode, 2);
  // The 5 differs from the cull mode 2, so a begin that saved or an end that restored would show
  // in one of the two checks below.
  PlantU32(kShadowPassWords, 5);
  g::DeviceLog(device_)->Clear();
  BeginShadowDepthPass(none);
  SetShadowCascadeViewport(none, 1);
  EndShadowCascade(none);
  EndShadowDepthPass(none);
  EXPECT_EQ(UpdateCascadedShadowMap(none), 1u);
  ApplyCascadedShadows(none);
  BeginShadowBlur(none);
  BlurAndCompositeShadows(none);
  EXPECT_EQ(RenderState(g::rs::kCullMode), 2u);
  EXPECT_EQ(ReadU32(kShadowPassWords), 5u);
  const g::FrameLog& log = *g::DeviceLog(device_);
  EXPECT_TRUE(log.clears.empty());
  EXPECT_TRUE(log.resolves.empty());
  EXPECT_TRUE(log.draws.empty());
}

}  // namespace
}  // namespace tavo::render::resources::test
