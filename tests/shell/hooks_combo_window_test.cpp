// The combo window hooks: the state signature, the active-object test, the countdown close, the
// timed-command test, the capture log and the switches that choose the modes.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <support/guest_test.h>

#include <vdkruntime/platform/env.h>

#include "hooks/combo_window.h"
#include "hooks_test_support.h"

namespace {

namespace hooks = tavo::hooks;
using tavo::test::ScopedEnvironment;

constexpr uint32_t kComboClass = 0x8200FE2C;
constexpr uint32_t kRecord = 0x82880000;
// An object lies 16 bytes into its record, so the table names 82880000 and the logs show
// object=82880010.
constexpr uint32_t kObject = kRecord + 16;
constexpr uint32_t kActiveHandle = 0x8288D658;
// Entries are 16 bytes apart, with the handle at +0 and the record's address at +8.
constexpr uint32_t kHandleTable = 0x82890598;
constexpr uint32_t kHandleCount = 0x829A3E18;
constexpr uint32_t kWindowState = 0x8288D618;
constexpr uint32_t kCountdownSeconds = 0x8288D5AC;
constexpr uint32_t kCountdownRate = 0x8288D5B0;
constexpr uint32_t kCountdownElapsed = 0x8288D614;
constexpr uint32_t kGameTime = 0x82C0628C;
constexpr uint32_t kLevelName = 0x82C06221;
constexpr uint32_t kBonusBits = 0x40CDD644;
constexpr uint32_t kWindowLength = 0x40CDD648;
constexpr uint32_t kWindowStart = 0x40CDD64C;
constexpr uint32_t kScore = 0x40CDD678;
constexpr uint32_t kPending = 0x40CDD6FE;
constexpr uint32_t kHeap = 0x40CD0000;
constexpr uint32_t kHeapSize = 0x10000;
constexpr uint32_t kCommand = 0x40CD9000;
constexpr uint32_t kOpenEnded = 0x40000000;  // the command's action bits

// The level's combo state as the heap holds it: the words the signature follows.
struct SignatureWord {
  uint32_t address;
  uint32_t value;
};
// Places for the blocks that the signature's pointers lead to, all inside the 64 KB that SetUp
// commits at kHeap.
constexpr uint32_t kA = 0x40CD7000, kB = 0x40CD7100, kC = 0x40CD7200, kD = 0x40CD7300,
                   kE = 0x40CD7400, kF = 0x40CD7500, kG = 0x40CD8000;
// Read it as a chain. 40CD65DC points to 40CD6340, whose word at +4 points to kA, and kA + 0x0C
// points back to 40CD65D8. The word at 40CD6340 + 0x0C leads through kB, kC, kD, kE and kF to kG,
// where five plain values end the walk. Changing an address here means changing the words that
// point to it as well.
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

class ComboWindowTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The hooks keep state between calls, such as the chosen profile mode and the last captured
    // state, so tests that share a process reset it before and after.
    hooks::testing::ResetComboHooks();
    // The heap must be committed before any word is planted in it.
    Commit(kHeap, kHeapSize);
    for (const SignatureWord& word : kSignature)
      PlantU32(word.address, word.value);
    // From here on SetUp builds the state in which a close is allowed: an object of the right
    // class with selector 1, and one table entry whose handle 7 is the active one. Each test then
    // breaks one part of it.
    PlantU32(kObject, kComboClass);
    PlantU32(kObject + 0x58, 1);
    PlantU32(kActiveHandle, 7);
    PlantU32(kHandleCount, 1);
    PlantU32(kHandleTable, 7);
    PlantU32(kHandleTable + 8, kRecord);
    PlantString(kLevelName, "knaar_69");
    PlantU32(kBonusBits, 0xB0B0);
    PlantU32(kScore, 1234);
    // The window runs from game time 1000 to 7000, so its last second starts at 6000.
    OpenWindow(6000, 1000);
    ctx().r3.u64 = kObject;
  }
  void TearDown() override {
    hooks::testing::ResetComboHooks();
    GuestTest::TearDown();
  }

  // Puts back every word that a close changes or that a case may alter in the window itself. The
  // object, the handle table and the level name are not touched, so a test that changes those
  // restores them itself.
  void OpenWindow(uint32_t window, uint32_t start) {
    PlantU32(kWindowLength, window);
    PlantU32(kWindowStart, start);
    PlantU8(kPending, 1);
    PlantU32(kWindowState, 2);
    // A marker value. A close sets the elapsed time to 0, so 0x1111 still being there shows that
    // the hook wrote nothing.
    PlantU32(kCountdownElapsed, 0x1111);
  }
  // Runs the eligibility hook at the game time; true when it started the closing countdown.
  bool ClosesAt(uint32_t now) {
    // The window must be open before the call, because a state of 3 left by an earlier close would
    // also give true. The object comes from r3, which SetUp has set.
    PlantU32(kGameTime, now);
    hooks::ComboDiagnostic(ctx());
    return ReadU32(kWindowState) == 3;
  }
  // Runs the command hook on an open-ended command; the duration afterwards.
  double CommandDuration(double duration = -1.0, double scalar = 0.0) {
    // The hook takes the object in r31, the command in r27, the duration in f13 and the scalar in
    // f30, and returns its answer in f13. The command word is rewritten on every call, so a test
    // that needs other action bits has to call the hook directly.
    PlantU32(kCommand, kOpenEnded);
    ctx().r31.u64 = kObject;
    ctx().r27.u64 = kCommand;
    ctx().f13.f64 = duration;
    ctx().f30.f64 = scalar;
    hooks::ComboTimedCloseTest(ctx());
    return ctx().f13.f64;
  }

  // Unsets the switches before SetUp runs, so values inherited from the shell can't choose a mode.
  // Tests set their own on top.
  ScopedEnvironment environment_{{"TAVO_COMBO_CLOSE", std::nullopt},
                                 {"TAVO_TEST_COMBO_CLOSE", std::nullopt},
                                 {"TAVO_TEST_COMBO_PLAYTEST", std::nullopt},
                                 {"TAVO_TEST_COMBO_CAPTURE", std::nullopt},
                                 {"TAVO_NONINTRUSIVE", std::nullopt}};
};

