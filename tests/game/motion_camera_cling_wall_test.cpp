// The wall-cling move step on contact fixtures: a body clinging to a wall and turning onto a new
// one, the nesting limit, the entry alignment, the probe lengths, the no-support and landing
// endings, corners (kept, dropped for a wall-cling candidate, slid along with a nested entry),
// edge walls, a 332-byte record, a missing status, counts past the buffer and NaN normals; and
// the alignment onto a normal.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "motion_camera_cling_fixture.h"

namespace tavo::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr uint32_t kFlags = kRecord + 12;
constexpr uint32_t kClingNormal = kRecord + 452;
constexpr uint32_t kVelocity = kRecord + 60;

// A body facing a wall of normal (-1, 0, 0): Y axis along the normal, X horizontal, Z up.
constexpr Vec kX{0, 1, 0}, kY{-1, 0, 0}, kZ{0, 0, 1};

class ClingWallTest : public ClingTest {
 protected:
  void SetUp() override {
    ClingTest::SetUp();
    cling_ = Element(0x0040);
    PlantVector(kClingNormal, kY);
    PlantRotation(kPrevious, kX, kY, kZ, {0, 0, 0});
    PlantRotation(kCurrent, kX, kY, kZ, {0, 1, 0});
    PlantVector(kVelocity, {1, 2, 3});
    PlantU32(kStatus, 0x1234);      // previousStatus
    PlantU32(kStatus + 4, 0x5678);  // currentStatus
  }
  // The first sweep finds the contacts; later sweeps find nothing.
  void Sweep(std::vector<Contact> contacts) {
    count_ = static_cast<int32_t>(contacts.size());
    sweeps_.push_back([this, contacts] {
      for (size_t k = 0; k < contacts.size(); ++k)
        PlantContact(static_cast<int>(k), contacts[k]);
    });
    results_.push_back(1);
  }
  void Run() { camera::kResolveWallClingStep(kRecord, 0x82409000, 0.016f); }
  Contact Wall(Vec push = {-0.3f, 0, 0}) {
    return {.normal = kY, .point = {0.5f, 1, 0}, .push_out = push, .element_b = cling_};
  }
  void ExpectNear(Vec a, Vec b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
  }
  void ExpectGaveUpToPrevious() {
    EXPECT_EQ(ReadBytes(kCurrent, 84), ReadBytes(kPrevious, 84));
    ExpectNear(ReadVector(kVelocity), {0, 0, 0}, 0);
    EXPECT_NE(ReadU32(kFlags) & 0x10000, 0u);
  }
  uint32_t cling_ = 0;
};

TEST_F(ClingWallTest, ABodyClingsToTheWallItMovesAlong) {
  Sweep({Wall()});
  Run();
  ASSERT_EQ(collides_.size(), 1u);
  // The probe crosses the wall's plane at the tangential move's end, half its length each way.
  ExpectNear(collides_[0].start_translation, {-0.5f, 1, 0});
  ExpectNear(collides_[0].end_translation, {0.5f, 1, 0});
  ExpectNear(Translation(kCurrent), {0.2f, 1, 0});  // the probe's end plus the push-out
  EXPECT_EQ(ReadU32(kCurrent), 5u);
  ExpectNear(ReadVector(kCurrent + 20), kY, 0);
  ExpectNear(ReadVector(kClingNormal), kY, 0);
  ExpectNear(ReadVector(kFirstMotion), {0, 1, 0}, 0);
  ASSERT_EQ(classified_.size(), 1u);
  EXPECT_EQ(classified_[0].count, 1);
  EXPECT_EQ(classified_[0].limit, 0);
  EXPECT_EQ(velocities_, 1);
  EXPECT_EQ(ReadU32(kFlags) & 0x10000, 0u);
  EXPECT_EQ(ReadU32(kNesting), 1u);
}

TEST_F(ClingWallTest, DiscardedContactsAreSkipped) {
  Contact gone = Wall({-0.9f, 0, 0});
  gone.kind = 99;
  Contact floor{.normal = {-0.6f, 0, 0.8f}, .kind = 99};
  Sweep({gone, floor, Wall()});
  Run();
  ExpectNear(Translation(kCurrent), {0.2f, 1, 0});  // placed by the live wall
  ASSERT_EQ(classified_.size(), 1u);                // no floor classified alone
  EXPECT_EQ(classified_[0].limit, 2);
}

