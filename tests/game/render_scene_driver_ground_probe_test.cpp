// The ground probe: which nodes it tests in which order, what counts as ground, and the height
// value it hands to the renderer, against a scripted segment test.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render_scene_driver_ground_fixture.h"

namespace {

namespace sd = tavo::render::scene_driver;

// Each test probes down from (0, 0, 10) on behalf of self_, which stands at that same place inside
// volume_. Surfaces exist only where a test calls SetSurface, so a node without one is traced and
// missed.
class GroundProbeTest : public tavo::test::GroundFixture {
 protected:
  static constexpr uint32_t kPoint = 0x40380000, kHit = 0x40380010;
  // Filled into the hit words before a probe and compared as raw bits, so even a write of 0.0
  // shows up as a change.
  static constexpr uint32_t kNothing = 0xCAFEF00D;

  void SetUp() override {
    GroundFixture::SetUp();
    Commit(0x40380000, 0x1000);
    self_ = PlantObject(0, 0, 0, 10);
    volume_ = PlantVolume(0);
    PlantPoint(0, 0, 10);
    for (uint32_t k = 0; k < 3; ++k)
      PlantU32(kHit + 4 * k, kNothing);
  }

  void PlantPoint(float x, float y, float z) {
    PlantFloat(kPoint, x);
    PlantFloat(kPoint + 4, y);
    PlantFloat(kPoint + 8, z);
  }
  // With the default distance the segment runs from z = 10 down to z = -40, and a surface outside
  // that span is not hit.
  uint32_t Probe(float distance = 50.0f) {
    return sd::ProbeGroundBelow(kPoint, kHit, distance, self_, volume_);
  }

  uint32_t self_ = 0, volume_ = 0;
};

TEST_F(GroundProbeTest, TestsMembersTheVolumeCrossedGroupMembersAndNeighboursInThatOrder) {
  const uint32_t member = PlantObject(1, 0, 0, 0);
  // Flags 0x100 lack the 0x200 that makes an object ground for others, so this member must not
  // appear in the trace.
  const uint32_t not_ground = PlantObject(2, 0, 0, 0, 0x100);
  Link(volume_, kMembers, self_);
  Link(volume_, kMembers, member);
  Link(volume_, kMembers, not_ground);
  // The box from -10 to 20 overlaps the segment's 10 to -40, while the next one, from 50 to 60,
  // lies wholly above its start. Only the members of the first are traced; the group volume's own
  // node is not.
  const uint32_t crossed = PlantVolume(1, -10.0f, 20.0f);
  const uint32_t missed = PlantVolume(2, 50.0f, 60.0f);
  const uint32_t crossed_member = PlantObject(3, 0, 0, 0);
  const uint32_t missed_member = PlantObject(4, 0, 0, 0);
  Link(crossed, kMembers, crossed_member);
  Link(crossed, kMembers, self_);  // group members are not compared with the probing node
  Link(missed, kMembers, missed_member);
  Link(volume_, kGroup, missed);
  Link(volume_, kGroup, crossed);
  const uint32_t neighbour = PlantVolume(3);
  Link(volume_, kNeighbours, neighbour);
  // Only the last node in the walk has a surface. The earlier ones all miss, so nothing shortens
  // the segment or settles the result before the whole order has been recorded.
  SetSurface(neighbour, {2.0f});

  EXPECT_EQ(Probe(), 1u);
  const std::vector<uint32_t> order = {member, volume_, crossed_member, self_, neighbour};
  EXPECT_EQ(TracedNodes(), order);
  EXPECT_FLOAT_EQ(ReadFloat(kHit + 8), 2.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kPoint + 8), 10.0f) << "the point is the segment's start";
  for (const Trace& t : traces_)
    EXPECT_EQ(t.mask, 0u) << "the probe leaves the exclusion mask alone";
}

