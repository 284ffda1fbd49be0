// Making a view current: the viewport from its rectangle, the view and projection matrices and
// the inverse transform from its camera, the mirrored camera's cull mode, and the surface passes
// that lock the frame's render target.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/graphics/textures.h>

#include "engine/transform/transform_api.h"
#include "motion/camera/camera_api.h"
#include "render/context/context_api.h"
#include "render/context/context_records.h"
#include "render/core/core_api.h"
#include "render/passes/passes_api.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace g = vdk::graphics;
namespace context = tavo::render::context;
namespace core = tavo::render::core;

constexpr uint32_t kDevicePointer = 0x829A45D0;
constexpr uint32_t kScratchBase = 0x38000000;  // the graphics fixture's committed scratch
constexpr uint32_t kViewTable = 0x82B7D080;   // 16 group words
constexpr uint32_t kViewBusy = 0x82B7D0C0;
constexpr uint32_t kFrameTarget = 0x82B82048;  // the device globals' frame render target
constexpr uint32_t kCullWord = 0x82AABD0C;     // the render-state cache's cull mode
// The view and projection matrices where the shader constant uploads read them; the inverse
// camera transform, whose place no description gives, where the render context keeps it.
constexpr uint32_t kViewMatrix = 0x82B27EC8;
constexpr uint32_t kProjection = 0x82B27F08;
const uint32_t kViewInverse = context::kCurrentViewInverse.address();

constexpr uint32_t kGroup = kScratchBase + 0x2000;  // 192 bytes
constexpr uint32_t kView = kScratchBase + 0x2100;   // 116 bytes
constexpr uint32_t kCamera = kScratchBase + 0x2200;  // 220 bytes
constexpr uint32_t kCell = kScratchBase + 0x2300;
constexpr uint32_t kCopy = kScratchBase + 0x2400;
constexpr uint32_t kFlag = kScratchBase + 0x2500;
constexpr uint32_t kExpected = kScratchBase + 0x2600;
constexpr uint32_t kViewportOut = kScratchBase + 0x2700;
constexpr int16_t kViewId = 2 * 16 + 5;  // group 2, slot 5

class ViewCameraTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    device_ = CreateDevice();
    PlantU32(kDevicePointer, device_);
    RegisterDouble(tavo::render::passes::kFlushImmediateBatch, [this] {
      flush_saw_.push_back(ReadU32(kViewMatrix));
    });
    for (uint32_t i = 0; i < 192; i += 4)
      PlantU32(kGroup + i, 0);
    for (uint32_t i = 0; i < 116; i += 4)
      PlantU32(kView + i, 0);
    PlantU32(kViewTable + 4 * 2, kGroup);
    PlantU32(kGroup + 96 + 4 * 5, kView);
    PlantRect(0, 719, 0, 1279);
    PlantU32(kView + 104, kCell);
    PlantU32(kCell, kCamera);
    PlantCamera(/*mirrored=*/false);
  }

  // The view's pixel rectangle: vertical start and end, horizontal start and end (inclusive).
  void PlantRect(int32_t top, int32_t bottom, int32_t left, int32_t right) {
    PlantU32(kView + 32, static_cast<uint32_t>(top));
    PlantU32(kView + 36, static_cast<uint32_t>(bottom));
    PlantU32(kView + 40, static_cast<uint32_t>(left));
    PlantU32(kView + 44, static_cast<uint32_t>(right));
  }

  // A general transform (kind 0) with the matrix elements 1 + i / 4, scales 2 and 3, depth range
  // 1 to 101, and the mirror byte at +216.
  void PlantCamera(bool mirrored) {
    for (uint32_t i = 0; i < 220; i += 4)
      PlantU32(kCamera + i, 0);
    PlantU32(kCamera + 4, 0);
    for (uint32_t i = 0; i < 16; ++i)
      PlantFloat(kCamera + 8 + 4 * i, 1.0f + static_cast<float>(i) / 4.0f);
    PlantFloat(kCamera + 8 + 4 * 15, 1.0f);
    PlantFloat(kCamera + 96, 1.0f);    // near
    PlantFloat(kCamera + 100, 101.0f);  // far
    PlantFloat(kCamera + 132, 2.0f);   // horizontal projection scale
    PlantFloat(kCamera + 136, 3.0f);   // vertical
    PlantU8(kCamera + 216, mirrored ? 1 : 0);
  }

  float CameraElement(int i) { return ReadFloat(kCamera + 8 + 4 * static_cast<uint32_t>(i)); }
  uint32_t DeviceCull() { return g::GetRenderState(device_, g::rs::kCullMode); }

  uint32_t device_ = 0;
  std::vector<uint32_t> flush_saw_;
};