TEST_F(ComboWindowTest, TheSignatureFollowsTheLevelsComboState) {
  EXPECT_TRUE(hooks::ComboStateSignature());
  for (const SignatureWord& word : kSignature) {
    // Each word is tried with two wrong values. For a pointer, +4 is still an aligned address
    // inside the heap and +2 is a misaligned one; both must be refused.
    for (const uint32_t wrong : {word.value + 4, word.value + 2}) {
      PlantU32(word.address, wrong);
      EXPECT_FALSE(hooks::ComboStateSignature()) << std::hex << word.address << " = " << wrong;
    }
    // Restored before the next word, so that one word at a time is wrong.
    PlantU32(word.address, word.value);
  }
  PlantU32(0x40CD634C, 0x42000000);  // a pointer beyond the heap range
  EXPECT_FALSE(hooks::ComboStateSignature());
}

TEST_F(ComboWindowTest, AnUncommittedHeapFailsTheSignatureWithoutFaulting) {
  ASSERT_TRUE(memory().Decommit(kHeap, kHeapSize));
  EXPECT_FALSE(hooks::ComboStateSignature());
  // Capture, profile and timed modes are on together, so that the hooks get as far as reading the
  // heap.
  const ScopedEnvironment modes{{"TAVO_COMBO_CLOSE", "delayed"},
                                {"TAVO_TEST_COMBO_CAPTURE", "1"},
                                {"TAVO_TEST_COMBO_CLOSE", "timed"},
                                {"TAVO_NONINTRUSIVE", "1"}};
  const tavo::test::CoreMessages log;
  // Works without the heap, as the game time and the window state lie outside it.
  EXPECT_FALSE(ClosesAt(6000));
  // The registers are set by hand because CommandDuration would plant the command word in the heap
  // that was just decommitted.
  ctx().r31.u64 = kObject;
  ctx().r27.u64 = kCommand;
  ctx().f13.f64 = -1.0;
  ctx().f30.f64 = 0.0;
  hooks::ComboTimedCloseTest(ctx());
  EXPECT_EQ(ctx().f13.f64, -1.0);
  // Unreadable heap words read as 0.
  EXPECT_EQ(log.Messages("ComboTest"),
            std::vector<std::string>{
                "ComboTest command selector=1 action_bits=00000000 duration=-1 selected=false "
                "object=82880010 scalar=0 state=2 score=0 bonus_bits=00000000 pending=0"});
}

