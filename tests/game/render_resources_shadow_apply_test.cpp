// The shadow apply pass (the casters' depth resolved from the tile memory, the textures, the pixel
// constants, the pass over the main target) and the blur pair.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/graphics/texture_layout.h>
#include <vdkruntime/graphics/textures.h>

#include <vdkruntime/files/file_system.h>

#include "frontend/movie/movie_api.h"
#include "game_data/asset_texture.h"
#include "platform/files_temp_tree.h"
#include "render_resources_shadow_fixture.h"

namespace tavo::render::resources::test {
namespace {

namespace g = vdk::graphics;

constexpr uint32_t kDeviceGlobals = 0x82B82040;  // +8 the main colour surface
constexpr uint32_t kFrameSurfaces = 0x82B82080;  // scene depth, screen textures A and B
constexpr uint32_t kDataRoot = 0x38010000;
constexpr uint32_t kPixelConstants = 6016;

// Every surface and texture the apply should bind gets its own address here, so a test can tell a
// wrong binding from a right one by comparing addresses alone.
class ShadowApplyTest : public ShadowMapTest {
 protected:
  void SetUp() override {
    ShadowMapTest::SetUp();
    // The main surfaces are read from the device record before any pass redirects rendering. Read
    // later, these words could name a pass's own targets.
    main_colour_ = ReadU32(device_ + 11836);
    scene_depth_ = ReadU32(device_ + 11840);
    screen_a_ = PlantTexture(64, 64, kArgb8, 64 * 64 * 4);
    screen_b_ = PlantTexture(64, 64, kArgb8, 64 * 64 * 4);
    PlantU32(kDeviceGlobals + 8, main_colour_);
    PlantU32(kFrameSurfaces + 0, scene_depth_);
    PlantU32(kFrameSurfaces + 4, screen_a_);
    PlantU32(kFrameSurfaces + 8, screen_b_);
    PlantString(kDataRoot, "game:");  // no shadow file there
    // The double hands back the planted root for a null buffer and otherwise returns the buffer
    // unwritten. Each lookup of the data root adds one to root_calls_, which is how a test counts
    // attempts to load the shadow file.
    RegisterDouble(frontend::movie::kCopyDataRootPath, [this](uint32_t buffer) {
      ++root_calls_;
      return buffer == 0 ? kDataRoot : buffer;
    });
    // The camera: a view moved by (1, 2, 3), a projection scaling by (2, 4, 8).
    for (uint32_t i = 0; i < 32; ++i)
      PlantFloat(kViewCamera + 4 * i, 0.0f);
    // A step of 20 bytes is one 16-byte row plus one element, so the loop walks the diagonal:
    // elements 0, 5, 10 and 15.
    for (uint32_t i = 0; i < 4; ++i)
      PlantFloat(kViewCamera + 20 * i, 1.0f);
    // Byte 48 starts the fourth row, so the translation lies in elements 12 to 14, as for row
    // vectors.
    for (uint32_t i = 0; i < 3; ++i)
      PlantFloat(kViewCamera + 48 + 4 * i, 1.0f + i);
    const float scales[4] = {2, 4, 8, 1};
    for (uint32_t i = 0; i < 4; ++i)
      PlantFloat(kViewCamera + 64 + 20 * i, scales[i]);
    // Cascade k's light matrix: element (i, j) is 100 k + 4 i + j.
    for (uint32_t k = 0; k < 4; ++k)
      for (uint32_t e = 0; e < 16; ++e)
        PlantFloat(Cascade(k) + 136 + 4 * e, 100.0f * k + e);
  }

  // A register takes 16 bytes: component 3 of register 25 lies at 6016 + 400 + 12 = 6428 in the
  // device record.
  float Constant(uint32_t reg, uint32_t i) const {
    return ReadFloat(device_ + kPixelConstants + 16 * reg + 4 * i);
  }

  // The 32-bit texel at (x, y) of level 0 of a texture.
  uint32_t Texel(uint32_t texture, uint32_t x, uint32_t y) const {
    // A missing layout is reported with EXPECT and an early return of 0, because a fatal ASSERT
    // cannot be used in a function that returns a value.
    const std::optional<g::TextureLayout> layout = g::LayoutOf(texture);
    EXPECT_TRUE(layout.has_value());
    if (!layout) return 0;
    return ReadU32(g::LevelAddress(texture, 0) + g::BlockOffset(*layout, 0, x, y));
  }

