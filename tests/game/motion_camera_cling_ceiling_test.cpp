// The ceiling-cling move step on contact fixtures: a body clinging under a ceiling, the nesting
// limit, ordinary ceilings, edge ceilings (lone or confirmed), obstacles rising from the ceiling
// with and without combining, a nested entry, a body without a status, counts past the buffer and
// NaN normals.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "motion_camera_cling_fixture.h"

namespace tavo::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr uint32_t kFlags = kRecord + 12;
constexpr uint32_t kVelocity = kRecord + 60;
constexpr Vec kDown{0, 0, -1};  // the ceiling's normal

class ClingCeilingTest : public ClingTest {
 protected:
  void SetUp() override {
    ClingTest::SetUp();
    cling_ = Element(0x0020);
    PlantVector(kStatus + 212, kDown);      // the kept ceiling contact's normal
    PlantVector(kStatus + 224, {1, 0, 2});  // and point
    PlantTranslation(kPrevious, {0, 0, 1.5f});
    PlantTranslation(kCurrent, {1, 0, 1.5f});
    PlantVector(kVelocity, {1, 2, 3});
    PlantU32(kStatus, 0x1234);
    PlantU32(kStatus + 4, 0x5678);
    // The contact pipeline's side filter: ceiling-cling surfaces facing up, other ceilings and
    // walls the motion leaves are discarded.
    RegisterDouble(camera::kFilterCeilingClingContacts,
                   [this](int32_t count, uint32_t first, uint32_t, uint32_t motion) {
                     const Vec d = ReadVector(motion);
                     for (int32_t k = 0; k < count && k < 75; ++k) {
                       const uint32_t c = first + kStride * static_cast<uint32_t>(k);
                       if (ReadU16(c + 46) == 99) continue;
                       const Vec n = ReadVector(c + 4);
                       const uint32_t element = ReadU32(c + 32);
                       // Only the fixture's own elements and materials are read.
                       const bool planted = element >= kElements && element < kMaterials;
                       const uint32_t material = planted ? ReadU32(element + 4) : 0;
                       const uint16_t flags = material >= kMaterials && material < kVectors
                                                  ? ReadU16(material + 2)
                                                  : 0;
                       bool discard;
                       if ((flags & 0x20) != 0 && (flags & 0x8000) == 0) {
                         discard = n.z > 0;
                       } else {
                         discard = n.z < -kFloorLimit || (-kFloorLimit < n.z && n.z < kFloorLimit &&
                                                          n.x * d.x + n.y * d.y + n.z * d.z > 0);
                       }
                       if (discard) PlantU16(c + 46, 99);
                     }
                   });
  }
  void Sweep(std::vector<Contact> contacts) {
    count_ = static_cast<int32_t>(contacts.size());
    sweeps_.push_back([this, contacts] {
      for (size_t k = 0; k < contacts.size(); ++k)
        PlantContact(static_cast<int>(k), contacts[k]);
    });
    results_.push_back(1);
  }
  void Run() { camera::kResolveCeilingClingStep(kRecord, 0x82409000, 0.016f); }
  Contact Ceiling(uint16_t kind = 0) {
    return {.normal = kDown,
            .point = {1, 0, 2},
            .kind = kind,
            .push_out = {0, 0, -0.3f},
            .element_b = cling_};
  }
  // A wall rising from the ceiling plane.
  Contact Obstacle(float fraction = 0.5f) {
    return {.normal = {-1, 0, 0}, .point = {1.2f, 0, 1.5f}, .fraction = fraction};
  }
  void ExpectNear(Vec a, Vec b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
  }
  void ExpectStoppedAtPrevious() {
    ExpectNear(Translation(kCurrent), Translation(kPrevious), 0);
    ExpectNear(ReadVector(kVelocity), {0, 0, 0}, 0);
  }
  uint32_t cling_ = 0;
};

TEST_F(ClingCeilingTest, ABodyClingsUnderTheCeiling) {
  Sweep({Ceiling()});
  Run();
  ASSERT_EQ(collides_.size(), 1u);
  // The probe runs along the ceiling's normal, half the motion's length each way.
  ExpectNear(collides_[0].start_translation, {1, 0, 1.0f});
  ExpectNear(collides_[0].end_translation, {1, 0, 2.0f});
  ExpectNear(Translation(kCurrent), {1, 0, 1.7f});  // the probe's end plus the push-out
  ASSERT_EQ(classified_.size(), 1u);
  EXPECT_EQ(classified_[0].limit, 0);
  EXPECT_EQ(velocities_, 1);
  EXPECT_EQ(ReadU32(kFlags) & 0x10000, 0u);
}