TEST_F(ComboWindowTest, TheActiveObjectIsTheRecordOfTheFirstEntryWithTheHandle) {
  EXPECT_TRUE(hooks::IsActiveComboObject(kObject));
  EXPECT_FALSE(hooks::IsActiveComboObject(kRecord));

  struct Case {
    const char* what;
    uint32_t address;
    uint32_t value;
    bool active;
  };
  // Each row changes one word of a valid table and is undone afterwards. The count is accepted up
  // to 5000 and refused from 5001; with 5000 the match is still found in the first entry.
  const Case cases[] = {
      {"no running combo", kActiveHandle, 0, false},
      {"no entries", kHandleCount, 0, false},
      {"too many entries", kHandleCount, 5001, false},
      {"the most entries", kHandleCount, 5000, true},
      {"record not aligned", kHandleTable + 8, kRecord + 2, false},
      {"record below the behaviour's data", kHandleTable + 8, 0x827FFFF0, false},
      {"record in the heap's last bytes", kHandleTable + 8, 0x829A3DB0, false},
      {"another handle", kHandleTable, 8, false},
  };
  for (const Case& c : cases) {
    const uint32_t saved = ReadU32(c.address);
    PlantU32(c.address, c.value);
    EXPECT_EQ(hooks::IsActiveComboObject(kObject), c.active) << c.what;
    PlantU32(c.address, saved);
  }

  // Only the first entry with the handle counts.
  PlantU32(kHandleCount, 2);
  // The second entry has the same handle 7 and names record 82881000, whose object would be
  // 82881010.
  PlantU32(kHandleTable + 16, 7);
  PlantU32(kHandleTable + 16 + 8, 0x82881000);
  EXPECT_TRUE(hooks::IsActiveComboObject(kObject));
  EXPECT_FALSE(hooks::IsActiveComboObject(0x82881010));
  // With handle 8 in the first entry, the second one becomes the first match and its object the
  // active one.
  PlantU32(kHandleTable, 8);
  EXPECT_TRUE(hooks::IsActiveComboObject(0x82881010));
}

TEST_F(ComboWindowTest, ProfileModeClosesASixSecondWindowInItsLastSecond) {
  const ScopedEnvironment profile{{"TAVO_COMBO_CLOSE", "delayed"}};
  const tavo::test::CoreMessages log;
  struct Case {
    uint32_t now;
    std::optional<float> seconds;
  };
  // The window ends at 7000. At 5999 there are 1001 ms left, which is too early; at 6000 there are
  // 1000 ms left, giving 1 second; at 6750 there are 250 ms left, giving 0.25. At 7000 nothing is
  // left to count down, and 500 is before the window's start.
  const Case cases[] = {{500, std::nullopt}, {5999, std::nullopt}, {6000, 1.0f},
                        {6500, 0.5f},        {6750, 0.25f},        {7000, std::nullopt},
                        {9000, std::nullopt}};
  for (const Case& c : cases) {
    // Reopened for each time, since a close leaves the state at 3.
    OpenWindow(6000, 1000);
    const tavo::test::ContextSnapshot before(ctx());
    EXPECT_EQ(ClosesAt(c.now), c.seconds.has_value()) << c.now;
    // The hook acts through guest memory alone and must hand the registers back unchanged.
    EXPECT_TRUE(before.Matches(ctx()));
    if (!c.seconds) continue;
    EXPECT_EQ(ReadFloat(kCountdownSeconds), *c.seconds) << c.now;
    // The rate is the reciprocal of the length, for example 4 for 0.25 seconds. The lengths used
    // are exact in binary, so comparing floats for equality works.
    EXPECT_EQ(ReadFloat(kCountdownRate), 1.0f / *c.seconds) << c.now;
    EXPECT_EQ(ReadU32(kCountdownElapsed), 0u);
  }
  // Seven calls give one line, as the mode is logged when it is first determined and not at each
  // use.
  EXPECT_EQ(log.Messages("ComboClose"),
            std::vector<std::string>{"ComboClose profile_mode=delayed"});
  EXPECT_EQ(log.Messages("begin"),
            (std::vector<std::string>{
                "ComboDelayed begin now=6000 start=1000 window=6000 remaining=1000 duration=1 "
                "object=82880010 score=1234 bonus_bits=0000B0B0",
                "ComboDelayed begin now=6500 start=1000 window=6000 remaining=500 duration=0.5 "
                "object=82880010 score=1234 bonus_bits=0000B0B0",
                "ComboDelayed begin now=6750 start=1000 window=6000 remaining=250 duration=0.25 "
                "object=82880010 score=1234 bonus_bits=0000B0B0"}));
}

