// The game launch against the powershell.exe double (installed in the Wine prefix at the system
// path of Windows PowerShell) and the tavo.exe double. These suites share the session's process
// list and launch mutex, so CTest never runs them in parallel with each other.
#include "game_launch.h"

#include <memory>

#include <gtest/gtest.h>

#include "app_state.h"
#include "launcher_test_support.h"
#include "localized_text.h"

namespace tavo::launcher {
namespace {

using test::BackgroundProcess;
using test::DoublePath;
using test::DoubleSession;
using test::ScenarioPath;
using test::TempFolder;

// An installation home in a temporary folder, the launch scenario the powershell.exe double
// follows, and no game process left behind.
class GameLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Apart from a dry run, a launch that finds a game running returns kAlreadyRunning, so a
    // leftover from another test would hide the result under test.
    ASSERT_TRUE(test::WaitForNoProcessNamed(kGameExecutableName, 10000))
        << "a game process was left running before the test";
    // LaunchGame has no path parameters; the home and tools folders reach it through this global
    // state, which each test therefore sets anew.
    g_app_state.homeFolder = home_.path();
    g_app_state.toolsFolder = home_.Child(L"tools");
  }

  void TearDown() override {
    session_.reset();
    // The doubles' games end on their own within seconds; stragglers are stopped by id.
    test::WaitForNoProcessNamed(kGameExecutableName, 10000);
    // The translations are global too. An entry left here would change the English messages that
    // later tests compare.
    g_ui_text_map.clear();
  }

  void UseScenario(const std::wstring& name) {
    session_ = std::make_unique<DoubleSession>(home_, ScenarioPath(L"launch\\" + name));
  }

  LaunchResult Launch(bool dry_run, const LaunchLimits& limits = {}) {
    // message_ is handed over as it stands, so a test can put a text in it first and see whether
    // the launch replaced it. The callback counts how often the launch lets its caller handle
    // messages while it waits.
    return LaunchGame(
        dry_run, message_, [this] { ++pumps_; }, limits);
  }

  // The log lies below the fixture's home, not below g_app_state.homeFolder, which one test points
  // elsewhere.
  std::wstring LogText() const {
    return test::FromUtf8(test::ReadFileBytes(home_.Child(L"cache\\launcher_play.log")));
  }

  TempFolder home_;
  std::unique_ptr<DoubleSession> session_;
  std::wstring message_;
  int pumps_ = 0;
};

TEST_F(GameLaunchTest, StartedWhenTheGameAppearsUnderPowerShell) {
  UseScenario(L"started.scenario");
  // A start is no failure and has no log to show, so the text put here must survive the launch.
  message_ = L"kept";
  EXPECT_EQ(Launch(false), LaunchResult::kStarted);
  EXPECT_EQ(message_, L"kept");
  // At least one call of the callback shows that the wait does not block the caller's window.
  EXPECT_GT(pumps_, 0);

  const std::vector<DoubleSession::Call> calls = session_->Calls(L"powershell.exe");
  ASSERT_GE(calls.size(), 1u);
  EXPECT_EQ(calls[0].program, L"powershell.exe");
  EXPECT_EQ(calls[0].current_directory, home_.path());
  const std::vector<std::wstring> expected = {
      L"C:\\windows\\system32\\WindowsPowerShell\\v1.0\\powershell.exe",
      L"-NoProfile",
      L"-NonInteractive",
      L"-ExecutionPolicy",
      L"Bypass",
      L"-File",
      home_.Child(L"tools\\play.ps1"),
      L"-UserHome",
      home_.path()};
  // The sizes must agree before the loop below indexes both lists.
  ASSERT_EQ(calls[0].arguments.size(), expected.size());
  for (size_t i = 1; i < expected.size(); ++i)
    EXPECT_EQ(calls[0].arguments[i], expected[i]);
  // The program path is compared without regard to case, because the spelling of the system folder
  // comes from Windows. The loop therefore starts at 1 and leaves this element out.
  EXPECT_EQ(_wcsicmp(calls[0].arguments[0].c_str(), expected[0].c_str()), 0);
}