TEST_F(ClingCeilingTest, DiscardedContactsAreSkipped) {
  Contact gone = Ceiling();
  gone.kind = 99;
  gone.push_out = {0, 0, -0.9f};
  Contact obstacle = Obstacle();
  obstacle.kind = 99;
  Sweep({gone, obstacle, Ceiling()});
  Run();
  ExpectNear(Translation(kCurrent), {1, 0, 1.7f});  // snapped by the live ceiling
  ASSERT_EQ(classified_.size(), 1u);
  EXPECT_EQ(classified_[0].limit, 2);
}

TEST_F(ClingCeilingTest, TheSixthEntryGivesUpWithoutASweep) {
  PlantU32(kNesting, 5);
  Run();
  EXPECT_TRUE(collides_.empty());
  ExpectStoppedAtPrevious();
  EXPECT_EQ(ReadU32(kNesting), 6u);
}

// A move that is not finite finds no support: the body ends where it was, at rest.
TEST_F(ClingCeilingTest, AMoveThatIsNotFiniteEndsWithoutSupport) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  for (const Vec move : {Vec{kNaN, 0, 1.5f}, Vec{kInf, 0, 1.5f}, Vec{1, -kInf, 1.5f}}) {
    SCOPED_TRACE(::testing::Message() << move.x << " " << move.y << " " << move.z);
    collides_.clear();
    sweeps_.clear();
    results_.clear();
    PlantU32(kNesting, 0);
    PlantU32(kFlags, 0x4 | 0x4000);
    PlantU32(kStatus + 4, 0x5678);
    PlantTranslation(kCurrent, move);
    PlantVector(kVelocity, {1, 2, 3});
    Sweep({Ceiling()});
    Run();
    EXPECT_EQ(ReadBytes(kCurrent, 84), ReadBytes(kPrevious, 84));
    ExpectNear(ReadVector(kVelocity), {0, 0, 0}, 0);
    EXPECT_EQ(ReadU32(kFlags) & 0x10000, 0x10000u);
    EXPECT_EQ(ReadU32(kStatus + 4), 0x1234u);
  }
}

TEST_F(ClingCeilingTest, AnOrdinaryCeilingGivesNoSupport) {
  for (const uint32_t aligned : {0u, 0x10u}) {
    collides_.clear();
    sweeps_.clear();
    results_.clear();
    PlantU32(kNesting, 0);
    PlantU32(kFlags, 0x4 | 0x4000 | aligned);
    PlantTranslation(kCurrent, {1, 0, 1.5f});
    Sweep({{.normal = kDown, .point = {1, 0, 2}}});
    Run();
    EXPECT_EQ(Kind(0), 99);  // the filter drops an ordinary ceiling
    EXPECT_EQ(ReadBytes(kCurrent, 84), ReadBytes(kPrevious, 84));
    EXPECT_EQ(ReadU32(kFlags) & 0x10000, aligned != 0 ? 0u : 0x10000u);
    EXPECT_EQ(ReadU32(kStatus + 4), 0x1234u);
  }
}

TEST_F(ClingCeilingTest, AnEdgeCeilingThenAnOrdinaryOneSnapsByTheFirst) {
  Contact edge = Ceiling(7);
  edge.push_out = {0, 0, -0.4f};
  Contact third = Ceiling();
  third.kind = 0;
  Sweep({edge, Ceiling(), third});
  Run();
  ExpectNear(Translation(kCurrent), {1, 0, 1.6f});
  ASSERT_EQ(classified_.size(), 1u);
  EXPECT_EQ(classified_[0].limit, 1);  // the scan stopped after the ordinary one
}

TEST_F(ClingCeilingTest, ALoneEdgeStopsTheBody) {
  Sweep({Ceiling(8)});
  Run();
  ExpectStoppedAtPrevious();
  EXPECT_NE(ReadU32(kFlags) & 0x10000, 0u);
  EXPECT_EQ(ReadU32(kStatus + 4), 0x1234u);
  EXPECT_EQ(velocities_, 0);
}

TEST_F(ClingCeilingTest, AnEdgeConfirmedAtItsPointOrFlaggedSnaps) {
  for (int variant = 0; variant < 2; ++variant) {
    sweeps_.clear();
    results_.clear();
    collides_.clear();
    PlantU32(kNesting, 0);
    PlantTranslation(kCurrent, {1, 0, 1.5f});
    Contact edge = Ceiling(8);
    std::vector<Contact> contacts{edge};
    if (variant == 0) {
      contacts.push_back({.normal = {0, 0, 1}, .point = {1, 0, 2.0005f}});  // within EPS
    } else {
      contacts[0].flags = 0x4;
    }
    Sweep(contacts);
    Run();
    ExpectNear(Translation(kCurrent), {1, 0, 1.7f});
    EXPECT_EQ(ReadU32(kFlags) & 0x10000, 0u);
  }
}

