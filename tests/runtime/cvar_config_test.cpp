#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include <vdkruntime/cvar/cvar.h>

namespace {

using vdk::cvar::Flag;

// A fresh folder for the test's configuration files, and a set of flags at their defaults.
class ConfigFile : public ::testing::Test {
 protected:
  ConfigFile() {
    folder_ = std::filesystem::temp_directory_path() /
              ("vdk_cvar_config_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~ConfigFile() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path Write(std::string_view text) {
    const std::filesystem::path path = folder_ / "test.toml";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::filesystem::path folder_;
  Flag<bool> bool_{"cfg_bool", false};
  Flag<int32_t> int_{"cfg_int", 1};
  Flag<uint32_t> uint_{"cfg_uint", 2};
  Flag<double> double_{"cfg_double", 0.5};
  Flag<std::string> text_{"cfg_text", "default"};
  Flag<std::filesystem::path> path_{"cfg_path", "/default"};
};

TEST_F(ConfigFile, AppliesEveryTypeAtTopLevelAndInNestedTables) {
  const auto result = vdk::cvar::LoadConfig(Write(R"(
cfg_bool = true
[numbers]
cfg_int = -4
cfg_uint = 4000000000
[numbers.real]
cfg_double = 3          # an integer is a valid double
[text]
cfg_text = "hello"
inline = { cfg_path = "/data/game" }
)"));
  EXPECT_TRUE(result.parsed);
  EXPECT_TRUE(result.errors.empty()) << result.errors.front();
  EXPECT_TRUE(bool_.Get());
  EXPECT_EQ(int_.Get(), -4);
  EXPECT_EQ(uint_.Get(), 4000000000u);
  EXPECT_EQ(double_.Get(), 3.0);
  EXPECT_EQ(text_.Get(), "hello");
  EXPECT_EQ(path_.Get(), "/data/game");
  EXPECT_EQ(vdk::cvar::FindFlag("cfg_text")->source, vdk::cvar::FlagSource::kConfig);
}

TEST_F(ConfigFile, AMalformedFileChangesNothing) {
  const auto result = vdk::cvar::LoadConfig(Write("cfg_int = 9\ncfg_text = \"unterminated\n"));
  EXPECT_FALSE(result.parsed);
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_NE(result.errors[0].find("line 2"), std::string::npos) << result.errors[0];
  EXPECT_EQ(int_.Get(), 1);
  EXPECT_EQ(text_.Get(), "default");
}

TEST_F(ConfigFile, AMissingFileIsReported) {
  const auto result = vdk::cvar::LoadConfig(folder_ / "absent.toml");
  EXPECT_FALSE(result.parsed);
  EXPECT_EQ(result.errors.size(), 1u);
}

TEST_F(ConfigFile, AWrongTypeLeavesThatFlagAndAppliesTheOthers) {
  const auto result = vdk::cvar::LoadConfig(Write(R"(
cfg_bool = "yes"
cfg_int = 2.5
cfg_uint = -1
cfg_text = 12
cfg_double = 0.25
)"));
  EXPECT_TRUE(result.parsed);
  ASSERT_EQ(result.errors.size(), 4u);
  EXPECT_NE(result.errors[0].find("'cfg_bool'"), std::string::npos) << result.errors[0];
  EXPECT_FALSE(bool_.Get());
  EXPECT_EQ(int_.Get(), 1);
  EXPECT_EQ(uint_.Get(), 2u);
  EXPECT_EQ(text_.Get(), "default");
  EXPECT_EQ(double_.Get(), 0.25);
}

TEST_F(ConfigFile, ValuesThatAreNoFlagValuesAreReported) {
  const auto result = vdk::cvar::LoadConfig(Write(R"(
cfg_text = ["a", "b"]
cfg_int = 1979-05-27
)"));
  EXPECT_EQ(result.errors.size(), 2u);
  EXPECT_EQ(text_.Get(), "default");
}

TEST_F(ConfigFile, UnknownKeysWaitForTheirFlag) {
  const auto result = vdk::cvar::LoadConfig(Write("[Later]\ncfg_later = 0.75\n"));
  EXPECT_EQ(result.pending, std::vector<std::string>{"cfg_later"});
  Flag<double> later("cfg_later", 1.0);
  EXPECT_EQ(later.Get(), 0.75);
}

TEST_F(ConfigFile, TheLaterOfTwoKeysForOneFlagWins) {
  vdk::cvar::LoadConfig(Write("[b]\ncfg_int = 10\n[a]\ncfg_int = 20\n"));
  EXPECT_EQ(int_.Get(), 20);
}

TEST_F(ConfigFile, TheLogCategoriesTableSetsNoFlags) {
  Flag<std::string> named_like_a_category("cfg_cat", "unchanged");
  const auto result = vdk::cvar::LoadConfig(Write("[log_categories]\ncfg_cat = \"debug\"\n"));
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(named_like_a_category.Get(), "unchanged");
}

TEST_F(ConfigFile, RanksBelowTheCommandLineAndTheEnvironment) {
  vdk::cvar::SetFlagFromSource("cfg_int", "5", vdk::cvar::FlagSource::kCommandLine);
  vdk::cvar::SetFlagFromSource("cfg_text", "env", vdk::cvar::FlagSource::kEnvironment);
  vdk::cvar::LoadConfig(Write("cfg_int = 6\ncfg_text = \"file\"\ncfg_uint = 7\n"));
  EXPECT_EQ(int_.Get(), 5);
  EXPECT_EQ(text_.Get(), "env");
  EXPECT_EQ(uint_.Get(), 7u);
  vdk::cvar::SetFlagByName("cfg_uint", "8");  // the program may still change it
  EXPECT_EQ(uint_.Get(), 8u);
}

}  // namespace
