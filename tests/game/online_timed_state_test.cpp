// Timed states (interval timers): construction with a name and a stamp, setting and clearing,
// the end test at the interval for each kind of state, and the state names.
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_driven_clock.h"
#include "game/online_records_fixture.h"
#include "online/collections/interval_timer.h"
#include "online/core_runtime/allocation/framework_allocator.h"

namespace {

namespace col = tavo::online::collections;

constexpr uint32_t kState = 0x82600000;   // table, interval, stamp +8, state +16, name +20
constexpr uint32_t kResult = 0x82600100;  // a FrameworkString word
constexpr uint32_t kCategoryObject = 3, kCategoryText = 9;

// Each case builds its timed state at kState and moves time by hand through Advance, so the stamps
// and interval ends are exact numbers and do not depend on how fast the test runs.
class OnlineRecordsTimedStateTest : public OnlineRecordsTest {
 protected:
  void SetUp() override {
    OnlineRecordsTest::SetUp();
    // Made after the framework reset, which removes a counter source.
    clock_.emplace();
    // A start other than 0 keeps a fresh stamp (10000) distinct from a cleared one (0).
    clock_->SetFrameworkTime(10000);
  }
  void TearDown() override {
    clock_.reset();
    OnlineRecordsTest::TearDown();
  }
  void Advance(uint64_t ms) { clock_->Advance(ms); }
  uint32_t State() const { return ReadU32(kState + 16); }
  // Read as signed, because an interval may be negative.
  int32_t Interval() const { return static_cast<int32_t>(ReadU32(kState + 4)); }
  uint64_t Stamp() const { return ReadU64(kState + 8); }

  std::optional<DrivenCounter> clock_;
};

TEST_F(OnlineRecordsTimedStateTest, ConstructionNamesTheStateAndStampsIt) {
  EXPECT_EQ(col::TimedStateInit(kState), kState);
  EXPECT_EQ(ReadU32(kState), col::TimedStateTable());
  EXPECT_EQ(Interval(), 0);
  EXPECT_EQ(State(), 0u);
  EXPECT_EQ(Stamp(), 10000u);
  EXPECT_EQ(Str(kState + 20), ReadString(col::TimedStateDefaultName()));
  col::TimedStateDestroy(kState);
  EXPECT_EQ(col::TimedStateInitNamed(kState, Text(0, "resend")), kState);
  EXPECT_EQ(Str(kState + 20), "resend");
  // The state holds its own copy of the name, not a pointer to the planted text.
  EXPECT_NE(Chars(kState + 20), kTexts);

  // Moving the clock first shows that setting stamps anew: 10000 + 50 gives 10050, not the
  // construction's stamp.
  Advance(50);
  col::TimedStateSet3(kState, 200);
  EXPECT_EQ(State(), 3u);
  EXPECT_EQ(Interval(), 200);
  EXPECT_EQ(Stamp(), 10050u);
  EXPECT_EQ(Str(kState + 20), "");  // emptied, not null
  col::TimedStateClear(kState);
  EXPECT_EQ(State(), 0u);
  EXPECT_EQ(Interval(), 0);
  EXPECT_EQ(Stamp(), 0u);
  EXPECT_EQ(Str(kState + 20), "");
  col::TimedStateDestroy(kState);
}

TEST_F(OnlineRecordsTimedStateTest, ARepeatingStateReportsOncePerInterval) {
  col::TimedStateInit(kState);
  col::TimedStateSet3(kState, 100);
  int reports = 0;
  // The reports fall at 100, 200 and 300 ms. Each must restart the interval: with the first stamp
  // kept, steps 10 to 30 would all report, 21 times in place of 3.
  for (int step = 0; step < 30; ++step) {  // 300 ms in steps of 10
    Advance(10);
    if (col::TimedStateUpdate(kState)) ++reports;
    EXPECT_EQ(State(), 3u);
  }
  EXPECT_EQ(reports, 3);
  col::TimedStateDestroy(kState);
}

TEST_F(OnlineRecordsTimedStateTest, OnceStatesStayEndedAndClearedStatesReportOnce) {
  col::TimedStateInit(kState);
  col::TimedStateSet2(kState, 100);
  Advance(99);
  EXPECT_FALSE(col::TimedStateUpdate(kState));
  Advance(1);
  EXPECT_TRUE(col::TimedStateUpdate(kState));  // at stamp + interval exactly
  EXPECT_EQ(State(), 0u);
  EXPECT_EQ(Stamp(), 0u);
  // The clock now stands at 11100 and the stamp at 0, so elapsed time alone would give a report;
  // it is the state that holds it back.
  Advance(1000);
  EXPECT_FALSE(col::TimedStateUpdate(kState));  // state 0 never reports

  col::TimedStateSet1(kState, 100);
  Advance(100);
  // The clock stands still here: state 1 is not cleared or restarted by its report, so every
  // further update reports again.
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(col::TimedStateUpdate(kState));
    EXPECT_EQ(State(), 1u);
  }

  // A negative interval has ended at once.
  col::TimedStateSet(kState, -5, 1);
  // Taken as unsigned, -5 would be 0xFFFFFFFB ms, an interval of some 49 days.
  EXPECT_EQ(Interval(), -5);
  EXPECT_TRUE(col::IntervalElapsed(kState));
  col::TimedStateDestroy(kState);
}

TEST_F(OnlineRecordsTimedStateTest, StateNamesAreFourAndEveryOtherValueSharesTheFirst) {
  col::TimedStateInit(kState);
  std::string names[4];
  for (uint32_t state = 0; state < 4; ++state) {
    EXPECT_EQ(col::TimedStateName(kResult, kState, state), kResult);
    names[state] = Str(kResult);
    // Each call writes a new string into kResult, so the old one is released before the next.
    tavo::online::strings::StringDestroy(kResult);
  }
  for (uint32_t i = 0; i < 4; ++i)
    for (uint32_t j = i + 1; j < 4; ++j)
      EXPECT_NE(names[i], names[j]);
  // 4 is the first value past the names; 0xFFFFFFFF would slip under a signed upper-bound check as
  // -1.
  for (uint32_t state : {4u, 1000u, 0xFFFFFFFFu}) {
    col::TimedStateName(kResult, kState, state);
    EXPECT_EQ(Str(kResult), names[0]) << state;
    tavo::online::strings::StringDestroy(kResult);
  }
  col::TimedStateDestroy(kState);
}

TEST_F(OnlineRecordsTimedStateTest, TheDeletingDestructorFreesTheNameThenTheObject) {
  const uint32_t object = tavo::online::core_runtime::FrameworkNew(24, 0, 0);
  ASSERT_NE(object, 0u);
  col::TimedStateInitNamed(object, Text(0, "heap"));
  // Read before the deletion, while the object still holds its name.
  const uint32_t name = Chars(object + 20);
  ForgetCalls();
  // Slot 0 of the object's table is the deleting destructor; the argument 1 asks it to free the
  // object's block too.
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 1u)), object);
  // The name's block starts 4 bytes before its characters.
  EXPECT_EQ(Released(kCategoryText), (std::vector<uint32_t>{name - 4}));
  EXPECT_EQ(Released(kCategoryObject), (std::vector<uint32_t>{object}));
}

}  // namespace
