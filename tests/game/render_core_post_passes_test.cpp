// The full-view post passes and the opaque texture quad, drawn on the graphics device: the quad
// each builds, the states the device sees at the draw and the caches afterwards.
#include <cstring>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/log_replay.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/graphics/textures.h>

#include "render/core/core_api.h"
#include "render/core/screen/screen_quad_internal.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace g = vdk::graphics;
namespace core = tavo::render::core;

// Guest addresses of the globals the passes read (the test plants its own literals).
constexpr uint32_t kDevicePointer = 0x829A45D0;
constexpr uint32_t kViewCopies = 0x82C06220 + 244;  // engine state block + 244, 112 bytes each
constexpr uint32_t kPostFlags = 0x829A4D64;
constexpr uint32_t kGlowIntensity = 0x829A4D54;
constexpr uint32_t kFilterIntensity = 0x82B7F000;
constexpr uint32_t kScreenCopy = 0x82B7D860 + 8;  // the post-processing frame's screen copy
constexpr uint32_t kStateCache = 0x82AABCD8;
constexpr uint32_t kStageCache = 0x82AABB70;
constexpr uint32_t kVertexShaders = 0x829A3ED0;
constexpr uint32_t kPixelShaders = kVertexShaders + 512;
constexpr uint32_t kDeclarations = kVertexShaders + 1024;
constexpr uint32_t kQuad = 0x38080000;  // a ScreenQuad the test builds into

constexpr uint32_t kScreenVertexShader = 0x5E000001;
constexpr uint32_t kScreenDeclaration = 0x5E000002;

uint32_t PixelShaderAt(uint32_t block_offset) { return 0x5F000000 | block_offset; }

uint32_t RenderState(const g::BoundState& s, uint32_t code) { return s.render_states[code / 4]; }
// The sampler's addressing at the draw, from its fetch constant's word 0.
uint32_t AddressU(const g::BoundState& s, uint32_t sampler) {
  return g::fetch::kAddressU.Get(s.fetch[sampler][0]);
}
uint32_t AddressV(const g::BoundState& s, uint32_t sampler) {
  return g::fetch::kAddressV.Get(s.fetch[sampler][0]);
}

class PostPassTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    device_ = CreateDevice();
    PlantU32(kDevicePointer, device_);
    PlantU32(kVertexShaders + 92, kScreenVertexShader);
    PlantU32(kDeclarations + 92, kScreenDeclaration);
    for (uint32_t offset : {156u, 160u, 164u, 192u, 196u, 200u, 208u, 216u})
      PlantU32(kPixelShaders + offset, PixelShaderAt(offset));
    RegisterDouble(core::kDisableObjectShaderParams, [this] { ++disables_; });
    screen_copy_ = PlantTexture(64, 64, kArgb8Linear, 64 * 64 * 4);
    PlantU32(kScreenCopy, screen_copy_);
    PlantView(0, 480, 640);
    PlantView(1, 240, 320);
  }

  void PlantView(uint32_t view, uint32_t height, uint32_t width) {
    PlantU32(kViewCopies + 112 * view + 8, height);
    PlantU32(kViewCopies + 112 * view + 12, width);
  }

  // Fills the render-state and stage caches with values no pass wants.
  void PlantStaleCaches() {
    for (uint32_t offset = 0; offset < 88; offset += 4) PlantU32(kStateCache + offset, 0xF0F0);
    for (uint32_t offset = 0; offset < 8 * 36; offset += 4) PlantU32(kStageCache + offset, 0xF0F0);
  }

  const g::FrameLog& Log() { return *g::DeviceLog(device_); }
  g::BoundState StateOfDraw(size_t draw) {
    g::LogReplay replay(Log());
    return replay.At(draw).state;
  }
  uint32_t CachedTexture(uint32_t stage) { return ReadU32(kStageCache + 32 + 36 * stage); }

  // The cache words every pass leaves: depth on, alpha test and blending off.
  void ExpectPassEndState() {
    EXPECT_EQ(ReadU32(kStateCache + 56), 1u);
    EXPECT_EQ(ReadU32(kStateCache + 8), 0u);
    EXPECT_EQ(ReadU32(kStateCache + 12), 0u);
    EXPECT_EQ(g::GetRenderState(device_, g::rs::kDepthEnable), 1u);
    EXPECT_EQ(g::GetRenderState(device_, g::rs::kDepthFunction), g::cmp::kLessEqual);
    EXPECT_EQ(ReadU32(kStateCache + 64), kScreenVertexShader);
    EXPECT_EQ(ReadU32(kStateCache + 72), kScreenDeclaration);
  }

  uint32_t device_ = 0;
  uint32_t screen_copy_ = 0;
  int disables_ = 0;
};