TEST_F(ClingWallTest, ANewWallTurnsTheBodyOntoIt) {
  Contact wall = Wall();
  wall.normal = {-0.96f, -0.28f, 0};
  Sweep({wall});
  Run();
  ExpectNear(ReadVector(kCurrent + 4), {-0.28f, 0.96f, 0});
  ExpectNear(ReadVector(kCurrent + 20), {-0.96f, -0.28f, 0});
  ExpectNear(ReadVector(kCurrent + 36), {0, 0, 1});
  ExpectNear(ReadVector(kClingNormal), {-0.96f, -0.28f, 0}, 0);
  ExpectNear(Translation(kCurrent), {0.2f, 1, 0});  // Z kept: the pivot does not move
}

TEST_F(ClingWallTest, TheFourthEntryGivesUpWithoutASweep) {
  PlantU32(kNesting, 3);
  const uint32_t flags = ReadU32(kFlags);
  Run();
  EXPECT_TRUE(collides_.empty());
  EXPECT_EQ(ReadU32(kNesting), 4u);
  ExpectNear(Translation(kCurrent), {0, 0, 0}, 0);
  EXPECT_EQ(ReadU32(kCurrent), 5u);
  ExpectNear(ReadVector(kCurrent + 20), kY, 0);
  ExpectNear(ReadVector(kVelocity), {0, 0, 0}, 0);
  EXPECT_EQ(ReadU32(kFlags), flags);
}

TEST_F(ClingWallTest, EntryAlignmentAndProbeLengths) {
  struct Case {
    uint32_t extra_flags;
    Vec normal;
    uint32_t start_kind;
    Vec start_y, start, end;
  } cases[] = {
      // Sign bits alone are no normal: no alignment (the probe is the fixed length, along zero).
      {0x10, {-0.0f, 0.0f, 0.0f}, 2, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}},
      // Aligned on entry, then the fixed probe length.
      {0x10, {-1, 0, 0}, 5, {-1, 0, 0}, {-kLfix, 1, 0}, {kLfix, 1, 0}},
      // No alignment without 0x10; the probe is half the tangential motion.
      {0, {-1, 0, 0}, 2, {0, 1, 0}, {-0.5f, 1, 0}, {0.5f, 1, 0}},
  };
  for (const Case& c : cases) {
    collides_.clear();
    PlantU32(kNesting, 0);
    PlantU32(kFlags, 0x4 | 0x4000 | c.extra_flags);
    PlantVector(kClingNormal, c.normal);
    PlantIdentity(kPrevious);
    PlantIdentity(kCurrent);
    PlantTranslation(kCurrent, {0, 1, 0});
    Run();
    ASSERT_EQ(collides_.size(), 1u);
    EXPECT_EQ(collides_[0].start_kind, c.start_kind);
    ExpectNear(collides_[0].start_y, c.start_y, 0);
    ExpectNear(collides_[0].start_translation, c.start);
    ExpectNear(collides_[0].end_translation, c.end);
    // The probe found nothing: the previous transform back whole, the status restored.
    ExpectGaveUpToPrevious();
    EXPECT_EQ(ReadU32(kStatus + 4), 0x1234u);
  }
}

TEST_F(ClingWallTest, MotionAlongTheNormalProbesTheShortestLength) {
  PlantTranslation(kCurrent, {-1, 0, 0});
  Run();
  ASSERT_EQ(collides_.size(), 1u);
  ExpectNear(collides_[0].start_translation, {-kLmin, 0, 0});
  ExpectNear(collides_[0].end_translation, {kLmin, 0, 0});
  ExpectNear(ReadVector(kFirstMotion), {0, 0, 0});
}

