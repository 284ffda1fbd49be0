// The sky clear colour hook: its modes, the blinking of the alternate mode, the levels mode and
// the colour log.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <support/guest_test.h>

#include <vdkruntime/platform/env.h>

#include "hooks/sky_clear.h"
#include "hooks_test_support.h"

namespace {

namespace hooks = tavo::hooks;
using tavo::test::ScopedEnvironment;

// Guest addresses of the colour word and of the level name; kColour is the value planted in the
// first. Its top bit is set, so sign extension into the 64-bit r7 would show.
constexpr uint32_t kBackgroundColour = 0x829A471C;
constexpr uint32_t kLevelName = 0x82C06221;
constexpr uint32_t kColour = 0x80FF4020;

// Resets the hook's state around each case. The mode is otherwise chosen once per process, so a
// later case would inherit the mode of an earlier one.
class SkyClearTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hooks::testing::ResetSkyClear();
    PlantU32(kBackgroundColour, kColour);
    PlantString(kLevelName, "wood_11");
  }
  void TearDown() override {
    hooks::testing::ResetSkyClear();
    GuestTest::TearDown();
  }

  // One frame clear: r7 = 0 as the routine sets it, then the hook; the clear colour it leaves.
  uint64_t Clear() {
    // Zero is what stays when the hook does not act, so a result of 0 means that no background
    // colour was used, or that the planted colour is itself 0.
    ctx().r7.u64 = 0;
    const tavo::test::ContextSnapshot before(ctx());
    hooks::SkyClearTest(ctx());
    tavo::test::ContextSnapshot expected = before;
    expected.saved.r7 = ctx().r7;
    EXPECT_TRUE(expected.Matches(ctx())) << "only r7 may change";
    return ctx().r7.u64;
  }

  // Built before SetUp, so variables set in the caller's shell cannot pick a mode. A
  // ScopedEnvironment inside a test nests within this one and is undone first.
  ScopedEnvironment environment_{{"TAVO_SKY_CLEAR", std::nullopt},
                                 {"TAVO_TEST_SKY_CLEAR", std::nullopt},
                                 {"TAVO_NONINTRUSIVE", std::nullopt}};
};

TEST_F(SkyClearTest, TheBackgroundModeClearsEveryFrameToTheBackgroundColour) {
  const ScopedEnvironment test{{"TAVO_TEST_SKY_CLEAR", "background"}, {"TAVO_NONINTRUSIVE", ""}};
  const tavo::test::CoreMessages log;
  PlantString(kLevelName, "menumap");
  // Bypasses Clear, which would zero r7 first. With the upper half all ones, a hook that wrote
  // just the low word would leave 0xFFFFFFFF80FF4020 instead of 0x0000000080FF4020.
  ctx().r7.u64 = 0xFFFFFFFF'00000000ull;
  hooks::SkyClearTest(ctx());
  EXPECT_EQ(ctx().r7.u64, kColour) << "the colour is zero-extended";
  EXPECT_EQ(Clear(), kColour);
  // The colour is read anew at each call, and a colour line is logged when it changes: the four
  // clears give three lines, since the second repeats the first.
  PlantU32(kBackgroundColour, 0x00000000);
  EXPECT_EQ(Clear(), 0u);
  PlantU32(kBackgroundColour, kColour);
  EXPECT_EQ(Clear(), kColour);
  EXPECT_EQ(
      log.Messages("SkyClearTest"),
      (std::vector<std::string>{"SkyClearTest mode=background", "SkyClearTest colour=80FF4020",
                                "SkyClearTest colour=00000000", "SkyClearTest colour=80FF4020"}));
}

TEST_F(SkyClearTest, TheAlternateModeSwitchesEvery120Calls) {
  const ScopedEnvironment test{{"TAVO_TEST_SKY_CLEAR", "alternate"}, {"TAVO_NONINTRUSIVE", "1"}};
  const tavo::test::CoreMessages log;
  // Three phases of 120 calls: 0 to 119 without the colour, 120 to 239 with it, 240 to 359
  // without. The log has a line for each phase start, and the colour line appears at call 120,
  // when the colour is first used.
  for (int call = 0; call < 360; ++call) {
    const bool background = (call >= 120 && call < 240);
    ASSERT_EQ(Clear(), background ? kColour : 0u) << "call " << call;
  }
  EXPECT_EQ(log.Messages("SkyClearTest"),
            (std::vector<std::string>{
                "SkyClearTest mode=alternate", "SkyClearTest alternate background=false call=0",
                "SkyClearTest alternate background=true call=120", "SkyClearTest colour=80FF4020",
                "SkyClearTest alternate background=false call=240"}));
}

