// The full-screen effect: its settings by kind, the run condition, both drawing algorithms on
// the graphics device (the passes, the states and constants each draw reads, the scratch
// buffers borrowed and returned), and nothing drawn without an effect, without a quad buffer or
// while a scratch buffer is lent to another user.
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/log_replay.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/states.h>

#include "render/context/context_api.h"
#include "render/context/screen_effect_records.h"
#include "render/resources/device_objects_api.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace g = vdk::graphics;
namespace context = tavo::render::context;
namespace resources = tavo::render::resources;
using context::ScreenEffect;

constexpr uint32_t kDevicePointer = 0x829A45D0;
constexpr uint32_t kCurrentEffect = 0x82B27F90;
constexpr uint32_t kShaderTables = 0x829A3ED0;  // vertex shaders, pixel shaders, declarations
constexpr uint32_t kStateCache = 0x82AABCD8;
constexpr uint32_t kStageCache = 0x82AABB70;  // 36 bytes a sampler, the texture at +32
constexpr uint32_t kObjectWords = 0x82B82400;  // +8: the scratch buffer set
constexpr uint32_t kDeviceGlobals = 0x82B82040;
constexpr uint32_t kSettings = 0x38001000;  // the graphics fixture's caller data

constexpr uint32_t kVertexShader = 0x5A000010;
constexpr uint32_t kDeclaration = 0x5D000010;
constexpr uint32_t kKind1Shader = 0x5F000025;
constexpr uint32_t kKind2Shader = 0x5F000033;
constexpr uint32_t kCompositeShader = 0x5F000026;

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

class FullScreenEffectTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    device_ = CreateDevice(64, 32);
    PlantU32(kDevicePointer, device_);
    PlantU32(kShaderTables + 4 * 16, kVertexShader);
    PlantU32(kShaderTables + 1024 + 4 * 16, kDeclaration);
    PlantU32(kShaderTables + 512 + 4 * 37, kKind1Shader);
    PlantU32(kShaderTables + 512 + 4 * 51, kKind2Shader);
    PlantU32(kShaderTables + 512 + 4 * 38, kCompositeShader);
    for (uint32_t a = kStateCache; a < kStateCache + 80; a += 4)
      PlantU32(a, 0xF0F0);
    for (uint32_t a = kStageCache; a < kStageCache + 8 * 36; a += 4)
      PlantU32(a, 0xFFFFFFFF);
    PlantU32(kDeviceGlobals + 12, 200);  // the tile the scratch surface goes to
    resources::CreateScratchBuffers();
    scratch_ = ReadU32(kObjectWords + 8);
    ASSERT_NE(scratch_, 0u);
    context::CreateScreenEffect();
    effect_ = ReadU32(kCurrentEffect);
    ASSERT_NE(effect_, 0u);
    g::GetRenderTarget(device_, 0, kOut);
    back_buffer_ = ReadU32(kOut);
    g::Release(back_buffer_);
    g::DeviceLog(device_)->Clear();
  }

  void TearDown() override {
    context::DestroyScreenEffect();
    resources::DestroyScratchBuffers();
    PlantU32(kDevicePointer, 0);
    GraphicsTest::TearDown();
  }

  const g::FrameLog& Log() { return *g::DeviceLog(device_); }
  vdk::GuestPtr<ScreenEffect> Effect() const { return vdk::GuestPtr<ScreenEffect>(effect_); }
  uint32_t TextureA() const { return ReadU32(scratch_ + 4); }
  uint32_t TextureB() const { return ReadU32(scratch_ + 8); }
  uint32_t SurfaceB() const { return ReadU32(scratch_ + 16); }
  bool PartAInUse() const { return ReadU8(scratch_ + 32) != 0; }
  bool PartBInUse() const { return ReadU8(scratch_ + 33) != 0; }

  void Configure(int32_t kind, uint32_t enable, float r, float gr, float b, float amount,
                 float spread) {
    PlantU32(kSettings + 0, static_cast<uint32_t>(kind));
    PlantU32(kSettings + 4, enable);
    PlantFloat(kSettings + 8, r);
    PlantFloat(kSettings + 12, gr);
    PlantFloat(kSettings + 16, b);
    PlantFloat(kSettings + 20, amount);
    PlantFloat(kSettings + 24, spread);
    context::kConfigureScreenEffect(kSettings);
  }

  std::vector<g::CommandKind> Order() {
    std::vector<g::CommandKind> kinds;
    for (const g::Command& c : Log().order) kinds.push_back(c.kind);
    return kinds;
  }

  // Register reg of a bank at a draw as four floats' bits.
  static std::array<uint32_t, 4> Constant(const g::DrawInputs& in, g::ShaderBank bank,
                                          uint32_t reg) {
    return in.Constant(bank, reg);
  }
  static std::array<uint32_t, 4> Floats(float x, float y, float z, float w) {
    return {Bits(x), Bits(y), Bits(z), Bits(w)};
  }
  // The four taps of vertex constants c0 to c3 (x, y; z and w zero) and the fixed c4 and c5.
  static void ExpectTaps(const g::DrawInputs& in, const float (&taps)[4][2], float c4_w) {
    for (uint32_t i = 0; i < 4; ++i)
      EXPECT_EQ(Constant(in, g::ShaderBank::kVertex, i), Floats(taps[i][0], taps[i][1], 0, 0))
          << "tap " << i;
    EXPECT_EQ(Constant(in, g::ShaderBank::kVertex, 4), Floats(1, 1, 1, c4_w));
    EXPECT_EQ(Constant(in, g::ShaderBank::kVertex, 5), Floats(0, 0.5f, 1, 2));
  }

  // What every draw reads that both kinds share: the shaders' vertex half, the strip of the
  // effect's quad buffer, alpha test and depth off, clamped addressing on samplers 0 to 3.
  void ExpectCommonState(const g::BoundState& s, uint32_t texture) {
    EXPECT_EQ(s.vertex_shader, kVertexShader);
    EXPECT_EQ(s.declaration, kDeclaration);
    EXPECT_EQ(s.streams[0].buffer, ReadU32(effect_ + 48));
    EXPECT_EQ(s.streams[0].stride, 24u);
    EXPECT_EQ(s.render_states[g::rs::kAlphaTestEnable / 4], 0u);
    EXPECT_EQ(s.render_states[g::rs::kDepthEnable / 4], 0u);
    EXPECT_EQ(s.render_states[g::rs::kDepthWriteEnable / 4], 0u);
    for (uint32_t n = 0; n < 4; ++n) {
      EXPECT_EQ(s.textures[n], texture) << n;
      // Word 0 of the sampler's fetch constant: address U at bits 10 to 12, V at 13 to 15.
      EXPECT_EQ((s.fetch[n][0] >> 10) & 7, 2u) << n;
      EXPECT_EQ((s.fetch[n][0] >> 13) & 7, 2u) << n;
    }
  }

  // After a draw: the scratch buffers free again, the effect's handles null, no texture left on
  // samplers 0 to 3 (device and cache), the frame's render target and the viewport back.
  void ExpectReturned() {
    EXPECT_FALSE(PartAInUse());
    EXPECT_FALSE(PartBInUse());
    for (uint32_t offset : {28u, 32u, 36u})
      EXPECT_EQ(ReadU32(effect_ + offset), 0u) << offset;
    const g::BoundState* now = g::DeviceBoundState(device_);
    for (uint32_t n = 0; n < 4; ++n) {
      EXPECT_EQ(ReadU32(kStageCache + 36 * n + 32), 0u) << n;
      EXPECT_EQ(g::GetTexture(device_, n), 0u) << n;
    }
    EXPECT_EQ(now->render_targets[0], back_buffer_);
  }

  uint32_t device_ = 0;
  uint32_t scratch_ = 0;
  uint32_t effect_ = 0;
  uint32_t back_buffer_ = 0;
};

