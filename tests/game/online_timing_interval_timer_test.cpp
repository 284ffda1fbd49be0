// The interval timer: a new timer is idle with its construction time and the initial text, arming
// stamps the time (re-arming restarts the interval), a reset clears start and text, and the
// deleting destructor releases text and object with their categories.
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/collections/interval_timer.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/strings/timing/wait_timer.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace collections = tavo::online::collections;
namespace strings = tavo::online::strings;

// Tests read the object's raw fields by offset from this fixed address: the table pointer at 0,
// the time-out at 4, a 64-bit start at 8, the mode at 16 and the text pointer at 20, which ends
// the 24 bytes.
constexpr uint32_t kTimer = 0x82600000;  // 24 bytes
constexpr uint32_t kTimeout = 4, kStart = 8, kMode = 16, kText = 20;

class OnlineTimingIntervalTimerTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    counter_.emplace();
  }
  // Runs after each test whatever it did, so every test must initialise kTimer first. The timer is
  // destroyed before the base teardown, while the fixture it lives in is still up.
  void TearDown() override {
    collections::IntervalTimerDestroy(kTimer);
    OnlineTest::TearDown();
  }
  // Made after the fixture's reset, which removes any installed counter.
  std::optional<DrivenCounter> counter_;
};

TEST_F(OnlineTimingIntervalTimerTest, ANewTimerIsIdleWithItsConstructionTimeAndText) {
  counter_->SetFrameworkTime(8'000);
  EXPECT_EQ(collections::IntervalTimerInit(kTimer), kTimer);
  EXPECT_EQ(ReadU32(kTimer), collections::IntervalTimerTable());
  EXPECT_EQ(ReadU32(kTimer + kTimeout), 0u);
  EXPECT_EQ(ReadU64(kTimer + kStart), 8'000u);
  EXPECT_EQ(ReadU32(kTimer + kMode), 0u);
  ASSERT_NE(ReadU32(kTimer + kText), 0u);
  EXPECT_EQ(ReadString(ReadU32(kTimer + kText)), collections::kIntervalTimerInitialText);
}

TEST_F(OnlineTimingIntervalTimerTest, ArmingStampsNowAndReArmingRestarts) {
  counter_->SetFrameworkTime(8'000);
  collections::IntervalTimerInit(kTimer);
  counter_->Advance(100);
  collections::IntervalTimerArm(kTimer, 250, 3);
  EXPECT_EQ(ReadU64(kTimer + kStart), 8'100u);
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kTimer + kTimeout)), 250);
  EXPECT_EQ(ReadU32(kTimer + kMode), 3u);
  EXPECT_EQ(ReadString(ReadU32(kTimer + kText)), "");
  // 200 of the 250 have passed, so the timer is not yet due. Arming again at 8'300 moves the
  // expiry from 8'350 to 8'550.
  counter_->Advance(200);
  EXPECT_FALSE(strings::IntervalDue(kTimer));
  collections::IntervalTimerArm(kTimer, 250, 1);
  EXPECT_EQ(ReadU64(kTimer + kStart), 8'300u);
  EXPECT_EQ(ReadU32(kTimer + kMode), 1u);
  // Lands on 8'550 exactly: an interval counts as due when the elapsed time equals the time-out,
  // not only when it exceeds it.
  counter_->Advance(250);
  EXPECT_TRUE(strings::IntervalDue(kTimer));  // the expiry test reads the same fields
}

TEST_F(OnlineTimingIntervalTimerTest, ResetLeavesStartZeroAndTheEmptyText) {
  counter_->SetFrameworkTime(8'000);
  collections::IntervalTimerInit(kTimer);
  // Time-out -1 and mode 2 are both non-zero, so the zeros read below can only come from the
  // reset.
  collections::IntervalTimerArm(kTimer, -1, 2);
  collections::IntervalTimerReset(kTimer);
  EXPECT_EQ(ReadU64(kTimer + kStart), 0u);
  EXPECT_EQ(ReadU32(kTimer + kMode), 0u);
  EXPECT_EQ(ReadU32(kTimer + kTimeout), 0u);
  EXPECT_EQ(ReadString(ReadU32(kTimer + kText)), "");
  // The second reset runs on a timer that is already cleared and must still leave a readable empty
  // text.
  collections::IntervalTimerResetAlt(kTimer);
  EXPECT_EQ(ReadString(ReadU32(kTimer + kText)), "");
}

TEST_F(OnlineTimingIntervalTimerTest, TheDeletingDestructorReleasesTextAndObject) {
  // Not used by this test itself; it gives TearDown a constructed timer to destroy.
  collections::IntervalTimerInit(kTimer);
  const uint32_t timer = core::FrameworkAllocate(24, core::AllocationCategory::kObject);
  ASSERT_NE(timer, 0u);
  collections::IntervalTimerInitAlt(timer);
  // Calls slot 0 through the object's own table; the argument 1 asks for the memory to be freed as
  // well. The returned address is only compared, since the object behind it is gone.
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, timer, 1u), timer);
}

}  // namespace
