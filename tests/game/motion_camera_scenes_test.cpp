// Scenes on a small level mesh, frame by frame through the moving-object update with the real
// contact query: clinging to a wall and to a ceiling (and letting go where the surface ends), a
// body falling onto a floor, sliding into a corner, stepping off an edge, driven into a wedge until
// the fourth nested move gives up, and riders carried by a moving carrier.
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

namespace tavo::test {
namespace {

// ---- The sub-stepped collision move (behaviour bit 0x20) on a floor.

class CollisionMoveScene : public MotionSceneTest {
 protected:
  void SetUp() override {
    MotionSceneTest::SetUp();
    PlantFloat(0x8200FFD0, 0.01f);  // below this horizontal length a move is vertical only
    PlantFloat(0x8200FF8C, 1.0f);   // the sub-step count's length scale (fast movers only)
    PlantFloat(0x82837EF0, 1.0f);   // the sub-step length factor
  }
  // A floor in z = 0 over x from -4 to x_end, y from -4 to 4.
  void AddFloor(float x_end = 4) {
    AddQuad({-4, -4, 0}, {x_end, -4, 0}, {x_end, 4, 0}, {-4, 4, 0}, kPlain);
  }
  void PlaceFalling(SceneVec at, uint32_t extra = 0) {
    PlaceBody(at, kCollisionMove | kVerticalBit | extra);
    PlantFloat(record_ + kGravity, 10.0f);
  }
};

TEST_F(CollisionMoveScene, AFallingBodyComesToRestOnTheFloor) {
  AddFloor();
  BuildLevel();
  PlaceFalling({0, 0, 2});
  // Gravity 10: it falls 0.1, 0.2, 0.3 ... a frame, never into the floor.
  int frames = 0;
  while ((CurrentStatus() & 0x1) == 0 && frames < 30) {
    frames += Run(1);
    EXPECT_GE(Position().z, kRadius - kTolerance) << frames;
  }
  ASSERT_LT(frames, 30);
  EXPECT_EQ(frames, 6);
  EXPECT_NEAR_VEC(Position(), 0, 0, kRadius, kTolerance);
  EXPECT_EQ(Velocity().z, 0.0f);         // the fall's velocity is gone
  EXPECT_NE(SummaryFlags() & 0x1, 0u);   // the floor contact classified
  EXPECT_NE(State() & 0x8000, 0u);       // a ground factor of zero: no vertical step next frame
  // At rest on the floor it stays there; every frame that moves it again finds the floor.
  for (int frame = 0; frame < 10; ++frame) {
    SCOPED_TRACE(frame);
    const bool integrated = (State() & 0x8000) == 0;
    Run(1);
    EXPECT_NEAR_VEC(Position(), 0, 0, kRadius, kTolerance);
    EXPECT_EQ(Velocity().z, 0.0f);
    if (integrated) {
      EXPECT_NE(CurrentStatus() & 0x1, 0u);
    }
  }
}

TEST_F(CollisionMoveScene, SlidingIntoACornerStopsAtBothWalls) {
  AddFloor();
  AddQuad({2, -4, 0}, {2, -4, 2}, {2, 4, 2}, {2, 4, 0}, kPlain);  // x = 2, facing -x
  AddQuad({-4, 2, 0}, {4, 2, 0}, {4, 2, 2}, {-4, 2, 2}, kPlain);  // y = 2, facing -y
  BuildLevel();
  PlaceFalling({0, 0, kRadius}, kMoveVectorBit);
  // Diagonally into the corner at 0.2 a frame along each axis, for 20 frames.
  for (int frame = 1; frame <= 20; ++frame) {
    SCOPED_TRACE(frame);
    Run(1, {2, 2, 0});
    // Never into a wall (the body's centre stays a radius away from both) nor the floor.
    EXPECT_LE(Position().x, 2 - kRadius + 1e-4f);
    EXPECT_LE(Position().y, 2 - kRadius + 1e-4f);
    EXPECT_NEAR(Position().z, kRadius, kTolerance);
    if (frame <= 7) {
      EXPECT_NEAR_VEC(Position(), 0.2f * frame, 0.2f * frame, kRadius, kTolerance);
      EXPECT_EQ(CurrentStatus(), 0x1u);  // on the floor
    }
  }
  // Stopped against both walls (within one frame's step of them), on the floor and at a wall,
  // blocked.
  EXPECT_GT(Position().x, 2 - kRadius - 0.2f);
  EXPECT_GT(Position().y, 2 - kRadius - 0.2f);
  EXPECT_EQ(CurrentStatus(), 0x1u | 0x4u);
  EXPECT_NE(State() & kNestingGaveUp, 0u);
  EXPECT_LT(std::fabs(Velocity().x) + std::fabs(Velocity().y), 0.05f);
}

TEST_F(CollisionMoveScene, SteppingOffAnEdgeFallsOnceItHasLeftIt) {
  AddFloor(1);  // the floor ends at x = 1
  BuildLevel();
  PlaceFalling({0, 0, kRadius}, kMoveVectorBit);
  // On the floor: along x at 0.2 a frame at the radius above it.
  for (int frame = 1; frame <= 5; ++frame) {
    SCOPED_TRACE(frame);
    Run(1, {2, 0, 0});
    EXPECT_NEAR_VEC(Position(), 0.2f * frame, 0, kRadius, kTolerance);
    EXPECT_EQ(CurrentStatus(), 0x1u);
  }
  // Past the edge it rounds it (held a radius from the edge line) and then falls, with nothing
  // under it.
  int frames = 0;
  while (Position().z > -1.0f && frames < 30) {
    frames += Run(1, {2, 0, 0});
    const SceneVec p = Position();
    if (p.x <= 1 + kRadius && p.z > 0) {
      const float dx = p.x - 1, dz = p.z;
      EXPECT_GE(std::sqrt(dx > 0 ? dx * dx + dz * dz : dz * dz), kRadius - kTolerance) << frames;
    }
  }
  ASSERT_LT(frames, 30);
  EXPECT_GT(Position().x, 1 + kRadius);
  EXPECT_EQ(CurrentStatus() & 0x1, 0u);
  EXPECT_EQ(SummaryFlags(), 0u);
  EXPECT_LT(Velocity().z, 0.0f);
}

TEST_F(CollisionMoveScene, AFourthNestedMoveGivesUpAndKeepsThePosition) {
  // A wedge of two walls meeting at x = 2, opening towards -x; driven into it, every move slides
  // along one wall into the other, and the fourth nested entry of the sub-step gives up.
  AddFloor();
  AddQuad({2, 0, 0}, {2, 0, 2}, {-2, 1.2f, 2}, {-2, 1.2f, 0}, kPlain);
  AddQuad({2, 0, 0}, {-2, -1.2f, 0}, {-2, -1.2f, 2}, {2, 0, 2}, kPlain);
  BuildLevel();
  PlaceFalling({0, 0, kRadius}, kMoveVectorBit);
  for (int frame = 1; frame <= 3; ++frame) {
    SCOPED_TRACE(frame);
    Run(1, {2, 0.3f, 0});
    EXPECT_EQ(static_cast<int32_t>(ReadU32(kNesting)), 4);  // the fourth entry ended the chain
    EXPECT_EQ(Position().x, 0.0f);                          // back at the start point exactly
    EXPECT_EQ(Position().y, 0.0f);
    EXPECT_EQ(Position().z, kRadius);
    EXPECT_NE(State() & kNestingGaveUp, 0u);
    EXPECT_EQ(Velocity().x, 0.0f);
    EXPECT_EQ(Velocity().y, 0.0f);
    EXPECT_EQ(Velocity().z, 0.0f);
  }
}

// ---- A carrier with children: a moving object whose node carries the objects linked under it.

class CarrierScene : public CollisionMoveScene {
 protected:
  void SetUp() override {
    CollisionMoveScene::SetUp();
    AddFloor();
    BuildLevel();
    carrier_record_ = Take(808);
    const uint32_t carrier_global = Take(84);
    carrier_ = ObjectNode(carrier_record_, carrier_global, 0);
    PlantU8(ReadU32(ReadU32(carrier_ + 4) + 4) + 0x28, 1);  // its node carries its children
    Link(carrier_, volume_);
    PlantU32(carrier_record_ + kBehaviour, kMoveVectorBit);
    PlantU32(carrier_record_ + kState, kFullRecord | kHasStatus);
    PlantVec(carrier_record_ + kScale, {1, 1, 1});
    PlantU32(carrier_record_ + kStatusWord, Take(364));
    for (const uint32_t t : {kPrevious, kCurrent, 640u, 724u})
      PlantTransform(carrier_record_ + t, {0, 0, 0});
    PlantTransform(carrier_global, {0, 0, 0});

    // The rider: the scene's body, moved from under the volume to under the carrier, one unit
    // above it, with a descriptor of kind 1.
    PlaceBody({0, 0, 1}, 0);
    const uint32_t descriptor = Take(16);
    PlantU32(descriptor, 1);
    PlantU32(record_ + 4, descriptor);
    const uint32_t link = Take(12);
    PlantU32(link, record_);
    PlantU32(ReadU32(node_ + 4) + 0x08, link);
    PlantU32(volume_ + 0x08, ReadU32(node_ + 0x14));  // the body was the volume's first child
    PlantU32(node_ + 0x14, 0);
    Link(node_, carrier_);
    PlantTransform(ReadU32(node_ + 0x20), {0, 0, 1});

    // A second rider (kind 1) beside the first, and an object of a kind-0 descriptor, which is
    // not carried.
    second_record_ = Rider({1, 0, 1}, 1);
    still_record_ = Rider({0, 1, 1}, 0);
  }
  // A rider object linked under the carrier at the point, its record of the descriptor kind.
  uint32_t Rider(SceneVec at, uint32_t kind) {
    const uint32_t record = Take(808), descriptor = Take(16), global = Take(84);
    PlantU32(descriptor, kind);
    PlantU32(record + 4, descriptor);
    PlantU32(record + kState, kFullRecord);
    PlantVec(record + kScale, {1, 1, 1});
    for (const uint32_t t : {kPrevious, kCurrent}) PlantTransform(record + t, at);
    PlantTransform(global, at);
    const uint32_t node = ObjectNode(record, global, 0);
    Link(node, carrier_);
    PlantTransform(ReadU32(node + 0x20), at);
    return record;
  }
  // A game object's node with a motion record (through its motion link) and a descriptor.
  uint32_t ObjectNode(uint32_t record, uint32_t global, uint8_t descriptor_flags) {
    const uint32_t object = Take(44), descriptor = Take(0x40), link = Take(12);
    PlantU32(object + 0x04, descriptor);
    PlantU32(object + 0x08, link);
    PlantU32(link, record);
    PlantU8(descriptor + 0x29, descriptor_flags);
    return Node(2, object, global);
  }
  void MoveCarrier(SceneVec move) {
    PlantU32(carrier_record_ + kBehaviour, kMoveVectorBit);
    PlantVec(carrier_record_ + kMoveVector, move);
    motion::camera::kUpdateObjectMotion(carrier_record_, carrier_, 0, 0, kDt);
  }

