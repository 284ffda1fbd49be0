// The screen quad effect (the full-screen glow), 64 bytes at the word 0x82B3C20C: its creation
// with the quad buffer (two strips of four 24-byte vertices built from the screen size and the
// image's constants), the preparation that borrows scratch targets A and B and redirects the
// scene into A, the resolve-and-quad pass, the flicker of the second pass and its blur and
// composite draws, each checked through the device's recorder; and the entries doing nothing
// without an effect.
#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/log_replay.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/states.h>

#include "render/resources/device_objects_api.h"
#include "resource/mesh/mesh_api.h"
#include "resource_mesh_device_fixture.h"

namespace {

namespace g = vdk::graphics;
namespace mesh = tavo::resource::mesh;
namespace resources = tavo::render::resources;

constexpr uint32_t kEffectCell = 0x82B3C20C;
constexpr uint32_t kShaderTables = 0x829A3ED0;  // vertex shaders, then pixel shaders (+512)
constexpr uint32_t kPassTexture = 0x829A46B4;
constexpr uint32_t kPassDeclaration = 0x829A46A0;
constexpr uint32_t kPassIndices = 0x82837F90;
constexpr uint32_t kStateCache = 0x82AABCD8;   // +60 depth test, +64/+68 shaders, +72 declaration
constexpr uint32_t kStageCache = 0x82AABB70;   // 36 bytes a sampler, the texture at +32
constexpr uint32_t kObjectWords = 0x82B82400;  // +8: the scratch buffer set
constexpr uint32_t kDeviceGlobals = 0x82B82040;
constexpr uint32_t kPauseByte = 0x82C068E8;
constexpr uint32_t kScriptPause = 0x82C07D5A;

// The image's constants of the quad and of the effect's two parameters.
constexpr uint32_t kParamA = 0x82009990, kParamB = 0x82009AA4;
constexpr uint32_t kCA = 0x82010578, kCB = 0x82010574, kCC = 0x82010B6C, kCE = 0x82010A2C,
                   kCG = 0x82010A30, kCH = 0x82010A24;
constexpr uint32_t kOne = 0x82005388, kZero = 0x82005390, kMinusOne = 0x82005DBC;

constexpr uint32_t kVertexShader = 0x5A000022;
constexpr uint32_t kPixelShader = 0x5F000057;
constexpr uint32_t kDeclaration = 0x5D0000A0;

uint32_t Bits(float f) {
  return std::bit_cast<uint32_t>(f);
}
std::array<uint32_t, 4> Floats(float x, float y, float z, float w) {
  return {Bits(x), Bits(y), Bits(z), Bits(w)};
}

class ScreenQuadEffectTest : public MeshDeviceTest {
 protected:
  void SetUp() override {
    MeshDeviceTest::SetUp();
    PlantFloat(kOne, 1.0f);
    PlantFloat(kZero, 0.0f);
    PlantFloat(kMinusOne, -1.0f);
    PlantFloat(kParamA, 0.75f);
    PlantFloat(kParamB, 0.25f);
    PlantFloat(kCA, 0.5f);
    PlantFloat(kCB, 0.25f);
    PlantFloat(kCC, 0.125f);
    PlantFloat(kCE, 0.0625f);
    PlantFloat(kCG, 0.5f);
    PlantFloat(kCH, 2.0f);
    PlantU32(kShaderTables + 4 * 22, kVertexShader);
    PlantU32(kShaderTables + 512 + 4 * 57, kPixelShader);
    PlantU32(kPassDeclaration, kDeclaration);
    for (uint32_t a = kStateCache; a < kStateCache + 80; a += 4)
      PlantU32(a, 0xF0F0);
    for (uint32_t a = kStageCache; a < kStageCache + 8 * 36; a += 4)
      PlantU32(a, 0xFFFFFFFF);
    g::GetRenderTarget(device_, 0, kOut);  // its count raised: the scratch set releases it
    back_buffer_ = ReadU32(kOut);
    PlantU32(kDeviceGlobals + 8, back_buffer_);  // scratch surface A is the frame's target
    PlantU32(kDeviceGlobals + 12, 200);          // the tile the scratch surface B goes to
    resources::CreateScratchBuffers();
    scratch_ = ReadU32(kObjectWords + 8);
    ASSERT_NE(scratch_, 0u);
    PlantU32(kPassTexture, TextureC());  // any texture: the scratch set's third
    mesh::CreateGlowEffect();
    effect_ = ReadU32(kEffectCell);
    ASSERT_NE(effect_, 0u);
    g::DeviceLog(device_)->Clear();
  }

