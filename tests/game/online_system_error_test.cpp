// The calling thread's last system error and selected instance: per-thread values, the reset,
// the multi-instance switch, the per-instance readers of the current instance, and the framework
// steps that report a system error (an expired wait, the pausable stopwatch's wrong states).
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_clock_fixture.h"
#include "game/online_fixture.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/global_registry.h"
#include "online/foundation/results/texts.h"
#include "online/serialisation/serialisation_api.h"
#include "online/strings/instances/per_instance_variables.h"
#include "online/strings/timing/wait_timer.h"

namespace {

namespace fw = tavo::online::foundation;
namespace ser = tavo::online::serialisation;
namespace str = tavo::online::strings;

constexpr uint32_t kVariable = 0x82600000;  // a PerInstanceU16 (16 bytes)
constexpr uint32_t kInitial = 0x82600040;
constexpr uint32_t kTimer = 0x82600100;  // a WaitTimer (40 bytes)
constexpr uint32_t kTimes = 0x82600200;  // start time, resumed at, accumulated, state
constexpr uint32_t kTimerOnTimeout = 4;

// What another thread reads: its code, detail and instance.
struct Seen {
  uint32_t code = 0xFFFFFFFF, detail = 0xFFFFFFFF, instance = 0xFFFFFFFF;
};

template <typename Work>
Seen OnAnotherThread(Work work) {
  Seen seen;
  std::thread thread([&] {
    vdk::runtime::GuestThreadScope guest;  // a framework thread can run guest code
    work();
    seen = {ser::GetLastSystemError(), ser::GetLastSystemErrorDetail(), ser::GetCurrentInstance()};
  });
  thread.join();
  return seen;
}

class SystemErrorTest : public OnlineTest {
 protected:
  void TearDown() override {
    fw::ReleaseAllInstances();
    OnlineTest::TearDown();
  }
};

TEST_F(SystemErrorTest, ReportsAreKeptPerThreadUntilTheNextReportOrClear) {
  EXPECT_EQ(ser::GetLastSystemError(), 0u);  // never reported
  EXPECT_EQ(ser::GetLastSystemErrorDetail(), 0u);
  ser::ReportSystemError(0xE0000002, 1450);
  EXPECT_EQ(ser::GetLastSystemError(), 0xE0000002u);
  EXPECT_EQ(ser::GetLastSystemErrorDetail(), 1450u);

  // Another thread starts from 0 and its reports stay its own.
  const Seen fresh = OnAnotherThread([] {});
  EXPECT_EQ(fresh.code, 0u);
  EXPECT_EQ(fresh.detail, 0u);
  const Seen other = OnAnotherThread([] { ser::ReportSystemError(0xE000000F, 7); });
  EXPECT_EQ(other.code, 0xE000000Fu);
  EXPECT_EQ(other.detail, 7u);
  EXPECT_EQ(ser::GetLastSystemError(), 0xE0000002u);
  EXPECT_EQ(ser::GetLastSystemErrorDetail(), 1450u);

  // The same report twice leaves the same values; a clear brings both back to 0.
  ser::ReportSystemError(0xE0000019, 0);
  ser::ReportSystemError(0xE0000019, 0);
  EXPECT_EQ(ser::GetLastSystemError(), 0xE0000019u);
  EXPECT_EQ(ser::GetLastSystemErrorDetail(), 0u);
  ser::ClearSystemError();
  EXPECT_EQ(ser::GetLastSystemError(), 0u);
  EXPECT_EQ(ser::GetLastSystemErrorDetail(), 0u);

  // Printing reads the code and changes nothing.
  fw::RegisterSystemResultTexts();
  ser::ReportSystemError(0xE000000C, 3);
  ser::PrintLastSystemError();
  EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Cu);
  EXPECT_EQ(ser::GetLastSystemErrorDetail(), 3u);
  fw::UnregisterSystemResultTexts();
}

TEST_F(SystemErrorTest, AFrameworkResetForgetsEveryThreadsValues) {
  str::SetMultiInstanceMode(1);
  ser::ReportSystemError(0xE0000003, 9);
  ser::SelectInstanceIfMulti(2);
  fw::ResetFrameworkState();
  EXPECT_EQ(ser::GetLastSystemError(), 0u);
  EXPECT_EQ(ser::GetLastSystemErrorDetail(), 0u);
  str::SetMultiInstanceMode(1);  // the reset cleared the switch too
  EXPECT_EQ(ser::GetCurrentInstance(), 0u);
}

TEST_F(SystemErrorTest, InstancesAreSelectedPerThreadOnlyWithTheMultiInstanceSwitch) {
  // Switch clear: nothing is selected, and the explicit store is refused with a report.
  ser::SelectInstanceIfMulti(3);
  EXPECT_EQ(ser::GetCurrentInstance(), 0u);
  EXPECT_EQ(ser::GetLastSystemError(), 0u);  // the wrapper never reaches the refusal
  EXPECT_FALSE(ser::SetCurrentInstance(3));
  EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Eu);
  EXPECT_EQ(ser::GetLastSystemErrorDetail(), 0u);
  ser::ClearSystemError();

  str::SetMultiInstanceMode(1);
  EXPECT_EQ(ser::GetCurrentInstance(), 0u);  // never selected
  ser::SelectInstanceIfMulti(2);
  EXPECT_EQ(ser::GetCurrentInstance(), 2u);
  EXPECT_TRUE(ser::SetCurrentInstance(1));
  EXPECT_EQ(ser::GetCurrentInstance(), 1u);
  EXPECT_EQ(OnAnotherThread([] {}).instance, 0u);
  EXPECT_EQ(OnAnotherThread([] { ser::SelectInstanceIfMulti(4); }).instance, 4u);
  EXPECT_EQ(ser::GetCurrentInstance(), 1u);
  EXPECT_EQ(ser::GetLastSystemError(), 0u);

  // Cleared again, the switch hides the selection; set again, it shows it.
  str::SetMultiInstanceMode(0);
  EXPECT_EQ(ser::GetCurrentInstance(), 0u);
  str::SetMultiInstanceMode(1);
  EXPECT_EQ(ser::GetCurrentInstance(), 1u);
}

