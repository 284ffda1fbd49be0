// tavo_launcher.exe as scripts run it: the --no-ui check of an installation against the python.exe
// double, the --play mode against the powershell.exe double, and an unknown argument. Each case
// runs the real program and reads its status lines and exit code.
#include <memory>

#include <gtest/gtest.h>

#include "command_line.h"
#include "game_launch.h"
#include "launcher_test_support.h"

namespace tavo::launcher {
namespace {

using test::BackgroundProcess;
using test::DoublePath;
using test::DoubleSession;
using test::ProgramRun;
using test::ScenarioPath;
using test::TempFolder;

// Fixture shared by the two program modes. A test normally calls UseScenario first, then
// RunLauncher, and afterwards reads what the doubles recorded through session_->Calls(). Cases in
// which no double is expected to run may leave out UseScenario; session_ is then null and must not
// be used.
class LauncherProgramTest : public ::testing::Test {
 protected:
  // Runs tavo_launcher.exe with the installation paths of this test, then `arguments`.
  ProgramRun RunLauncher(const std::vector<std::wstring>& arguments) {
    // The installation options go in front, so the options of a test always form the end of the
    // command line.
    std::vector<std::wstring> all = {L"--home", home_.path(), L"--tools",
                                     tools(),   L"--python",  DoublePath(L"python.exe")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunLauncherWith(all);
  }

  ProgramRun RunLauncherWith(const std::vector<std::wstring>& arguments) {
    // A run that did not start or timed out is recorded with EXPECT, because gtest's ASSERT macros
    // return without a value and do not compile in a function that returns one. The caller still
    // gets the run, and its own comparisons fail as well.
    ProgramRun run = test::RunProgram(test::LauncherPath(), arguments);
    EXPECT_TRUE(run.started);
    EXPECT_FALSE(run.timed_out);
    return run;
  }

  void UseScenario(const std::wstring& path) {
    // The old session is destroyed before the new one is built. Plain assignment would construct
    // the new session while the old one still existed and run the old destructor last, with both
    // set up on the same home folder.
    session_.reset();
    session_ = std::make_unique<DoubleSession>(home_, path);
  }

  std::wstring tools() const { return home_.Child(L"tools"); }

  TempFolder home_;
  // Declared after home_, from which it is built: members are destroyed in reverse order, so the
  // session ends before the folder object does.
  std::unique_ptr<DoubleSession> session_;
};

using NoUiModeTest = LauncherProgramTest;

TEST_F(NoUiModeTest, ModelOkWithTheSavedProfile) {
  UseScenario(ScenarioPath(L"entry\\model_ok.scenario"));
  const ProgramRun run = RunLauncher({L"--no-ui"});
  // The output is compared whole, so a single additional line printed in this mode breaks the
  // test.
  EXPECT_EQ(run.output, "TAVO_LAUNCHER MODEL_OK hdplus\n");
  EXPECT_EQ(run.exit_code, 0u);

  const std::vector<DoubleSession::Call> calls = session_->Calls();
  ASSERT_EQ(calls.size(), 1u);
  // The complete command line, in order, beginning with the program path. -B keeps Python from
  // writing bytecode files next to the scripts it runs.
  const std::vector<std::wstring> expected = {
      DoublePath(L"python.exe"), L"-B",     tools() + L"\\tavo_installer.py",
      L"launcher-model",         L"--home", home_.path()};
  EXPECT_EQ(calls[0].arguments, expected);
}

TEST_F(NoUiModeTest, ReleasesFolderIsPassedToTheScript) {
  UseScenario(ScenarioPath(L"entry\\model_ok.scenario"));
  const ProgramRun run = RunLauncher({L"--releases", L"C:\\Brisko Releases", L"--no-ui"});
  EXPECT_EQ(run.exit_code, 0u);
  const std::vector<DoubleSession::Call> calls = session_->Calls();
  ASSERT_EQ(calls.size(), 1u);
  // Stops the test before the size() - 2 index below could wrap around on a shorter list.
  ASSERT_GE(calls[0].arguments.size(), 2u);
  EXPECT_EQ(calls[0].arguments[calls[0].arguments.size() - 2], L"--releases");
  EXPECT_EQ(calls[0].arguments.back(), L"C:\\Brisko Releases");
}

TEST_F(NoUiModeTest, ModelFailedWhenTheInterpreterCannotStart) {
  // The folder name contains a space, so the path also has to reach the launcher as one argument
  // and come back unbroken in the message.
  const std::wstring missing = home_.Child(L"no python\\python.exe");
  // RunLauncher would add the double's path as --python, so this case builds its own list.
  const ProgramRun run = RunLauncherWith(
      {L"--home", home_.path(), L"--tools", tools(), L"--python", missing, L"--no-ui"});
  EXPECT_EQ(run.output, "TAVO_LAUNCHER MODEL_FAILED the settings component could not be started (" +
                            test::ToUtf8(missing) + ")\n");
  EXPECT_EQ(run.exit_code, 2u);
}

TEST_F(NoUiModeTest, ModelFailedQuotesTheExitCode) {
  UseScenario(ScenarioPath(L"entry\\model_exit_code.scenario"));
  const ProgramRun run = RunLauncher({L"--no-ui"});
  // The whole stream is longer than the quoted tail.
  EXPECT_EQ(run.output.rfind("TAVO_LAUNCHER MODEL_FAILED the installation could not be read (exit "
                             "code 7): ...",
                             0),
            0u)
      << run.output;
  // The last four characters show that the quote keeps the end of the stream and drops its
  // beginning, and that one newline closes the status line.
  EXPECT_EQ(run.output.substr(run.output.size() - 4), "END\n");
  EXPECT_EQ(run.exit_code, 2u);
}

// One damaged model stream and the reason the launcher has to give for it.
struct BrokenStream {
  // Becomes the last part of the gtest name, so it must be unique in the list and hold only
  // letters, digits and underscores.
  const char* name;
  const wchar_t* file;
  std::string line;  // the status line, or its beginning for an unreadable stream
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BrokenStreamTest : public LauncherProgramTest,
                         public ::testing::WithParamInterface<BrokenStream> {};

TEST_P(BrokenStreamTest, ModelFailedWithTheLoadersReason) {
  // A scenario that prints the stream file as launcher-model's whole output.
  const std::wstring scenario = home_.WriteFile(
      L"stream.scenario",
      "stdout " + test::ToUtf8(ScenarioPath(std::wstring(L"streams\\") + GetParam().file)) + "\n");
  UseScenario(scenario);
  const ProgramRun run = RunLauncher({L"--no-ui"});
  // For the entries whose line ends in a newline this prefix is the entire output. For the
  // unreadable streams it stops at, or shortly after, the point where the quoted stream text
  // begins.
  const std::string expected = "TAVO_LAUNCHER MODEL_FAILED " + GetParam().line;
  EXPECT_EQ(run.output.rfind(expected, 0), 0u) << run.output;
  // The prefix comparison says nothing about the end of the output for unreadable streams, so the
  // closing newline is checked on its own.
  EXPECT_EQ(run.output.back(), '\n');
  EXPECT_EQ(run.exit_code, 2u);
}

// The exit code in this text is that of the interpreter double, which ended normally. The launcher
// still exits with 2, because a zero exit code does not make a stream acceptable.
const char kUnreadable[] = "the installation could not be read (exit code 0): ";
const char kMismatch[] =
    "The Settings components do not match. Run setup to repair this installation.\n";

// The streams fall into three groups: a component mismatch that asks for setup, a description with
// a missing or malformed part, and a stream that cannot be read at all, for which the exit code
// and the text are quoted. Version4 also fixes the start of that quote. A new entry needs its
// stream file in the streams scenario folder.
INSTANTIATE_TEST_SUITE_P(
    Streams, BrokenStreamTest,
    ::testing::Values(
        BrokenStream{"HeaderOnly", L"header_only.txt", kMismatch},
        BrokenStream{"NoLanguageKey", L"no_lang_key.txt", kMismatch},
        BrokenStream{"NoUiString", L"no_uistring.txt", kMismatch},
        BrokenStream{"FourPresets", L"four_presets.txt",
                     "the settings description is incomplete\n"},
        BrokenStream{"NoSetting", L"no_setting.txt", "the settings description is incomplete\n"},
        BrokenStream{"NoKeyLayout", L"no_keylayout.txt",
                     "the keyboard description is incomplete\n"},
        BrokenStream{"NoKeyInput", L"no_keyinput.txt", "the keyboard description is incomplete\n"},
        BrokenStream{"NoKeyName", L"no_keyname.txt", "the keyboard description is incomplete\n"},
        BrokenStream{"NoPadButton", L"no_padbutton.txt",
                     "the controller description is incomplete\n"},
        BrokenStream{"NoPadAction", L"no_padaction.txt",
                     "the controller description is incomplete\n"},
        BrokenStream{"PadBindShort", L"padbind_short.txt",
                     "the controller description is incomplete\n"},
        BrokenStream{"PadBindLong", L"padbind_long.txt",
                     "the controller description is incomplete\n"},
        BrokenStream{"Version4", L"version4.txt",
                     std::string(kUnreadable) + "TAVO_LAUNCHER_MODEL\t4"},
        BrokenStream{"CarriageReturns", L"crlf.txt", kUnreadable},
        BrokenStream{"ByteOrderMark", L"bom.txt", kUnreadable},
        BrokenStream{"CutShort", L"cut_short.txt", kUnreadable},
        BrokenStream{"TextAfterEnd", L"text_after_end.txt", kUnreadable}),
    [](const ::testing::TestParamInfo<BrokenStream>& case_info) { return case_info.param.name; });

TEST_F(NoUiModeTest, UnknownArgumentStopsBeforeAnythingRuns) {
  UseScenario(ScenarioPath(L"entry\\model_ok.scenario"));
  // The unknown argument stands between two valid ones, so neither the --no-ui before it nor the
  // --play after it may take effect. The empty call list below shows that no double was started
  // for either mode.
  const ProgramRun run = RunLauncher({L"--no-ui", L"--bogus", L"--play"});
  EXPECT_EQ(run.output, "TAVO_LAUNCHER USAGE unknown argument --bogus\n");
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_TRUE(session_->Calls().empty());
}

TEST_F(NoUiModeTest, OptionsAreCaseSensitiveAndHaveNoEqualsForm) {
  // The second argument must be reported whole: a parser that split it at the equals sign would
  // name --play or accept it.
  for (const wchar_t* argument : {L"--Play", L"--play=1"}) {
    const ProgramRun run = RunLauncher({argument, L"--no-ui"});
    EXPECT_EQ(run.output, "TAVO_LAUNCHER USAGE unknown argument " + test::ToUtf8(argument) + "\n");
    EXPECT_EQ(run.exit_code, 1u);
  }
}

// The play mode against the powershell.exe double. Serialized with the other launch suites.
class PlayModeTest : public LauncherProgramTest {
 protected:
  // A game left over from an earlier test would turn the expected results into ALREADY_RUNNING, so
  // the test does not begin until none is left.
  void SetUp() override { ASSERT_TRUE(test::WaitForNoProcessNamed(kGameExecutableName, 10000)); }
  // The result is dropped here; a game that is still running is reported by the SetUp of the next
  // test.
  void TearDown() override { test::WaitForNoProcessNamed(kGameExecutableName, 10000); }

