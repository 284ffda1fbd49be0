// The game's start as the executable's entry routine runs it: the static initialisers at
// 0x828069C8, 0x82806BD0, 0x82806DF0, 0x82807130 and 0x82807168 once, in that order, then the
// main routine at 0x828064A0, which reads the launch command line; main's result is the start's
// result.
#include "app/title_start.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>
#include <vdkruntime/crt/title_start.h>
#include <vdkruntime/kernel/launch_command_line.h>

#include "support/guest_test.h"

namespace {

constexpr uint32_t kInitialisers[] = {0x828069C8, 0x82806BD0, 0x82806DF0, 0x82807130, 0x82807168};

class GameTitleStartTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(4);
    for (const uint32_t initialiser : kInitialisers) {
      RegisterRawDouble(initialiser, [this, initialiser](vdk::PPCContext&, uint8_t*) {
        order_.push_back(initialiser);
      });
    }
    RegisterDouble<int32_t()>(0x828064A0, [this] {
      order_.push_back(0x828064A0);
      const uint32_t line = vdk::kernel::GetLaunchCommandLine();
      line_ = line != 0 ? ReadString(line) : "";
      return result_;
    });
  }
  void TearDown() override {
    vdk::kernel::ReleaseLaunchCommandLine();
    vdk::kernel::SetLaunchCommandLine("");
    vdk::crt::RunExitList();
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  std::vector<uint32_t> order_;
  std::string line_;
  int32_t result_ = 0;
};

TEST_F(GameTitleStartTest, InitialisersOnceInOrderThenGameMain) {
  vdk::kernel::SetLaunchCommandLine("default.xex level1");
  EXPECT_EQ(vdk::crt::RunTitleStart(tavo::GameTitleStart()), 0);
  EXPECT_EQ(order_, (std::vector<uint32_t>{0x828069C8, 0x82806BD0, 0x82806DF0, 0x82807130,
                                           0x82807168, 0x828064A0}));
  EXPECT_EQ(line_, "default.xex level1");
}

TEST_F(GameTitleStartTest, GameMainsFailureIsTheResult) {
  result_ = -1;  // the display set-up failed
  EXPECT_EQ(vdk::crt::RunTitleStart(tavo::GameTitleStart()), -1);
}

TEST_F(GameTitleStartTest, TheStartNamesNoHostSideSteps) {
  const vdk::crt::TitleStart start = tavo::GameTitleStart();
  EXPECT_EQ(start.main, 0x828064A0u);
  EXPECT_EQ(start.before_initialisers, nullptr);
  EXPECT_EQ(start.after_exit_list, nullptr);
}

}  // namespace
