// What the shell reads from the environment for the panel: the session values, the installation
// paths, and the toggle test's schedule and its thread.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "app/pc_settings_env.h"
#include "app/pc_settings_test.h"
#include "runtime/scoped_env.h"
#include "support/ui_test_support.h"

namespace tavo::test {
namespace {

using tavo_pcset::SettingValues;

// The cases fix how odd items are read. In "a=1;b=2;a=3" the later item wins, so a is 3. In
// "=x;y;z=" the item without a key and the one without an equals sign are dropped, while z stays
// with an empty value. Spaces around a key or value are kept as they are.
TEST(PcsetSessionTest, SessionItemsAreSplitAtSemicolonsAndTheFirstEquals) {
  const struct {
    const char* text;
    SettingValues values;
  } cases[] = {
      {"", {}},
      {"a=1;b=2;a=3", {{"a", "3"}, {"b", "2"}}},
      {"=x;y;z=", {{"z", ""}}},
      {"k=v=w", {{"k", "v=w"}}},
      {" key = value ;;", {{" key ", " value "}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParsePcSettingsSession(c.text), c.values) << c.text;
}

TEST(PcsetSessionTest, TheSessionVariableIsReadAsValidUtf8) {
  {
    ScopedEnv session("TAVO_PCSET_SESSION", std::nullopt);
    EXPECT_TRUE(ReadPcSettingsSession().empty());
  }
  // C3 A9 is one valid two-byte UTF-8 character and must come through unchanged. The byte FF
  // cannot occur in UTF-8, so it is expected back as EF BF BD, the replacement character.
  ScopedEnv session("TAVO_PCSET_SESSION", "profile=Caf\xC3\xA9;bad=\xFF");
  const SettingValues values = ReadPcSettingsSession();
  EXPECT_EQ(values.at("profile"), "Caf\xC3\xA9");
  EXPECT_EQ(values.at("bad"), "\xEF\xBF\xBD");
}

class PcsetPathsTest : public ::testing::Test {
 protected:
  ScopedEnv home_{"TAVO_PCSET_HOME", "/home/player/Brisko HD"};
  ScopedEnv python_{"TAVO_PCSET_PYTHON", "/usr/bin/python3"};
  ScopedEnv tools_{"TAVO_PCSET_TOOLS", std::nullopt};
  ScopedEnv app_{"TAVO_PCSET_SETTINGS_APP", "C:\\Games\\tavo_launcher.exe"};
};

TEST_F(PcsetPathsTest, EachPathIsItsVariableUnchangedOrEmpty) {
  ScopedEnv intrusive("TAVO_NONINTRUSIVE", std::nullopt);
  const tavo_pcset::PcSettingsPaths paths = ReadPcSettingsPaths();
  EXPECT_EQ(paths.home, "/home/player/Brisko HD");
  EXPECT_EQ(paths.python, "/usr/bin/python3");
  EXPECT_EQ(paths.tools, "");
  EXPECT_EQ(paths.settingsApp, "C:\\Games\\tavo_launcher.exe");
}

// The variable is set to an empty text, so its presence alone counts. The fixture has set three of
// the four paths, which makes the empty result mean that they were ignored.
TEST_F(PcsetPathsTest, ANonIntrusiveRunGetsNoPaths) {
  ScopedEnv non_intrusive("TAVO_NONINTRUSIVE", "");
  EXPECT_EQ(ReadPcSettingsPaths(), tavo_pcset::PcSettingsPaths());
}

// An empty item reads as 0, so "3,,6" keeps three entries and an empty text gives one entry, not
// none. In " 7s,x,-2" the leading space is skipped and reading stops at the s, which leaves 7.
TEST(PcsetTestScheduleTest, EntriesAreReadLikeAtoi) {
  const struct {
    const char* text;
    std::vector<int32_t> entries;
  } cases[] = {
      {"2,5", {2, 5}}, {"5,3,4", {5, 3, 4}},          {"3,,6", {3, 0, 6}}, {" 7s,x,-2", {7, 0, -2}},
      {"", {0}},       {"99999999999", {2147483647}},  // beyond atoi's range: clamped, not
                                                       // undefined
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParsePcSettingsTestSchedule(c.text), c.entries) << c.text;
}

class PcsetTestScheduleRunTest : public SdlContextTest {
 protected:
  // Runs the UI thread's queue until `toggles` reaches the count; false after a long wait.
  bool RunUntil(int count) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (toggles_ < count) {
      if (std::chrono::steady_clock::now() > limit) return false;
      // The toggles run inside this call, on the test's own thread, which is why a plain int can
      // count them.
      context_.ExecutePendingFunctionsFromUIThread();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  int toggles_ = 0;
};

TEST_F(PcsetTestScheduleRunTest, EntriesNotAboveThePreviousToggleWithoutAWait) {
  // None of them is above the one before: no sleeps at all.
  PcSettingsTestSchedule schedule(context_, {0, 0, -1, -2}, [this] { ++toggles_; });
  EXPECT_TRUE(RunUntil(4));
}

TEST_F(PcsetTestScheduleRunTest, AStoppedScheduleRunsNoFurtherToggle) {
  {
    PcSettingsTestSchedule schedule(context_, {0, 0, 0}, [this] { ++toggles_; });
    schedule.Stop();
  }
  // The queue is run after the schedule is gone, so a toggle that was queued before Stop and still
  // counted would show up here.
  context_.ExecutePendingFunctionsFromUIThread();
  EXPECT_EQ(toggles_, 0);
}

}  // namespace
}  // namespace tavo::test