  void TearDown() override {
    mesh::DestroyGlowEffect();
    EXPECT_EQ(ReadU32(kEffectCell), 0u);
    resources::DestroyScratchBuffers();
    MeshDeviceTest::TearDown();
  }

  const g::FrameLog& Log() { return *g::DeviceLog(device_); }
  std::vector<g::CommandKind> Order() {
    std::vector<g::CommandKind> kinds;
    for (const g::Command& c : Log().order)
      kinds.push_back(c.kind);
    return kinds;
  }
  uint32_t TextureA() const { return ReadU32(scratch_ + 4); }
  uint32_t TextureB() const { return ReadU32(scratch_ + 8); }
  uint32_t SurfaceA() const { return ReadU32(scratch_ + 12); }
  uint32_t SurfaceB() const { return ReadU32(scratch_ + 16); }
  uint32_t TextureC() const { return ReadU32(scratch_ + 28); }
  bool PartAInUse() const { return ReadU8(scratch_ + 32) != 0; }
  bool PartBInUse() const { return ReadU8(scratch_ + 33) != 0; }
  // The flicker words: level, ready bit, phase, period, enable byte.
  uint32_t Flicker() const { return mesh::kGlowFlicker.address(); }

  uint32_t scratch_ = 0;
  uint32_t effect_ = 0;
  uint32_t back_buffer_ = 0;
};

// Zero-filled but for the two parameters from the image and the quad buffer: 8 vertices of
// (x, y, z, w, u, v), the strip twice. With W = 1279 and H = 719: s = 1 - (0.125 + 0.25 x 1279)
// = -318.875 and t = 0.0625 + 0.5 x 719 = 359.5625.
TEST_F(ScreenQuadEffectTest, CreationFillsTheParametersAndTwoQuadStrips) {
  EXPECT_EQ(ReadFloat(effect_ + 0), 0.75f);
  EXPECT_EQ(ReadFloat(effect_ + 4), 0.25f);
  for (uint32_t offset = 8; offset < 60; offset += 4)
    EXPECT_EQ(ReadU32(effect_ + offset), 0u) << offset;
  const uint32_t buffer = ReadU32(effect_ + 60);
  ASSERT_NE(buffer, 0u);
  EXPECT_EQ(ReadU32(buffer + 20), 192u);
  const float s = -318.875f, t = 359.5625f;
  const float strip[4][6] = {{-1, 1, 0.5f, 1, 0.0625f, s},
                             {-1, -1, 0.5f, 1, 0.0625f, 2.0f},
                             {1, 1, 0.5f, 1, t, s},
                             {1, -1, 0.5f, 1, t, 2.0f}};
  const uint32_t data = g::LockVertexBuffer(buffer, 0, 0, 0);
  ASSERT_NE(data, 0u);
  for (uint32_t v = 0; v < 8; ++v)
    for (uint32_t f = 0; f < 6; ++f)
      EXPECT_EQ(ReadFloat(data + 24 * v + 4 * f), strip[v % 4][f]) << v << " " << f;
  g::UnlockVertexBuffer(buffer);
  // The flicker's period takes the image's initial value.
  EXPECT_EQ(ReadU32(Flicker() + 12), mesh::kGlowInitialPeriod);
}

// With the amount 0.0 the preparation answers 0, borrows nothing and leaves render target 0.
TEST_F(ScreenQuadEffectTest, PreparationOfAnEffectThatIsOffDoesNothing) {
  PlantFloat(effect_, 0.0f);
  EXPECT_EQ(mesh::PrepareScreenQuadEffect(), 0u);
  EXPECT_FALSE(PartAInUse());
  EXPECT_FALSE(PartBInUse());
  for (uint32_t offset = 8; offset < 60; offset += 4)
    EXPECT_EQ(ReadU32(effect_ + offset), 0u) << offset;
  EXPECT_EQ(g::DeviceBoundState(device_)->render_targets[0], back_buffer_);
  EXPECT_TRUE(Log().order.empty());
}

// Otherwise: A's surface and texture into +16 and +8, B's into +20 and +12, the third item into
// +32, the viewport into +36; render target 0 is surface A, cleared (flags 15) to 0 with depth 1.
TEST_F(ScreenQuadEffectTest, PreparationBorrowsTheTargetsAndClearsTargetA) {
  PlantViewport(kData, 1, 2, 30, 20, 0.25f, 0.75f);
  g::SetViewport(device_, kData);
  EXPECT_EQ(mesh::PrepareScreenQuadEffect(), 1u);
  EXPECT_TRUE(PartAInUse());
  EXPECT_TRUE(PartBInUse());
  EXPECT_EQ(ReadU32(effect_ + 8), TextureA());
  EXPECT_EQ(ReadU32(effect_ + 12), TextureB());
  EXPECT_EQ(ReadU32(effect_ + 16), SurfaceA());
  EXPECT_EQ(ReadU32(effect_ + 20), SurfaceB());
  EXPECT_EQ(ReadU32(effect_ + 32), TextureC());
  const uint32_t viewport[4] = {1, 2, 30, 20};
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadU32(effect_ + 36 + 4 * i), viewport[i]) << i;
  EXPECT_EQ(ReadFloat(effect_ + 52), 0.25f);
  EXPECT_EQ(ReadFloat(effect_ + 56), 0.75f);
  EXPECT_EQ(g::DeviceBoundState(device_)->render_targets[0], SurfaceA());
  ASSERT_EQ(Log().clears.size(), 1u);
  EXPECT_EQ(Log().clears[0].flags, 15u);
  EXPECT_EQ(Log().clears[0].color, 0u);
  EXPECT_EQ(Log().clears[0].depth, 1.0f);
  EXPECT_TRUE(Log().clears[0].rects.empty());
  EXPECT_EQ(Log().clears[0].render_targets[0], SurfaceA());
  mesh::CompositeGlowEntry();  // gives the targets back
  EXPECT_FALSE(PartAInUse());
  EXPECT_FALSE(PartBInUse());
}

