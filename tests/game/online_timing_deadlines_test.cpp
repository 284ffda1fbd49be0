// Deadlines and time stamps on the framework clock: waiting times of deadlines (0 and -1 meaning
// none), the object forms, expiry and reached tests, the start record and the time since start,
// and the precise time stamp.
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/timing/wait_timer.h"

namespace {

namespace strings = tavo::online::strings;

constexpr uint32_t kCell = 0x82600000;    // a u64
constexpr uint32_t kStamp = 0x82600010;   // 16 bytes
constexpr uint32_t kObject = 0x82600040;  // an object the member forms do not read

class OnlineTimingDeadlineTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    counter_.emplace();
  }
  // Made after the fixture's reset, which removes any installed counter.
  std::optional<DrivenCounter> counter_;
};

TEST_F(OnlineTimingDeadlineTest, WaitingTimesOfDeadlines) {
  counter_->SetFrameworkTime(10'000);
  EXPECT_EQ(strings::TimeUntilDeadline(0), 0xFFFFFFFFu);
  EXPECT_EQ(strings::TimeUntilDeadline(10'000), 0u);
  EXPECT_EQ(strings::TimeUntilDeadline(9'000), 0u);
  EXPECT_EQ(strings::TimeUntilDeadline(11'500), 1500u);
  EXPECT_EQ(strings::TimeUntilDeadlineMember(kObject, 11'500), 1500u);
  EXPECT_EQ(strings::TimeUntilDeadlineMember(kObject, 0), 0xFFFFFFFFu);
}

TEST_F(OnlineTimingDeadlineTest, TimeoutsOfMinusOneAndZero) {
  counter_->SetFrameworkTime(5'000);
  strings::MakeDeadline(kCell, -1);
  EXPECT_EQ(ReadU64(kCell), 0u);
  EXPECT_EQ(strings::TimeUntilDeadline(ReadU64(kCell)), 0xFFFFFFFFu);
  EXPECT_FALSE(strings::DeadlineReached(kObject, ReadU64(kCell)));
  // A time-out of 0 is a deadline of now: reached at once.
  strings::MakeDeadline(kCell, 0);
  EXPECT_EQ(ReadU64(kCell), 5'000u);
  EXPECT_EQ(strings::TimeUntilDeadline(ReadU64(kCell)), 0u);
  EXPECT_TRUE(strings::DeadlineReached(kObject, ReadU64(kCell)));
}

TEST_F(OnlineTimingDeadlineTest, DeadlineReachedOnlyForASetPassedDeadline) {
  counter_->SetFrameworkTime(20'000);
  EXPECT_FALSE(strings::DeadlineReached(kObject, 0));
  EXPECT_FALSE(strings::DeadlineReached(kObject, 21'500));
  EXPECT_TRUE(strings::DeadlineReached(kObject, 19'999));
}

TEST_F(OnlineTimingDeadlineTest, ExpiryAndReachedCompareStrictly) {
  counter_->SetFrameworkTime(30'000);
  EXPECT_FALSE(strings::DeadlineExpired(0));  // no timer
  PlantU64(kCell, 0);
  EXPECT_FALSE(strings::DeadlineExpired(kCell));
  PlantU64(kCell, 30'000);
  EXPECT_FALSE(strings::DeadlineExpired(kCell));  // equal to now
  PlantU64(kCell, 29'999);
  EXPECT_TRUE(strings::DeadlineExpired(kCell));
  PlantU64(kCell, 0);
  EXPECT_TRUE(strings::TimeReached(kCell));  // 0 means nothing of its own here
  PlantU64(kCell, 30'000);
  EXPECT_FALSE(strings::TimeReached(kCell));
  PlantU64(kCell, 30'001);
  EXPECT_FALSE(strings::TimeReached(kCell));
}

TEST_F(OnlineTimingDeadlineTest, TheStartRecordIsMadeOnceAndTimeSinceStartGrows) {
  counter_->SetFrameworkTime(40'000);
  const uint32_t record = strings::GetStartTimeRecord();
  ASSERT_NE(record, 0u);
  EXPECT_EQ(ReadU64(record), 0u);
  EXPECT_EQ(ReadU64(record + 8), 40'000u);
  counter_->Advance(250);
  EXPECT_EQ(strings::GetStartTimeRecordAlt(), record);
  EXPECT_EQ(ReadU64(record + 8), 40'000u);
  strings::TimeSinceFrameworkStart(kCell);
  EXPECT_EQ(ReadU64(kCell), 250u);
  counter_->Advance(1000);
  strings::TimeSinceFrameworkStart(kCell);
  EXPECT_EQ(ReadU64(kCell), 1250u);
  strings::ReleaseStartTimeRecord();
  EXPECT_EQ(strings::StartTimeRecord(), 0u);
}

TEST_F(OnlineTimingDeadlineTest, PreciseStampsTakeMicrosecondsAndFrameworkTime) {
  DrivenCounter fast(50'000'000);
  fast.Set(100'000'000);
  strings::PreciseTimeStampInit(kStamp);
  EXPECT_EQ(ReadU64(kStamp), 2'000'000u);
  const uint64_t first = ReadU64(kStamp + 8);
  fast.Advance(50'000'000);
  strings::TakePreciseTimeStamp(kStamp);
  EXPECT_EQ(ReadU64(kStamp), 3'000'000u);
  EXPECT_GE(ReadU64(kStamp + 8), first);
}

TEST_F(OnlineTimingDeadlineTest, AFrequencyOfZeroGivesZeroMicroseconds) {
  DrivenCounter stopped(0);
  stopped.Set(123);
  strings::TakePreciseTimeStamp(kStamp);
  EXPECT_EQ(ReadU64(kStamp), 0u);
}

}  // namespace