TEST_F(GroundProbeTest, ObjectsLeftOutProbeNothing) {
  struct Case {
    const char* name;
    uint32_t node_flags;
    uint8_t class_byte;
    uint32_t object_flags;
    float distance_value;
  };
  const Case cases[] = {
      {"marked", 0x20, 0x4, 0x300, 1.0f},
      {"class byte without 0x4", 0, 0x3, 0x300, 1.0f},
      {"faded out", 0, 0x4, 0x200300, 0.0f},
  };
  // This surface is well within reach, so a zero result comes from the object being left out and
  // not from a miss.
  SetSurface(volume_, {0.0f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    traces_.clear();
    PlantU32(self_ + kNodeFlags, c.node_flags);
    PlantU8(self_ + kClass + kClassByte, c.class_byte);
    PlantU32(self_ + kClass + kClassFlags, c.object_flags);
    distance_value_ = c.distance_value;
    EXPECT_EQ(Probe(), 0u);
    EXPECT_TRUE(traces_.empty());
    EXPECT_EQ(ReadU32(kHit), kNothing);
  }
  PlantU32(self_ + kNodeFlags, 0);
  PlantU8(self_ + kClass + kClassByte, 0x4);
  // The class flags still hold 0x200300 from the last case, and they must for this check: it is
  // the value 0.5, not a missing flag, that lets the probe run.
  distance_value_ = 0.5f;
  EXPECT_EQ(Probe(), 1u) << "a fading object still visible probes";
  EXPECT_EQ(sd::ProbeGroundBelow(0, kHit, 50.0f, self_, volume_), 0u) << "no point";
}

TEST_F(GroundProbeTest, AMissLeavesTheOutputsUntouched) {
  // The segment ends at 10 - 50 = -40, so a surface at -80 is not reached. The volume is the one
  // node traced, as its lists are empty.
  SetSurface(volume_, {-80.0f});  // beyond the reach
  EXPECT_EQ(Probe(50.0f), 0u);
  EXPECT_EQ(traces_.size(), 1u);
  EXPECT_FLOAT_EQ(traces_[0].delta_z, -50.0f);
  EXPECT_EQ(ReadU32(kHit), kNothing);
}

// Members come before the volume, so the flat hit at 1 is found first and cuts the segment to 10
// down to 1. The steep surface at 4 still lies within it and replaces the height, but the success
// already gained stays.
TEST_F(GroundProbeTest, ASteepSurfaceAboveAFlatOneMetLaterKeepsTheResult) {
  const uint32_t flat = PlantObject(1, 0, 0, 0);
  Link(volume_, kMembers, flat);
  SetSurface(flat, {1.0f});
  SetSurface(volume_, {4.0f, 0.5f, 0.866f});  // normal z exactly at the limit: too steep
  EXPECT_EQ(Probe(), 1u);
  EXPECT_FLOAT_EQ(ReadFloat(kHit + 8), 4.0f) << "the nearest hit, walkable or not";
}

// The steep hit at 4 shortens the segment to 10 - 4 = 6, so the flat surface at 1 is out of reach
// when the volume is tested. With no walkable hit at all, the hit words stay unwritten.
TEST_F(GroundProbeTest, ASteepSurfaceMetFirstHidesTheFlatOneBelow) {
  const uint32_t steep = PlantObject(1, 0, 0, 0);
  Link(volume_, kMembers, steep);
  SetSurface(steep, {4.0f, 0.4f, 0.9f});
  SetSurface(volume_, {1.0f});
  EXPECT_EQ(Probe(), 0u);
  ASSERT_EQ(traces_.size(), 2u);
  EXPECT_FLOAT_EQ(traces_[1].delta_z, -6.0f) << "the segment ends at the steep hit";
  EXPECT_EQ(ReadU32(kHit), kNothing);
}

TEST_F(GroundProbeTest, ANormalZOfHalfIsTooSteepToStandOn) {
  const uint32_t carrier = PlantObject(1, 0, 0, 0);
  struct Case {
    const char* name;
    bool carried;
    float nz;
    uint32_t expected;
  };
  const Case cases[] = {
      {"the volume at the limit", false, 0.5f, 0},
      {"the volume just above it", false, 0.5001f, 1},
      {"a carrier at the limit", true, 0.5f, 0},
      {"a carrier just above it", true, 0.5001f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(self_ + kNodeParent, c.carried ? carrier : kObjects + 0x3FF00);
    // Keeps the normal at unit length, so the cases differ only in slope.
    const float nx = std::sqrt(1.0f - c.nz * c.nz);
    SetSurface(c.carried ? carrier : volume_, {4.0f, c.nz, nx});
    // A passing case writes the hit words, so they are refilled before each probe for the next
    // failing case to be checked.
    for (uint32_t k = 0; k < 3; ++k)
      PlantU32(kHit + 4 * k, kNothing);
    EXPECT_EQ(Probe(), c.expected);
    if (c.expected == 0) {
      EXPECT_EQ(ReadU32(kHit + 8), kNothing);
    } else {
      EXPECT_FLOAT_EQ(ReadFloat(kHit + 8), 4.0f);
    }
  }
}

TEST_F(GroundProbeTest, ACarriedObjectTestsOnlyItsCarrier) {
  const uint32_t carrier = PlantObject(1, 0, 0, 0);
  PlantU32(self_ + kNodeParent, carrier);
  SetSurface(carrier, {3.0f});
  // At 5 this is nearer to the start than the carrier's 3, so it would win if the volume were
  // tested too.
  SetSurface(volume_, {5.0f});
  EXPECT_EQ(Probe(), 1u);
  EXPECT_EQ(TracedNodes(), std::vector<uint32_t>{carrier});
  EXPECT_FLOAT_EQ(ReadFloat(kHit + 8), 3.0f);

  traces_.clear();
  PlantU32(carrier + kClass + kClassFlags, 0x100);  // no ground for others
  EXPECT_EQ(Probe(), 0u);
  EXPECT_TRUE(traces_.empty()) << "a carrier that is no candidate is not tested";
}

TEST_F(GroundProbeTest, AListThatLoopsEndsTheWalk) {
  const uint32_t member = PlantObject(1, 0, 0, 0);
  Link(volume_, kMembers, member);
  PlantU32(volume_ + kCells + 4, volume_ + kCells);  // the cell links to itself
  // Link must come before the count and the next pointer are overwritten, because it reads the
  // count to choose between starting a list and appending to its tail.
  Link(volume_, kNeighbours, volume_);
  PlantU32(volume_ + kVolume + kNeighbours + 8, 0xFFFFFFFF);
  PlantU32(volume_ + kCells + 12, volume_ + kCells + 8);
  EXPECT_EQ(Probe(), 0u);
  // Two lists of at most 4096 cells each, plus the volume itself, give 8193 traces at most.
  EXPECT_LE(traces_.size(), 2u * 4096u + 1u);
}

TEST_F(GroundProbeTest, LoopingGroupAndMemberListsTogetherStayWithinOneBound) {
  // A group list that loops over a crossed volume whose member list loops: each list alone is
  // bounded, and the walk as a whole must not multiply the two bounds.
  const uint32_t crossed = PlantVolume(1);
  const uint32_t member = PlantObject(1, 0, 0, 0);
  Link(crossed, kMembers, member);
  PlantU32(crossed + kCells + 4, crossed + kCells);
  PlantU32(crossed + kVolume + kMembers + 8, 0xFFFFFFFF);
  Link(volume_, kGroup, crossed);
  PlantU32(volume_ + kCells + 4, volume_ + kCells);
  PlantU32(volume_ + kVolume + kGroup + 8, 0xFFFFFFFF);
  EXPECT_EQ(Probe(), 0u);
  // The limit is 16385 traces, whereas 4096 group steps times 4096 members each would come to over
  // 16 million.
  EXPECT_LE(traces_.size(), 4u * 4096u + 1u);
}

// ---- The height value

class HeightValueTest : public tavo::test::GroundFixture {
 protected:
  static constexpr uint32_t kHeightShaderSwitch = 0x82CDF390;  // a word

  void SetUp() override {
    GroundFixture::SetUp();
    object_ = PlantObject(0, 0, 0, 10);
    volume_ = PlantVolume(0);
    PlantU32(kHeightShaderSwitch, 1);
    // No expected result is negative, so -1 still being there means nothing was published.
    PlantFloat(kHeightValue, -1.0f);
  }

  uint32_t object_ = 0, volume_ = 0;
};

// The object is at 10 and the surfaces at 8 and 5. The first part is 2 plus the lift, and the
// layer of 8 - 5 = 3 adds 3 - 1 = 2, giving 4 plus the lift.
TEST_F(HeightValueTest, TwoSurfacesGiveTheHeightPlusTheLayerBelow) {
  const float lift = sd::kGroundProbeLift, reach = sd::kHeightProbeDistance;
  const uint32_t lower = PlantObject(1, 0, 0, 0);
  Link(volume_, kMembers, lower);
  SetSurface(volume_, {8.0f});
  SetSurface(lower, {5.0f});
  EXPECT_EQ(sd::PublishHeightAboveGround(object_, volume_), 1u);
  ASSERT_GE(traces_.size(), 2u);
  // The first trace is taken before any hit can shorten the segment, so it shows the probe's full
  // length.
  EXPECT_FLOAT_EQ(traces_.front().start_z, 10.0f + lift);
  EXPECT_FLOAT_EQ(traces_.front().delta_z, -reach);
  // The second probe starts the gap below the first surface, counted with the lift.
  EXPECT_FLOAT_EQ(traces_.back().start_z, 8.0f + lift - sd::kHeightProbeGap);
  // Measured from the lifted start of the probe, not from the object's own z.
  const float dz = (10.0f + lift) - 8.0f;
  EXPECT_FLOAT_EQ(ReadFloat(kHeightValue), dz + (3.0f - 1.0f));
}

TEST_F(HeightValueTest, WithoutALayerBelowTheValueAddsTheProbeLength) {
  const float lift = sd::kGroundProbeLift, reach = sd::kHeightProbeDistance;
  const uint32_t thin = PlantObject(1, 0, 0, 0);
  Link(volume_, kMembers, thin);
  SetSurface(volume_, {8.0f});
  struct Case {
    const char* name;
    float lower_z;
  };
  const Case cases[] = {{"no second surface", -500.0f},
                        {"a layer thinner than the minimum", 8.0f - 0.5f * sd::kMinLayerThickness}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSurface(thin, {c.lower_z});
    EXPECT_EQ(sd::PublishHeightAboveGround(object_, volume_), 1u);
    EXPECT_FLOAT_EQ(ReadFloat(kHeightValue), (10.0f + lift - 8.0f) + reach);
  }
}

// A layer from the minimum up to the probe length adds its thickness less 1; at the probe length
// itself the full length is added. The two results differ by 1 there, which shows on which side
// the limit falls.
TEST_F(HeightValueTest, TheLayerBelowCountsFromTheMinimumUpToButNotIncludingTheProbeLength) {
  const float lift = sd::kGroundProbeLift, reach = sd::kHeightProbeDistance;
  const uint32_t lower = PlantObject(1, 0, 0, 0);
  Link(volume_, kMembers, lower);
  SetSurface(volume_, {8.0f});
  const float dz = (10.0f + lift) - 8.0f;
  struct Case {
    const char* name;
    float layer;
    float expected;
  };
  const Case cases[] = {
      {"exactly the minimum", sd::kMinLayerThickness, dz + (sd::kMinLayerThickness - 1.0f)},
      {"just below the probe length", reach - 0.5f, dz + (reach - 0.5f - 1.0f)},
      {"exactly the probe length", reach, dz + reach},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSurface(lower, {8.0f - c.layer});
    EXPECT_EQ(sd::PublishHeightAboveGround(object_, volume_), 1u);
    EXPECT_FLOAT_EQ(ReadFloat(kHeightValue), c.expected);
  }
}

TEST_F(HeightValueTest, NothingBelowGivesTheProbeLengthTwice) {
  EXPECT_EQ(sd::PublishHeightAboveGround(object_, volume_), 1u);
  EXPECT_EQ(traces_.size(), 1u) << "no second probe from an unknown surface";
  EXPECT_FLOAT_EQ(ReadFloat(kHeightValue), 2.0f * sd::kHeightProbeDistance);
}

TEST_F(HeightValueTest, AnObjectThatDoesNotQualifyIsLeftAlone) {
  SetSurface(volume_, {8.0f});
  // 0x200 drops the 0x100 request for a ground effect, and mode 1 is not above 1, so neither way
  // of qualifying is left.
  PlantU32(object_ + kClass + kClassFlags, 0x200);
  PlantU16(object_ + kDrawInfo + kInfoMode, 1);
  EXPECT_EQ(sd::PublishHeightAboveGround(object_, volume_), 0u);
  EXPECT_TRUE(traces_.empty());
  EXPECT_FLOAT_EQ(ReadFloat(kHeightValue), -1.0f);
  PlantU16(object_ + kDrawInfo + kInfoMode, 2);  // a quad mode above 1 qualifies
  EXPECT_EQ(sd::PublishHeightAboveGround(object_, volume_), 1u);
  // The object still qualifies through its mode here, so the switch alone turns the result to 0.
  PlantU32(kHeightShaderSwitch, 0);  // no height shader
  EXPECT_EQ(sd::PublishHeightAboveGround(object_, volume_), 0u);
}

}  // namespace
