// The stage blend modes in device terms, and a draw item's blend-description states over the
// culling and texture stages of the material being drawn, read back from the device.
#include <vdk/guest/guest.h>

#include "render/geometry/geometry_api.h"
#include "render_geometry_state_fixture.h"

namespace tavo::render::geometry::test {
namespace {

using namespace graphics_record;

// Lies outside the values the mode table expects, so a row can mix states that are set with states
// that are left alone.
constexpr uint32_t kKeep = 0xFF;  // the state keeps the value it had
constexpr uint32_t kBlendDepthWriteFlag = 0x82CDF404;
constexpr uint32_t kUploaded = 0x82CDF410;  // 16-bit

// Drives the device away from the cache before a mode is applied, so that a state which was set
// can be told from one that merely had the right value already.
class BlendModeTest : public GeometryStateTest {
 protected:
  // The device in a state no mode sets (factors 10), booleans b; the cache knows nothing.
  void Preset(uint32_t b) {
    // The enables take b because a mode may ask for 0 or 1, and no third value would show that a
    // set was skipped; the factors can use 10, which no row expects.
    Desync(g::rs::kAlphaBlendEnable, b);
    Desync(g::rs::kSourceBlend, 10);
    Desync(g::rs::kDestinationBlend, 10);
    Desync(g::rs::kAlphaTestEnable, b);
    Desync(g::rs::kDepthWriteEnable, b);
    InvalidateRenderStateCache();
    // The full invalidation leaves the depth words alone, so this one is marked unknown by hand. A
    // leftover 1 would match mode 2's request, and the device would stay at b = 0.
    PlantU32(kStateCache + kDepthWriteWord, 0x0000F0F0);
  }
  // Registers are four floats, 16 bytes each, so register 4, component 0 is read 64 bytes into the
  // vertex constants.
  float VertexConstant(uint32_t reg, uint32_t component) const {
    return ReadFloat(device_ + kVertexConstants + 16 * reg + 4 * component);
  }
};

TEST_F(BlendModeTest, EachStageBlendModeGivesItsDeviceStates) {
  struct Case {
    uint32_t mode, blend, source, destination, alpha_test, depth_write, variant;
  };
  // The last column is the return value, 1 for the additive mode and 0 for the other rows. Modes 0
  // and 5 set the factors yet leave depth writing as it was.
  const Case cases[] = {
      {0, 1, 8, 0, 0, kKeep, 0},    // modulate: DESTCOLOR, ZERO
      {1, 1, 6, 1, 0, 0, 1},        // additive: SRCALPHA, ONE
      {2, 0, 1, 0, 0, 1, 0},        // opaque: ONE, ZERO
      {3, 1, 6, 7, 0, 0, 0},        // translucent: SRCALPHA, INVSRCALPHA
      {4, kKeep, kKeep, kKeep, kKeep, kKeep, 0},
      {5, 1, 8, 4, 0, kKeep, 0},    // double modulate: DESTCOLOR, SRCCOLOR
      {6, kKeep, kKeep, kKeep, kKeep, kKeep, 0},
      {7, kKeep, kKeep, kKeep, kKeep, kKeep, 0},
      {8, 0, 1, 0, 1, 1, 0},        // cut-out
      {9, kKeep, kKeep, kKeep, kKeep, kKeep, 0},
      {10, kKeep, kKeep, kKeep, kKeep, kKeep, 0},
      {11, kKeep, kKeep, kKeep, kKeep, kKeep, 0},
      {255, kKeep, kKeep, kKeep, kKeep, kKeep, 0},
  };
  for (const Case& c : cases) {
    // One preset is not enough: mode 3 wants depth writing 0, which b = 0 would show even if
    // nothing were set. With b = 1 the change is visible, and for a kept state both presets must
    // come through.
    for (const uint32_t b : {0u, 1u}) {
      Preset(b);
      EXPECT_EQ(ApplyStageBlendMode(c.mode), c.variant) << c.mode;
      // Turns a table entry into the value to read back: for mode 4 the source factor becomes the
      // preset 10 and the enables become b.
      const auto want = [&](uint32_t expected, uint32_t kept) {
        return expected == kKeep ? kept : expected;
      };
      EXPECT_EQ(RenderState(g::rs::kAlphaBlendEnable), want(c.blend, b)) << c.mode << " " << b;
      EXPECT_EQ(RenderState(g::rs::kSourceBlend), want(c.source, 10)) << c.mode;
      EXPECT_EQ(RenderState(g::rs::kDestinationBlend), want(c.destination, 10)) << c.mode;
      EXPECT_EQ(RenderState(g::rs::kAlphaTestEnable), want(c.alpha_test, b)) << c.mode;
      EXPECT_EQ(RenderState(g::rs::kDepthWriteEnable), want(c.depth_write, b)) << c.mode;
      // A row that keeps its source factor keeps the other three states too, so this one test
      // covers the four cache words. Depth writing is left out because modes 0 and 5 set factors
      // without it.
      if (c.source != kKeep) {
        EXPECT_EQ(CacheWord(kSourceBlendWord), c.source);
        EXPECT_EQ(CacheWord(kDestinationBlendWord), c.destination);
        EXPECT_EQ(CacheWord(kAlphaBlendWord), c.blend);
        EXPECT_EQ(CacheWord(kAlphaTestWord), c.alpha_test);
      }
    }
  }
}

TEST_F(BlendModeTest, AModeAlreadyInPlaceCallsTheDeviceForNothing) {
  Preset(0);
  ApplyStageBlendMode(3);
  // The cache still holds mode 3's values 6, 1 and 0, while the device now has 10, 0 and 1. If the
  // second call compared against anything but the cache, these would be overwritten.
  Desync(g::rs::kSourceBlend, 10);
  Desync(g::rs::kAlphaBlendEnable, 0);
  Desync(g::rs::kDepthWriteEnable, 1);
  ApplyStageBlendMode(3);
  EXPECT_EQ(RenderState(g::rs::kSourceBlend), 10u);
  EXPECT_EQ(RenderState(g::rs::kAlphaBlendEnable), 0u);
  EXPECT_EQ(RenderState(g::rs::kDepthWriteEnable), 1u);
}

// Adds a material, a render mask and a camera byte to the preset, since applying a description
// also runs the cull rule and the walk over the material's stages.
class BlendDescTest : public BlendModeTest {
 protected:
  void SetUp() override {
    BlendModeTest::SetUp();
    // All bits set lets the material's flags through unchanged, but it also includes 0x02000000,
    // the bit that mirrors the winding.
    PlantU32(kContext + 8, 0xFFFFFFFF);  // render mask
    PlantU32(kMaterial, 0x00080400);     // culling, the other winding
    // A nonzero byte cancels that mirroring, so the flags 0x00080400 give cull mode 6 and not 2.
    PlantU8(kCamera + 216, 1);
    InvalidateRenderStateCache();
  }
  // In flags, 0x1 asks for blending, 0x2 for alpha testing, and 0x4 and 0x8 govern the scene
  // constants.
  void PlantDesc(uint32_t flags, uint32_t source, uint32_t destination) {
    PlantU32(kDesc + 8, flags);
    PlantU32(kDesc + 12, source);
    PlantU32(kDesc + 16, destination);
  }
};

TEST_F(BlendDescTest, TheDescriptionsAlphaFlagsDecideDepthWritingAndCulling) {
  struct Case {
    uint32_t flags;
    uint8_t blended_depth_write;
    uint32_t alpha_test, blend, depth_write, cull;
  };
  // Alpha testing outranks the blended depth-write byte: flags 0x3 with the byte at 0 still write
  // depth, while 0x1 with the same byte does not.
  const Case cases[] = {
      {0x1, 0, 0, 1, 0, 0},  // blended: depth writes by the flag, culling off
      {0x1, 1, 0, 1, 1, 0},
      {0x2, 0, 1, 0, 1, 0},  // alpha tested: depth writes, culling off
      {0x3, 0, 1, 1, 1, 0},
      {0x0, 0, 0, 0, 1, 6},  // neither: culling as the material's flags ask
  };
  for (const Case& c : cases) {
    InvalidateRenderStateCache();
    PlantU8(kBlendDepthWriteFlag, c.blended_depth_write);
    PlantDesc(c.flags, 6, 7);
    ApplyBlendDescStates(kDesc);
    EXPECT_EQ(RenderState(g::rs::kAlphaTestEnable), c.alpha_test) << c.flags;
    EXPECT_EQ(RenderState(g::rs::kAlphaBlendEnable), c.blend) << c.flags;
    EXPECT_EQ(RenderState(g::rs::kDepthWriteEnable), c.depth_write) << c.flags;
    EXPECT_EQ(RenderState(g::rs::kCullMode), c.cull) << c.flags;
    EXPECT_EQ(CacheWord(kDepthWriteWord), c.depth_write);
    EXPECT_EQ(CacheWord(kCullWord), c.cull);
    EXPECT_EQ(RenderState(g::rs::kSourceBlend), 6u);
    EXPECT_EQ(RenderState(g::rs::kDestinationBlend), 7u);
  }
  EXPECT_EQ(ReadU32(kContext + 12), 0x00080400u) << "the effective flags: material AND mask";
}

TEST_F(BlendDescTest, EachStageBindsItsSamplerAndAStageWithoutTextureUnbindsOnlyItsOwn) {
  const uint32_t first = PlantStageTexture(0, 0);
  const uint32_t second = PlantStageTexture(1, 1);
  // The word at +100 is the stage count that bounds the walk.
  PlantU32(kMaterial + 100, 2);
  // Opposite selectors catch swapped axes or samplers: 1 wraps U and clamps V, 2 does the reverse.
  PlantU32(Stage(0) + 8, 1);
  PlantU32(Stage(1) + 8, 2);
  PlantDesc(0, 1, 0);
  ApplyBlendDescStates(kDesc);
  EXPECT_EQ(Bound(0), first);
  EXPECT_EQ(Bound(1), second);
  EXPECT_EQ(SamplerState(0, g::ss::kAddressU), 0u);
  EXPECT_EQ(SamplerState(0, g::ss::kAddressV), 2u);
  EXPECT_EQ(SamplerState(1, g::ss::kAddressU), 2u);
  EXPECT_EQ(SamplerState(1, g::ss::kAddressV), 0u);
  // The walk leaves the current stage one past the last it applied, here Stage(2) after stages 0
  // and 1.
  EXPECT_EQ(ReadU32(kCurrentStage), Stage(2));
  PlantU32(Stage(1), 0);
  ApplyBlendDescStates(kDesc);
  EXPECT_EQ(Bound(0), first);
  EXPECT_EQ(Bound(1), 0u);
}

TEST_F(BlendDescTest, NoStagesAppliesStageZeroAndLeavesAnEmptySamplerAlone) {
  PlantU32(kMaterial + 100, 0);
  PlantDesc(0, 1, 0);
  ApplyBlendDescStates(kDesc);  // the invalidated cache: sampler 0 is unbound
  // The invalidated word was 0xFFFFFFFF, which differs from "no texture", so the unbind went
  // through and recorded 0.
  EXPECT_EQ(ReadU32(SamplerBlock(0) + 32), 0u);
  const uint32_t texture = PlantTexture(4, 4, kArgb8, 64);
  g::SetTexture(device_, 0, texture, 0x80000000);  // behind the cache's back
  ApplyBlendDescStates(kDesc);
  EXPECT_EQ(Bound(0), texture) << "an empty stage binds nothing when the cache holds none";
  // With a count of 0, stage zero is applied without advancing the current stage.
  EXPECT_EQ(ReadU32(kCurrentStage), Stage(0));
}

// A material's stage count comes with its data: the walk stops after the four stages there are.
TEST_F(BlendDescTest, AStageCountPastFourWalksFourStages) {
  PlantU32(kMaterial + 100, 9);
  // Marks the cached U addressing of samplers 4 to 7; a walk that trusted the count of 9 would
  // overwrite these words.
  for (uint32_t s = 4; s < 8; ++s)
    PlantU32(SamplerBlock(s) + 24, 0x1234);
  PlantDesc(0, 1, 0);
  ApplyBlendDescStates(kDesc);
  EXPECT_EQ(ReadU32(kCurrentStage), Stage(4));
  for (uint32_t s = 4; s < 8; ++s)
    EXPECT_EQ(ReadU32(SamplerBlock(s) + 24), 0x1234u) << s;
}

TEST_F(BlendDescTest, TheSameDescriptionAgainSetsOnlyItsForcedStates) {
  PlantU32(kMaterial, 0);  // no culling: the cull rule asks for what the reset leaves
  for (const uint32_t flags : {0x1u, 0x2u}) {
    PlantDesc(flags, 6, 7);
    ApplyBlendDescStates(kDesc);
    // For flags 0x1 the result depends on the blended depth-write byte, which is not planted here,
    // so the first run's value serves as the reference.
    const uint32_t depth_write = RenderState(g::rs::kDepthWriteEnable);
    Desync(g::rs::kSourceBlend, 10);
    Desync(g::rs::kAlphaBlendEnable, 1 - RenderState(g::rs::kAlphaBlendEnable));
    Desync(g::rs::kCullMode, 2);
    // Flags 0x2 must bring this back to 1 although the cache already says 1, which shows that the
    // alpha test is forced there.
    Desync(g::rs::kAlphaTestEnable, 0);
    Desync(g::rs::kDepthWriteEnable, 1 - depth_write);
    ApplyBlendDescStates(kDesc);
    EXPECT_EQ(RenderState(g::rs::kSourceBlend), 10u) << flags;
    EXPECT_EQ(RenderState(g::rs::kCullMode), 2u) << flags;
    EXPECT_EQ(RenderState(g::rs::kDepthWriteEnable), depth_write) << "forced " << flags;
    EXPECT_EQ(RenderState(g::rs::kAlphaTestEnable), flags == 0x2 ? 1u : 0u) << flags;
  }
}

TEST_F(BlendDescTest, TheDefaultSceneConstantsReturnOnlyWhileObjectValuesAreUp) {
  for (uint32_t i = 0; i < 4; ++i)
    PlantFloat(kData + 4 * i, 5.0f);
  struct Case {
    uint32_t flags;
    uint16_t uploaded;
    bool restored;
  };
  // Restoring needs 0x4 set, 0x8 clear and a nonzero upload mark: 0xC fails on the second
  // condition, and 0x4 with mark 0 on the third.
  const Case cases[] = {{0x4, 1, true}, {0x4, 0, false}, {0xC, 1, false}, {0x8, 1, false}};
  for (const Case& c : cases) {
    // Refills register 4 with 5.0 for each row, since a restoring row leaves 0.0 behind.
    g::SetVertexShaderConstantF(device_, 4, kData, 1);
    PlantU16(kUploaded, c.uploaded);
    PlantDesc(c.flags, 1, 0);
    ApplyBlendDescStates(kDesc);
    EXPECT_EQ(VertexConstant(4, 0), c.restored ? 0.0f : 5.0f) << c.flags << " " << c.uploaded;
    // Restoring also clears the mark, so the next description does not restore again; otherwise
    // the mark stays as planted.
    EXPECT_EQ(ReadU16(kUploaded), c.restored ? 0u : c.uploaded);
  }
}

}  // namespace
}  // namespace tavo::render::geometry::test