// The one-pair quad of a 480 x 640 view: a = 1/480, b = 1/640; corners (1, -1), (-1, -1),
// (-1, 1), (1, 1); u = 1 - b/2 on the x = 1 corners and b/2 on the others, v = 1 - a/2 on the
// y = -1 corners and a/2 on the others.
TEST_F(PostPassTest, TheFullViewQuadHasTheCornersAndHalfTexelCoordinatesOfTheView) {
  Commit(0x38080000, 0x1000);
  core::BuildFullViewQuad(vdk::GuestPtr<core::ScreenQuad>{kQuad}, {480.0f, 640.0f}, 0xFFFFFFFF, 1);
  const float a = 1.0f / 480.0f, b = 1.0f / 640.0f;
  struct Corner {
    float x, y, u, v;
  };
  const Corner corners[4] = {{1.0f, -1.0f, 1.0f - 0.5f * b, 1.0f - 0.5f * a},
                             {-1.0f, -1.0f, 0.5f * b, 1.0f - 0.5f * a},
                             {-1.0f, 1.0f, 0.5f * b, 0.5f * a},
                             {1.0f, 1.0f, 1.0f - 0.5f * b, 0.5f * a}};
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t v = kQuad + 52 * i;
    EXPECT_EQ(ReadFloat(v + 0), corners[i].x) << i;
    EXPECT_EQ(ReadFloat(v + 4), corners[i].y) << i;
    EXPECT_EQ(ReadFloat(v + 8), 0.0f) << i;
    EXPECT_EQ(ReadFloat(v + 12), 1.0f) << i;
    EXPECT_EQ(ReadU32(v + 16), 0xFFFFFFFFu) << i;
    EXPECT_EQ(ReadFloat(v + 20), corners[i].u) << i;
    EXPECT_EQ(ReadFloat(v + 24), corners[i].v) << i;
    EXPECT_EQ(ReadU32(v + 28), 0u) << "the one-pair quad writes no second pair";
  }
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(ReadU16(kQuad + 208 + 2 * i), indices[i]);
}

// The four pairs of each corner are its diagonal neighbours, du = b/2 and dv = a/2.
TEST_F(PostPassTest, TheFourPairQuadHoldsTheDiagonalNeighboursOfEachCorner) {
  Commit(0x38080000, 0x1000);
  core::BuildFullViewQuad(vdk::GuestPtr<core::ScreenQuad>{kQuad}, {240.0f, 320.0f}, 0x7FFFFFFF, 4);
  const float a = 1.0f / 240.0f, b = 1.0f / 320.0f;
  const float du = 0.5f * b, dv = 0.5f * a, s1b = 0.5f * b, s1a = 0.5f * a;
  const float pairs[4][4][2] = {
      {{1 - du, 1 - dv}, {1 - du, 1 + dv}, {1 + du, 1 + dv}, {1 + du, 1 - dv}},
      {{s1b, 1 - dv}, {s1b, 1 + dv}, {du, 1 + dv}, {du, 1 - dv}},
      {{s1b, s1a}, {s1b, dv}, {du, dv}, {du, s1a}},
      {{1 - du, s1a}, {1 - du, dv}, {1 + du, dv}, {1 + du, s1a}},
  };
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ReadU32(kQuad + 52 * i + 16), 0x7FFFFFFFu);
    for (uint32_t p = 0; p < 4; ++p) {
      EXPECT_EQ(ReadFloat(kQuad + 52 * i + 20 + 8 * p), pairs[i][p][0]) << i << " " << p;
      EXPECT_EQ(ReadFloat(kQuad + 52 * i + 24 + 8 * p), pairs[i][p][1]) << i << " " << p;
    }
  }
}