  uint32_t main_colour_ = 0, scene_depth_ = 0, screen_a_ = 0, screen_b_ = 0;
  uint32_t root_calls_ = 0;
};

TEST_F(ShadowApplyTest, TheResolvedShadowTextureHoldsTheDepthPlantedInTheTileMemory) {
  BeginShadowDepthPass(Map());  // clears the map's depth to 1
  // A caster's depth of a quarter over part of cascade 1's tile.
  const int32_t rect[4] = {600, 64, 700, 96};
  for (uint32_t i = 0; i < 4; ++i)
    PlantU32(kData + 4 * i, static_cast<uint32_t>(rect[i]));
  // This clear must follow the begin, whose own clear to 1 would wipe it out. It is limited to the
  // one rectangle, so the depth around it stays at 1.
  g::Clear(device_, 1, kData, 16, 0, 0.25f, 0, 0);
  // Dropping what was recorded so far leaves only the apply's own resolve to be counted below.
  g::DeviceLog(device_)->Clear();
  ApplyCascadedShadows(Map());
  const uint32_t texture = ReadU32(map_ + kDepthTexture);
  const g::FrameLog& log = *g::DeviceLog(device_);
  ASSERT_EQ(log.resolves.size(), 1u);
  EXPECT_EQ(log.resolves[0].source, ReadU32(map_ + kDepthSurface));
  EXPECT_EQ(log.resolves[0].destination, texture);
  // Depth fills the upper 24 bits of the texel: 0.25 x 16777215 = 4194303.75 rounds to 0x400000,
  // and the shift gives 0x40000000. A depth of 1 becomes 0xFFFFFF00 the same way.
  const uint32_t quarter = static_cast<uint32_t>(std::lround(0.25 * 0xFFFFFF)) << 8;
  EXPECT_EQ(Texel(texture, 600, 64), quarter);
  // The rectangle's right and bottom edges are exclusive: (699, 95) is the last texel inside, and
  // x = 700 already shows the cleared depth.
  EXPECT_EQ(Texel(texture, 699, 95), quarter);
  EXPECT_EQ(Texel(texture, 700, 95), 0xFFFFFF00u);
  EXPECT_EQ(Texel(texture, 10, 10), 0xFFFFFF00u);
  EXPECT_EQ(Texel(texture, 1000, 700), 0xFFFFFF00u);
  EndShadowDepthPass(Map());
}

TEST_F(ShadowApplyTest, TheApplyBindsItsTexturesAndTargetsAndEndsLessOrEqual) {
  BeginShadowDepthPass(Map());
  // A depth function other than the expected 3 is set first, so the check below passes only if the
  // apply sets it itself.
  g::SetRenderState(device_, g::rs::kDepthFunction, 5);
  g::DeviceLog(device_)->Clear();
  ApplyCascadedShadows(Map());
  const g::BoundState& bound = *g::DeviceBoundState(device_);
  EXPECT_EQ(bound.textures[0], screen_a_);
  EXPECT_EQ(bound.textures[1], ReadU32(map_ + kDepthTexture));
  EXPECT_EQ(bound.textures[2], screen_b_);
  EXPECT_EQ(bound.textures[3], 0u);  // the shadow file is missing
  EXPECT_EQ(bound.render_targets[0], main_colour_);
  EXPECT_EQ(bound.depth_stencil, scene_depth_);
  EXPECT_EQ(RenderState(g::rs::kDepthFunction), 3u);
  EXPECT_EQ(RenderState(g::rs::kDepthEnable), 1u);
  EXPECT_EQ(RenderState(g::rs::kColorWriteEnable0), 15u);
  struct Sampler {
    uint32_t sampler, address, filter;
  };
  for (const Sampler& s : {Sampler{1, 2, 1}, Sampler{3, 0, 0}}) {
    EXPECT_EQ(g::GetSamplerState(device_, s.sampler, g::ss::kAddressU), s.address) << s.sampler;
    EXPECT_EQ(g::GetSamplerState(device_, s.sampler, g::ss::kAddressV), s.address) << s.sampler;
    EXPECT_EQ(g::GetSamplerState(device_, s.sampler, g::ss::kMagFilter), s.filter) << s.sampler;
    EXPECT_EQ(g::GetSamplerState(device_, s.sampler, g::ss::kMinFilter), s.filter) << s.sampler;
  }
  for (uint32_t s : {0u, 2u}) {
    EXPECT_EQ(g::GetSamplerState(device_, s, g::ss::kAddressU), 2u) << s;
    EXPECT_EQ(g::GetSamplerState(device_, s, g::ss::kAddressV), 2u) << s;
  }
  // All four cascades are applied by a single draw, not by one draw each.
  EXPECT_EQ(g::DeviceLog(device_)->draws.size(), 1u);
}

// The shadow file at the game data root, the data-root text the boot's "d:" (a drive and no
// separator after it): the apply loads it and binds it to sampler 3.
TEST_F(ShadowApplyTest, TheShadowFileOfTheDataRootIsLoadedAndBound) {
  const tavo::test::TempTree tree;
  const tavo::test::game_data::TextureAsset picture = tavo::test::game_data::BuildLevelTexture(2);
  tree.Write("game/shadow.dds", std::string(picture.file.begin(), picture.file.end()));
  vdk::files::FileSystem::Get().Configure(tree.Roots());
  // The double returns this same address, so replacing the text in place of "game:" is enough to
  // redirect the load. It has to happen before the apply looks for the file.
  PlantString(kDataRoot, "d:");
  BeginShadowDepthPass(Map());
  ApplyCascadedShadows(Map());
  // The roots are dropped before the first ASSERT, which could leave the test early and destroy
  // the tree while the file system still pointed into it.
  vdk::files::FileSystem::Get().Configure({});
  const uint32_t texture = g::DeviceBoundState(device_)->textures[3];
  ASSERT_NE(texture, 0u);
  // The description is written 0x100 bytes past the root text so that the two do not overlap.
  constexpr uint32_t kDescription = kDataRoot + 0x100;
  ASSERT_EQ(g::GetLevelDesc(texture, 0, kDescription), 0u);
  EXPECT_EQ(ReadU32(kDescription), picture.format);
  EXPECT_EQ(ReadU32(kDescription + 24), picture.width);
  EndShadowDepthPass(Map());
}

TEST_F(ShadowApplyTest, TheConstantsHoldTheTransposedInversesTheCascadesAndTheSplits) {
  // No depth pass is begun here: the constants come from the camera and the cascades, not from
  // rendered depth.
  ApplyCascadedShadows(Map());
  // Inverse view: translation (-1, -2, -3), transposed into the fourth column.
  const float view[4][4] = {{1, 0, 0, -1}, {0, 1, 0, -2}, {0, 0, 1, -3}, {0, 0, 0, 1}};
  // The inverse of the scales 2, 4 and 8. A diagonal matrix equals its transpose, so only the view
  // matrix above can reveal a missing transposition.
  const float projection[4][4] = {
      {0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0.125f, 0}, {0, 0, 0, 1}};
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(Constant(r, i), view[r][i]) << r << " " << i;
      EXPECT_EQ(Constant(4 + r, i), projection[r][i]) << r << " " << i;
    }
  // The light matrices are transposed but not inverted, four registers each from register 8 on.
  // For k = 2, j = 1, i = 3, register 17 component 3 holds element (3, 1): 200 + 12 + 1 = 213.
  for (uint32_t k = 0; k < 4; ++k)
    for (uint32_t j = 0; j < 4; ++j)
      for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Constant(8 + 4 * k + j, i), 100.0f * k + 4 * i + j) << k << j << i;
  const float c24[4] = {kShadowConstantD, kShadowConstantD, kShadowConstantD, 1.0f};
  const float c25[4] = {10, 30, 80, 200};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Constant(24, i), c24[i]);
    EXPECT_EQ(Constant(25, i), c25[i]);
  }
}