TEST_F(ClingWallTest, OnlyFloorsClassifyTheFirstFloorAloneAndUndoTheMove) {
  const Contact floor{.normal = {-0.6f, 0, 0.8f}};
  Sweep({floor, floor});
  Run();
  ASSERT_EQ(classified_.size(), 2u);
  EXPECT_EQ(classified_[0].count, 1);
  EXPECT_EQ(classified_[0].first, At(0));
  EXPECT_EQ(classified_[0].limit, 0);
  EXPECT_EQ(classified_[1].count, 2);
  EXPECT_EQ(classified_[1].limit, 0);
  ExpectGaveUpToPrevious();
  EXPECT_EQ(velocities_, 0);
}

TEST_F(ClingWallTest, ABodyClimbingDownLandsOnAFloor) {
  PlantTranslation(kCurrent, {0, 0, -1});
  PlantRotation(kCurrent, kX, kY, kZ, {0, 0, -1});
  Contact wall = Wall();
  wall.point = {0.5f, 0, -1};
  const Contact floor{.normal = {-0.6f, 0, 0.8f}, .point = {0, 0, -1.5f}};
  Sweep({wall, floor});
  Run();
  ExpectNear(Translation(kCurrent), {0, 0, 0}, 0);
  ExpectNear(ReadVector(kVelocity), {0, 0, 0}, 0);
  EXPECT_NE(ReadU32(kFlags) & 0x10000, 0u);
  ASSERT_EQ(classified_.size(), 2u);
  EXPECT_EQ(classified_[0].first, At(1));  // the floor alone
  EXPECT_EQ(classified_[1].count, 2);
  EXPECT_EQ(classified_[1].limit, 1);  // the corner scan went through both
  EXPECT_EQ(velocities_, 0);
}

TEST_F(ClingWallTest, NoLandingWhenTheBodyStoodOnAFloorOrAlignsOrTheFloorIsExcluded) {
  for (int variant = 0; variant < 3; ++variant) {
    collides_.clear();
    classified_.clear();
    sweeps_.clear();
    results_.clear();
    velocities_ = 0;
    PlantU32(kNesting, 0);
    PlantU32(kFlags, 0x4 | 0x4000 | (variant == 1 ? 0x10 : 0));
    PlantU32(kStatus, variant == 0 ? 0x1 : 0x0);
    PlantRotation(kCurrent, kX, kY, kZ, {0, 0, -1});
    Contact wall = Wall();
    wall.point = {0.5f, 0, -1};
    Contact floor{.normal = {-0.6f, 0, 0.8f}, .point = {0, 0, -1.5f}};
    if (variant == 2) floor.element_b = Element(0x8000);
    Sweep({wall, floor});
    Run();
    // The wall is used: the floor closes a corner whose crease runs across the motion, so the
    // body stays at the previous position, neither landed nor given up.
    EXPECT_EQ(ReadU32(kFlags) & 0x10000, 0u) << "variant " << variant;
    EXPECT_EQ(velocities_, 1) << "variant " << variant;
    ASSERT_FALSE(classified_.empty());
    EXPECT_EQ(classified_.back().limit, 1);
  }
}

TEST_F(ClingWallTest, AWallClingCandidateCancelsTheCorner) {
  const Contact other{.normal = {-0.6f, -0.8f, 0}, .point = {0, 1.5f, 0}};
  const Contact cling{.normal = {-0.85f, -0.5268f, 0}, .point = {0, 1.5f, 0}, .element_b = cling_};
  Sweep({Wall(), other, cling});
  Run();
  ExpectNear(Translation(kCurrent), {0.2f, 1, 0});  // snapped onto the wall
  ASSERT_EQ(classified_.size(), 1u);
  EXPECT_EQ(classified_[0].limit, 2);
  EXPECT_EQ(collides_.size(), 1u);
}

TEST_F(ClingWallTest, AnEdgeWallIsPlacedByALaterOrdinaryWallAndDoesNotTurnTheBody) {
  Contact wall = Wall();
  wall.kind = 7;
  wall.normal = {-0.96f, 0.28f, 0};
  Contact later{.normal = {-0.96f, -0.28f, 0}, .point = wall.point, .push_out = {-0.1f, 0.05f, 0}};
  Sweep({wall, later});
  Run();
  ExpectNear(Translation(kCurrent), {0.4f, 1.05f, 0});
  ExpectNear(ReadVector(kClingNormal), {-0.96f, 0.28f, 0}, 0);
  ExpectNear(ReadVector(kCurrent + 20), kY, 0);
}