TEST_F(ClingCeilingTest, AnObstacleMetLateStartsTheSlideFromThePreviousPosition) {
  Sweep({Ceiling(), Obstacle()});
  Run();
  EXPECT_TRUE(combine_limits_.empty());
  ASSERT_EQ(classified_.size(), 1u);
  EXPECT_EQ(classified_[0].limit, 1);  // past the obstacle
  // The crease of ceiling and obstacle runs along y, across the motion: no slide.
  ExpectNear(Translation(kCurrent), {0, 0, 1.5f}, 0);
  EXPECT_EQ(collides_.size(), 1u);
  EXPECT_EQ(velocities_, 1);
}

TEST_F(ClingCeilingTest, ASlideAlongTheCreaseRunsANestedEntry) {
  PlantTranslation(kCurrent, {1, 1, 1.5f});
  Sweep({Ceiling(), Obstacle()});
  Run();
  ASSERT_EQ(collides_.size(), 2u);
  EXPECT_EQ(collides_[1].nesting, 2);
  // The nested entry starts from the slid position: along y, lifted off the obstacle.
  ExpectNear(collides_[1].start_translation, {-kLift, 1, 1.5f - 0.5f}, 1e-4f);
  EXPECT_EQ(ReadBytes(kCurrent, 84), ReadBytes(kPrevious, 84));  // which found nothing
  EXPECT_EQ(velocities_, 1);
}

TEST_F(ClingCeilingTest, APenetratingObstacleWithoutACeilingCombinesWhateverTheCounter) {
  combined_ = {-0.2f, 0, 0};
  Sweep({Obstacle(-0.1f)});
  Run();
  ASSERT_EQ(combine_limits_.size(), 1u);
  EXPECT_EQ(combine_limits_[0], 1);
  ExpectNear(Translation(kPrevious), {0.8f, 0, 2.0f});
  ExpectNear(Translation(kCurrent), {0.8f, 0, 2.0f});
  EXPECT_EQ(velocities_, 1);
}

TEST_F(ClingCeilingTest, APenetratingObstacleUnderACeilingCombinesFromTheThirdEntry) {
  combined_ = {-0.2f, 0, 0};
  Sweep({Ceiling(), Obstacle(-0.1f)});
  Run();  // the first entry: no combining
  EXPECT_TRUE(combine_limits_.empty());
  ExpectNear(Translation(kPrevious), {0, 0, 1.5f}, 0);

  sweeps_.clear();
  results_.clear();
  collides_.clear();
  Sweep({Ceiling(), Obstacle(-0.1f)});
  PlantU32(kNesting, 2);
  PlantTranslation(kCurrent, {1, 0, 1.5f});
  Run();
  ASSERT_EQ(combine_limits_.size(), 1u);
  EXPECT_EQ(combine_limits_[0], 2);
  ExpectNear(Translation(kPrevious), {0.8f, 0, 2.0f});
  ExpectNear(Translation(kCurrent), {0.8f, 0, 2.0f});
}

TEST_F(ClingCeilingTest, ABodyWithoutAStatusProbesAlongTheVertical) {
  for (const bool zero_pointer : {true, false}) {
    collides_.clear();
    PlantU32(kNesting, 0);
    PlantU32(kFlags, zero_pointer ? 0x4 | 0x4000 : 0x4);
    PlantU32(kRecord + 328, zero_pointer ? 0 : kStatus);
    PlantTranslation(kCurrent, {1, 0, 1.5f});
    Run();
    ASSERT_EQ(collides_.size(), 1u);
    ExpectNear(collides_[0].start_translation, {1, 0, 2.0f});
    ExpectNear(collides_[0].end_translation, {1, 0, 1.0f});
    EXPECT_EQ(ReadBytes(kCurrent, 84), ReadBytes(kPrevious, 84));
    EXPECT_EQ(ReadU32(kStatus + 4), 0x5678u);
  }
}

TEST_F(ClingCeilingTest, ANaNKeptCeilingNormalOrCeilingContactIsNoCeiling) {
  PlantVector(kStatus + 212, {kNaN, 0, -1});
  Contact odd = Ceiling();
  odd.normal = {kNaN, 0, -1};
  Sweep({odd});
  Run();
  ASSERT_EQ(collides_.size(), 1u);
  ExpectNear(collides_[0].start_translation, {1, 0, 2.0f});  // along the vertical
  EXPECT_EQ(ReadBytes(kCurrent, 84), ReadBytes(kPrevious, 84));
  EXPECT_NE(ReadU32(kFlags) & 0x10000, 0u);
}

