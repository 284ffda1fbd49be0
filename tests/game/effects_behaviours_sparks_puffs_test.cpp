// The sheet puffs (ids 4 and 10) and the still sprite: the random set-up, the sheet cell for the
// age, the drift, rise and growth, the draws and the finish at the duration.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "effects/behaviours/sparks/sparks_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects_behaviours_sparks_fixture.h"

namespace tavo::test {
namespace {

namespace fx = effects::behaviours;

class EffectsBehavioursSparksPuffTest : public EffectsBehavioursSparksFixture {
 protected:
  static constexpr uint32_t kSize = 32;
  static constexpr uint32_t kLeft = 36;
  static constexpr uint32_t kTop = 40;
  static constexpr uint32_t kDuration = 44;
  static constexpr uint32_t kSpin = 48;
  static constexpr uint32_t kVelocity = 52;

  uint8_t Finished(uint32_t object) const {
    return static_cast<uint8_t>(ReadU32(object + 0x1C) >> 24);
  }

  // The camera quad the draw gives for the puff at object now.
  void ExpectQuad(const Call& call, uint32_t object, float left, float top, float angle) {
    EXPECT_EQ(call.R(3), object + 8);
    EXPECT_EQ(call.R(4), kMaterial);
    EXPECT_EQ(call.F(1), ReadFloat(object + kSize));
    EXPECT_EQ(call.F(2), ReadFloat(object + kSize));
    EXPECT_EQ(call.F(3), left);
    EXPECT_EQ(call.F(4), top);
    EXPECT_EQ(call.F(5), left + kF41C);
    EXPECT_EQ(call.F(6), top - kF41C);
    EXPECT_EQ(call.F(7), angle);
  }
};

TEST_F(EffectsBehavioursSparksPuffTest, AnimatedPuffPlaysTheSheetOnceAndFinishes) {
  const uint32_t handle = Spawn(4, kPosition, kSecond, kMaterial, 7.0f);
  ASSERT_NE(handle, 0u);
  const float spin = Term(k91D4, -k5DCC);
  const float duration = Term(kHalf, kHalf);
  const float size = Term(k539C, kHalf);
  uint32_t object = AddressOf(handle);
  EXPECT_EQ(ReadU32(object), kAnimatedTable);
  EXPECT_EQ(ReadFloat(object + kSpin), spin);
  EXPECT_EQ(ReadFloat(object + kDuration), duration);
  EXPECT_EQ(ReadFloat(object + kSize), size);
  EXPECT_EQ(ReadFloat(object + 8), 1.0f);
  EXPECT_EQ(ReadFloat(object + 0x14), kOne);
  EXPECT_EQ(ReadU32(object + 0x18), kMaterial);
  EXPECT_EQ(ReadFloat(object + 4), 10.0f);

  // Before its first update: cell (0, 0) to (cell, -cell).
  fx::kDrawFlipbookSprite(object, kView);
  ASSERT_EQ(CallsOf(kCameraQuad).size(), 1u);
  ExpectQuad(CallsOf(kCameraQuad)[0], object, 0.0f, 0.0f, 10.0f * spin);
  EXPECT_EQ(CallsOf(kSetRenderAlpha).back().F(1), k92B0);

  // Age 0: frame 0, the top-left cell.
  RunFrame(kView);
  object = AddressOf(handle);
  EXPECT_EQ(ReadFloat(object + kLeft), 0.0f);
  EXPECT_EQ(ReadFloat(object + kTop), kOne);
  ASSERT_EQ(CallsOf(kCameraQuad).size(), 2u);
  ExpectQuad(CallsOf(kCameraQuad)[1], object, 0.0f, kOne, 10.0f * spin);

  // Just below the duration: the last cell (column 3, row 3).
  const float late = 10.0f + duration * 0.999f;
  PlantFloat(kEffectClock, late);
  RunFrame(kView);
  object = AddressOf(handle);
  const float age = late - 10.0f;
  const int frame = static_cast<int>((k9B40 / duration) * age);
  EXPECT_EQ(frame, 15);
  EXPECT_EQ(ReadFloat(object + kLeft), static_cast<float>(frame & 3) * kF41C);
  EXPECT_EQ(ReadFloat(object + kTop), std::fma(-static_cast<float>(frame >> 2), kF41C, kOne));
  ExpectQuad(CallsOf(kCameraQuad).back(), object, 0.75f, 0.25f, late * spin);

  // At the duration: finished (the cell kept), drawn once more, then reaped.
  PlantFloat(kEffectClock, 10.0f + duration);
  const size_t draws = CallsOf(kCameraQuad).size();
  RunFrame(kView);
  EXPECT_EQ(CallsOf(kCameraQuad).size(), draws + 1);
  EXPECT_EQ(AddressOf(handle), 0u);
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
}

// A duration of zero or less, or a NaN age, finishes at the first update without a cell.
struct FinishCase {
  float duration;
  float start_time;
};

class EffectsBehavioursSparksPuffFinishTest : public EffectsBehavioursSparksPuffTest,
                                              public ::testing::WithParamInterface<FinishCase> {};

TEST_P(EffectsBehavioursSparksPuffFinishTest, FinishesAtOnce) {
  const FinishCase c = GetParam();
  for (const uint32_t id : {4u, 10u}) {
    const uint32_t handle = Spawn(id, kPosition, kSecond, kMaterial, 1.0f);
    const uint32_t object = AddressOf(handle);
    PlantFloat(object + kDuration, c.duration);
    PlantFloat(object + 4, c.start_time);
    const float x = ReadFloat(object + 8);
    if (id == 4) {
      fx::kUpdateAnimatedPuff(object);
    } else {
      fx::kUpdateDriftingPuff(object);
    }
    EXPECT_EQ(Finished(object), 1u);
    EXPECT_EQ(ReadFloat(object + kLeft), 0.0f);
    EXPECT_EQ(ReadFloat(object + kTop), 0.0f);
    EXPECT_EQ(ReadFloat(object + 8), x);
  }
  fx::kDestroyAllEffectBehaviours();
}

INSTANTIATE_TEST_SUITE_P(
    EffectsBehavioursSparksPuffFinishes, EffectsBehavioursSparksPuffFinishTest,
    ::testing::Values(FinishCase{0.0f, 10.0f}, FinishCase{-1.0f, 10.0f}, FinishCase{1.0f, 9.0f},
                      FinishCase{1.0f, std::numeric_limits<float>::quiet_NaN()}));

TEST_F(EffectsBehavioursSparksPuffTest, DriftingPuffTravelsRisesAndGrows) {
  const uint32_t handle = Spawn(10, kPosition, kSecond, kMaterial, 7.0f);
  ASSERT_NE(handle, 0u);
  const float spin = Term(k91D4, -k5DCC);
  const float duration = Term(kHalf, kHalf);
  const float size = Term(k9990, kHalf);
  uint32_t object = AddressOf(handle);
  EXPECT_EQ(ReadU32(object), kDriftingTable);
  EXPECT_EQ(ReadFloat(object + kSpin), spin);
  EXPECT_EQ(ReadFloat(object + kDuration), duration);
  EXPECT_EQ(ReadFloat(object + kSize), size);
  EXPECT_EQ(ReadFloat(object + kVelocity + 0), 0.5f);
  EXPECT_EQ(ReadFloat(object + kVelocity + 4), -0.25f);
  EXPECT_EQ(ReadFloat(object + kVelocity + 8), 2.0f);

  PlantFloat(kEffectClock, 10.25f);
  RunFrame(kView);
  object = AddressOf(handle);
  const float dt = 1.0f / 30.0f;
  const float step = dt * k5DA4;
  const float age = 10.25f - 10.0f;
  const int frame = static_cast<int>((k9B40 / duration) * age);
  EXPECT_EQ(ReadFloat(object + kLeft), static_cast<float>(frame & 3) * kF41C);
  EXPECT_EQ(ReadFloat(object + 8), 1.0f + 0.5f * step);
  EXPECT_EQ(ReadFloat(object + 12), 2.0f + -0.25f * step);
  EXPECT_EQ(ReadFloat(object + 16), std::fma(age, kRise, 3.0f + 2.0f * step));
  EXPECT_EQ(ReadFloat(object + kSize), std::fma(dt, k56A0, size));
  // Drawn by the second copy of the sheet draw, its own table's slot 4.
  ASSERT_EQ(CallsOf(kCameraQuad).size(), 1u);
  const float left = ReadFloat(object + kLeft);
  const float top = ReadFloat(object + kTop);
  ExpectQuad(CallsOf(kCameraQuad)[0], object, left, top, 10.25f * spin);

  // At its duration it finishes where it stands (no drift, rise or growth) and is reaped.
  PlantFloat(kEffectClock, 10.0f + duration);
  const float x = ReadFloat(object + 8);
  const float grown = ReadFloat(object + kSize);
  fx::kUpdateDriftingPuff(object);
  EXPECT_EQ(ReadFloat(object + 8), x);
  EXPECT_EQ(ReadFloat(object + kSize), grown);
  EXPECT_EQ(Finished(object), 1u);
  RunFrame(kView);
  EXPECT_EQ(AddressOf(handle), 0u);
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
}

// The rise and the growth are each one fused multiply-add: with the addend planted as minus the
// rounded product, the fused result is the product's rounding error, not 0.
TEST_F(EffectsBehavioursSparksPuffTest, DriftingPuffRisesAndGrowsFused) {
  const uint32_t handle = Spawn(10, kPosition, kSecond, kMaterial, 7.0f);
  uint32_t object = AddressOf(handle);
  PlantFloat(object + kDuration, 100.0f);
  for (uint32_t c = 0; c < 3; ++c)
    PlantFloat(object + kVelocity + 4 * c, 0.0f);
  const float dt = 1.0f / 30.0f;
  const float age = 10.3f - 10.0f;
  const float z = -(age * kRise);
  const float size = -(dt * k56A0);
  PlantFloat(object + 16, z);
  PlantFloat(object + kSize, size);
  PlantFloat(kEffectClock, 10.3f);
  fx::kUpdateDriftingPuff(object);
  const float risen = std::fma(age, kRise, z);
  const float grown = std::fma(dt, k56A0, size);
  ASSERT_NE(risen, 0.0f);
  ASSERT_NE(grown, 0.0f);
  EXPECT_EQ(ReadFloat(object + 16), risen);
  EXPECT_EQ(ReadFloat(object + kSize), grown);
  fx::kDestroyAllEffectBehaviours();
}

TEST_F(EffectsBehavioursSparksPuffTest, StillSpriteDrawsTheWholeTextureTurning) {
  // No factory id builds it: a block of the heap with its table, entered in the behaviour table.
  const uint32_t handle = effects::classes::kAllocEffectObject(52);
  ASSERT_NE(handle, 0u);
  uint32_t object = AddressOf(handle);
  EXPECT_EQ(fx::kConstructStillSprite(object), object);
  fx::kInitEffectBehaviour(object, kPosition, kMaterial);
  PlantFloat(object + kSize, 2.5f);
  PlantFloat(object + kSpin, 0.75f);
  PlantU32(kBehaviourTable, handle);
  PlantU32(kBehaviourCount, 1);

  RunFrame(kView);
  ASSERT_EQ(CallsOf(kCameraQuad).size(), 1u);
  const Call quad = CallsOf(kCameraQuad)[0];
  object = AddressOf(handle);
  EXPECT_EQ(quad.R(3), object + 8);
  EXPECT_EQ(quad.R(4), kMaterial);
  EXPECT_EQ(quad.F(1), 2.5f);
  EXPECT_EQ(quad.F(2), 2.5f);
  EXPECT_EQ(quad.F(3), kZero);
  EXPECT_EQ(quad.F(4), kZero);
  EXPECT_EQ(quad.F(5), kOne);
  EXPECT_EQ(quad.F(6), kOne);
  EXPECT_EQ(quad.F(7), 10.0f * 0.75f);
  EXPECT_EQ(CallsOf(kSetRenderAlpha)[0].F(1), k5DB8);

  // The plain trigger finishes it; the reap restores the base table and frees it.
  EXPECT_NE(fx::kBehaviourTrigger(object), 0u);
  RunFrame(kView);
  EXPECT_EQ(AddressOf(handle), 0u);
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
}

}  // namespace
}  // namespace tavo::test
