// The frame post effect on the graphics device: its two textures made on the first frame only
// (a failed lookup load tried again), the three passes with their copies, shaders, textures and
// filters, binds skipped where the sampler cache already holds the texture, and the cull mode
// and alpha test put back.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/log_replay.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/graphics/textures.h>

#include <vdkruntime/files/file_system.h>

#include "game_data/asset_texture.h"
#include "platform/files_temp_tree.h"
#include "render/context/context_api.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace g = vdk::graphics;
namespace context = tavo::render::context;

constexpr uint32_t kDevicePointer = 0x829A45D0;
constexpr uint32_t kShaderTables = 0x829A3ED0;
constexpr uint32_t kStateCache = 0x82AABCD8;
constexpr uint32_t kStageCache = 0x82AABB70;
constexpr uint32_t kFrameCopyCell = 0x82B82080 + 4;  // the frame surfaces' screen copy
constexpr uint32_t kPostTextures = 0x82CAC000;       // the private copy, the lookup texture
constexpr uint32_t kCopyDataRootPath = 0x82226A20;
constexpr uint32_t kRootText = 0x38001000;  // the graphics fixture's caller data

constexpr uint32_t kVertexShaderA = 0x5A000019, kVertexShaderB = 0x5A00001A;
constexpr uint32_t kPixelShaders[3] = {0x5F000046, 0x5F000047, 0x5F000048};

// The filters of a sampler in word 3 of its fetch constant: magnification at bit 19,
// minification at 21, mips at 23, two bits each.
constexpr uint32_t kMagFilterBit = 19, kMinFilterBit = 21, kMipFilterBit = 23;
uint32_t Filter(const g::BoundState& s, uint32_t sampler, uint32_t bit) {
  return (s.fetch[sampler][3] >> bit) & 3;
}

class FramePostEffectTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    device_ = CreateDevice(64, 32);
    PlantU32(kDevicePointer, device_);
    PlantU32(kShaderTables + 4 * 25, kVertexShaderA);
    PlantU32(kShaderTables + 4 * 26, kVertexShaderB);
    for (uint32_t i = 0; i < 3; ++i) PlantU32(kShaderTables + 512 + 4 * (70 + i), kPixelShaders[i]);
    for (uint32_t a = kStageCache; a < kStageCache + 8 * 36; a += 4) PlantU32(a, 0xFFFFFFFF);
    frame_copy_ = g::CreateTexture(64, 32, 1, 1, 0, kArgb8, 0, 3);
    ASSERT_NE(frame_copy_, 0u);
    PlantU32(kFrameCopyCell, frame_copy_);
    vdk::guest::WriteString(kRootText, "game:", 16);
    RegisterDouble<uint32_t(uint32_t)>(kCopyDataRootPath, [this](uint32_t buffer) {
      EXPECT_EQ(buffer, 0u);
      ++root_asked_;
      return kRootText;
    });
    g::SetRenderState(device_, g::rs::kCullMode, 2);
    g::SetRenderState(device_, g::rs::kAlphaTestEnable, 1);
  }

  void TearDown() override {
    PlantU32(kDevicePointer, 0);
    GraphicsTest::TearDown();
  }

  const g::FrameLog& Log() { return *g::DeviceLog(device_); }

  uint32_t device_ = 0;
  uint32_t frame_copy_ = 0;
  int root_asked_ = 0;
};

