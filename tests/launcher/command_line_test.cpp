// Reading the Settings app's command line and its path helpers.
#include "command_line.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace tavo::launcher {
namespace {

// Both kinds of slash count and the later one wins, whichever kind it is. The separator itself is
// dropped, so a file in a drive's root gives the bare drive "C:".
TEST(ParentDirectoryTest, CutsAtTheLastSeparator) {
  EXPECT_EQ(ParentDirectory(L"C:\\Games\\Brisko\\launcher\\tavo_launcher.exe"),
            L"C:\\Games\\Brisko\\launcher");
  EXPECT_EQ(ParentDirectory(L"C:\\a.exe"), L"C:");
  EXPECT_EQ(ParentDirectory(L"a/b\\c"), L"a/b");
  EXPECT_EQ(ParentDirectory(L"x\\y/z"), L"x\\y");
  // With nothing to cut, the whole text comes back, not an empty folder.
  EXPECT_EQ(ParentDirectory(L"noseparator"), L"noseparator");
}

TEST(FullPathTest, MakesRelativePathsAbsoluteAgainstTheCurrentFolder) {
  // The expected path is built at run time because the test may be started from any folder.
  wchar_t current[1040];
  const DWORD length = GetCurrentDirectoryW(1040, current);
  std::wstring folder(current, length);
  // The system ends the current folder with a backslash only at a drive's root. Adding one blindly
  // would give "C:\\\\relative" there.
  if (folder.back() != L'\\') folder.push_back(L'\\');
  EXPECT_EQ(FullPath(L"relative\\home"), folder + L"relative\\home");
  EXPECT_EQ(FullPath(L"C:\\already\\absolute"), L"C:\\already\\absolute");
  EXPECT_EQ(FullPath(L""), L"");  // the system refuses an empty path: kept unchanged
}

TEST(DefaultLauncherOptionsTest, DerivesTheInstallationFromTheExecutable) {
  const LauncherOptions options =
      DefaultLauncherOptions(L"C:\\Games\\Brisko\\launcher\\tavo_launcher.exe");
  // Home is two cuts above the executable: the first leaves the launcher folder, the second its
  // parent. Python and the tools are placed under the launcher folder, not directly under home.
  EXPECT_EQ(options.homeFolder, L"C:\\Games\\Brisko");
  EXPECT_EQ(options.pythonPath, L"C:\\Games\\Brisko\\launcher\\python\\python.exe");
  EXPECT_EQ(options.toolsFolder, L"C:\\Games\\Brisko\\launcher\\tools");
  EXPECT_EQ(options.releasesFolder, L"");
  EXPECT_FALSE(options.play || options.dryRun || options.headless || options.noUi);
}

// Parses `arguments` (the program name is added in front) from defaults.
struct Parsed {
  bool ok = false;
  LauncherOptions options;
  // The argument at which parsing stopped. It can itself be empty, so ok is what tells failure
  // from success.
  std::wstring unknown;
};

Parsed Parse(const std::vector<std::wstring>& arguments) {
  // The parser skips the first element as the program name. Without it, the first real argument
  // would be lost.
  std::vector<std::wstring> command_line{L"tavo_launcher.exe"};
  command_line.insert(command_line.end(), arguments.begin(), arguments.end());
  Parsed parsed;
  // A fixed, made-up path keeps the defaults independent of where the test program lies: home is
  // C:\G.
  parsed.options = DefaultLauncherOptions(L"C:\\G\\launcher\\tavo_launcher.exe");
  parsed.ok = ParseLauncherArguments(command_line, parsed.options, parsed.unknown);
  return parsed;
}

TEST(ParseLauncherArgumentsTest, NoArgumentsIsWindowMode) {
  const Parsed parsed = Parse({});
  ASSERT_TRUE(parsed.ok);
  EXPECT_FALSE(parsed.options.play || parsed.options.noUi || parsed.options.headless);
  EXPECT_EQ(parsed.options.uiTestScript, L"");
  EXPECT_EQ(parsed.options.homeFolder, L"C:\\G");
}

TEST(ParseLauncherArgumentsTest, ValueOptionsReplaceTheDefaultsAndTheLastOneWins) {
  const Parsed parsed =
      Parse({L"--home", L"C:\\one", L"--tools", L"D:\\t", L"--python", L"D:\\py\\python.exe",
             L"--releases", L"E:\\r", L"--home", L"C:\\two"});
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.options.homeFolder, L"C:\\two");
  EXPECT_EQ(parsed.options.toolsFolder, L"D:\\t");
  EXPECT_EQ(parsed.options.pythonPath, L"D:\\py\\python.exe");
  EXPECT_EQ(parsed.options.releasesFolder, L"E:\\r");
}