TEST_F(ComboWindowTest, ProfileModeActsOnTheSignatureInAnyLevel) {
  const ScopedEnvironment profile{{"TAVO_COMBO_CLOSE", "delayed"}};
  PlantString(kLevelName, "wood_11");
  EXPECT_TRUE(ClosesAt(6000));
  OpenWindow(6000, 1000);
  // One wrong word at the end of the pointer chain is enough to stop the close.
  PlantU32(kG + 0x240, 0);
  EXPECT_FALSE(ClosesAt(6000)) << "broken signature";
  PlantU32(kG + 0x240, 0xBC);
  // The refused close left the window open, so it needs no reopening here.
  PlantU32(kActiveHandle, 0);
  EXPECT_FALSE(ClosesAt(6000)) << "no running combo";
}

TEST_F(ComboWindowTest, TheWindowMustBeOpenPendingAndTheComboObjects) {
  const ScopedEnvironment profile{{"TAVO_COMBO_CLOSE", "delayed"}};
  struct Case {
    const char* what;
    uint32_t address;
    uint32_t value;
    bool byte;
  };
  // Pending must be exactly 1, the state 2 and the selector 1. In this mode window lengths from
  // 2000 to 6000 pass, and the last two rows lie outside that range.
  const Case cases[] = {
      {"not pending", kPending, 0, true},
      {"pending 2", kPending, 2, true},
      {"window closing", kWindowState, 3, false},
      {"window state 1", kWindowState, 1, false},
      {"selector 0", kObject + 0x58, 0, false},
      {"another class", kObject, 0x8200FE30, false},
      {"window of 7 seconds", kWindowLength, 7000, false},
      {"window under 2 seconds", kWindowLength, 1999, false},
  };
  for (const Case& c : cases) {
    OpenWindow(6000, 1000);
    if (c.byte) {
      PlantU8(c.address, static_cast<uint8_t>(c.value));
    } else {
      PlantU32(c.address, c.value);
    }
    // Read after the change, because two rows plant the state themselves. The hook has to leave it
    // as it is, which is more than not setting it to 3.
    const uint32_t state = ReadU32(kWindowState);
    // 500 ms before the end of the unchanged window, a time at which it would close.
    PlantU32(kGameTime, 6500);
    hooks::ComboDiagnostic(ctx());
    EXPECT_EQ(ReadU32(kWindowState), state) << c.what;
    EXPECT_EQ(ReadU32(kCountdownElapsed), 0x1111u) << c.what;
    // OpenWindow does not restore the object's class and selector, so they are put back here for
    // the next row.
    PlantU32(kObject, kComboClass);
    PlantU32(kObject + 0x58, 1);
  }
}

