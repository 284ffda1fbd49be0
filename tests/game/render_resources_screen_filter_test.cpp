// The screen filter: its settings blocks by kind, a filtered frame (the scene sent into scratch
// surface A, resolved into texture A and drawn back as one screen quad), the states the draw sets
// only where the caches differ, its shader constants, its destructors and the entry points while
// there is no filter.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/heap/allocation.h>

#include "render/resources/device_objects_api.h"
#include "runtime/graphics_fixture.h"

namespace tavo::render::resources::test {
namespace {

namespace g = vdk::graphics;

constexpr uint32_t kDeviceCell = 0x829A45D0;
constexpr uint32_t kFrameSurface = 0x82B82040 + 8;
constexpr uint32_t kScratchCell = 0x82B82400 + 8;
constexpr uint32_t kInstance = 0x82B385DC;
constexpr uint32_t kShaders = 0x82CDEF00;  // vertex shader, pixel shader, declaration
constexpr uint32_t kGrowth = 0x8200538C;
constexpr uint32_t kLimit = 0x82009390;
constexpr uint32_t kStateCache = 0x82AABCD8;
constexpr uint32_t kSrcBlend = kStateCache + 0, kDestBlend = kStateCache + 4;
constexpr uint32_t kAlphaTest = kStateCache + 8, kAlphaBlend = kStateCache + 12;
constexpr uint32_t kCull = kStateCache + 52, kDepthWrite = kStateCache + 56;
constexpr uint32_t kDepthTest = kStateCache + 60, kVertexShaderCache = kStateCache + 64;
constexpr uint32_t kPixelShaderCache = kStateCache + 68, kDeclarationCache = kStateCache + 72;
constexpr uint32_t kStageCache = 0x82AABB70;  // 36-byte blocks: address U +24, V +28, texture +32
// The filter: three 24-byte slots (reserved, constant, amount), the quad, the scene texture.
constexpr uint32_t kConstantSlot = 24, kAmountSlot = 48, kQuad = 72, kSceneTexture = 76;
// The scratch set's texture A, surface A, texture C and part A's in-use byte.
constexpr uint32_t kSetTextureA = 4, kSetSurfaceA = 12, kSetTextureC = 28, kSetPartA = 32;
constexpr uint32_t kSettings = 0x38001000;

constexpr uint32_t kVertexShader = 0x5F000010, kPixelShader = 0x5F000020;
constexpr uint32_t kDeclaration = 0x5F000030;

uint32_t Stage(uint32_t n) { return kStageCache + 36 * n; }

class ScreenFilterTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    device_ = CreateDevice();
    PlantU32(kDeviceCell, device_);
    ASSERT_EQ(g::GetBackBuffer(device_, 0, 0, kOut), 0u);
    PlantU32(kFrameSurface, ReadU32(kOut));  // the set releases this reference
    CreateScratchBuffers();
    set_ = ReadU32(kScratchCell);
    ASSERT_NE(set_, 0u);
    CreateScreenFilter();
    filter_ = ReadU32(kInstance);
    ASSERT_NE(filter_, 0u);
    PlantU32(kShaders, kVertexShader);
    PlantU32(kShaders + 4, kPixelShader);
    PlantU32(kShaders + 8, kDeclaration);
    PlantFloat(kGrowth, 2.0f);
    PlantFloat(kLimit, 5.0f);
  }
  void TearDown() override {
    for (uint32_t n = 0; n < 4; ++n) g::SetTexture(device_, n, 0, 0);
    DestroyScreenFilter();
    DestroyScratchBuffers();
    GraphicsTest::TearDown();
  }

  void PlantSettings(uint32_t kind, uint32_t enabled, float w, float x, float y, float z) {
    PlantU32(kSettings, kind);
    PlantU32(kSettings + 4, enabled);
    PlantFloat(kSettings + 8, w);
    PlantFloat(kSettings + 12, x);
    PlantFloat(kSettings + 16, y);
    PlantFloat(kSettings + 20, z);
  }
  void PlantSlot(uint32_t slot, uint32_t kind, uint32_t enabled, float first) {
    PlantU32(filter_ + slot, kind);
    PlantU32(filter_ + slot + 4, enabled);
    PlantFloat(filter_ + slot + 8, first);
  }
  float Amount() { return ReadFloat(filter_ + kAmountSlot + 8); }