// With target A lent to another user +8 and +16 are 0 and render target 0 becomes none; the
// preparation still answers 1.
TEST_F(ScreenQuadEffectTest, PreparationWithTargetALentStillStarts) {
  resources::AcquireScratchBufferA(kOut, kOut + 4);
  EXPECT_EQ(mesh::PrepareScreenQuadEffect(), 1u);
  EXPECT_EQ(ReadU32(effect_ + 8), 0u);
  EXPECT_EQ(ReadU32(effect_ + 16), 0u);
  EXPECT_EQ(ReadU32(effect_ + 12), TextureB());
  EXPECT_EQ(g::DeviceBoundState(device_)->render_targets[0], 0u);
  resources::ReleaseScratchBufferA();
  resources::ReleaseScratchBufferB();
}

// The draw pass: the current target resolved into +8, the viewport of +36 set, the pass texture
// on sampler 0 through the cache, the pass shaders (cached) and declaration, depth test, depth
// writes, alpha test and blending off for the indexed quad from the renderer's vertices, each put
// back afterwards; sampler 0 filters linearly.
TEST_F(ScreenQuadEffectTest, TheDrawPassResolvesAndDrawsTheQuad) {
  ASSERT_EQ(mesh::PrepareScreenQuadEffect(), 1u);
  PlantViewport(effect_ + 36, 4, 3, 20, 10, 0.0f, 1.0f);
  g::SetRenderState(device_, g::rs::kDepthEnable, 1);
  g::SetRenderState(device_, g::rs::kDepthWriteEnable, 1);
  g::SetRenderState(device_, g::rs::kAlphaTestEnable, 1);
  g::SetRenderState(device_, g::rs::kAlphaBlendEnable, 1);
  for (uint32_t i = 0; i < 6; ++i)
    PlantU16(kPassIndices + 2 * i, static_cast<uint16_t>(i % 4));
  g::DeviceLog(device_)->Clear();
  mesh::PresentGlowCapture();
  using K = g::CommandKind;
  ASSERT_EQ(Order(), (std::vector<K>{K::kResolve, K::kDraw}));
  EXPECT_EQ(Log().resolves[0].source, SurfaceA());
  EXPECT_EQ(Log().resolves[0].destination, TextureA());
  const g::RecordedDraw& draw = Log().draws[0];
  EXPECT_EQ(draw.kind, g::DrawKind::kIndexedFromMemory);
  EXPECT_EQ(draw.primitive, g::primitive::kTriangleList);
  EXPECT_EQ(draw.count, 6u);
  EXPECT_EQ(draw.vertex_bytes, 4u * 24u);
  g::LogReplay replay(Log());
  const g::BoundState& s = replay.At(0).state;
  EXPECT_EQ(s.vertex_shader, kVertexShader);
  EXPECT_EQ(s.pixel_shader, kPixelShader);
  EXPECT_EQ(s.declaration, kDeclaration);
  EXPECT_EQ(s.textures[0], TextureC());
  EXPECT_EQ(s.viewport, (g::Viewport{4, 3, 20, 10, 0.0f, 1.0f}));
  for (const uint32_t code : {g::rs::kDepthEnable, g::rs::kDepthWriteEnable,
                              g::rs::kAlphaTestEnable, g::rs::kAlphaBlendEnable})
    EXPECT_EQ(s.render_states[code / 4], 0u) << code;
  // Fetch word 3: magnification filter bits 19..20, minification 21..22.
  EXPECT_EQ((s.fetch[0][3] >> 19) & 3, 1u);
  EXPECT_EQ((s.fetch[0][3] >> 21) & 3, 1u);
  for (const uint32_t code : {g::rs::kDepthEnable, g::rs::kDepthWriteEnable,
                              g::rs::kAlphaTestEnable, g::rs::kAlphaBlendEnable})
    EXPECT_EQ(g::GetRenderState(device_, code), 1u) << code;
  EXPECT_EQ(ReadU32(kStageCache + 32), TextureC());
  EXPECT_EQ(ReadU32(kStateCache + 64), kVertexShader);
  EXPECT_EQ(ReadU32(kStateCache + 68), kPixelShader);

  // A texture the cache already holds is not bound again.
  g::SetTexture(device_, 0, 0, 0x80000000u);
  mesh::PresentGlowCapture();
  EXPECT_EQ(g::GetTexture(device_, 0), 0u);
  mesh::CompositeGlowEntry();
}