TEST_F(PostPassTest, TheScreenCopyDrawsOpaqueThroughTheCopyShaderAndRestoresDepth) {
  PlantStaleCaches();
  core::DrawViewScreenCopy(0);
  ASSERT_EQ(Log().draws.size(), 1u);
  const g::RecordedDraw& draw = Log().draws[0];
  EXPECT_EQ(draw.kind, g::DrawKind::kIndexedFromMemory);
  EXPECT_EQ(draw.primitive, g::primitive::kTriangleList);
  EXPECT_EQ(draw.count, 6u);
  EXPECT_EQ(draw.vertex_bytes, 4u * 52u);
  const g::BoundState s = StateOfDraw(0);
  EXPECT_EQ(s.pixel_shader, PixelShaderAt(164));
  EXPECT_EQ(s.vertex_shader, kScreenVertexShader);
  EXPECT_EQ(s.declaration, kScreenDeclaration);
  EXPECT_EQ(s.textures[0], screen_copy_);
  for (uint32_t stage = 1; stage < 4; ++stage) EXPECT_EQ(s.textures[stage], 0u) << stage;
  EXPECT_EQ(RenderState(s, g::rs::kDepthEnable), 0u);
  EXPECT_EQ(RenderState(s, g::rs::kSourceBlend), 1u);
  EXPECT_EQ(RenderState(s, g::rs::kDestinationBlend), 0u);
  EXPECT_EQ(RenderState(s, g::rs::kAlphaBlendEnable), 0u);
  EXPECT_EQ(RenderState(s, g::rs::kAlphaTestEnable), 0u);
  EXPECT_EQ(AddressU(s, 0), 2u);
  EXPECT_EQ(AddressV(s, 0), 2u);
  EXPECT_EQ(disables_, 1);
  ExpectPassEndState();
  EXPECT_EQ(ReadU32(kStateCache + 0), 1u);
  EXPECT_EQ(ReadU32(kStateCache + 4), 0u);
  EXPECT_EQ(ReadU32(kStateCache + 68), PixelShaderAt(164));
  EXPECT_EQ(ReadU32(kStageCache + 24), 2u);
  EXPECT_EQ(ReadU32(kStageCache + 28), 2u);
  for (uint32_t stage = 0; stage < 4; ++stage) EXPECT_EQ(CachedTexture(stage), 0u) << stage;
  EXPECT_EQ(g::GetTexture(device_, 0), 0u);
}

// A cache that already holds the screen copy on stage 0 and clamping makes no bind or address
// call: the stage's states then stay what the device had (a test-planted wrap on U and another
// texture, which the cache does not know of).
TEST_F(PostPassTest, AStageTheCacheAlreadyHoldsIsNotSetAgain) {
  PlantStaleCaches();
  PlantU32(kStageCache + 24, 2);
  PlantU32(kStageCache + 28, 2);
  g::SetSamplerState(device_, 0, g::ss::kAddressU, 0);
  const uint32_t other = PlantTexture(16, 16, kArgb8Linear, 16 * 16 * 4);
  g::SetTexture(device_, 0, other, 0x80000000);
  PlantU32(kStageCache + 32, screen_copy_);
  core::DrawViewScreenCopy(0);
  const g::BoundState s = StateOfDraw(0);
  EXPECT_EQ(AddressU(s, 0), 0u) << "no address call was made";
  EXPECT_EQ(s.textures[0], other) << "no bind call was made";
  EXPECT_EQ(CachedTexture(0), 0u);
}

