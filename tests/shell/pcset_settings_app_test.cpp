// Starting the Settings app through Wine: Wine only from its fixed absolute paths, the Settings
// app's path passed to it as one plain argument (never through a shell), the runtime's
// environment handed on, and a clear answer when Wine is missing.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "pcset/settings_app_launch.h"
#include "pcset_panel_support.h"
#include "runtime/scoped_env.h"
#include "support/log_capture.h"

namespace tavo::test::pcset {
namespace {

namespace fs = std::filesystem;
using tavo_pcset::SettingsAppStart;

class PcsetSettingsAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    folder_ = fs::temp_directory_path() / ("pcset_settings_app_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    // Stands in for Wine: writes its arguments and one variable of its environment to a file.
    fake_wine_ = folder_ / "wine";
    // The shell's printf repeats its format for each argument, so every argument Wine receives
    // gets a line of its own, followed by one for the variable. "$0.out" places the result beside
    // the script, where WineOutput looks for it.
    std::ofstream(fake_wine_)
        << "#!/bin/sh\nprintf '%s\\n' \"$@\" \"$TAVO_PCSET_MARK\" > \"$0.out\"\n";
    fs::permissions(fake_wine_, fs::perms::owner_all);
    // A name a shell would misread in several ways.
    app_ = folder_ / "Brisko HD; $(touch pwned) 'x'" / "tavo_launcher.exe";
    fs::create_directories(app_.parent_path());
    std::ofstream(app_) << "MZ";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // What the fake Wine wrote, once it has written it.
  std::vector<std::string> WineOutput() {
    // The script is a process of its own, so its file may be missing or half written at first and
    // is read again until it is complete. Two lines are the expected whole: one argument and the
    // variable. After the time limit the result holds whatever was read last, possibly nothing, so
    // callers check its size before they index it.
    const fs::path out = fake_wine_.string() + ".out";
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<std::string> lines;
    while (std::chrono::steady_clock::now() < limit) {
      lines.clear();
      std::ifstream in(out);
      for (std::string line; std::getline(in, line);)
        lines.push_back(line);
      if (lines.size() >= 2) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return lines;
  }

  fs::path folder_;
  fs::path fake_wine_;
  fs::path app_;
};

TEST_F(PcsetSettingsAppTest, WineIsOnlyTakenFromAnAbsolutePathToAnExecutableFile) {
  const fs::path not_executable = folder_ / "plain";
  std::ofstream(not_executable) << "x";
  const std::string absent = (folder_ / "absent").string();
  const std::string plain = not_executable.string();
  const std::string wine = fake_wine_.string();
  const std::string folder = folder_.string();
  // Each candidate before the last fails for a different reason: a bare name, a missing file, a
  // file without execute permission and a folder. The vector holds views, so the strings above
  // have to outlive it.
  const std::vector<std::string_view> candidates{"wine", absent, plain, folder, wine};
  EXPECT_EQ(tavo_pcset::FindWineProgram(candidates), fake_wine_);
  EXPECT_EQ(tavo_pcset::FindWineProgram(std::vector<std::string_view>{"wine", absent}),
            std::nullopt);
}

TEST_F(PcsetSettingsAppTest, TheSettingsAppPathReachesWineAsOneArgument) {
  ScopedEnv mark("TAVO_PCSET_MARK", "from the runtime's environment");
  ASSERT_EQ(tavo_pcset::StartSettingsApp(app_, fake_wine_), SettingsAppStart::kStarted);
  const std::vector<std::string> output = WineOutput();
  // A path split at its spaces would give more than two lines and fail here.
  ASSERT_EQ(output.size(), 2u);
  EXPECT_EQ(output[0], app_.string());
  EXPECT_EQ(output[1], "from the runtime's environment");
  EXPECT_FALSE(fs::exists(folder_ / "pwned"));
}

TEST_F(PcsetSettingsAppTest, ARelativePathIsMadeAbsoluteSoWineNeverReadsItAsAnOption) {
  const fs::path previous = fs::current_path();
  fs::current_path(app_.parent_path());
  const SettingsAppStart started = tavo_pcset::StartSettingsApp("tavo_launcher.exe", fake_wine_);
  // The working folder belongs to the whole process, so it is restored before the first assertion.
  // An ASSERT that fails leaves the test at once and would otherwise keep the process in a folder
  // that TearDown removes.
  fs::current_path(previous);
  ASSERT_EQ(started, SettingsAppStart::kStarted);
  const std::vector<std::string> output = WineOutput();
  ASSERT_FALSE(output.empty());
  EXPECT_EQ(output[0], app_.string());
}

// A missing Wine has its own answer, kNoWine. With Wine present, a missing file, an empty path and
// a folder all give kFailed.
TEST_F(PcsetSettingsAppTest, WithoutWineOrWithoutTheProgramNothingStarts) {
  EXPECT_EQ(tavo_pcset::StartSettingsApp(app_, std::nullopt), SettingsAppStart::kNoWine);
  EXPECT_EQ(tavo_pcset::StartSettingsApp(folder_ / "absent.exe", fake_wine_),
            SettingsAppStart::kFailed);
  EXPECT_EQ(tavo_pcset::StartSettingsApp("", fake_wine_), SettingsAppStart::kFailed);
  EXPECT_EQ(tavo_pcset::StartSettingsApp(folder_, fake_wine_), SettingsAppStart::kFailed);
  EXPECT_FALSE(fs::exists(fake_wine_.string() + ".out"));
}

TEST_F(PcsetSettingsAppTest, APanelThatCannotStartTheSettingsAppSaysSoAndStaysUsable) {
  LiveFlags flags;
  LogCapture log;
  std::unique_ptr<tavo_pcset::Panel> panel =
      MakePanel({"", "", "", (folder_ / "absent.exe").string()});
  panel->OpenSettingsApp();
  EXPECT_TRUE(panel->status_is_error());
  // Whether Wine is installed depends on the machine, so the test asks first and expects the
  // matching text. Without Wine the status names Wine, although the program is missing as well.
  const bool wine_installed = tavo_pcset::FindWineProgram().has_value();
  EXPECT_EQ(panel->status_text(),
            wine_installed
                ? "The Settings app could not be started."
                : "The Settings app cannot be started: it needs Wine, which is not installed.");
  EXPECT_EQ(log.Contains("TAVO pcset settings_app=unavailable wine=missing"), !wine_installed);
  EXPECT_FALSE(log.Contains("TAVO pcset settings_app=started"));
}

}  // namespace
}  // namespace tavo::test::pcset
