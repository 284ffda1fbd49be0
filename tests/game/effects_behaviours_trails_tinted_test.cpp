// The tinted trail (id 14, the sprite trail): construction through the factory, emits, the fused
// update, the sprite draw with its in-between points and retirements, the finish, the singleton
// restart rule and the handle accessors, and hostile counts.
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "effects_behaviours_trails_fixture.h"

namespace tavo::test {
namespace {

namespace bh = effects::behaviours;

constexpr uint32_t kWord = 0x8288D5D4;
constexpr uint32_t kView = 0x00005678;

uint32_t Point(uint32_t object, uint32_t index) {
  return object + 0x5C + 168 * index;
}

class EffectsBehavioursTrailsTintedTest : public EffectsBehavioursTrailsFixture {
 protected:
  // Two points in group 0 at x = 1 and x = 3, updated twice: point 1 has one in-between point.
  uint32_t TwoPointTrail() {
    const uint32_t handle = SpawnAt(14, 1, 2, 3, 0, 0, 1, kM1, 0.5f);
    RunFrame(kView);
    SpawnAt(14, 3, 2, 3, 0, 0, 1, kM2, 0.5f);
    drawn_.clear();
    RunFrame(kView);
    return handle;
  }
};

TEST_F(EffectsBehavioursTrailsTintedTest, LifecycleThroughTwoUpdatesAndDraws) {
  const uint32_t handle = SpawnAt(14, 1, 2, 3, 9, 9, 9, kM1, 0.5f);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(Singleton(kWord), handle);
  uint32_t obj = AddressOf(handle);
  EXPECT_EQ(ReadU32(obj), 0x8200FA54u);
  EXPECT_EQ(ReadFloat(obj + 0x20), 2.0f);
  EXPECT_EQ(ReadU32(obj + 0x54), 0xFF64414Bu);
  EXPECT_EQ(ReadFloat(Point(obj, 0)), 2.0f);
  EXPECT_EQ(ReadFloat(Point(obj, 0) + 4), 999.0f);
  ExpectVector(Point(obj, 0) + 8, 1, 2, 3);
  EXPECT_TRUE(perpendicular_.empty());  // its points carry no axes
  ASSERT_EQ(CallsOf(kBlendMode11).size(), 1u);
  EXPECT_EQ(CallsOf(kBlendMode11)[0].R(3), kM1);

  // Frame 1: the marker becomes 200.0; size entry trunc(55 * 0.25) = 13 read backwards: 87 * 2.
  RunFrame(kView);
  obj = AddressOf(handle);
  EXPECT_EQ(ReadFloat(Point(obj, 0) + 4), 200.0f);
  EXPECT_EQ(ReadFloat(Point(obj, 0)), 174.0f);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].centre, Point(obj, 0) + 8);
  EXPECT_EQ(drawn_[0].material, kM1);
  EXPECT_EQ(drawn_[0].width, 174.0f);
  EXPECT_EQ(drawn_[0].height, 174.0f);
  EXPECT_EQ(drawn_[0].view, kView);
  EXPECT_EQ(drawn_[0].time, 0u);
  EXPECT_EQ(drawn_[0].colour, 0xFF64414Bu);
  EXPECT_EQ(drawn_[0].alpha, 200.0f);

  // Frame 2: fma(2, 1, 0.5) -> 2 frames: one in-between point halfway; life 200 - 4.
  EXPECT_EQ(SpawnAt(14, 3, 2, 3, 0, 0, 1, kM2, 0.5f), handle);
  drawn_.clear();
  RunFrame(kView);
  obj = AddressOf(handle);
  EXPECT_EQ(ReadU32(Point(obj, 1) + 0x2C), 1u);
  ExpectVector(Point(obj, 1) + 0x30, 2, 2, 3);
  EXPECT_EQ(ReadFloat(Point(obj, 0) + 4), 196.0f);
  EXPECT_EQ(ReadFloat(Point(obj, 0)), 172.0f);  // entry 14: 86 * 2
  EXPECT_EQ(ReadFloat(Point(obj, 1) + 4), 200.0f);
  ASSERT_EQ(drawn_.size(), 3u);
  EXPECT_EQ(drawn_[0].width, 172.0f);
  EXPECT_EQ(drawn_[0].alpha, 196.0f);
  EXPECT_EQ(drawn_[1].width, 174.0f);
  EXPECT_EQ(drawn_[1].alpha, 200.0f);
  // In-between: size from the alpha before the step, entry trunc(55 * 0.125) = 6 read forwards
  // (106 * 2); alpha after the step, 200 + (196 - 200) / 2.
  EXPECT_EQ(drawn_[2].centre, Point(obj, 1) + 0x30);
  EXPECT_EQ(drawn_[2].width, 212.0f);
  EXPECT_EQ(drawn_[2].alpha, 198.0f);
  EXPECT_EQ(drawn_[2].material, kM1);
  EXPECT_EQ(drawn_[2].colour, 0xFF64414Bu);
}

