// The host's combo hooks inside the window's code: one script of commands and frames (scores on
// both selectors with wraps at 100000, meters, rolls, show and hide) with the hooks off and on;
// the timed test that turns an at-once hide into a six-second slide; the delayed close that the
// frame's diagnostic point starts, and that a suspended window never reaches.
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "effects/behaviours/combo/combo_api.h"
#include "effects_behaviours_combo_fixture.h"

namespace tavo::test {
namespace {

constexpr uint32_t kLevelName = 0x82C06221;
constexpr uint32_t kGameTime = 0x82C0628C;
constexpr uint32_t kGuestHeap = 0x40CD0000;
constexpr uint32_t kWindowLength = 0x40CDD648;
constexpr uint32_t kWindowStart = 0x40CDD64C;
constexpr uint32_t kPendingByte = 0x40CDD6FE;

// The level's combo state as the hooks' signature follows it.
struct SignatureWord {
  uint32_t address;
  uint32_t value;
};
constexpr uint32_t kA = 0x40CD7000, kB = 0x40CD7100, kC = 0x40CD7200, kD = 0x40CD7300,
                   kE = 0x40CD7400, kF = 0x40CD7500, kG = 0x40CD8000;
constexpr SignatureWord kSignature[] = {
    {0x40CD65D8, 2},    {0x40CD65DC, 0x40CD6340},
    {0x40CD6344, kA},   {kA + 0x0C, 0x40CD65D8},
    {0x40CD634C, kB},   {kB, kC},
    {kC + 0x0C, kD},    {kD + 8, 0x40CDD5BC},
    {kD, kE},           {kE, kF},
    {kF + 8, 0x145},    {kF + 4, kG},
    {kG + 0x180, 0x88}, {kG + 0x190, 0x8C},
    {kG + 0x1A0, 0x90}, {kG + 0x1D0, 0x142},
    {kG + 0x240, 0xBC},
};

enum class HookMode { kOff, kObserve, kTimed };

class EffectsBehavioursComboHooksTest : public EffectsBehavioursComboFixture,
                                        public ::testing::WithParamInterface<HookMode> {
 protected:
  void SetUp() override {
    EffectsBehavioursComboFixture::SetUp();
    Commit(kGuestHeap, 0x10000);
    PlantString(kLevelName, "knaar_69");
    PlantU8(kPendingByte, 1);
  }
  void SwitchOn(HookMode mode) {
    if (mode != HookMode::kOff) {
      SetEnv("TAVO_NONINTRUSIVE", "1");
      SetEnv("TAVO_TEST_COMBO_CLOSE", mode == HookMode::kTimed ? "timed" : "observe");
    }
    tavo::hooks::testing::ResetComboHooks();
  }
};

TEST_P(EffectsBehavioursComboHooksTest, AScriptedSequenceRunsAlikeExceptForTheTimedHide) {
  SwitchOn(GetParam());
  Command(28, kZero, 0.0f, 0.0f);   // display on
  Command(29, kZero, -1.0f, 0.0f);  // number 1 shown at once
  Command(28, kSetScore, 0.0f, 99990.0f);
  Command(28, kNoAction, 0.0f, 15.0f);  // 99 990 + 15 wraps to 00 005
  Command(29, kNoAction, 0.0f, 250.0f);
  Command(29, kNoAction, 0.0f, -300.0f);  // 250 - 300 wraps to 99 950
  EXPECT_EQ(Score(0), 5);
  EXPECT_EQ(Score(1), 99950);
  EXPECT_FLOAT_EQ(ReadFloat(kMeter + 4), 1.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kSum + 4), -50.0f);
  for (int frame = 0; frame < 2; ++frame) {
    Update(0);
    Update(1);
  }
  // Number 0: meter 0.5 - 0.5; its combo ended and the wheels show 00 005.
  EXPECT_FLOAT_EQ(ReadFloat(kMeter), 0.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kShown), 5.0f);
  // Number 1: rate -50, q = -12.5 per frame; the units wheel rolls down from -50 pending.
  EXPECT_FLOAT_EQ(ReadFloat(kMeter + 4), 0.5f);
  EXPECT_FLOAT_EQ(ReadFloat(kPending + 20), -25.0f);
  EXPECT_EQ(ReadU32(kState), 2u);