TEST_F(GameLaunchTest, EndedKeepsTheWholeLogAndDryRunIsPassedOn) {
  UseScenario(L"ended.scenario");
  EXPECT_EQ(Launch(true), LaunchResult::kEnded);
  // Unlike the failure messages, the log of an ended run is not trimmed: the leading blanks and
  // the final CR LF stay, and the next line compares it with the file itself. Trimming is left to
  // the --no-ui output.
  EXPECT_EQ(message_, L"  Checking the installation...\nAll checks passed.  \r\n");
  EXPECT_EQ(message_, LogText());
  const std::vector<DoubleSession::Call> calls = session_->Calls(L"powershell.exe");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].arguments.back(), L"-DryRun");
}

TEST_F(GameLaunchTest, FailedWithThePreflightLines) {
  UseScenario(L"preflight.scenario");
  EXPECT_EQ(Launch(false), LaunchResult::kFailed);
  // The message holds only the texts of the preflight lines, without their prefix and joined by a
  // newline.
  EXPECT_EQ(message_, L"The game data folder is missing.\nRun setup again to repair it.");
}

TEST_F(GameLaunchTest, FailedWithTheScriptErrorBlock) {
  UseScenario(L"error_block.scenario");
  EXPECT_EQ(Launch(false), LaunchResult::kFailed);
  EXPECT_EQ(
      message_,
      L"Settings refused: the stored settings are damaged. Reading stopped.\n\nOpen Brisko HD "
      L"Settings and choose your settings again.");
}

TEST_F(GameLaunchTest, FailedWithoutAMessage) {
  UseScenario(L"silent_failure.scenario");
  EXPECT_EQ(Launch(false), LaunchResult::kFailed);
  EXPECT_EQ(message_, L"The launcher stopped without a message.");
}

TEST_F(GameLaunchTest, FailedWithAFloodedLogQuotesItsEnd) {
  UseScenario(L"flood.scenario");
  EXPECT_EQ(Launch(false), LaunchResult::kFailed);
  // Three dots and the last 800 characters of the log make 803.
  ASSERT_EQ(message_.size(), 803u);
  EXPECT_EQ(message_.substr(0, 3), L"...");
}

TEST_F(GameLaunchTest, FailedWhenTheLaunchLogCannotBeCreated) {
  UseScenario(L"started.scenario");
  // The map is keyed by the English text, so this entry shows that the message is translated
  // before it is returned.
  g_ui_text_map[L"The launch log could not be written. Check folder access."] = L"(localized)";
  // Only the launch is given the unusable home. The session keeps recording below home_, so the
  // empty call list really proves that PowerShell was not started without a log.
  g_app_state.homeFolder = home_.Child(L"missing\\home");
  EXPECT_EQ(Launch(false), LaunchResult::kFailed);
  EXPECT_EQ(message_, L"(localized)");
  EXPECT_TRUE(session_->Calls(L"powershell.exe").empty());
}

