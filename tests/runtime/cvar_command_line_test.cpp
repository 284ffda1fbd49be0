/*
 * Runs the flag library from its input to its readable values: arguments go through Init,
 * environment variables through ApplyEnvironment, and the results are read back from the flags.
 * Constructing a Flag registers it by name, so whether a flag object exists before or after the
 * input is parsed decides which path is tested. Values for registered flags are applied at once,
 * while those for unknown names wait until a flag of that name appears. The command line takes
 * precedence over the environment.
 */
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/cvar/cvar.h>

#include "runtime/scoped_env.h"

namespace {

using vdk::cvar::Flag;
using vdk::cvar::GetFlagByName;

// Puts a program name in front, as Init expects argv[0] to be, and returns the positional
// arguments. The pointers in argv borrow from the strings in arguments, so they are collected only
// after the insert, which may move those strings. No null pointer ends argv; the count alone marks
// its end.
std::vector<std::string> RunInit(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "/path/to/program");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());
  return vdk::cvar::Init(static_cast<int>(argv.size()), argv.data());
}

// One flag of each kind, fresh for every test: registered, at its default, set by no source.
class CommandLineFlags : public ::testing::Test {
 protected:
  Flag<bool> off_{"cl_off", false};
  Flag<bool> on_{"cl_on", true};
  // The number defaults are not zero, so a rejected value that reset the flag to 0 would be
  // noticed.
  Flag<int32_t> int_{"cl_int", 7};
  Flag<uint32_t> uint_{"cl_uint", 9};
  Flag<double> double_{"cl_double", 1.5};
  Flag<std::string> text_{"cl_text", "default"};
};

// Expected values are compared as text in the form the flag prints, not as typed: 0x10 reads back
// as 16 and a boolean "no" as false. Flags not named in expected are not checked.
struct SyntaxCase {
  const char* label;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> expected;  // flags that must read so afterwards
  std::vector<std::string> positional;
};

class CommandLineSyntax : public CommandLineFlags,
                          public ::testing::WithParamInterface<SyntaxCase> {};

TEST_P(CommandLineSyntax, GivesValuesAndPositionals) {
  const SyntaxCase& c = GetParam();
  const std::vector<std::string> positional = RunInit(c.arguments);
  EXPECT_EQ(positional, c.positional);
  for (const auto& [name, value] : c.expected)
    EXPECT_EQ(GetFlagByName(name), value) << name;
}

// A rejected value leaves the default and does not become a positional. A boolean takes the
// following word only if it reads as a boolean, so "file" stays positional after --cl_off. Other
// types take the next argument unless it starts with two dashes: -5 is a value, --cl_off is not.
// 2147483648 is one above the largest int32_t. The "--" that ends the flags is itself not
// returned.
const SyntaxCase kSyntaxCases[] = {
    {"equals", {"--cl_text=abc"}, {{"cl_text", "abc"}}, {}},
    {"equals_keeps_later_equals", {"--cl_text=a=b"}, {{"cl_text", "a=b"}}, {}},
    {"space_value", {"--cl_text", "abc"}, {{"cl_text", "abc"}}, {}},
    {"empty_after_equals", {"--cl_text="}, {{"cl_text", ""}}, {}},
    {"bare_bool", {"--cl_off"}, {{"cl_off", "true"}}, {}},
    {"bool_equals_false", {"--cl_on=false"}, {{"cl_on", "false"}}, {}},
    {"bool_equals_zero", {"--cl_on=0"}, {{"cl_on", "false"}}, {}},
    {"bool_space_word", {"--cl_on", "no"}, {{"cl_on", "false"}}, {}},
    {"bool_does_not_take_a_non_bool_word", {"--cl_off", "file"}, {{"cl_off", "true"}}, {"file"}},
    {"bool_empty_is_invalid", {"--cl_on="}, {{"cl_on", "true"}}, {}},
    {"negative_equals", {"--cl_int=-5"}, {{"cl_int", "-5"}}, {}},
    {"negative_space", {"--cl_int", "-5"}, {{"cl_int", "-5"}}, {}},
    {"negative_double", {"--cl_double", "-2.25"}, {{"cl_double", "-2.25"}}, {}},
    {"hex_unsigned", {"--cl_uint=0x10"}, {{"cl_uint", "16"}}, {}},
    {"negative_unsigned_rejected", {"--cl_uint=-1"}, {{"cl_uint", "9"}}, {}},
    {"int_out_of_range_rejected", {"--cl_int=2147483648"}, {{"cl_int", "7"}}, {}},
    {"not_a_number_rejected", {"--cl_int=seven"}, {{"cl_int", "7"}}, {}},
    {"empty_number_rejected", {"--cl_int="}, {{"cl_int", "7"}}, {}},
    {"value_missing_before_next_flag",
     {"--cl_text", "--cl_off"},
     {{"cl_text", "default"}, {"cl_off", "true"}},
     {}},
    {"value_missing_at_end", {"--cl_int"}, {{"cl_int", "7"}}, {}},
    {"positionals_between_flags",
     {"a", "--cl_int=3", "b", "--cl_off", "c"},
     {{"cl_int", "3"}, {"cl_off", "true"}},
     {"a", "b", "c"}},
    {"single_dash_is_positional", {"-x", "-5"}, {}, {"-x", "-5"}},
    {"double_dash_ends_flags",
     {"--cl_int=1", "--", "--cl_int=2", "x"},
     {{"cl_int", "1"}},
     {"--cl_int=2", "x"}},
    {"invalid_name_ignored", {"--Bad=1", "--=2"}, {}, {}},
    {"last_occurrence_wins", {"--cl_int=1", "--cl_int=2"}, {{"cl_int", "2"}}, {}},
    {"empty_argument_is_positional", {"", "--cl_off"}, {{"cl_off", "true"}}, {""}},
};

