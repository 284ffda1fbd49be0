// The ribbon trail (id 12): construction through the factory, the emits into both groups, the
// update's in-between points, ageing and sizing, the draw's quads and retirements, the finish and
// reap, the singleton restart rule, and hostile counts, indices and lives.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "effects_behaviours_trails_fixture.h"

namespace tavo::test {
namespace {

namespace bh = effects::behaviours;

constexpr uint32_t kWord = 0x8288D5D0;
constexpr uint32_t kM3 = 0x83003000;
constexpr uint32_t kView = 0x00001234;

uint32_t Point(uint32_t object, uint32_t index) {
  return object + 0x5C + 168 * index;
}

class EffectsBehavioursTrailsRibbonTest : public EffectsBehavioursTrailsFixture {};

TEST_F(EffectsBehavioursTrailsRibbonTest, LifecycleFromFirstEmitToReapAndANewTrail) {
  const uint32_t handle = SpawnAt(12, 1, 2, 3, 0, 0, 1, kM1, 0.5f);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(Singleton(kWord), handle);
  EXPECT_EQ(LiveCount(), 1u);
  uint32_t obj = AddressOf(handle);
  EXPECT_EQ(ReadU32(obj), 0x8200FA30u);
  EXPECT_EQ(ReadFloat(obj + 0x20), 4.0f);
  EXPECT_EQ(ReadU32(obj + 0x3C), 1u);
  EXPECT_EQ(ReadU32(obj + 0x44), 1u);
  EXPECT_EQ(ReadU32(obj + 0x4C), 0u);
  ExpectVector(obj + 0x24, 1, 2, 3);
  ExpectVector(obj + 0x08, 1, 2, 3);
  EXPECT_EQ(ReadFloat(obj + 0x04), 10.0f);
  EXPECT_EQ(ReadFloat(obj + 0x14), 1.0f);
  EXPECT_EQ(ReadU32(obj + 0x18), kM1);
  EXPECT_EQ(ReadU8(obj + 0x1C), 0u);
  // t = 0.5: red 150 - 0.5*100, green 150 - (0.5*120 + 0.5*50), blue 150 - 0.5*150.
  EXPECT_EQ(ReadU32(obj + 0x54), 0xFF64414Bu);
  EXPECT_EQ(ReadFloat(Point(obj, 0)), 4.0f);
  EXPECT_EQ(ReadFloat(Point(obj, 0) + 4), 999.0f);
  ExpectVector(Point(obj, 0) + 8, 1, 2, 3);
  EXPECT_EQ(ReadU32(Point(obj, 0) + 0x2C), 0u);
  ASSERT_EQ(CallsOf(kBlendMode11).size(), 1u);
  EXPECT_EQ(CallsOf(kBlendMode11)[0].R(3), kM1);
  ASSERT_EQ(perpendicular_.size(), 1u);
  EXPECT_EQ(perpendicular_[0].v, kArgs + 16);
  EXPECT_EQ(perpendicular_[0].a, Point(obj, 0) + 0x14);
  EXPECT_EQ(perpendicular_[0].b, Point(obj, 0) + 0x20);

  // Frame 1: the marker becomes full strength, size entry 0 (100) times 4.
  RunFrame(kView);
  obj = AddressOf(handle);
  EXPECT_EQ(ReadFloat(Point(obj, 0) + 4), 255.0f);
  EXPECT_EQ(ReadFloat(Point(obj, 0)), 400.0f);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].centre, Point(obj, 0) + 8);
  EXPECT_EQ(drawn_[0].material, kM1);
  EXPECT_EQ(drawn_[0].width, 400.0f);
  EXPECT_EQ(drawn_[0].height, 400.0f);
  EXPECT_EQ(drawn_[0].view, kView);
  EXPECT_EQ(drawn_[0].time, 0u);
  EXPECT_EQ(drawn_[0].axis_a, Point(obj, 0) + 0x14);
  EXPECT_EQ(drawn_[0].axis_b, Point(obj, 0) + 0x20);
  EXPECT_EQ(drawn_[0].colour, 0xFF64414Bu);
  EXPECT_EQ(drawn_[0].alpha, 255.0f);

