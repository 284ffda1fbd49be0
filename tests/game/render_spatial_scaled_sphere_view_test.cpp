// A sphere carried into a view's camera space by a transform: the radius takes the transform's
// scale for the kinds that keep one, and the code is that of the camera-space sphere (near, far
// with its fade, the side planes).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/spatial/spatial_api.h"
#include "support/guest_test.h"

namespace tavo::render::spatial {
namespace {

constexpr uint32_t kView = 0x82600000, kCell = 0x82600100, kCamera = 0x82600200;
constexpr uint32_t kPlacement = 0x82600400, kCentre = 0x82600500;
constexpr uint32_t kFar = 0x82B3CC80, kFade = 0x8283DDA0;

class ScaledSphereViewTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantU32(kView + 0x68, kCell);
    PlantU32(kCell, kCamera);
    PlantFloat(kCamera + 0x60, 1.0f);  // near distance
    // Side planes x <= 10, -x <= 10, y <= 10, -y <= 10.
    const uint32_t planes[4][4] = {{0x9C, 0xA0, 0xA4, 0x98},
                                   {0x8C, 0x90, 0x94, 0xA8},
                                   {0xAC, 0xB0, 0xB4, 0xB8},
                                   {0xBC, 0xC0, 0xC4, 0xC8}};
    const float normals[4][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int p = 0; p < 4; ++p) {
      for (int k = 0; k < 3; ++k) PlantFloat(kCamera + planes[p][k], normals[p][k]);
      PlantFloat(kCamera + planes[p][3], 10.0f);
    }
    PlantFloat(kFar, 0.0f);
  }
  // A transform of the kind: diagonal s (kinds 1 and 2: 1) and the translation (0, 0, 50).
  void Placement(uint32_t kind, float s) {
    PlantU32(kPlacement, kind);
    for (int i = 0; i < 16; ++i) PlantFloat(kPlacement + 4 + 4 * i, i % 5 == 0 ? s : 0.0f);
    PlantFloat(kPlacement + 4 + 60, 1.0f);
    PlantFloat(kPlacement + 4 + 56, 50.0f);
    for (int i = 0; i < 3; ++i) PlantFloat(kPlacement + 68 + 4 * i, s);
    PlantFloat(kPlacement + 80, 1.0f);
  }
  uint32_t Classify(float radius) {
    return kClassifyScaledSphereInView(ViewPtr(kView), Vec3Ptr(kCentre), 0,
                                       TransformPtr(kPlacement), TransformPtr(0), 0, radius);
  }
};

TEST_F(ScaledSphereViewTest, AScaleKeepingKindScalesTheRadius) {
  PlantFloat(kCentre, 4.0f);  // x 8 after a scale of 2: inside x <= 10 by 2
  Placement(3, 2.0f);
  EXPECT_EQ(Classify(1.25f), 0x7Eu);  // 2.5 reaches past the plane's inner side
  EXPECT_EQ(Classify(0.75f), 0x7Fu);  // 1.5 does not
  EXPECT_EQ(ReadFloat(kFade), 1.0f);
  Placement(2, 1.0f);                  // a translation: x 4, the radius as it is
  EXPECT_EQ(Classify(6.5f), 0x7Eu);
  EXPECT_EQ(Classify(5.5f), 0x7Fu);
}

TEST_F(ScaledSphereViewTest, TheCameraSpaceSphereCodes) {
  const ViewPtr view(kView);
  EXPECT_EQ(ClassifyCameraSpaceSphere(view, 0, 0, -1, 0, 1), 0u);          // before the near
  EXPECT_EQ(ClassifyCameraSpaceSphere(view, 0, 0, 2, 0, 1), 0x6Fu);         // touching it
  EXPECT_EQ(ClassifyCameraSpaceSphere(view, 11.5f, 0, 50, 0, 1), 0u);       // past x <= 10
  EXPECT_EQ(ClassifyCameraSpaceSphere(view, 99, 99, -99, 0x3F, 1), 0x7Fu);  // nothing tested
}

}  // namespace
}  // namespace tavo::render::spatial
