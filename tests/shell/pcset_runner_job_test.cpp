// Script jobs: the result file a save run gets, its reading and deletion, the result-file rules,
// and a job run on its own thread.
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include <vdkruntime/platform/env.h>

#include "pcset/preference_save.h"
#include "pcset/script_job.h"
#include "pcset/settings_model.h"
#include "pcset_runner_doubles.h"
#include "runtime/scoped_env.h"

namespace {

using namespace std::chrono_literals;
using tavo::test::ScopedEnv;
using tavo::test::pcset::DoublePaths;
using tavo::test::pcset::PrintedArguments;
using tavo::test::pcset::WaitForJob;
using tavo_pcset::ReadResultValue;
using tavo_pcset::RunLimits;
using tavo_pcset::ScriptJob;

// Runs a job on this thread and returns its record.
std::shared_ptr<ScriptJob> RunJob(std::vector<std::string> arguments, bool wants_result_file,
                                  const RunLimits& limits = {}) {
  auto job = std::make_shared<ScriptJob>();
  // Called directly, the job has ended when this returns, so the tests that use RunJob read the
  // record without taking its mutex.
  tavo_pcset::RunScriptJob({job, DoublePaths(), std::move(arguments), wants_result_file, limits});
  return job;
}

// The result-file path the double was given, or empty.
std::string ResultFileArgument(const std::vector<std::string>& printed) {
  // Stops one short of the end because the flag needs a value after it; writing the bound as i + 1
  // also keeps an empty list from wrapping around.
  for (size_t i = 0; i + 1 < printed.size(); ++i) {
    if (printed[i] == "--result-file") return printed[i + 1];
  }
  return {};
}

class PcsetRunnerJobTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!tavo::test::pcset::HavePython()) GTEST_SKIP() << "no " << tavo::test::pcset::kPython;
  }
};

TEST_F(PcsetRunnerJobTest, ResultFileIsReadWithoutByteOrderMarkAndDeleted) {
  struct Case {
    const char* name;
    std::string written;
    std::string resultText;
  };
  // Only a whole three-byte mark is cut off: the two bytes EF BB stay as they are, and so does the
  // carriage return in "CODE=OK\r\n".
  const Case cases[] = {
      {"plain", "CODE=OK\n", "CODE=OK\n"},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "CODE=OK\r\n",
       "CODE=OK\r\n"},
      {"shorter than a mark", "\xEF\xBB", "\xEF\xBB"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is gone by the time the job returns, so do:args has the double print its arguments,
    // and the path is taken from there.
    const auto job = RunJob({"set-preferences", "do:result=" + c.written, "do:args"}, true);
    EXPECT_TRUE(job->done);
    EXPECT_TRUE(Succeeded(*job));
    EXPECT_EQ(job->resultText, c.resultText);

    const std::filesystem::path file = ResultFileArgument(PrintedArguments(job->output));
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.parent_path(), vdk::platform::env::get("TMPDIR").value_or("/tmp"));
    EXPECT_TRUE(file.filename().string().starts_with(tavo_pcset::kResultFilePrefix));
    EXPECT_FALSE(std::filesystem::exists(file)) << "the result file was not deleted";
  }
}

TEST_F(PcsetRunnerJobTest, NoResultFileUnlessWantedOrPossible) {
  const auto without = RunJob({"launcher-model", "do:args"}, false);
  // The whole list is compared, so an unwanted --result-file would fail here; --home comes after
  // the caller's own arguments.
  EXPECT_EQ(PrintedArguments(without->output),
            (std::vector<std::string>{"B=1", DoublePaths().tools + "/tavo_installer.py",
                                      "launcher-model", "do:args", "--home", "/home/player"}));
  EXPECT_EQ(without->resultText, "");

  // Set only after the first run. With no folder to create the file in, the script must still run,
  // just without the --result-file argument.
  const ScopedEnv no_temp_folder("TMPDIR", "/nonexistent/pcset-temp");
  const auto impossible = RunJob({"set-preferences", "do:args"}, true);
  EXPECT_TRUE(Succeeded(*impossible));
  EXPECT_EQ(ResultFileArgument(PrintedArguments(impossible->output)), "");
}

TEST_F(PcsetRunnerJobTest, ResultFileTheScriptRemovedGivesAnEmptyResult) {
  // The double still exits with 0, so the run counts as a success and the missing file reads as
  // empty text.
  const auto job = RunJob({"set-preferences", "do:drop-result"}, true);
  EXPECT_TRUE(Succeeded(*job));
  EXPECT_EQ(job->resultText, "");
}

// A script that leaves a FIFO, a directory or a link where its result file was: nothing is read
// (a FIFO without a writer blocked the job for ever), the job ends, and the save counts as failed.
TEST_F(PcsetRunnerJobTest, AResultThatIsNoRegularFileIsNotReadAndTheSaveFails) {
  // A folder of its own, named after the process id, so that the scan at the end sees nothing but
  // what these four runs left behind.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("pcset_result_kinds_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const ScopedEnv tmpdir("TMPDIR", folder.string());
  for (const char* kind : {"fifo", "directory", "link-to-fifo", "link-to-file"}) {
    SCOPED_TRACE(kind);
    // Started on its own thread, unlike RunJob, so that a blocked read shows up as a failed wait
    // after 20 seconds instead of hanging the test. The exit code must not be 0, since that alone
    // would make the save read as saved.
    const auto job = tavo_pcset::StartScriptJob(
        DoublePaths(), {"set-preferences", std::string("do:replace-result=") + kind, "do:exit=1"},
        true);
    ASSERT_TRUE(WaitForJob(job, 20s)) << "the save job blocked on its result file";
    // Held to the end of the loop body, because ReadSaveResult reads the same record.
    const std::lock_guard lock(job->mutex);
    EXPECT_TRUE(job->finished);
    EXPECT_EQ(job->resultText, "");
    const tavo_pcset::SaveResult result = tavo_pcset::ReadSaveResult(*job);
    EXPECT_EQ(result.outcome, tavo_pcset::SaveOutcome::kFailed);
    EXPECT_STREQ(tavo_pcset::SaveStatusText(result.outcome), tavo_pcset::kSaveFailedText);
  }
  // What stood in the result file's place is gone (a link's target is not the job's to delete).
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // The extension tells the two kinds of entry apart: one without an extension counts as a
    // leftover in the result file's place and fails the check.
    EXPECT_TRUE(entry.path().has_extension()) << entry.path();
  }
  std::filesystem::remove_all(folder);
}