TEST_F(ViewCameraTest, TheViewportIsTheRectangleWithItsEndsIncluded) {
  struct Case {
    int32_t top, bottom, left, right;
    uint32_t x, y, width, height;
  };
  const Case cases[] = {
      {0, 719, 0, 1279, 0, 0, 1280, 720},
      {360, 719, 640, 1279, 640, 360, 640, 360},
      {10, 10, 20, 20, 20, 10, 1, 1},
      // Forged rectangles: the sizes wrap at 32 bits.
      {-1, 0x7FFFFFFF, INT32_MIN, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0u, 0x80000001u},
      {5, 4, 9, 8, 9, 5, 0, 0},
  };
  for (const Case& c : cases) {
    PlantRect(c.top, c.bottom, c.left, c.right);
    context::ApplyRenderViewport(vdk::GuestPtr<core::RenderView>(kView));
    g::GetViewport(device_, kViewportOut);
    EXPECT_EQ(ReadU32(kViewportOut + 0), c.x);
    EXPECT_EQ(ReadU32(kViewportOut + 4), c.y);
    EXPECT_EQ(ReadU32(kViewportOut + 8), c.width);
    EXPECT_EQ(ReadU32(kViewportOut + 12), c.height);
    EXPECT_EQ(ReadFloat(kViewportOut + 16), 0.0f);
    EXPECT_EQ(ReadFloat(kViewportOut + 20), 1.0f);
  }
}

TEST_F(ViewCameraTest, NoViewLeavesTheViewportAsItWas) {
  PlantRect(10, 29, 20, 59);
  context::ApplyRenderViewport(vdk::GuestPtr<core::RenderView>(kView));
  context::ApplyRenderViewport(vdk::GuestPtr<core::RenderView>(0));
  g::GetViewport(device_, kViewportOut);
  EXPECT_EQ(ReadU32(kViewportOut + 0), 20u);
  EXPECT_EQ(ReadU32(kViewportOut + 4), 10u);
  EXPECT_EQ(ReadU32(kViewportOut + 8), 40u);
  EXPECT_EQ(ReadU32(kViewportOut + 12), 20u);
}

TEST_F(ViewCameraTest, ActivationSetsTheViewportAndTheCameraAfterTheFlush) {
  PlantRect(0, 359, 0, 639);
  PlantU32(kViewMatrix, 0x12345678);
  EXPECT_EQ(core::kActivateRenderView(0, kViewId, kCopy, kFlag), 1u);
  ASSERT_EQ(flush_saw_.size(), 1u);
  EXPECT_EQ(flush_saw_[0], 0x12345678u) << "the queued geometry is drawn with the old view";
  g::GetViewport(device_, kViewportOut);
  EXPECT_EQ(ReadU32(kViewportOut + 8), 640u);
  EXPECT_EQ(ReadU32(kViewportOut + 12), 360u);
  // The view matrix: the camera matrix with its first column negated, the fourth column 0, 0, 0, 1.
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(ReadFloat(kViewMatrix + 16 * row), -CameraElement(4 * row)) << row;
    EXPECT_EQ(ReadFloat(kViewMatrix + 16 * row + 4), CameraElement(4 * row + 1)) << row;
    EXPECT_EQ(ReadFloat(kViewMatrix + 16 * row + 8), CameraElement(4 * row + 2)) << row;
    EXPECT_EQ(ReadFloat(kViewMatrix + 16 * row + 12), row == 3 ? 1.0f : 0.0f) << row;
  }
  // The inverse camera transform, as the transform library computes it.
  tavo::engine::transform::kInvertTransform(
      tavo::engine::transform::TransformPtr(kExpected),
      tavo::engine::transform::TransformPtr(kCamera + 4));
  for (uint32_t i = 0; i < 84; i += 4)
    EXPECT_EQ(ReadU32(kViewInverse + i), ReadU32(kExpected + i)) << i;
  EXPECT_EQ(ReadFloat(kProjection + 0), 2.0f);
  EXPECT_EQ(ReadU32(kViewBusy), 0u);
}