TEST_F(FramePostEffectTest, ThreePassesOverCopiesOfTheFrame) {
  context::ApplyFramePostEffect();
  const uint32_t copy = ReadU32(kPostTextures);
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(ReadU32(kPostTextures + 4), 0u) << "no lookup file in the data root";
  EXPECT_EQ(root_asked_, 1);
  using K = g::CommandKind;
  ASSERT_EQ(Log().order.size(), 6u);
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(Log().order[i].kind, i % 2 == 0 ? K::kResolve : K::kDraw) << i;
  EXPECT_EQ(Log().resolves[0].destination, frame_copy_);
  EXPECT_EQ(Log().resolves[0].flags, 0x100u);
  EXPECT_EQ(Log().resolves[1].destination, copy);
  EXPECT_EQ(Log().resolves[1].flags, 0u);
  EXPECT_EQ(Log().resolves[2].destination, copy);
  struct Pass {
    uint32_t vertex_shader, pixel_shader;
    uint32_t textures[3];
    uint32_t filters[3];  // magnification (and minification) of samplers 0 to 2
  };
  const Pass passes[3] = {
      {kVertexShaderA, kPixelShaders[0], {frame_copy_, 0xFFFFFFFF, 0xFFFFFFFF}, {0, 99, 99}},
      {kVertexShaderB, kPixelShaders[1], {frame_copy_, copy, 0}, {0, 1, 0}},
      {kVertexShaderA, kPixelShaders[2], {frame_copy_, copy, 0}, {0, 0, 0}},
  };
  g::LogReplay replay(Log());
  for (uint32_t p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    const g::BoundState& s = replay.At(p).state;
    EXPECT_EQ(s.vertex_shader, passes[p].vertex_shader);
    EXPECT_EQ(s.pixel_shader, passes[p].pixel_shader);
    EXPECT_EQ(s.render_states[g::rs::kCullMode / 4], 0u);
    EXPECT_EQ(s.render_states[g::rs::kAlphaTestEnable / 4], 0u);
    EXPECT_EQ(s.render_states[g::rs::kAlphaBlendEnable / 4], 0u);
    EXPECT_EQ(s.render_states[g::rs::kDepthEnable / 4], 0u);
    EXPECT_EQ(Log().draws[p].kind, g::DrawKind::kIndexedFromMemory);
    EXPECT_EQ(Log().draws[p].count, 6u);
    for (uint32_t n = 0; n < 3; ++n) {
      if (passes[p].filters[n] == 99) continue;  // not set yet
      EXPECT_EQ(s.textures[n], passes[p].textures[n]) << n;
      EXPECT_EQ(Filter(s, n, kMagFilterBit), passes[p].filters[n]) << n;
      EXPECT_EQ(Filter(s, n, kMinFilterBit), passes[p].filters[n]) << n;
      EXPECT_EQ(Filter(s, n, kMipFilterBit), 2u) << n;
    }
  }
  EXPECT_EQ(ReadU32(kStateCache + 64), kVertexShaderA);
  EXPECT_EQ(ReadU32(kStateCache + 68), kPixelShaders[2]);
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kCullMode), 2u);
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kAlphaTestEnable), 1u);
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kAlphaBlendEnable), 0u);
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kDepthEnable), 0u);
  for (uint32_t n = 0; n < 3; ++n)
    EXPECT_EQ(g::GetSamplerState(device_, n, g::ss::kMipFilter), 1u) << n;

  // The next frame makes no texture again; the failed lookup load is tried again.
  context::ApplyFramePostEffect();
  EXPECT_EQ(ReadU32(kPostTextures), copy);
  EXPECT_EQ(root_asked_, 2);
}

// The view's second finishing step at its entry is the frame post effect: three resolves, each
// followed by its pass's quad, cull mode and alpha test put back.
TEST_F(FramePostEffectTest, TheViewFinishingEntryRunsTheThreePasses) {
  const vdk::guest::Entry<0x821DB128, void()> finish_view_step;
  finish_view_step();
  using K = g::CommandKind;
  ASSERT_EQ(Log().order.size(), 6u);
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(Log().order[i].kind, i % 2 == 0 ? K::kResolve : K::kDraw) << i;
  EXPECT_EQ(Log().resolves[0].destination, frame_copy_);
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kCullMode), 2u);
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kAlphaTestEnable), 1u);
}

// Sampler 0 whose cache block already holds the frame copy gets no bind in any pass.
TEST_F(FramePostEffectTest, ACachedFrameCopyIsNotBoundAgain) {
  PlantU32(kStageCache + 32, frame_copy_);
  context::ApplyFramePostEffect();
  EXPECT_EQ(g::GetTexture(device_, 0), 0u);
  EXPECT_EQ(ReadU32(kStageCache + 32), frame_copy_);
  EXPECT_EQ(g::GetTexture(device_, 1), ReadU32(kPostTextures));
}

// The lookup file at the game data root, the data-root text the boot's "d:" (a drive and no
// separator after it): the lookup texture is made from the file on the first frame.
TEST_F(FramePostEffectTest, TheLookupTextureIsLoadedFromTheDataRootsFile) {
  const tavo::test::TempTree tree;
  const tavo::test::game_data::TextureAsset picture = tavo::test::game_data::BuildLevelTexture(2);
  tree.Write("game/post_effect_lookup.dds", std::string(picture.file.begin(), picture.file.end()));
  vdk::files::FileSystem::Get().Configure(tree.Roots());
  vdk::guest::WriteString(kRootText, "d:", 16);
  context::ApplyFramePostEffect();
  vdk::files::FileSystem::Get().Configure({});
  const uint32_t lookup = ReadU32(kPostTextures + 4);
  ASSERT_NE(lookup, 0u);
  constexpr uint32_t kDescription = kRootText + 0x100;
  ASSERT_EQ(g::GetLevelDesc(lookup, 0, kDescription), 0u);
  EXPECT_EQ(ReadU32(kDescription), picture.format);
  EXPECT_EQ(ReadU32(kDescription + 24), picture.width);
}

}  // namespace