TEST_F(PostPassTest, TheShaderPathTakesTheFirstSetBitInItsOwnOrder) {
  struct Case {
    uint32_t flags, shader;
  };
  const Case cases[] = {{0x500, PixelShaderAt(216)},
                        {0x100, PixelShaderAt(216)},
                        {0x600, PixelShaderAt(160)},
                        {0x400, PixelShaderAt(208)},
                        {0x800, 0}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    PlantU32(kPostFlags + 4, cases[i].flags);
    core::RunViewShaderPostPath(1);
    EXPECT_EQ(StateOfDraw(i).pixel_shader, cases[i].shader) << std::hex << cases[i].flags;
  }
}

TEST_F(PostPassTest, TheFilterPathCopiesTargetZeroAndDrawsFourStagesWithTheFilterAlpha) {
  PlantStaleCaches();
  PlantU32(kStateCache + 0, 6);  // the filtered pass leaves the blend factors alone
  PlantU32(kStateCache + 4, 7);
  g::SetRenderState(device_, g::rs::kSourceBlend, 6);
  g::SetRenderState(device_, g::rs::kDestinationBlend, 7);
  PlantU32(kPostFlags, 0x3000);
  core::RunViewFilterPostPath(0);
  ASSERT_EQ(Log().resolves.size(), 1u);
  EXPECT_EQ(Log().resolves[0].destination, screen_copy_);
  EXPECT_EQ(Log().resolves[0].flags, 0u);
  ASSERT_EQ(Log().order.size(), 2u);
  EXPECT_EQ(Log().order[0].kind, g::CommandKind::kResolve);
  EXPECT_EQ(Log().order[1].kind, g::CommandKind::kDraw);
  EXPECT_EQ(ReadFloat(kFilterIntensity), 0.75f);
  const g::BoundState s = StateOfDraw(0);
  EXPECT_EQ(s.pixel_shader, PixelShaderAt(196)) << "0x1000 wins over 0x2000";
  for (uint32_t stage = 0; stage < 4; ++stage) {
    EXPECT_EQ(s.textures[stage], screen_copy_) << stage;
    EXPECT_EQ(AddressU(s, stage), 2u) << stage;
    EXPECT_EQ(AddressV(s, stage), 2u) << stage;
    EXPECT_EQ(CachedTexture(stage), 0u) << stage;
  }
  EXPECT_EQ(RenderState(s, g::rs::kSourceBlend), 6u);
  EXPECT_EQ(RenderState(s, g::rs::kDestinationBlend), 7u);
  EXPECT_EQ(RenderState(s, g::rs::kAlphaBlendEnable), 0u);
  ExpectPassEndState();
}

// 0.75 x 255 = 191.25: alpha 191 (0xBF).
TEST_F(PostPassTest, IntensitiesBecomeTheLowByteOfTheTruncatedProduct) {
  EXPECT_EQ(core::IntensityAlpha(0.75f), 0xBFu);
  EXPECT_EQ(core::IntensityAlpha(1.0f), 0xFFu);
  EXPECT_EQ(core::IntensityAlpha(2.0f), 0xFEu);  // 510 keeps its low byte
  EXPECT_EQ(core::IntensityAlpha(-1.0f), 0x01u);  // -255 is 0x...FF01
}

