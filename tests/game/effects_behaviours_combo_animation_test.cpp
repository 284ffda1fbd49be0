// The combo window's frame: the row slide, the meter and the digit wheels (rolling up and down,
// wraps and carries), the end of a combo, the levels and the bounce, the level-3 blink and
// backdrop, the label wobble and the suspension. The frame delta is 0.25 s.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "effects/behaviours/combo/combo_api.h"
#include "effects_behaviours_combo_fixture.h"

namespace tavo::test {
namespace {

class EffectsBehavioursComboAnimationTest : public EffectsBehavioursComboFixture {
 protected:
  // A window of selector s with a combo running at roll rate: meter 1.0, thresholds far away.
  uint32_t Running(uint32_t s, float rate) {
    Command(28 + s, kNoAction, 0.0f, 0.0f);
    PlantFloat(kMeter + 4 * s, 1.0f);
    PlantFloat(kRate + 4 * s, rate);
    PlantFloat(kSum + 4 * s, 10.0f);
    PlantFloat(kThreshold, 100.0f);
    PlantFloat(kThreshold + 4, 200.0f);
    PlantU32(Window(s) + 0x48, 1);
    return Window(s);
  }
  void PlantWheels(uint32_t s, std::initializer_list<float> pending,
                   std::initializer_list<float> shown) {
    uint32_t k = 0;
    for (const float p : pending)
      PlantFloat(kPending + 20 * s + 4 * k++, p);
    k = 0;
    for (const float v : shown)
      PlantFloat(kShown + 20 * s + 4 * k++, v);
  }
  float PendingAt(uint32_t s, uint32_t k) { return ReadFloat(kPending + 20 * s + 4 * k); }
  float ShownAt(uint32_t s, uint32_t k) { return ReadFloat(kShown + 20 * s + 4 * k); }
};

TEST_F(EffectsBehavioursComboAnimationTest, ATimedShowSlidesFromHiddenToShown) {
  Command(29, kZero, 1.0f, 0.0f);
  ASSERT_EQ(ReadU32(kState), 1u);
  // y = (1 - p) x -64 + p x 64 with p = timer / 1.0.
  const float rows[] = {-32.0f, 0.0f, 32.0f, 64.0f};
  for (const float y : rows) {
    Update(1);
    EXPECT_FLOAT_EQ(ReadFloat(kRows + 20), y);
  }
  EXPECT_EQ(ReadU32(kState), 2u);
  EXPECT_FLOAT_EQ(ReadFloat(kTimer), 1.0f);  // held at the duration for that frame
  Update(1);
  EXPECT_FLOAT_EQ(ReadFloat(kTimer), 0.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kRows + 20), 64.0f);
}

TEST_F(EffectsBehavioursComboAnimationTest, AHidingSlideEndsExactlyAtTheHiddenOffset) {
  Command(29, kNoAction, 1.0f, 0.0f);
  PlantU32(kState, 3);
  PlantU32(kFlags + 4, 1);
  PlantFloat(kTimer, 0.9f);
  Update(1);
  EXPECT_EQ(ReadU32(kState), 0u);
  EXPECT_EQ(ReadU32(kFlags + 4), 0u);
  EXPECT_FLOAT_EQ(ReadFloat(kTimer), 1.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kRows + 20), -64.0f);
}

TEST_F(EffectsBehavioursComboAnimationTest, SelectorZeroDoesNotSlideTheRow) {
  Command(28, kNoAction, 1.0f, 0.0f);
  PlantU32(kState, 1);
  PlantFloat(kTimer, 0.5f);
  Update(0);
  EXPECT_EQ(ReadU32(kState), 1u);
  EXPECT_FLOAT_EQ(ReadFloat(kTimer), 0.5f);
}

TEST_F(EffectsBehavioursComboAnimationTest, WhileSuspendedNothingChanges) {
  const uint32_t object = Running(1, 2.0f);
  PlantU32(kState, 1);
  PlantFloat(kTimer, 0.25f);
  PlantU32(kSuspended, 1);
  const auto before = ReadBytes(0x8288D4D8, 0x8288D670 - 0x8288D4D8);
  const auto object_before = ReadBytes(object, 0x5C);
  Update(1);
  EXPECT_EQ(ReadBytes(0x8288D4D8, 0x8288D670 - 0x8288D4D8), before);
  EXPECT_EQ(ReadBytes(object, 0x5C), object_before);
}

