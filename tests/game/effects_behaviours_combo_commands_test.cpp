// The combo window's construction through the factory, its commands (score, meter, wraps, set and
// reset, show and hide, suspend), its layout, its release and the restart of ids 28 and 29.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "effects/behaviours/combo/combo_api.h"
#include "effects_behaviours_combo_fixture.h"

namespace tavo::test {
namespace {

namespace bh = effects::behaviours;

// Adds nothing to the shared fixture; the class only gives these tests their own suite name. Ids
// 28 and 29 drive selectors 0 and 1, so per-selector words sit at base + 4 x s and the five-wheel
// tables at base + 20 x s.
class EffectsBehavioursComboCommandsTest : public EffectsBehavioursComboFixture {};

// Only this call passes the position that the assertions at +8 and +12 look for. The width
// argument is 0, so the 256 found in the layout is the default and not the caller's value.
TEST_F(EffectsBehavioursComboCommandsTest, TheFirstSpawnBuildsTheWindowAndLaysItOut) {
  const uint32_t handle = Command(29, kNoAction, 0.0f, 0.0f, 100.0f, 50.0f, 0.0f);
  ASSERT_NE(handle, 0u);
  const uint32_t object = AddressOf(handle);
  EXPECT_EQ(ReadU32(object), kVtable);
  EXPECT_EQ(ReadU32(object + 0x58), 1u);
  EXPECT_EQ(ReadU32(object + 0x20), 0u);  // the first command cleared it
  EXPECT_FLOAT_EQ(ReadFloat(object + 8), 100.0f);
  EXPECT_FLOAT_EQ(ReadFloat(object + 12), 50.0f);
  EXPECT_FLOAT_EQ(ReadFloat(object + 20), 1.0f);
  EXPECT_EQ(ReadU32(object + 24), kMaterial);
  EXPECT_FLOAT_EQ(ReadFloat(object + 4), 10.0f);  // the effect clock
  EXPECT_EQ(ReadU32(object + 0x54), 0u);
  EXPECT_EQ(ReadU32(kSuspended), 0u);
  EXPECT_FLOAT_EQ(ReadFloat(kInverse), 1.0f);
  // The layout with the default width 256: s = 256 / 0.5 = 512, t = (200 / 400) x 512 = 256.
  ASSERT_EQ(groups_.size(), 1u);
  // The list gains one entry per layout pass, which lets the tests below count layouts by its
  // size.
  EXPECT_EQ(groups_[0], 3);
  EXPECT_FLOAT_EQ(ReadFloat(kLayoutWidth), 256.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kLayoutUnit), 512.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kRows + 0), 256.0f);   // hidden x: 512 x 0.5
  EXPECT_FLOAT_EQ(ReadFloat(kRows + 4), -64.0f);   // (0.25 - 0.5) x 256
  EXPECT_FLOAT_EQ(ReadFloat(kRows + 12), 64.0f);   // 256 x (0.25 - 0)
  EXPECT_FLOAT_EQ(ReadFloat(kRows + 20), -64.0f);  // current: the hidden offset
  EXPECT_FLOAT_EQ(ReadFloat(kPanelWidth), 256.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kPanelHeight), 64.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kLabelSize), 128.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kLabelSize + 4), 64.0f);
  // Ten slots share one row 32 units apart: the first five belong to number 0 and the last five to
  // number 1.
  for (uint32_t k = 0; k < 10; ++k) {
    EXPECT_FLOAT_EQ(ReadFloat(kDigitOffsets + 8 * k), 32.0f * static_cast<float>(k));
    EXPECT_FLOAT_EQ(ReadFloat(kDigitOffsets + 8 * k + 4), 32.0f);
  }
  // Two width and height pairs: number 0's digits are 32 x 64 and number 1's are half that, 16 x
  // 32.
  EXPECT_FLOAT_EQ(ReadFloat(kDigitSize + 0), 32.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kDigitSize + 4), 64.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kDigitSize + 8), 16.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kDigitSize + 12), 32.0f);
}