TEST_F(PostPassTest, TheGlowDrawsTheCopyInStageTwoAndTheGlowQuadInStageFour) {
  struct Case {
    uint32_t flags;
    std::vector<uint32_t> shaders;
  };
  const Case cases[] = {{0x1, {}},
                        {0x2, {PixelShaderAt(164)}},
                        {0x4, {PixelShaderAt(156)}},
                        {0x6, {PixelShaderAt(164), PixelShaderAt(156)}},
                        {0x8, {}}};
  size_t first = 0;
  for (const Case& c : cases) {
    PlantU32(kPostFlags, c.flags);
    PlantFloat(kGlowIntensity, 0.5f);
    core::RunViewGlowPostPath(0);
    ASSERT_EQ(Log().draws.size(), first + c.shaders.size()) << c.flags;
    for (size_t i = 0; i < c.shaders.size(); ++i)
      EXPECT_EQ(StateOfDraw(first + i).pixel_shader, c.shaders[i]) << c.flags;
    first += c.shaders.size();
  }
}

TEST_F(PostPassTest, TheGlowQuadBlendsOneZeroOverFourStages) {
  PlantStaleCaches();
  PlantU32(kPostFlags + 4, 0x4);
  core::RunViewGlowPostPath(1);
  const g::BoundState s = StateOfDraw(0);
  for (uint32_t stage = 0; stage < 4; ++stage) EXPECT_EQ(s.textures[stage], screen_copy_);
  EXPECT_EQ(RenderState(s, g::rs::kSourceBlend), 1u);
  EXPECT_EQ(RenderState(s, g::rs::kDestinationBlend), 0u);
  ExpectPassEndState();
}

// The four-pair passes draw the quad of the view's size with alpha = trunc(intensity x 255):
// the filtered pass from its own intensity 0.75 (alpha 191), the glow from the view's own
// intensity. Each draw's vertex bytes equal those of the quad built here with that colour.
TEST_F(PostPassTest, TheFourPairPassesDrawTheViewQuadWithTheirIntensityAsAlpha) {
  Commit(0x38080000, 0x1000);
  struct Case {
    const char* what;
    int16_t view;
    uint32_t flags;
    bool filter;
    float height, width;
    uint32_t colour;
  };
  const Case cases[] = {
      {"filter, view 0", 0, 0x1000, true, 480.0f, 640.0f, 0xBFFFFFFF},
      {"filter, view 1", 1, 0x2000, true, 240.0f, 320.0f, 0xBFFFFFFF},
      {"glow, view 0 at 0.5", 0, 0x4, false, 480.0f, 640.0f, 0x7FFFFFFF},
      {"glow, view 1 at 0.25", 1, 0x4, false, 240.0f, 320.0f, 0x3FFFFFFF},
  };
  PlantFloat(kGlowIntensity + 0, 0.5f);
  PlantFloat(kGlowIntensity + 4, 0.25f);
  PlantFloat(kFilterIntensity, 0.125f);  // overwritten by every filtered pass
  for (const Case& c : cases) {
    PlantU32(kPostFlags + 4 * static_cast<uint32_t>(c.view), c.flags);
    if (c.filter) {
      core::RunViewFilterPostPath(c.view);
    } else {
      core::RunViewGlowPostPath(c.view);
    }
    const uint64_t drawn = Log().draws.back().vertex_hash;
    const vdk::GuestPtr<core::ScreenQuad> quad{kQuad};
    core::BuildFullViewQuad(quad, {c.height, c.width}, c.colour, 4);
    g::DrawIndexedFromMemory(device_, g::primitive::kTriangleList, 0, 4, 6, kQuad + 208,
                             g::index_format::k16Bit, kQuad, 52);
    EXPECT_EQ(drawn, Log().draws.back().vertex_hash) << c.what;
  }
}

// A view number outside the four flag words has no post path.
TEST_F(PostPassTest, AViewOutsideTheFlagTableDrawsNothing) {
  PlantU32(kPostFlags + 16, 0xFFFF);  // the word after the table
  core::RunViewGlowPostPath(4);
  core::RunViewGlowPostPath(-1);
  EXPECT_TRUE(Log().draws.empty());
}