TEST_F(EffectsBehavioursComboAnimationTest, TheUnitsWheelRollsByTheRollAmount) {
  const uint32_t object = Running(0, 2.0f);  // q = 2 x 0.25 = 0.5
  PlantFloat(kMeter, 10.0f);
  PlantWheels(0, {3.0f, 0.0f}, {0.0f, 0.0f});
  Update(0);
  EXPECT_FLOAT_EQ(ReadFloat(kMeter), 9.75f);
  EXPECT_FLOAT_EQ(ReadFloat(kSum), 9.5f);
  EXPECT_FLOAT_EQ(ReadFloat(object + 0x28), 0.5f);
  EXPECT_EQ(ReadU32(object + 0x24), 0u);
  EXPECT_FLOAT_EQ(PendingAt(0, 0), 2.5f);
  EXPECT_FLOAT_EQ(ShownAt(0, 0), 0.5f);
  EXPECT_FLOAT_EQ(ShownAt(0, 1), 0.0f);
  for (int frame = 0; frame < 5; ++frame)
    Update(0);
  EXPECT_FLOAT_EQ(ShownAt(0, 0), 3.0f);  // it stops when its pending amount is rolled
  EXPECT_FLOAT_EQ(PendingAt(0, 0), 0.0f);
}

TEST_F(EffectsBehavioursComboAnimationTest, AHigherWheelRollsNoFasterThanTheOnesBelow) {
  Running(0, 2.0f);
  PlantWheels(0, {0.0f, 1.0f}, {4.0f, 2.0f});
  Update(0);
  EXPECT_FLOAT_EQ(ShownAt(0, 1), 2.0f);
  EXPECT_FLOAT_EQ(PendingAt(0, 1), 1.0f);
}

TEST_F(EffectsBehavioursComboAnimationTest, AWheelWrapsOncePerWholeTickerStepAndCarries) {
  const uint32_t object = Running(0, 2.0f);
  PlantWheels(0, {3.0f, 0.0f}, {9.8f, 0.0f});
  PlantFloat(object + 0x28, 0.75f);  // the ticker reaches 1.25: whole value 1, last wrap at 0
  Update(0);
  EXPECT_EQ(ReadU32(object + 0x24), 1u);
  EXPECT_EQ(ReadU32(object + 0x40), 1u);
  // 10.3 > 10: n = trunc((10.3 + 1) x 0.1) = 1, V = 10.3 - 1 x 10 (fused).
  const float v = 9.8f + 0.5f;
  EXPECT_FLOAT_EQ(ShownAt(0, 0), static_cast<float>(std::fma(-1.0, 10.0, v)));
  EXPECT_FLOAT_EQ(PendingAt(0, 0), 2.5f);
  EXPECT_FLOAT_EQ(ShownAt(0, 1), 0.5f);  // the carry of 1, rolled by 0.5
  EXPECT_FLOAT_EQ(PendingAt(0, 1), 0.5f);
  // The ticker's whole part stays 1: no wrap, however far the wheel is.
  PlantFloat(kShown, 10.6f);
  Update(0);
  EXPECT_FLOAT_EQ(ShownAt(0, 0), 11.1f);
  EXPECT_FLOAT_EQ(ShownAt(0, 1), 1.0f);
  EXPECT_FLOAT_EQ(PendingAt(0, 1), 0.0f);
}

TEST_F(EffectsBehavioursComboAnimationTest, ALargeRollCarriesMoreThanOne) {
  const uint32_t object = Running(0, 2.0f);
  PlantWheels(0, {3.0f, 0.0f}, {24.5f, 0.0f});
  PlantU32(object + 0x40, 9);
  Update(0);
  // 25 > 10: n = trunc(26 x 0.1) = 2, V = 25 - 20.
  EXPECT_FLOAT_EQ(ShownAt(0, 0), 5.0f);
  EXPECT_FLOAT_EQ(PendingAt(0, 1), 1.5f);
  EXPECT_FLOAT_EQ(ShownAt(0, 1), 0.5f);
  EXPECT_EQ(ReadU32(object + 0x40), 0u);
}

// The wheel wraps above its own threshold, not above the wrap amount it then takes off.
TEST_F(EffectsBehavioursComboAnimationTest, AWheelWrapsAboveItsThresholdBelowTheWrapAmount) {
  const uint32_t object = Running(0, 2.0f);  // q = 0.5
  PlantFloat(0x82009D88, 9.5f);
  PlantWheels(0, {3.0f, 0.0f}, {9.25f, 0.0f});
  PlantU32(object + 0x40, 9);
  Update(0);
  // 9.75 > 9.5: n = trunc((9.75 + 1) x 0.1) = 1, V = 9.75 - 10.
  EXPECT_FLOAT_EQ(ShownAt(0, 0), -0.25f);
  EXPECT_FLOAT_EQ(ShownAt(0, 1), 0.5f);
  EXPECT_EQ(ReadU32(object + 0x40), 0u);
}