// The label becomes part of the test name, so it has to be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineSyntax, ::testing::ValuesIn(kSyntaxCases),
                         [](const auto& test) { return std::string(test.param.label); });

// An unregistered name takes the next argument that is not a flag as its value (its type is not
// known yet), so a boolean flag given before its registration needs "=value" or the end.
TEST(CommandLineUnknownFlags, AreKeptUntilTheirFlagIsRegistered) {
  const std::vector<std::string> positional =
      RunInit({"rest", "--cl_later_int=12", "--cl_later_text", "value", "--cl_later_bool"});
  EXPECT_EQ(positional, std::vector<std::string>{"rest"});
  const std::vector<std::string> unclaimed = vdk::cvar::UnclaimedFlags();
  // Looks each name up instead of comparing the whole list, so neither its order nor other pending
  // names matter.
  for (const char* name : {"cl_later_int", "cl_later_text", "cl_later_bool"}) {
    EXPECT_NE(std::find(unclaimed.begin(), unclaimed.end(), name), unclaimed.end()) << name;
  }

  // Registration is the moment a waiting value is parsed and applied. Each default here differs
  // from the waiting value, so the checks can tell the two apart.
  Flag<int32_t> later_int("cl_later_int", 0);
  Flag<std::string> later_text("cl_later_text", "");
  Flag<bool> later_bool("cl_later_bool", false);
  EXPECT_EQ(later_int.Get(), 12);
  EXPECT_EQ(later_text.Get(), "value");
  EXPECT_TRUE(later_bool.Get());
  const std::vector<std::string> after = vdk::cvar::UnclaimedFlags();
  // A claimed name leaves the list of unclaimed ones.
  EXPECT_EQ(std::find(after.begin(), after.end(), "cl_later_int"), after.end());
}

TEST(CommandLineUnknownFlags, AnInvalidPendingValueLeavesTheDefault) {
  // The value cannot be judged while the type is unknown, so Init takes it without complaint and
  // "many" only fails once the int32_t flag is registered.
  RunInit({"--cl_later_bad=many"});
  Flag<int32_t> bad("cl_later_bad", 4);
  EXPECT_EQ(bad.Get(), 4);
}

class EnvironmentFlags : public CommandLineFlags {};

TEST_F(EnvironmentFlags, PrefixedVariablesSetFlags) {
  // The variable's name is VDK_FLAG_ followed by the flag's name in capitals. The variables must
  // be set before ApplyEnvironment runs, as that is the call that reads them.
  tavo::test::ScopedEnv text("VDK_FLAG_CL_TEXT", "from environment");
  tavo::test::ScopedEnv number("VDK_FLAG_CL_INT", "-3");
  // A control: without the prefix the variable must be ignored, so cl_double keeps 1.5.
  tavo::test::ScopedEnv unprefixed("CL_DOUBLE", "8");
  vdk::cvar::ApplyEnvironment();
  EXPECT_EQ(text_.Get(), "from environment");
  EXPECT_EQ(int_.Get(), -3);
  EXPECT_EQ(double_.Get(), 1.5);
}

TEST_F(EnvironmentFlags, AnInvalidValueLeavesTheFlag) {
  tavo::test::ScopedEnv number("VDK_FLAG_CL_UINT", "lots");
  vdk::cvar::ApplyEnvironment();
  EXPECT_EQ(uint_.Get(), 9u);
}

TEST_F(EnvironmentFlags, TheCommandLineWinsWhateverTheOrder) {
  tavo::test::ScopedEnv number("VDK_FLAG_CL_INT", "100");
  // The command line comes first and the environment second, so if the last writer simply won, the
  // flag would read 100. The recorded source is checked too, since precedence is a matter of where
  // a value came from.
  RunInit({"--cl_int=1"});
  vdk::cvar::ApplyEnvironment();
  EXPECT_EQ(int_.Get(), 1);
  EXPECT_EQ(vdk::cvar::FindFlag("cl_int")->source, vdk::cvar::FlagSource::kCommandLine);
}

TEST(EnvironmentUnknownFlags, ArePendingLikeCommandLineOnes) {
  tavo::test::ScopedEnv later("VDK_FLAG_CL_ENV_LATER", "5");
  vdk::cvar::ApplyEnvironment();
  // The variable's name was turned into cl_env_later while no such flag existed, and the
  // constructor picks up 5 in place of its default 0.
  Flag<uint32_t> flag("cl_env_later", 0);
  EXPECT_EQ(flag.Get(), 5u);
}

}  // namespace
