// The trail behaviours against hostile set-ups: start functions handed the object of a smaller
// class (the factory's reuse mode, a singleton word naming another object), frame steps from
// foreign floats sizing the in-between and emission loops, and the group colour's rounding.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "effects/classes/heap/heap_api.h"
#include "effects_behaviours_trails_fixture.h"

namespace tavo::test {
namespace {

namespace bh = effects::behaviours;
namespace cl = effects::classes;

constexpr uint32_t kView = 0x00001234;
constexpr uint32_t kReuseFlag = 0x8288D5B8;
constexpr uint32_t kReuseHandle = 0x8288D5BC;
constexpr uint32_t kSmallSize = 0x40;
constexpr uint32_t kPattern = 0xA5A5A5A5u;

class EffectsBehavioursTrailsHostileTest : public EffectsBehavioursTrailsFixture {
 protected:
  // A zero-filled small object followed by one filled with the pattern.
  void MakeSmallObjects() {
    small_ = cl::kAllocEffectObject(kSmallSize);
    neighbour_ = cl::kAllocEffectObject(kSmallSize);
    ASSERT_NE(small_, 0u);
    ASSERT_NE(neighbour_, 0u);
    const uint32_t n = AddressOf(neighbour_);
    for (uint32_t i = 0; i < kSmallSize; i += 4) PlantU32(n + i, kPattern);
  }
  void ExpectSmallObjectsUntouched() {
    const uint32_t s = AddressOf(small_);
    const uint32_t n = AddressOf(neighbour_);
    ASSERT_NE(s, 0u);
    ASSERT_NE(n, 0u);
    for (uint32_t i = 0; i < kSmallSize; i += 4) {
      SCOPED_TRACE(i);
      EXPECT_EQ(ReadU32(s + i), 0u);
      EXPECT_EQ(ReadU32(n + i), kPattern);
    }
    EXPECT_EQ(cl::CheckEffectHeap(), "");
  }
  uint32_t small_ = 0;
  uint32_t neighbour_ = 0;
};

TEST_F(EffectsBehavioursTrailsHostileTest, StartsLeaveAnObjectOfASmallerClassAlone) {
  struct Case {
    uint32_t id;
    uint32_t word;
    bool reuse;  // the reuse mode's object, else the singleton word naming it
  };
  const Case cases[] = {{12, 0x8288D5D0, true},  {12, 0x8288D5D0, false},
                        {14, 0x8288D5D4, true},  {14, 0x8288D5D4, false},
                        {24, 0x8288D5E8, true},  {24, 0x8288D5E8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << (c.reuse ? " reuse" : " word"));
    MakeSmallObjects();
    calls_.clear();
    perpendicular_.clear();
    if (c.reuse) {
      PlantU32(kReuseFlag, 1);
      PlantU32(kReuseHandle, small_);
    } else {
      PlantU32(c.word, small_);
    }
    SpawnAt(c.id, 1, 2, 3, 0, 0, 1, kM1, 0.5f);
    SpawnAt(c.id, 4, 5, 6, 0, 0, 1, kM1, -0.5f);
    PlantU32(kReuseFlag, 0);
    ExpectSmallObjectsUntouched();
    const uint32_t built = ReadU32(c.word);
    if (c.reuse) {
      // The factory starts no object smaller than the id's class.
      EXPECT_EQ(built, 0u);
      EXPECT_TRUE(CallsOf(kBlendMode11).empty());
      EXPECT_TRUE(perpendicular_.empty());
    } else {
      // A word naming an object too small for the class counts as empty: a new trail is built.
      EXPECT_NE(built, small_);
      EXPECT_NE(AddressOf(built), 0u);
      bh::kDestroyAllEffectBehaviours();
    }
    PlantU32(c.word, 0);
    cl::kFreeEffectObject(neighbour_);
    cl::kFreeEffectObject(small_);
  }
}

TEST_F(EffectsBehavioursTrailsHostileTest, GroupColourRoundsTheGreenSumPerClass) {
  // t = 0x1.1eb858p-24: u = 1 - t; green u * 120 + t * 50 is 120 with one rounding (tinted) and
  // 119.99999 with the product rounded first (ribbon). Red 150 - 99, blue 150 - 0.
  const float t = 0x1.1eb858p-24f;
  struct Case {
    uint32_t id, word, colour;
  };
  const Case cases[] = {{12, 0x8288D5D0, 0xFF331F96u}, {14, 0x8288D5D4, 0xFF331E96u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SpawnAt(c.id, 0, 0, 0, 0, 0, 1, kM1, t);
    SpawnAt(c.id, 0, 0, 0, 0, 0, 1, kM1, -t);
    const uint32_t obj = AddressOf(ReadU32(c.word));
    ASSERT_NE(obj, 0u);
    EXPECT_EQ(ReadU32(obj + 0x54), c.colour);
    EXPECT_EQ(ReadU32(obj + 0x58), c.colour);
  }
}

TEST_F(EffectsBehavioursTrailsHostileTest, ForeignFrameStepsBoundTheInBetweenPoints) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float step, period;
  };
  // Every one truncates to a frame count whose count less one, unsigned, is above ten.
  const Case cases[] = {{nan, 0.03125f}, {inf, 0.03125f},  {-inf, 0.03125f}, {1e30f, 0.03125f},
                        {-1e30f, 0.03125f}, {134217728.0f, 0.03125f}, {-1.0f, 0.03125f},
                        {0.0f, 0.0f},      {1.0f, 0.0f}};
  for (const uint32_t id : {12u, 14u}) {
    const uint32_t word = id == 12 ? 0x8288D5D0 : 0x8288D5D4;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << id << " " << c.step << " " << c.period);
      SpawnAt(id, 0, 0, 0, 0, 0, 1, kM1, 0.5f);
      SpawnAt(id, 8, 0, 0, 0, 0, 1, kM1, 0.5f);
      const uint32_t handle = ReadU32(word);
      PlantFloat(kEffectFrameDelta, c.step);
      PlantFloat(kFramePeriod, c.period);
      drawn_.clear();
      RunFrame(kView);
      const uint32_t obj = AddressOf(handle);
      ASSERT_NE(obj, 0u);
      EXPECT_EQ(ReadU32(obj + 0x5C + 168 + 0x2C), 10u);
      EXPECT_LE(drawn_.size(), 2u * 11u);
      bh::kDestroyAllEffectBehaviours();
      EXPECT_EQ(ReadU32(word), 0u);
    }
  }
}