TEST(ParseLauncherArgumentsTest, AValueIsTakenEvenWhenItLooksLikeAnOption) {
  // "--play" is consumed as the folder, so it never acts as a switch and play stays false.
  const Parsed parsed = Parse({L"--home", L"--play"});
  ASSERT_TRUE(parsed.ok);
  EXPECT_FALSE(parsed.options.play);
  EXPECT_EQ(parsed.options.homeFolder, FullPath(L"--play"));
  EXPECT_NE(parsed.options.homeFolder, L"--play");  // made absolute
}

TEST(ParseLauncherArgumentsTest, AValueOptionAtTheEndGetsAnEmptyValue) {
  // A missing value is not an error. It replaces the default C:\G with an empty text, which
  // FullPath leaves empty.
  const Parsed parsed = Parse({L"--play", L"--home"});
  ASSERT_TRUE(parsed.ok);
  EXPECT_TRUE(parsed.options.play);
  EXPECT_EQ(parsed.options.homeFolder, L"");
}

TEST(ParseLauncherArgumentsTest, PlayAndDryRun) {
  EXPECT_TRUE(Parse({L"--play", L"--dry-run"}).options.dryRun);
  // A dry run alone is accepted but does not switch play on.
  const Parsed dry_only = Parse({L"--dry-run"});
  EXPECT_TRUE(dry_only.ok);
  EXPECT_FALSE(dry_only.options.play);
}

TEST(ParseLauncherArgumentsTest, UiTestAsTheLastArgumentFallsBackToHeadlessWindowMode) {
  // Without a script there is nothing to run, yet the switch still sets headless and leaves noUi
  // off.
  const Parsed parsed = Parse({L"--ui-test"});
  ASSERT_TRUE(parsed.ok);
  EXPECT_TRUE(parsed.options.headless);
  EXPECT_FALSE(parsed.options.noUi);
  EXPECT_EQ(parsed.options.uiTestScript, L"");
}

TEST(ParseLauncherArgumentsTest, TheLastOfNoUiAndUiTestDecidesTheNoUiSwitch) {
  // A later --ui-test clears the noUi set before it. In the opposite order noUi ends up set, but
  // the script already read is kept, and repeating --no-ui changes nothing.
  const Parsed ui_test_last = Parse({L"--no-ui", L"--ui-test", L"C:\\s.txt"});
  EXPECT_FALSE(ui_test_last.options.noUi);
  EXPECT_EQ(ui_test_last.options.uiTestScript, L"C:\\s.txt");
  const Parsed no_ui_last = Parse({L"--ui-test", L"C:\\s.txt", L"--no-ui", L"--no-ui"});
  EXPECT_TRUE(no_ui_last.options.noUi);
  EXPECT_EQ(no_ui_last.options.uiTestScript, L"C:\\s.txt");
  EXPECT_EQ(Parse({L"--ui-test", L"C:\\s.txt", L"--out", L"C:\\out"}).options.uiTestOutput,
            L"C:\\out");
}

// The headless switch counts "--no-ui" even as the value of another option.
TEST(ParseLauncherArgumentsTest, HeadlessCountsEveryOccurrence) {
  const Parsed parsed = Parse({L"--home", L"--no-ui"});
  ASSERT_TRUE(parsed.ok);
  EXPECT_TRUE(parsed.options.headless);
  EXPECT_TRUE(parsed.options.noUi);
}

struct UnknownCase {
  std::vector<std::wstring> arguments;
  std::wstring unknown;
  // Expected even though parsing fails, because headless does not depend on how far the parser
  // got.
  bool headless;
};

class UnknownArgumentTest : public ::testing::TestWithParam<UnknownCase> {};

TEST_P(UnknownArgumentTest, StopsAtTheFirstUnknownArgument) {
  const Parsed parsed = Parse(GetParam().arguments);
  EXPECT_FALSE(parsed.ok);
  EXPECT_EQ(parsed.unknown, GetParam().unknown);
  EXPECT_EQ(parsed.options.headless, GetParam().headless);
}

// Names must match exactly, including case, and "--name=value" is not split. In the "--bogus",
// "--no-ui" case parsing stops at the first argument, yet headless is true because the later
// switch is still counted. With "-x" and "--nonsense" only the first is reported. In the last case
// --home takes C:\h as its value, so the stop comes at "--ui-test=a".
INSTANTIATE_TEST_SUITE_P(
    Cases, UnknownArgumentTest,
    ::testing::Values(UnknownCase{{L"--Play"}, L"--Play", false},
                      UnknownCase{{L"--play=1"}, L"--play=1", false},
                      UnknownCase{{L"play"}, L"play", false}, UnknownCase{{L""}, L"", false},
                      UnknownCase{{L"--bogus", L"--no-ui"}, L"--bogus", true},
                      UnknownCase{{L"--play", L"-x", L"--nonsense"}, L"-x", false},
                      UnknownCase{{L"--home", L"C:\\h", L"--ui-test=a"}, L"--ui-test=a", false}));

}  // namespace
}  // namespace tavo::launcher
