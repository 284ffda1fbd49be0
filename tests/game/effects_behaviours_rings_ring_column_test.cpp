// The ring column (id 22; the quad stack): construction and set-up through the factory, the
// update while fed (the profile blend and the phase steps), the fade-out countdown once unfed,
// the draw, and axes that follow the object when the heap moves it.
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/math.h>

#include "effects/behaviours/rings/rings_api.h"
#include "effects_behaviours_rings_fixture.h"

namespace tavo::test {
namespace {

class EffectsBehavioursRingsColumnTest : public EffectsBehavioursRingsFixture {
 protected:
  void SetUp() override {
    EffectsBehavioursRingsFixture::SetUp();
    PlantFloat(0x8200FB10, 2.0f);  // radius scale
    PlantFloat(0x8200FB14, 1.0f);  // rotation rate
    PlantFloat(0x8200539C, 0.5f);  // base height offset
    PlantFloat(0x8200938C, 6.0f);
    PlantFloat(0x8200FB24, 0.0f);
    PlantFloat(0x8200FB20, 0.7f);
    PlantFloat(0x8200FB1C, 1.0f);
    PlantFloat(0x82009AA4, 2.0f);  // height step
    PlantFloat(0x8200FB18, 0.5f);
    PlantFloat(0x82009BD0, 1.0f);
    PlantFloat(0x8200FB30, 1.25f);
    PlantFloat(0x82009D84, 0.6f);  // countdown start
    PlantFloat(0x8200FB2C, 0.1f);
    PlantFloat(0x8200FB28, 0.5f);  // phase length
    PlantFloat(0x820099DC, 1.0f);
    PlantFloat(0x8200FB34, 0.25f);  // angle step per ring
    for (int32_t k = 0; k < 26; ++k)
      PlantU32(0x8200F630 + 4 * k, static_cast<uint32_t>(10 + k));
    PlantVec(kDirection, {3.0f, 4.0f, 5.0f});
  }
  uint32_t SpawnColumn() { return Spawn(22, kPosition, kDirection, kMaterial, 0.0f); }
  static uint32_t Ring(uint32_t o, int k) { return o + 40 + 20 * k; }
  void Feed(uint32_t handle) {
    effects::behaviours::kInitRingColumn(AddressOf(handle), kPosition, kDirection, kMaterial, 0.0f);
  }
};

TEST_F(EffectsBehavioursRingsColumnTest, ConstructionAndFirstSetUpBuildTheColumn) {
  const uint32_t handle = SpawnColumn();
  ASSERT_NE(handle, 0u);
  const uint32_t o = AddressOf(handle);
  EXPECT_EQ(ReadU32(o), 0x8200FAFCu);
  EXPECT_EQ(ReadFloat(o + 32), 2.0f);
  EXPECT_FLOAT_EQ(ReadFloat(o + 36), 1.0f / 30.0f);
  EXPECT_EQ(ReadU32(o + 540), 0u);
  EXPECT_EQ(ReadU32(o + 1144), 1u);
  EXPECT_EQ(ReadU32(o + 1148), 1u);
  EXPECT_EQ(ReadFloat(o + 1152), 1.0f);
  EXPECT_EQ(ReadFloat(o + 1156), 2.0f);
  EXPECT_EQ(ReadFloat(o + 1160), 2.5f);
  EXPECT_EQ(ReadFloat(o + 1164), 0.0f);
  EXPECT_EQ(ReadFloat(o + 1168), 0.0f);
  EXPECT_EQ(ReadFloat(o + 20), 1.0f);
  EXPECT_EQ(ReadU32(o + 24), kMaterial);
  for (int k = 0; k < 25; ++k) {
    EXPECT_EQ(ReadFloat(Ring(o, k)), static_cast<float>(10 + k) * 2.0f) << k;
    EXPECT_EQ(ReadFloat(Ring(o, k) + 4), 255.0f) << k;
    EXPECT_EQ(ReadFloat(Ring(o, k) + 8), 2.5f + 2.0f * k) << k;
    EXPECT_EQ(ReadU32(Ring(o, k) + 12), o + 544 + 12 * k) << k;
    EXPECT_EQ(ReadU32(Ring(o, k) + 16), o + 844 + 12 * k) << k;
  }
  // The caller's direction: its horizontal part normalised, z cleared.
  const float f = 1.0f / 5.0f;
  EXPECT_EQ(ReadFloat(kDirection), 3.0f * f);
  EXPECT_EQ(ReadFloat(kDirection + 4), 4.0f * f);
  EXPECT_EQ(ReadFloat(kDirection + 8), 0.0f);
  ASSERT_EQ(perpendicular_.size(), 25u);
  const float a = static_cast<float>(vdk::crt::Acos(3.0f * f));
  const float c = static_cast<float>(vdk::crt::Cos(a));
  const float s = static_cast<float>(vdk::crt::Sin(a));
  const float n = 1.0f / static_cast<float>(vdk::crt::Sqrt(c * c + s * s + 1.0f));
  EXPECT_EQ(perpendicular_[0].x, c * n);
  EXPECT_EQ(perpendicular_[0].y, s * n);
  EXPECT_EQ(perpendicular_[0].z, n);
  // The next ring's tilt starts from this one's z, with the radius grown by 0.5.
  const float r1x = 1.5f * c;
  const float r1y = 1.5f * s;
  const float n1 = 1.0f / static_cast<float>(vdk::crt::Sqrt(r1x * r1x + r1y * r1y + n * n));
  EXPECT_EQ(perpendicular_[1].x, r1x * n1);
  EXPECT_EQ(perpendicular_[1].z, n * n1);
}

TEST_F(EffectsBehavioursRingsColumnTest, AVerticalDirectionUsesTheFixedCosineAndSine) {
  PlantVec(kDirection, {0.0f, 0.0f, -1.0f});
  SpawnColumn();
  ASSERT_EQ(perpendicular_.size(), 25u);
  const float n = 1.0f / static_cast<float>(vdk::crt::Sqrt(0.7f * 0.7f + 0.7f * 0.7f + 1.0f));
  EXPECT_EQ(perpendicular_[0].x, 0.7f * n);
  EXPECT_EQ(perpendicular_[0].y, 0.7f * n);
  EXPECT_EQ(ReadFloat(kDirection + 8), 0.0f);
}

TEST_F(EffectsBehavioursRingsColumnTest, ASecondSetUpOnlyMovesTheColumn) {
  const uint32_t handle = SpawnColumn();
  RunFrame(kView);
  PlantVec(kPosition, {7.0f, 8.0f, 9.0f});
  PlantVec(kDirection, {1.0f, 0.0f, 0.0f});
  perpendicular_.clear();
  Feed(handle);
  const uint32_t o = AddressOf(handle);
  EXPECT_TRUE(perpendicular_.empty());
  EXPECT_EQ(ReadFloat(kDirection + 8), 0.0f);  // untouched: it was 0 already
  EXPECT_EQ(ReadFloat(kDirection), 1.0f);
  EXPECT_EQ(ReadFloat(o + 1152), 7.0f);
  EXPECT_EQ(ReadFloat(o + 1160), 8.5f);
  EXPECT_EQ(ReadU32(o + 1144), 1u);
  EXPECT_EQ(ReadFloat(o + 1164), 0.0f);
}

TEST_F(EffectsBehavioursRingsColumnTest, AFedUpdateBlendsTheProfileAndTheDrawTurnsEachRing) {
  PlantFloat(kEffectFrameDelta, 0.25f);
  const uint32_t handle = SpawnColumn();  // angle 0.25
  RunFrame(kView);
  const uint32_t o = AddressOf(handle);
  EXPECT_EQ(ReadFloat(o + 1164), 0.25f);
  EXPECT_EQ(ReadFloat(o + 36), 0.5f);
  EXPECT_EQ(ReadU32(o + 1144), 0u);
  EXPECT_EQ(ReadU32(o + 540), 0u);
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(ReadFloat(Ring(o, i)), (10.0f + i + 0.25f) * 2.0f) << i;
    const float alpha = i == 0 ? 63.75f : i == 24 ? 191.25f : 255.0f;
    EXPECT_EQ(ReadFloat(Ring(o, i) + 4), alpha) << i;
    EXPECT_EQ(ReadFloat(Ring(o, i) + 8), 2.5f + 2.0f * i) << i;
  }
  const auto drawn = DrawnBy(kRotatedQuad);
  ASSERT_EQ(drawn.size(), 25u);
  for (int j = 0; j < 25; ++j) {
    EXPECT_EQ(drawn[j].point.x, 1.0f);
    EXPECT_EQ(drawn[j].point.y, 2.0f);
    EXPECT_EQ(drawn[j].point.z, 2.5f + 2.0f * j);
    EXPECT_EQ(drawn[j].call.R(4), kMaterial);
    EXPECT_EQ(drawn[j].call.F(1), (10.0f + j + 0.25f) * 2.0f);
    EXPECT_EQ(drawn[j].call.F(2), (10.0f + j + 0.25f) * 2.0f);
    EXPECT_EQ(drawn[j].call.F(3), 0.5f + 0.25f * j);
    EXPECT_EQ(drawn[j].call.R(8), o + 544 + 12 * j);
    EXPECT_EQ(drawn[j].call.R(9), o + 844 + 12 * j);
  }
  EXPECT_EQ(alphas_.front(), 63.75f);
}

TEST_F(EffectsBehavioursRingsColumnTest, UnfedTheColumnFadesOutThroughTheCountdownAndFinishes) {
  PlantFloat(kEffectFrameDelta, 0.25f);
  const uint32_t handle = SpawnColumn();
  RunFrame(kView);  // fed
  RunFrame(kView);  // countdown starts at 0.6, not decremented: fade-out 0.75
  uint32_t o = AddressOf(handle);
  EXPECT_EQ(ReadFloat(o + 1168), 0.6f);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ReadFloat(Ring(o, i) + 4), 0.0f) << i;
  EXPECT_EQ(ReadFloat(Ring(o, 3) + 4), 255.0f);
  EXPECT_EQ(ReadFloat(Ring(o, 3)), (10.0f + 3 + 0.5f) * 2.0f);
  EXPECT_EQ(ReadFloat(Ring(o, 0)), 21.0f);
  RunFrame(kView);  // 0.35: fade-out 0.4375
  o = AddressOf(handle);
  EXPECT_FLOAT_EQ(ReadFloat(o + 1168), 0.35f);
  for (int i = 3; i < 6; ++i)
    EXPECT_EQ(ReadFloat(Ring(o, i) + 4), 0.0f) << i;
  EXPECT_EQ(ReadFloat(Ring(o, 6) + 4), 255.0f);
  // Ring 0's alpha is exactly 0 now: the walk passes it over and it keeps its size.
  EXPECT_EQ(ReadFloat(Ring(o, 0)), 21.0f);
  RunFrame(kView);  // 0.1
  RunFrame(kView);  // -0.15
  ASSERT_NE(AddressOf(handle), 0u);
  RunFrame(kView);  // run out: inactive; the draw finishes it and the reap frees it
  EXPECT_EQ(AddressOf(handle), 0u);
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
}

