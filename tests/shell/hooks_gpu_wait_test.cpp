// The GPU wait throttle: free polls, sleeps, runs, the sleep log and the run records.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <support/guest_test.h>
#include <unistd.h>

#include <vdkruntime/platform/env.h>

#include "hooks/event_log.h"
#include "hooks/gpu_wait.h"
#include "hooks/performance_counter.h"
#include "hooks_test_support.h"

namespace {

namespace hooks = tavo::hooks;
using tavo::test::ScopedEnvironment;

// A fake performance counter that the test advances, and a fake sleep that advances it.
constexpr int64_t kStart = 1'000'000'000;
constexpr int64_t kPollGap = 1'000;       // 1 us between the polls of a run
constexpr int64_t kSleepTicks = 150'000;  // each sleep takes 150 us
constexpr int64_t kRunGap = 200'000;      // 0.2 ms
thread_local int64_t tls_now = kStart;
thread_local int tls_sleeps = 0;

int64_t FakeCounter() {
  return tls_now;
}
void FakeSleep() {
  ++tls_sleeps;
  tls_now += kSleepTicks;
}

class GpuWaitTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hooks::testing::ResetGpuWait();
    hooks::testing::SetPerformanceCounter(&FakeCounter);
    hooks::testing::SetGpuWaitSleep(&FakeSleep);
    tls_now = kStart;
    tls_sleeps = 0;
  }
  void TearDown() override {
    hooks::testing::SetPerformanceCounter(nullptr);
    hooks::testing::SetGpuWaitSleep(nullptr);
    hooks::testing::ResetGpuWait();
    GuestTest::TearDown();
  }

  // Polls `count` times, each kPollGap after the previous one; returns the sleeps taken.
  static int Polls(vdk::PPCContext& ctx, int count) {
    const int before = tls_sleeps;
    for (int i = 0; i < count; ++i) {
      tls_now += kPollGap;
      hooks::M11GpuWaitStep(ctx);
    }
    return tls_sleeps - before;
  }

  ScopedEnvironment environment_{{"TAVO_GPU_WAIT", std::nullopt}};
};

TEST_F(GpuWaitTest, TheFirst256PollsOfARunSpinAndTheRestSleep) {
  const tavo::test::ContextSnapshot before(ctx());
  std::vector<int> sleeping_polls;
  for (int poll = 1; poll <= 300; ++poll) {
    if (Polls(ctx(), 1) == 1) sleeping_polls.push_back(poll);
  }
  ASSERT_EQ(sleeping_polls.size(), 44u);
  EXPECT_EQ(sleeping_polls.front(), 257);
  EXPECT_EQ(sleeping_polls.back(), 300);
  EXPECT_TRUE(before.Matches(ctx())) << "the hook changes nothing in the context";
}

TEST_F(GpuWaitTest, APauseLongerThanTheGapStartsANewRun) {
  EXPECT_EQ(Polls(ctx(), 300), 44);
  tls_now += kRunGap - kPollGap;  // exactly 0.2 ms after the last poll: still the same run
  EXPECT_EQ(Polls(ctx(), 1), 1);
  tls_now += kRunGap;  // more than 0.2 ms: a new run, which spins again
  EXPECT_EQ(Polls(ctx(), 256), 0);
  EXPECT_EQ(Polls(ctx(), 1), 1);
}

TEST_F(GpuWaitTest, TheSleepCountIsLoggedAtPowersOfTwoAcrossThreads) {
  const tavo::test::CoreMessages log;
  EXPECT_EQ(Polls(ctx(), 300), 44);
  // Another thread has a run of its own (it spins first) but shares the process-wide count.
  std::thread([] {
    vdk::PPCContext other{};
    EXPECT_EQ(Polls(other, 256), 0);
    EXPECT_EQ(Polls(other, 44), 44);
  }).join();
  std::vector<std::string> expected;
  for (int sleeps = 1; sleeps <= 88; sleeps *= 2)
    expected.push_back(fmt::format("M11 gpu_wait mode=timed sleeps={}", sleeps));
  EXPECT_EQ(log.Messages("M11 gpu_wait"), expected);
}

// TAVO_GPU_WAIT is read once per process: each value gets a fresh process.
struct SpinCase {
  const char* name;
  std::optional<std::string> value;
  int sleeps;
};
void PrintTo(const SpinCase& c, std::ostream* os) {
  *os << c.name;
}