  // `extra` is taken by value because the mode options are inserted at its front: {--dry-run}
  // becomes --play --no-ui --dry-run.
  ProgramRun Play(const std::wstring& scenario, std::vector<std::wstring> extra = {}) {
    UseScenario(ScenarioPath(L"launch\\" + scenario));
    extra.insert(extra.begin(), {L"--play", L"--no-ui"});
    return RunLauncher(extra);
  }
};

TEST_F(PlayModeTest, Started) {
  const ProgramRun run = Play(L"started.scenario");
  EXPECT_EQ(run.output, "TAVO_LAUNCHER PLAY STARTED\n");
  EXPECT_EQ(run.exit_code, 0u);
}

TEST_F(PlayModeTest, DryRunEndedPrintsTheTrimmedLog) {
  const ProgramRun run = Play(L"ended.scenario", {L"--dry-run"});
  // The log of this scenario begins and ends with blanks and closes with CR LF, as the launch
  // suite's test of the same scenario shows. The program prints it trimmed, with a plain newline
  // at the end.
  EXPECT_EQ(run.output,
            "TAVO_LAUNCHER PLAY ENDED\nChecking the installation...\nAll checks passed.\n");
  EXPECT_EQ(run.exit_code, 0u);
  const std::vector<DoubleSession::Call> calls = session_->Calls(L"powershell.exe");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].arguments.back(), L"-DryRun");
}

TEST_F(PlayModeTest, FailedPrintsTheScriptsReason) {
  const ProgramRun run = Play(L"preflight.scenario");
  EXPECT_EQ(run.output,
            "TAVO_LAUNCHER PLAY FAILED\nThe game data folder is missing.\nRun setup again to "
            "repair it.\n");
  EXPECT_EQ(run.exit_code, 2u);
}

TEST_F(PlayModeTest, FailedWhenTheLaunchLogCannotBeWritten) {
  UseScenario(ScenarioPath(L"launch\\started.scenario"));
  // The home names a subfolder that this test does not create, so there is no place for the log
  // file, which is kept below the home folder.
  const ProgramRun run = RunLauncherWith(
      {L"--home", home_.Child(L"missing"), L"--tools", tools(), L"--play", L"--no-ui"});
  EXPECT_EQ(run.output,
            "TAVO_LAUNCHER PLAY FAILED\nThe launch log could not be written. Check folder "
            "access.\n");
  EXPECT_EQ(run.exit_code, 2u);
}

TEST_F(PlayModeTest, AlreadyRunning) {
  BackgroundProcess game(DoublePath(L"tavo.exe"), {L"print", L"READY", L"sleep", L"20000"});
  // Waiting for the line ensures that the game process exists before the launcher looks for it;
  // otherwise the two would race. The sleep that follows keeps it alive during the launch.
  ASSERT_TRUE(game.WaitForLine("READY"));
  const ProgramRun run = Play(L"started.scenario");
  EXPECT_EQ(run.output, "TAVO_LAUNCHER PLAY ALREADY_RUNNING\n");
  EXPECT_EQ(run.exit_code, 2u);
  EXPECT_TRUE(session_->Calls(L"powershell.exe").empty());
}

TEST_F(PlayModeTest, Busy) {
  BackgroundProcess holder(DoublePath(L"hold_mutex.exe"),
                           {L"mutex", kLaunchMutexName, L"print", L"READY", L"sleep", L"20000"});
  // The double follows its directives in order, so READY is printed only after the mutex directive
  // has been carried out.
  ASSERT_TRUE(holder.WaitForLine("READY"));
  const ProgramRun run = Play(L"started.scenario");
  EXPECT_EQ(run.output, "TAVO_LAUNCHER PLAY BUSY\n");
  EXPECT_EQ(run.exit_code, 2u);
}

// The executable's resources: icon groups 1 and 2, the version block and the manifest.
TEST(LauncherResourcesTest, VersionBlockNamesTheProgram) {
  const std::wstring path = test::LauncherPath();
  // The function demands this output argument but only sets it to zero.
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
  const auto value = [&](const std::wstring& name) {
    void* text = nullptr;
    UINT length = 0;
    // The eight hex digits select a string table by language and code page. If the resource were
    // built with another pair, every lookup below would come back empty.
    const std::wstring query = L"\\StringFileInfo\\040904B0\\" + name;
    if (!VerQueryValueW(block.data(), query.c_str(), &text, &length) || length == 0)
      return std::wstring();
    // The value points into `block` and ends with a null, so it is copied up to that null and
    // `length` is needed only for the empty check.
    return std::wstring(static_cast<const wchar_t*>(text));
  };
  EXPECT_EQ(value(L"FileDescription"), L"Brisko Native Settings");
  EXPECT_EQ(value(L"FileVersion"), L"1.1.0");
  EXPECT_EQ(value(L"ProductVersion"), L"1.1.0");
  EXPECT_EQ(value(L"InternalName"), L"tavo_launcher");
  EXPECT_EQ(value(L"OriginalFilename"), L"tavo_launcher.exe");
  EXPECT_EQ(value(L"ProductName"), L"Brisko Native");
}

TEST(LauncherResourcesTest, IconsAndManifest) {
  // Loaded as data, the executable is mapped for its resources only: none of its code runs and its
  // imports are not resolved.
  HMODULE module = LoadLibraryExW(test::LauncherPath().c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON), nullptr);
  EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(2), RT_GROUP_ICON), nullptr);
  HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_NE(manifest, nullptr);
  // Resource data has no terminating null, so the length comes from SizeofResource. The copy in
  // `text` does not depend on the module staying loaded.
  const char* data = static_cast<const char*>(LockResource(LoadResource(module, manifest)));
  const std::string text(data, SizeofResource(module, manifest));
  // These are plain substring checks. Where an entry spans two attributes, their order and the
  // single space between them count as well.
  for (const char* expected :
       {"name=\"TavoNative.Launcher\" version=\"0.30.0.0\"", "processorArchitecture=\"amd64\"",
        "Brisko Native Settings (private prototype)", "Microsoft.Windows.Common-Controls",
        "level=\"asInvoker\" uiAccess=\"false\"", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
        ">true/pm<", ">PerMonitorV2<"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
  FreeLibrary(module);
}

}  // namespace
}  // namespace tavo::launcher