  // The caches as the draw would leave them (or, with matching false, every one different).
  void PlantCaches(bool matching, uint32_t scene) {
    PlantU32(kSrcBlend, matching ? 1 : 4);
    PlantU32(kDestBlend, matching ? 0 : 5);
    PlantU32(kAlphaBlend, matching ? 0 : 1);
    PlantU32(kCull, matching ? 0 : 2);
    PlantU32(kDepthTest, matching ? 0 : 1);
    PlantU32(kAlphaTest, 0);
    PlantU32(kDepthWrite, 0);
    for (uint32_t n = 0; n < 4; ++n) {
      PlantU32(Stage(n) + 24, matching ? 2 : 0);
      PlantU32(Stage(n) + 28, matching ? 2 : 0);
      PlantU32(Stage(n) + 32, matching ? scene : 0);
    }
  }
  // Device states that differ from what the draw wants, so a state it sets shows.
  void PlantDeviceStates() {
    g::SetRenderState(device_, g::rs::kSourceBlend, 5);
    g::SetRenderState(device_, g::rs::kDestinationBlend, 6);
    g::SetRenderState(device_, g::rs::kAlphaBlendEnable, 1);
    g::SetRenderState(device_, g::rs::kCullMode, 6);
    g::SetRenderState(device_, g::rs::kDepthEnable, 1);
    g::SetRenderState(device_, g::rs::kDepthWriteEnable, 1);
    g::SetRenderState(device_, g::rs::kAlphaTestEnable, 1);
    for (uint32_t n = 0; n < 4; ++n) {
      g::SetSamplerState(device_, n, g::ss::kAddressU, 1);
      g::SetSamplerState(device_, n, g::ss::kAddressV, 1);
    }
  }
  uint32_t Render(uint32_t code) { return g::GetRenderState(device_, code); }
  float VertexConstant(uint32_t r, uint32_t k) {
    return ReadFloat(device_ + 1920 + 16 * r + 4 * k);
  }
  float PixelConstant(uint32_t r, uint32_t k) {
    return ReadFloat(device_ + 6016 + 16 * r + 4 * k);
  }

  uint32_t device_ = 0;
  uint32_t set_ = 0;
  uint32_t filter_ = 0;
};