TEST_F(ClingWallTest, ACornerWhoseSlideVanishesKeepsThePreviousPosition) {
  Sweep({Wall(), {.normal = {-0.6f, -0.8f, 0}, .point = {0, 1.5f, 0}}});
  Run();
  EXPECT_EQ(collides_.size(), 1u);
  ExpectNear(Translation(kCurrent), {0, 0, 0}, 0);
  EXPECT_EQ(velocities_, 1);
  EXPECT_EQ(ReadU32(kFlags) & 0x10000, 0u);
}

TEST_F(ClingWallTest, ACornerSlideAlongTheFirstMotionRunsANestedEntry) {
  PlantRotation(kCurrent, kX, kY, kZ, {0, 1, 0.5f});
  Sweep({Wall(), {.normal = {-0.6f, -0.8f, 0}, .point = {0, 1.5f, 0}}});
  Run();
  ASSERT_EQ(collides_.size(), 2u);
  EXPECT_EQ(collides_[1].nesting, 2);
  // The nested entry's probe finds nothing and undoes the move; the outer one then derives the
  // velocity.
  ExpectGaveUpToPrevious();
  EXPECT_EQ(velocities_, 1);
  ExpectNear(ReadVector(kFirstMotion), {0, 1, 0.5f}, 0);
}

TEST_F(ClingWallTest, ACornerSlideAgainstTheFirstMotionIsDropped) {
  PlantU32(kNesting, 1);
  PlantVector(kFirstMotion, {0, -1, -1});
  PlantRotation(kCurrent, kX, kY, kZ, {0, 1, 0.5f});
  Sweep({Wall(), {.normal = {-0.6f, -0.8f, 0}, .point = {0, 1.5f, 0}}});
  Run();
  EXPECT_EQ(collides_.size(), 1u);
  ExpectNear(Translation(kCurrent), {0, 0, 0}, 0);
  EXPECT_EQ(velocities_, 1);
}

TEST_F(ClingWallTest, ACompactRecordHasNoClingNormalToReadOrWrite) {
  PlantU32(kFlags, 0x1 | 0x4000 | 0x10);
  PlantVector(kClingNormal, {5, 6, 7});
  Sweep({Wall()});
  Run();
  ASSERT_EQ(collides_.size(), 1u);
  EXPECT_EQ(collides_[0].start_kind, 5u);
  ExpectNear(collides_[0].start_translation, {0, 1, 0});  // no normal to probe along
  ExpectNear(ReadVector(kClingNormal), {5, 6, 7}, 0);
  EXPECT_EQ(velocities_, 1);
}

TEST_F(ClingWallTest, AZeroStatusPointerIsNotUsed) {
  PlantU32(kRecord + 328, 0);
  PlantRotation(kCurrent, kX, kY, kZ, {0, 0, -1});
  Contact wall = Wall();
  wall.point = {0.5f, 0, -1};
  Sweep({wall, {.normal = {-0.6f, 0, 0.8f}, .point = {0, 0, -1.5f}}});
  Run();  // no landing test without a status
  EXPECT_EQ(ReadU32(kFlags) & 0x10000, 0u);
  EXPECT_EQ(velocities_, 1);
  collides_.clear();
  sweeps_.clear();
  results_.clear();
  PlantU32(kNesting, 0);
  Run();  // the probe finds nothing: given up, no status touched
  ExpectGaveUpToPrevious();
}

TEST_F(ClingWallTest, ACountPastTheBufferReadsSeventyFiveRecords) {
  sweeps_.push_back([this] { PlantContact(75, Wall()); });
  results_.push_back(1);
  count_ = 100000;
  Run();
  ASSERT_FALSE(classified_.empty());
  EXPECT_EQ(classified_.back().count, 75);
  EXPECT_EQ(classified_.back().limit, 74);
  ExpectGaveUpToPrevious();
}

TEST_F(ClingWallTest, NaNNormalsAreNeitherWallsNorCorners) {
  Contact wall = Wall();
  wall.normal = {kNaN, kNaN, kNaN};
  Sweep({wall});
  Run();
  ASSERT_EQ(classified_.size(), 2u);  // a NaN normal counts as a floor
  EXPECT_EQ(classified_[0].first, At(0));
  ExpectGaveUpToPrevious();
}