// The flicker, by cases: its first value is the amount; once a period (and not while the game or
// a script pauses) it becomes (level + target) x C2 with target = lo + (hi - lo) x r x C3 from
// the C runtime's next random number; the phase always advances modulo the period, and a period
// of 0 leaves the phase plus one. With the passes off nothing is drawn.
TEST_F(ScreenQuadEffectTest, TheFlickerMovesOnceAPeriod) {
  struct Case {
    const char* what;
    float variation;
    uint32_t period, phase;
    uint8_t pause, script_pause;
    bool flickers;
    uint32_t next_phase;
  };
  const Case cases[] = {
      {"period 1 flickers every call", 0.25f, 1, 0, 0, 0, true, 0},
      {"the last phase of the period", 0.25f, 3, 2, 0, 0, true, 0},
      {"an earlier phase", 0.25f, 3, 1, 0, 0, false, 2},
      {"paused", 0.25f, 1, 0, 1, 0, false, 0},
      {"paused by a script", 0.25f, 1, 0, 0, 1, false, 0},
      {"no variation: the target is the amount", 0.0f, 1, 0, 0, 0, true, 0},
      {"period 0", 0.25f, 0, 5, 0, 0, false, 6},
  };
  const float amount = 0.75f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantFloat(effect_ + 4, c.variation);
    PlantFloat(Flicker(), 0.5f);
    PlantU32(Flicker() + 4, 1);
    PlantU32(Flicker() + 8, c.phase);
    PlantU32(Flicker() + 12, c.period);
    PlantU8(kPauseByte, c.pause);
    PlantU8(kScriptPause, c.script_pause);
    vdk::crt::Srand(7);
    // The generator's next value: state 7 x 214013 + 2531011, bits 16 to 30.
    const uint32_t state = 7u * 214013u + 2531011u;
    const float r = static_cast<float>((state >> 16) & 0x7FFF);
    ASSERT_EQ(mesh::PrepareScreenQuadEffect(), 1u);
    mesh::CompositeGlowEntry();
    const float low = amount - c.variation, high = amount + c.variation;
    const float target = low + (high - low) * r * mesh::kGlowRandomScale;
    const float want = c.flickers ? (0.5f + target) * mesh::kGlowSmoothing : 0.5f;
    EXPECT_EQ(ReadFloat(Flicker()), want);
    EXPECT_EQ(ReadU32(Flicker() + 8), c.next_phase);
    EXPECT_EQ(vdk::crt::RandSeed() == 7, !c.flickers);
    EXPECT_TRUE(Log().draws.empty());
  }
  // The first call takes the amount as the level before the flicker.
  PlantU32(Flicker() + 4, 0);
  PlantU32(Flicker() + 8, 0);
  PlantU32(Flicker() + 12, 2);
  PlantU8(kPauseByte, 0);
  PlantU8(kScriptPause, 0);
  mesh::CompositeGlowEntry();
  EXPECT_EQ(ReadFloat(Flicker()), amount);
  EXPECT_EQ(ReadU32(Flicker() + 4), 1u);
}

