// The switches of scripted runs on the real program: the checking heaps' report at exit and a
// malformed pad schedule refused before anything is pressed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/tavo_process.h"

namespace tavo::test {
namespace {

namespace fs = std::filesystem;

// Returns a whole argument list, so assigning it replaces any arguments set earlier.
std::vector<std::string> DataRootArgument(const fs::path& data) {
  return {"--game_data_root=" + data.string()};
}

TEST(TavoRunSwitches, ACleanCheckingRunReportsItsHeapsAndKeepsTheGuestsExitCode) {
  TavoRun run(TavoProgram::kTestTitle);
  WriteTestImage(run.data_folder() / "default.xex", {.exit_code = 0});
  run.arguments = DataRootArgument(run.data_folder());
  run.environment["VDK_FLAG_GUEST_HEAP_CHECKING"] = "true";
  const TavoResult result = run.Start();

  EXPECT_EQ(result.exit_code, 0) << result.output;
  // Both heaps must report, after the title's end. The first text cannot match the physical heap's
  // line, which has "heap=physical" where it needs "heap=heap".
  EXPECT_TRUE(result.LogInOrder({"Execution complete", "TAVO heap_check heap=heap reports=0",
                                 "TAVO heap_check heap=physical heap reports=0"}))
      << result.output;
  EXPECT_FALSE(result.LogContains("TAVO heap_report")) << result.output;
}

TEST(TavoRunSwitches, ABoundedCheckingRunReportsItsHeapsAtTheWindowsClose) {
  TavoRun run(TavoProgram::kTestTitle);
  // The image would run for a minute and return 4, but TAVO_TEST_SECONDS closes the window after
  // one second. Exit code 0 below therefore shows that the close ended the run, not the guest.
  WriteTestImage(run.data_folder() / "default.xex", {.exit_code = 4, .run_milliseconds = 60000});
  run.arguments = DataRootArgument(run.data_folder());
  run.environment["TAVO_TEST_SECONDS"] = "1";
  run.environment["VDK_FLAG_GUEST_HEAP_CHECKING"] = "true";
  const TavoResult result = run.Start();

  EXPECT_EQ(result.exit_code, 0) << result.output;
  // The heap lines are expected after the hard-exit message, so the report must still be written
  // on this path, where the guest's main thread does not finish by itself.
  EXPECT_TRUE(result.LogInOrder({"Title terminated; hard-exiting process.",
                                 "TAVO heap_check heap=heap reports=0",
                                 "TAVO heap_check heap=physical heap reports=0"}))
      << result.output;
}

TEST(TavoRunSwitches, WithoutTheSettingNoHeapIsChecked) {
  TavoRun run(TavoProgram::kTestTitle);
  WriteTestImage(run.data_folder() / "default.xex", {.exit_code = 0});
  run.arguments = DataRootArgument(run.data_folder());
  const TavoResult result = run.Start();

  EXPECT_EQ(result.exit_code, 0) << result.output;
  // Relies on the checking being off by default, as this run leaves the flag's variable alone.
  EXPECT_FALSE(result.LogContains("TAVO heap_check")) << result.output;
}

TEST(TavoRunSwitches, AMalformedPadScheduleIsRefusedAndPressesNothing) {
  TavoRun run(TavoProgram::kTestTitle);
  WriteTestImage(run.data_folder() / "default.xex", {.exit_code = 3});
  run.arguments = DataRootArgument(run.data_folder());
  // Frames may not go backwards: entry 2 asks for frame 20 after entry 1 asked for 30. Entries are
  // counted from one in the message.
  run.environment["TAVO_INPUT_SCHEDULE"] = "30:a,20:b";
  const TavoResult result = run.Start();

  // The guest's own code comes back, so a refused schedule does not stop the title from running.
  EXPECT_EQ(result.exit_code, 3) << result.output;
  EXPECT_TRUE(result.LogHasLine(
      "error", "TAVO pad_schedule rejected: entry 2 \"20:b\": frame before the previous entry's"))
      << result.output;
  // Entry 1 is valid alone, yet nothing is installed: one bad entry refuses the whole schedule.
  EXPECT_FALSE(result.LogContains("TAVO pad_schedule presses=")) << result.output;
  EXPECT_FALSE(result.LogContains("M5 schedule")) << result.output;  // not taken for a file
}

TEST(TavoRunSwitches, AWellFormedPadScheduleIsInstalled) {
  TavoRun run(TavoProgram::kTestTitle);
  WriteTestImage(run.data_folder() / "default.xex", {.exit_code = 0});
  run.arguments = DataRootArgument(run.data_folder());
  // Frame 5 comes before frame 9, so both entries are accepted and counted as presses=2.
  run.environment["TAVO_INPUT_SCHEDULE"] = "5:a,9:start";
  const TavoResult result = run.Start();

  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_TRUE(result.LogContains("TAVO pad_schedule presses=2 user=0")) << result.output;
}

}  // namespace
}  // namespace tavo::test
