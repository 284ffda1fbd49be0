// The game's presented frames in the program: with the shipping GPU plugin the window shows them;
// without a plugin the presents only count, and the run ends as usual.
#include <string>

#include <gtest/gtest.h>

#include "process/tavo_process.h"

namespace tavo::test {
namespace {

TavoResult RunPresentingTitle(bool with_plugin) {
  TavoRun run(TavoProgram::kTestTitle);
  WriteTestImage(
      run.data_folder() / "default.xex",
      {.exit_code = 3, .run_milliseconds = 1500, .action = TestImageAction::kPresentFrames});
  run.arguments = {"--game_data_root=" + run.data_folder().string()};
  if (with_plugin) run.arguments.push_back("--gpu_plugin=sdl_renderer");
  return run.Start();
}

TEST(FramePresentationProcess, ThePluginShowsTheFramesTheTitlePresents) {
  const TavoResult result = RunPresentingTitle(true);
  EXPECT_EQ(result.exit_code, 3) << result.output;
  EXPECT_TRUE(result.LogInOrder({"M2 runtime_initialized", "Showing game frames of 1280 x 720",
                                 "M2 guest_thread_exit", "Execution complete"}))
      << result.output;
  EXPECT_FALSE(result.LogHasLevel("error")) << result.output;
}

TEST(FramePresentationProcess, WithoutAPluginPresentsDoNoHarm) {
  const TavoResult result = RunPresentingTitle(false);
  EXPECT_EQ(result.exit_code, 3) << result.output;
  EXPECT_TRUE(
      result.LogInOrder({"M2 runtime_initialized", "M2 guest_thread_exit", "Execution complete"}))
      << result.output;
  EXPECT_FALSE(result.LogContains("Showing game frames")) << result.output;
  EXPECT_FALSE(result.LogHasLevel("error")) << result.output;
}

}  // namespace
}  // namespace tavo::test