// With the passes off only the flicker runs: render target 0 becomes surface A and the scratch
// targets go back, +8, +12, +20 and +32 cleared (+16 kept).
TEST_F(ScreenQuadEffectTest, WithThePassesOffTheTargetsAreGivenBack) {
  ASSERT_EQ(mesh::PrepareScreenQuadEffect(), 1u);
  g::DeviceLog(device_)->Clear();
  mesh::CompositeGlowEntry();
  EXPECT_TRUE(Log().order.empty());
  EXPECT_FALSE(PartAInUse());
  EXPECT_FALSE(PartBInUse());
  for (const uint32_t offset : {8u, 12u, 20u, 32u})
    EXPECT_EQ(ReadU32(effect_ + offset), 0u) << offset;
  EXPECT_EQ(ReadU32(effect_ + 16), SurfaceA());
  EXPECT_EQ(g::DeviceBoundState(device_)->render_targets[0], SurfaceA());
}

// The passes: A blurred into B by the diagonal and the cross pass (vertices 0..3, blending one,
// one), B resolved into its texture, then both passes again from vertex 4 onto the entry's render
// target (blending source alpha, one) with c4 = (1, 1, 1, level); afterwards no texture on
// samplers 0..3, the depth test and the viewport as on entry, the frame's surfaces with the counts
// they had, and render target 0 surface A.
TEST_F(ScreenQuadEffectTest, ThePassesBlurIntoBAndCompositeOntoTheEntrysTarget) {
  PlantU8(Flicker() + 16, 1);
  PlantU32(Flicker() + 12, 2);  // no flicker on this call
  PlantU32(Flicker() + 8, 0);
  PlantU32(Flicker() + 4, 1);
  PlantFloat(Flicker(), 0.625f);
  PlantU32(kStateCache + 60, 1);
  g::SetRenderState(device_, g::rs::kDepthEnable, 1);
  ASSERT_EQ(mesh::PrepareScreenQuadEffect(), 1u);
  const uint32_t texture_a = TextureA(), texture_b = TextureB(), surface_b = SurfaceB();
  g::SetRenderTarget(device_, 0, back_buffer_);  // the scene's target on entry
  PlantViewport(kData, 0, 0, 64, 32, 0.0f, 1.0f);
  g::SetViewport(device_, kData);
  const auto count = [](uint32_t resource) {
    const uint32_t n = g::AddRef(resource);
    g::Release(resource);
    return n - 1;
  };
  const uint32_t target_count = count(back_buffer_);
  g::GetDepthStencilSurface(device_, kOut);
  const uint32_t depth = ReadU32(kOut);
  ASSERT_NE(depth, 0u);
  g::Release(depth);
  const uint32_t depth_count = count(depth);
  g::DeviceLog(device_)->Clear();
  mesh::CompositeGlowEntry();

  using K = g::CommandKind;
  ASSERT_EQ(Order(),
            (std::vector<K>{K::kClear, K::kDraw, K::kDraw, K::kResolve, K::kDraw, K::kDraw}));
  EXPECT_EQ(Log().clears[0].render_targets[0], surface_b);
  EXPECT_EQ(Log().clears[0].depth_stencil, 0u);
  EXPECT_EQ(Log().clears[0].flags, 15u);
  EXPECT_EQ(Log().clears[0].depth, 1.0f);
  EXPECT_EQ(Log().resolves[0].source, surface_b);
  EXPECT_EQ(Log().resolves[0].destination, texture_b);
  const float* t = mesh::kGlowTaps;
  const float taps[2][4][2] = {{{t[7], t[6]}, {t[5], t[6]}, {t[7], t[4]}, {t[5], t[4]}},
                               {{t[3], 0}, {t[2], 0}, {0, t[1]}, {0, t[0]}}};
  g::LogReplay replay(Log());
  for (uint32_t d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    const bool composite = d >= 2;
    EXPECT_EQ(Log().draws[d].primitive, g::primitive::kTriangleStrip);
    EXPECT_EQ(Log().draws[d].start, composite ? 4u : 0u);
    EXPECT_EQ(Log().draws[d].count, 4u);
    const g::DrawInputs& in = replay.At(d);
    const g::BoundState& s = in.state;
    EXPECT_EQ(s.vertex_shader, kVertexShader);
    EXPECT_EQ(s.pixel_shader, kPixelShader);
    EXPECT_EQ(s.declaration, kDeclaration);
    EXPECT_EQ(s.streams[0].buffer, ReadU32(effect_ + 60));
    EXPECT_EQ(s.streams[0].stride, 24u);
    EXPECT_EQ(s.render_targets[0], composite ? back_buffer_ : surface_b);
    EXPECT_EQ(s.depth_stencil, composite ? depth : 0u);
    EXPECT_EQ(s.render_states[g::rs::kDepthEnable / 4], 0u);
    EXPECT_EQ(s.render_states[g::rs::kDepthWriteEnable / 4], 0u);
    EXPECT_EQ(s.render_states[g::rs::kAlphaTestEnable / 4], 0u);
    EXPECT_EQ(s.render_states[g::rs::kAlphaBlendEnable / 4], 1u);
    EXPECT_EQ(s.render_states[g::rs::kSourceBlend / 4], composite ? 6u : 1u);
    EXPECT_EQ(s.render_states[g::rs::kDestinationBlend / 4], 1u);
    for (uint32_t n = 0; n < 4; ++n) {
      EXPECT_EQ(s.textures[n], composite ? texture_b : texture_a) << n;
      EXPECT_EQ((s.fetch[n][0] >> 10) & 7, 2u) << n;
      EXPECT_EQ((s.fetch[n][0] >> 13) & 7, 2u) << n;
    }
    for (uint32_t i = 0; i < 4; ++i)
      EXPECT_EQ(in.Constant(g::ShaderBank::kVertex, i),
                Floats(taps[d % 2][i][0], taps[d % 2][i][1], 0, 0))
          << i;
    EXPECT_EQ(in.Constant(g::ShaderBank::kVertex, 4), Floats(1, 1, 1, composite ? 0.625f : 1));
    EXPECT_EQ(in.Constant(g::ShaderBank::kVertex, 5),
              Floats(0, mesh::kGlowSmoothing, 1, mesh::kGlowConstantC4));
    EXPECT_EQ(in.Constant(g::ShaderBank::kPixel, 0),
              Floats(mesh::kGlowSmoothing, mesh::kGlowSmoothing, mesh::kGlowSmoothing, 1));
    EXPECT_EQ(in.Constant(g::ShaderBank::kPixel, 1), Floats(0, 0, 0, 1));
  }
  for (uint32_t n = 0; n < 4; ++n) {
    EXPECT_EQ(g::GetTexture(device_, n), 0u) << n;
    EXPECT_EQ(ReadU32(kStageCache + 36 * n + 32), 0u) << n;
  }
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kDepthEnable), 1u);
  EXPECT_EQ(ReadU32(kStateCache + 60), 1u);
  EXPECT_EQ(g::DeviceBoundState(device_)->viewport, (g::Viewport{0, 0, 64, 32, 0.0f, 1.0f}));
  EXPECT_EQ(g::DeviceBoundState(device_)->render_targets[0], SurfaceA());
  EXPECT_EQ(g::DeviceBoundState(device_)->depth_stencil, depth);
  EXPECT_EQ(count(depth), depth_count);
  g::SetRenderTarget(device_, 0, back_buffer_);
  EXPECT_EQ(count(back_buffer_), target_count);
  EXPECT_FALSE(PartAInUse());
  EXPECT_FALSE(PartBInUse());
}

// Without an effect every entry returns at once (the preparation answers 0), and a destruction
// after creation leaves the word 0.
TEST_F(ScreenQuadEffectTest, WithoutAnEffectTheEntriesReturn) {
  PlantU32(kEffectCell, 0);
  EXPECT_EQ(mesh::PrepareScreenQuadEffect(), 0u);
  mesh::PresentGlowCapture();
  mesh::CompositeGlowEntry();
  mesh::DestroyGlowEffect();
  EXPECT_TRUE(Log().order.empty());
  EXPECT_FALSE(PartAInUse());
  PlantU32(kEffectCell, effect_);
  mesh::DestroyGlowEffect();
  EXPECT_EQ(ReadU32(kEffectCell), 0u);
  mesh::CreateGlowEffect();
  EXPECT_NE(ReadU32(kEffectCell), 0u);
}

}  // namespace