// A layout pass overwrites the row's current offset without looking at the slide state. With width
// 128, s = 128 / 0.5 = 256 and t = 0.5 x 256 = 128, so the hidden offset is (0.25 - 0.5) x 128 =
// -32, while state 2 (shown) survives.
TEST_F(EffectsBehavioursComboCommandsTest, TheLayoutRunsAgainOnlyForAnotherNonZeroWidth) {
  Command(28, kNoAction, 0.0f, 0.0f);
  Command(29, kNoAction, 0.0f, 0.0f);  // a width is set: the constructor does not lay out
  ASSERT_EQ(groups_.size(), 1u);
  Command(29, kNoAction, 0.0f, 0.0f, 0.0f, 0.0f, 256.0f);  // the same width
  EXPECT_EQ(groups_.size(), 1u);
  PlantFloat(kRows + 20, 64.0f);  // a shown row moves to the new hidden offset
  PlantU32(kState, 2);
  Command(29, kNoAction, 0.0f, 0.0f, 0.0f, 0.0f, 128.0f);
  EXPECT_EQ(groups_.size(), 2u);
  EXPECT_FLOAT_EQ(ReadFloat(kLayoutWidth), 128.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kRows + 20), -32.0f);  // s 256, t 128
  EXPECT_EQ(ReadU32(kState), 2u);
}

// The replacement double fills in nothing, so there is no height to divide by and the ratio falls
// back to 1. Width 128 gives s = 256 and t = 1 x 256, hence a panel height of 64; the usual ratio
// of 0.5 would give 32.
TEST_F(EffectsBehavioursComboCommandsTest, AViewGroupOfNoHeightKeepsTheUnitRatio) {
  RegisterDouble<uint32_t(int16_t, uint32_t)>(kCopyViewGroup, [](int16_t, uint32_t) { return 0u; });
  bh::kComputeComboLayout(0, 128.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kLayoutUnit), 256.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kPanelHeight), 64.0f);  // (0.25 - 0) x 256
}

// NaN compares unequal to zero, so the constructor takes it as a width already set. A check
// written as "not greater than zero" would lay out here and fail the test.
TEST_F(EffectsBehavioursComboCommandsTest, TheConstructorLaysOutOnlyWhileTheWidthIsZero) {
  PlantFloat(kLayoutWidth, std::numeric_limits<float>::quiet_NaN());
  Command(28, kNoAction, 0.0f, 0.0f);
  EXPECT_TRUE(groups_.empty());
}

// One scripted sequence on both selectors: each row is a command and the state after it.
struct ScriptStep {
  uint32_t id;
  float action;
  float scalar;
  int32_t score;  // of the command's selector
  float meter;
  // Runs on across a reset, unlike the units wheel's pending amount: in the reset row the sum goes
  // from -128 to -8, while pending restarts at 0 and ends at 120.
  float sum;
  float pending;  // units wheel
  int32_t level;
};

// The rows build on each other, so their order matters. A first non-zero delta brings the meter to
// 0.5, a second to 1.0, and further ones leave it there. A plain set-score or a zero delta changes
// neither meter nor sum.
TEST_F(EffectsBehavioursComboCommandsTest, AScriptedSequenceOfScoresMetersAndWraps) {
  const ScriptStep steps[] = {
      {28, kNoAction, 120.0f, 120, 0.5f, 120.0f, 120.0f, 1},
      {28, kSetScore, 99995.0f, 99995, 0.5f, 120.0f, 120.0f, 1},  // meter and wheels untouched
      {28, kNoAction, 7.0f, 2, 1.0f, 127.0f, 127.0f, 1},          // 99 995 + 7 wraps to 00 002
      {28, kSetScore, 3.0f, 3, 1.0f, 127.0f, 127.0f, 1},
      {28, kNoAction, -5.0f, 99998, 1.0f, 122.0f, 122.0f, 1},  // 3 - 5 wraps to 99 998
      {28, kNoAction, -250.0f, 99748, 1.0f, -128.0f, -128.0f, 1},
      {28, kOne, 120.0f, 120, 1.0f, -8.0f, 120.0f, 1},  // reset, then the delta
      {29, kNoAction, 123456.0f, 23456, 0.5f, 123456.0f, 123456.0f, 1},
      {29, kNoAction, 0.0f, 23456, 0.5f, 123456.0f, 123456.0f, 1},
  };
  for (const ScriptStep& step : steps) {
    SCOPED_TRACE(step.scalar);
    const uint32_t s = step.id - 28;
    Command(step.id, step.action, 0.0f, step.scalar);
    EXPECT_EQ(Score(s), step.score);
    EXPECT_FLOAT_EQ(ReadFloat(kMeter + 4 * s), step.meter);
    EXPECT_FLOAT_EQ(ReadFloat(kPeak + 4 * s), step.meter);
    EXPECT_FLOAT_EQ(ReadFloat(kSum + 4 * s), step.sum);
    // This rate rolls the whole sum in the time the meter takes to run down: 120 / 0.5 = 240 per
    // second, and 240 x 0.5 s = 120.
    EXPECT_FLOAT_EQ(ReadFloat(kRate + 4 * s), step.sum / step.meter);
    EXPECT_FLOAT_EQ(ReadFloat(kPending + 20 * s), step.pending);
    const uint32_t object = Window(s);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(object + 0x48)), step.level);
    // Every row expects level 1, so both derived values come from entry 1 of the period table: its
    // reciprocal here and its scaled value next.
    EXPECT_FLOAT_EQ(ReadFloat(object + 0x4C), 1.0f / kPeriods[1]);
    EXPECT_FLOAT_EQ(ReadFloat(object + 0x50), static_cast<float>(kPeriods[1] * kPeriodScale));
  }
  // The last non-zero delta's digits: 123456 -> 6, 5, 4, 3, 2.
  const uint32_t object = Window(1);
  // There are only five wheels, so the leading 1 of 123456 is dropped, just as the score keeps
  // 23456.
  for (uint32_t k = 0; k < 5; ++k)
    EXPECT_EQ(ReadU32(object + 0x2C + 4 * k), 6u - k);
  // Selector 0 kept its score.
  EXPECT_EQ(Score(0), 120);
}