TEST_F(ClingWallTest, AWallWithANaNInItsNormalIsNotClungTo) {
  Contact wall = Wall();
  wall.normal = {kNaN, 0, 0};  // its z says wall
  Sweep({wall});
  Run();
  ASSERT_EQ(classified_.size(), 1u);
  ExpectGaveUpToPrevious();
  ExpectNear(ReadVector(kClingNormal), kY, 0);
}

TEST_F(ClingWallTest, ANaNClingNormalCountsAsNone) {
  PlantU32(kFlags, 0x4 | 0x4000 | 0x10);
  PlantVector(kClingNormal, {kNaN, 0, 0});
  Run();
  ASSERT_EQ(collides_.size(), 1u);
  EXPECT_EQ(collides_[0].start_kind, 5u);
  ExpectNear(collides_[0].start_y, kY, 0);  // not turned
  ExpectNear(collides_[0].start_translation, {0, 1, 0});
  ExpectNear(collides_[0].end_translation, {0, 1, 0});
  ExpectGaveUpToPrevious();
}

// A move that is not finite finds no support: the body ends where it was, at rest, not at a NaN
// place it would keep on every later frame; the next finite move clings again.
TEST_F(ClingWallTest, AMoveThatIsNotFiniteEndsWithoutSupport) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  for (const Vec move : {Vec{kNaN, 1, 0}, Vec{0, kInf, 0}, Vec{0, 1, -kInf}}) {
    SCOPED_TRACE(::testing::Message() << move.x << " " << move.y << " " << move.z);
    collides_.clear();
    sweeps_.clear();
    results_.clear();
    PlantU32(kNesting, 0);
    PlantU32(kFlags, ReadU32(kFlags) & ~0x10000u);
    PlantU32(kStatus + 4, 0x5678);
    PlantRotation(kCurrent, kX, kY, kZ, move);
    PlantVector(kVelocity, {1, 2, 3});
    Sweep({Wall()});
    Run();
    ExpectGaveUpToPrevious();
    EXPECT_EQ(ReadU32(kStatus + 4), 0x1234u);  // the status as it was
    // The next frame's finite move clings as ever.
    PlantU32(kNesting, 0);
    PlantU32(kFlags, ReadU32(kFlags) & ~0x10000u);
    PlantRotation(kCurrent, kX, kY, kZ, {0, 1, 0});
    collides_.clear();
    sweeps_.clear();
    results_.clear();
    Sweep({Wall()});
    Run();
    ExpectNear(Translation(kCurrent), {0.2f, 1, 0});
    EXPECT_TRUE(std::isfinite(ReadVector(kVelocity).x));
  }
}

TEST_F(ClingWallTest, AlignmentOntoANormalKeepsThePivotPoint) {
  // Z axis (0, 1, 0) before; the wall normal (1, 0, 0).
  PlantRotation(kCurrent, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 2, 3});
  PlantVector(kVectors, {1, 0, 0});
  camera::kAlignTransformToNormal(kRecord, kVectors);
  EXPECT_EQ(ReadU32(kCurrent), 5u);
  ExpectNear(ReadVector(kCurrent + 4), {0, -1, 0}, 0);
  ExpectNear(ReadVector(kCurrent + 20), {1, 0, 0}, 0);
  ExpectNear(ReadVector(kCurrent + 36), {0, 0, 1}, 0);
  ExpectNear(Translation(kCurrent), {1, 2 + kPivot, 3 - kPivot}, 0);
}

TEST_F(ClingWallTest, AlignmentOntoAVerticalOrNaNNormalLeavesTheBody) {
  for (const Vec v : {Vec{0, 0, 1}, Vec{0, 0, -1}, Vec{kNaN, 0, 0}}) {
    PlantRotation(kCurrent, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 2, 3});
    const std::vector<uint8_t> before = ReadBytes(kCurrent, 84);
    PlantVector(kVectors, v);
    camera::kAlignTransformToNormal(kRecord, kVectors);
    EXPECT_EQ(ReadBytes(kCurrent, 84), before);
  }
}

