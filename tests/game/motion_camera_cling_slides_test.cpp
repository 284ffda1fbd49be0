// Slides along the walls of the contact buffer and along the crease of two planes: near-zero and
// parallel normals, NaN normals, the keep-speed mode on the first resolving entry, the lift off
// the second plane, and each slide reached through the function table giving the direct answer.
#include <cmath>
#include <cstdint>
#include <limits>

#include "motion_camera_cling_fixture.h"

namespace tavo::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr uint32_t kMotion = kVectors;
constexpr uint32_t kA = kVectors + 16;
constexpr uint32_t kB = kVectors + 32;

class ClingSlideTest : public ClingTest {
 protected:
  void SetUp() override {
    ClingTest::SetUp();
    PlantTranslation(kCurrent, {10, 20, 30});
  }
  void Crease(Vec d, Vec a, Vec b, uint32_t full_speed) {
    PlantVector(kMotion, d);
    PlantVector(kA, a);
    PlantVector(kB, b);
    camera::kSlideAlongCrease(kOut, kRecord, kMotion, kA, kB, 0.016f, full_speed);
  }
  void ExpectMovedBy(Vec v, float tolerance = 1e-6f) {
    const Vec out = ReadVector(kOut), t = Translation(kCurrent);
    EXPECT_NEAR(out.x, v.x, tolerance);
    EXPECT_NEAR(out.y, v.y, tolerance);
    EXPECT_NEAR(out.z, v.z, tolerance);
    EXPECT_NEAR(t.x, 10 + v.x, 1e-5f);
    EXPECT_NEAR(t.y, 20 + v.y, 1e-5f);
    EXPECT_NEAR(t.z, 30 + v.z, 1e-5f);
  }
  void ExpectZeroAndUnmoved() {
    const Vec out = ReadVector(kOut), t = Translation(kCurrent);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.0f);
    EXPECT_EQ(t.x, 10.0f);
    EXPECT_EQ(t.y, 20.0f);
    EXPECT_EQ(t.z, 30.0f);
  }
};

TEST_F(ClingSlideTest, CreaseSlideIsTheProjectionOnTheCreaseLiftedOffTheSecondPlane) {
  // Floor up (0, 0, 1) and a wall facing +x: the crease runs along y.
  Crease({1, 2, 0}, {0, 0, 1}, {1, 0, 0}, 0);
  ExpectMovedBy({2 * kLift, 2, 0});
}

TEST_F(ClingSlideTest, DegenerateCreasesGiveZeroAndNoMove) {
  struct Case {
    Vec d, a, b;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}},               // no motion
      {{0.0005f, -0.0005f, 0}, {0, 0, 1}, {1, 0, 0}},  // near-zero motion
      {{1, 2, 0}, {1, 0, 0}, {1, 0, 0}},               // parallel planes
      {{1, 2, 0}, {1, 0, 0}, {-1, 0, 0}},              // opposite planes
      {{1, 2, 0}, {1, 0, 0}, {1, 0.0001f, 0}},         // nearly parallel: crease below tolerance
      {{1, 2, 0}, {kNaN, 0, 1}, {1, 0, 0}},            // a NaN normal gives no crease
      {{1, 2, 0}, {0, 0, 1}, {kNaN, kNaN, kNaN}},
  };
  for (const Case& c : cases) {
    PlantVector(kOut, {7, 7, 7});
    Crease(c.d, c.a, c.b, 1);
    ExpectZeroAndUnmoved();
  }
}

TEST_F(ClingSlideTest, FullSpeedOnTheFirstEntryKeepsTheLengthWithTheProjectionsSign) {
  PlantU32(kNesting, 1);
  Crease({1, -2, 0}, {0, 0, 1}, {1, 0, 0}, 1);  // -(B . Dn) = -0.447: not steep
  const float length = std::sqrt(5.0f);
  ExpectMovedBy({length * kLift, -length, 0});
}

TEST_F(ClingSlideTest, FullSpeedSlowsASteepApproach) {
  PlantU32(kNesting, 1);
  // D runs into the wall (normal +x) head-on: -(B . Dn) = 3 / sqrt(10) > 0.5.
  Crease({-3, 1, 0}, {0, 0, 1}, {1, 0, 0}, 1);
  const float length = std::sqrt(10.0f);
  const float s = length * kSlowdown * (1.0f - 3.0f / length);
  ExpectMovedBy({std::fabs(s) * kLift, s, 0}, 1e-5f);
}

