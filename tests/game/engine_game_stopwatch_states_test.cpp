// One stopwatch's states and counts on a driven counter: the worked cases, the count format in
// the table, the low-word wrap, and random operation sequences against a host model.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "game/engine_game_stopwatch_fixture.h"

namespace tavo::test {
namespace {

// Follows one stopwatch through its states, 1 reset, 2 running, 3 stopped and 4 held, with the
// counter set by hand. Set-up starts the service and creates slot 0 as kind 1, so tests use id 0
// at once. The worked cases check the elapsed count and the stored start, stop and accumulated
// counts. The last test then drives four slots and the host model below with the same operations
// and compares them after each step.
class EngineStopwatchStatesTest : public EngineStopwatchFixture {
 protected:
  void SetUp() override {
    EngineStopwatchFixture::SetUp();
    ASSERT_EQ(game::kInitTimers(), 0u);
    ASSERT_EQ(game::kCreateTimer(1), 0u);
  }
  // Builds the count word by word, low word first, as the table stores it. Writing it as one
  // big-endian 64-bit value would swap the two halves.
  void Hold(uint32_t id, uint64_t count) {
    vdk::guest::StackLocal<vdk::be_u64> held;
    PlantU32(held.address(), static_cast<uint32_t>(count));
    PlantU32(held.address() + 4, static_cast<uint32_t>(count >> 32));
    ASSERT_EQ(game::kHoldTimer(id, held.address()), 0u);
  }
};

TEST_F(EngineStopwatchStatesTest, AFreshStopwatchReadsZeroWithoutReadingTheCounter) {
  EXPECT_EQ(Elapsed(0), 0u);
  // A reset stopwatch answers from its accumulated count alone, so the counter need not be read.
  EXPECT_EQ(counter_reads, 0);
  EXPECT_EQ(StateOf(0), 1);
}

TEST_F(EngineStopwatchStatesTest, StartStopAndThePauseAfterAStop) {
  counter = 1000;
  ASSERT_EQ(game::kStartTimer(0), 0u);
  EXPECT_EQ(StateOf(0), 2);
  EXPECT_EQ(CountAt(Slot(0) + 4), 1000u);
  counter = 1500;
  EXPECT_EQ(Elapsed(0), 500u);
  counter = 1700;
  ASSERT_EQ(game::kStopTimer(0), 0u);
  EXPECT_EQ(StateOf(0), 3);
  EXPECT_EQ(CountAt(Slot(0) + 12), 1700u);
  counter = 9000;
  // Stop minus start, 1700 - 1000 = 700, however far the counter has moved on since.
  EXPECT_EQ(Elapsed(0), 700u);
  EXPECT_EQ(Elapsed(0), 700u);
  // Held after a stop: the stopped interval is not carried.
  ASSERT_EQ(game::kPauseTimer(0), 0u);
  EXPECT_EQ(StateOf(0), 4);
  EXPECT_EQ(Elapsed(0), 0u);
  EXPECT_TRUE(raised.empty());
}

TEST_F(EngineStopwatchStatesTest, HoldThenStartCountsOnFromTheHeldCount) {
  Hold(0, 0x1'0000'0010ull);
  EXPECT_EQ(StateOf(0), 4);
  EXPECT_EQ(Elapsed(0), 0x1'0000'0010ull);
  counter = 5000;
  ASSERT_EQ(game::kStartTimer(0), 0u);
  counter = 5250;
  // A start from the held state keeps the accumulated count and adds the ticks since that start,
  // 5250 - 5000.
  EXPECT_EQ(Elapsed(0), 0x1'0000'0010ull + 250);
  // Paused: held at the elapsed count; started again, it goes on from there.
  counter = 5300;
  ASSERT_EQ(game::kPauseTimer(0), 0u);
  counter = 90'000;
  // The pause at 5300 folded 300 ticks into the accumulated count, so the jump to 90,000 has no
  // effect.
  EXPECT_EQ(Elapsed(0), 0x1'0000'0010ull + 300);
  ASSERT_EQ(game::kStartTimer(0), 0u);
  counter = 90'100;
  EXPECT_EQ(Elapsed(0), 0x1'0000'0010ull + 400);
  // A start of a running stopwatch restarts it from zero.
  ASSERT_EQ(game::kStartTimer(0), 0u);
  counter = 90'130;
  EXPECT_EQ(Elapsed(0), 30u);
}

TEST_F(EngineStopwatchStatesTest, StopOfAHeldStopwatchKeepsTheHeldCount) {
  counter = 700;
  ASSERT_EQ(game::kStartTimer(0), 0u);
  // The hold replaces the count but leaves the start count of 700 in the slot.
  Hold(0, 1234);
  ASSERT_EQ(game::kStopTimer(0), 0u);
  // Stop must clear the start count here. The elapsed count is stop - start + accumulated, so a
  // start left at 700 would give 534, and an accumulated count left in place would count 1234
  // twice.
  EXPECT_EQ(CountAt(Slot(0) + 4), 0u);   // start
  EXPECT_EQ(CountAt(Slot(0) + 12), 1234u);  // stop
  EXPECT_EQ(CountAt(Slot(0) + 20), 0u);  // accumulated
  counter = 1'000'000;
  EXPECT_EQ(Elapsed(0), 1234u);
  // Started again, it counts from zero.
  ASSERT_EQ(game::kStartTimer(0), 0u);
  counter = 1'000'009;
  EXPECT_EQ(Elapsed(0), 9u);
  // Reset clears every count.
  ASSERT_EQ(game::kResetTimer(0), 0u);
  EXPECT_EQ(StateOf(0), 1);
  // Offsets 4 to 27 are the three 8-byte counts: start, stop and accumulated.
  for (uint32_t offset = 4; offset < 28; offset += 4) EXPECT_EQ(ReadU32(Slot(0) + offset), 0u);
  EXPECT_EQ(Elapsed(0), 0u);
}

TEST_F(EngineStopwatchStatesTest, CountsAreLowWordFirstAndWrapTheLowWord) {
  counter = 0x0000'0002'FFFF'FF00ull;
  ASSERT_EQ(game::kStartTimer(0), 0u);
  EXPECT_EQ(ReadU32(Slot(0) + 4), 0xFFFFFF00u);
  EXPECT_EQ(ReadU32(Slot(0) + 8), 2u);
  counter = 0x0000'0003'0000'0100ull;
  vdk::guest::StackLocal<vdk::be_u64> out;
  ASSERT_EQ(game::kGetTimerElapsed(0, out.address()), 0u);
  // 0x300000100 - 0x2FFFFFF00 = 0x200. Subtracting the words without a borrow would leave 1 in the
  // high word.
  EXPECT_EQ(ReadU32(out.address()), 0x200u);
  EXPECT_EQ(ReadU32(out.address() + 4), 0u);
  // Across a high word of its own.
  counter = 0x0000'0004'0000'0000ull + 0x300;
  ASSERT_EQ(game::kStopTimer(0), 0u);
  EXPECT_EQ(Elapsed(0), 0x1'0000'0400ull);
}

// The service's rules on host integers.
struct HostStopwatch {
  // These numbers are the service's own state values, because the random test compares them
  // directly with StateOf.
  int state = 1;  // 1 reset, 2 running, 3 stopped, 4 held
  uint64_t start = 0, stop = 0, accumulated = 0;