// A created effect: off, kind 0, the initial amount, spread and colour one, no scratch handles,
// and a quad buffer of two identical screen strips (x, y, z, w, u, v per vertex).
TEST_F(FullScreenEffectTest, ACreatedEffectIsOffWithTwoScreenStrips) {
  using namespace context;
  EXPECT_EQ(ReadU32(effect_), 0u);
  EXPECT_EQ(ReadU8(effect_ + 8), 0u);
  EXPECT_EQ(ReadFloat(effect_ + 4), kEffectInitialAmount);
  for (uint32_t offset : {12u, 16u, 20u, 24u})
    EXPECT_EQ(ReadFloat(effect_ + offset), 1.0f) << offset;
  for (uint32_t offset : {28u, 32u, 36u})
    EXPECT_EQ(ReadU32(effect_ + offset), 0u) << offset;
  const uint32_t buffer = ReadU32(effect_ + 48);
  const uint32_t data = g::LockVertexBuffer(buffer, 0, 0, 0);
  ASSERT_NE(data, 0u);
  const float lo = kEffectCornerLow, z = kEffectQuadDepth;
  const float strip[4][6] = {{lo, 1, z, 1, kEffectU0, kEffectV0},
                             {lo, lo, z, 1, kEffectU0, kEffectV1},
                             {1, 1, z, 1, kEffectU1, kEffectV0},
                             {1, lo, z, 1, kEffectU1, kEffectV1}};
  for (uint32_t v = 0; v < 8; ++v)
    for (uint32_t f = 0; f < 6; ++f)
      EXPECT_EQ(ReadFloat(data + 24 * v + 4 * f), strip[v % 4][f]) << v << " " << f;
  g::UnlockVertexBuffer(buffer);
}

// A draw hands the frame's render target and depth-stencil surface back bound and with the
// reference counts it found.
TEST_F(FullScreenEffectTest, ADrawLeavesTheFramesSurfacesAsFound) {
  g::GetDepthStencilSurface(device_, kOut);
  const uint32_t depth = ReadU32(kOut);
  ASSERT_NE(depth, 0u);
  g::Release(depth);
  const auto count = [](uint32_t resource) {
    const uint32_t n = g::AddRef(resource);
    g::Release(resource);
    return n - 1;
  };
  const uint32_t target_count = count(back_buffer_), depth_count = count(depth);
  for (const int32_t kind : {1, 2}) {
    SCOPED_TRACE(kind);
    Configure(kind, 1, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f);
    context::UpdateScreenEffect();
    ASSERT_EQ(Log().draws.size(), 3u);
    g::DeviceLog(device_)->Clear();
    EXPECT_EQ(g::DeviceBoundState(device_)->render_targets[0], back_buffer_);
    g::GetDepthStencilSurface(device_, kOut);
    EXPECT_EQ(ReadU32(kOut), depth);
    g::Release(depth);
    EXPECT_EQ(count(back_buffer_), target_count);
    EXPECT_EQ(count(depth), depth_count);
  }
}

// Settings applied one after another to the one effect: kind 0 or enable 0 only turn it off;
// kinds 1 and 2 turn it on with the colour and their amount and spread; kind 3 is stored and
// leaves the enabled byte as it was.
TEST_F(FullScreenEffectTest, SettingsSetTheEffectByKind) {
  using namespace context;
  struct Case {
    const char* what;
    int32_t kind;
    uint32_t enable;
    float amount, spread;
    int32_t want_kind;
    uint8_t want_enabled;
    float want_amount, want_spread;
  };
  const Case cases[] = {
      {"kind 2: the strength, spread one", 2, 1, 0.8f, 5.0f, 2, 1, 0.8f, 1.0f},
      {"kind 0 turns it off alone", 0, 1, 9.0f, 9.0f, 2, 0, 0.8f, 1.0f},
      {"kind 2 on again", 2, 7, 0.6f, 0.0f, 2, 1, 0.6f, 1.0f},
      {"enable 0 keeps the kind", 2, 0, 3.0f, 3.0f, 2, 0, 0.6f, 1.0f},
      {"kind 1, first selector", 1, 1, kEffectSelectorA, 2.0f, 1, 1, kEffectAmountA, -2.0f},
      {"second selector", 1, 1, kEffectSelectorB, -3.0f, 1, 1, 0.5f, 3.0f},
      {"third selector", 1, 1, kEffectSelectorC, 1.0f, 1, 1, kEffectAmountC, -1.0f},
      {"the half", 1, 1, 0.5f, 1.0f, 1, 1, kEffectAmountD, -1.0f},
      {"no selector", 1, 1, 0.123f, 1.0f, 1, 1, kEffectAmountC, -1.0f},
      {"kind 3 while on", 3, 1, 0.9f, 0.9f, 3, 1, kEffectAmountC, -1.0f},
      {"off", 0, 0, 0.0f, 0.0f, 3, 0, kEffectAmountC, -1.0f},
      {"kind 3 while off", 3, 1, 0.9f, 0.9f, 3, 0, kEffectAmountC, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Configure(c.kind, c.enable, 0.1f, 0.2f, 0.3f, c.amount, c.spread);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(effect_)), c.want_kind);
    EXPECT_EQ(ReadU8(effect_ + 8), c.want_enabled);
    EXPECT_EQ(ReadFloat(effect_ + 4), c.want_amount);
    EXPECT_EQ(ReadFloat(effect_ + 12), c.want_spread);
  }
  // The colour words are copied as they are, a signalling NaN included.
  Configure(2, 1, 0.25f, 0.0f, 0.75f, 1.0f, 1.0f);
  PlantU32(kSettings + 12, 0x7F800001);
  context::kConfigureScreenEffect(kSettings);
  EXPECT_EQ(ReadFloat(effect_ + 16), 0.25f);
  EXPECT_EQ(ReadU32(effect_ + 20), 0x7F800001u);
  EXPECT_EQ(ReadFloat(effect_ + 24), 0.75f);
  EXPECT_TRUE(Log().order.empty()) << "configuring draws nothing";
}