TEST_F(ClingCeilingTest, ACountPastTheBufferReadsSeventyFiveRecords) {
  sweeps_.push_back([this] { PlantContact(75, Ceiling()); });
  results_.push_back(1);
  count_ = 100000;
  Run();
  ASSERT_EQ(classified_.size(), 1u);
  EXPECT_EQ(classified_[0].count, 75);
  EXPECT_EQ(ReadBytes(kCurrent, 84), ReadBytes(kPrevious, 84));
}

TEST_F(ClingCeilingTest, ANaNObstacleGivesNoSlide) {
  Contact odd = Obstacle();
  odd.normal = {kNaN, kNaN, kNaN};
  Sweep({Ceiling(), odd});
  PlantTranslation(kCurrent, {1, 1, 1.5f});
  Run();
  ExpectNear(Translation(kCurrent), {0, 0, 1.5f}, 0);
  EXPECT_EQ(collides_.size(), 1u);
}

TEST_F(ClingCeilingTest, AnObstacleAgreeingWithTheUpVectorExactlyAtTheLimitIsNoObstacle) {
  // A sloping ceiling and a steep wall whose agreement with the ceiling's normal is the limit
  // itself: not an obstacle, so the body snaps under the ceiling.
  Contact ceiling = Ceiling();
  ceiling.normal = {0, 0.6f, -0.8f};
  const Vec n{-0.3873f, 0.7f, -0.6f};
  PlantFloat(0x8200F404, std::fma(n.z, -0.8f, std::fma(n.x, 0.0f, n.y * 0.6f)));
  Contact steep{.normal = n, .point = {1.2f, 0, 1.5f}};
  Sweep({ceiling, steep});
  Run();
  ExpectNear(Translation(kCurrent), {1, 0, 1.7f});
  ASSERT_EQ(classified_.size(), 1u);
  EXPECT_EQ(classified_[0].limit, 0);  // the ceiling scan stopped after the ceiling
  EXPECT_EQ(collides_.size(), 1u);
  EXPECT_EQ(velocities_, 1);
}

// Hostile data under a ceiling: an unmapped status (no kept ceiling: the vertical), element and
// material words 0, -1 or unmapped (no ceiling-cling surface), negative counts.
TEST_F(ClingCeilingTest, HostileDataGivesNoSupportWithoutFaulting) {
  struct Case {
    const char* what;
    uint32_t element_b;
    int32_t count;
    uint32_t status;
  };
  const Case cases[] = {
      {"element unmapped", 0x90000000u, 1, kStatus},
      {"material word 0", ElementWithMaterialWord(0), 1, kStatus},
      {"material word -1", ElementWithMaterialWord(0xFFFFFFFFu), 1, kStatus},
      {"material unmapped", ElementWithMaterialWord(0x90000000u), 1, kStatus},
      {"negative count", cling_, -3, kStatus},
      {"status unmapped", 0x90000000u, 1, 0x90000000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantU32(kNesting, 0);
    PlantU32(kRecord + 12, 0x4 | 0x4000);
    PlantU32(kRecord + 328, c.status);
    PlantTranslation(kCurrent, {1, 0, 1.5f});
    PlantU32(kStatus + 4, 0x5678);
    collides_.clear();
    sweeps_.clear();
    results_.clear();
    Contact ceiling = Ceiling();
    ceiling.element_b = c.element_b;
    Sweep({ceiling});
    count_ = c.count;
    Run();
    ExpectStoppedAtPrevious();
    EXPECT_NE(ReadU32(kRecord + 12) & 0x10000, 0u);
    EXPECT_EQ(ReadU32(kStatus + 4), c.status == kStatus ? 0x1234u : 0x5678u);
  }
}

TEST_F(ClingCeilingTest, ANegativeNestingCounterStillEndsTheChainAtTheFifthSweep) {
  PlantU32(kNesting, 0x80000000u);  // the counter never passes the limit on its own
  // A filter that keeps everything, so that every entry meets the ceiling and the obstacle.
  RegisterDouble(camera::kFilterCeilingClingContacts, [](int32_t, uint32_t, uint32_t, uint32_t) {});
  PlantTranslation(kCurrent, {1, 1, 1.5f});
  for (int k = 0; k < 8; ++k) Sweep({Ceiling(), Obstacle()});
  Run();
  // Every sweep slides along the crease and enters again; the sixth entry gives up unswept.
  EXPECT_EQ(collides_.size(), 5u);
  EXPECT_EQ(velocities_, 5);
}

}  // namespace
}  // namespace tavo::test