  Command(29, kTwo, -1.0f, 0.0f);  // hide at once, or in six seconds under the timed test
  if (GetParam() == HookMode::kTimed) {
    EXPECT_EQ(ReadU32(kState), 3u);
    EXPECT_FLOAT_EQ(ReadFloat(kDuration), 6.0f);
    EXPECT_FLOAT_EQ(ReadFloat(kInverse), 1.0f / 6.0f);
    Update(1);
    const float p = (1.0f / 6.0f) * 0.25f;
    EXPECT_FLOAT_EQ(ReadFloat(kRows + 20),
                    static_cast<float>(std::fma(1.0f - p, 64.0f, p * -64.0f)));
  } else {
    EXPECT_EQ(ReadU32(kState), 0u);
    EXPECT_FLOAT_EQ(ReadFloat(kDuration), 0.0f);
    EXPECT_FLOAT_EQ(ReadFloat(kRows + 20), -64.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(EffectsBehavioursComboHookModes, EffectsBehavioursComboHooksTest,
                         ::testing::Values(HookMode::kOff, HookMode::kObserve, HookMode::kTimed));

class EffectsBehavioursComboDelayedCloseTest : public EffectsBehavioursComboFixture {
 protected:
  void SetUp() override {
    EffectsBehavioursComboFixture::SetUp();
    Commit(kGuestHeap, 0x10000);
    for (const SignatureWord& word : kSignature)
      PlantU32(word.address, word.value);
    PlantU8(kPendingByte, 1);
    PlantU32(kWindowStart, 1000);
    PlantU32(kWindowLength, 4000);
    PlantU32(kGameTime, 4500);  // 500 ms left
    Command(28, kZero, 0.0f, 0.0f);
    Command(29, kZero, -1.0f, 0.0f);  // shown at once: state 2
  }
};

TEST_F(EffectsBehavioursComboDelayedCloseTest, TheDiagnosticPointStartsTheHidingSlide) {
  SetEnv("TAVO_COMBO_CLOSE", "delayed");
  tavo::hooks::testing::ResetComboHooks();
  Update(1);
  EXPECT_EQ(ReadU32(kState), 3u);
  EXPECT_FLOAT_EQ(ReadFloat(kDuration), 0.5f);
  EXPECT_FLOAT_EQ(ReadFloat(kInverse), 2.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kTimer), 0.25f);     // the slide ran in the same frame
  EXPECT_FLOAT_EQ(ReadFloat(kRows + 20), 0.0f);  // halfway from 64 to -64
  Update(1);
  EXPECT_EQ(ReadU32(kState), 0u);
  EXPECT_EQ(ReadU32(kFlags + 4), 0u);
  EXPECT_FLOAT_EQ(ReadFloat(kRows + 20), -64.0f);
}

TEST_F(EffectsBehavioursComboDelayedCloseTest, WithoutTheSwitchTheRowStaysShown) {
  Update(1);
  EXPECT_EQ(ReadU32(kState), 2u);
  EXPECT_FLOAT_EQ(ReadFloat(kRows + 20), 64.0f);
}

TEST_F(EffectsBehavioursComboDelayedCloseTest, ASuspendedWindowNeverReachesTheHook) {
  SetEnv("TAVO_COMBO_CLOSE", "delayed");
  tavo::hooks::testing::ResetComboHooks();
  PlantU32(kSuspended, 1);
  Update(1);
  EXPECT_EQ(ReadU32(kState), 2u);
  EXPECT_FLOAT_EQ(ReadFloat(kDuration), 0.0f);
}

}  // namespace
}  // namespace tavo::test
