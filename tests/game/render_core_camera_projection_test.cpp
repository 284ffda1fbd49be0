// Camera projection for a view: the screen centre of every kind, the perspective kind's scales,
// divisors and side planes against the steps worked by hand, the branch at the reference shape,
// and the binding of cameras to views (the current camera, a camera already held, missing views).
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/core/cameras/camera_records.h"
#include "render/core/core_api.h"
#include "support/guest_test.h"

namespace tavo::render::core {
namespace {

// Literal layout. Group header: +8/+12 pixel factors. View: +8 height, +12 width, +56 inner top,
// +60 bottom, +64 left, +68 right, +88/+92 origin, +104 camera cell. Camera: +0 kind, +88/+92
// fovX/fovY, +104 focalX, +108/+112 divisors, +120/+124 centre, +132/+136 scales, +140 planes
// (right, left, top, bottom: normal x, y, z, distance). Render context: +0x5A648 current camera.
constexpr uint32_t kGroup = 0x82600000, kView = 0x82600100, kCamera = 0x82600200;
constexpr uint32_t kOther = 0x82600400, kCell = 0x82600600, kOut = 0x82600700;
constexpr uint32_t kContext = 0x82700000, kContextPointer = 0x82C42194;
constexpr uint32_t kCurrent = kContext + 0x5A648;
constexpr uint32_t kSentinel = 0x7FC0DEAD;

class CameraProjectionTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005390, 0.0f);
    PlantU32(kContextPointer, kContext);
    PlantFloat(kGroup + 8, 1.0f);
    PlantFloat(kGroup + 12, 1.0f);
    PlantView(1280, 720, 0, 0, {0, 719, 0, 1279});
    PlantU32(kView + 104, kCell);
    PlantCamera(kCamera, 103, 1.2f, 0.9f);
    RegisterDouble(kCopyRenderViewGroup, [this](int16_t group, uint32_t out) -> uint32_t {
      ++group_copies_;
      if (group != 2) return 0;
      for (uint32_t i = 0; i < 96; i += 4)
        PlantU32(out + i, ReadU32(kGroup + i));
      return 1;
    });
    RegisterDouble(kCopyRenderView,
                   [this](int16_t /*ignored*/, int16_t id, uint32_t out) -> uint32_t {
                     ++view_copies_;
                     if (id != 37) return 0;
                     for (uint32_t i = 0; i < 112; i += 4)
                       PlantU32(out + i, ReadU32(kView + i));
                     return 1;
                   });
  }
  void PlantView(uint32_t width, uint32_t height, int32_t x, int32_t y,
                 std::vector<int32_t> inner) {
    PlantU32(kView + 8, height);
    PlantU32(kView + 12, width);
    for (uint32_t i = 0; i < 4; ++i)
      PlantU32(kView + 56 + 4 * i, static_cast<uint32_t>(inner[i]));
    PlantU32(kView + 88, static_cast<uint32_t>(x));
    PlantU32(kView + 92, static_cast<uint32_t>(y));
  }
  void PlantCamera(uint32_t at, uint32_t kind, float fov_x, float fov_y) {
    for (uint32_t i = 0; i < 220; i += 4)
      PlantU32(at + i, kSentinel);
    PlantU32(at, kind);
    PlantFloat(at + 88, fov_x);
    PlantFloat(at + 92, fov_y);
  }
  void Compute() {
    ComputeViewProjection(vdk::GuestPtr<RenderViewGroupHeader>(kGroup),
                          vdk::GuestPtr<RenderView>(kView), CameraPtr(kCamera));
  }
  std::vector<float> Plane(uint32_t side) const {
    const uint32_t at = kCamera + 140 + 16 * side;
    return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8), ReadFloat(at + 12)};
  }
  int group_copies_ = 0, view_copies_ = 0;
};

// The steps of the perspective projection, written out one rounding at a time.
struct Expected {
  float scale_x, scale_y, focal, div_x, div_y;
  std::vector<float> planes[4];
};
float Cot(float angle) {
  return static_cast<float>(1.0 / std::tan(double{angle * 0.5f}));
}
std::vector<float> PlaneOf(float e, float d, int axis, bool negate) {
  const float len = std::sqrt(static_cast<float>(std::fma(double{e}, double{e}, double{d * d})));
  const float inv = 1.0f / len;
  const float along = negate ? -(d * inv) : d * inv;
  return {axis == 0 ? along : 0.0f, axis == 1 ? along : 0.0f, -e * inv, 0.0f};
}

