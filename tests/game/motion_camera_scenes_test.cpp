// Scenes on a small level mesh, frame by frame through the moving-object update with the real
// contact query: clinging to a wall and to a ceiling (and letting go where the surface ends).
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "motion_camera_scene_fixture.h"

namespace tavo::test {
namespace {

constexpr float kTolerance = 0.02f;

// A body turned onto a wall facing +x: its Y axis the wall's normal, X horizontal, Z up.
constexpr SceneVec kOnWallFacingX[3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};

class WallClingScene : public MotionSceneTest {
 protected:
  // A wall in x = 0 facing +x, y from -3 to 3, z from 0 to 2, of the surface flags.
  void Build(uint16_t flags) {
    AddQuad({0, -3, 0}, {0, 3, 0}, {0, 3, 2}, {0, -3, 2}, flags);
    BuildLevel();
    PlaceBody({kRadius, 0, 1}, kWallCling | kMoveVectorBit, kOnWallFacingX);
    PlantVec(record_ + kClingNormal, {1, 0, 0});
  }
};

TEST_F(WallClingScene, ClimbsAlongTheWallKeptAgainstItAndLetsGoPastItsTop) {
  Build(kWallClingSurface);
  // Up the wall (body Z) at 2 units a second: 0.2 a frame, kept at the wall's distance.
  for (int frame = 1; frame <= 5; ++frame) {
    SCOPED_TRACE(frame);
    Run(1, {0, 0, 2});
    EXPECT_NEAR_VEC(Position(), kRadius, 0, 1 + 0.2f * frame, kTolerance);
    EXPECT_NEAR_VEC(Velocity(), 0, 0, 2, 0.1f);
    EXPECT_EQ(State() & kGaveUp, 0u);
    EXPECT_EQ(SummaryFlags(), 0x4u);      // a wall contact classified, nothing else
    EXPECT_EQ(CurrentStatus(), 0x4u);     // and the frame's status says so
    EXPECT_NEAR(ReadFloat(record_ + kClingNormal), 1.0f, 1e-4f);
  }
  // Over the top the body holds on to the wall's top edge (at the radius from it), then nothing
  // holds it: the frame's move is undone, the body stops where it was and the step's give-up bit
  // is set; the status repeats the last frame's.
  SceneVec held{};
  int frames = 0;
  while ((State() & kGaveUp) == 0 && frames < 10) {
    held = Position();
    frames += Run(1, {0, 0, 2});
  }
  ASSERT_LT(frames, 10);
  EXPECT_EQ(frames, 2);
  EXPECT_NEAR_VEC(held, std::sqrt(kRadius * kRadius - 0.2f * 0.2f), 0, 2.2f, kTolerance);
  const SceneVec after = Position();
  EXPECT_EQ(after.x, held.x);
  EXPECT_EQ(after.y, held.y);
  EXPECT_EQ(after.z, held.z);
  EXPECT_NEAR_VEC(Velocity(), 0, 0, 0, 0.0f);
  EXPECT_EQ(CurrentStatus(), 0x4u);
}

TEST_F(WallClingScene, SlidesSidewaysAlongTheWallAtItsDistance) {
  // Along the wall (body -X is world +y) and a little into it: the part along the normal is
  // dropped, the body stays at the wall's distance.
  Build(kWallClingSurface);
  Run(5, {-2, -0.5f, 0});
  EXPECT_NEAR_VEC(Position(), kRadius, 1.0f, 1.0f, kTolerance);
  EXPECT_EQ(State() & kGaveUp, 0u);
  EXPECT_NE(CurrentStatus() & 0x4, 0u);
}

TEST_F(WallClingScene, AnOrdinaryWallIsNotClungTo) {
  // A wall without the wall-cling flag holds nothing: the first frame's move is undone whole.
  Build(kPlain);
  Run(1, {0, 0, 2});
  EXPECT_NEAR_VEC(Position(), kRadius, 0, 1, 0.0f);
  EXPECT_NE(State() & kGaveUp, 0u);
  EXPECT_NEAR_VEC(Velocity(), 0, 0, 0, 0.0f);
}

class CeilingClingScene : public MotionSceneTest {
 protected:
  // A ceiling in z = 3 facing down, x from -1 to 2, y from -2 to 2, of the surface flags.
  void Build(uint16_t flags) {
    AddQuad({-1, -2, 3}, {-1, 2, 3}, {2, 2, 3}, {2, -2, 3}, flags);
    BuildLevel();
    PlaceBody({0, 0, 3 - kRadius}, kCeilingCling | kMoveVectorBit);
    // The last frame's ceiling contact (the status's copy of it): normal down, point above.
    PlantVec(status_ + 212, {0, 0, -1});
    PlantVec(status_ + 224, {0, 0, 3});
  }
};

TEST_F(CeilingClingScene, CrawlsUnderTheCeilingAndStopsWhereItEnds) {
  Build(kCeilingClingSurface);
  // Along the ceiling at 2 units a second, kept at the radius below it.
  for (int frame = 1; frame <= 5; ++frame) {
    SCOPED_TRACE(frame);
    Run(1, {2, 0, 0});
    EXPECT_NEAR_VEC(Position(), 0.2f * frame, 0, 3 - kRadius, kTolerance);
    EXPECT_NEAR_VEC(Velocity(), 2, 0, 0, 0.1f);
    EXPECT_EQ(State() & kGaveUp, 0u);
    EXPECT_EQ(SummaryFlags(), 0x10u);   // a ceiling contact classified, nothing else
    EXPECT_EQ(CurrentStatus(), 0x10u);  // and the frame's status says so
  }
  // At the ceiling's end (x = 2) only its edge is left: the body stops short of it, its move of
  // that frame undone, with the give-up bit.
  SceneVec held{};
  int frames = 0;
  while ((State() & kGaveUp) == 0 && frames < 20) {
    held = Position();
    frames += Run(1, {2, 0, 0});
  }
  ASSERT_LT(frames, 20);
  EXPECT_LE(held.x, 2.0f);
  EXPECT_GT(held.x, 2.0f - 0.2f - kTolerance);
  EXPECT_EQ(Position().x, held.x);
  EXPECT_EQ(Position().y, held.y);
  EXPECT_EQ(Position().z, held.z);
  EXPECT_NEAR(held.z, 3 - kRadius, kTolerance);
  EXPECT_NEAR_VEC(Velocity(), 0, 0, 0, 0.0f);
}

TEST_F(CeilingClingScene, AnOrdinaryCeilingIsNotClungTo) {
  // The same ceiling without the ceiling-cling flag: the first frame's move is undone.
  Build(kPlain);
  Run(1, {2, 0, 0});
  EXPECT_NEAR_VEC(Position(), 0, 0, 3 - kRadius, 1e-6f);
  EXPECT_NE(State() & kGaveUp, 0u);
  EXPECT_NEAR_VEC(Velocity(), 0, 0, 0, 0.0f);
}

}  // namespace
}  // namespace tavo::test