// Countdowns the frame step takes down to exactly zero: the column must still end one update
// later, as it does when the step overshoots, and never start its fade-out again.
TEST_F(EffectsBehavioursRingsColumnTest, ACountdownLandingExactlyOnZeroStillEndsTheColumn) {
  struct Case {
    float start;
    float step;
    int unfed_frames_to_zero;  // updates from the start of the countdown to the exact zero
  };
  for (const Case& k : {Case{0.75f, 0.25f, 3}, Case{0.5f, 0.5f, 1}, Case{1.0f, 0.125f, 8}}) {
    SCOPED_TRACE(k.start);
    PlantFloat(0x82009D84, k.start);
    PlantFloat(kEffectFrameDelta, k.step);
    const uint32_t handle = SpawnColumn();
    RunFrame(kView);  // fed
    RunFrame(kView);  // the countdown starts
    ASSERT_EQ(ReadFloat(AddressOf(handle) + 1168), k.start);
    for (int i = 1; i < k.unfed_frames_to_zero; ++i)
      RunFrame(kView);
    ClearRecords();
    RunFrame(kView);
    ASSERT_NE(AddressOf(handle), 0u);
    // Rings made invisible hold alpha 0 and are still drawn.
    EXPECT_EQ(DrawnBy(kRotatedQuad).size(), 25u);
    const uint32_t o = AddressOf(handle);
    EXPECT_EQ(ReadFloat(o + 1168), 0.0f);
    EXPECT_EQ(ReadU32(o + 1148), 1u);
    // Every ring whose threshold is at or above the fade-out level of 0 is invisible.
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(ReadFloat(Ring(o, i) + 4), 0.0f) << i;
    RunFrame(kView);  // run out: inactive; the draw finishes it and the reap frees it
    EXPECT_EQ(AddressOf(handle), 0u);
    EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
  }
}

