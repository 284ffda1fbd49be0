// The trail behaviours' per-class constants and roundings: each two-group trail's in-between
// factor, its life loss (fused for the tinted trail, rounded product for the ribbon), the life
// standing in for a point not yet updated in each draw, and the motion trail's phase wrap.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "effects_behaviours_trails_fixture.h"

namespace tavo::test {
namespace {

namespace bh = effects::behaviours;

constexpr uint32_t kView = 0x00001234;

uint32_t Point(uint32_t object, uint32_t index) {
  return object + 0x5C + 168 * index;
}

class EffectsBehavioursTrailsConstantsTest : public EffectsBehavioursTrailsFixture {};

TEST_F(EffectsBehavioursTrailsConstantsTest, InBetweenFactorIsEachClassesOwn) {
  PlantFloat(kTintedFill, 3.0f);
  struct Case {
    uint32_t id, word, fills;
  };
  // frames = 0.0625 / 0.03125 * factor + 0.5: ribbon factor 2 -> 4 (3 points), tinted 3 -> 6 (5).
  const Case cases[] = {{12, 0x8288D5D0, 3}, {14, 0x8288D5D4, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SpawnAt(c.id, 0, 0, 0, 0, 0, 1, kM1, 0.5f);
    SpawnAt(c.id, 6, 0, 0, 0, 0, 1, kM1, 0.5f);
    const uint32_t obj = AddressOf(ReadU32(c.word));
    if (c.id == 12) bh::kUpdateRibbonTrail(obj);
    else bh::kUpdateTintedTrail(obj);
    EXPECT_EQ(ReadU32(Point(obj, 1) + 0x2C), c.fills);
  }
}

TEST_F(EffectsBehavioursTrailsConstantsTest, LifeLossRoundsPerClass) {
  // 0.3125 - 0.1 * 3: the product's rounding shows in the small difference.
  const float dt = 0.1f;
  PlantFloat(kEffectFrameDelta, dt);
  PlantFloat(kTintedLoss, 3.0f);
  PlantFloat(kRibbonLoss, 3.0f);
  const float product = dt * 3.0f;
  const float ribbon = 0.3125f - product;
  const float tinted = std::fmaf(-dt, 3.0f, 0.3125f);
  ASSERT_NE(ribbon, tinted);
  struct Case {
    uint32_t id, word;
    float life;
  };
  const Case cases[] = {{12, 0x8288D5D0, ribbon}, {14, 0x8288D5D4, tinted}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SpawnAt(c.id, 0, 0, 0, 0, 0, 1, kM1, 0.5f);
    const uint32_t obj = AddressOf(ReadU32(c.word));
    PlantFloat(Point(obj, 0) + 4, 0.3125f);
    if (c.id == 12) bh::kUpdateRibbonTrail(obj);
    else bh::kUpdateTintedTrail(obj);
    EXPECT_EQ(ReadFloat(Point(obj, 0) + 4), c.life);
  }
}

TEST_F(EffectsBehavioursTrailsConstantsTest, DrawsStandInForAPointNotYetUpdated) {
  struct Case {
    uint32_t id, word;
    float alpha;  // the in-between point's render alpha
  };
  // Point 0 keeps the marker, point 1 has life 100 and one in-between point: the ribbon takes
  // 255 for the marker (100 + 155 / 2), the tinted trail 200 (100 + 100 / 2).
  const Case cases[] = {{12, 0x8288D5D0, 177.5f}, {14, 0x8288D5D4, 150.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SpawnAt(c.id, 0, 0, 0, 0, 0, 1, kM1, 0.5f);
    SpawnAt(c.id, 1, 0, 0, 0, 0, 1, kM1, 0.5f);
    const uint32_t obj = AddressOf(ReadU32(c.word));
    PlantFloat(Point(obj, 1) + 4, 100.0f);
    PlantU32(Point(obj, 1) + 0x2C, 1);
    drawn_.clear();
    if (c.id == 12) bh::kDrawRibbonTrail(obj, kView);
    else bh::kDrawTintedTrail(obj, kView);
    ASSERT_EQ(drawn_.size(), 3u);
    EXPECT_EQ(drawn_[0].alpha, 999.0f);
    EXPECT_EQ(drawn_[1].alpha, 100.0f);
    EXPECT_EQ(drawn_[2].alpha, c.alpha);
    EXPECT_EQ(drawn_[2].centre, Point(obj, 1) + 0x30);
  }
}

TEST_F(EffectsBehavioursTrailsConstantsTest, MotionPhaseWrapsWhenItReachesThePeriod) {
  struct Case {
    float before, after;  // phase before the update, after one pass of 16 * 0.0625 = 1
  };
  const Case cases[] = {{6.5f, 7.5f}, {7.0f, 0.0f}, {7.5f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    const uint32_t handle = SpawnAt(24, 0, 0, 0, 1, 0, 0, kM1, 0.0f);
    PlantFloat(AddressOf(handle) + 0x38, c.before);
    bh::kUpdateMotionTrail(AddressOf(handle));
    EXPECT_EQ(ReadFloat(AddressOf(handle) + 0x38), c.after);
    bh::kDestroyAllEffectBehaviours();
  }
}

}  // namespace
}  // namespace tavo::test