TEST_F(ComboWindowTest, TheCountdownTestClosesOnlyTwoAndSixSecondWindows) {
  const ScopedEnvironment test{{"TAVO_TEST_COMBO_CLOSE", "countdown"}, {"TAVO_NONINTRUSIVE", "1"}};
  const tavo::test::CoreMessages log;
  // A four-second window is refused at its start, in the middle and 1 ms before its end, so the
  // length decides and not the time.
  for (const uint32_t now : {1000u, 2000u, 4500u, 4999u}) {
    OpenWindow(4000, 1000);
    EXPECT_FALSE(ClosesAt(now)) << now;
  }
  OpenWindow(6000, 1000);
  // This mode does not wait for the last second. At 2000 the window still has 1000 + 6000 - 2000 =
  // 5000 ms, and the countdown takes all 5 seconds.
  EXPECT_TRUE(ClosesAt(2000));
  EXPECT_EQ(ReadFloat(kCountdownSeconds), 5.0f);
  OpenWindow(2000, 1000);
  // At its very start a two-second window has its full 2000 ms left.
  EXPECT_TRUE(ClosesAt(1000));
  EXPECT_EQ(log.Messages("begin"),
            (std::vector<std::string>{
                "ComboCountdown begin now=2000 start=1000 window=6000 remaining=5000 duration=5 "
                "object=82880010 score=1234 bonus_bits=0000B0B0",
                "ComboCountdown begin now=1000 start=1000 window=2000 remaining=2000 duration=2 "
                "object=82880010 score=1234 bonus_bits=0000B0B0"}));
}

TEST_F(ComboWindowTest, TheDelayedCountdownTestClosesAnyWindowInItsLastSecond) {
  const ScopedEnvironment test{{"TAVO_TEST_COMBO_CLOSE", "delayed-countdown"},
                               {"TAVO_NONINTRUSIVE", "1"}};
  // This window ends at 5000, so 3999 leaves 1001 ms and is too early, while 4000 leaves exactly
  // the last second.
  OpenWindow(4000, 1000);
  EXPECT_FALSE(ClosesAt(3999));
  EXPECT_TRUE(ClosesAt(4000));
  EXPECT_EQ(ReadFloat(kCountdownSeconds), 1.0f);
}

TEST_F(ComboWindowTest, WithoutProfileOrPlaytestOnlyTheComboLevelIsClosed) {
  const ScopedEnvironment test{{"TAVO_TEST_COMBO_CLOSE", "countdown"}, {"TAVO_NONINTRUSIVE", "1"}};
  const tavo::test::CoreMessages log;
  // The name must match in full: another level, another case and one extra character all fail.
  for (const char* level : {"wood_11", "KNAAR_69", "knaar_69x"}) {
    PlantString(kLevelName, level);
    OpenWindow(6000, 1000);
    EXPECT_FALSE(ClosesAt(2000)) << level;
  }
  EXPECT_TRUE(log.Messages(" begin ").empty());
  // The level test replaces the signature: a broken one does not matter here.
  PlantString(kLevelName, "knaar_69");
  // Handle 0 means no running combo, which stops the close in profile mode but not here. The
  // window is still open from the last refused call.
  PlantU32(kActiveHandle, 0);
  EXPECT_TRUE(ClosesAt(2000));
}

TEST_F(ComboWindowTest, TheTimedTestGivesAnOpenEndedCommandSixSecondsWhilePending) {
  const ScopedEnvironment test{{"TAVO_TEST_COMBO_CLOSE", "timed"}, {"TAVO_NONINTRUSIVE", "1"}};
  const tavo::test::CoreMessages log;
  // Taken before the call and then adjusted by the registers that CommandDuration sets, so the
  // comparison finds any other register the hook changes.
  tavo::test::ContextSnapshot expected(ctx());
  EXPECT_EQ(CommandDuration(), 6.0);
  expected.saved.r31.u64 = kObject;
  expected.saved.r27.u64 = kCommand;
  expected.saved.f13.f64 = 6.0;
  expected.saved.f30.f64 = 0.0;
  EXPECT_TRUE(expected.Matches(ctx())) << "only f13 changes";

  // From here each step breaks one condition: pending, a duration of -1, a scalar of 0, selector 1
  // and action bits of exactly 40000000. The duration must then come back as it was passed in.
  PlantU8(kPending, 0);
  EXPECT_EQ(CommandDuration(), -1.0);
  PlantU8(kPending, 1);
  EXPECT_EQ(CommandDuration(-0.5), -0.5);
  EXPECT_EQ(CommandDuration(-1.0, 1.0), -1.0);
  PlantU32(kObject + 0x58, 0);
  EXPECT_EQ(CommandDuration(), -1.0);
  PlantU32(kObject + 0x58, 1);
  PlantU32(kCommand, 0x40000001);
  // The hook is called directly because CommandDuration would put the plain action bits back. The
  // other registers still hold what its last call set.
  ctx().f13.f64 = -1.0;
  hooks::ComboTimedCloseTest(ctx());
  EXPECT_EQ(ctx().f13.f64, -1.0);

  // The duration in a line is the one that came in, so the selected command shows -1 although f13
  // left the hook as 6.
  EXPECT_EQ(log.Messages("ComboTest"),
            (std::vector<std::string>{
                "ComboTest command selector=1 action_bits=40000000 duration=-1 selected=true "
                "object=82880010 scalar=0 state=2 score=1234 bonus_bits=0000B0B0 pending=1",
                "ComboTest command selector=1 action_bits=40000000 duration=-1 selected=false "
                "object=82880010 scalar=0 state=2 score=1234 bonus_bits=0000B0B0 pending=0",
                "ComboTest command selector=1 action_bits=40000000 duration=-0.5 selected=false "
                "object=82880010 scalar=0 state=2 score=1234 bonus_bits=0000B0B0 pending=1",
                "ComboTest command selector=1 action_bits=40000000 duration=-1 selected=false "
                "object=82880010 scalar=1 state=2 score=1234 bonus_bits=0000B0B0 pending=1",
                "ComboTest command selector=0 action_bits=40000000 duration=-1 selected=false "
                "object=82880010 scalar=0 state=2 score=1234 bonus_bits=0000B0B0 pending=1",
                "ComboTest command selector=1 action_bits=40000001 duration=-1 selected=false "
                "object=82880010 scalar=0 state=2 score=1234 bonus_bits=0000B0B0 pending=1"}));
}