class GpuWaitSwitchTest : public GpuWaitTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(GpuWaitSwitchTest, OnlyTheExactValueSpinKeepsTheBusyWait) {
  const ScopedEnvironment variable{{"TAVO_GPU_WAIT", GetParam().value}};
  tavo::test::ExpectInFreshProcess(
      [this] {
        const int first = Polls(ctx(), 300);
        // Read at the first poll and kept: a later change does not count.
        vdk::platform::env::set("TAVO_GPU_WAIT", first == 0 ? "wait" : "spin");
        tls_now += 2 * kRunGap;
        const int second = Polls(ctx(), 300);
        return fmt::format("sleeps={},{}", first, second);
      },
      fmt::format("sleeps={0},{0}", GetParam().sleeps));
}

INSTANTIATE_TEST_SUITE_P(
    Values, GpuWaitSwitchTest,
    ::testing::Values(SpinCase{"Unset", std::nullopt, 44}, SpinCase{"Spin", "spin", 0},
                      SpinCase{"UpperCase", "SPIN", 44}, SpinCase{"TrailingSpace", "spin ", 44},
                      SpinCase{"Empty", "", 44}, SpinCase{"Other", "timed", 44}),
    [](const ::testing::TestParamInfo<SpinCase>& param_info) { return param_info.param.name; });

// The run records in the event file, written by a child process that then exits normally (its
// exit handlers flush the records still buffered).
TEST_F(GpuWaitTest, ARunThatSleptIsReportedWhenTheNextRunBegins) {
  using tavo::test::LittleEndianAt;
  const tavo::test::ScopedTempFolder folder;
  const std::filesystem::path events = folder.path() / "events.bin";
  const std::filesystem::path ids = folder.path() / "ids.txt";
  const ScopedEnvironment variables{{"TAVO_M24_EVENTS", events.string()}};
  tavo::test::ExpectInFreshProcess(
      [&] {
        std::ofstream(ids) << getpid() << ' ' << gettid();
        Polls(ctx(), 300);
        tls_now += kRunGap;
        Polls(ctx(), 1);  // a new run: the record of the old one is written
        tls_now += kRunGap;
        Polls(ctx(), 10);  // a run that did not sleep writes nothing
        tls_now += kRunGap;
        Polls(ctx(), 1);
        return std::string("done");
      },
      "done", tavo::test::ChildEnd::kExitHandlers);

  uint32_t pid = 0;
  uint32_t tid = 0;
  std::ifstream(ids) >> pid >> tid;
  ASSERT_NE(pid, 0u);
  const std::vector<uint8_t> bytes = tavo::test::FileBytes(events);
  ASSERT_EQ(bytes.size(), 2 * hooks::kEventRecordSize);
  // The file was opened by the first record, at the first poll of the second run.
  const int64_t run_length = 299 * kPollGap + 44 * kSleepTicks;
  const int64_t opened = kStart + kPollGap + run_length + kRunGap + kPollGap;
  EXPECT_EQ(LittleEndianAt(bytes, 0, 4), hooks::kEventFileOpened);
  EXPECT_EQ(LittleEndianAt(bytes, 4, 4), pid);
  EXPECT_EQ(LittleEndianAt(bytes, 8, 8), static_cast<uint64_t>(opened));
  EXPECT_EQ(LittleEndianAt(bytes, 16, 8), 1'000'000'000u) << "B and C hold the frequency";
  EXPECT_EQ(LittleEndianAt(bytes, 24, 4), hooks::kEventGpuWaitRun);
  EXPECT_EQ(LittleEndianAt(bytes, 28, 4), tid);
  EXPECT_EQ(LittleEndianAt(bytes, 32, 8), static_cast<uint64_t>(kStart + kPollGap));
  EXPECT_EQ(LittleEndianAt(bytes, 40, 4), static_cast<uint64_t>(run_length / 1000));
  EXPECT_EQ(LittleEndianAt(bytes, 44, 4), (44u << 16) | 150u);
}

TEST_F(GpuWaitTest, TheBusyWaitWritesNoEvents) {
  const tavo::test::ScopedTempFolder folder;
  const std::filesystem::path events = folder.path() / "events.bin";
  const ScopedEnvironment variables{{"TAVO_M24_EVENTS", events.string()},
                                    {"TAVO_GPU_WAIT", "spin"}};
  tavo::test::ExpectInFreshProcess(
      [&] {
        for (int run = 0; run < 3; ++run) {
          Polls(ctx(), 300);
          tls_now += 2 * kRunGap;
        }
        return fmt::format("sleeps={}", tls_sleeps);
      },
      "sleeps=0", tavo::test::ChildEnd::kExitHandlers);
  EXPECT_FALSE(std::filesystem::exists(events));
}

}  // namespace