// The view's first finishing step at its entry is the frame's update of the full-screen effect:
// kind 2 draws its pass and two quads, and without an effect nothing is drawn.
TEST_F(FullScreenEffectTest, TheViewFinishingEntryUpdatesTheCurrentEffect) {
  const vdk::guest::Entry<0x821DFFF0, void()> finish_view_step;
  Configure(2, 1, 0.5f, 0.25f, 0.125f, 0.8f, 0.0f);
  finish_view_step();
  using K = g::CommandKind;
  EXPECT_EQ(Order(), (std::vector<K>{K::kResolve, K::kDraw, K::kResolve, K::kDraw, K::kDraw}));
  g::DeviceLog(device_)->Clear();
  PlantU32(kCurrentEffect, 0);
  finish_view_step();
  EXPECT_TRUE(Log().order.empty());
}

// Without an effect (its allocation failed) configuring and the frame's update do nothing.
TEST_F(FullScreenEffectTest, WithoutAnEffectConfigureAndUpdateDoNothing) {
  Configure(2, 1, 1, 1, 1, 1, 1);
  PlantU32(kCurrentEffect, 0);
  Configure(1, 1, 1, 1, 1, 0.25f, 1);
  context::UpdateScreenEffect();
  PlantU32(kCurrentEffect, effect_);
  EXPECT_EQ(ReadU32(effect_), 2u);
  EXPECT_TRUE(Log().order.empty());
  EXPECT_FALSE(PartAInUse());
}

// The run condition: enabled, amount not zero and spread not zero (a NaN is not zero).
TEST_F(FullScreenEffectTest, TheRunConditionAsksForAllThree) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    uint8_t enabled;
    float amount, spread;
    uint32_t active;
  };
  const Case cases[] = {{1, 0.5f, 1.0f, 1}, {0, 0.5f, 1.0f, 0}, {1, 0.0f, 1.0f, 0},
                        {1, -0.0f, 1.0f, 0}, {1, 0.5f, 0.0f, 0}, {1, nan, nan, 1},
                        {2, -1.0f, -1.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    PlantU8(effect_ + 8, c.enabled);
    PlantFloat(effect_ + 4, c.amount);
    PlantFloat(effect_ + 12, c.spread);
    EXPECT_EQ(context::IsScreenEffectActive(Effect()), c.active);
    for (int32_t kind : {1, 2}) {
      PlantU32(effect_, static_cast<uint32_t>(kind));
      if (c.active == 0) {
        context::UpdateScreenEffect();
        EXPECT_TRUE(Log().order.empty()) << kind;
        EXPECT_FALSE(PartAInUse());
        EXPECT_FALSE(PartBInUse());
      }
    }
  }
}

