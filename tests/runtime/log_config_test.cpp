/*
 * Exercises logging setup against real files in a scratch folder: parsing level names and a TOML
 * category table, turning them into a configuration, and applying that to the running process. The
 * base fixture owns the folder and resets logging afterwards, while a derived one also saves and
 * restores the two level flags. Levels, categories and the current log file belong to the whole
 * process, so tests use category names of their own and set the state they depend on before
 * checking it. File contents are read only after a flush.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include <vdkruntime/cvar/cvar.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/log_config.h>

#include "support/log_capture.h"

namespace {

using spdlog::level::level_enum;
namespace level = spdlog::level;

// Reads the whole file in binary mode, so nothing is translated. A file that cannot be opened
// gives an empty string, in which every search for text ends in npos.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A scratch folder; logging is put back to standard error at info level afterwards.
class LogSetup : public ::testing::Test {
 protected:
  // The process id and the test name keep parallel runs out of each other's folders. Clearing
  // first matters because ids are reused, and a leftover log could satisfy a search for text.
  LogSetup() {
    folder_ = std::filesystem::temp_directory_path() /
              ("vdk_log_config_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  // Logging leaves the folder's files before the folder is deleted. In a derived fixture this runs
  // last, after that fixture's own destructor.
  ~LogSetup() override {
    vdk::InitLogging(vdk::LogConfig{});
    std::filesystem::remove_all(folder_);
  }

  // Every call overwrites the same app.toml, so a path returned earlier then leads to the newer
  // text. The temporary stream closes at the end of its statement, which puts the text on disk
  // before the caller parses it.
  std::filesystem::path WriteConfig(std::string_view text) {
    const std::filesystem::path path = folder_ / "app.toml";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::filesystem::path folder_;
};

// An empty level means that the text must be refused, not that some default is used.
struct LevelCase {
  const char* text;
  std::optional<level_enum> level;
};

class LogLevelText : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LogLevelText, Parses) {
  EXPECT_EQ(vdk::ParseLogLevel(GetParam().text), GetParam().level) << GetParam().text;
}

// "DEBUG" shows that case does not matter, and "err" that a short form is taken. "verbose" is a
// flag's name elsewhere but no level, and empty text is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogLevelText,
    ::testing::Values(LevelCase{"trace", level::trace}, LevelCase{"DEBUG", level::debug},
                      LevelCase{"warning", level::warn}, LevelCase{"err", level::err},
                      LevelCase{"off", level::off}, LevelCase{"verbose", std::nullopt},
                      LevelCase{"", std::nullopt}));

// Of the four entries two survive: "gpu" names no known level and "audio" is a number, not a
// string. The top-level log_level must not turn up as a category, which the comparison of the
// whole map checks.
TEST_F(LogSetup, CategoryLevelsComeFromTheirTableAndSkipInvalidEntries) {
  const auto path = WriteConfig(R"(
log_level = "warn"
[log_categories]
cpu = "debug"
kernel = "Error"
gpu = "loud"
audio = 3
)");
  const vdk::logging::CategoryLevels levels = vdk::ParseCategoryLevelsFromConfig(path);
  EXPECT_EQ(levels, (vdk::logging::CategoryLevels{{"cpu", level::debug}, {"kernel", level::err}}));
  EXPECT_TRUE(vdk::ParseCategoryLevelsFromConfig(folder_ / "absent.toml").empty());
  // The table header lacks its closing bracket, so this is a syntax error. Like the absent file,
  // it yields an empty map.
  EXPECT_TRUE(vdk::ParseCategoryLevelsFromConfig(WriteConfig("[log_categories\n")).empty());
}

TEST_F(LogSetup, BuildLogConfigTakesTheFlagTexts) {
  vdk::LogConfig config = vdk::BuildLogConfig("", "debug", {{"cpu", level::trace}});
  // An empty file text means no file, not a file with an empty path.
  EXPECT_FALSE(config.log_file.has_value());
  EXPECT_EQ(config.level, level::debug);
  EXPECT_EQ(config.category_levels.at("cpu"), level::trace);
  EXPECT_TRUE(config.application_name.empty());
  EXPECT_TRUE(config.log_directory.empty());
  EXPECT_FALSE(vdk::LogFilePath(config).has_value()) << "no file and no folder: no log file";

  config = vdk::BuildLogConfig("/tmp/x.log", "nonsense", {});
  EXPECT_EQ(config.log_file, std::filesystem::path("/tmp/x.log"));
  // An unknown level name falls back to info here, although the parser itself returns nothing for
  // it.
  EXPECT_EQ(config.level, level::info);
}

TEST_F(LogSetup, WritesTheApplicationsFileInTheLogFolder) {
  vdk::LogConfig config = vdk::BuildLogConfig("", "info", {});
  config.application_name = "tavo";
  // The fixture creates only the parent, so setup has to create "logs" itself.
  config.log_directory = (folder_ / "logs").string();
  ASSERT_TRUE(vdk::InitLogging(config));
  // The file name is the application name plus ".log".
  const std::filesystem::path expected = folder_ / "logs" / "tavo.log";
  EXPECT_EQ(vdk::CurrentLogFile(), expected);

  const vdk::LogCategoryId category = vdk::RegisterLogCategory("logcfg.file");
  VDK_LOG_INFO(category, "line for the file");
  VDK_LOG_DEBUG(category, "below the level");
  // Without the flush, lines could still sit in a buffer when the file is read.
  vdk::FlushLogging();
  const std::string text = ReadAll(expected);
  EXPECT_NE(text.find("line for the file"), std::string::npos) << text;
  EXPECT_EQ(text.find("below the level"), std::string::npos) << text;
}

TEST_F(LogSetup, AGivenLogFileIsUsedAndReplacedByTheNextInit) {
  // "nested" does not exist yet, so opening a given file also has to create its parent folder.
  const std::filesystem::path first = folder_ / "nested" / "first.log";
  ASSERT_TRUE(vdk::InitLogging(vdk::BuildLogConfig(first.string(), "info", {})));
  // The id is taken once and used across both inits, so an existing category must follow the
  // change of file.
  const vdk::LogCategoryId category = vdk::RegisterLogCategory("logcfg.replace");
  VDK_LOG_INFO(category, "into the first");
  const std::filesystem::path second = folder_ / "second.log";
  ASSERT_TRUE(vdk::InitLogging(vdk::BuildLogConfig(second.string(), "info", {})));
  VDK_LOG_INFO(category, "into the second");
  vdk::FlushLogging();
  EXPECT_EQ(ReadAll(first).find("into the second"), std::string::npos);
  EXPECT_NE(ReadAll(second).find("into the second"), std::string::npos);
}

TEST_F(LogSetup, AFileThatCannotBeOpenedIsReportedAndLoggingGoesOn) {
  // A regular file stands where a folder is needed, so opening fails whatever rights the user
  // running the test has.
  std::ofstream(folder_ / "plain_file") << "x";
  const std::filesystem::path impossible = folder_ / "plain_file" / "app.log";
  // The capture exists before the failing init, so the last check also shows that this init leaves
  // it connected.
  tavo::test::LogCapture capture;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(vdk::InitLogging(vdk::BuildLogConfig(impossible.string(), "info", {})));
  const std::string error = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(error.find("Failed to open log file"), std::string::npos) << error;
  EXPECT_NE(error.find(impossible.string()), std::string::npos) << error;
  EXPECT_FALSE(vdk::CurrentLogFile().has_value());
  VDK_LOG_INFO(vdk::RegisterLogCategory("logcfg.after"), "still logging");
  EXPECT_TRUE(capture.Contains("still logging"));
}

// One override names a category that exists before the init and the other a category registered
// after it, so overrides must be both applied at once and remembered. A category without one takes
// the default, warn.
TEST_F(LogSetup, CategoryLevelsApplyToPresentAndLaterCategories) {
  const vdk::LogCategoryId present = vdk::RegisterLogCategory("logcfg.present");
  vdk::LogConfig config = vdk::BuildLogConfig(
      "", "warn", {{"logcfg.present", level::trace}, {"logcfg.later", level::err}});
  vdk::InitLogging(config);
  const vdk::LogCategoryId later = vdk::RegisterLogCategory("logcfg.later");
  const vdk::LogCategoryId other = vdk::RegisterLogCategory("logcfg.other");
  EXPECT_EQ(vdk::logging::CategoryLevel(present), level::trace);
  EXPECT_EQ(vdk::logging::CategoryLevel(later), level::err);
  EXPECT_EQ(vdk::logging::CategoryLevel(other), level::warn);
  // Moves only categories without an override: "other" goes from warn to debug while "present"
  // stays at trace.
  vdk::logging::SetDefaultLevel(level::debug);
  EXPECT_EQ(vdk::logging::CategoryLevel(present), level::trace) << "overrides survive";
  EXPECT_EQ(vdk::logging::CategoryLevel(other), level::debug);

  // A configuration without overrides clears the old ones, so "present" drops from trace to the
  // default info.
  vdk::InitLogging(vdk::LogConfig{});
  EXPECT_EQ(vdk::logging::CategoryLevel(present), level::info) << "override removed";
}

// The level flags are the runtime library's own, registered for the rest of the process by
// whichever test asks for them first: each test sets them and puts their values back afterwards.
class LogLevelFlags : public LogSetup {
 protected:
  LogLevelFlags()
      : saved_level_(Library().log_level.Get()), saved_verbose_(Library().log_verbose.Get()) {}
  // With the change callback registered, these writes may move the default level themselves. The
  // base destructor runs afterwards and resets it.
  ~LogLevelFlags() override {
    Library().log_level.Set(saved_level_);
    Library().log_verbose.Set(saved_verbose_);
  }

  static vdk::cvar::LibraryFlags& Library() { return vdk::cvar::Library(); }

 private:
  std::string saved_level_;
  bool saved_verbose_;
};

// The steps build on each other. Verbose changes nothing while the level is debug, yet it stays
// set, so the later return to "info" gives trace instead. The unknown name then leaves that trace
// in place.
TEST_F(LogLevelFlags, ChangesApplyAfterRegisteringTheCallback) {
  Library().log_level.Set("info");
  Library().log_verbose.Set(false);
  vdk::InitLoggingEarly();
  EXPECT_EQ(vdk::logging::DefaultLevel(), level::info);
  vdk::RegisterLogLevelCallback();
  vdk::RegisterLogLevelCallback();  // a second registration adds nothing

  vdk::cvar::SetFlagByName("log_level", "debug");
  EXPECT_EQ(vdk::logging::DefaultLevel(), level::debug);
  vdk::cvar::SetFlagByName("log_verbose", "true");
  EXPECT_EQ(vdk::logging::DefaultLevel(), level::debug) << "verbose only raises info";
  vdk::cvar::SetFlagByName("log_level", "info");
  EXPECT_EQ(vdk::logging::DefaultLevel(), level::trace);
  vdk::cvar::SetFlagByName("log_level", "shouting");
  EXPECT_EQ(vdk::logging::DefaultLevel(), level::trace) << "an unknown level changes nothing";
}

TEST_F(LogLevelFlags, EarlyLoggingTakesTheLevelFlag) {
  // Verbose is cleared so that it can play no part in the resulting level.
  Library().log_verbose.Set(false);
  Library().log_level.Set("error");
  // The change callback (once registered by any test) may already have applied the level.
  vdk::logging::SetDefaultLevel(level::info);
  // The default level has just been forced to info, so finding err afterwards proves that this
  // call read the flag.
  vdk::InitLoggingEarly();
  EXPECT_EQ(vdk::logging::DefaultLevel(), level::err);
}

}  // namespace
