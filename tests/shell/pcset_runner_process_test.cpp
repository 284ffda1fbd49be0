// The settings-script runner against the Python double: what the child gets, what comes back,
// and how a run that will not end, prints without bound or cannot start is handled.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "pcset/installer_runner.h"
#include "pcset_runner_doubles.h"
#include "runtime/scoped_env.h"

namespace {

using namespace std::chrono_literals;
using tavo::test::pcset::DoublePaths;
using tavo::test::pcset::DoublesFolder;
using tavo::test::pcset::PrintedArguments;
using tavo::test::pcset::PrintedNumber;
using tavo::test::pcset::ProcessGone;
using tavo_pcset::PcSettingsPaths;
using tavo_pcset::RunInstallerScript;
using tavo_pcset::RunLimits;

// Far beyond any run below that ends by itself; the deadline tests decide when theirs passes.
constexpr auto kGenerousBound = 60s;

struct ScriptRun {
  bool finished = false;
  int32_t exitCode = 77;  // not a value the runner ever reports, to see that it was left alone
  std::string output;
};

ScriptRun RunDouble(const PcSettingsPaths& paths, const std::vector<std::string>& arguments,
              const RunLimits& limits = {}) {
  ScriptRun run;
  run.finished = RunInstallerScript(paths, arguments, run.output, run.exitCode, limits);
  return run;
}

class PcsetRunnerProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!tavo::test::pcset::HavePython()) GTEST_SKIP() << "no " << tavo::test::pcset::kPython;
  }
};

TEST_F(PcsetRunnerProcessTest, ArgumentsReachTheScriptUnchanged) {
  // A tools folder and arguments with spaces, double quotes and trailing backslashes, and an empty
  // home folder: each arrives as one argument, byte for byte.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("pcset runner " + std::to_string(getpid()));
  const std::filesystem::path tools = root / "tools \"quoted\" back\\slash\\";
  std::filesystem::create_directories(tools);
  std::filesystem::copy_file(DoublesFolder() / "tavo_installer.py", tools / "tavo_installer.py");
  PcSettingsPaths paths = DoublePaths("");
  paths.tools = tools.string();
  const std::vector<std::string> arguments{
      "set-preferences", "--expect-revision", "", "--set", "label=two words",
      "quote=say \"hi\"", "trail=ends\\\\", "$(touch injected);", "do:args"};

  const ScriptRun run = RunDouble(paths, arguments);
  std::filesystem::remove_all(root);

  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  std::vector<std::string> expected{"B=1", paths.tools + "/tavo_installer.py"};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  expected.insert(expected.end(), {"--home", ""});
  EXPECT_EQ(PrintedArguments(run.output), expected);
}

TEST_F(PcsetRunnerProcessTest, OutputAndExitCodeOfScriptsThatEndByThemselves) {
  struct Case {
    const char* name;
    std::vector<std::string> actions;
    int32_t exit_code;
    std::string output;
  };
  const Case cases[] = {
      {"prints nothing", {}, 0, ""},
      {"standard output and error in arrival order",
       {"do:print=out1 ", "do:stderr=err1 ", "do:print=out2"}, 0, "out1 err1 out2"},
      {"non-zero exit", {"do:print=partial", "do:exit=3"}, 3, "partial"},
      {"ended by a signal", {"do:kill-self"}, 128 + SIGTERM, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments{"check"};
    arguments.insert(arguments.end(), c.actions.begin(), c.actions.end());
    const ScriptRun run = RunDouble(DoublePaths(), arguments);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, c.exit_code);
    EXPECT_EQ(run.output, c.output);
  }
}

TEST_F(PcsetRunnerProcessTest, OutputFarLargerThanThePipeIsCollectedWhole) {
  constexpr size_t kBytes = size_t{4} << 20;
  const ScriptRun run = RunDouble(DoublePaths(), {"check", "do:flood=" + std::to_string(kBytes)});
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.output.size(), kBytes);
  EXPECT_EQ(run.output.find_first_not_of('x'), std::string::npos);
}