// Countdowns forged in the object that are neither a fresh zero nor above zero end the column at
// the next unfed update.
TEST_F(EffectsBehavioursRingsColumnTest, AForgedCountdownThatHasRunOutEndsTheColumn) {
  PlantFloat(kEffectFrameDelta, 0.25f);
  for (const float forged : {std::numeric_limits<float>::quiet_NaN(), -1.0f, -0.0f,
                             -std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(forged);
    const uint32_t handle = SpawnColumn();
    RunFrame(kView);  // fed
    PlantFloat(AddressOf(handle) + 1168, forged);
    RunFrame(kView);  // unfed: run out, finished by the draw and reaped
    EXPECT_EQ(AddressOf(handle), 0u);
    EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
  }
}

TEST_F(EffectsBehavioursRingsColumnTest, FedPhaseStepsRunTwentyFourSixteenEightZero) {
  PlantFloat(kEffectFrameDelta, 0.25f);
  PlantFloat(0x8200FB28, 0.2f);
  const uint32_t handle = SpawnColumn();
  const uint32_t expected_phases[] = {24, 16, 8, 0};
  for (const uint32_t phase : expected_phases) {
    ClearRecords();
    RunFrame(kView);
    const uint32_t o = AddressOf(handle);
    ASSERT_EQ(ReadU32(o + 540), phase);
    EXPECT_EQ(ReadFloat(o + 1164), 0.25f - 0.2f);
    // The reborn ring: k = 0.25 - 1.
    EXPECT_EQ(ReadFloat(Ring(o, phase) + 4), -0.75f * 255.0f);
    EXPECT_EQ(ReadFloat(Ring(o, phase)), 2.0f);
    EXPECT_EQ(ReadFloat(Ring(o, phase) + 8), -0.75f * 2.0f + 2.5f);
    for (uint32_t m = 0; m < 25; ++m) {
      const uint32_t ring = (phase + m) % 25;
      EXPECT_EQ(ReadU32(Ring(o, ring) + 12), o + 544 + 12 * m);
      EXPECT_EQ(ReadU32(Ring(o, ring) + 16), o + 844 + 12 * m);
    }
    // The reborn ring's alpha is below zero: not drawn.
    EXPECT_EQ(DrawnBy(kRotatedQuad).size(), 24u);
    Feed(handle);
  }
}

TEST_F(EffectsBehavioursRingsColumnTest, TheDrawUsesTheAxesOfTheObjectWhereItIsNow) {
  const uint32_t first = SpawnColumn();
  const uint32_t old_address = AddressOf(first);
  const uint32_t second = SpawnColumn();  // may move the first
  ASSERT_NE(second, 0u);
  {
    effects::classes::ScopedEffectHeapMoving moving;
    Spawn(13, kPosition, kDirection, kMaterial, 0.0f);
  }
  const uint32_t o = AddressOf(first);
  EXPECT_NE(o, old_address);
  ClearRecords();
  effects::behaviours::kDrawRingColumn(o, kView);
  const auto drawn = DrawnBy(kRotatedQuad);
  ASSERT_EQ(drawn.size(), 25u);
  for (int j = 0; j < 25; ++j) {
    EXPECT_EQ(drawn[j].call.R(8), o + 544 + 12 * j);
    EXPECT_EQ(drawn[j].call.R(9), o + 844 + 12 * j);
  }
}

TEST_F(EffectsBehavioursRingsColumnTest, APhaseOutsideTheRingsStartsTheWalkAtRingZero) {
  const uint32_t handle = SpawnColumn();
  PlantU32(AddressOf(handle) + 540, 1000);
  RunFrame(kView);
  const uint32_t o = AddressOf(handle);
  EXPECT_EQ(ReadFloat(Ring(o, 0) + 8), 2.5f);
  EXPECT_EQ(DrawnBy(kRotatedQuad).size(), 25u);
}

TEST_F(EffectsBehavioursRingsColumnTest, TheTriggerDoesNotEndTheColumn) {
  const uint32_t handle = SpawnColumn();
  EXPECT_EQ(effects::behaviours::kBehaviourTrigger(AddressOf(handle)), 0u);
  EXPECT_EQ(ReadU8(AddressOf(handle) + 28), 0);
}

}  // namespace
}  // namespace tavo::test