// Moves the installed powershell.exe double away for the scope, so PowerShell cannot be started.
class PowerShellMovedAway {
 public:
  PowerShellMovedAway() {
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // Built from the system folder that Windows reports, the same location the launch command line
    // names.
    path_ = std::wstring(system, length) + L"\\WindowsPowerShell\\v1.0\\powershell.exe";
    // Replacing is allowed so that an .away file left by an interrupted run does not make the move
    // fail.
    moved_ = MoveFileExW(path_.c_str(), (path_ + L".away").c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  ~PowerShellMovedAway() {
    // Moves back only what the constructor moved. After a failed move, an old .away file must not
    // overwrite the installed double.
    if (moved_) MoveFileExW((path_ + L".away").c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  bool moved() const { return moved_ != FALSE; }

 private:
  std::wstring path_;
  BOOL moved_ = FALSE;
};

TEST_F(GameLaunchTest, FailedWhenPowerShellCannotBeStarted) {
  UseScenario(L"started.scenario");
  // The destructor puts the double back at the end of the test, including when the assertion below
  // returns early.
  PowerShellMovedAway away;
  ASSERT_TRUE(away.moved());
  EXPECT_EQ(Launch(false), LaunchResult::kFailed);
  EXPECT_EQ(message_,
            L"Windows PowerShell could not be started. Run setup to repair this installation.");
}

TEST_F(GameLaunchTest, SlowAfterTheDeadlineLeavesPowerShellRunning) {
  UseScenario(L"slow.scenario");
  LaunchLimits limits;
  // Shortens the wait for the slow result so that the test does not sit through the default limit.
  limits.slowAfterMs = 600;
  EXPECT_EQ(Launch(false, limits), LaunchResult::kSlow);
  EXPECT_EQ(message_, L"The game is taking longer to start. Check cache/launcher_play.log.");
  // The launch stops waiting but does not stop the script, so the game may still appear later.
  // Ending the process here would turn a slow start into a failed one.
  EXPECT_FALSE(test::ProcessIdsNamed(L"powershell.exe").empty());
}

TEST_F(GameLaunchTest, AlreadyRunningWhenAGameRunsBeforeTheLaunch) {
  UseScenario(L"started.scenario");
  BackgroundProcess game(DoublePath(L"tavo.exe"), {L"print", L"READY", L"sleep", L"20000"});
  // The game has to be running before Launch looks at the process list; without this wait the
  // result would depend on timing.
  ASSERT_TRUE(game.WaitForLine("READY"));
  message_ = L"kept";
  EXPECT_EQ(Launch(false), LaunchResult::kAlreadyRunning);
  EXPECT_EQ(message_, L"kept");
  EXPECT_TRUE(session_->Calls(L"powershell.exe").empty()) << "the script must not run";
}

// A dry run skips the running check, and a game that is not PowerShell's child does not count.
TEST_F(GameLaunchTest, DryRunIgnoresAGameStartedElsewhere) {
  // The script keeps running for a while, which gives the launch time to look at the process list
  // with the foreign game in it. Had that game been counted, the result would be kStarted instead
  // of kEnded.
  UseScenario(L"ends_after_a_while.scenario");
  BackgroundProcess game(DoublePath(L"tavo.exe"), {L"print", L"READY", L"sleep", L"20000"});
  ASSERT_TRUE(game.WaitForLine("READY"));
  EXPECT_EQ(Launch(true), LaunchResult::kEnded);
}

TEST_F(GameLaunchTest, DryRunWhoseScriptStartsTheGameIsStarted) {
  UseScenario(L"started.scenario");
  // The dry-run flag only reaches the script and skips the check beforehand. The result still
  // follows from what happens, so a child game counts as started.
  EXPECT_EQ(Launch(true), LaunchResult::kStarted);
}

TEST_F(GameLaunchTest, BusyWhileAnotherProcessHoldsTheLaunchMutex) {
  UseScenario(L"started.scenario");
  BackgroundProcess holder(DoublePath(L"hold_mutex.exe"),
                           {L"mutex", kLaunchMutexName, L"print", L"READY", L"sleep", L"20000"});
  // The line is printed after the mutex directive, so from here on the other process holds the
  // mutex.
  ASSERT_TRUE(holder.WaitForLine("READY"));
  EXPECT_EQ(Launch(false), LaunchResult::kBusy);
  EXPECT_TRUE(session_->Calls(L"powershell.exe").empty());
}

// The mutex is released on every way out, so launches one after another are never BUSY.
TEST_F(GameLaunchTest, TheMutexIsReleasedAfterEachLaunch) {
  UseScenario(L"silent_failure.scenario");
  EXPECT_EQ(Launch(false), LaunchResult::kFailed);
  EXPECT_EQ(Launch(false), LaunchResult::kFailed);
  // CreateMutexW returns a valid handle even when the mutex exists already; only GetLastError
  // tells the two apart, and it has to be read before another call changes it. A handle left open
  // by either launch would show up here.
  HANDLE mutex = CreateMutexW(nullptr, TRUE, kLaunchMutexName);
  ASSERT_NE(mutex, nullptr);
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // This thread became the owner through the TRUE above, so it has to release the mutex again for
  // the tests that follow.
  ReleaseLaunchMutex(mutex);
}

TEST(GameLaunchNames, EveryResultHasItsWord) {
  // These words are the ones that follow PLAY in the program's status lines, so changing one
  // changes what scripts read.
  EXPECT_STREQ(LaunchResultName(LaunchResult::kStarted), L"STARTED");
  EXPECT_STREQ(LaunchResultName(LaunchResult::kEnded), L"ENDED");
  EXPECT_STREQ(LaunchResultName(LaunchResult::kFailed), L"FAILED");
  EXPECT_STREQ(LaunchResultName(LaunchResult::kAlreadyRunning), L"ALREADY_RUNNING");
  EXPECT_STREQ(LaunchResultName(LaunchResult::kBusy), L"BUSY");
  EXPECT_STREQ(LaunchResultName(LaunchResult::kSlow), L"SLOW");
}

// One log as the script wrote it, in bytes, and the wide text that the user should see.
struct FailureCase {
  const char* name;
  std::string log;
  std::wstring expected;
};

class LaunchFailureMessageTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LaunchFailureMessageTest, BuildsTheMessageFromTheLog) {
  // Works on the text alone, with no process or log file, so the parsing rules can be tried one by
  // one.
  EXPECT_EQ(LaunchFailureMessage(GetParam().log), GetParam().expected);
}

// The cases fix an order of preference. Preflight lines win even when an error block is present.
// Next comes the block above the first "At ...play.ps1:" line that has one: its lines are trimmed
// and joined with a space, so "one, blank, two, three" gives "two three". Without either, the
// trimmed log is used, whole up to 800 characters; 200 a's and 800 b's give three dots and the
// b's.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchFailureMessageTest,
    ::testing::Values(
        FailureCase{"Empty", "", L"The launcher stopped without a message."},
        FailureCase{"OnlyBlanks", " \r\n\t\n", L"The launcher stopped without a message."},
        FailureCase{"PlainTextTrimmed", "  something broke \r\n", L"something broke"},
        FailureCase{"LongLogQuotesItsLast800", std::string(200, 'a') + std::string(800, 'b'),
                    L"..." + std::wstring(800, L'b')},
        FailureCase{"Exactly800IsWhole", std::string(800, 'c'), std::wstring(800, L'c')},
        FailureCase{"PreflightLinesInOrder",
                    "x\nPREFLIGHT: A\r\nerr\nAt C:\\t\\play.ps1:3 char:1\n  PREFLIGHT: B\n",
                    L"A\nB"},
        FailureCase{"PreflightPrefixAloneIsNotALine", "PREFLIGHT:\nPREFLIGHT: \nrest",
                    L"PREFLIGHT:\nPREFLIGHT: \nrest"},
        FailureCase{"ThreeLineBlockJoined",
                    "start\n\n  first  \nsecond\r\n\tthird\nAt X\\play.ps1:9 char:2\n+ rest\n",
                    L"first second third"},
        FailureCase{"BlankLineEndsTheBlock", "one\n \ntwo\nthree\nAt play.ps1:1\n", L"two three"},
        FailureCase{"BlankLinesBetweenBlockAndAt", "error text\n\n \nAt a\\play.ps1:2\n",
                    L"error text"},
        FailureCase{"AtLineWithoutScriptIsNotAMarker", "error\nAt line 3\n", L"error\nAt line 3"},
        FailureCase{"FirstAtLineWithoutBlockLetsALaterOneDecide",
                    "\nAt play.ps1:1\n\nlater error\nAt play.ps1:2\n", L"later error"},
        FailureCase{"FirstBlockWins", "e1\nAt play.ps1:1\n\ne2\nAt play.ps1:2\n", L"e1"},
        FailureCase{"SettingsRefusedFromItsStart",
                    "Exception: Settings refused: stale revision\nAt C:\\play.ps1:7 char:1\n",
                    L"Settings refused: stale revision\n\nOpen Brisko HD Settings and choose "
                    L"your settings again."}),
    [](const ::testing::TestParamInfo<FailureCase>& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace tavo::launcher