TEST_F(EffectsBehavioursTrailsTintedTest, InBetweenAlphaAndSizeFromTheTwoLives) {
  struct Case {
    float before, life;  // lives of point 0 and point 1
    float size, alpha;   // of point 1's one in-between point
  };
  const Case cases[] = {
      {196, 200, 212, 198},     // the usual step
      {999, 200, 212, 200},     // a marker stands for 200.0
      {0, -3, 264, -1.5f},      // index trunc(258 * 0.125) = 32
      {300, 300, 300, 300},     // above full strength: the index taken unsigned, limited to 50
      {200, -200, 300, 0},      // index 56 limited to 50
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.life);
    const uint32_t handle = TwoPointTrail();
    const uint32_t obj = AddressOf(handle);
    PlantFloat(Point(obj, 0) + 4, c.before);
    PlantFloat(Point(obj, 1) + 4, c.life);
    drawn_.clear();
    bh::kDrawTintedTrail(obj, kView);
    ASSERT_FALSE(drawn_.empty());
    EXPECT_EQ(drawn_.back().centre, Point(obj, 1) + 0x30);
    EXPECT_EQ(drawn_.back().width, c.size);
    EXPECT_EQ(drawn_.back().alpha, c.alpha);
    bh::kDestroyAllEffectBehaviours();
  }
}

TEST_F(EffectsBehavioursTrailsTintedTest, SpentPointsAreRetiredButTheirInBetweenPointsDrawn) {
  const uint32_t handle = TwoPointTrail();
  uint32_t obj = AddressOf(handle);
  // The update keeps a life below zero as it is (only the size becomes 0.0).
  PlantFloat(Point(obj, 0) + 4, 1.0f);
  bh::kUpdateTintedTrail(obj);
  EXPECT_EQ(ReadFloat(Point(obj, 0) + 4), -3.0f);
  EXPECT_EQ(ReadFloat(Point(obj, 0)), 0.0f);
  PlantFloat(Point(obj, 0) + 4, 0.0f);
  PlantFloat(Point(obj, 1) + 4, -3.0f);
  drawn_.clear();
  bh::kDrawTintedTrail(obj, kView);
  EXPECT_EQ(ReadU32(obj + 0x3C), 0u);
  EXPECT_EQ(ReadU32(obj + 0x4C), 2u);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].centre, Point(obj, 1) + 0x30);
  EXPECT_EQ(Singleton(kWord), handle);
  RunFrame(kView);  // the update finishes it, the reap frees it
  EXPECT_EQ(AddressOf(handle), 0u);
  EXPECT_EQ(Singleton(kWord), 0u);
  EXPECT_EQ(LiveCount(), 0u);
  const uint32_t next = SpawnAt(14, 0, 0, 0, 0, 0, 1, kM2, -1.0f);
  ASSERT_NE(next, 0u);
  EXPECT_EQ(Singleton(kWord), next);
  EXPECT_EQ(ReadU32(AddressOf(next) + 0x40), 1u);  // group 1
  // t = 1: red 150, green 150 - 50, blue 150 - 150.
  EXPECT_EQ(ReadU32(AddressOf(next) + 0x58), 0xFF966400u);
}

TEST_F(EffectsBehavioursTrailsTintedTest, ClearingTheWordMakesTheNextSpawnANewTrail) {
  const uint32_t first = SpawnAt(14, 0, 0, 0, 0, 0, 1, kM1, 0.5f);
  EXPECT_EQ(bh::kGetSpriteTrailHandle(), first);
  bh::kSetSpriteTrailHandle(0);
  const uint32_t second = SpawnAt(14, 0, 0, 0, 0, 0, 1, kM1, 0.5f);
  EXPECT_NE(second, first);
  EXPECT_EQ(bh::kGetTintedTrailInstance(), second);
  EXPECT_EQ(LiveCount(), 2u);
  EXPECT_NE(AddressOf(first), 0u);
}

TEST_F(EffectsBehavioursTrailsTintedTest, HostileCountsAndIndicesStayInTheObject) {
  const uint32_t handle = SpawnAt(14, 0, 0, 0, 0, 0, 1, kM1, 0.5f);
  const uint32_t obj = AddressOf(handle);
  for (uint32_t i = 0; i < 128; ++i) {
    PlantFloat(Point(obj, i) + 4, i % 2 ? std::numeric_limits<float>::quiet_NaN() : 1e30f);
    PlantU32(Point(obj, i) + 0x2C, 0x80000000u + i);
  }
  PlantU32(obj + 0x3C, 0xFFFFFFFFu);
  PlantU32(obj + 0x40, 65u);
  PlantU32(obj + 0x44, 0xFFFFFFC0u);
  PlantU32(obj + 0x4C, 0xDEADBEEFu);
  PlantU32(obj + 0x50, 64u);
  bh::kUpdateTintedTrail(obj);
  bh::kDrawTintedTrail(obj, kView);
  EXPECT_LE(drawn_.size(), 2u * 64u * 11u);
  for (const Drawn& d : drawn_) {
    EXPECT_GE(d.centre, Point(obj, 0));
    EXPECT_LT(d.centre, Point(obj, 128));
    EXPECT_LE(d.width, 300.0f);
  }
}

}  // namespace
}  // namespace tavo::test
