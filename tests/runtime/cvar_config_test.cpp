/*
 * Runs vdk::cvar::LoadConfig on small TOML files and checks which flags change, what is reported
 * as an error and what is left pending. The fixture gives every test its own folder and its own
 * set of flags at known defaults; a test writes a file there, loads it and compares the flags with
 * those defaults. Errors in single keys leave the rest of the file in force, while a syntax error,
 * too deep nesting or too large a file refuses all of it. The parameterised part walks the nesting
 * limit from both sides, using generated keys and values.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vdkruntime/cvar/cvar.h>
#include <vdkruntime/log_config.h>

namespace {

using vdk::cvar::Flag;

// A fresh folder for the test's configuration files, and a set of flags at their defaults.
class ConfigFile : public ::testing::Test {
 protected:
  ConfigFile() {
    // Process id and test name together keep test programs running at the same time out of each
    // other's files.
    folder_ = std::filesystem::temp_directory_path() /
              ("vdk_cvar_config_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    // The name of a parameterised test contains a slash, as in
    // "AcceptsSixtyFour.../DottedKeyAtTheLimit", so more than one folder level may have to be
    // created.
    std::filesystem::create_directories(folder_);
  }
  ~ConfigFile() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path Write(std::string_view text) {
    const std::filesystem::path path = folder_ / "test.toml";
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the path is handed to a loader. A second call in one test
    // replaces the first file.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::filesystem::path folder_;
  // The flags are members so that they are registered anew for each test; a value loaded by one
  // test does not reach the next.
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
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(result.errors.empty()) << result.errors.front();
  EXPECT_TRUE(bool_.Get());
  EXPECT_EQ(int_.Get(), -4);
  // 4000000000 is above the int32 maximum of 2147483647, so the value must not pass through a
  // signed 32-bit integer on its way.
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
  // A value of the wrong type is an error of its key, not of the file: parsed stays true and
  // cfg_double, after four bad keys, still takes 0.25.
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
  // The table name is no part of the flag's name: the key is reported as "cfg_later", not
  // "Later.cfg_later".
  const auto result = vdk::cvar::LoadConfig(Write("[Later]\ncfg_later = 0.75\n"));
  EXPECT_EQ(result.pending, std::vector<std::string>{"cfg_later"});
  // Constructing the flag picks up the pending 0.75 in place of its default 1.0.
  Flag<double> later("cfg_later", 1.0);
  EXPECT_EQ(later.Get(), 0.75);
}

TEST_F(ConfigFile, TheLaterOfTwoKeysForOneFlagWins) {
  // Table b stands before a, so the result 20 shows that the order in the file decides and not the
  // order of the table names.
  vdk::cvar::LoadConfig(Write("[b]\ncfg_int = 10\n[a]\ncfg_int = 20\n"));
  EXPECT_EQ(int_.Get(), 20);
}

TEST_F(ConfigFile, TheLogCategoriesTableSetsNoFlags) {
  // The flag has the same name as the key in the table, so it would become "debug" if the table
  // were read like any other.
  Flag<std::string> named_like_a_category("cfg_cat", "unchanged");
  const auto result = vdk::cvar::LoadConfig(Write("[log_categories]\ncfg_cat = \"debug\"\n"));
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(named_like_a_category.Get(), "unchanged");
}

TEST_F(ConfigFile, RanksBelowTheCommandLineAndTheEnvironment) {
  // The stronger sources are set before the file is loaded, so a plain "last write wins" would
  // give 6 and "file". cfg_uint has no stronger source and takes 7.
  vdk::cvar::SetFlagFromSource("cfg_int", "5", vdk::cvar::FlagSource::kCommandLine);
  vdk::cvar::SetFlagFromSource("cfg_text", "env", vdk::cvar::FlagSource::kEnvironment);
  vdk::cvar::LoadConfig(Write("cfg_int = 6\ncfg_text = \"file\"\ncfg_uint = 7\n"));
  EXPECT_EQ(int_.Get(), 5);
  EXPECT_EQ(text_.Get(), "env");
  EXPECT_EQ(uint_.Get(), 7u);
  vdk::cvar::SetFlagByName("cfg_uint", "8");  // the program may still change it
  EXPECT_EQ(uint_.Get(), 8u);
}

// `count` names joined by dots: "a.a.a".
std::string DottedKey(size_t count, std::string_view name = "a") {
  std::string key;
  for (size_t i = 0; i < count; ++i) {
    // The dot goes before every name but the first, so the number of names, and with it the
    // levels, is exactly count.
    if (i != 0) key += '.';
    key += name;
  }
  return key;
}

// `inner` inside `levels` of `open` ... `close`.
std::string Nested(size_t levels, std::string_view open, std::string_view inner,
                   std::string_view close) {
  std::string text;
  // Nested(2, "[", "1", "]") gives "[[1]]".
  for (size_t i = 0; i < levels; ++i)
    text += open;
  text += inner;
  for (size_t i = 0; i < levels; ++i)
    text += close;
  return text;
}

// Key paths count every level as written: table header names (one more for an array of tables),
// dotted key names, inline tables and arrays. 64 levels are accepted; more refuse the whole file.
struct NestingCase {
  const char* name;
  std::string text;
  size_t refused_line;  // 0: accepted
};

class ConfigNesting : public ConfigFile, public ::testing::WithParamInterface<NestingCase> {};

TEST_P(ConfigNesting, AcceptsSixtyFourLevelsAndRefusesTheFileBeyond) {
  vdk::cvar::SetFlagFromSource("cfg_int", "5", vdk::cvar::FlagSource::kCommandLine);
  // The first line is valid and shallow, so cfg_text tells whether any part of the file was
  // applied.
  const auto result = vdk::cvar::LoadConfig(Write("cfg_text = \"file\"\n" + GetParam().text));
  EXPECT_EQ(int_.Get(), 5);  // the command line still holds
  if (GetParam().refused_line == 0) {
    EXPECT_TRUE(result.parsed);
    EXPECT_EQ(text_.Get(), "file");
    return;
  }
  EXPECT_FALSE(result.parsed);
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_NE(result.errors[0].find("nested more than 64 levels deep"), std::string::npos)
      << result.errors[0];
  EXPECT_NE(result.errors[0].find(fmt::format("(line {}, column", GetParam().refused_line)),
            std::string::npos)
      << result.errors[0];
  EXPECT_EQ(text_.Get(), "default");  // nothing of the file applies
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ConfigNesting,
    ::testing::Values(
        NestingCase{"DottedKeyAtTheLimit", DottedKey(63) + ".cfg_bool = true\n", 0},
        NestingCase{"DottedKeyPastTheLimit", DottedKey(65) + " = 1\n", 2},
        NestingCase{"SpacesAroundTheDots", DottedKey(65, "a ") + " = 1\n", 2},
        NestingCase{"QuotedNamesCountAsNames", DottedKey(65, "'a.b'") + " = 1\n", 2},
        NestingCase{"HeaderAndKeyAtTheLimit",
                    "[" + DottedKey(40) + "]\n" + DottedKey(24) + " = 1\n", 0},
        NestingCase{"HeaderAndKeyPastTheLimit",
                    "[" + DottedKey(40) + "]\n" + DottedKey(25) + " = 1\n", 3},
        NestingCase{"ArrayOfTablesCountsItsElement",
                    "[[" + DottedKey(40) + "]]\n" + DottedKey(24) + " = 1\n", 3},
        NestingCase{"InlineTablesPastTheLimit", "x = " + Nested(64, "{a = ", "1", "}") + "\n", 2},
        NestingCase{"ArraysPastTheLimit", "x = " + Nested(64, "[", "1", "]") + "\n", 2},
        NestingCase{"ArraysOverLinesPastTheLimit",
                    "x = " + Nested(64, "[ # [\n", "1", "\n]") + "\n", 65},
        NestingCase{"DotsInQuotedKeysAndValuesDoNotCount",
                    "\"" + DottedKey(100) + "\" = '" + DottedKey(100) + "'\n'" +
                        DottedKey(100, "b") + "' = [1.5, 2.5, \"\"\"" + DottedKey(100) +
                        "\"\"\"]\ny = 1.25 # " + DottedKey(100) + "\n",
                    0},
        NestingCase{"KeysInsideMultiLineStringsDoNotCount",
                    "s = '''\n" + DottedKey(100) + " = 1\n'''\nt = \"\"\"\\\"\n" + DottedKey(100) +
                        " = 1\n\"\"\"\"\"\n",
                    0},
        // 10,000 names overflowed the stack while the leaves were collected; 100,000 (a 200 KB
        // file) did so inside the TOML parser.
        NestingCase{"TenThousandNames", DottedKey(10000) + " = 1\n", 2},
        NestingCase{"AHundredThousandNames", DottedKey(100000) + " = 1\n", 2}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ConfigFile, TheLoggingSetUpRefusesADeeplyNestedFileToo) {
  // The log_categories table stands before the deep key, yet none of its entries are returned.
  const auto levels = vdk::ParseCategoryLevelsFromConfig(
      Write("[log_categories]\ncpu = \"debug\"\n" + DottedKey(100000) + " = 1\n"));
  EXPECT_TRUE(levels.empty());
}

TEST_F(ConfigFile, AFileLargerThanOneMebibyteIsRefusedWhole) {
  const std::string padding(size_t{1} << 20, '#');
  // Exactly at the limit: the first line has 12 bytes, the padding 1048576 - 13 = 1048563 and the
  // last newline 1, together 1048576.
  EXPECT_TRUE(vdk::cvar::LoadConfig(Write("cfg_int = 3\n" + padding.substr(13) + "\n")).parsed);
  EXPECT_EQ(int_.Get(), 3);
  // Here the whole padding is used, 12 + 1048576 + 1 = 1048589 bytes. The flag keeps the 3 of the
  // file before.
  const auto result = vdk::cvar::LoadConfig(Write("cfg_int = 4\n" + padding + "\n"));
  EXPECT_FALSE(result.parsed);
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_NE(result.errors[0].find("larger than 1048576 bytes"), std::string::npos);
  EXPECT_EQ(int_.Get(), 3);
}

}  // namespace