  // A running group keeps the base fields; group 1 starts and takes them.
  EXPECT_EQ(SpawnAt(12, 3, 2, 3, 0, 0, 1, kM2, 0.5f), handle);
  EXPECT_EQ(LiveCount(), 1u);
  obj = AddressOf(handle);
  EXPECT_EQ(ReadU32(obj + 0x18), kM1);
  EXPECT_EQ(ReadU32(obj + 0x3C), 2u);
  EXPECT_EQ(SpawnAt(12, 0, 0, 0, 0, 0, 1, kM3, -0.25f), handle);
  obj = AddressOf(handle);
  EXPECT_EQ(ReadU32(obj + 0x40), 1u);
  EXPECT_EQ(ReadU32(obj + 0x48), 1u);
  EXPECT_EQ(ReadU32(obj + 0x18), kM3);
  ExpectVector(obj + 0x08, 0, 0, 0);
  ExpectVector(obj + 0x30, 0, 0, 0);
  // t = 0.25: red 150 - 75, green 150 - trunc(90 + 12.5), blue 150 - trunc(37.5).
  EXPECT_EQ(ReadU32(obj + 0x58), 0xFF4B3071u);
  EXPECT_EQ(CallsOf(kBlendMode11).size(), 2u);

  // Frame 2: two frames per step (0.0625 / 0.03125 * 2 + 0.5 -> 4) give three in-between points
  // from the newest point towards the one before it.
  drawn_.clear();
  RunFrame(kView);
  obj = AddressOf(handle);
  EXPECT_EQ(ReadU32(Point(obj, 1) + 0x2C), 3u);
  ExpectVector(Point(obj, 1) + 0x30, 2.5f, 2, 3);
  ExpectVector(Point(obj, 1) + 0x3C, 2.0f, 2, 3);
  ExpectVector(Point(obj, 1) + 0x48, 1.5f, 2, 3);
  EXPECT_EQ(ReadFloat(Point(obj, 0) + 4), 245.0f);  // 255 - 0.0625 * 160
  EXPECT_EQ(ReadFloat(Point(obj, 0)), 392.0f);      // entry trunc(10 * 0.25) = 2: 98 * 4
  EXPECT_EQ(ReadFloat(Point(obj, 1) + 4), 255.0f);
  EXPECT_EQ(ReadFloat(Point(obj, 64) + 4), 255.0f);
  struct Expected {
    uint32_t centre;
    float size, alpha;
    uint32_t colour;
  };
  // The fill alphas run from 255 towards 245 in steps of -2.5; sizes from the alpha after the step.
  const Expected expected[] = {
      {Point(obj, 0) + 8, 392, 245, 0xFF64414B},     {Point(obj, 1) + 8, 400, 255, 0xFF64414B},
      {Point(obj, 1) + 0x30, 400, 252.5f, 0xFF64414B}, {Point(obj, 1) + 0x3C, 396, 250, 0xFF64414B},
      {Point(obj, 1) + 0x48, 396, 247.5f, 0xFF64414B}, {Point(obj, 64) + 8, 400, 255, 0xFF4B3071}};
  ASSERT_EQ(drawn_.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn_[i].centre, expected[i].centre);
    EXPECT_EQ(drawn_[i].width, expected[i].size);
    EXPECT_EQ(drawn_[i].alpha, expected[i].alpha);
    EXPECT_EQ(drawn_[i].colour, expected[i].colour);
    EXPECT_EQ(drawn_[i].material, kM3);
  }

  // Point 0 runs out in the update of frame 27 and is retired by that frame's draw.
  for (int frame = 3; frame <= 27; ++frame) RunFrame(kView);
  obj = AddressOf(handle);
  ASSERT_NE(obj, 0u);
  EXPECT_EQ(ReadU32(obj + 0x3C), 1u);
  EXPECT_EQ(ReadU32(obj + 0x4C), 1u);
  EXPECT_EQ(ReadFloat(Point(obj, 0) + 4), 0.0f);
  EXPECT_EQ(ReadFloat(Point(obj, 0)), 0.0f);
  RunFrame(kView);  // 28: the other two are retired
  obj = AddressOf(handle);
  ASSERT_NE(obj, 0u);
  EXPECT_EQ(ReadU32(obj + 0x3C), 0u);
  EXPECT_EQ(ReadU32(obj + 0x40), 0u);
  EXPECT_EQ(Singleton(kWord), handle);
  RunFrame(kView);  // 29: the update finishes it, the reap frees it
  EXPECT_EQ(AddressOf(handle), 0u);
  EXPECT_EQ(Singleton(kWord), 0u);
  EXPECT_EQ(LiveCount(), 0u);

  // The next spawn builds a new trail.
  const uint32_t next = SpawnAt(12, 5, 5, 5, 0, 0, 1, kM2, 0.0f);
  ASSERT_NE(next, 0u);
  EXPECT_EQ(Singleton(kWord), next);
  EXPECT_EQ(LiveCount(), 1u);
  obj = AddressOf(next);
  EXPECT_EQ(ReadU32(obj + 0x3C), 1u);
  EXPECT_EQ(ReadU32(obj + 0x18), kM2);
  // t = 0: red 150 - 100, green 150 - 120, blue 150.
  EXPECT_EQ(ReadU32(obj + 0x54), 0xFF321E96u);
}