  uint32_t carrier_record_ = 0, carrier_ = 0, second_record_ = 0, still_record_ = 0;
};

TEST_F(CarrierScene, TheRidersFollowTheCarrier) {
  for (int frame = 1; frame <= 5; ++frame) {
    SCOPED_TRACE(frame);
    MoveCarrier({2, 1, 0});
    const float x = 0.2f * frame, y = 0.1f * frame;
    EXPECT_NEAR_VEC(ReadVec(carrier_record_ + kCurrent + 52), x, y, 0, 1e-5f);
    EXPECT_NEAR_VEC(ReadVec(ReadU32(carrier_ + 0x24) + 52), x, y, 0, 1e-5f);
    // The rider: both of its transforms carried (its own motion of the frame stays zero), and
    // its node written.
    EXPECT_NEAR_VEC(Position(), x, y, 1, 1e-5f);
    EXPECT_NEAR_VEC(ReadVec(record_ + kPrevious + 52), x, y, 1, 1e-5f);
    EXPECT_NEAR_VEC(ReadVec(global_ + 52), x, y, 1, 1e-5f);
    EXPECT_NEAR_VEC(ReadVec(second_record_ + kCurrent + 52), 1 + x, y, 1, 1e-5f);
    EXPECT_NEAR_VEC(ReadVec(second_record_ + kPrevious + 52), 1 + x, y, 1, 1e-5f);
    // The object of a kind-0 descriptor is passed over.
    EXPECT_NEAR_VEC(ReadVec(still_record_ + kCurrent + 52), 0, 1, 1, 0.0f);
  }
  // The rider's turn is unchanged by a carrier that only translates.
  EXPECT_EQ(ReadFloat(record_ + kCurrent + 4), 1.0f);
  EXPECT_EQ(ReadFloat(record_ + kCurrent + 24), 1.0f);
}

}  // namespace
}  // namespace tavo::test