TEST_F(EffectsBehavioursComboAnimationTest, RollingDownWrapsBelowZeroThroughEveryWheel) {
  const uint32_t object = Running(0, -2.0f);  // q = -0.5
  PlantWheels(0, {-3.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {0.2f, 0.0f, 0.0f, 0.0f, 0.0f});
  PlantFloat(object + 0x28, 0.75f);  // to 0.25: whole value 0, last downward wrap at 5
  PlantU32(object + 0x44, 5);
  Update(0);
  EXPECT_FLOAT_EQ(ReadFloat(kSum), 10.5f);
  EXPECT_EQ(ReadU32(object + 0x44), 0u);
  const float v0 = 0.2f - 0.5f;  // n = trunc((10 - v0) x 0.1) = 1
  EXPECT_FLOAT_EQ(ShownAt(0, 0), static_cast<float>(std::fma(1.0, 10.0, v0)));
  EXPECT_FLOAT_EQ(PendingAt(0, 0), -2.5f);
  for (uint32_t k = 1; k < 5; ++k) {
    EXPECT_FLOAT_EQ(ShownAt(0, k), 9.5f) << k;  // -0.5 wrapped by 10
    EXPECT_FLOAT_EQ(PendingAt(0, k), -0.5f) << k;
  }
}

TEST_F(EffectsBehavioursComboAnimationTest, WhenTheMeterRunsOutTheWheelsShowTheScore) {
  const uint32_t object = Running(0, 2.0f);
  PlantFloat(kMeter, 0.2f);
  PlantScore(0, 12345);
  PlantWheels(0, {3.0f, 1.0f}, {2.5f, 7.25f});
  PlantFloat(kAmplitude + 4, 3.0f);
  Update(0);
  EXPECT_FLOAT_EQ(ReadFloat(kMeter), 0.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kSum), 0.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kRate), 0.0f);
  for (uint32_t k = 0; k < 5; ++k) {
    EXPECT_FLOAT_EQ(PendingAt(0, k), 0.0f);
    EXPECT_FLOAT_EQ(ShownAt(0, k), static_cast<float>(5 - k));
  }
  EXPECT_FLOAT_EQ(ReadFloat(kChain), 0.25f);
  // The bounce of a zero meter: phase 0, the cosine of step 0.
  EXPECT_FLOAT_EQ(ReadFloat(kBounce), Sine(128) * 3.0f);
  EXPECT_EQ(ReadU32(object + 0x48), 1u);
  // The next frame is idle: level 0, no bounce, the chain time cleared.
  Update(0);
  EXPECT_EQ(ReadU32(object + 0x48), 0u);
  EXPECT_FLOAT_EQ(ReadFloat(kBounce), 0.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kChain), 0.0f);
}

// The level from the chain time 1.0 and the bounce of meter 0.75 (after the frame) with
// frequency 2: x = 1.5, r = 0.75 - 1 x T[level], phase = 2r, step 512 x phase.
struct LevelCase {
  float threshold0;
  float threshold1;
  uint32_t level;
  uint32_t cosine_index;  // (128 - step) mod 512
};

TEST_F(EffectsBehavioursComboAnimationTest, TheLevelRisesWithTheChainTimeAndSetsTheBounce) {
  const LevelCase cases[] = {
      {5.0f, 6.0f, 1, 384},  // r 0.25, phase 0.5, step 256
      {0.5f, 6.0f, 2, 128},  // r 0.5, phase 1.0, step 512
      {0.5f, 0.75f, 3, 0},   // r 0.625, phase 1.25, step 640
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.level);
    const uint32_t object = Running(0, 0.0f);
    PlantFloat(object + 0x4C, 2.0f);
    PlantFloat(kThreshold, c.threshold0);
    PlantFloat(kThreshold + 4, c.threshold1);
    PlantFloat(kChain, 1.0f);
    for (uint32_t k = 0; k < 4; ++k)
      PlantFloat(kAmplitude + 4 * k, 2.0f + static_cast<float>(k));
    Update(0);
    EXPECT_EQ(ReadU32(object + 0x48), c.level);
    EXPECT_FLOAT_EQ(ReadFloat(kChain), 1.25f);
    EXPECT_FLOAT_EQ(ReadFloat(kBounce),
                    Sine(c.cosine_index) * (2.0f + static_cast<float>(c.level)));
  }
}

