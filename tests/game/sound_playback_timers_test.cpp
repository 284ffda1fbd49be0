// The sound timers: the list ordered by due tick (head word 0x82887D84; timer +0 previous,
// +4 next, +8 due, +12 interval, +16 callback, +20 argument), firing, unlinking, creation and
// destruction, with the tick count from a double and due ticks across the 32-bit wrap.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_alloc_fixture.h"
#include "sound/playback/output/output_services_api.h"
#include "sound/playback/output/sound_timers_api.h"

namespace {

namespace pb = tavo::sound::playback;
using vdk::GuestPtr;

constexpr uint32_t kListHead = 0x82887D84;
constexpr uint32_t kTimers = 0x82640000;  // planted timers, 0x40 apart
constexpr uint32_t kCallback = 0x82100010;
// More firings than any case asks for in one pass: a pass that never ends. The callback then
// takes the timer out of the list, so the pass ends and the case fails on its counts.
constexpr size_t kRunawayFirings = 64;

class SoundTimersTest : public tavo::test::SoundAllocTest {
 protected:
  void SetUp() override {
    SoundAllocTest::SetUp();
    RegisterDouble(pb::kSoundGetTickCount, [this]() { return tick_; });
    RegisterDouble<void(uint32_t, uint32_t)>(kCallback, [this](uint32_t timer, uint32_t arg) {
      fired_.push_back({timer, arg});
      if (fired_.size() > kRunawayFirings) {
        pb::kSoundTimerUnlink(GuestPtr<pb::SoundTimer>(timer));
        return;
      }
      if (on_fire_) on_fire_(timer);
    });
  }

  static uint32_t Timer(int index) { return kTimers + 0x40 * index; }

  // Starts timer `index` with the interval at the current tick; its argument is the index.
  uint32_t Start(int index, uint32_t interval) {
    return pb::kSoundTimerStart(GuestPtr<pb::SoundTimer>(Timer(index)), interval, kCallback,
                                static_cast<uint32_t>(index));
  }

  // The list from the head, checking every back link on the way.
  std::vector<uint32_t> List() {
    std::vector<uint32_t> order;
    uint32_t previous = 0;
    for (uint32_t t = ReadU32(kListHead); t != 0 && order.size() < 64; t = ReadU32(t + 4)) {
      EXPECT_EQ(ReadU32(t + 0), previous) << std::hex << t;
      order.push_back(t);
      previous = t;
    }
    return order;
  }