// The double writes its result, signals that it did, and hangs; only then does the deadline stop
// it.
TEST_F(PcsetRunnerJobTest, ResultFileIsStillReadWhenTheScriptIsStoppedAtTheDeadline) {
  const std::filesystem::path signal =
      std::filesystem::temp_directory_path() / ("pcset_result_written_" + std::to_string(getpid()));
  // A file left by an earlier process with the same id would let the deadline pass before the
  // double had written anything.
  std::filesystem::remove(signal);
  RunLimits limits;
  // The lambda refers to the local path, which works because RunJob returns only after the run has
  // ended.
  limits.expired = tavo::test::pcset::ExpiresOnce([&] { return std::filesystem::exists(signal); });
  const auto job = RunJob(
      {"set-preferences", "do:result=CODE=STALE\n", "do:signal=" + signal.string(), "do:hang"},
      true, limits);
  // ExpiresOnce also gives up after its 60-second bound; this check tells that case from the
  // intended stop, since the checks below would then prove nothing about the result file.
  ASSERT_TRUE(std::filesystem::exists(signal)) << "the double never wrote its result";
  std::filesystem::remove(signal);
  // A stopped run reports finished as false and exit code 1, yet its result text is kept, so a
  // refusal written before the stop can still be read as stale.
  EXPECT_FALSE(job->finished);
  EXPECT_EQ(job->exitCode, 1);
  EXPECT_EQ(job->resultText, "CODE=STALE\n");
}

TEST_F(PcsetRunnerJobTest, StartedJobRunsOnItsOwnThreadAndLoadsTheModel) {
  const auto job = tavo_pcset::StartScriptJob(DoublePaths(), {"launcher-model"}, false);
  ASSERT_TRUE(WaitForJob(job));
  const std::lock_guard lock(job->mutex);
  ASSERT_TRUE(Succeeded(*job));
  const tavo_pcset::PanelModel model = tavo_pcset::ParseSettingsModel(job->output);
  EXPECT_TRUE(model.available);
  EXPECT_EQ(model.revision, "rev-3");
  EXPECT_EQ(job->resultText, "");
}

TEST_F(PcsetRunnerJobTest, JobThatCannotStartEndsAsAFailedRun) {
  tavo_pcset::PcSettingsPaths paths = DoublePaths();
  // Nothing exists at this path, so no child ever runs. The runner itself leaves the exit code
  // alone in that case; the 1 expected below is what the job's record holds.
  paths.python = "/nonexistent/python3";
  const auto job = tavo_pcset::StartScriptJob(paths, {"set-preferences"}, true);
  ASSERT_TRUE(WaitForJob(job));
  const std::lock_guard lock(job->mutex);
  EXPECT_FALSE(job->finished);
  EXPECT_EQ(job->exitCode, 1);
  EXPECT_EQ(job->output, "");
  EXPECT_EQ(job->resultText, "");
}

TEST_F(PcsetRunnerJobTest, JobOutlivesThePanelsReferenceAndFreesItself) {
  auto job = tavo_pcset::StartScriptJob(DoublePaths(), {"launcher-model"}, false);
  // WaitForJob cannot be used here, as it needs a shared reference and that would keep the record
  // alive. After the reset only the job's side can own it, so the watch expires once that side
  // lets go.
  const std::weak_ptr<ScriptJob> watch = job;
  job.reset();
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (!watch.expired() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(watch.expired());
}

TEST(PcsetResultFileTest, ValueOfTheFirstLineWithTheKey) {
  struct Case {
    const char* text;
    const char* key;
    const char* value;
  };
  // The key must start the line, match in case and be followed directly by "=", which is why "
  // CODE=", "code=" and "CODEX=" find nothing. The value runs to the end of the line less one
  // carriage return: "CODE=x\r\r\n" gives "x\r". Later equals signs belong to it, so "CODE=a=b"
  // gives "a=b".
  const Case cases[] = {
      {"CODE=STALE\n", "CODE", "STALE"},
      {"CODE=STALE\r\nX=1\r\n", "CODE", "STALE"},
      {"A=1\nCODE=first\nCODE=second\n", "CODE", "first"},
      {"CODE=  spaced \n", "CODE", "  spaced "},
      {"CODE=\n", "CODE", ""},
      {"code=STALE\n", "CODE", ""},
      {" CODE=STALE\n", "CODE", ""},
      {"CODEX=1\n", "CODE", ""},
      {"CODE=a=b", "CODE", "a=b"},
      {"CODE=x\r\r\n", "CODE", "x\r"},
      {"", "CODE", ""},
  };
  for (const Case& c : cases) {
    // PrintToString escapes control characters, so the line ends that set these cases apart stay
    // visible in a failure message.
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    // An empty value and a missing key both read as an empty string; a caller cannot tell them
    // apart.
    EXPECT_EQ(ReadResultValue(c.text, c.key), c.value);
  }
}

}  // namespace
