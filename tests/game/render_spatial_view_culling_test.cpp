// View-volume culling: the view-test block from an identity and a translated camera, the box and
// sphere tests against a view of near distance 1, far distance 100 and a fade band of 16, with
// four side planes at x = 10, x = -10, y = 10 and y = -10 (thresholds 10), and the settings.
#include <cstdint>

#include <gtest/gtest.h>

#include "render/spatial/spatial_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace tavo::render::spatial {
namespace {

// Literal layout: view +104 camera cell; camera +4 transform (+8 matrix, +56 translation row),
// +96 near, planes (normal, threshold): second +156/+152, first +140/+168, third +172/+184,
// fourth +188/+200. Block at 0x82B3CC38: position, backward, fourth, third, first, second normal,
// far at 0x82B3CC80. Fade band 0x8283DD98, reciprocal 0x8283DD9C, factor 0x8283DDA0.
constexpr uint32_t kView = 0x82600000, kCell = 0x82600100, kCamera = 0x82600200;
constexpr uint32_t kMin = 0x82600400, kMax = 0x82600410, kCentre = 0x82600420;
constexpr uint32_t kObjectTransform = 0x82600500;
constexpr uint32_t kBlock = 0x82B3CC38, kFar = 0x82B3CC80;
constexpr uint32_t kBand = 0x8283DD98, kReciprocal = 0x8283DD9C, kFade = 0x8283DDA0;
constexpr uint32_t kCurrentSceneTransform = 0x82C44A70;

class ViewCullingTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantU32(kView + 104, kCell);
    PlantU32(kCell, kCamera);
    PlantTransform(kCamera + 4, 1, 1.0f, 0, 0, 0);
    PlantFloat(kCamera + 96, 1.0f);
    PlantPlane(156, 152, 1, 0);   // second: x <= 10
    PlantPlane(140, 168, -1, 0);  // first: x >= -10
    PlantPlane(172, 184, 0, 1);   // third: y <= 10
    PlantPlane(188, 200, 0, -1);  // fourth: y >= -10
    kUpdateViewCullingState(ViewPtr(kView), 100.0f);
    kSetDistanceScale(16.0f);
    PlantFloat(kFade, 0.25f);
  }
  void PlantPlane(uint32_t normal, uint32_t threshold, float x, float y) {
    PlantVector(kCamera + normal, x, y, 0.0f);
    PlantFloat(kCamera + threshold, 10.0f);
  }
  void PlantVector(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
  // A transform of the kind with diagonal d and translation (tx, ty, tz); the trailing floats d.
  void PlantTransform(uint32_t at, uint32_t kind, float d, float tx, float ty, float tz) {
    PlantU32(at, kind);
    for (uint32_t i = 0; i < 16; ++i)
      PlantFloat(at + 4 + 4 * i, i % 5 == 0 ? d : 0.0f);
    PlantVector(at + 4 + 48, tx, ty, tz);
    PlantFloat(at + 4 + 60, 1.0f);
    for (uint32_t i = 0; i < 4; ++i)
      PlantFloat(at + 68 + 4 * i, d);
  }
  uint32_t Box(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t flags) {
    PlantVector(kMin, x0, y0, z0);
    PlantVector(kMax, x1, y1, z1);
    return kClassifyAgainstViewVolume(ViewPtr(kView), Vec3Ptr(kMin), Vec3Ptr(kMax), flags);
  }
  uint32_t Sphere(float x, float y, float z, float r, uint32_t flags,
                  uint32_t transform = kObjectTransform) {
    PlantVector(kCentre, x, y, z);
    return kClassifySphereAgainstViewVolume(ViewPtr(kView), Vec3Ptr(kCentre), 0,
                                            TransformPtr(transform), flags, r);
  }
};