TEST_F(PcsetRunnerProcessTest, OutputBeyondTheBoundStopsTheRun) {
  RunLimits limits;
  limits.maxOutputBytes = 64 * 1024;
  const ScriptRun run = RunDouble(DoublePaths(), {"check", "do:pid", "do:flood=1048576", "do:hang"},
                            limits);
  EXPECT_FALSE(run.finished);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output.size(), limits.maxOutputBytes);
  const std::optional<long> pid = PrintedNumber(run.output, "PID");
  ASSERT_TRUE(pid);
  EXPECT_TRUE(ProcessGone(*pid)) << "the child was not killed and reaped";
}

// The printed PID is the double's signal that it runs; the deadline passes only once the runner
// has read it, and must then stop the double even while it keeps printing.
TEST_F(PcsetRunnerProcessTest, DeadlineStopsTheScriptEvenWhileItKeepsPrinting) {
  for (const char* action : {"do:chatter", "do:hang"}) {
    SCOPED_TRACE(action);
    ScriptRun run;
    RunLimits limits;
    limits.maxOutputBytes = size_t{1} << 30;  // the deadline, not the output bound, stops it
    limits.expired = tavo::test::pcset::ExpiresOnce(
        [&] { return PrintedNumber(run.output, "PID").has_value(); });
    const auto start = std::chrono::steady_clock::now();
    run.finished = RunInstallerScript(DoublePaths(), {"check", "do:pid", action}, run.output,
                                      run.exitCode, limits);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kGenerousBound);
    EXPECT_FALSE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_LT(run.output.size(), limits.maxOutputBytes);
    const std::optional<long> pid = PrintedNumber(run.output, "PID");
    ASSERT_TRUE(pid) << "the double never printed its PID";
    EXPECT_TRUE(ProcessGone(*pid)) << "the child was not killed and reaped";
  }
}

TEST_F(PcsetRunnerProcessTest, CollectionEndsWithTheScriptNotWithWhatItStarted) {
  // The script's own child keeps the pipe open for a minute; the run must end with the script.
  RunLimits limits;
  limits.timeout = 30s;
  const ScriptRun run = RunDouble(DoublePaths(), {"check", "do:orphan", "do:print=done"}, limits);
  const std::optional<long> orphan = PrintedNumber(run.output, "ORPHAN");
  if (orphan) kill(static_cast<pid_t>(*orphan), SIGKILL);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find("done"), std::string::npos);
}

TEST_F(PcsetRunnerProcessTest, ChildGetsTheGamesEnvironmentEmptyInputAndNothingElse) {
  // A variable the game set in the runtime's environment, a descriptor the game left inheritable
  // and a signal blocked on the spawning thread.
  const tavo::test::ScopedEnv probe("TAVO_PCSET_RUNNER_PROBE", "set by the game");
  const int stray = open("/dev/null", O_RDONLY);
  ASSERT_GE(stray, 0);
  sigset_t blocked;
  sigset_t previous;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);

  const ScriptRun run =
      RunDouble(DoublePaths(), {"check", "do:env=TAVO_PCSET_RUNNER_PROBE", "do:child-state"});
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  close(stray);

  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.output, "ENV set by the game\nSTDIN 0\nFDS \nBLOCKED 0\n");
}

TEST_F(PcsetRunnerProcessTest, InterpreterThatCannotBeStartedLeavesTheExitCode) {
  const std::string missing = "/nonexistent/python3";
  for (const std::string& python :
       {missing, std::string(), std::string("python3"), DoublesFolder().string()}) {
    SCOPED_TRACE("interpreter '" + python + "'");
    PcSettingsPaths paths = DoublePaths();
    paths.python = python;
    const ScriptRun run = RunDouble(paths, {"launcher-model"});
    EXPECT_FALSE(run.finished);
    EXPECT_EQ(run.exitCode, 77);
    EXPECT_EQ(run.output, "");
  }
}

TEST(PcsetRunnerArgumentsTest, InstallationPathsNeedHomePythonAndTools) {
  const PcSettingsPaths full{"/h", "/p", "/t", ""};
  EXPECT_TRUE(tavo_pcset::HasInstallationPaths(full));
  for (std::string PcSettingsPaths::*field :
       {&PcSettingsPaths::home, &PcSettingsPaths::python, &PcSettingsPaths::tools}) {
    PcSettingsPaths paths = full;
    paths.*field = "";
    EXPECT_FALSE(tavo_pcset::HasInstallationPaths(paths));
  }
}

}  // namespace