// The texture quad: corners (x + 256, y), (x, y), (x, y + 256), (x + 256, y + 256); stage 0
// coordinates (0, 1), (1, 1), (1, 0), (0, 0); opaque through the copy shader.
TEST_F(PostPassTest, TheTextureQuadIsAnOpaqueSquareThroughTheCopyShader) {
  PlantStaleCaches();
  PlantU32(kStateCache + 0, 6);
  PlantU32(kStateCache + 4, 7);
  PlantU32(kStateCache + 12, 1);
  const uint32_t texture = PlantTexture(16, 16, kArgb8Linear, 16 * 16 * 4);
  core::DrawTextureQuad256(100, 40, texture);
  const g::BoundState s = StateOfDraw(0);
  EXPECT_EQ(s.textures[0], texture);
  for (uint32_t stage = 1; stage < 4; ++stage) EXPECT_EQ(s.textures[stage], 0u);
  EXPECT_EQ(s.pixel_shader, PixelShaderAt(164));
  EXPECT_EQ(RenderState(s, g::rs::kDepthEnable), 0u);
  EXPECT_EQ(AddressU(s, 0), 2u);
  EXPECT_EQ(g::GetSamplerState(device_, 1, g::ss::kAddressU), 0u) << "stage 1 addressing untouched";
  EXPECT_EQ(ReadU32(kStateCache + 0), 1u);
  EXPECT_EQ(ReadU32(kStateCache + 4), 0u);
  EXPECT_EQ(ReadU32(kStateCache + 8), 0u);
  EXPECT_EQ(ReadU32(kStateCache + 12), 0u);
  EXPECT_EQ(ReadU32(kStageCache + 36 + 24), 0xF0F0u) << "stage 1 addressing cache untouched";
  EXPECT_EQ(CachedTexture(0), 0u);
  ExpectPassEndState();
  EXPECT_EQ(disables_, 1);
}

// The texture quad at (100, 40): corners from (356, 40) top-right first, opaque white, stage-0
// coordinates (0, 1), (1, 1), (1, 0), (0, 0); nothing written past the first pair.
TEST_F(PostPassTest, TheTextureQuadCoordinatesRunFromTheBottomOfTheTexture) {
  Commit(0x38080000, 0x1000);
  const vdk::GuestPtr<core::ScreenQuad> quad{kQuad};
  core::BuildTextureQuad(quad, 100, 40);
  const float corners[4][4] = {
      {356, 40, 0, 1}, {100, 40, 1, 1}, {100, 296, 1, 0}, {356, 296, 0, 0}};
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t v = kQuad + 52 * i;
    EXPECT_EQ(ReadFloat(v + 0), corners[i][0]) << i;
    EXPECT_EQ(ReadFloat(v + 4), corners[i][1]) << i;
    EXPECT_EQ(ReadFloat(v + 8), 0.0f) << i;
    EXPECT_EQ(ReadFloat(v + 12), 1.0f) << i;
    EXPECT_EQ(ReadU32(v + 16), 0xFFFFFFFFu) << i;
    EXPECT_EQ(ReadFloat(v + 20), corners[i][2]) << i;
    EXPECT_EQ(ReadFloat(v + 24), corners[i][3]) << i;
    EXPECT_EQ(ReadU32(v + 28), 0u) << i;
  }
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(ReadU16(kQuad + 208 + 2 * i), indices[i]);
}

TEST_F(PostPassTest, TheTextureQuadCornersFollowTheTopRightFirstOrder) {
  Commit(0x38080000, 0x1000);
  const vdk::GuestPtr<core::ScreenQuad> quad{kQuad};
  core::SetPixelQuadCorners(quad, 100.0f, 40.0f, 356.0f, 296.0f);
  const float xy[4][2] = {{356, 40}, {100, 40}, {100, 296}, {356, 296}};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ReadFloat(kQuad + 52 * i), xy[i][0]);
    EXPECT_EQ(ReadFloat(kQuad + 52 * i + 4), xy[i][1]);
  }
}

}  // namespace