TEST_F(EffectsBehavioursTrailsRibbonTest, TriggerAndReleaseEmptyTheTrailAndClearTheWord) {
  const uint32_t handle = SpawnAt(12, 1, 2, 3, 0, 0, 1, kM1, 0.5f);
  SpawnAt(12, 1, 2, 3, 0, 0, 1, kM1, -0.5f);
  bh::kTriggerEffectBehaviourById(handle);
  EXPECT_EQ(Singleton(kWord), 0u);
  const uint32_t obj = AddressOf(handle);
  for (uint32_t offset = 0x3C; offset <= 0x50; offset += 4) EXPECT_EQ(ReadU32(obj + offset), 0u);
  EXPECT_EQ(ReadU8(obj + 0x1C), 1u);
  RunFrame(kView);
  EXPECT_EQ(AddressOf(handle), 0u);
  EXPECT_EQ(LiveCount(), 0u);
}

TEST_F(EffectsBehavioursTrailsRibbonTest, AccessorsReadAndStoreTheWord) {
  bh::kSetRibbonTrailInstance(0x00ABCDEF);
  EXPECT_EQ(Singleton(kWord), 0x00ABCDEFu);
  EXPECT_EQ(bh::kGetRibbonTrailInstance(), 0x00ABCDEFu);
  bh::kSetRibbonTrailHandle(0);
  EXPECT_EQ(bh::kGetRibbonTrailHandle(), 0u);
}

TEST_F(EffectsBehavioursTrailsRibbonTest, TheSpawnOverrideScalesTheWidth) {
  PlantU8(kOverrideFlag, 1);
  PlantFloat(kOverrideScalar, 1.5f);
  const uint32_t handle = SpawnAt(12, 0, 0, 0, 0, 0, 1, kM1, 0.5f);
  EXPECT_EQ(ReadFloat(AddressOf(handle) + 0x20), 6.0f);
  EXPECT_EQ(ReadFloat(Point(AddressOf(handle), 0)), 6.0f);
}

