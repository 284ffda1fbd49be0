// Loop pacing: a skipped pass, passes as long as or longer than the period (no wait) and their
// statistics; the bound-member job's repeated runs.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_clock_fixture.h"
#include "online/online_methods.h"
#include "online/serialisation/timing/loop_pacing.h"
#include "online/shared_objects/threads/wait_events.h"
#include "online/strings/events/slot_registration.h"

namespace {

namespace ser = tavo::online::serialisation;

class OnlineJobsPacingTest : public OnlineClockTest {
 protected:
  static constexpr uint32_t kPacer = 0x82700000;

  void SetUp() override {
    OnlineClockTest::SetUp();
    SetTime(1000);
    for (uint32_t offset = 0; offset < 76; offset += 4)
      PlantU32(kPacer + offset, 0);
    PlantU32(kPacer + 16 + 20, 2);  // the timer stopped, as constructed
    PlantU32(kPacer + 48, 100);     // period
  }
  uint32_t Word(uint32_t offset) const { return ReadU32(kPacer + offset); }
};

TEST_F(OnlineJobsPacingTest, SkippedPassStartsTheTimerAndCountsNothing) {
  PlantU8(kPacer + 40, 1);
  ser::PaceIteration(kPacer);
  EXPECT_EQ(ReadU8(kPacer + 40), 0u);
  EXPECT_EQ(ReadU8(kPacer + 72), 0u);  // statistics not valid yet
  EXPECT_EQ(Word(68), 0u);             // passes
  EXPECT_EQ(Word(16 + 20), 0u);        // timer running
}

TEST_F(OnlineJobsPacingTest, PassesAtOrPastThePeriodDoNotWaitAndAreCounted) {
  PlantU8(kPacer + 40, 1);
  ser::PaceIteration(kPacer);  // starts the first pass at 1000
  SetTime(1150);               // 150 ms of work: longer than the period
  ser::PaceIteration(kPacer);
  EXPECT_EQ(ReadU8(kPacer + 72), 1u);
  EXPECT_EQ(Word(68), 1u);    // passes
  EXPECT_EQ(Word(52), 150u);  // total
  EXPECT_EQ(Word(56), 150u);  // work
  EXPECT_EQ(Word(60), 150u);  // shortest
  EXPECT_EQ(Word(64), 150u);  // longest
  SetTime(1250);              // exactly the period
  ser::PaceIteration(kPacer);
  EXPECT_EQ(Word(68), 2u);
  EXPECT_EQ(Word(52), 250u);
  EXPECT_EQ(Word(56), 250u);
  EXPECT_EQ(Word(60), 100u);
  EXPECT_EQ(Word(64), 150u);
  EXPECT_EQ(Word(16 + 20), 0u);  // the next pass runs
  // Skip once affects only the next pass.
  PlantU8(kPacer + 40, 1);
  SetTime(1600);
  ser::PaceIteration(kPacer);
  EXPECT_EQ(Word(68), 2u);
  SetTime(1800);
  ser::PaceIteration(kPacer);
  EXPECT_EQ(Word(68), 3u);
  EXPECT_EQ(Word(64), 200u);
}

TEST_F(OnlineJobsPacingTest, ASignalEndsTheWaitAndThePassIsStillCounted) {
  constexpr uint32_t kEvents = 0x82700100;
  tavo::online::shared_objects::EventObjectInit(kEvents, 1);
  const uint32_t registration = tavo::online::strings::EventObjectRegister(kEvents, 0, 0);
  ASSERT_NE(registration, 0u);
  PlantU32(kPacer + 44, kEvents);
  PlantU8(kPacer + 40, 1);
  ser::PaceIteration(kPacer);                       // the first pass starts at 1000
  SetTime(1030);                                    // 30 ms of work: 70 ms left to wait
  tavo::online::strings::SlotSignal(registration);  // set before the wait: it ends at once
  ser::PaceIteration(kPacer);
  EXPECT_EQ(Word(68), 1u);
  EXPECT_EQ(Word(56), 30u);  // work
  EXPECT_EQ(Word(52), 30u);  // the whole pass: the clock did not move during the wait
  EXPECT_EQ(tavo::online::strings::SlotPoll(registration), 0u);  // the wait took the event
}

}  // namespace
