// The console entry routine's sequence: the launch command line kept for the whole start, the
// host-side and guest static initialisers run once in order, main's result returned, the
// exit-time list run after main (last added first), then the host-side teardown; a main routine
// or initialiser with no function, and a caller without a guest thread.
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>
#include <vdkruntime/crt/title_start.h>
#include <vdkruntime/kernel/launch_command_line.h>

#include "support/guest_test.h"

namespace {

using vdk::crt::RunTitleStart;
using vdk::crt::TitleStart;

// Every test builds a TitleStart with the fixture's Start, passes it to RunTitleStart and compares
// the order in which host functions wrote to one event vector. Those functions stand at guest
// addresses as initialisers, exit routines and main, and each initialiser adds its own exit
// routine with Atexit, so the exit list fills up during the run itself. The launch command line
// and the exit list outlive a single start, so TearDown resets both before the next test.
constexpr uint32_t kFirstInitialiser = 0x82807130;
constexpr uint32_t kSecondInitialiser = 0x82807168;
constexpr uint32_t kFirstExitRoutine = 0x82809A38;
constexpr uint32_t kSecondExitRoutine = 0x82809A48;
constexpr uint32_t kMain = 0x828064A0;
// SetUp registers nothing here, so this is a nonzero address without a function, tested beside
// plain 0.
constexpr uint32_t kNoFunction = 0x82807200;

// The host hooks are free functions and have no fixture to write to; they reach its vector through
// this pointer, which is set only between SetUp and TearDown.
std::vector<std::string>* g_events = nullptr;
void BuildHostObjects() {
  g_events->push_back("host build");
}
void TakeDownHostObjects() {
  g_events->push_back("host teardown");
}

class TitleStartTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(4);
    g_events = &events_;
    // Each initialiser hands its list's destructor to the exit-time list, as the image's do.
    RegisterRawDouble(kFirstInitialiser, [this](vdk::PPCContext&, uint8_t*) {
      events_.push_back("init 1");
      vdk::crt::Atexit(kFirstExitRoutine);
    });
    RegisterRawDouble(kSecondInitialiser, [this](vdk::PPCContext&, uint8_t*) {
      events_.push_back("init 2");
      vdk::crt::Atexit(kSecondExitRoutine);
    });
    RegisterRawDouble(kFirstExitRoutine,
                      [this](vdk::PPCContext&, uint8_t*) { events_.push_back("exit 1"); });
    RegisterRawDouble(kSecondExitRoutine,
                      [this](vdk::PPCContext&, uint8_t*) { events_.push_back("exit 2"); });
    RegisterDouble<int32_t()>(kMain, [this] {
      events_.push_back("main");
      // Main reads the line twice so that a test can compare the two addresses and tell one kept
      // copy from a copy per read.
      first_line_ = vdk::kernel::GetLaunchCommandLine();
      second_line_ = vdk::kernel::GetLaunchCommandLine();
      // The text is copied out while main runs, because the kept line is released when the start
      // ends and the address may not be read after that.
      if (first_line_ != 0) line_text_ = ReadString(first_line_);
      return main_result_;
    });
  }
  void TearDown() override {
    // The kept line goes back before heap checking stops. Running the exit list here drops entries
    // a failed test left behind, while the events they write to still exist.
    vdk::kernel::ReleaseLaunchCommandLine();
    vdk::kernel::SetLaunchCommandLine("");
    vdk::crt::RunExitList();
    g_events = nullptr;
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  TitleStart Start(const std::vector<uint32_t>& initialisers) {
    // The list is stored in the fixture so that it outlives the temporary a test passes in; a
    // second Start replaces it.
    initialisers_ = initialisers;
    return TitleStart{.initialisers = initialisers_,
                      .main = kMain,
                      .before_initialisers = &BuildHostObjects,
                      .after_exit_list = &TakeDownHostObjects};
  }

  std::vector<std::string> events_;
  std::vector<uint32_t> initialisers_;
  int32_t main_result_ = 0;
  uint32_t first_line_ = 0;
  uint32_t second_line_ = 0;
  std::string line_text_;
};