// A zero delta starts no meter, so the level stays 0 and the period values come from entry 0
// instead of entry 1.
TEST_F(EffectsBehavioursComboCommandsTest, WithoutAMeterTheLevelIsZero) {
  Command(28, kNoAction, 0.0f, 0.0f);
  const uint32_t object = Window(0);
  EXPECT_EQ(ReadU32(object + 0x48), 0u);
  EXPECT_FLOAT_EQ(ReadFloat(object + 0x4C), 1.0f);
  EXPECT_FLOAT_EQ(ReadFloat(object + 0x50), static_cast<float>(kPeriods[0] * kPeriodScale));
}

// The first command is needed because a new window resets itself on its first command anyway; only
// on the second does the action do the clearing. Without it the score and the units wheel would
// both end at 40 + 120 = 160.
TEST_F(EffectsBehavioursComboCommandsTest, TheResetActionClearsTheWheelsFirst) {
  Command(28, kNoAction, 0.0f, 40.0f);
  PlantFloat(kShown + 4, 3.5f);
  Command(28, kOne, 0.0f, 120.0f);
  EXPECT_EQ(Score(0), 120);
  EXPECT_FLOAT_EQ(ReadFloat(kShown + 4), 0.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kPending), 120.0f);
  EXPECT_EQ(ReadU32(Window(0) + 0x24), 0u);
}

// The toggle clears the word only when it is exactly 1; 0 and 7 both become 1. Resume writes 0
// whatever was there, and a command with no action leaves the word as it is. The window is built
// first so that the planted values meet an ordinary command and not construction.
TEST_F(EffectsBehavioursComboCommandsTest, SuspendTogglesAndResumeClears) {
  Command(28, kNoAction, 0.0f, 0.0f);
  const struct {
    uint32_t before;
    float action;
    uint32_t after;
  } cases[] = {
      {0, kToggle, 1}, {1, kToggle, 0}, {7, kToggle, 1}, {7, kResume, 0}, {1, kNoAction, 1}};
  for (const auto& c : cases) {
    PlantU32(kSuspended, c.before);
    Command(28, c.action, 0.0f, 0.0f);
    EXPECT_EQ(ReadU32(kSuspended), c.after) << c.before << " " << c.action;
  }
}

TEST_F(EffectsBehavioursComboCommandsTest, TheDurationChangesOnlyForANewNonZeroValue) {
  Command(29, kNoAction, 0.0f, 0.0f);
  Command(29, kNoAction, 0.5f, 0.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kDuration), 0.5f);
  EXPECT_FLOAT_EQ(ReadFloat(kInverse), 2.0f);
  // A marker that no real computation gives here: recomputing from 0.5 would put 2.0 back.
  PlantFloat(kInverse, 7.0f);
  Command(29, kNoAction, 0.5f, 0.0f);  // the same: the reciprocal is not recomputed
  Command(29, kNoAction, 0.0f, 0.0f);  // zero keeps it
  EXPECT_FLOAT_EQ(ReadFloat(kDuration), 0.5f);
  EXPECT_FLOAT_EQ(ReadFloat(kInverse), 7.0f);
}

