// A displacement clipped against the distinct floor planes of the last query, and the comparator
// that orders the planes by how nearly they lie along the motion.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "motion/camera/resolution/resolution_api.h"
#include "motion_camera_resolution_fixture.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

constexpr uint32_t kOut = 0x82A03200 + 0x100;
constexpr uint32_t kExtra = 0x82A03200 + 0x120;
constexpr uint32_t kIndices = 0x82A03200 + 0x140;
constexpr uint32_t kSortReference = 0x82CDE000;

class ClipTest : public ResolutionTest {
 protected:
  void SetUp() override {
    ResolutionTest::SetUp();
    PlantFloat(kRecord + 24, 0.5f);
    SetCurrent({10, 20, 30});
  }
  V3 Clip(V3 d, int32_t count, uint32_t extra = 0) {
    PlantVector(kVector, d);
    PlantU32(kContactCountWord, static_cast<uint32_t>(count));
    camera::ClipMotionByGroundPlanes(kOut, kRecord, kVector, extra);
    return ReadVector(kOut);
  }
  static void ExpectNear(V3 got, V3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
  }
};

TEST_F(ClipTest, WithoutFloorsTheDisplacementIsKeptAndTheTransformMovesByIt) {
  PlantContacts({{.normal = {-1, 0, 0}}, {.normal = {0, 0, 1}, .kind = 99}});
  EXPECT_EQ(Clip({1, 2, -3}, 2), (V3{1, 2, -3}));
  EXPECT_EQ(CurrentT(), (V3{11, 22, 27}));
  EXPECT_EQ(ReadVector(kSortReference), (V3{1, 2, -3}));
}

TEST_F(ClipTest, ANearZeroDisplacementGivesZeroAndMovesNothingEvenWithAnExtraNormal) {
  PlantVector(kExtra, {0, 0, 1});
  EXPECT_EQ(Clip({kEps / 2, 0, -kEps / 2}, 0, kExtra), (V3{0, 0, 0}));
  EXPECT_EQ(CurrentT(), (V3{10, 20, 30}));
}

TEST_F(ClipTest, AFloorFacingTheMotionRemovesItsPartByWhatIsLeftAfterTheContact) {
  struct Case {
    float fraction;
    V3 want;
  };
  const Case cases[] = {
      {-0.5f, {1, 0, 0}},       // penetrating: the whole normal part
      {0.25f, {1, 0, -0.25f}},  // met a quarter in: three quarters of it
      {1.0f, {1, 0, -1}},       // met at the end: nothing
  };
  for (const Case& c : cases) {
    PlantContacts({{.fraction = c.fraction, .normal = {0, 0, 1}}});
    ExpectNear(Clip({1, 0, -1}, 1), c.want);
  }
  // A floor that faces along the motion is not clipped against.
  PlantContacts({{.fraction = 0.0f, .normal = {0, 0, 1}}});
  EXPECT_EQ(Clip({1, 0, 1}, 1), (V3{1, 0, 1}));
}

TEST_F(ClipTest, TwoContactsOfOnePlaneCountOnce) {
  // Listed first at fraction 0.5; the later one at 0.0 replaces it (the listed one's fraction is
  // greater), so the plane clips fully, once.
  PlantContacts({{.fraction = 0.5f, .normal = {0, 0, 1}}, {.fraction = 0.0f, .normal = {0, 0, 1}}});
  ExpectNear(Clip({1, 0, -1}, 2), {1, 0, 0});
  // Equal fractions: the longer push-out replaces the shorter one listed; equal lengths keep it.
  PlantContacts({{.fraction = 0.5f, .normal = {0, 0, 1}, .push = {0, 0, 1}},
                 {.fraction = 0.5f, .normal = {0, 0, 1}, .push = {0, 0, 2}}});
  ExpectNear(Clip({1, 0, -1}, 2), {1, 0, -0.5f});
  PlantContacts({{.fraction = 0.0f, .normal = {0, 0, 1}}, {.fraction = 0.5f, .normal = {0, 0, 1}}});
  ExpectNear(Clip({1, 0, -1}, 2), {1, 0, 0});
}

TEST_F(ClipTest, TheExtraNormalClipsFully) {
  PlantVector(kExtra, {1, 0, 0});
  ExpectNear(Clip({2, 3, 0}, 0, kExtra), {0, 3, 0});
}

TEST_F(ClipTest, MoreDistinctFloorPlanesThanFiftyAreAllUsed) {
  // 75 distinct facing floor planes, each a little tilted about x, penetrating: every one clips.
  for (int i = 0; i < 75; ++i) {
    const float a = 0.001f * static_cast<float>(i);
    PlantContact(i, {.fraction = -1.0f, .normal = {0.0f, std::sin(a), std::cos(a)}});
  }
  const V3 v = Clip({0, 0, -1}, 75);
  // The planes in ascending |n . d| = cos a, so from the steepest (i = 74) to the level one, each
  // removing v's whole part along it.
  V3 want{0, 0, -1};
  for (int i = 74; i >= 0; --i) {
    const float a = 0.001f * static_cast<float>(i);
    const V3 n{0.0f, std::sin(a), std::cos(a)};
    const float vn = want.x * n.x + want.y * n.y + want.z * n.z;
    want = {want.x - n.x * vn, want.y - n.y * vn, want.z - n.z * vn};
  }
  ExpectNear(v, want);
  EXPECT_NE(v.y, 0.0f);
  // Past the array the count stops at 75 records.
  PlantContact(75, {.fraction = -1.0f, .normal = {0.0f, 0.6f, 0.8f}});
  const V3 w = Clip({0, 0, -1}, 1 << 30);
  EXPECT_EQ(w, v);
}

TEST_F(ClipTest, TheComparatorOrdersByTheNormalsPartAlongTheReference) {
  PlantVector(kSortReference, {1, 0, 0});
  PlantContacts({{.normal = {0.6f, 0, 0.8f}}, {.normal = {-0.8f, 0, 0.6f}}, {.normal = {0, 0, 1}}});
  const uint32_t pairs[][2] = {{0, 1}, {1, 0}, {2, 2}, {2, 0}};
  const int32_t want[] = {-1, 1, 0, -1};
  for (int k = 0; k < 4; ++k) {
    PlantU32(kIndices, pairs[k][0]);
    PlantU32(kIndices + 4, pairs[k][1]);
    EXPECT_EQ(camera::CompareContactsByMotion(kIndices, kIndices + 4), want[k]);
  }
  // An index outside the array compares equal, without reading past it.
  PlantU32(kIndices, 75);
  PlantU32(kIndices + 4, 0);
  EXPECT_EQ(camera::CompareContactsByMotion(kIndices, kIndices + 4), 0);
}

TEST_F(ClipTest, PlanesAreAppliedMostNearlyAlongTheMotionFirst) {
  PlantContacts(
      {{.fraction = -1.0f, .normal = {0, 0, 1}}, {.fraction = -1.0f, .normal = {-0.6f, 0, 0.8f}}});
  // d = (1, 0, -1): plane A (0, 0, 1) has n . d = -1, plane B (-0.6, 0, 0.8) -1.4. A first
  // (1 < 1.4): v = (1, 0, 0); then B: v - B (v . B) = (1, 0, 0) + 0.6 (-0.6, 0, 0.8).
  ExpectNear(Clip({1, 0, -1}, 2), {0.64f, 0.0f, 0.48f});
}

}  // namespace
}  // namespace tavo::test