TEST_F(ViewCullingTest, BlockFromIdentityAndTranslatedCameras) {
  const float identity[19] = {0, 0, 0, 0, 0, -1, 0, -1, 0, 0, 1, 0, -1, 0, 0, 1, 0, 0, 100};
  for (uint32_t i = 0; i < 19; ++i)
    EXPECT_EQ(ReadFloat(kBlock + 4 * i), identity[i]) << i;

  // World to camera adds (0, 0, -10): the camera stands at (0, 0, 10).
  PlantTransform(kCamera + 4, 2, 1.0f, 0, 0, -10);
  kUpdateViewCullingState(ViewPtr(kView), 0.0f);
  EXPECT_EQ(ReadFloat(kBlock + 8), 10.0f);
  EXPECT_EQ(ReadFloat(kBlock + 20), -1.0f);
  EXPECT_EQ(ReadFloat(kFar), 0.0f);
  EXPECT_EQ(Box(-1, -1, 15, 1, 1, 16, 0), 0x7Fu);  // depths 5 to 6
  EXPECT_EQ(Box(-1, -1, 5, 1, 1, 6, 0), 0u);       // behind the camera
}

TEST_F(ViewCullingTest, ACameraThatKeepsAScaleTrapsAndIsUsedWithoutIt) {
  tavo::test::LogCapture capture;
  PlantTransform(kCamera + 4, 3, 2.0f, 0, 0, 0);
  kUpdateViewCullingState(ViewPtr(kView), 50.0f);
  EXPECT_TRUE(capture.Contains("tw/td trap hit (type 22)"));
  EXPECT_EQ(ReadFloat(kBlock + 20), -1.0f);  // unit backward axis: the scale is dropped
  EXPECT_EQ(ReadFloat(kFar), 50.0f);
}

TEST_F(ViewCullingTest, BoxesAgainstTheVolume) {
  struct Case {
    const char* what;
    float lo[3], hi[3];
    uint32_t flags;
    uint32_t result;
    float fade;
  };
  const Case cases[] = {
      {"inside everything", {-1, -1, 5}, {1, 1, 6}, 0, 0x7F, 1.0f},
      {"greatest depth at the near distance", {-1, -1, 0}, {1, 1, 1}, 0, 0x6F, 1.0f},
      {"wholly nearer than the near distance", {-1, -1, 0}, {1, 1, 0.5f}, 0, 0, 0.25f},
      {"least depth at the near distance", {-1, -1, 1}, {1, 1, 2}, 0, 0x6F, 1.0f},
      {"least depth halfway into the band", {-1, -1, 92}, {1, 1, 95}, 0, 0x5F, 0.5f},
      {"least depth at the band's start", {-1, -1, 84}, {1, 1, 95}, 0, 0x7F, 1.0f},
      {"least depth at the far distance", {-1, -1, 100}, {1, 1, 101}, 0, 0x5F, 0.0f},
      {"beyond the far distance", {-1, -1, 101}, {1, 1, 102}, 0, 0, 0.25f},
      {"outside the second plane", {11, -1, 5}, {12, 1, 6}, 0, 0, 1.0f},
      {"on the second plane", {10, -1, 5}, {12, 1, 6}, 0, 0x7E, 1.0f},
      {"straddling the second plane", {9, -1, 5}, {11, 1, 6}, 0, 0x7E, 1.0f},
      {"straddling the first plane", {-11, -1, 5}, {-9, 1, 6}, 0, 0x7D, 1.0f},
      {"straddling the third plane", {-1, 9, 5}, {1, 11, 6}, 0, 0x7B, 1.0f},
      {"straddling the fourth plane", {-1, -11, 5}, {1, -9, 6}, 0, 0x77, 1.0f},
      {"outside the fourth plane", {-1, -12, 5}, {1, -11, 6}, 0, 0, 1.0f},
      {"every bit given: nothing tested", {-1, -1, 200}, {1, 1, 300}, 0x7F, 0x7F, 1.0f},
      {"near proved by the parent", {-1, -1, 0}, {1, 1, 0.5f}, 0x10, 0x7F, 1.0f},
      {"far proved by the parent", {-1, -1, 200}, {1, 1, 300}, 0x20, 0x7F, 1.0f},
      {"planes proved, box in the band", {20, 20, 92}, {30, 30, 95}, 0x0F, 0x5F, 0.5f},
      {"other bits pass through", {-1, -1, 5}, {1, 1, 6}, 0x100, 0x17F, 1.0f},
  };
  for (const Case& c : cases) {
    PlantFloat(kFade, 0.25f);
    EXPECT_EQ(Box(c.lo[0], c.lo[1], c.lo[2], c.hi[0], c.hi[1], c.hi[2], c.flags), c.result)
        << c.what;
    EXPECT_EQ(ReadFloat(kFade), c.fade) << c.what;
  }
}