TEST_F(CameraProjectionTest, EveryKindGetsTheScreenCentreOnly100To102StopThere) {
  for (uint32_t kind : {100u, 101u, 102u}) {
    PlantCamera(kCamera, kind, 1.2f, 0.9f);
    PlantView(1281, 721, 10, -4, {0, 719, 0, 1279});
    Compute();
    EXPECT_EQ(ReadFloat(kCamera + 120), 1281.0f * 0.5f + 10.0f) << kind;
    EXPECT_EQ(ReadFloat(kCamera + 124), 721.0f * 0.5f - 4.0f) << kind;
    for (uint32_t at = 104; at < 120; at += 4)
      EXPECT_EQ(ReadU32(kCamera + at), kSentinel) << kind << " +" << at;
    for (uint32_t at = 132; at < 220; at += 4)
      EXPECT_EQ(ReadU32(kCamera + at), kSentinel) << kind << " +" << at;
  }
}

TEST_F(CameraProjectionTest, PerspectiveAtTheReferenceShapeTakesTheSecondBranch) {
  // 720 / 1280 is the reference ratio exactly: the horizontal scale is the plain cotangent.
  Compute();
  const float fov_x = 1.2f, fov_y = 0.9f, q = 0.5625f;
  const float cot_x = Cot(fov_x), cot_y = Cot(fov_y);
  const float scale_y = static_cast<float>(double{cot_y / q} * double{kReferenceInverseAspect});
  const float focal = ((1280.0f * 1.0f) * 0.5f) * cot_x;
  EXPECT_EQ(ReadFloat(kCamera + 132), cot_x);
  EXPECT_EQ(ReadFloat(kCamera + 136), scale_y);
  EXPECT_EQ(ReadFloat(kCamera + 104), focal);
  EXPECT_EQ(ReadFloat(kCamera + 108), -1.0f);
  EXPECT_EQ(ReadFloat(kCamera + 112), -(720.0f / ((focal * 2.0f) / scale_y)));
  EXPECT_EQ(ReadFloat(kCamera + 120), 640.0f);
  EXPECT_EQ(ReadFloat(kCamera + 124), 360.0f);
  // cx = 640, cy = 360; the horizontal angle is fovX / 2, the vertical one widened by q / ref.
  const float dx = 640.0f / static_cast<float>(std::tan(double{fov_x * 0.5f}));
  const float ay = ((fov_y * q) * kWideViewFactor) * 0.5f;
  const float dy = 360.0f / static_cast<float>(std::tan(double{ay}));
  EXPECT_EQ(Plane(kPlaneRight), PlaneOf(639.0f, dx, 0, true));
  EXPECT_EQ(Plane(kPlaneLeft), PlaneOf(640.0f, dx, 0, false));
  EXPECT_EQ(Plane(kPlaneTop), PlaneOf(360.0f, dy, 1, false));
  EXPECT_EQ(Plane(kPlaneBottom), PlaneOf(359.0f, dy, 1, true));
  // The view's centre lies inside: (0, 0, -1) is on the positive side of all four planes.
  for (uint32_t side = 0; side < 4; ++side)
    EXPECT_GT(-Plane(side)[2], 0.0f) << side;
}

TEST_F(CameraProjectionTest, AWideViewWidensTheHorizontalAngle) {
  PlantView(1280, 480, 0, 0, {0, 479, 0, 1279});
  PlantFloat(kGroup + 12, 1.0f);
  Compute();
  const float fov_x = 1.2f, fov_y = 0.9f, q = 480.0f / 1280.0f;
  const float scale_x = (Cot(fov_x) * q) * kWideViewFactor;
  EXPECT_EQ(ReadFloat(kCamera + 132), scale_x);
  EXPECT_EQ(ReadFloat(kCamera + 136), Cot(fov_y));
  const float ax = ((fov_x / q) * kReferenceInverseAspect) * 0.5f;
  const float dx = 640.0f / static_cast<float>(std::tan(double{ax}));
  const float dy = 240.0f / static_cast<float>(std::tan(double{fov_y * 0.5f}));
  EXPECT_EQ(Plane(kPlaneRight), PlaneOf(639.0f, dx, 0, true));
  EXPECT_EQ(Plane(kPlaneBottom), PlaneOf(239.0f, dy, 1, true));
}