// Show and hide on selector 1: the row's state before, the command, the state after.
struct SlideCase {
  const char* name;
  // 0 is hidden, 1 showing, 2 shown and 3 hiding.
  uint32_t state;
  // Set by an at-once show and left 0 by a timed one, so state 2 alone does not tell which
  // commands will act on the row.
  uint32_t shown_flag;
  float timer;
  float duration;  // the command's (after an at-once move the window's is 0)
  // kZero shows the row and kTwo hides it; a negative duration makes the move at once.
  float action;
  uint32_t state_after;
  uint32_t flag_after;
  float timer_after;
  float row_after;  // current y (hidden -64, shown 64, -64 untouched)
  float wobble_after;
};

// Reversing a slide mirrors its timer so that the row does not jump: 0.3 into a hide of 1.0 leaves
// 70% showing, so the show resumes at 1.0 - 0.3 = 0.7. At-once moves leave the timer alone, write
// the row's offset directly and start the wobble at 1 for a show or -1 for a hide. A timed hide
// keeps the flag at 1 until the slide ends.
TEST_F(EffectsBehavioursComboCommandsTest, ShowAndHideFollowTheSlideStates) {
  const SlideCase cases[] = {
      {"show from hidden, timed", 0, 0, 0.0f, 1.0f, kZero, 1, 0, 0.0f, -64.0f, 0.0f},
      {"show from hidden, at once", 0, 0, 0.0f, -1.0f, kZero, 2, 1, 0.0f, 64.0f, 1.0f},
      {"show while hiding at 30%", 3, 0, 0.3f, 1.0f, kZero, 1, 0, 0.7f, -64.0f, 0.0f},
      {"show while hiding, at once", 3, 0, 0.3f, -1.0f, kZero, 2, 1, 0.3f, 64.0f, 1.0f},
      {"show on a timed-shown row restarts", 2, 0, 0.0f, 1.0f, kZero, 1, 0, 0.0f, -64.0f, 0.0f},
      {"show on an at-once-shown row", 2, 1, 0.0f, 1.0f, kZero, 2, 1, 0.0f, -64.0f, 0.0f},
      {"hide while showing at 30%", 1, 0, 0.3f, 1.0f, kTwo, 3, 0, 0.7f, -64.0f, 0.0f},
      {"hide while showing, at once", 1, 0, 0.3f, -1.0f, kTwo, 0, 0, 0.3f, -64.0f, -1.0f},
      {"hide on a timed-shown row", 2, 0, 0.0f, 1.0f, kTwo, 2, 0, 0.0f, -64.0f, 0.0f},
      {"hide on an at-once-shown row, timed", 2, 1, 0.0f, 1.0f, kTwo, 3, 1, 0.0f, -64.0f, 0.0f},
      {"hide on an at-once-shown row", 2, 1, 0.0f, -1.0f, kTwo, 0, 0, 0.0f, -64.0f, -1.0f},
  };
  // Built before the loop, so no case runs into construction or the first-command reset, and the
  // wobble can be planted in a living window.
  Command(29, kNoAction, 0.0f, 0.0f);
  for (const SlideCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kState, c.state);
    PlantU32(kFlags + 4, c.shown_flag);
    PlantFloat(kTimer, c.timer);
    // With 0 planted, each timed case's 1.0 counts as a new duration and is taken over.
    PlantFloat(kDuration, 0.0f);
    PlantFloat(kRows + 20, -64.0f);
    PlantFloat(Window(1) + 0x54, 0.0f);
    Command(29, c.action, c.duration, 0.0f);
    EXPECT_EQ(ReadU32(kState), c.state_after);
    EXPECT_EQ(ReadU32(kFlags + 4), c.flag_after);
    EXPECT_FLOAT_EQ(ReadFloat(kTimer), c.timer_after);
    EXPECT_FLOAT_EQ(ReadFloat(kRows + 20), c.row_after);
    EXPECT_FLOAT_EQ(ReadFloat(Window(1) + 0x54), c.wobble_after);
    // An at-once move leaves the duration 0, so the next slide needs a command with one.
    if (c.duration < 0.0f && c.state_after != c.state) {
      EXPECT_FLOAT_EQ(ReadFloat(kDuration), 0.0f);
    }
  }
}