TEST_F(TitleStartTest, RunsInitialisersOnceInOrderThenMainThenTheExitList) {
  EXPECT_EQ(RunTitleStart(Start({kFirstInitialiser, kSecondInitialiser})), 0);
  // Initialiser 1 adds 0x82809A38 and initialiser 2 then adds 0x82809A48, so the exit list runs
  // 0x82809A48 first and "exit 2" comes before "exit 1".
  EXPECT_EQ(events_, (std::vector<std::string>{"host build", "init 1", "init 2", "main", "exit 2",
                                               "exit 1", "host teardown"}));
  EXPECT_EQ(vdk::crt::ExitListSize(), 0u);
}

class TitleStartResult : public TitleStartTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(TitleStartResult, MainsResultIsTheEntrysResult) {
  main_result_ = GetParam();
  EXPECT_EQ(RunTitleStart(Start({kFirstInitialiser})), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Results, TitleStartResult, ::testing::Values(0, -1, 7, 0x7FFFFFFF));

TEST_F(TitleStartTest, MainReadsTheKeptCommandLineEveryTime) {
  vdk::kernel::SetLaunchCommandLine("game:\\default.xex -level one");
  RunTitleStart(Start({}));
  ASSERT_NE(first_line_, 0u);
  EXPECT_EQ(first_line_, second_line_);  // one kept copy, not a copy per read
  EXPECT_EQ(line_text_, "game:\\default.xex -level one");
}

TEST_F(TitleStartTest, TheKeptCopyGoesBackToTheHeapAfterTheStart) {
  vdk::kernel::SetLaunchCommandLine("x");
  const uint32_t kept = vdk::kernel::KeepLaunchCommandLine();
  ASSERT_NE(kept, 0u);
  EXPECT_EQ(vdk::kernel::KeepLaunchCommandLine(), kept);
  vdk::kernel::ReleaseLaunchCommandLine();
  vdk::kernel::ReleaseLaunchCommandLine();  // nothing kept: nothing done
  // Releasing the kept copy does not clear the launch line, so the start keeps a new copy and main
  // still reads "x".
  RunTitleStart(Start({}));
  EXPECT_EQ(line_text_, "x");
  // Released at the end: a later read makes a copy of its own again.
  const uint32_t later = vdk::kernel::GetLaunchCommandLine();
  const uint32_t again = vdk::kernel::GetLaunchCommandLine();
  // With nothing kept, each read allocates, and the first copy is still held when the second is
  // made, so the addresses must differ.
  EXPECT_NE(later, again);
}

TEST_F(TitleStartTest, WithoutALaunchLineMainReadsZero) {
  RunTitleStart(Start({}));
  EXPECT_EQ(first_line_, 0u);
  EXPECT_EQ(second_line_, 0u);
}

TEST_F(TitleStartTest, AnInitialiserWithoutAFunctionIsSkipped) {
  // The gaps stand before and after a real initialiser: a skipped entry does not end the list.
  // "exit 1" is absent because only the first initialiser adds it.
  EXPECT_EQ(RunTitleStart(Start({kNoFunction, kSecondInitialiser, 0})), 0);
  EXPECT_EQ(events_,
            (std::vector<std::string>{"host build", "init 2", "main", "exit 2", "host teardown"}));
}

TEST_F(TitleStartTest, AMainWithoutAFunctionRunsNothing) {
  TitleStart start = Start({kFirstInitialiser});
  start.main = kNoFunction;
  EXPECT_EQ(RunTitleStart(start), vdk::crt::kTitleStartNoMain);
  start.main = 0;
  EXPECT_EQ(RunTitleStart(start), vdk::crt::kTitleStartNoMain);
  // Not even "host build" was recorded, so main is checked before the first hook runs.
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(vdk::crt::ExitListSize(), 0u);
}

TEST_F(TitleStartTest, WithoutHostHooksOnlyTheGuestSequenceRuns) {
  TitleStart start = Start({kFirstInitialiser});
  start.before_initialisers = nullptr;
  start.after_exit_list = nullptr;
  EXPECT_EQ(RunTitleStart(start), 0);
  EXPECT_EQ(events_, (std::vector<std::string>{"init 1", "main", "exit 1"}));
}

TEST_F(TitleStartTest, AHostThreadWithoutAGuestThreadRunsNothing) {
  const TitleStart start = Start({kFirstInitialiser});
  int32_t result = 0;
  std::thread host([&] { result = RunTitleStart(start); });
  // The join comes before result and the events are read, so the two threads never touch them at
  // once.
  host.join();
  EXPECT_EQ(result, vdk::crt::kTitleStartNoMain);
  EXPECT_TRUE(events_.empty());
}

}  // namespace