TEST_F(EffectsBehavioursTrailsRibbonTest, InBetweenCountFollowsTheFrameStep) {
  struct Case {
    float step;
    uint32_t fills;
  };
  // frames = step / 0.03125 * 2 + 0.5, truncated; the count is frames - 1, unsigned, at most 10.
  const Case cases[] = {{0.0f, 10}, {0.0078125f, 0}, {0.015625f, 0}, {0.03125f, 1},
                        {0.0625f, 3}, {0.171875f, 10}, {0.25f, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const uint32_t handle = SpawnAt(12, 0, 0, 0, 0, 0, 1, kM1, 0.5f);
    SpawnAt(12, 11, 0, 0, 0, 0, 1, kM1, 0.5f);
    PlantFloat(kEffectFrameDelta, c.step);
    bh::kUpdateRibbonTrail(AddressOf(handle));
    const uint32_t obj = AddressOf(handle);
    EXPECT_EQ(ReadU32(Point(obj, 1) + 0x2C), c.fills);
    // Point k lies at 11 + (0 - 11) * w, w the step 1 / (n + 1) added up k times.
    const float step = 1.0f / static_cast<float>(c.fills + 1);
    float w = step;
    for (uint32_t k = 0; k < c.fills; ++k, w = w + step) {
      const float product = -11.0f * w;
      EXPECT_EQ(ReadFloat(Point(obj, 1) + 0x30 + 12 * k), 11.0f + product);
    }
    bh::kDestroyAllEffectBehaviours();
    EXPECT_EQ(Singleton(kWord), 0u);
  }
}

TEST_F(EffectsBehavioursTrailsRibbonTest, AFullGroupOverwritesItsOldestPoint) {
  uint32_t handle = 0;
  for (int i = 0; i < 70; ++i) handle = SpawnAt(12, static_cast<float>(i), 0, 0, 0, 0, 1, kM1, 1.0f);
  EXPECT_EQ(LiveCount(), 1u);
  uint32_t obj = AddressOf(handle);
  EXPECT_EQ(ReadU32(obj + 0x3C), 64u);
  EXPECT_EQ(ReadU32(obj + 0x44), 6u);
  EXPECT_EQ(ReadU32(obj + 0x4C), 6u);
  ExpectVector(Point(obj, 5) + 8, 69, 0, 0);
  // Each live point is aged and drawn once, however many emits came.
  RunFrame(kView);
  obj = AddressOf(handle);
  size_t points = 0;
  for (const Drawn& d : drawn_) points += (d.centre - Point(obj, 0)) % 168 == 8 ? 1 : 0;
  EXPECT_EQ(points, 64u);
  for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(ReadFloat(Point(obj, i) + 4), 255.0f);
}

TEST_F(EffectsBehavioursTrailsRibbonTest, HostileCountsIndicesAndLivesStayInTheObject) {
  const uint32_t handle = SpawnAt(12, 0, 0, 0, 0, 0, 1, kM1, 0.5f);
  uint32_t obj = AddressOf(handle);
  const float lives[] = {std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f,
                         std::numeric_limits<float>::infinity(), 999.0f, 3.0f};
  for (uint32_t i = 0; i < 128; ++i) {
    PlantFloat(Point(obj, i) + 4, lives[i % std::size(lives)]);
    PlantU32(Point(obj, i) + 0x2C, 0xFFFFFFFFu);
  }
  PlantU32(obj + 0x3C, 0xFFFFFFFFu);
  PlantU32(obj + 0x40, 0x80000000u);
  PlantU32(obj + 0x44, 0x12345u);
  PlantU32(obj + 0x48, 0xFFFFFFFFu);
  PlantU32(obj + 0x4C, 0x7FFFFFFFu);
  PlantU32(obj + 0x50, 1000u);
  bh::kUpdateRibbonTrail(obj);
  bh::kDrawRibbonTrail(obj, kView);
  // Every walk stops after the ring's 64 points; each drawn point at most with 10 in-between.
  EXPECT_LE(drawn_.size(), 2u * 64u * 11u);
  for (const Drawn& d : drawn_) {
    EXPECT_GE(d.centre, Point(obj, 0));
    EXPECT_LT(d.centre, Point(obj, 128));
  }
  // Sizes come from the curves' entries (at most 100 * 4).
  for (const Drawn& d : drawn_) {
    if (std::isfinite(d.width)) { EXPECT_LE(d.width, 400.0f); }
  }
  SpawnAt(12, 0, 0, 0, 0, 0, 1, kM1, std::numeric_limits<float>::quiet_NaN());
  obj = AddressOf(handle);
  EXPECT_LE(ReadU32(obj + 0x44), 63u);
}

TEST_F(EffectsBehavioursTrailsRibbonTest, VectorsNamingNoMemoryAppendNothingOrKeepTheAxes) {
  Spawn(12, 0xFFFFFFF8u, kArgs + 16, kM1, 0.5f);
  const uint32_t handle = Singleton(kWord);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(ReadU32(AddressOf(handle) + 0x3C), 0u);
  PlantVector(kArgs, 1, 2, 3);
  Spawn(12, kArgs, 0x00000010u, kM1, 0.5f);
  const uint32_t obj = AddressOf(handle);
  EXPECT_EQ(ReadU32(obj + 0x3C), 1u);
  EXPECT_TRUE(perpendicular_.empty());
  ExpectVector(Point(obj, 0) + 0x14, 0, 0, 0);
  RunFrame(kView);
  EXPECT_EQ(LiveCount(), 1u);
}

TEST_F(EffectsBehavioursTrailsRibbonTest, InBetweenSizesUseTheLastTableEntryBeyondTheCurve) {
  const uint32_t handle = SpawnAt(12, 0, 0, 0, 0, 0, 1, kM1, 0.5f);
  SpawnAt(12, 4, 0, 0, 0, 0, 1, kM1, 0.5f);
  uint32_t obj = AddressOf(handle);
  bh::kUpdateRibbonTrail(obj);  // both at 255, point 1 with three in-between points
  PlantFloat(Point(obj, 0) + 4, 1e30f);
  drawn_.clear();
  bh::kDrawRibbonTrail(obj, kView);
  ASSERT_EQ(drawn_.size(), 5u);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(drawn_[i].width, 328.0f);  // entry 18: 82 * 4
}

}  // namespace
}  // namespace tavo::test
