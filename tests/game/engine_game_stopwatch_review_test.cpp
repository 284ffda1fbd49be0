// The stopwatch service and the busy wait on hostile input: ids outside the table, forged slot
// words and counts, wait factors that are not numbers, a stopwatch taken away during a wait.
// Nothing may write outside the table's slot in use or the caller's 8 bytes, nor loop.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "game/engine_game_stopwatch_fixture.h"

namespace tavo::test {
namespace {

// The callback rates, the table and the counter rates, with a margin on both sides; and the
// service's globals.
constexpr uint32_t kAreaStart = 0x82C898E0;
constexpr uint32_t kAreaSize = 0x82C89B60 - kAreaStart;
constexpr uint32_t kGlobalsStart = 0x82B3CB90;
constexpr uint32_t kGlobalsSize = 0x82B3CBA8 - kGlobalsStart;
constexpr uint32_t kWaitFactor = 0x8200539C;

class EngineStopwatchReviewTest : public EngineStopwatchFixture {
 protected:
  void SetUp() override {
    EngineStopwatchFixture::SetUp();
    ASSERT_EQ(game::kInitTimers(), 0u);
  }

  std::vector<uint8_t> Area() const { return ReadBytes(kAreaStart, kAreaSize); }
  std::vector<uint8_t> Globals() const { return ReadBytes(kGlobalsStart, kGlobalsSize); }
};

// Every per-stopwatch operation with an id the table does not hold: error 5, nothing written.
// The word after the table (the kind-0 rate) is planted so that a slot read one past the end
// would look in use and running.
TEST_F(EngineStopwatchReviewTest, IdsOutsideTheTableWriteNothing) {
  for (uint32_t i = 0; i < 16; ++i) ASSERT_EQ(game::kCreateTimer(1), i);
  counter = 0x1234;
  ASSERT_EQ(game::kStartTimer(15), 0u);
  PlantU32(kKind0Rate, 0x0001'0002);  // "slot 16": kind 1, state running

  vdk::guest::StackLocal<vdk::be_u32[6]> buffer;  // the 8 bytes in the middle, guards around
  const uint32_t out = buffer.address() + 8;
  for (uint32_t i = 0; i < 24; i += 4) PlantU32(buffer.address() + i, 0xC0DE0000 + i);
  PlantU64(out, 0x0102030405060708ull);

  using Operation = std::function<uint32_t(uint32_t)>;
  const std::vector<std::pair<const char*, Operation>> operations = {
      {"start", [](uint32_t id) { return game::kStartTimer(id); }},
      {"stop", [](uint32_t id) { return game::kStopTimer(id); }},
      {"pause", [](uint32_t id) { return game::kPauseTimer(id); }},
      {"hold", [out](uint32_t id) { return game::kHoldTimer(id, out); }},
      {"elapsed", [out](uint32_t id) { return game::kGetTimerElapsed(id, out); }},
      {"reset", [](uint32_t id) { return game::kResetTimer(id); }},
      {"rate", [out](uint32_t id) { return game::kGetTimerTickRate(id, out); }},
      {"destroy", [](uint32_t id) { return game::kDestroyTimer(id); }},
  };
  const std::vector<uint8_t> area = Area();
  const std::vector<uint8_t> globals = Globals();
  const std::vector<uint8_t> caller = ReadBytes(buffer.address(), 24);
  for (const uint32_t id : {16u, 17u, 0x7FFEu, 0x7FFFu, 0x8000u, 0xFFFFu, 0x0001'0010u,
                            0xFFFF'FFFFu}) {
    for (const auto& [name, operation] : operations) {
      raised.clear();
      EXPECT_EQ(operation(id), kFailed) << name << " " << id;
      EXPECT_EQ(Codes(), std::vector<uint32_t>{5}) << name << " " << id;
      ASSERT_EQ(Area(), area) << name << " " << id;
      ASSERT_EQ(Globals(), globals) << name << " " << id;
      ASSERT_EQ(ReadBytes(buffer.address(), 24), caller) << name << " " << id;
    }
  }
}

// Forged used counts: at or above 16 no counter stopwatch is made; at 0 with every slot taken,
// the slot search refuses and a release does not take the count below 0.
TEST_F(EngineStopwatchReviewTest, ForgedUsedCounts) {
  for (const uint16_t used : {uint16_t{16}, uint16_t{17}, uint16_t{0x7FFF}, uint16_t{0xFFFF}}) {
    PlantU16(kUsedCount, used);
    raised.clear();
    const std::vector<uint8_t> area = Area();
    EXPECT_EQ(game::kCreateTimer(1), kFailed) << used;
    EXPECT_EQ(Codes(), std::vector<uint32_t>{7}) << used;
    EXPECT_EQ(Area(), area) << used;
    EXPECT_EQ(ReadU16(kUsedCount), used);
  }

  PlantU16(kUsedCount, 0);
  for (uint32_t i = 0; i < 16; ++i) {
    PlantU16(kTable + i * kSlotSize, 1);      // kind 1
    PlantU16(kTable + i * kSlotSize + 2, 3);  // stopped
  }
  raised.clear();
  const std::vector<uint8_t> area = Area();
  EXPECT_EQ(game::kCreateTimer(1), kFailed);
  EXPECT_EQ(game::kCreateCallbackTimer(0, 0x82100020, 0), kFailed);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{7, 7}));
  EXPECT_EQ(Area(), area);
  EXPECT_EQ(ReadU16(kUsedCount), 0);

  EXPECT_EQ(game::kDestroyTimer(3), 0u);
  EXPECT_EQ(ReadU16(kUsedCount), 0);
  EXPECT_EQ(ReadU16(kTable + 3 * kSlotSize + 2), 0);
  EXPECT_EQ(game::kCreateTimer(1), 3u);
  EXPECT_EQ(ReadU16(kUsedCount), 1);
}

// Slots whose state or kind words hold values the service never writes: every operation stays
// inside that slot and the caller's 8 bytes, and answers 0 or the failure result.
TEST_F(EngineStopwatchReviewTest, ForgedSlotWordsStayInsideTheSlot) {
  struct Case {
    uint16_t kind, state;
  };
  for (const Case c : {Case{1, 5}, Case{1, 0x8000}, Case{1, 0xFFFF}, Case{0, 9}, Case{2, 2},
                       Case{4, 1}, Case{7, 2}, Case{0xFFFF, 0xFFFF}}) {
    ASSERT_EQ(game::kShutdownTimers(), 0u);
    ASSERT_EQ(game::kInitTimers(), 0u);
    ASSERT_EQ(game::kCreateTimer(1), 0u);
    ASSERT_EQ(game::kCreateTimer(1), 1u);
    ASSERT_EQ(game::kCreateTimer(1), 2u);
    PlantU16(kTable + kSlotSize, c.kind);
    PlantU16(kTable + kSlotSize + 2, c.state);
    vdk::guest::StackLocal<vdk::be_u32[6]> buffer;
    const uint32_t out = buffer.address() + 8;
    for (uint32_t i = 0; i < 24; i += 4) PlantU32(buffer.address() + i, 0xBEEF0000 + i);
    const std::vector<uint8_t> before = ReadBytes(kAreaStart, kAreaSize);
    const std::vector<uint8_t> guard_low = ReadBytes(buffer.address(), 8);
    const std::vector<uint8_t> guard_high = ReadBytes(buffer.address() + 16, 8);

    counter = 0x5000;
    for (const uint32_t result :
         {game::kGetTimerElapsed(1, out), game::kStartTimer(1), game::kGetTimerElapsed(1, out),
          game::kPauseTimer(1), game::kStopTimer(1), game::kGetTimerElapsed(1, out),
          game::kGetTimerTickRate(1, out), game::kHoldTimer(1, out), game::kResetTimer(1)}) {
      EXPECT_TRUE(result == 0 || result == kFailed) << c.kind << " " << c.state;
    }
    const std::vector<uint8_t> after = ReadBytes(kAreaStart, kAreaSize);
    const uint32_t slot_begin = kTable + kSlotSize - kAreaStart;
    for (uint32_t i = 0; i < kAreaSize; ++i) {
      if (i >= slot_begin && i < slot_begin + kSlotSize) continue;
      ASSERT_EQ(after[i], before[i]) << "byte " << i << " kind " << c.kind << " state "
                                     << c.state;
    }
    EXPECT_EQ(ReadBytes(buffer.address(), 8), guard_low);
    EXPECT_EQ(ReadBytes(buffer.address() + 16, 8), guard_high);
    EXPECT_EQ(game::kDestroyTimer(1), 0u);
  }
}

// A shutdown over forged slots frees every slot and clears every callback word.
TEST_F(EngineStopwatchReviewTest, ShutdownOverForgedSlots) {
  for (uint32_t i = 0; i < 16; ++i) {
    const uint32_t slot = kTable + i * kSlotSize;
    PlantU16(slot, static_cast<uint16_t>(i * 0x1111));
    PlantU16(slot + 2, static_cast<uint16_t>(0xFFFF - i));
    PlantU32(slot + 28, 1);
    PlantU32(slot + 32, 0x82100020);
  }
  PlantU16(kUsedCount, 3);
  const uint32_t rate1 = ReadU32(kKind1Rate);
  EXPECT_EQ(game::kShutdownTimers(), 0u);
  for (uint32_t i = 0; i < 16; ++i) {
    const uint32_t slot = kTable + i * kSlotSize;
    EXPECT_EQ(ReadU16(slot + 2), 0) << i;
    if (i >= 1) {  // kinds other than 0 and 1 are callback kinds: handle and callback cleared
      EXPECT_EQ(ReadU32(slot + 28), 0u) << i;
      EXPECT_EQ(ReadU32(slot + 32), 0u) << i;
    }
  }
  EXPECT_EQ(ReadU16(kUsedCount), 0);
  EXPECT_EQ(ReadU16(kInitCount), 0);
  EXPECT_EQ(ReadU32(kKind1Rate), rate1);
}

// The dispatcher passes over slots of kinds below 5 and callback words of 0 whatever their
// handle; a forged kind of 5 or more with a callback is called.
TEST_F(EngineStopwatchReviewTest, DispatchOverForgedSlots) {
  constexpr uint32_t kCallback = 0x82100020;
  int calls = 0;
  RegisterDouble<void(uint32_t)>(kCallback, [&](uint32_t) { ++calls; });
  const uint16_t kinds[] = {0, 1, 2, 3, 4, 0xFFFF};
  for (uint32_t i = 0; i < 6; ++i) {
    const uint32_t slot = kTable + i * kSlotSize;
    PlantU16(slot, kinds[i]);
    PlantU16(slot + 2, 1);
    PlantU32(slot + 28, 7);
    PlantU32(slot + 32, i == 5 ? kCallback : 0x82100040);
  }
  PlantU32(kTable + 5 * kSlotSize + 32, 0);  // the callback kind without a callback first
  ctx().r3.u64 = 7;
  game::kDispatchTimerCallback(ctx(), base());
  EXPECT_EQ(calls, 0);
  PlantU32(kTable + 5 * kSlotSize + 32, kCallback);
  ctx().r3.u64 = 7;
  game::kDispatchTimerCallback(ctx(), base());
  EXPECT_EQ(calls, 1);
}

// Wait factors that are not ordinary numbers: the target is the low word of the saturated
// conversion, and the wait ends by 2^32 ticks at the latest; the stopwatch is released.
TEST_F(EngineStopwatchReviewTest, BusyWaitWithHostileFactors) {
  struct Case {
    float factor;
    uint64_t step;
    int elapsed_reads;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // 50,000,000 ticks a second: NaN and -inf give the most negative value (low word 0): the
  // first count of 1 passes it. +inf saturates to the largest (low word 0xFFFFFFFF). -0.001 gives
  // -50,000: low word 0xFFFF3CB0, passed only once the count reaches 2^32 (steps of 2^30).
  // 1e-6 gives 50 ticks: counts 20, 40, 60.
  for (const Case c : {Case{nan, 1, 1}, Case{-inf, 1, 1}, Case{inf, 0x4000'0000, 4},
                       Case{-0.001f, 0x4000'0000, 4}, Case{1.0e-6f, 20, 3},
                       Case{-0.0f, 1, 1}}) {
    PlantFloat(kWaitFactor, c.factor);
    counter = 0x7777'0000'0000ull;
    step = c.step;
    counter_reads = 0;
    game::kWaitStopwatchTicks();
    EXPECT_EQ(counter_reads, 1 + c.elapsed_reads) << c.factor;
    EXPECT_EQ(ReadU16(kUsedCount), 0) << c.factor;
    EXPECT_EQ(ReadU16(kTable + 2), 0) << c.factor;
  }
  EXPECT_TRUE(raised.empty());
}

// A stopwatch freed, or the service shut down, by someone else during the wait ends the wait.
TEST_F(EngineStopwatchReviewTest, BusyWaitEndsWhenItsStopwatchIsTakenAway) {
  PlantFloat(kWaitFactor, 1.0f);  // 50,000,000 ticks: never reached with steps of 1
  step = 1;
  for (const bool shutdown : {false, true}) {
    ASSERT_EQ(game::kInitTimers(), 0u);
    raised.clear();
    counter_reads = 0;
    RegisterDouble(game::kReadCounter, [this, shutdown](uint32_t, uint32_t out) {
      if (++counter_reads == 4) {
        if (shutdown) {
          PlantU16(kInitCount, 0);
        } else {
          PlantU16(kTable + 2, 0);
        }
      }
      PlantU32(out, static_cast<uint32_t>(counter));
      PlantU32(out + 4, static_cast<uint32_t>(counter >> 32));
      counter += step;
    });
    game::kWaitStopwatchTicks();
    EXPECT_EQ(counter_reads, 4) << shutdown;
    const uint32_t code = shutdown ? 2 : 5;
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{code, code})) << shutdown;
    PlantU16(kTable + 2, 0);
    PlantU16(kUsedCount, 0);
  }
}

}  // namespace
}  // namespace tavo::test