TEST_F(ViewCameraTest, TheProjectionIsTheLeftHandedPerspectiveOfTheDepthRange) {
  for (uint32_t i = 0; i < 64; i += 4)
    PlantU32(kProjection + i, 0x7F7F7F7F);
  EXPECT_EQ(context::BuildProjectionMatrix(core::CameraPtr(kCamera)), 1u);
  for (uint32_t e = 0; e < 16; ++e) {
    float expected = 0.0f;
    if (e == 0) expected = 2.0f;
    if (e == 5) expected = 3.0f;
    if (e == 10) expected = 101.0f / 100.0f;  // far / (far - near)
    if (e == 11) expected = 1.0f;
    if (e == 14) expected = -(1.0f * (101.0f / 100.0f));
    EXPECT_EQ(ReadFloat(kProjection + 4 * e), expected) << e;
  }
  EXPECT_NEAR(ReadFloat(kProjection + 40), 1.01f, 1e-6f);
  EXPECT_NEAR(ReadFloat(kProjection + 56), -1.01f, 1e-6f);
}

TEST_F(ViewCameraTest, TheProjectionDepthTermsOfOtherRanges) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float near_distance, far_distance, q, depth_offset;
  };
  const Case cases[] = {
      {2.0f, 10.0f, 1.25f, -2.5f},  // 10 / 8, and -(2 x 1.25)
      {0.5f, 4.5f, 1.125f, -0.5625f},
      // q is the quotient of the difference rounded to single: 1 - 3 x 2^-26 rounds to 1 - 2^-24,
      // so q is 1 + 2^-23 (an unrounded difference gives 1); likewise 4096 - 0.3.
      {0x1.8p-25f, 1.0f, 0x1.000002p+0f, -0x1.800004p-25f},
      {0x1.333334p-2f, 4096.0f, 0x1.0004cep+0f, -0x1.3338f8p-2f},
      {3.0f, 3.0f, inf, -inf},  // an empty range
      {nan, 10.0f, nan, nan},
      {1.0f, nan, nan, nan},
  };
  for (const Case& c : cases) {
    for (uint32_t i = 0; i < 64; i += 4)
      PlantU32(kProjection + i, 0x7F7F7F7F);
    PlantFloat(kCamera + 96, c.near_distance);
    PlantFloat(kCamera + 100, c.far_distance);
    EXPECT_EQ(context::BuildProjectionMatrix(core::CameraPtr(kCamera)), 1u);
    const float q = ReadFloat(kProjection + 40);
    const float offset = ReadFloat(kProjection + 56);
    if (std::isnan(c.q)) {
      EXPECT_TRUE(std::isnan(q)) << c.near_distance << " " << c.far_distance;
      EXPECT_TRUE(std::isnan(offset)) << c.near_distance << " " << c.far_distance;
    } else {
      EXPECT_EQ(q, c.q) << c.near_distance << " " << c.far_distance;
      EXPECT_EQ(offset, c.depth_offset) << c.near_distance << " " << c.far_distance;
    }
    for (const uint32_t e : {1u, 2u, 3u, 4u, 6u, 7u, 8u, 9u, 12u, 13u, 15u})
      EXPECT_EQ(ReadU32(kProjection + 4 * e), 0u) << e;
    EXPECT_EQ(ReadFloat(kProjection + 44), 1.0f);
  }
}

TEST_F(ViewCameraTest, AMirroredCameraKeepsItsColumnAndSetsTheCullModeOnlyWhenItDiffers) {
  PlantCamera(/*mirrored=*/true);
  PlantU32(kCullWord, 0);
  g::SetRenderState(device_, g::rs::kCullMode, 0);
  context::SetViewFromCamera(core::CameraPtr(kCamera));
  EXPECT_EQ(ReadFloat(kViewMatrix), CameraElement(0));
  EXPECT_EQ(ReadFloat(kViewMatrix + 48), CameraElement(12));
  EXPECT_EQ(DeviceCull(), 6u);
  EXPECT_EQ(ReadU32(kCullWord), 6u);
  // The cache says 6 already: the device is not told again.
  g::SetRenderState(device_, g::rs::kCullMode, 2);
  context::SetViewFromCamera(core::CameraPtr(kCamera));
  EXPECT_EQ(DeviceCull(), 2u);
  // An unmirrored camera negates the column again and leaves the cull mode alone.
  PlantCamera(/*mirrored=*/false);
  context::SetViewFromCamera(core::CameraPtr(kCamera));
  EXPECT_EQ(ReadFloat(kViewMatrix), -CameraElement(0));
  EXPECT_EQ(ReadU32(kCullWord), 6u);
  EXPECT_EQ(DeviceCull(), 2u);
}