// A box's range along a plane normal sums its per-axis products as (z + y) + x: over the box
// below, the greatest value along the fourth plane's world normal (-0.764, 0.577, 0.407) is
// 0x4091E724 and the least along the third's (0.04, 0.637, -0.459) is 0xC08AB72D (summing from x
// gives one unit in the last place less, and more). With exactly those thresholds the box
// touches both planes: not culled, and inside neither.
TEST_F(ViewCullingTest, BoxRangeSumsFromZ) {
  PlantVector(kBlock + 24, -0.764f, 0.577f, 0.407f);
  PlantU32(kCamera + 200, 0x4091E724);
  PlantVector(kBlock + 36, 0.04f, 0.637f, -0.459f);
  PlantU32(kCamera + 184, 0xC08AB72D);
  EXPECT_EQ(Box(-1.185f, -2.617f, 5.298f, 1.118f, 2.306f, 5.709f, 0), 0x73u);
}

TEST_F(ViewCullingTest, WithoutAFarDistanceNothingFades) {
  kSetViewCullFloat(0.0f);
  EXPECT_EQ(kGetViewCullFloat(), 0.0f);
  EXPECT_EQ(Box(-1, -1, 1000, 1, 1, 1001, 0), 0x7Fu);
  EXPECT_EQ(ReadFloat(kFade), 1.0f);
  PlantFloat(kFade, 0.25f);
  PlantTransform(kObjectTransform, 1, 1.0f, 0, 0, 0);
  EXPECT_EQ(Sphere(0, 0, 5000, 1, 0), 0x7Fu);
  EXPECT_EQ(ReadFloat(kFade), 1.0f);
}

TEST_F(ViewCullingTest, SpheresAgainstTheVolume) {
  struct Case {
    const char* what;
    float centre[3], radius;
    uint32_t kind;
    float scale;
    uint32_t flags, result;
    float fade;
  };
  // Kind 5 with diagonal 2 doubles the centre but keeps the radius; kind 3 with scale 2 doubles
  // both. Centre (4, 0, 5) lands at (8, 0, 10): with radius 1.5 inside x <= 10 by more than the
  // radius, with radius 3 not.
  const Case cases[] = {
      {"inside everything", {0, 0, 10}, 1, 1, 1, 0, 0x7F, 1.0f},
      {"least depth halfway into the band", {0, 0, 93}, 1, 1, 1, 0, 0x5F, 0.5f},
      {"least depth at the far distance", {0, 0, 101}, 1, 1, 1, 0, 0x5F, 0.0f},
      {"beyond the far distance", {0, 0, 102}, 1, 1, 1, 0, 0, 0.0f},
      {"nearer than the near distance", {0, 0, -0.5f}, 0.25f, 1, 1, 0, 0, 0.25f},
      {"touching the near distance from in front", {0, 0, 0.5f}, 0.5f, 1, 1, 0, 0x6F, 1.0f},
      {"touching the near distance from beyond", {0, 0, 1.5f}, 0.5f, 1, 1, 0, 0x6F, 1.0f},
      {"outside the third plane", {0, 12, 10}, 1, 1, 1, 0, 0, 1.0f},
      {"touching the third plane from outside", {0, 11, 10}, 1, 1, 1, 0, 0x7B, 1.0f},
      {"general matrix keeps the radius", {4, 0, 5}, 1.5f, 5, 2, 0, 0x7F, 1.0f},
      {"uniform scale grows the radius", {4, 0, 5}, 1.5f, 3, 2, 0, 0x7E, 1.0f},
      {"kind 4 grows the radius", {4, 0, 5}, 1.5f, 4, 2, 0, 0x7E, 1.0f},
      {"kind 6 grows the radius", {4, 0, 5}, 1.5f, 6, 2, 0, 0x7E, 1.0f},
      {"kind 7 grows the radius", {4, 0, 5}, 1.5f, 7, 2, 0, 0x7E, 1.0f},
      {"every bit given", {0, 0, 500}, 1, 1, 1, 0x7F, 0x7F, 1.0f},
  };
  for (const Case& c : cases) {
    PlantFloat(kFade, 0.25f);
    PlantTransform(kObjectTransform, c.kind, c.scale, 0, 0, 0);
    EXPECT_EQ(Sphere(c.centre[0], c.centre[1], c.centre[2], c.radius, c.flags), c.result) << c.what;
    EXPECT_EQ(ReadFloat(kFade), c.fade) << c.what;
  }
}