TEST_F(EffectsBehavioursTrailsHostileTest, ForeignFrameStepsBoundTheMotionTrailsPasses) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float step;
    uint32_t written;  // particles laid: two per pass, at most 128 passes
  };
  // n = trunc(step / 0.03125 + 0.5): NaN and large negative values give the most negative n,
  // whose double is 0; large positive ones the largest, whose double is cut to 128 passes. Every
  // particle laid expires in the same update (its life less the step is not above 0).
  const Case cases[] = {{nan, 0},   {-inf, 0},  {-1e30f, 0},
                        {inf, 256}, {1e30f, 256}, {134217728.0f, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const uint32_t handle = SpawnAt(24, 0, 0, 0, 1, 0, 0, kM1, 0.0f);
    uint32_t obj = AddressOf(handle);
    PlantU32(obj + 0x4C, 1);
    PlantFloat(kEffectFrameDelta, c.step);
    drawn_.clear();
    bh::kUpdateMotionTrail(obj);
    obj = AddressOf(handle);
    EXPECT_EQ(ReadU32(obj + 0x40), c.written & 511);
    EXPECT_EQ(ReadU32(obj + 0x44), c.written & 511);
    EXPECT_EQ(ReadU32(obj + 0x3C), 0u);
    bh::kDrawMotionTrail(obj, kView);
    EXPECT_TRUE(drawn_.empty());
    bh::kDestroyAllEffectBehaviours();
    EXPECT_EQ(Singleton(0x8288D5E8), 0u);
  }
}

}  // namespace
}  // namespace tavo::test