// Selector 0 has no slide: its flag word is the display switch, and the slide state stays 0.
// Hiding comes first so that the later 1 must have been written by the show.
TEST_F(EffectsBehavioursComboCommandsTest, SelectorZeroShowAndHideSwitchTheDisplay) {
  Command(28, kTwo, 0.0f, 0.0f);
  EXPECT_EQ(ReadU32(kFlags), 0u);
  Command(28, kZero, 0.0f, 0.0f);
  EXPECT_EQ(ReadU32(kFlags), 1u);
  EXPECT_EQ(ReadU32(kState), 0u);
}

TEST_F(EffectsBehavioursComboCommandsTest, AnArmedOverrideSetsAmplitudesAndThresholds) {
  // Entries 0 to 2 feed amplitudes 1 to 3, and entries 4 and 5 feed the two thresholds. The 99, 98
  // and 97 sit in entries that must not be copied, so an index off by one shows up as one of them.
  const float values[8] = {1.5f, 2.5f, 3.5f, 99.0f, 4.5f, 5.5f, 98.0f, 97.0f};
  for (uint32_t k = 0; k < 8; ++k)
    PlantFloat(kOverride + 4 * k, values[k]);
  PlantFloat(kAmplitude, 0.25f);
  // Armed before the command, which is what copies the values.
  PlantU8(kOverrideFlag, 1);
  Command(28, kNoAction, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kAmplitude), 0.25f);  // entry 0 keeps its value
  EXPECT_FLOAT_EQ(ReadFloat(kAmplitude + 4), 1.5f);
  EXPECT_FLOAT_EQ(ReadFloat(kAmplitude + 8), 2.5f);
  EXPECT_FLOAT_EQ(ReadFloat(kAmplitude + 12), 3.5f);
  EXPECT_FLOAT_EQ(ReadFloat(kThreshold), 4.5f);
  EXPECT_FLOAT_EQ(ReadFloat(kThreshold + 4), 5.5f);
}

// The score is the low 32-bit word of the converted scalar, read as unsigned, modulo 100000:
// 4294967295 leaves 67295. The 2^32 case tells a 64-bit conversion from a saturating 32-bit one,
// which would give 67295 there too. 99999.9 truncates to 99999; rounding would reach 100000 and
// wrap to 0.
TEST_F(EffectsBehavioursComboCommandsTest, HostileScalarsKeepFiveDigits) {
  const struct {
    float scalar;
    int32_t score;
  } cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 67295},  // low word 0xFFFFFFFF = 4294967295
      {1e30f, 67295},
      {4294967296.0f, 0},  // low word 0
      {99999.9f, 99999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scalar);
    Command(28, kSetScore, 0.0f, c.scalar);
    EXPECT_EQ(Score(0), c.score);
    // The digit cells must hold 0 to 9 even for these inputs, since the display draws no sprite
    // for a larger digit.
    for (uint32_t k = 0; k < 5; ++k)
      EXPECT_LT(ReadU32(kDigits + 4 * k), 10u);
  }
}

TEST_F(EffectsBehavioursComboCommandsTest, TheAccessorsMapOtherSelectorsToZero) {
  PlantU32(kHandles, 11);
  PlantU32(kHandles + 4, 22);
  EXPECT_EQ(bh::kGetComboHandle(0), 11u);
  EXPECT_EQ(bh::kGetComboHandle(1), 22u);
  EXPECT_EQ(bh::kGetComboHandle(0xFFFFFFFF), 11u);
  const uint32_t object = 0x82400100;
  // A guard word just past the two-entry handle table: selector 2 used as an index unchecked would
  // overwrite it.
  PlantU32(kHandles + 8, 0x5A5A5A5A);
  bh::kAssignComboSelector(object, 1, 33);
  EXPECT_EQ(ReadU32(object + 0x58), 1u);
  EXPECT_EQ(ReadU32(kHandles + 4), 33u);
  bh::kAssignComboSelector(object, 2, 44);
  // The mapped selector is stored, not the 2 that was passed, so later reads of the object agree
  // with the handle slot used.
  EXPECT_EQ(ReadU32(object + 0x58), 0u);
  EXPECT_EQ(ReadU32(kHandles), 44u);
  EXPECT_EQ(ReadU32(kHandles + 8), 0x5A5A5A5Au);
}