TEST_F(SkyClearTest, TheLevelsModeUsesTheColourInTwoLevelsOnly) {
  const ScopedEnvironment levels{{"TAVO_SKY_CLEAR", "background"}};
  const tavo::test::CoreMessages log;
  struct Case {
    const char* level;
    bool background;
  };
  // The order matters, because a level line is expected when the level differs from the previous
  // one ignoring case: WoOd_11 after wood_11 adds none. wood_11x and wood_1 catch a comparison by
  // prefix. swamp_60 brings the colour back without a second colour line, since its value is
  // unchanged.
  const Case cases[] = {{"wood_11", true},   {"wood_11", true},  {"WoOd_11", true},
                        {"wood_11x", false}, {"wood_1", false},  {"swamp_60", true},
                        {"SWAMP_60", true},  {"menumap", false}, {"", false}};
  for (const Case& c : cases) {
    PlantString(kLevelName, c.level);
    EXPECT_EQ(Clear(), c.background ? kColour : 0u) << c.level;
  }
  EXPECT_EQ(
      log.Messages("SkyClearTest"),
      (std::vector<std::string>{
          "SkyClearTest mode=levels", "SkyClearTest level=wood_11 background=true",
          "SkyClearTest colour=80FF4020", "SkyClearTest level=wood_11x background=false",
          "SkyClearTest level=wood_1 background=false",
          "SkyClearTest level=swamp_60 background=true",
          "SkyClearTest level=menumap background=false", "SkyClearTest level= background=false"}));
}

// The mode is chosen once per process: each combination gets a fresh process, which also checks
// that a later change of the variables does not count.
struct ModeCase {
  const char* name;
  std::optional<std::string> test;
  std::optional<std::string> non_intrusive;
  std::optional<std::string> sky;
  const char* mode;
};
void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << c.name;
}

class SkyClearModeTest : public SkyClearTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SkyClearModeTest, TheVariablesChooseTheMode) {
  const ModeCase& c = GetParam();
  const ScopedEnvironment variables{{"TAVO_TEST_SKY_CLEAR", c.test},
                                    {"TAVO_NONINTRUSIVE", c.non_intrusive},
                                    {"TAVO_SKY_CLEAR", c.sky}};
  tavo::test::ExpectInFreshProcess(
      [this] {
        const tavo::test::CoreMessages log;
        PlantString(kLevelName, "menumap");
        // This first call fixes the mode for the process. On menumap it tells the background mode,
        // which ignores the level, from the levels mode, which gives 0 here.
        const bool first = Clear() == kColour;
        // Together with the next line this would select the background mode if the variables were
        // read again, and second would then turn true in the original and levels cases.
        vdk::platform::env::set("TAVO_TEST_SKY_CLEAR", "background");
        vdk::platform::env::set("TAVO_NONINTRUSIVE", "1");
        const bool second = Clear() == kColour;
        PlantString(kLevelName, "wood_11");
        const bool in_wood = Clear() == kColour;
        const std::vector<std::string> modes = log.Messages("SkyClearTest mode=");
        return fmt::format("{} menumap={},{} wood_11={} mode_lines={}",
                           modes.empty() ? "none" : modes.front(), first, second, in_wood,
                           modes.size());
      },
      fmt::format(
          "SkyClearTest mode={0} menumap={1},{1} wood_11={2} mode_lines=1", c.mode,
          std::string_view(c.mode) == "background",
          std::string_view(c.mode) == "background" || std::string_view(c.mode) == "levels"));
}

const std::optional<std::string> kUnset;

// The test variable counts only when TAVO_NONINTRUSIVE is set as well. Without it the choice falls
// to TAVO_SKY_CLEAR, as in BackgroundFallsBackToLevels, where background in both variables gives
// levels. Both values are compared with their letter case.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkyClearModeTest,
    ::testing::Values(
        ModeCase{"Background", "background", "1", kUnset, "background"},
        ModeCase{"BackgroundWithoutNonIntrusive", "background", kUnset, kUnset, "original"},
        ModeCase{"BackgroundFallsBackToLevels", "background", kUnset, "background", "levels"},
        ModeCase{"Levels", kUnset, kUnset, "background", "levels"},
        ModeCase{"LevelsInOtherCase", kUnset, kUnset, "Background", "original"},
        ModeCase{"TestInOtherCase", "Background", "1", kUnset, "original"},
        ModeCase{"Nothing", kUnset, "1", kUnset, "original"}),
    [](const ::testing::TestParamInfo<ModeCase>& param_info) { return param_info.param.name; });

// The alternate mode in a fresh process, since its mode line and call 0 must come first there.
TEST_F(SkyClearTest, TheAlternateModeIsChosenOnlyWithNonIntrusiveSet) {
  const ScopedEnvironment variables{{"TAVO_TEST_SKY_CLEAR", "alternate"},
                                    {"TAVO_NONINTRUSIVE", "1"}};
  tavo::test::ExpectInFreshProcess(
      [this] {
        const tavo::test::CoreMessages log;
        int background = 0;
        // 240 calls are one phase without the colour and one with it, so 120 of them return
        // kColour.
        for (int call = 0; call < 240; ++call)
          background += Clear() == kColour ? 1 : 0;
        return fmt::format("{} background_calls={}", log.Messages("SkyClearTest mode=").at(0),
                           background);
      },
      "SkyClearTest mode=alternate background_calls=120");
}

}  // namespace