TEST_F(EffectsBehavioursComboAnimationTest, TwoRunningCombosAdvanceTheChainTimeTwice) {
  Running(0, 0.0f);
  Running(1, 0.0f);
  PlantFloat(kMeter, 1.0f);
  PlantFloat(kChain, 0.0f);
  Update(0);
  Update(1);
  EXPECT_FLOAT_EQ(ReadFloat(kChain), 0.5f);
}

TEST_F(EffectsBehavioursComboAnimationTest, LevelThreeBlinksTheLabelAndPulsesTheBackdrop) {
  const uint32_t object = Running(1, 0.0f);
  PlantFloat(kThreshold, 0.1f);
  PlantFloat(kThreshold + 4, 0.2f);
  PlantFloat(kChain, 1.0f);
  PlantFloat(kBlink, kTenth);
  PlantU32(kLabelIndex, 1);
  Update(1);
  EXPECT_EQ(ReadU32(object + 0x48), 3u);
  EXPECT_EQ(ReadU32(kLabelIndex), 2u);
  EXPECT_FLOAT_EQ(ReadFloat(kBlink), 0.25f);
  EXPECT_FLOAT_EQ(ReadFloat(kPhase), 0.5f);  // 0.25 x 2 + 0
  // Step trunc(0.5 x 10 x 512) = 2560: cosine index (128 - 2560) mod 512 = 128.
  const float w = std::fabs(Sine(128) * kMargin);
  EXPECT_FLOAT_EQ(ReadFloat(kBackdropRect + 0), 100.0f - w);
  EXPECT_FLOAT_EQ(ReadFloat(kBackdropRect + 4), 50.0f - w);
  EXPECT_FLOAT_EQ(ReadFloat(kBackdropRect + 8), (100.0f + 256.0f) + w);
  EXPECT_FLOAT_EQ(ReadFloat(kBackdropRect + 12), ((50.0f + 64.0f) + -64.0f) + w);
  Update(1);  // the blink timer 0.25 passes 0.1 again
  EXPECT_EQ(ReadU32(kLabelIndex), 1u);
  EXPECT_FLOAT_EQ(ReadFloat(kBlink), (0.25f - kTenth) + 0.25f);
}

TEST_F(EffectsBehavioursComboAnimationTest, AnIdleSelectorOneResetsTheLabel) {
  Command(29, kNoAction, 0.0f, 0.0f);
  PlantU32(kLabelIndex, 2);
  PlantFloat(kBlink, 0.5f);
  Update(1);
  EXPECT_EQ(ReadU32(kLabelIndex), 1u);
  EXPECT_FLOAT_EQ(ReadFloat(kBlink), 0.0f);
}

TEST_F(EffectsBehavioursComboAnimationTest, AnAtOnceShowStartsADecayingLabelWobble) {
  Command(29, kZero, -1.0f, 0.0f);
  const float series[] = {1.0f, -0.5f, 0.25f, -0.125f};
  for (const float bounce : series) {
    Update(1);
    EXPECT_FLOAT_EQ(ReadFloat(kBounce + 4), bounce);
  }
  EXPECT_FLOAT_EQ(ReadFloat(Window(1) + 0x54), 0.0625f);
}

TEST_F(EffectsBehavioursComboAnimationTest, ALevelBeyondTheTablesReadsTheirLastEntry) {
  const uint32_t object = Running(0, 0.0f);
  PlantU32(object + 0x48, 0x7FFFFFFF);
  PlantFloat(object + 0x4C, 2.0f);
  PlantFloat(kAmplitude + 12, 5.0f);
  Update(0);
  // T[3] = 0.125: r = 0.75 - 0.125, phase 1.25, step 640, cosine index 0.
  EXPECT_FLOAT_EQ(ReadFloat(kBounce), Sine(0) * 5.0f);
}

TEST_F(EffectsBehavioursComboAnimationTest, TheRegistryRunsTheUpdateOncePerFrame) {
  Command(29, kZero, 1.0f, 0.0f);
  RunFrame();
  EXPECT_FLOAT_EQ(ReadFloat(kTimer), 0.25f);
  EXPECT_FLOAT_EQ(ReadFloat(kRows + 20), -32.0f);
  EXPECT_NE(Window(1), 0u);  // the window never finishes by itself
}

}  // namespace
}  // namespace tavo::test