// The bad selector is planted in the object itself, so both the command path and the release path
// must map it on their own. The delta of 30 also starts the meter, which gives the release
// something to clear.
TEST_F(EffectsBehavioursComboCommandsTest, ASelectorOutOfRangeActsAsSelectorZero) {
  Command(28, kNoAction, 0.0f, 0.0f);
  const uint32_t object = Window(0);
  PlantU32(object + 0x58, 0x40000000);
  Command(28, kNoAction, 0.0f, 30.0f);
  EXPECT_EQ(Score(0), 30);
  PlantU32(kHandles + 8, 0x5A5A5A5A);
  bh::kReleaseComboScore(Window(0));
  EXPECT_EQ(ReadU32(kHandles), 0u);
  EXPECT_FLOAT_EQ(ReadFloat(kMeter), 0.0f);
  EXPECT_EQ(ReadU32(kHandles + 8), 0x5A5A5A5Au);
}

// The planted 7 and 7.5 would be lost if the window were built or reset again, and the score shows
// the same: 10 + 5 = 15, where a reset would leave 5.
TEST_F(EffectsBehavioursComboCommandsTest, ASecondSpawnRestartsTheLivingWindow) {
  const uint32_t first = Command(29, kNoAction, 0.0f, 10.0f);
  PlantU32(AddressOf(first) + 0x24, 7);
  PlantFloat(AddressOf(first) + 0x28, 7.5f);
  const uint32_t again = Command(29, kNoAction, 0.0f, 5.0f);
  EXPECT_EQ(again, first);
  EXPECT_EQ(ReadU32(AddressOf(first) + 0x24), 7u);  // no constructor, no first-command reset
  EXPECT_FLOAT_EQ(ReadFloat(AddressOf(first) + 0x28), 7.5f);
  EXPECT_EQ(Score(1), 15);
  EXPECT_EQ(ReadU32(kBehaviourCount), 1u);
}

TEST_F(EffectsBehavioursComboCommandsTest, ReleaseHidesTheRowAndTheNextSpawnBuildsANewWindow) {
  const uint32_t first = Command(29, kZero, -1.0f, 10.0f);  // shown at once, a combo running
  EXPECT_EQ(ReadU32(kState), 2u);
  Command(28, kNoAction, 0.0f, 4.0f);
  // Switched off and given a running timer so that the release has to restore both; the switch for
  // selector 0 returns to 1, not 0.
  PlantU32(kFlags, 0);
  PlantFloat(kTimer, 0.5f);
  effects::behaviours::kDestroyAllEffectBehaviours();
  EXPECT_EQ(ReadU32(kHandles + 4), 0u);
  EXPECT_EQ(ReadU32(kHandles), 0u);
  EXPECT_EQ(ReadU32(kState), 0u);
  EXPECT_EQ(ReadU32(kFlags), 1u);
  EXPECT_EQ(ReadU32(kFlags + 4), 0u);
  EXPECT_FLOAT_EQ(ReadFloat(kTimer), 0.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kRows + 20), -64.0f);
  // Both windows had a running combo, so each zero below is the work of its own release.
  for (uint32_t s = 0; s < 2; ++s) {
    EXPECT_FLOAT_EQ(ReadFloat(kMeter + 4 * s), 0.0f);
    EXPECT_FLOAT_EQ(ReadFloat(kPeak + 4 * s), 0.0f);
    EXPECT_FLOAT_EQ(ReadFloat(kSum + 4 * s), 0.0f);
    EXPECT_FLOAT_EQ(ReadFloat(kRate + 4 * s), 0.0f);
  }
  const uint32_t second = Command(29, kNoAction, 0.0f, 3.0f);
  ASSERT_NE(second, 0u);
  // A new handle, unlike the restart of a living window, because the release cleared the slot that
  // led to the old one.
  EXPECT_NE(second, first);
  EXPECT_EQ(Score(1), 3);  // the new window's first command reset the score
  EXPECT_EQ(ReadU32(AddressOf(second) + 0x58), 1u);
}

// Release returns the address it was given and clears the handle slot, but the object itself
// stays: its old handle still resolves. Code holding that handle can therefore reach a window that
// its selector no longer names.
TEST_F(EffectsBehavioursComboCommandsTest, ReleaseLeavesTheObjectAlive) {
  const uint32_t handle = Command(29, kNoAction, 0.0f, 0.0f);
  EXPECT_EQ(bh::kReleaseComboScore(AddressOf(handle)), AddressOf(handle));
  EXPECT_EQ(ReadU8(AddressOf(handle) + 0x1C), 0u);
  EXPECT_NE(AddressOf(handle), 0u);
  EXPECT_EQ(ReadU32(kHandles + 4), 0u);
  // The object outlives its release, so it is destroyed here through the registry.
  effects::behaviours::kDestroyAllEffectBehaviours();
}

}  // namespace
}  // namespace tavo::test