TEST_F(CameraProjectionTest, OddSizesHalveDownwardsForThePlanesAndTheInnerRectangleBoundsThem) {
  // 1281 wide from x 100: cx = 100 + 640; the inner rectangle 200..1000 gives the edge offsets.
  // 722 high keeps the view narrower than the reference.
  PlantView(1281, 722, 100, 0, {10, 700, 200, 1000});
  Compute();
  EXPECT_EQ(ReadFloat(kCamera + 120), 1281.0f * 0.5f + 100.0f);
  const float q = (722.0f * 1.0f) / (1281.0f * 1.0f);
  ASSERT_FALSE(q < kReferenceInverseAspect);
  const float dx = 640.0f / static_cast<float>(std::tan(double{1.2f * 0.5f}));
  EXPECT_EQ(Plane(kPlaneRight), PlaneOf(1000.0f - 740.0f, dx, 0, true));
  EXPECT_EQ(Plane(kPlaneLeft), PlaneOf(740.0f - 200.0f, dx, 0, false));
}

TEST_F(CameraProjectionTest, ApplyMakesTheCameraCurrentAndAZeroCameraReusesIt) {
  kApplyCameraToView(2, 37, CameraPtr(kCamera));
  EXPECT_EQ(ReadU32(kCurrent), kCamera);
  EXPECT_EQ(ReadFloat(kCamera + 120), 640.0f);
  PlantU32(kCamera + 120, kSentinel);
  kApplyCameraToView(2, 37, CameraPtr(0));
  EXPECT_EQ(ReadU32(kCurrent), kCamera);
  EXPECT_EQ(ReadFloat(kCamera + 120), 640.0f);  // computed again
  EXPECT_EQ(CurrentCameraOf().address(), kCamera);
}

TEST_F(CameraProjectionTest, MissingGroupsAndViewsChangeNothing) {
  PlantU32(kCurrent, kOther);
  PlantU32(kCell, kOther);
  PlantU32(kOut, kSentinel);
  // A missing group stops the apply; a missing view stops all three.
  kApplyCameraToView(3, 37, CameraPtr(kCamera));
  for (int16_t id : {36, -1, 0x7FFF}) {
    kApplyCameraToView(2, id, CameraPtr(kCamera));
    kSetRenderViewCamera(2, id, CameraPtr(kCamera));
    kGetRenderViewCamera(2, id, vdk::GuestPtr<vdk::be_ptr<Camera>>(kOut));
  }
  EXPECT_EQ(ReadU32(kCurrent), kOther);
  EXPECT_EQ(ReadU32(kCell), kOther);
  EXPECT_EQ(ReadU32(kOut), kSentinel);
  EXPECT_EQ(ReadU32(kCamera + 120), kSentinel);
}

TEST_F(CameraProjectionTest, SetStoresAndAppliesOnlyANewCamera) {
  PlantU32(kCell, kOther);
  kSetRenderViewCamera(2, 37, CameraPtr(kCamera));
  EXPECT_EQ(ReadU32(kCell), kCamera);
  EXPECT_EQ(ReadU32(kCurrent), kCamera);
  EXPECT_EQ(ReadFloat(kCamera + 120), 640.0f);
  const int groups = group_copies_;
  PlantU32(kCamera + 120, kSentinel);
  kSetRenderViewCamera(2, 37, CameraPtr(kCamera));  // already held: nothing recomputed
  EXPECT_EQ(ReadU32(kCamera + 120), kSentinel);
  EXPECT_EQ(group_copies_, groups);

  kGetRenderViewCamera(99, 37, vdk::GuestPtr<vdk::be_ptr<Camera>>(kOut));  // the group is ignored
  EXPECT_EQ(ReadU32(kOut), kCamera);
}

}  // namespace
}  // namespace tavo::render::core