TEST_F(ClingSlideTest, FullSpeedAcrossTheCreaseOrOnALaterEntryIsThePlainProjection) {
  PlantU32(kNesting, 1);
  Crease({1, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1);  // s = 0: no slide and no lift
  ExpectMovedBy({0, 0, 0});
  PlantU32(kNesting, 2);
  Crease({1, -2, 0}, {0, 0, 1}, {1, 0, 0}, 1);
  ExpectMovedBy({2 * kLift, -2, 0});
}

TEST_F(ClingSlideTest, CreaseSlideThroughTheTableGivesTheDirectAnswer) {
  PlantVector(kMotion, {0.3f, 1.7f, -0.4f});
  PlantVector(kA, {0, 0.6f, 0.8f});
  PlantVector(kB, {0.8f, 0, 0.6f});
  PlantU32(kNesting, 1);
  camera::kSlideAlongCrease(kOut, kRecord, kMotion, kA, kB, 0.016f, 1);
  const Vec through_table = ReadVector(kOut);
  PlantTranslation(kCurrent, {10, 20, 30});
  camera::SlideAlongCrease(kOut, kRecord, kMotion, kA, kB, 0.016f, 1);
  const Vec direct = ReadVector(kOut);
  EXPECT_EQ(through_table.x, direct.x);
  EXPECT_EQ(through_table.y, direct.y);
  EXPECT_EQ(through_table.z, direct.z);
}

class ClingWallSlideTest : public ClingSlideTest {
 protected:
  void Slide(Vec m, uint32_t keep_speed, int32_t count) {
    PlantU32(kSlideCount, static_cast<uint32_t>(count));
    PlantVector(kMotion, m);
    PlantVector(kA, {0, 0, 1});
    camera::kSlideAlongWalls(kOut, kRecord, kMotion, kA, 0, 0, keep_speed);
  }
};

TEST_F(ClingWallSlideTest, AZeroMotionGivesZeroAndNoMove) {
  PlantContact(0, {.normal = {-1, 0, 0}});
  Slide({0, 0, 0}, 0, 1);
  ExpectZeroAndUnmoved();
}

TEST_F(ClingWallSlideTest, WithoutWallsTheMotionIsKept) {
  PlantContact(0, {.normal = {0, 0, 1}});               // a floor
  PlantContact(1, {.normal = {-1, 0, 0}, .kind = 99});  // a discarded wall
  PlantContact(2, {.normal = {1, 0, 0}});               // a wall the motion leaves
  PlantContact(3, {.normal = {kNaN, kNaN, 0}});         // a NaN wall: never met
  Slide({1, 1, 0}, 0, 4);
  ExpectMovedBy({1, 1, 0});
}

TEST_F(ClingWallSlideTest, AWallRedirectsTheMotionAlongIt) {
  PlantContact(0, {.normal = {-1, 0, 0}});
  Slide({1, 1, 0}, 0, 1);
  ExpectMovedBy({0, 1, 0});
}

TEST_F(ClingWallSlideTest, AWallParallelToTheAxisStopsEverything) {
  PlantContact(0, {.normal = {-1, 0, 0}});
  PlantContact(1, {.normal = {0.6f, 0, -0.8f}});  // not a floor; the motion leaves it
  PlantContact(2, {.normal = {0, 0, -1}});        // parallel to the axis, faces the motion
  Slide({1, 1, 0.5f}, 0, 3);
  ExpectZeroAndUnmoved();
}

TEST_F(ClingWallSlideTest, KeepSpeedOnTheFirstEntrySlowsAHeadOnHit) {
  PlantU32(kNesting, 1);
  PlantContact(0, {.normal = {-1, 0, 0}});
  Slide({1, 0.1f, 0}, 1, 1);
  const float length = std::sqrt(1.01f);
  const float c = 1.0f / length;
  const float speed = length * ((1.0f - c) * kSlowdown);
  ExpectMovedBy({0, speed, 0}, 1e-5f);
  // On a later entry the plain projection.
  PlantTranslation(kCurrent, {10, 20, 30});
  PlantU32(kNesting, 2);
  Slide({1, 0.1f, 0}, 1, 1);
  ExpectMovedBy({0, 0.1f, 0});
}

TEST_F(ClingWallSlideTest, ABufferOutsideGuestMemoryHasNoWalls) {
  PlantU32(kBufferPointer, 0x90000000);
  Slide({1, 1, 0}, 0, 5);
  ExpectMovedBy({1, 1, 0});
}

TEST_F(ClingWallSlideTest, TheCountIsBoundedByTheBuffer) {
  PlantContact(75, {.normal = {-1, 0, 0}});  // past the buffer: never read
  Slide({1, 1, 0}, 0, 100000);
  ExpectMovedBy({1, 1, 0});
}

}  // namespace
}  // namespace tavo::test
