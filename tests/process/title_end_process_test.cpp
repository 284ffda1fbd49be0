// The title's end as a process: when the guest main thread returns while other guest threads of
// the title still run (sleeping, blocked for good, busy in guest code), the run stops them and
// ends in order with the main thread's code, with no error line and no fault. The game's own
// quit (tavo on generated data) and a run ended from outside mid-level end the same way.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/game_data/game_data_layout.h"
#include "process/tavo_process.h"
#include "process/test_title/test_image.h"
#include "support/child_process.h"

namespace tavo::test {
namespace {

class TitleEndWithThreads : public ::testing::TestWithParam<uint32_t> {};

TEST_P(TitleEndWithThreads, StopsTheThreadsAndExitsCleanlyWithTheMainThreadsCode) {
  const uint32_t guest_code = GetParam();
  TavoRun run(TavoProgram::kTestTitle);
  WriteTestImage(run.data_folder() / "default.xex",
                 {.exit_code = guest_code, .action = TestImageAction::kLeaveThreadsRunning});
  run.arguments = {"--game_data_root=" + run.data_folder().string()};
  // The heaps are checked at the end: the stopped threads must not disturb the check.
  run.arguments.push_back("--guest_heap_checking=true");
  const TavoResult result = run.Start();

  EXPECT_EQ(result.exit_code, static_cast<int>(guest_code)) << result.output;
  EXPECT_TRUE(result.LogInOrder({"M2 launch_prepared", "M2 guest_thread_exit", "Execution complete"}))
      << result.output;
  EXPECT_FALSE(result.LogContains("torn down while guest threads still run")) << result.output;
  EXPECT_FALSE(result.LogContains("reached no safe point")) << result.output;
  EXPECT_FALSE(result.LogHasLevel("error")) << result.output;
  EXPECT_FALSE(result.LogHasLevel("critical")) << result.output;
  EXPECT_TRUE(result.LogContains("TAVO heap_check heap=heap reports=0")) << result.output;
}

INSTANTIATE_TEST_SUITE_P(ExitCodes, TitleEndWithThreads, ::testing::Values(0u, 7u));

// tavo on freshly generated data, with the launch options and guard seconds.
TavoResult RunGame(const std::string& launch_options, const char* guard_seconds) {
  TavoRun title(TavoProgram::kGame);
  ChildOptions generate;
  generate.arguments = {title.data_folder().string()};
  generate.time_limit = std::chrono::seconds(30);
  const ChildResult generated = RunChild(
      std::filesystem::path(TAVO_PROCESS_HOST_DIR) / "tavo_make_game_data", generate);
  EXPECT_EQ(generated.exit_code, 0) << generated.output;
  title.arguments = {"--game_data_root=" + title.data_folder().string(),
                     "--launch_line=" + std::string(game_data::kLaunchLine) + launch_options,
                     "--guest_heap_checking=true"};
  title.environment["TAVO_TEST_SECONDS"] = guard_seconds;
  title.environment["SDL_VIDEODRIVER"] = "dummy";
  title.environment["SDL_AUDIODRIVER"] = "dummy";
  title.environment["TAVO_NONINTRUSIVE"] = "1";
  return title.Start();
}

void ExpectNoTitleEndFault(const TavoResult& result) {
  EXPECT_FALSE(result.LogContains("torn down while guest threads still run")) << result.output;
  EXPECT_FALSE(result.LogContains("reached no safe point")) << result.output;
  EXPECT_TRUE(result.LogContains("TAVO heap_check heap=heap reports=0")) << result.output;
  EXPECT_TRUE(result.LogContains("TAVO heap_check heap=physical heap reports=0")) << result.output;
}

// Launch option D (the image's text "-optionD") makes the front-end start end the game: the quit
// path runs at once (mode 2, the unload, the world's and the renderer's tear-down, main returns
// 0) while the loading-frame thread and the sound mixer thread still run.
TEST(TitleEnd, TheGamesQuitEndsItsRunningThreadsAndExitsWithZero) {
  const TavoResult result = RunGame(" -optionD", "30");
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_TRUE(result.LogInOrder({"TAVO engine_mode from=3 to=2", "Title start: main returned 0",
                                 "M2 guest_thread_exit", "Execution complete"}))
      << result.output;
  ExpectNoTitleEndFault(result);
}

// The guard ends the run from outside (the window-close road) while a level runs: the main thread
// is stopped with the others before the exit report.
TEST(TitleEnd, ARunEndedFromOutsideStopsEveryThreadBeforeItsReport) {
  const TavoResult result = RunGame("", "3");
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_TRUE(result.LogInOrder({"Window closing, shutting down...",
                                 "Title terminated; hard-exiting process.",
                                 "TAVO heap_check heap=heap"}))
      << result.output;
  ExpectNoTitleEndFault(result);
}

}  // namespace
}  // namespace tavo::test