TEST_F(ScreenFilterTest, SettingsBlocksReplaceTheConstantGrowTheAmountToItsLimitOrSwitchOff) {
  // Kind 2 on a fresh filter: 0 times the factor.
  PlantSettings(2, 1, 9.0f, 9.0f, 9.0f, 9.0f);
  kConfigureScreenFilter(kSettings);
  EXPECT_EQ(Amount(), 0.0f);
  EXPECT_EQ(ReadU32(filter_ + kAmountSlot + 4), 0u);  // nothing but the amount changes
  // Kind 2 doubles the amount and never leaves it above the limit of 5.
  PlantFloat(filter_ + kAmountSlot + 8, 1.5f);
  for (const float expected : {3.0f, 5.0f, 5.0f}) {
    kConfigureScreenFilter(kSettings);
    EXPECT_EQ(Amount(), expected);
  }
  // Kind 1 copies the whole block into the constant slot.
  PlantSettings(1, 1, 0.25f, 0.5f, 0.75f, 2.0f);
  kConfigureScreenFilter(kSettings);
  for (uint32_t offset = 0; offset < 24; offset += 4)
    EXPECT_EQ(ReadU32(filter_ + kConstantSlot + offset), ReadU32(kSettings + offset)) << offset;
  // Any other kind switches the three slots off and keeps their values.
  for (const uint32_t kind : {0u, 3u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(kind);
    PlantSlot(0, 7, 1, 6.0f);
    PlantSlot(kConstantSlot, 1, 1, 0.25f);
    PlantSlot(kAmountSlot, 2, 1, 4.0f);
    PlantSettings(kind, 1, 9.0f, 9.0f, 9.0f, 9.0f);
    kConfigureScreenFilter(kSettings);
    for (const uint32_t slot : {0u, kConstantSlot, kAmountSlot}) {
      EXPECT_EQ(ReadU32(filter_ + slot), 0u) << slot;
      EXPECT_EQ(ReadU32(filter_ + slot + 4), 0u) << slot;
    }
    EXPECT_EQ(ReadFloat(filter_ + 8), 6.0f);
    EXPECT_EQ(ReadFloat(filter_ + kConstantSlot + 8), 0.25f);
    EXPECT_EQ(Amount(), 4.0f);
  }
  // An enabled kind-1 block after a reset works again.
  PlantSettings(1, 1, 0.25f, 0.5f, 0.75f, 2.0f);
  kConfigureScreenFilter(kSettings);
  EXPECT_EQ(ReadU32(filter_ + kConstantSlot + 4), 1u);
}

TEST_F(ScreenFilterTest, AFilteredFrameDrawsTheSceneOfSurfaceAThroughTextureA) {
  const uint32_t target = g::CreateRenderTarget(320, 200, kArgb8, 0, 0);
  ASSERT_NE(target, 0u);
  g::SetRenderTarget(device_, 0, target);
  // Part A lent to another user: the begin takes it over.
  AcquireScratchBufferA(0, 0);
  PlantU32(filter_ + kSceneTexture, 0xDDDDDDDD);
  BeginScreenFilter();
  const uint32_t texture_a = ReadU32(set_ + kSetTextureA);
  EXPECT_EQ(ReadU32(filter_ + kSceneTexture), texture_a);
  EXPECT_EQ(ReadU8(set_ + kSetPartA), 1u);
  const g::FrameLog* log = g::DeviceLog(device_);
  ASSERT_NE(log, nullptr);
  ASSERT_EQ(log->clears.size(), 1u);
  EXPECT_EQ(log->clears[0].flags, 0x3Fu);
  EXPECT_EQ(log->clears[0].depth, 1.0f);
  EXPECT_EQ(log->clears[0].render_targets[0], ReadU32(set_ + kSetSurfaceA));
  ResolveScreenFilter();
  ASSERT_EQ(log->resolves.size(), 1u);
  EXPECT_EQ(log->resolves[0].destination, texture_a);
  EXPECT_EQ(log->resolves[0].source, ReadU32(set_ + kSetSurfaceA));
  EXPECT_EQ(log->resolves[0].flags, 0u);
  EXPECT_EQ(log->resolves[0].level, 0u);
  EXPECT_EQ(log->resolves[0].slice, 0u);
  PlantCaches(false, 0);
  DrawScreenFilter();
  ASSERT_EQ(log->clears.size(), 2u);
  EXPECT_EQ(log->clears[1].flags, 0x1Fu);
  EXPECT_EQ(log->clears[1].render_targets[0], target);  // the resolve put the target back
  ASSERT_EQ(log->draws.size(), 1u);
  EXPECT_EQ(log->draws[0].kind, g::DrawKind::kVertices);
  EXPECT_EQ(log->draws[0].primitive, 6u);
  EXPECT_EQ(log->draws[0].start, 0u);
  EXPECT_EQ(log->draws[0].count, 4u);
  const g::BoundState& drawn = log->base_state;
  EXPECT_EQ(drawn.vertex_shader, kVertexShader);
  EXPECT_EQ(drawn.pixel_shader, kPixelShader);
  EXPECT_EQ(drawn.declaration, kDeclaration);
  EXPECT_EQ(drawn.streams[0].buffer, ReadU32(filter_ + kQuad));
  EXPECT_EQ(drawn.streams[0].stride, 24u);
  for (uint32_t n = 0; n < 4; ++n) EXPECT_EQ(drawn.textures[n], texture_a) << n;
  EXPECT_EQ(drawn.render_targets[0], target);
  EXPECT_EQ(ReadU8(set_ + kSetPartA), 0u);  // the draw frees part A
  g::SetRenderTarget(device_, 0, 0);
  g::Release(target);
}

TEST_F(ScreenFilterTest, TheDrawSetsEachCachedStateThatDiffersAndLeavesTheCachesCurrent) {
  const uint32_t scene = ReadU32(set_ + kSetTextureC);  // a texture of the device
  PlantU32(filter_ + kSceneTexture, scene);
  PlantDeviceStates();
  PlantCaches(false, 0);
  AcquireScratchBufferA(0, 0);
  DrawScreenFilter();
  EXPECT_EQ(Render(g::rs::kSourceBlend), 1u);
  EXPECT_EQ(Render(g::rs::kDestinationBlend), 0u);
  EXPECT_EQ(Render(g::rs::kAlphaBlendEnable), 0u);
  EXPECT_EQ(Render(g::rs::kCullMode), 0u);
  EXPECT_EQ(Render(g::rs::kDepthWriteEnable), 0u);
  EXPECT_EQ(Render(g::rs::kAlphaTestEnable), 0u);
  EXPECT_EQ(Render(g::rs::kDepthEnable), 1u);  // switched off for the draw, then restored
  const g::FrameLog* log = g::DeviceLog(device_);
  ASSERT_EQ(log->draws.size(), 1u);
  EXPECT_EQ(log->base_state.render_states[g::rs::kDepthEnable / 4], 0u);
  for (uint32_t n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(g::GetSamplerState(device_, n, g::ss::kAddressU), 2u);
    EXPECT_EQ(g::GetSamplerState(device_, n, g::ss::kAddressV), 2u);
    EXPECT_EQ(log->base_state.textures[n], scene);
    EXPECT_EQ(g::GetTexture(device_, n), 0u);  // unbound after the draw
    EXPECT_EQ(ReadU32(Stage(n) + 24), 2u);
    EXPECT_EQ(ReadU32(Stage(n) + 28), 2u);
    EXPECT_EQ(ReadU32(Stage(n) + 32), 0u);
  }
  const uint32_t expected_cache[][2] = {
      {kSrcBlend, 1},    {kDestBlend, 0},          {kAlphaBlend, 0},
      {kCull, 0},        {kDepthWrite, 0},         {kAlphaTest, 0},
      {kDepthTest, 1},   {kVertexShaderCache, kVertexShader},
      {kPixelShaderCache, kPixelShader}, {kDeclarationCache, kDeclaration}};
  for (const auto& [cell, value] : expected_cache)
    EXPECT_EQ(ReadU32(cell), value) << std::hex << cell;
  EXPECT_EQ(ReadU8(set_ + kSetPartA), 0u);
}

TEST_F(ScreenFilterTest, TheDrawSkipsEveryCachedStateTheCachesAlreadyHold) {
  const uint32_t scene = ReadU32(set_ + kSetTextureC);  // a texture of the device
  PlantU32(filter_ + kSceneTexture, scene);
  PlantDeviceStates();
  PlantCaches(true, scene);
  DrawScreenFilter();
  // Skipped: the device keeps what it had.
  EXPECT_EQ(Render(g::rs::kSourceBlend), 5u);
  EXPECT_EQ(Render(g::rs::kDestinationBlend), 6u);
  EXPECT_EQ(Render(g::rs::kAlphaBlendEnable), 1u);
  EXPECT_EQ(Render(g::rs::kCullMode), 6u);
  EXPECT_EQ(Render(g::rs::kDepthEnable), 1u);  // the cache said off: neither switched nor restored
  const g::FrameLog* log = g::DeviceLog(device_);
  ASSERT_EQ(log->draws.size(), 1u);
  EXPECT_EQ(log->base_state.render_states[g::rs::kDepthEnable / 4], 1u);
  for (uint32_t n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(g::GetSamplerState(device_, n, g::ss::kAddressU), 1u);
    EXPECT_EQ(g::GetSamplerState(device_, n, g::ss::kAddressV), 1u);
    EXPECT_EQ(log->base_state.textures[n], 0u);  // the cache held the scene: not bound again
    EXPECT_EQ(ReadU32(Stage(n) + 32), 0u);       // the unbind still runs
  }
  // Set every time: depth writing and alpha testing.
  EXPECT_EQ(Render(g::rs::kDepthWriteEnable), 0u);
  EXPECT_EQ(Render(g::rs::kAlphaTestEnable), 0u);
}

TEST_F(ScreenFilterTest, TheShaderConstantsCarryTheFilterTermAndTheConstantSlot) {
  struct Case {
    uint32_t amount_enabled;
    float amount;
    float t;  // (amount + 1) x 0.5 when enabled, else 0
    uint32_t constant_enabled;
    float pixel[4];
  };
  const Case cases[] = {
      {0, 3.0f, 0.0f, 0, {0.0f, 0.0f, 0.0f, 1.0f}},
      {1, 3.0f, 2.0f, 1, {0.5f, 0.75f, 2.0f, 0.25f}},  // the slot's w, x, y, z as x, y, z, w
      {1, 0.0f, 0.5f, 0, {0.0f, 0.0f, 0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    PlantCaches(false, 0);
    PlantSlot(kAmountSlot, 2, c.amount_enabled, c.amount);
    // A kind-1 block, enabled or not, stored as it is.
    PlantSettings(1, c.constant_enabled, 0.25f, 0.5f, 0.75f, 2.0f);
    ConfigureScreenFilter(kSettings);
    DrawScreenFilter();
    const float t = c.t;
    const float vertex[6][4] = {{0, 0, 0, 0},
                                {0, -t, 0, 0},
                                {t * 1.5f, 0.5f * t, 0, 0},
                                {t * -1.5f, 0.5f * t, 0, 0},
                                {1, 1, 1, 1},
                                {0, 0.5f, 1, 2}};
    for (uint32_t r = 0; r < 6; ++r) {
      for (uint32_t k = 0; k < 4; ++k)
        EXPECT_EQ(VertexConstant(r, k), vertex[r][k]) << r << " " << k;
    }
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(PixelConstant(1, k), c.pixel[k]) << k;
  }
}

// Pixel constant 1 is written into the device record and marked changed: the draw uploads it.
TEST_F(ScreenFilterTest, TheDrawUploadsPixelConstantOne) {
  PlantCaches(false, 0);
  DrawScreenFilter();  // the neutral constant first
  PlantSettings(1, 1, 0.25f, 0.5f, 0.75f, 2.0f);
  ConfigureScreenFilter(kSettings);
  DrawScreenFilter();
  const g::FrameLog* log = g::DeviceLog(device_);
  ASSERT_EQ(log->draws.size(), 2u);
  bool uploaded = false;
  for (uint32_t i = log->draws[0].uploads_end; i < log->draws[1].uploads_end; ++i) {
    const g::ConstantUpload& u = log->uploads[i];
    if (u.bank != g::ShaderBank::kPixel || u.first > 1 || u.first + u.count <= 1) continue;
    const uint32_t at = u.bits + 4 * (1 - u.first);
    EXPECT_EQ(log->constant_bits[at], 0x3F000000u);      // 0.5
    EXPECT_EQ(log->constant_bits[at + 3], 0x3E800000u);  // 0.25
    uploaded = true;
  }
  EXPECT_TRUE(uploaded);
}

TEST_F(ScreenFilterTest, WithoutAFilterTheEntryPointsDoNothing) {
  DestroyScreenFilter();
  ASSERT_EQ(ReadU32(kInstance), 0u);
  AcquireScratchBufferA(0, 0);
  PlantSettings(1, 1, 0.25f, 0.5f, 0.75f, 2.0f);
  BeginScreenFilter();
  ResolveScreenFilter();
  DrawScreenFilter();
  ConfigureScreenFilter(kSettings);
  kConfigureScreenFilter(kSettings);
  const g::FrameLog* log = g::DeviceLog(device_);
  ASSERT_NE(log, nullptr);
  EXPECT_TRUE(log->clears.empty());
  EXPECT_TRUE(log->resolves.empty());
  EXPECT_TRUE(log->draws.empty());
  EXPECT_EQ(ReadU8(set_ + kSetPartA), 1u);  // nobody took part A over or freed it
}

TEST_F(ScreenFilterTest, TheDeletingDestructorReleasesTheQuadAndFreesOnlyWithFlagBitZero) {
  const uint32_t quad = ReadU32(filter_ + kQuad);
  g::AddRef(quad);
  PlantU32(kInstance, 0);
  EXPECT_EQ(DeleteScreenFilter(vdk::GuestPtr<ScreenFilter>(filter_), 0), filter_);
  EXPECT_EQ(g::Release(quad), 0u);
  EXPECT_EQ(vdk::crt::MemSize(filter_), 80u);  // kept
  // A constructed filter again, then deleted with bit 0: the storage goes.
  EXPECT_EQ(ConstructScreenFilter(vdk::GuestPtr<ScreenFilter>(filter_)), filter_);
  EXPECT_NE(ReadU32(filter_ + kQuad), 0u);
  EXPECT_EQ(DeleteScreenFilter(vdk::GuestPtr<ScreenFilter>(filter_), 1), filter_);
  EXPECT_EQ(vdk::crt::MemSize(filter_), 0u);
}

}  // namespace
}  // namespace tavo::render::resources::test
