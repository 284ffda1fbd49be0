// The surface target of the mirror views: made on the first bind at the back buffer's size in the
// next tiles, bound with the frame's depth surface and cleared, resolved into its texture with the
// frame's targets bound again, its texture on the four samplers for the surface's drawing; and
// the window surfaces' override texture word.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/graphics/textures.h>

#include "render/geometry/geometry_api.h"
#include "render/resources/device_objects/surface_target_api.h"
#include "runtime/graphics_fixture.h"

namespace tavo::render::resources::test {
namespace {

namespace g = vdk::graphics;

constexpr uint32_t kDeviceCell = 0x829A45D0;
constexpr uint32_t kFrameSurface = 0x82B82040 + 8;  // the render device globals' back buffer
constexpr uint32_t kTileCursor = 0x82B82040 + 12;
constexpr uint32_t kFrameDepth = 0x82B82080;         // the frame surface globals' depth surface
constexpr uint32_t kTargetCell = 0x82B82400 + 16;    // the render object words' surface target
constexpr uint32_t kOverrideCell = 0x82B82400 + 20;
constexpr uint32_t kDescription = 0x38000300;

class SurfaceTargetTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
  }
  void MakeDevice(uint32_t width, uint32_t height) {
    device_ = CreateDevice(width, height);
    PlantU32(kDeviceCell, device_);
    ASSERT_EQ(g::GetBackBuffer(device_, 0, 0, kOut), 0u);
    back_buffer_ = ReadU32(kOut);
    PlantU32(kFrameSurface, back_buffer_);
    vdk::guest::StackLocal<g::SurfaceParameters> parameters;
    depth_ = g::CreateDepthStencilSurface(width, height, 0x2D200196, 0, parameters.address());
    PlantU32(kFrameDepth, depth_);
    PlantU32(kTileCursor, 1440);
  }
  const g::BoundState& Bound() { return *g::DeviceBoundState(device_); }

  uint32_t device_ = 0, back_buffer_ = 0, depth_ = 0;
};

TEST_F(SurfaceTargetTest, TheFirstBindMakesTheTargetAtTheBackBuffersSizeAndClearsItWhole) {
  struct Case {
    uint32_t width, height, tiles;  // 4 x 80 x columns x rows / 5120
  };
  for (const Case& c : {Case{1280, 720, 720}, Case{640, 360, 184}}) {
    SCOPED_TRACE(c.width);
    PlantU32(kTargetCell, 0);
    MakeDevice(c.width, c.height);
    BeginSurfaceTarget();
    const uint32_t target = ReadU32(kTargetCell);
    ASSERT_NE(target, 0u);
    const uint32_t surface = ReadU32(target + 76);
    const uint32_t texture = ReadU32(target + 80);
    ASSERT_EQ(g::GetSurfaceDesc(surface, kDescription), 0u);
    EXPECT_EQ(ReadU32(kDescription + 24), c.width);
    EXPECT_EQ(ReadU32(kDescription + 28), c.height);
    EXPECT_EQ(ReadU32(kDescription), kArgb8);
    ASSERT_EQ(g::GetLevelDesc(texture, 0, kDescription), 0u);
    EXPECT_EQ(ReadU32(kDescription + 24), c.width);
    EXPECT_EQ(ReadU32(kDescription + 28), c.height);
    EXPECT_EQ(ReadU32(kTileCursor), 1440u + c.tiles);
    EXPECT_EQ(Bound().render_targets[0], surface);
    EXPECT_EQ(Bound().depth_stencil, depth_);
    const g::FrameLog& log = *g::DeviceLog(device_);
    ASSERT_EQ(log.clears.size(), 1u);
    EXPECT_EQ(log.clears[0].flags, g::clear::kAll);
    EXPECT_EQ(log.clears[0].color, 0u);
    EXPECT_EQ(log.clears[0].depth, 1.0f);
    EXPECT_EQ(log.clears[0].stencil, 0u);
    EXPECT_EQ(log.clears[0].render_targets[0], surface);
    // The next mirror draws into the same target; no more tiles are taken.
    BeginSurfaceTarget();
    EXPECT_EQ(ReadU32(kTargetCell), target);
    EXPECT_EQ(ReadU32(kTileCursor), 1440u + c.tiles);
  }
}

TEST_F(SurfaceTargetTest, TheResolveFillsTheTextureAndBindsTheFramesTargetsAgain) {
  MakeDevice(1280, 720);
  BeginSurfaceTarget();
  const uint32_t target = ReadU32(kTargetCell);
  ResolveSurfaceTarget();
  const g::FrameLog& log = *g::DeviceLog(device_);
  ASSERT_EQ(log.resolves.size(), 1u);
  EXPECT_EQ(log.resolves[0].destination, ReadU32(target + 80));
  EXPECT_EQ(Bound().render_targets[0], back_buffer_);
  EXPECT_EQ(Bound().depth_stencil, depth_);
}

TEST_F(SurfaceTargetTest, TheSurfacesDrawSamplesTheTargetOnFourClampedLinearSamplers) {
  MakeDevice(1280, 720);
  BeginSurfaceTarget();
  const uint32_t texture = ReadU32(ReadU32(kTargetCell) + 80);
  PrepareSurfaceTargetDraw();
  for (uint32_t s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(Bound().textures[s], texture);
    EXPECT_EQ(g::GetSamplerState(device_, s, g::ss::kAddressU), 2u);
    EXPECT_EQ(g::GetSamplerState(device_, s, g::ss::kAddressV), 2u);
    EXPECT_EQ(g::GetSamplerState(device_, s, g::ss::kMagFilter), 1u);
    EXPECT_EQ(g::GetSamplerState(device_, s, g::ss::kMinFilter), 1u);
  }
  EXPECT_EQ(Bound().textures[4], 0u);
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kDepthEnable), 1u);
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kAlphaBlendEnable), 0u);
}

// Without a device, or before any mirror bound it, no step touches anything.
TEST_F(SurfaceTargetTest, WithoutADeviceOrATargetTheStepsDoNothing) {
  PlantU32(kTargetCell, 0);
  PlantU32(kDeviceCell, 0);
  BeginSurfaceTarget();
  EXPECT_EQ(ReadU32(kTargetCell), 0u);
  MakeDevice(1280, 720);
  ResolveSurfaceTarget();
  PrepareSurfaceTargetDraw();
  const g::FrameLog& log = *g::DeviceLog(device_);
  EXPECT_TRUE(log.resolves.empty());
  EXPECT_EQ(Bound().textures[0], 0u);
  EXPECT_EQ(ReadU32(kTargetCell), 0u);
}

TEST_F(SurfaceTargetTest, TheOverrideTextureIsTheRendererWordsTexture) {
  for (uint32_t word : {0u, 0x40123000u}) {
    PlantU32(kOverrideCell, word);
    EXPECT_EQ(geometry::GetStageOverrideTexture(), word);
  }
}

}  // namespace
}  // namespace tavo::render::resources::test