TEST_F(ShadowApplyTest, TheShadowFileIsTriedUntilLoadedAndThenKept) {
  ApplyCascadedShadows(Map());
  ApplyCascadedShadows(Map());
  // The word at kShadowPassWords + 4 stays 0 after a failed load, so each of the two applies asks
  // for the root again.
  EXPECT_EQ(root_calls_, 2u);  // missing: tried by every apply
  EXPECT_EQ(ReadU32(kShadowPassWords + 4), 0u);
  const uint32_t loaded = PlantTexture(16, 16, kArgb8, 16 * 16 * 4);
  // A nonzero word counts as a loaded file. The next two applies bind it without a lookup, so the
  // count stays at 2.
  PlantU32(kShadowPassWords + 4, loaded);
  ApplyCascadedShadows(Map());
  ApplyCascadedShadows(Map());
  EXPECT_EQ(root_calls_, 2u);
  EXPECT_EQ(g::DeviceBoundState(device_)->textures[3], loaded);
}

TEST_F(ShadowApplyTest, TheBlurResolvesAtHalfSizeAndCompositesOntoTheMainTarget) {
  g::DeviceLog(device_)->Clear();
  BeginShadowBlur(Map());
  EXPECT_EQ(g::DeviceBoundState(device_)->render_targets[0], ReadU32(map_ + 1232));
  BlurAndCompositeShadows(Map());
  const g::FrameLog& log = *g::DeviceLog(device_);
  ASSERT_EQ(log.resolves.size(), 3u);
  EXPECT_EQ(log.resolves[0].source, main_colour_);
  EXPECT_EQ(log.resolves[0].destination, ReadU32(map_ + 1216));
  // Both blur passes draw into the same surface and resolve into the same texture, the second
  // replacing the first's result.
  for (uint32_t r = 1; r < 3; ++r) {
    EXPECT_EQ(log.resolves[r].source, ReadU32(map_ + 1232)) << r;
    EXPECT_EQ(log.resolves[r].destination, ReadU32(map_ + 1228)) << r;
  }
  // Two blur passes and the composite.
  EXPECT_EQ(log.draws.size(), 3u);
  const g::BoundState& bound = *g::DeviceBoundState(device_);
  EXPECT_EQ(bound.render_targets[0], main_colour_);
  EXPECT_EQ(bound.textures[0], screen_b_);
  // The composite samples the texture left by the second blur resolve, so it has to come after
  // both passes.
  EXPECT_EQ(bound.textures[1], ReadU32(map_ + 1228));
  // The second pass's constants are kernel B's (steps along x).
  for (uint32_t i = 0; i < 12; ++i)
    EXPECT_EQ(Constant(i / 4, i % 4), ReadFloat(map_ + kKernelB + 4 * i)) << i;
}

}  // namespace
}  // namespace tavo::render::resources::test