// The side-plane distance is n.x*c.x rounded, then n.y*c.y and n.z*c.z added fused: with the
// third plane's normal (0.871, 0.793, 0) it is -7.981922149658203 (0xC0FF6BE8) at the centre
// (-5.993, -3.483, 10), one unit in the last place below the sum with n.y*c.y rounded first. A
// threshold of exactly that value and radius 0 leaves the sphere on the plane: not culled, and
// not inside it.
TEST_F(ViewCullingTest, SpherePlaneDistanceAddsFusedFromX) {
  PlantVector(kCamera + 172, 0.871f, 0.793f, 0.0f);
  PlantU32(kCamera + 184, 0xC0FF6BE8);
  PlantTransform(kObjectTransform, 1, 1.0f, 0, 0, 0);
  EXPECT_EQ(Sphere(-5.993f, -3.483f, 10.0f, 0.0f, 0), 0x7Bu);
}

// Far distance 100.3 and band 16.7, least depth 87.86 for both volumes: the box's excess is
// depth - (far - band), the sphere's (depth - far) + band; rounded apart, the two fade factors
// differ in the last places (0x3F3EB275 and 0x3F3EB271).
TEST_F(ViewCullingTest, BoxAndSphereFormTheirBandExcessDifferently) {
  kSetViewCullFloat(100.3f);
  kSetDistanceScale(16.7f);
  EXPECT_EQ(Box(-1, -1, 87.86f, 1, 1, 90, 0), 0x5Fu);
  EXPECT_EQ(ReadU32(kFade), 0x3F3EB275u);
  PlantTransform(kObjectTransform, 1, 1.0f, 0, 0, 0);
  EXPECT_EQ(Sphere(0, 0, 87.86f, 0, 0), 0x5Fu);
  EXPECT_EQ(ReadU32(kFade), 0x3F3EB271u);
}

TEST_F(ViewCullingTest, SphereInTheWalksCurrentSpace) {
  constexpr uint32_t kWalkTransform = 0x82600600;
  PlantTransform(kWalkTransform, 2, 1.0f, 0, 0, 200);  // carries the centre beyond the far end
  PlantU32(kCurrentSceneTransform, kWalkTransform);
  PlantVector(kCentre, 0, 0, 10);
  EXPECT_EQ(ClassifySphereInCurrentSpace(ViewPtr(kView), Vec3Ptr(kCentre), 0, 1.0f), 0u);
  EXPECT_EQ(ReadFloat(kFade), 0.0f);
}

TEST_F(ViewCullingTest, FadeSettings) {
  EXPECT_EQ(kGetDistanceScale(), 16.0f);
  EXPECT_EQ(ReadFloat(kReciprocal), 0.0625f);
  kSetDistanceScale(0.0f);  // keeps the reciprocal
  EXPECT_EQ(ReadFloat(kBand), 0.0f);
  EXPECT_EQ(ReadFloat(kReciprocal), 0.0625f);
  kSetDistanceScale(4.0f);
  EXPECT_EQ(ReadFloat(kReciprocal), 0.25f);
  EXPECT_EQ(kGetDistanceValue(), 0.25f);
  ResetDistanceValue();
  EXPECT_EQ(kGetDistanceValue(), 1.0f);
  kSetViewCullFloat(42.0f);
  EXPECT_EQ(ReadFloat(kFar), 42.0f);
}

}  // namespace
}  // namespace tavo::render::spatial