  uint32_t tick_ = 1000;
  std::vector<std::pair<uint32_t, uint32_t>> fired_;
  std::function<void(uint32_t)> on_fire_;
};

TEST_F(SoundTimersTest, StartStoresTheFieldsAndSchedulesOneIntervalAhead) {
  EXPECT_EQ(Start(0, 25), Timer(0));
  EXPECT_EQ(ReadU32(Timer(0) + 8), 1025u);
  EXPECT_EQ(ReadU32(Timer(0) + 12), 25u);
  EXPECT_EQ(ReadU32(Timer(0) + 16), kCallback);
  EXPECT_EQ(ReadU32(Timer(0) + 20), 0u);
  EXPECT_EQ(List(), std::vector<uint32_t>{Timer(0)});
}

TEST_F(SoundTimersTest, TimersStartedTogetherAreOrderedByInterval) {
  Start(0, 30);
  Start(1, 10);
  Start(2, 20);
  EXPECT_EQ(List(), (std::vector<uint32_t>{Timer(1), Timer(2), Timer(0)}));
}

TEST_F(SoundTimersTest, AnEqualDueTickGoesBehindTheHeadAndInFrontOfTheOthers) {
  Start(0, 10);  // head, due 1010
  Start(1, 10);  // due 1010
  Start(2, 10);  // due 1010: behind the head, in front of timer 1
  EXPECT_EQ(List(), (std::vector<uint32_t>{Timer(0), Timer(2), Timer(1)}));
}

// Due ticks that wrap past 2^32 keep their order: a timer due at 0x10 (after the wrap) comes
// after one due at 0xFFFFFFF5, and does not fire at 0xFFFFFFF8.
TEST_F(SoundTimersTest, DueTicksAcrossTheWrapKeepTheirOrderAndDoNotFireEarly) {
  tick_ = 0xFFFFFFF0u;
  Start(0, 0x20);  // due 0x00000010
  Start(1, 5);     // due 0xFFFFFFF5
  EXPECT_EQ(List(), (std::vector<uint32_t>{Timer(1), Timer(0)}));
  tick_ = 0xFFFFFFF8u;
  pb::kSoundTimerRunDue();
  ASSERT_EQ(fired_.size(), 1u);
  EXPECT_EQ(fired_[0].first, Timer(1));
  // Past the wrap both are due: timer 1 (rescheduled to 0xFFFFFFFD) first, then timer 0.
  tick_ = 0x11;
  fired_.clear();
  pb::kSoundTimerRunDue();
  EXPECT_EQ(fired_, (std::vector<std::pair<uint32_t, uint32_t>>{{Timer(1), 1}, {Timer(0), 0}}));
}

// One timer: started at `start` with the period, then one pass at `tick`.
TEST_F(SoundTimersTest, OnePassFiresATimerOnlyOnceItsDueTickIsPast) {
  struct Case {
    uint32_t start, period, tick;
    bool fires;
    uint32_t due_after;
  };
  const Case cases[] = {
      {1000, 10, 1009, false, 1010},                         // not yet due
      {1000, 10, 1010, false, 1010},                         // due equals the tick: not fired
      {1000, 10, 1011, true, 1021},                          // rescheduled from the tick of firing
      {1000, 10, 5000, true, 5010},                          // late: fires once, no catching up
      {1000, 0, 1000, false, 1000},                          // period 0 at the same tick
      {1000, 0, 1001, true, 1001},                           // period 0 once the tick moved
      {0xFFFFFFFAu, 10, 0xFFFFFFFFu, false, 4},              // due after the wrap, tick before it
      {0xFFFFFFFAu, 10, 5, true, 15},                        // tick after the wrap, past the due
      {0x7FFFFFF0u, 0x20, 0x80000000u, false, 0x80000010u},  // across the sign boundary
  };
  for (const Case& c : cases) {
    PlantU32(kListHead, 0);
    fired_.clear();
    tick_ = c.start;
    Start(0, c.period);
    tick_ = c.tick;
    pb::kSoundTimerRunDue();
    EXPECT_EQ(fired_.size(), c.fires ? 1u : 0u) << std::hex << c.start << " " << c.tick;
    EXPECT_EQ(ReadU32(Timer(0) + 8), c.due_after) << std::hex << c.start << " " << c.tick;
    EXPECT_EQ(List(), std::vector<uint32_t>{Timer(0)});
  }
}

// An interval of half the tick range or more: the due tick is kept less than half the range
// ahead, so the timer is not read as due again at once (the pass would never end).
TEST_F(SoundTimersTest, AHugeIntervalFiresOncePerPassAndWaitsHalfTheTickRange) {
  for (const uint32_t interval : {0x80000000u, 0x80000001u, 0xFFFFFFFFu}) {
    PlantU32(kListHead, 0);
    fired_.clear();
    tick_ = 1000;
    Start(0, interval);
    EXPECT_EQ(ReadU32(Timer(0) + 12), interval);  // the stored interval is not changed
    const uint32_t due = ReadU32(Timer(0) + 8);
    tick_ = due + 1;
    pb::kSoundTimerRunDue();
    EXPECT_EQ(fired_.size(), 1u) << std::hex << interval;
    EXPECT_EQ(ReadU32(Timer(0) + 8), due + 1 + 0x7FFFFFFFu) << std::hex << interval;
    tick_ = due + 1 + 0x7FFFFFFEu;
    pb::kSoundTimerRunDue();
    EXPECT_EQ(fired_.size(), 1u) << std::hex << interval;
  }
}

TEST_F(SoundTimersTest, DueTimersFireInDueOrderWithTheirArguments) {
  Start(0, 20);
  Start(1, 5);
  Start(2, 100);
  tick_ = 1050;
  pb::kSoundTimerRunDue();
  EXPECT_EQ(fired_, (std::vector<std::pair<uint32_t, uint32_t>>{{Timer(1), 1}, {Timer(0), 0}}));
  EXPECT_EQ(List(), (std::vector<uint32_t>{Timer(1), Timer(0), Timer(2)}));
  EXPECT_EQ(ReadU32(Timer(1) + 8), 1055u);
  EXPECT_EQ(ReadU32(Timer(0) + 8), 1070u);
}

TEST_F(SoundTimersTest, ACallbackThatDestroysItsOwnTimerLeavesTheOthersFiring) {
  const uint32_t own = pb::kSoundTimerCreate(5, 0, kCallback, 7);
  Start(1, 10);
  on_fire_ = [&](uint32_t timer) {
    if (timer == own) pb::kSoundTimerDestroy(GuestPtr<pb::SoundTimer>(own));
  };
  tick_ = 1020;
  pb::kSoundTimerRunDue();
  EXPECT_EQ(fired_, (std::vector<std::pair<uint32_t, uint32_t>>{{own, 7}, {Timer(1), 1}}));
  EXPECT_EQ(List(), std::vector<uint32_t>{Timer(1)});
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundTimersTest, UnlinkingTakesTheHeadOrJoinsTheNeighbours) {
  Start(0, 10);
  pb::kSoundTimerUnlink(GuestPtr<pb::SoundTimer>(Timer(0)));
  EXPECT_EQ(ReadU32(kListHead), 0u);

  Start(0, 10);
  Start(1, 20);
  Start(2, 30);
  pb::kSoundTimerUnlink(GuestPtr<pb::SoundTimer>(Timer(1)));
  EXPECT_EQ(List(), (std::vector<uint32_t>{Timer(0), Timer(2)}));
  pb::kSoundTimerUnlink(GuestPtr<pb::SoundTimer>(Timer(0)));
  EXPECT_EQ(List(), std::vector<uint32_t>{Timer(2)});
}

// A timer unlinked twice: the second unlink must not write its stale neighbours.
TEST_F(SoundTimersTest, ASecondUnlinkOfATimerTouchesNothing) {
  Start(0, 10);
  Start(1, 20);
  Start(2, 30);
  pb::kSoundTimerUnlink(GuestPtr<pb::SoundTimer>(Timer(1)));
  EXPECT_EQ(ReadU32(Timer(1) + 0), 0u);
  EXPECT_EQ(ReadU32(Timer(1) + 4), 0u);
  pb::kSoundTimerUnlink(GuestPtr<pb::SoundTimer>(Timer(2)));
  pb::kSoundTimerUnlink(GuestPtr<pb::SoundTimer>(Timer(1)));
  EXPECT_EQ(List(), std::vector<uint32_t>{Timer(0)});
  EXPECT_EQ(ReadU32(Timer(0) + 4), 0u);
}

TEST_F(SoundTimersTest, CreateAllocatesAndStartsWhateverTheResolution) {
  for (uint32_t resolution : {0u, 1u, 0xFFFFFFFFu}) {
    const uint32_t timer = pb::kSoundTimerCreate(40, resolution, kCallback, 9);
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(ReadU32(timer + 8), 1040u);
    EXPECT_EQ(ReadU32(timer + 12), 40u);
    EXPECT_EQ(ReadU32(timer + 16), kCallback);
    EXPECT_EQ(ReadU32(timer + 20), 9u);
    pb::kSoundTimerDestroy(GuestPtr<pb::SoundTimer>(timer));
  }
  EXPECT_EQ(ReadU32(kListHead), 0u);
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundTimersTest, CreateWithoutMemoryAnswersZeroAndSchedulesNothing) {
  RefuseAllocationsAfter(0);
  EXPECT_EQ(pb::kSoundTimerCreate(40, 0, kCallback, 9), 0u);
  EXPECT_EQ(ReadU32(kListHead), 0u);
}

TEST_F(SoundTimersTest, TheDeletingDestructorFreesOnlyWithBitZero) {
  const uint32_t kept = pb::kSoundTimerCreate(10, 0, kCallback, 0);
  const uint32_t freed = pb::kSoundTimerCreate(20, 0, kCallback, 0);
  EXPECT_EQ(pb::kSoundTimerDeleting(GuestPtr<pb::SoundTimer>(kept), 0), kept);
  EXPECT_EQ(live_blocks_, 2);
  EXPECT_EQ(List(), std::vector<uint32_t>{freed});
  EXPECT_EQ(pb::kSoundTimerDeleting(GuestPtr<pb::SoundTimer>(freed), 1), freed);
  EXPECT_EQ(live_blocks_, 1);
  EXPECT_EQ(ReadU32(kListHead), 0u);
  pb::kSoundTimerDestroy(GuestPtr<pb::SoundTimer>(0));
  pb::kSoundTimerDestroy(GuestPtr<pb::SoundTimer>(kept));
  EXPECT_EQ(live_blocks_, 0);
}

}  // namespace