TEST_F(ComboWindowTest, TheCommandTestLogsOnlyCommandsOfTheComboLevelsObject) {
  const ScopedEnvironment test{{"TAVO_TEST_COMBO_CLOSE", "observe"}, {"TAVO_NONINTRUSIVE", "1"}};
  const tavo::test::CoreMessages log;
  // The observe mode logs the command and leaves the duration alone.
  EXPECT_EQ(CommandDuration(), -1.0);
  EXPECT_EQ(log.Messages("ComboTest").size(), 1u);

  // Selector 2 is not logged, unlike selector 0, which the timed test above shows in its log.
  PlantU32(kObject + 0x58, 2);
  CommandDuration();
  PlantU32(kObject + 0x58, 1);
  PlantU32(kObject, 0);
  CommandDuration();
  PlantU32(kObject, kComboClass);
  // The next two calls give an object and then a command at other addresses. They set the
  // registers directly, since CommandDuration would overwrite them.
  ctx().r31.u64 = 0x82900004;
  ctx().r27.u64 = kCommand;
  hooks::ComboTimedCloseTest(ctx());
  ctx().r31.u64 = kObject;
  ctx().r27.u64 = 0x83000004;
  hooks::ComboTimedCloseTest(ctx());
  PlantString(kLevelName, "wood_11");
  CommandDuration();
  // Still the single line from the first call, so none of the five later calls was logged.
  EXPECT_EQ(log.Messages("ComboTest").size(), 1u);
}

TEST_F(ComboWindowTest, TheCaptureLogWritesEachStateOnce) {
  const ScopedEnvironment capture{{"TAVO_TEST_COMBO_CAPTURE", "1"}};
  const tavo::test::CoreMessages log;
  OpenWindow(6000, 1000);
  // Time and age alone do not make a new state, so three calls give one line, with the values of
  // the first.
  for (const uint32_t now : {2000u, 3000u, 4000u})
    ClosesAt(now);
  PlantU32(kWindowState, 3);
  ClosesAt(4500);
  ClosesAt(4600);
  PlantU32(kObject + 0x58, 0);  // not the combo object: nothing is captured
  ClosesAt(4700);
  // The age is the time since the start, 4500 - 1000 = 3500 in the second line. Its rejected value
  // is 145 = 128 + 16 + 1, where 16 comes from the window state no longer being 2; the first line
  // has 129 = 128 + 1.
  EXPECT_EQ(log.Messages("ComboEligibility"),
            (std::vector<std::string>{
                "ComboEligibility pc=8219F2D8 now=2000 object=82880010 handle=7 start=1000 "
                "window=6000 age=1000 state=2 pending=1 rejected=129 score=1234",
                "ComboEligibility pc=8219F2D8 now=4500 object=82880010 handle=7 start=1000 "
                "window=6000 age=3500 state=3 pending=1 rejected=145 score=1234"}));
}

