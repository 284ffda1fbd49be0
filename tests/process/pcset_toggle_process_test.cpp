// The PC settings panel's toggle test in the test title: TAVO_PCSET_TEST opens and closes the
// panel on its schedule in a non-intrusive run with the overlays' GPU plugin, and is ignored in
// any other run.
#include <string>

#include <gtest/gtest.h>

#include "process/tavo_process.h"

namespace tavo::test {
namespace {

// The image goes into the run's own data folder, which is deleted when this function returns. The
// returned result stays usable because Start() has already read the output and the log into it.
TavoResult RunWithSchedule(const char* schedule, uint32_t run_milliseconds, bool non_intrusive) {
  TavoRun run(TavoProgram::kTestTitle);
  WriteTestImage(run.data_folder() / "default.xex", {.run_milliseconds = run_milliseconds});
  run.arguments = {"--game_data_root=" + run.data_folder().string(), "--gpu_plugin=sdl_renderer"};
  run.environment["TAVO_PCSET_TEST"] = schedule;
  if (!non_intrusive) {
    // TavoRun's constructor has already set TAVO_NONINTRUSIVE to 1, so a normal run must override
    // that entry here; left alone, both kinds of run would be non-intrusive.
    run.environment["TAVO_NONINTRUSIVE"] = std::nullopt;
    run.environment["TAVO_DISCORD"] = "off";
  }
  return run.Start();
}

TEST(PcsetToggleProcess, TheScheduleOpensAndClosesThePanel) {
  // Two entries make two toggles: the first opens the panel, the second closes it. The image runs
  // for 4000 ms so that both happen before the guest thread exits.
  const TavoResult result = RunWithSchedule("1,2", 4000, true);
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_TRUE(result.LogInOrder({"TAVO discord policy=suppressed", "TAVO pcset test toggles=2",
                                 "TAVO pcset source=test", "TAVO pcset open persistence=none",
                                 "TAVO pcset close", "M2 guest_thread_exit", "Execution complete"}))
      << result.output;
  EXPECT_FALSE(result.LogHasLevel("error")) << result.output;
}

TEST(PcsetToggleProcess, APanelStillOpenAtTheEndIsTornDownWithoutClosing) {
  const TavoResult result = RunWithSchedule("0", 2000, true);
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_TRUE(result.LogInOrder({"TAVO pcset test toggles=1", "TAVO pcset source=test",
                                 "TAVO pcset open persistence=none", "Execution complete"}))
      << result.output;
  // One entry is a single toggle, so only the teardown could log a close.
  EXPECT_FALSE(result.LogContains("TAVO pcset close")) << result.output;
}

TEST(PcsetToggleProcess, WithoutNonIntrusiveModeTheScheduleIsIgnored) {
  const TavoResult result = RunWithSchedule("0", 1500, false);
  EXPECT_EQ(result.exit_code, 0) << result.output;
  // Shows that the run logged through to its end, so the missing lines below are not just an empty
  // log.
  EXPECT_TRUE(result.LogContains("Execution complete")) << result.output;
  EXPECT_FALSE(result.LogContains("TAVO pcset test")) << result.output;
  EXPECT_FALSE(result.LogContains("TAVO pcset source=")) << result.output;
}

}  // namespace
}  // namespace tavo::test