  // Only a held stopwatch carries its accumulated count into the new run.
  void Start(uint64_t now) {
    start = now;
    if (state != 4) accumulated = 0;
    state = 2;
  }
  // A second stop, or a stop after a reset, leaves the counts as they are. A held count moves into
  // stop with start at 0, so that stop - start still yields it.
  void Stop(uint64_t now) {
    if (state == 2) stop = now;
    if (state == 4) {
      stop = accumulated;
      accumulated = 0;
      start = 0;
    }
    state = 3;
  }
  void Pause(uint64_t now) {
    if (state == 2) accumulated = now - start + accumulated;
    state = 4;
  }
  void Hold(uint64_t count) {
    accumulated = count;
    state = 4;
  }
  void Reset() {
    start = stop = accumulated = 0;
    state = 1;
  }
  // Unsigned arithmetic, so a difference is right across a low-word wrap. Reset and held both
  // answer with the accumulated count, which a reset has set to 0.
  uint64_t Elapsed(uint64_t now) const {
    switch (state) {
      case 2: return now - start + accumulated;
      case 3: return stop - start + accumulated;
      default: return accumulated;
    }
  }
};

TEST_F(EngineStopwatchStatesTest, RandomSequencesMatchTheHostModel) {
  // The seed is fixed, so a failing step number can be reproduced.
  std::mt19937 random(5713);
  for (uint32_t id = 1; id < 4; ++id) ASSERT_EQ(game::kCreateTimer(1), id);
  std::vector<HostStopwatch> model(4);
  // 0x1000 ticks below 2^32 with steps of up to 2999, so the wrap comes within the first few steps
  // while stopwatches are running.
  counter = 0xFFFF'F000;  // close to the first low-word wrap
  for (int i = 0; i < 4000; ++i) {
    counter += random() % 3000;
    const uint32_t id = random() % 4;
    HostStopwatch& m = model[id];
    // Two of the seven draws fall to the default case and check the elapsed count.
    switch (random() % 7) {
      case 0:
        ASSERT_EQ(game::kStartTimer(id), 0u);
        m.Start(counter);
        break;
      case 1:
        ASSERT_EQ(game::kStopTimer(id), 0u);
        m.Stop(counter);
        break;
      case 2:
        ASSERT_EQ(game::kPauseTimer(id), 0u);
        m.Pause(counter);
        break;
      case 3: {
        const uint64_t held = random() % 100'000;
        Hold(id, held);
        m.Hold(held);
        break;
      }
      case 4:
        // Resets are thinned out to a quarter of their draws, so that longer histories build up
        // before the counts are cleared.
        if (random() % 4 == 0) {
          ASSERT_EQ(game::kResetTimer(id), 0u);
          m.Reset();
        }
        break;
      default: {
        const uint64_t expected = m.Elapsed(counter);
        ASSERT_EQ(Elapsed(id), expected) << "step " << i << " timer " << id;
        break;
      }
    }
    ASSERT_EQ(StateOf(id), m.state) << "step " << i;
  }
  EXPECT_TRUE(raised.empty());
}

}  // namespace
}  // namespace tavo::test