TEST_F(ComboWindowTest, TheCaptureLogNamesEveryReasonAgainstClosing) {
  const ScopedEnvironment capture{{"TAVO_TEST_COMBO_CAPTURE", "1"}};
  const tavo::test::CoreMessages log;
  struct Case {
    const char* what;
    uint32_t address;
    uint32_t value;
    uint32_t now;
    uint32_t rejected;
  };
  // The reasons are bits that add up. Bit 1 is in every row, as no close mode is chosen here. The
  // rows that plant a score do it to make a state not yet logged, since a repeated one would write
  // no line. The window of 6001 is tested at 6001, where exactly 1000 ms are left, so its length
  // is the one added reason.
  const Case cases[] = {
      {"last second", kScore, 1, 6000, 1},
      {"no running combo", kActiveHandle, 0, 6000, 1 | 2},
      {"broken signature", 0x40CD65D8, 3, 6000, 1 | 4},
      {"long window", kWindowLength, 6001, 6001, 1 | 32},
      {"window over", kScore, 2, 7000, 1 | 64},
      {"before the last second", kScore, 3, 5999, 1 | 128},
  };
  for (const Case& c : cases) {
    OpenWindow(6000, 1000);
    const uint32_t saved = ReadU32(c.address);
    PlantU32(c.address, c.value);
    ClosesAt(c.now);
    PlantU32(c.address, saved);
    const std::vector<std::string> lines = log.Messages("ComboEligibility");
    ASSERT_FALSE(lines.empty());
    // The spaces around the number matter: without the last one, "rejected=1" would also be found
    // in "rejected=129".
    EXPECT_NE(lines.back().find(fmt::format(" rejected={} ", c.rejected)), std::string::npos)
        << c.what << ": " << lines.back();
  }
  PlantU8(kPending, 0);
  ClosesAt(6000);
  // 9 = 1 + 8, where 8 stands for a window that is not pending.
  EXPECT_NE(log.Messages("ComboEligibility").back().find(" rejected=9 "), std::string::npos);
}

// The modes the switches choose, seen through what the hooks do: the command test (none, logging,
// or the timed change) and the close mode (the countdown closes a six-second window at once, the
// delayed close a four-second one in its last second).
struct ModeCase {
  const char* name;
  std::optional<std::string> test;
  bool non_intrusive;
  std::optional<std::string> playtest;
  std::optional<std::string> profile;
  int command_test;  // 0 none, 1 logged only, 2 timed
  int close;         // 0 none, 1 countdown, 2 delayed
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << c.name;
}

class ComboModeTest : public ComboWindowTest, public ::testing::WithParamInterface<ModeCase> {
 protected:
  // Tells the modes apart by their effects: no log line means 0, a line with a changed duration 2,
  // and a line alone 1.
  int ObservedCommandTest() {
    const tavo::test::CoreMessages log;
    const double duration = CommandDuration();
    if (log.Messages("ComboTest").empty()) return 0;
    return duration == 6.0 ? 2 : 1;
  }
  // The two probes exclude each other. At 2000 the six-second window has 5 seconds left, so the
  // delayed close does not act yet. At 4500 the four-second window has 500 ms left, but the
  // countdown refuses that length.
  int ObservedClose() {
    OpenWindow(6000, 1000);
    if (ClosesAt(2000)) return 1;
    OpenWindow(4000, 1000);
    if (ClosesAt(4500)) return 2;
    return 0;
  }
};

TEST_P(ComboModeTest, TheSwitchesChooseTheModes) {
  const ModeCase& c = GetParam();
  // Set before the first hook call of the test, because the profile mode is fixed at its first
  // use.
  const ScopedEnvironment variables{
      {"TAVO_TEST_COMBO_CLOSE", c.test},
      {"TAVO_NONINTRUSIVE", c.non_intrusive ? std::optional<std::string>("") : std::nullopt},
      {"TAVO_TEST_COMBO_PLAYTEST", c.playtest},
      {"TAVO_COMBO_CLOSE", c.profile}};
  EXPECT_EQ(ObservedCommandTest(), c.command_test);
  EXPECT_EQ(ObservedClose(), c.close);
}