// Kind 2: the frame into texture A, the first pass into surface B with pixel shader 51 and its
// colour transform, B into texture B, then quads A and B blended (one, source alpha) over the
// frame with pixel shader 38; every scratch handle returned.
TEST_F(FullScreenEffectTest, KindTwoDrawsTheFirstPassAndTwoCompositeQuads) {
  using namespace context;
  Configure(2, 1, 0.5f, 0.25f, 0.125f, 0.8f, 0.0f);
  const uint32_t texture_a = TextureA(), texture_b = TextureB(), surface_b = SurfaceB();
  context::UpdateScreenEffect();
  using K = g::CommandKind;
  ASSERT_EQ(Order(), (std::vector<K>{K::kResolve, K::kDraw, K::kResolve, K::kDraw, K::kDraw}));
  EXPECT_EQ(Log().resolves[0].destination, texture_a);
  EXPECT_EQ(Log().resolves[0].source, back_buffer_);
  EXPECT_EQ(Log().resolves[1].destination, texture_b);
  EXPECT_EQ(Log().resolves[1].source, surface_b);
  const uint32_t starts[3] = {0, 4, 4};
  for (uint32_t d = 0; d < 3; ++d) {
    EXPECT_EQ(Log().draws[d].primitive, g::primitive::kTriangleStrip) << d;
    EXPECT_EQ(Log().draws[d].start, starts[d]) << d;
    EXPECT_EQ(Log().draws[d].count, 4u) << d;
  }
  g::LogReplay replay(Log());
  {
    const g::DrawInputs& in = replay.At(0);
    ExpectCommonState(in.state, texture_a);
    EXPECT_EQ(in.state.pixel_shader, kKind2Shader);
    EXPECT_EQ(in.state.render_targets[0], surface_b);
    EXPECT_EQ(in.state.render_states[g::rs::kAlphaBlendEnable / 4], 0u);
    EXPECT_EQ(in.state.render_states[g::rs::kSourceBlend / 4], 1u);
    EXPECT_EQ(in.state.render_states[g::rs::kDestinationBlend / 4], 0u);
    // m = 1 / max(colour, K16) = 2: ((1 - c m) x amount + K7, one).
    const float m = 1.0f / 0.5f;
    EXPECT_EQ(Constant(in, g::ShaderBank::kPixel, 0), Floats(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Constant(in, g::ShaderBank::kPixel, 1),
              Floats((1.0f - 0.5f * m) * 0.8f + kEffectInitialAmount,
                     (1.0f - 0.25f * m) * 0.8f + kEffectInitialAmount,
                     (1.0f - 0.125f * m) * 0.8f + kEffectInitialAmount, 1));
    ExpectTaps(in, {{0, kEffectTapA}, {kEffectTapB, 0}, {0, kEffectTapC}, {kEffectTapD, 0}}, 1);
  }
  const float quads[2][4][2] = {
      {{0, kEffectTapA}, {0, kEffectTapC}, {kEffectTapB, 0}, {kEffectTapD, 0}},
      {{kEffectTapE, kEffectTapF}, {kEffectTapE, kEffectTapG}, {kEffectTapH, kEffectTapF},
       {kEffectTapH, kEffectTapG}}};
  for (uint32_t q = 0; q < 2; ++q) {
    SCOPED_TRACE(q);
    const g::DrawInputs& in = replay.At(1 + q);
    ExpectCommonState(in.state, texture_b);
    EXPECT_EQ(in.state.pixel_shader, kCompositeShader);
    EXPECT_EQ(in.state.render_targets[0], back_buffer_);
    EXPECT_EQ(in.state.render_states[g::rs::kAlphaBlendEnable / 4], 1u);
    EXPECT_EQ(in.state.render_states[g::rs::kSourceBlend / 4], 1u);
    EXPECT_EQ(in.state.render_states[g::rs::kDestinationBlend / 4], 6u);
    EXPECT_EQ(Constant(in, g::ShaderBank::kPixel, 1),
              Floats(0.5f + kEffectInitialAmount, 0.25f + kEffectInitialAmount,
                     0.125f + kEffectInitialAmount,
                     0.8f * kEffectAmountScale + kEffectAmountBias));
    ExpectTaps(in, quads[q], 1);
  }
  ExpectReturned();
  EXPECT_EQ(ReadU32(kStateCache + 68), kCompositeShader);
  EXPECT_EQ(ReadU32(kStateCache + 0), 1u);
  EXPECT_EQ(ReadU32(kStateCache + 4), 6u);
}

// Kind 2 with every colour component at or below K16: the divisor of m is K16.
TEST_F(FullScreenEffectTest, KindTwoDividesByTheColourFloor) {
  using namespace context;
  Configure(2, 1, 0.0f, -1.0f, kEffectColourFloor, 0.5f, 0.0f);
  context::UpdateScreenEffect();
  ASSERT_EQ(Log().draws.size(), 3u);
  g::LogReplay replay(Log());
  const float m = 1.0f / kEffectColourFloor;
  EXPECT_EQ(Constant(replay.At(0), g::ShaderBank::kPixel, 1),
            Floats((1.0f - 0.0f * m) * 0.5f + kEffectInitialAmount,
                   (1.0f - -1.0f * m) * 0.5f + kEffectInitialAmount,
                   (1.0f - kEffectColourFloor * m) * 0.5f + kEffectInitialAmount, 1));
}

// Kind 1: pixel shader 37 for the first pass, then one repetition (amount x 0 + 1) of quads A
// and B blended (source alpha, one) with the repeat factor K32; an amount whose repeat count
// is not positive (infinity times zero: NaN) still copies, runs the first pass and sets the
// composite's states, but draws no quad.
TEST_F(FullScreenEffectTest, KindOneRepeatsItsPairOfQuadsByTheAmount) {
  using namespace context;
  Configure(1, 1, 0.5f, 0.25f, 0.125f, kEffectSelectorA, 2.0f);
  const uint32_t texture_a = TextureA(), texture_b = TextureB();
  context::UpdateScreenEffect();
  ASSERT_EQ(Log().draws.size(), 3u);
  ASSERT_EQ(Log().resolves.size(), 2u);
  g::LogReplay replay(Log());
  const float amount = kEffectAmountA;
  const float spread = -2.0f;
  {
    const g::DrawInputs& in = replay.At(0);
    ExpectCommonState(in.state, texture_a);
    EXPECT_EQ(in.state.pixel_shader, kKind1Shader);
    const float c0 = kEffectAmountBias - amount * kEffectColourScale;
    const float tint = amount * kEffectTintScale;
    EXPECT_EQ(Constant(in, g::ShaderBank::kPixel, 0), Floats(c0, c0, c0, 1));
    EXPECT_EQ(Constant(in, g::ShaderBank::kPixel, 1), Floats(tint, tint, tint, 1));
    const float s = spread * kEffectSpreadScale;
    ExpectTaps(in,
               {{0, s - kEffectFirstTapA}, {0, s - kEffectFirstTapB}, {0, s + kEffectFirstTapA},
                {0, s + kEffectFirstTapB}},
               1);
  }
  const float u = kEffectRepeatStart * spread;
  const float quads[2][4][2] = {
      {{0, u - kEffectRepeatStart}, {0, u - kEffectRepeatTap}, {0, u + kEffectRepeatStart},
       {0, u + kEffectRepeatTap}},
      {{kEffectSideTapA, u - kEffectRepeatStart}, {kEffectSideTapA, u + kEffectRepeatStart},
       {kEffectSideTapB, u - kEffectRepeatStart}, {kEffectSideTapB, u + kEffectRepeatStart}}};
  for (uint32_t q = 0; q < 2; ++q) {
    SCOPED_TRACE(q);
    const g::DrawInputs& in = replay.At(1 + q);
    ExpectCommonState(in.state, texture_b);
    EXPECT_EQ(in.state.pixel_shader, kCompositeShader);
    EXPECT_EQ(in.state.render_states[g::rs::kAlphaBlendEnable / 4], 1u);
    EXPECT_EQ(in.state.render_states[g::rs::kSourceBlend / 4], 6u);
    EXPECT_EQ(in.state.render_states[g::rs::kDestinationBlend / 4], 1u);
    EXPECT_EQ(Constant(in, g::ShaderBank::kPixel, 0), Floats(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Constant(in, g::ShaderBank::kPixel, 1), Floats(0.5f, 0.25f, 0.125f, 0.5f));
    ExpectTaps(in, quads[q], kEffectCompositeC4W);
  }
  ExpectReturned();

  g::DeviceLog(device_)->Clear();
  PlantFloat(effect_ + 4, std::numeric_limits<float>::infinity());
  PlantU32(kStateCache + 68, 0);
  context::UpdateScreenEffect();
  EXPECT_EQ(Log().draws.size(), 1u) << "the first pass alone";
  EXPECT_EQ(Log().resolves.size(), 2u);
  EXPECT_EQ(ReadU32(kStateCache + 68), kCompositeShader);
  EXPECT_EQ(ReadU32(kStateCache + 0), 6u);
  EXPECT_EQ(ReadU32(kStateCache + 4), 1u);
  EXPECT_EQ(ReadU32(kStateCache + 12), 1u);
  ExpectReturned();
}

// A scratch buffer lent to another user comes back as null handles: the effect then draws
// nothing, returns the part it did get and leaves the other user's loan alone.
TEST_F(FullScreenEffectTest, AScratchBufferInUseElsewhereDrawsNothing) {
  Configure(2, 1, 0.5f, 0.5f, 0.5f, 0.8f, 0.0f);
  for (const bool lend_a : {true, false}) {
    SCOPED_TRACE(lend_a ? "A lent" : "B lent");
    if (lend_a) {
      resources::AcquireScratchBufferA(0, 0);
    } else {
      resources::AcquireScratchBufferB(0, 0);
    }
    context::UpdateScreenEffect();
    EXPECT_TRUE(Log().order.empty());
    EXPECT_EQ(PartAInUse(), lend_a);
    EXPECT_EQ(PartBInUse(), !lend_a);
    for (uint32_t offset : {28u, 32u, 36u})
      EXPECT_EQ(ReadU32(effect_ + offset), 0u) << offset;
    resources::ReleaseScratchBufferA();
    resources::ReleaseScratchBufferB();
  }
  context::UpdateScreenEffect();
  EXPECT_EQ(Log().draws.size(), 3u) << "both free again: drawn";
}

// A part of the set that lends a null handle (its texture or surface was never made) draws
// nothing and is not left marked in use, so later users of the scratch buffers still get it.
TEST_F(FullScreenEffectTest, AScratchPartWithoutItsObjectsIsReturnedAtOnce) {
  Configure(2, 1, 0.5f, 0.5f, 0.5f, 0.8f, 0.0f);
  // Texture A; texture B and surface B together.
  const std::vector<std::vector<uint32_t>> cases = {{4u}, {8u, 16u}};
  for (const std::vector<uint32_t>& offsets : cases) {
    SCOPED_TRACE(offsets.front());
    std::vector<uint32_t> kept;
    for (uint32_t offset : offsets) {
      kept.push_back(ReadU32(scratch_ + offset));
      PlantU32(scratch_ + offset, 0);
    }
    context::UpdateScreenEffect();
    EXPECT_TRUE(Log().order.empty());
    EXPECT_FALSE(PartAInUse());
    EXPECT_FALSE(PartBInUse());
    for (uint32_t offset : {28u, 32u, 36u})
      EXPECT_EQ(ReadU32(effect_ + offset), 0u) << offset;
    for (size_t i = 0; i < offsets.size(); ++i)
      PlantU32(scratch_ + offsets[i], kept[i]);
  }
  context::UpdateScreenEffect();
  EXPECT_EQ(Log().draws.size(), 3u) << "whole again: drawn";
}

// Without a quad buffer there is nothing to draw from: no device call, no scratch buffer taken.
TEST_F(FullScreenEffectTest, WithoutAQuadBufferNothingIsDrawn) {
  Configure(1, 1, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f);
  const uint32_t quad = ReadU32(effect_ + 48);
  PlantU32(effect_ + 48, 0);
  context::UpdateScreenEffect();
  PlantU32(effect_ + 48, quad);
  EXPECT_TRUE(Log().order.empty());
  EXPECT_EQ(ReadU32(kStateCache + 56), 0xF0F0u) << "depth writes untouched";
  EXPECT_FALSE(PartAInUse());
  EXPECT_FALSE(PartBInUse());
}

}  // namespace
