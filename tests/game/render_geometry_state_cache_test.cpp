// The render-state and texture-stage caches: the full and the partial invalidation, the
// known-state reset, the depth-write switch of the render flags, the cached set and the cull,
// addressing and texture rules, read back from the device.
#include <utility>

#include <vdk/guest/guest.h>

#include "render/geometry/geometry_api.h"
#include "render/geometry/state_cache/state_cache_sets.h"
#include "render_geometry_state_fixture.h"

namespace tavo::render::geometry::test {
namespace {

// Works on the cache words directly, so a test can make the cache and the device disagree and see
// which of the two a call goes by.
class CacheTest : public GeometryStateTest {
 protected:
  // Covers 43 state words and eight sampler blocks of nine words, so that a word an invalidation
  // leaves alone can be recognised by its fill value.
  void FillCaches(uint32_t value) {
    for (uint32_t offset = 0; offset < 172; offset += 4)
      PlantU32(kStateCache + offset, value);
    for (uint32_t offset = 0; offset < 8 * 36; offset += 4)
      PlantU32(kStageCache + offset, value);
  }
};

TEST_F(CacheTest, TheFullInvalidationMarksTheFactorsEnablesCullAndEverySamplerWord) {
  FillCaches(0x11111111);
  InvalidateRenderStateCache();
  // Two different marks are in use: the first two words take all ones, the words from 8 to 52 take
  // 0xF0F0.
  EXPECT_EQ(CacheWord(0), 0xFFFFFFFFu);
  EXPECT_EQ(CacheWord(4), 0xFFFFFFFFu);
  for (uint32_t offset = 8; offset <= 52; offset += 4)
    EXPECT_EQ(CacheWord(offset), 0x0000F0F0u) << offset;
  // Code that needs a depth state to reach the device after this call must mark its word itself or
  // set it without comparing.
  for (uint32_t offset = 56; offset < 172; offset += 4)
    EXPECT_EQ(CacheWord(offset), 0x11111111u) << "depth, shaders and later words stay " << offset;
  for (uint32_t offset = 0; offset < 8 * 36; offset += 4)
    EXPECT_EQ(ReadU32(kStageCache + offset), 0xFFFFFFFFu) << offset;
}

TEST_F(CacheTest, ThePartialInvalidationMarksOnlyTheFurtherWords) {
  FillCaches(0x11111111);
  InvalidateStateCache();
  for (uint32_t offset = 0; offset < 172; offset += 4) {
    // Words 0 to 12 and word 52 keep their values here, unlike in the full invalidation.
    const bool further = offset >= 16 && offset <= 48;
    EXPECT_EQ(CacheWord(offset), further ? 0x0000F0F0u : 0x11111111u) << offset;
  }
  for (uint32_t s = 0; s < 8; ++s) {
    for (uint32_t offset = 0; offset < 36; offset += 4) {
      // The first six words of a sampler block are marked; addressing at +24 and +28 and the
      // texture at +32 stay cached.
      const bool further = offset < 24;
      EXPECT_EQ(ReadU32(SamplerBlock(s) + offset), further ? 0xFFFFFFFFu : 0x11111111u)
          << s << " " << offset;
    }
  }
}

// After the full invalidation, requests for values the device already has reach it anyway.
TEST_F(CacheTest, AfterTheFullInvalidationEveryRequestReachesTheDevice) {
  const uint32_t texture = PlantStageTexture(0, 0);
  PlantU32(Stage(0) + 8, 3);  // wrap both ways
  // This first round brings the cache and the device into agreement, which the later rounds rely
  // on.
  SetCachedSourceBlend(1);
  SetCachedAlphaTestEnable(0);
  SetCachedCullMode(0);
  ApplyStageAddressing(0, Stage(0));
  BindStageTexture(0, Stage(0));
  // The device changed behind the cache.
  Desync(g::rs::kSourceBlend, 6);
  // Each value written behind the cache differs from the one requested, so a request that gets
  // through is visible.
  Desync(g::rs::kAlphaTestEnable, 1);
  Desync(g::rs::kCullMode, 2);
  g::SetSamplerState(device_, 0, g::ss::kAddressU, 2);
  g::SetTexture(device_, 0, 0, 0x80000000);
  // Cached: nothing reaches it.
  SetCachedSourceBlend(1);
  SetCachedAlphaTestEnable(0);
  SetCachedCullMode(0);
  ApplyStageAddressing(0, Stage(0));
  BindStageTexture(0, Stage(0));
  // The foreign values survive because each request matched its cached word and was dropped.
  EXPECT_EQ(RenderState(g::rs::kSourceBlend), 6u);
  EXPECT_EQ(RenderState(g::rs::kAlphaTestEnable), 1u);
  EXPECT_EQ(RenderState(g::rs::kCullMode), 2u);
  EXPECT_EQ(SamplerState(0, g::ss::kAddressU), 2u);
  EXPECT_EQ(Bound(0), 0u);
  // The same five requests now meet marks that match no real value, so each is sent and the device
  // is repaired.
  InvalidateRenderStateCache();
  SetCachedSourceBlend(1);
  SetCachedAlphaTestEnable(0);
  SetCachedCullMode(0);
  ApplyStageAddressing(0, Stage(0));
  BindStageTexture(0, Stage(0));
  EXPECT_EQ(RenderState(g::rs::kSourceBlend), 1u);
  EXPECT_EQ(RenderState(g::rs::kAlphaTestEnable), 0u);
  EXPECT_EQ(RenderState(g::rs::kCullMode), 0u);
  EXPECT_EQ(SamplerState(0, g::ss::kAddressU), 0u);
  EXPECT_EQ(Bound(0), texture);
}

TEST_F(CacheTest, ThePartialInvalidationKeepsTheTextureAndFactorsCached) {
  const uint32_t texture = PlantStageTexture(0, 0);
  SetCachedSourceBlend(4);
  BindStageTexture(0, Stage(0));
  Desync(g::rs::kSourceBlend, 6);
  g::SetTexture(device_, 0, 0, 0x80000000);
  // Neither the source factor nor the texture word is marked by this call, so the two requests
  // after it are still dropped.
  InvalidateStateCache();
  SetCachedSourceBlend(4);
  BindStageTexture(0, Stage(0));
  // The device keeps 6 and no texture, although 4 and a texture were asked for: after outside
  // changes to these, the full invalidation is needed.
  EXPECT_EQ(RenderState(g::rs::kSourceBlend), 6u);
  EXPECT_EQ(Bound(0), 0u);
  EXPECT_EQ(ReadU32(SamplerBlock(0) + 32), texture);
}

TEST_F(CacheTest, TheKnownStateResetSetsWithoutComparingAndRecords) {
  // The cache claims the reset values already; the device holds others.
  PlantU32(kStateCache + kDepthEnableWord, 1);
  // A compare against these planted words would skip all four sets and leave the device at 0, 0, 1
  // and 6.
  PlantU32(kStateCache + kDepthWriteWord, 1);
  PlantU32(kStateCache + kAlphaBlendWord, 0);
  PlantU32(kStateCache + kCullWord, 0);
  Desync(g::rs::kDepthEnable, 0);
  Desync(g::rs::kDepthWriteEnable, 0);
  Desync(g::rs::kAlphaBlendEnable, 1);
  Desync(g::rs::kCullMode, 6);
  ResetDepthBlendCullStates();
  EXPECT_EQ(RenderState(g::rs::kDepthEnable), 1u);
  EXPECT_EQ(RenderState(g::rs::kDepthWriteEnable), 1u);
  EXPECT_EQ(RenderState(g::rs::kAlphaBlendEnable), 0u);
  EXPECT_EQ(RenderState(g::rs::kCullMode), 0u);
  EXPECT_EQ(CacheWord(kDepthEnableWord), 1u);
  EXPECT_EQ(CacheWord(kDepthWriteWord), 1u);
  EXPECT_EQ(CacheWord(kAlphaBlendWord), 0u);
  EXPECT_EQ(CacheWord(kCullWord), 0u);
  EXPECT_EQ(ReadU8(0x82CDF400), 255u);
}

TEST_F(CacheTest, TheResetThatSucceedsSetsTheKnownStatesAndAnswersOne) {
  PlantU32(kStateCache + kDepthEnableWord, 1);
  PlantU32(kStateCache + kCullWord, 0);
  // Cleared first, so that the 255 read at the end must come from this call.
  PlantU8(0x82CDF400, 0);
  Desync(g::rs::kDepthEnable, 0);
  Desync(g::rs::kAlphaBlendEnable, 1);
  Desync(g::rs::kCullMode, 2);
  // Must get past the cache as well: the depth enable is cached as 1 while the device holds 0.
  EXPECT_EQ(ResetRenderStatesAndSucceed(), 1u);
  EXPECT_EQ(RenderState(g::rs::kDepthEnable), 1u);
  EXPECT_EQ(RenderState(g::rs::kDepthWriteEnable), 1u);
  EXPECT_EQ(RenderState(g::rs::kAlphaBlendEnable), 0u);
  EXPECT_EQ(RenderState(g::rs::kCullMode), 0u);
  EXPECT_EQ(CacheWord(kAlphaBlendWord), 0u);
  EXPECT_EQ(ReadU8(0x82CDF400), 255u);
}

TEST_F(CacheTest, TheContextStateFlagSetsDepthWritingEvenWhenCached) {
  struct Case {
    uint32_t render_flags, expected;
  };
  // One bit decides: 0x08000000 turns depth writing off. 0xF7FFFFFF has all the other bits set and
  // still gives 1.
  const Case cases[] = {{0, 1}, {0x08000000, 0}, {0xF7FFFFFF, 1}, {0xFFFFFFFF, 0}};
  for (const Case& c : cases) {
    PlantU32(kContext + 12, c.render_flags);
    // The cache already claims the wanted value while the device holds the opposite, so a compared
    // set would leave the device wrong.
    PlantU32(kStateCache + kDepthWriteWord, c.expected);
    Desync(g::rs::kDepthWriteEnable, 1 - c.expected);
    kApplyContextStateFlag();  // through its entry
    EXPECT_EQ(RenderState(g::rs::kDepthWriteEnable), c.expected) << std::hex << c.render_flags;
    EXPECT_EQ(CacheWord(kDepthWriteWord), c.expected);
  }
}

TEST_F(CacheTest, TheCullRuleFollowsTheFlagsTheMaskAndTheCamerasHandedness) {
  struct Case {
    uint32_t render_flags, render_mask;
    uint8_t handedness;
    uint32_t expected;
  };
  // Bit 0x400 turns culling on and 0x80000 picks the winding, 2 or 6. Mask bit 0x02000000 swaps
  // the two unless the camera's byte is set: 0x00080400 gives 6, mirrored 2, and with the byte at
  // 1 it is 6 again.
  const Case cases[] = {
      {0x00000000, 0x00000000, 0, 0}, {0x00080000, 0x02000000, 0, 0},  // no 0x400: none
      {0x00000400, 0x00000000, 0, 2}, {0x00080400, 0x00000000, 0, 6},
      {0x00000400, 0x02000000, 0, 6}, {0x00080400, 0x02000000, 0, 2},  // mirrored
      {0x00000400, 0x02000000, 1, 2}, {0x00080400, 0x02000000, 1, 6},  // handed camera
  };
  for (const Case& c : cases) {
    PlantU32(kContext + 12, c.render_flags);
    PlantU32(kContext + 8, c.render_mask);
    PlantU8(kCamera + 216, c.handedness);
    // Marked unknown for each row, so that the cached set cannot drop a mode the previous row left
    // in the cache.
    PlantU32(kStateCache + kCullWord, 0x0000F0F0);
    ApplyCullRule();
    EXPECT_EQ(RenderState(g::rs::kCullMode), c.expected)
        << std::hex << c.render_flags << " " << c.render_mask << " " << int{c.handedness};
    EXPECT_EQ(CacheWord(kCullWord), c.expected);
  }
}

// A mirrored mask before any camera was applied reads no camera: the winding stays unmirrored.
TEST_F(CacheTest, AMirroredMaskWithoutACurrentCameraKeepsTheWinding) {
  // With the current camera pointer zero, the handedness byte at +216 has no camera to come from.
  PlantU32(kContext + 0x5A648, 0);
  PlantU32(kContext + 8, 0x02000000);
  for (const auto& [render_flags, expected] : {std::pair{0x400u, 2u}, std::pair{0x80400u, 6u}}) {
    PlantU32(kContext + 12, render_flags);
    // Checks the computed mode itself, without a set on the device: 2 and 6 are the results an
    // unmirrored mask would give.
    EXPECT_EQ(WantedCullMode(), expected) << std::hex << render_flags;
  }
}

// Sampler 0's addressing from the stage flags' selector (bit 0 U, bit 1 V): 0 wrap, 2 clamp.
TEST_F(CacheTest, TheSamplerZeroSelectorsGiveTheirAddressModes) {
  struct Case {
    uint32_t stage_flags, u, v;
  };
  // The last row sets every bit but the lowest two and still clamps both ways, so the higher stage
  // flags do not leak into the selector.
  const Case cases[] = {{0, 2, 2}, {1, 0, 2}, {2, 2, 0}, {3, 0, 0}, {0xFFFFFFFC, 2, 2}};
  for (const Case& c : cases) {
    PlantU32(Stage(0) + 8, c.stage_flags);
    // Address mode 1 is neither of the two possible results, so reading 0 or 2 proves that the
    // call wrote it.
    g::SetSamplerState(device_, 0, g::ss::kAddressU, 1);
    g::SetSamplerState(device_, 0, g::ss::kAddressV, 1);
    // Without this, a mode equal to the previous row's would be dropped by the cache and the
    // device would keep 1.
    InvalidateRenderStateCache();
    ApplyStageAddressing(0, Stage(0));
    EXPECT_EQ(SamplerState(0, g::ss::kAddressU), c.u) << c.stage_flags;
    EXPECT_EQ(SamplerState(0, g::ss::kAddressV), c.v) << c.stage_flags;
    // The block records the modes that were sent, U at +24 and V at +28, which later requests are
    // compared with.
    EXPECT_EQ(ReadU32(SamplerBlock(0) + 24), c.u);
    EXPECT_EQ(ReadU32(SamplerBlock(0) + 28), c.v);
  }
}

TEST_F(CacheTest, UnbindingHappensOnlyWhenTheSamplerHoldsATexture) {
  const uint32_t texture = PlantStageTexture(1, 0);
  BindStageTexture(1, Stage(1));
  EXPECT_EQ(Bound(1), texture);
  // The cached word still names the texture from the first bind, and that is what makes this bind
  // call unbind.
  PlantU32(Stage(1), 0);  // the stage has no texture
  BindStageTexture(1, Stage(1));
  EXPECT_EQ(Bound(1), 0u);
  EXPECT_EQ(ReadU32(SamplerBlock(1) + 32), 0u);
  // Nothing is cached as bound: a texture bound behind the cache stays.
  g::SetTexture(device_, 1, texture, 0x40000000);
  BindStageTexture(1, Stage(1));
  EXPECT_EQ(Bound(1), texture);
}

}  // namespace
}  // namespace tavo::render::geometry::test
