// The title's end as a process: when the guest main thread returns while other guest threads of
// the title still run (sleeping, blocked for good, busy in guest code), the run stops them and
// ends in order with the main thread's code, with no error line and no fault.
#include <string>

#include <gtest/gtest.h>

#include "process/tavo_process.h"
#include "process/test_title/test_image.h"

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

}  // namespace
}  // namespace tavo::test