TEST_F(SystemErrorTest, PerInstanceReadersUseTheCallingThreadsInstance) {
  fw::SetGlobalRegistryInstanceCount(3);
  PlantU16(kInitial, 7);
  str::PerInstanceU16Init(kVariable, kInitial);
  const uint32_t values = ReadU32(kVariable + 8);
  ASSERT_NE(values, 0u);
  PlantU16(values + 4, 9);        // instance 2's element
  PlantU16(kVariable + 12, 5);    // current
  ser::SelectInstanceIfMulti(2);  // switch clear: no selection
  EXPECT_EQ(ser::GetPerInstanceU16(kVariable), 5u);
  str::SetMultiInstanceMode(1);
  EXPECT_EQ(ser::GetPerInstanceU16(kVariable), 5u);  // instance 0
  ser::SelectInstanceIfMulti(2);
  EXPECT_EQ(ser::GetPerInstanceU16(kVariable), 9u);
  uint32_t other = 0;
  EXPECT_EQ(OnAnotherThread([&] { other = ser::GetPerInstanceU16(kVariable); }).instance, 0u);
  EXPECT_EQ(other, 5u);  // that thread works for instance 0
}

class SystemErrorTimingTest : public OnlineClockTest {
 protected:
  void PlantTimes(uint64_t start, uint64_t resumed_at, uint32_t accumulated, uint32_t state) {
    PlantU64(kTimes, start);
    PlantU64(kTimes + 8, resumed_at);
    PlantU32(kTimes + 16, accumulated);
    PlantU32(kTimes + 20, state);
  }
};

TEST_F(SystemErrorTimingTest, AnExpiredWaitThatStopsReportsItAndOneThatGoesOnDoesNot) {
  for (const uint16_t on_timeout : {uint16_t{1}, uint16_t{2}}) {
    SCOPED_TRACE(on_timeout);
    ser::ClearSystemError();
    const uint64_t start = 10000u * on_timeout;  // the framework time only moves on
    SetTime(start);
    str::WaitTimerInit(kTimer, 1, 100);
    PlantU16(kTimer + kTimerOnTimeout, on_timeout);
    SetTime(start + 100);  // at the time-out: not expired
    EXPECT_TRUE(str::WaitTimerStep(kTimer));
    EXPECT_EQ(ser::GetLastSystemError(), 0u);
    SetTime(start + 101);
    EXPECT_EQ(str::WaitTimerStep(kTimer), on_timeout == 1);
    EXPECT_EQ(ser::GetLastSystemError(), on_timeout == 2 ? 0xE000000Cu : 0u);
    EXPECT_EQ(ser::GetLastSystemErrorDetail(), 0u);
  }
}

TEST_F(SystemErrorTimingTest, PausableStopwatchStepsFollowItsState) {
  SetTime(1000);
  PlantTimes(1000, 0, 0, 0);  // running since 1000
  SetTime(1500);
  EXPECT_EQ(ser::PausableStopwatchPause(kTimes), 500);
  EXPECT_EQ(ReadU32(kTimes + 20), 1u);
  EXPECT_EQ(ReadU32(kTimes + 16), 500u);
  EXPECT_EQ(ser::GetLastSystemError(), 0u);

  // Paused: pausing, stopping and restarting are refused; resuming runs again from now.
  SetTime(4000);
  EXPECT_EQ(ser::PausableStopwatchPause(kTimes), -1);
  EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Eu);
  ser::ClearSystemError();
  EXPECT_EQ(ser::PausableStopwatchStop(kTimes), -1);
  EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Eu);
  ser::ClearSystemError();
  EXPECT_FALSE(ser::PausableStopwatchRestart(kTimes));
  EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Eu);
  ser::ClearSystemError();
  EXPECT_EQ(ReadU32(kTimes + 20), 1u);
  EXPECT_EQ(ReadU32(kTimes + 16), 500u);
  EXPECT_TRUE(ser::PausableStopwatchResume(kTimes));
  EXPECT_EQ(ReadU64(kTimes + 8), 3000u);  // now - start
  EXPECT_EQ(ReadU32(kTimes + 20), 0u);

  // Running: resuming is refused; stopping at 4200 gives 500 + 200.
  EXPECT_FALSE(ser::PausableStopwatchResume(kTimes));
  EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Eu);
  ser::ClearSystemError();
  SetTime(4200);
  EXPECT_EQ(ser::PausableStopwatchStop(kTimes), 700);
  EXPECT_EQ(ReadU32(kTimes + 20), 2u);

  // Stopped: resuming is refused; restarting clears the accumulated time.
  EXPECT_FALSE(ser::PausableStopwatchResume(kTimes));
  EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Eu);
  ser::ClearSystemError();
  SetTime(5000);
  EXPECT_TRUE(ser::PausableStopwatchRestart(kTimes));
  EXPECT_EQ(ReadU32(kTimes + 16), 0u);
  EXPECT_EQ(ReadU64(kTimes + 8), 4000u);
  EXPECT_EQ(ReadU32(kTimes + 20), 0u);
  SetTime(5050);
  EXPECT_EQ(str::PausableStopwatchElapsed(kTimes), 50u);
  EXPECT_EQ(ser::GetLastSystemError(), 0u);
}

}  // namespace
