// The launch command line: the host's text read back as a bounded zero-terminated guest string
// in the process heap; 0 when unset or without a heap.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/launch_command_line.h>

#include "support/guest_test.h"

namespace {

class LaunchCommandLineTest : public GuestTest {
 protected:
  void TearDown() override {
    vdk::kernel::SetLaunchCommandLine("");
    StopCheckingHeaps();
    GuestTest::TearDown();
  }
};

TEST_F(LaunchCommandLineTest, UnsetOrWithoutHeapGivesZero) {
  EXPECT_EQ(vdk::kernel::GetLaunchCommandLine(), 0u);  // no heap yet
  vdk::kernel::SetLaunchCommandLine("game.xex -x");
  EXPECT_EQ(vdk::kernel::GetLaunchCommandLine(), 0u);
  StartCheckingHeaps(4);
  vdk::kernel::SetLaunchCommandLine("");
  EXPECT_EQ(vdk::kernel::GetLaunchCommandLine(), 0u);
}

TEST_F(LaunchCommandLineTest, TextReadBackAsGuestString) {
  StartCheckingHeaps(4);
  vdk::kernel::SetLaunchCommandLine("game.xex -level forest");
  EXPECT_EQ(vdk::kernel::LaunchCommandLineText(), "game.xex -level forest");
  const uint32_t line = vdk::kernel::GetLaunchCommandLine();
  ASSERT_NE(line, 0u);
  EXPECT_EQ(ReadString(line), "game.xex -level forest");
}

TEST_F(LaunchCommandLineTest, LongTextIsCutAtTheBound) {
  StartCheckingHeaps(4);
  vdk::kernel::SetLaunchCommandLine(std::string(3000, 'a'));
  const uint32_t line = vdk::kernel::GetLaunchCommandLine();
  ASSERT_NE(line, 0u);
  EXPECT_EQ(ReadString(line, 5000), std::string(vdk::kernel::kLaunchCommandLineBytes - 1, 'a'));
}

}  // namespace