TEST_F(ViewCameraTest, AViewWithoutACameraSetsOnlyTheViewport) {
  PlantU32(kViewMatrix, 0x12345678);
  PlantU32(kCell, 0);
  context::SetViewFromCamera(core::CameraPtr(0));
  PlantU32(kView + 104, 0);  // no cell at all
  EXPECT_EQ(core::kActivateRenderView(0, kViewId, kCopy, kFlag), 1u);
  EXPECT_EQ(flush_saw_.size(), 2u);
  EXPECT_EQ(ReadU32(kViewMatrix), 0x12345678u);
  g::GetViewport(device_, kViewportOut);
  EXPECT_EQ(ReadU32(kViewportOut + 8), 1280u);
}

TEST_F(ViewCameraTest, ASurfacePassLocksTheFrameTargetUntilItsUnlock) {
  const uint32_t target = g::CreateRenderTarget(64, 32, kArgb8, 0, 0);
  ASSERT_NE(target, 0u);
  PlantU32(kFrameTarget, target);
  PlantU32(kView + 96, 0);
  PlantU32(kView + 100, 0xFFFFFFFF);
  PlantU32(kCopy + 112, 0xEEEEEEEE);
  EXPECT_EQ(core::LockRenderViewSurface(kViewId, kCopy, kFlag), 1u);
  EXPECT_EQ(ReadU32(kFlag), 1u);
  EXPECT_EQ(ReadU32(kCopy + 112), 0xEEEEEEEEu) << "the copy holds 112 bytes";
  const uint32_t bits = ReadU32(kView + 96);
  EXPECT_NE(bits, 0u);
  EXPECT_EQ(ReadU32(kView + 100), 64u * 4);
  EXPECT_EQ(ReadU32(kCopy + 96), bits);
  EXPECT_EQ(ReadU32(kCopy + 100), 64u * 4);
  EXPECT_EQ(ReadU32(kView + 112), 1u);   // drawing
  EXPECT_EQ(ReadU32(kGroup + 160), 1u);  // active
  EXPECT_EQ(ReadU32(kViewBusy), 0u);
  EXPECT_EQ(core::UnlockRenderViewSurface(kViewId), 1u);
  EXPECT_EQ(ReadU32(kView + 112), 0u);
  EXPECT_EQ(ReadU32(kGroup + 160), 0u);
  // Unlocked: a second pass locks again.
  EXPECT_EQ(core::LockRenderViewSurface(kViewId, kCopy, kFlag), 1u);
  EXPECT_EQ(core::UnlockRenderViewSurface(kViewId), 1u);
}

TEST_F(ViewCameraTest, ASurfaceThatDoesNotLockGivesNoPass) {
  PlantU32(kFrameTarget, 0);
  PlantU32(kView + 96, 0);
  PlantU32(kView + 100, 0xFFFFFFFF);
  PlantU32(kFlag, 7);
  EXPECT_EQ(core::LockRenderViewSurface(kViewId, kCopy, kFlag), 0u);
  EXPECT_EQ(ReadU32(kFlag), 0u);
  EXPECT_EQ(ReadU32(kCopy + 100), 0xFFFFFFFFu);  // the view as it was
  EXPECT_EQ(ReadU32(kView + 112), 0u);
  EXPECT_EQ(ReadU32(kGroup + 160), 0u);
  EXPECT_EQ(ReadU32(kViewBusy), 0u);
  // A missing view writes nothing.
  PlantU32(kFlag, 7);
  EXPECT_EQ(core::LockRenderViewSurface(kViewId + 1, kCopy, kFlag), 0u);
  EXPECT_EQ(ReadU32(kFlag), 7u);
  EXPECT_EQ(core::UnlockRenderViewSurface(kViewId + 1), 0u);
}

}  // namespace

namespace {

// The counter word the per-object render effect clears: 16 bits after the render alpha, the
// current camera and the render alpha around it kept.
TEST_F(ViewCameraTest, ClearingTheCounterWordKeepsItsNeighbours) {
  constexpr uint32_t kContextPointer = 0x82C42194;
  constexpr uint32_t kContext = 0x39000000;
  Commit(kContext, 0x60000);
  PlantU32(kContextPointer, kContext);
  PlantU32(kContext + 0x5A648, kCamera);
  PlantU32(kContext + 0x5A6CC, 0x3F800000);
  PlantU32(kContext + 0x5A6D0, 0xABCDEF12);
  tavo::motion::camera::kClearRenderContextWord();
  EXPECT_EQ(ReadU32(kContext + 0x5A6D0), 0x0000EF12u);
  EXPECT_EQ(ReadU32(kContext + 0x5A648), kCamera);
  EXPECT_EQ(ReadU32(kContext + 0x5A6CC), 0x3F800000u);
}

}  // namespace