TEST_F(ClingWallTest, APenetratingCornerOnALateEntryCombinesUpToTheLimit) {
  PlantU32(kNesting, 2);                // this entry is the third
  PlantVector(kFirstMotion, {0, 0, 1});  // the slide runs against it: no nested entry
  combined_ = {0.1f, 0.2f, 0.3f};
  Contact corner{.normal = {-0.6f, -0.8f, 0}, .point = {0, 1.5f, 0}, .fraction = -0.1f};
  Sweep({Wall(), corner});
  Run();
  // Limit 2 (the corner scan went through both records), so the combination gets 1.
  ASSERT_EQ(combine_limits_.size(), 1u);
  EXPECT_EQ(combine_limits_[0], 1);
  // (0.1, 0.2, 0.3) without its part along the wall's normal, plus the wall's push (-0.3, 0, 0),
  // from the low probe (0.5, 1, 0).
  ExpectNear(Translation(kCurrent), {0.2f, 1.2f, 0.3f});
  EXPECT_EQ(collides_.size(), 1u);
  EXPECT_EQ(velocities_, 1);
}

TEST_F(ClingWallTest, ACornerWallAgreeingWithTheWallExactlyAtTheLimitIsNoCorner) {
  // normal . wall normal = 0.9 exactly, the limit: skipped, so the body snaps onto the wall.
  Sweep({Wall(), {.normal = {-0.9f, -0.43589f, 0}, .point = {0, 1.5f, 0}}});
  Run();
  ExpectNear(Translation(kCurrent), {0.2f, 1, 0});
  EXPECT_TRUE(combine_limits_.empty());
  ASSERT_EQ(classified_.size(), 1u);
  EXPECT_EQ(classified_[0].limit, 1);  // no floor, no corner: the count less one
}

// Hostile contact data: element words 0 or unmapped, material words 0, -1 or unmapped, counts
// below zero or past the buffer, an unmapped status. None of these is a wall-cling surface, so
// the probe finds nothing to cling to and the move is undone; nothing is read outside memory.
TEST_F(ClingWallTest, HostileContactDataGivesNoSupportWithoutFaulting) {
  struct Case {
    const char* what;
    uint32_t element_b;
    int32_t count;
    uint32_t status;
  };
  const Case cases[] = {
      {"element 0", 0, 1, kStatus},
      {"element unmapped", 0x90000000u, 1, kStatus},
      {"element at the top of memory", 0xFFFFFFFEu, 1, kStatus},
      {"material word 0", ElementWithMaterialWord(0), 1, kStatus},
      {"material word -1", ElementWithMaterialWord(0xFFFFFFFFu), 1, kStatus},
      {"material unmapped", ElementWithMaterialWord(0x90000000u), 1, kStatus},
      {"negative count", cling_, -5, kStatus},
      {"count past every record", cling_, 0x7FFFFFFF, 0x90000000u},
      {"status unmapped", 0, 1, 0x90000000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantU32(kNesting, 0);
    PlantU32(kFlags, 0x4 | 0x4000);
    PlantU32(kRecord + 328, c.status);
    PlantRotation(kCurrent, kX, kY, kZ, {0, 1, -0.5f});  // climbing down: the landing is tested
    collides_.clear();
    sweeps_.clear();
    results_.clear();
    Contact wall = Wall();
    wall.element_b = c.element_b;
    // A floor on a surface without flags, for the landing test to meet.
    const Contact floor{.normal = {0, 0, 1}, .point = {0, 1, -1}};
    Sweep({wall, floor});
    count_ = c.count;
    Run();
    if (c.count > 0 && c.element_b == cling_) {
      // The wall is clung to: only the first 75 records were read.
      EXPECT_EQ(classified_.back().count, 75);
      EXPECT_EQ(ReadU32(kFlags) & 0x10000, 0u);
    } else {
      // The floor leaves the filter (it does not face the body's Y axis): no support.
      ExpectGaveUpToPrevious();
    }
    // The no-support ending puts the status back only when the record names a whole status.
    EXPECT_EQ(ReadU32(kStatus + 4), c.status == kStatus ? 0x1234u : 0x5678u);
    PlantU32(kStatus + 4, 0x5678);
  }
}

}  // namespace
}  // namespace tavo::test
