// A crash in the middle of the allocator and of the environment: the test title faults while its
// thread holds the C library's allocator lock and another thread holds the runtime environment's
// lock. The crash report must still be written and the process must end, with and without the
// message for the player.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/tavo_process.h"
#include "process/test_title/test_title.h"

namespace tavo::test {
namespace {

namespace fs = std::filesystem;

struct LockedCrashRow {
  const char* name;
  bool non_intrusive;
};

void PrintTo(const LockedCrashRow& row, std::ostream* out) {
  *out << row.name;
}

class TavoCrashUnderLocks : public ::testing::TestWithParam<LockedCrashRow> {};

TEST_P(TavoCrashUnderLocks, WritesTheReportAndEnds) {
  if (BuiltWithAddressSanitizer()) {
    GTEST_SKIP() << "the allocator whose lock the title holds is the C library's";
  }
  TavoRun run(TavoProgram::kTestTitle);
  WriteTestImage(run.data_folder() / "default.xex", {.action = TestImageAction::kCrashUnderLocks});
  run.arguments = {"--game_data_root=" + run.data_folder().string()};
  // One arena, so that the second thread's allocation waits for the lock the first one holds.
  run.environment["GLIBC_TUNABLES"] = "glibc.malloc.arena_max=1";
  if (!GetParam().non_intrusive) {
    run.environment["TAVO_NONINTRUSIVE"] = std::nullopt;
    run.environment["TAVO_DISCORD"] = "off";
  }
  const TavoResult result = run.Start();

  ASSERT_TRUE(fs::exists(run.working_folder() / kLocksHeldFile))
      << "the title did not get both locks held\n"
      << result.output;
  EXPECT_EQ(result.output.find("(timed out)"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("(signal 11)"), std::string::npos) << result.output;
  const std::vector<std::string> report = ReadLines(run.working_folder() / "tavo_crash.txt");
  ASSERT_GE(report.size(), 3u) << result.output;
  EXPECT_EQ(report[0], "tavo crash report");
  EXPECT_TRUE(report[2].starts_with("code=C0000005 ")) << report[2];
  EXPECT_EQ(report.back(), "minidump=tavo_crash.dmp written=1");
  EXPECT_GT(fs::file_size(run.working_folder() / "tavo_crash.dmp"), 0u);
  const bool message_shown =
      result.output.find("tavo stopped because of an unexpected error (code C0000005).") !=
      std::string::npos;
  EXPECT_EQ(message_shown, !GetParam().non_intrusive) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Runs, TavoCrashUnderLocks,
                         ::testing::Values(LockedCrashRow{"NonIntrusive", true},
                                           LockedCrashRow{"WithTheMessage", false}),
                         [](const ::testing::TestParamInfo<LockedCrashRow>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace tavo::test