const std::optional<std::string> kUnset;

// A test mode needs TAVO_NONINTRUSIVE or, for the closes, one of the other two switches. Playtest
// works only with the value "1" and delayed-countdown, and it closes without logging commands.
// With profile mode on as well, the test switch decides: countdown closes at once instead of late,
// and timed closes nothing. Values are compared exactly, case included.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComboModeTest,
    ::testing::Values(
        ModeCase{"Nothing", kUnset, false, kUnset, kUnset, 0, 0},
        ModeCase{"NonIntrusiveAlone", kUnset, true, kUnset, kUnset, 0, 0},
        ModeCase{"Profile", kUnset, false, kUnset, "delayed", 0, 2},
        ModeCase{"ProfileInOtherCase", kUnset, false, kUnset, "Delayed", 0, 0},
        ModeCase{"CountdownWithoutNonIntrusive", "countdown", false, kUnset, kUnset, 0, 0},
        ModeCase{"Countdown", "countdown", true, kUnset, kUnset, 1, 1},
        ModeCase{"DelayedCountdown", "delayed-countdown", true, kUnset, kUnset, 1, 2},
        ModeCase{"Playtest", "delayed-countdown", false, "1", kUnset, 0, 2},
        ModeCase{"PlaytestOtherValue", "delayed-countdown", false, "yes", kUnset, 0, 0},
        ModeCase{"PlaytestNeedsDelayedCountdown", "countdown", false, "1", kUnset, 0, 0},
        ModeCase{"CountdownWithProfile", "countdown", false, kUnset, "delayed", 0, 1},
        ModeCase{"TimedWithProfile", "timed", true, kUnset, "delayed", 2, 0},
        ModeCase{"Timed", "timed", true, kUnset, kUnset, 2, 0},
        ModeCase{"TimedWithoutNonIntrusive", "timed", false, kUnset, kUnset, 0, 0},
        ModeCase{"Observe", "observe", true, kUnset, kUnset, 1, 0},
        ModeCase{"OtherCase", "Timed", true, kUnset, kUnset, 0, 0},
        ModeCase{"Empty", "", true, kUnset, "delayed", 0, 0}),
    [](const ::testing::TestParamInfo<ModeCase>& param_info) { return param_info.param.name; });

// The switches are read once per process; a fresh process for each value of profile mode.
class ComboProfileSwitchTest
    : public ComboWindowTest,
      public ::testing::WithParamInterface<std::pair<std::optional<std::string>, bool>> {};

TEST_P(ComboProfileSwitchTest, ProfileModeIsFixedAtItsFirstUse) {
  // Set before the child starts, so that the child's first use of the mode sees this value.
  const ScopedEnvironment profile{{"TAVO_COMBO_CLOSE", GetParam().first}};
  tavo::test::ExpectInFreshProcess(
      [this] {
        // Created in the child, where the lines are logged.
        const tavo::test::CoreMessages log;
        const bool first = ClosesAt(6000);
        // The variable is turned to the opposite of what the first call showed. If it were read
        // again, the second call would give the other result.
        if (first) {
          vdk::platform::env::unset("TAVO_COMBO_CLOSE");
        } else {
          vdk::platform::env::set("TAVO_COMBO_CLOSE", "delayed");
        }
        // A first close leaves the state at 3, which would make the second call look like a close
        // too.
        OpenWindow(6000, 1000);
        const bool second = ClosesAt(6000);
        return fmt::format("closed={},{} logged={}", first, second,
                           log.Messages("ComboClose profile_mode=").size());
      },
      fmt::format("closed={0},{0} logged=1", GetParam().second));
}

// The second value has a trailing space and must not count as "delayed".
INSTANTIATE_TEST_SUITE_P(
    Values, ComboProfileSwitchTest,
    ::testing::Values(std::pair<std::optional<std::string>, bool>{"delayed", true},
                      std::pair<std::optional<std::string>, bool>{"delayed ", false},
                      std::pair<std::optional<std::string>, bool>{std::nullopt, false}));

}  // namespace
