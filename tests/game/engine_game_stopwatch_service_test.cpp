// The stopwatch service's life cycle, slots, errors, tick rates, callback timers and time sources.
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/time.h>

#include "engine/game/game_api.h"
#include "game/engine_game_stopwatch_fixture.h"

namespace tavo::test {
namespace {

// Exercises the stopwatch service through its game entry points and checks three things: the
// return value, the words left in guest memory, and the error codes collected in raised. Time
// comes from the counter member, so a test sets the clock instead of waiting. Apart from shutdown
// and the plain time and rate queries, the calls tried before kInitTimers fail, so nearly all
// tests start with it. From then on an id is a slot index in a table of sixteen, and a slot goes
// from free to created to destroyed while the used count follows.
class EngineStopwatchServiceTest : public EngineStopwatchFixture {};

TEST_F(EngineStopwatchServiceTest, InitClearsTheTableAndSetsTheKindOneRateOnce) {
  // The table is filled with a non-zero pattern first, so that the zeros read back prove a clear
  // and not memory that was zero already. The 0x240 bytes hold sixteen slots of 36 bytes.
  for (uint32_t i = 0; i < 0x240; i += 4) PlantU32(kTable + i, 0xA5A5A5A5);
  PlantU16(kUsedCount, 9);
  // Three different values, so a rate word that init clears can be told from one that it leaves
  // alone.
  PlantU32(kKind0Rate, 0x1234);
  PlantU32(kKind5Rate, 0x5555);
  PlantU32(kKind6Rate, 0x6666);

  EXPECT_EQ(game::kInitTimers(), 0u);
  for (uint32_t i = 0; i < 0x240; i += 4) ASSERT_EQ(ReadU32(kTable + i), 0u) << i;
  EXPECT_EQ(ReadU16(kUsedCount), 0);
  EXPECT_EQ(ReadU32(kKind1Rate), kFrequency);
  EXPECT_EQ(ReadU32(kKind6Rate), 0u);       // the platform's callback rate
  EXPECT_EQ(ReadU32(kKind0Rate), 0x1234u);  // never written
  EXPECT_EQ(ReadU32(kKind5Rate), 0x5555u);  // never written
  EXPECT_EQ(ReadU8(kModuleByte), kAssignedModule);
  EXPECT_EQ(ReadU16(kChannelFlag), 1);
  EXPECT_EQ(ReadU16(kInitCount), 1);
  EXPECT_EQ(module_assignments, 1);

  // A second start keeps the stopwatches it has.
  ASSERT_EQ(game::kCreateTimer(1), 0u);
  EXPECT_EQ(game::kInitTimers(), 0u);
  // Had the second start cleared the table again, the used count would be 0 and slot 0 would be
  // free.
  EXPECT_EQ(ReadU16(kUsedCount), 1);
  EXPECT_EQ(StateOf(0), 1);
  // The init count stays at 1, so starts do not nest and a single shutdown ends the service.
  EXPECT_EQ(ReadU16(kInitCount), 1);
  EXPECT_EQ(module_assignments, 1);
  EXPECT_TRUE(raised.empty());
}

TEST_F(EngineStopwatchServiceTest, AnAssignedModuleByteIsKept) {
  // A module byte that is already non-zero makes init skip the assignment, which the fixture
  // counts in module_assignments.
  PlantU8(kModuleByte, 7);
  EXPECT_EQ(game::kInitTimers(), 0u);
  EXPECT_EQ(ReadU8(kModuleByte), 7);
  EXPECT_EQ(module_assignments, 0);
  // Kind 2 is refused, which is a cheap way to raise an error and see which module number it
  // carries.
  EXPECT_EQ(game::kCreateTimer(2), kFailed);
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].module, 7u);
}

TEST_F(EngineStopwatchServiceTest, EveryOperationFailsWithTwoBeforeInit) {
  vdk::guest::StackLocal<vdk::be_u64> out;
  const uint32_t o = out.address();
  // A recognisable value in the output cell; the calls that take this address must leave it alone
  // when they fail.
  PlantU64(o, 0x1122334455667788ull);
  const std::vector<std::function<uint32_t()>> operations = {
      [] { return game::kCreateTimer(1); },
      [] { return game::kStartTimer(0); },
      [] { return game::kStopTimer(0); },
      [] { return game::kPauseTimer(0); },
      [o] { return game::kHoldTimer(0, o); },
      [o] { return game::kGetTimerElapsed(0, o); },
      [] { return game::kResetTimer(0); },
      [] { return game::kDestroyTimer(0); },
      [o] { return game::kGetTimerTickRate(0, o); },
      [] { return game::kWaitMilliseconds(0); },
      [o] { return game::kGetMillisecondRate(o); },
      [] { return game::kCreateCallbackTimer(0, 0x82100020, 0); },
      [] { return game::kQueryPlatformTimer(); },
      [] { return game::kIsTimerServiceReady(); },
  };
  for (const auto& operation : operations) EXPECT_EQ(operation(), kFailed);
  // One error with code 2 for each call in the list, with no second error from a later check such
  // as the slot test.
  EXPECT_EQ(Codes(), std::vector<uint32_t>(operations.size(), 2u));
  EXPECT_EQ(ReadU64(o), 0x1122334455667788ull);
  // Shutdown is the exception: without a start it returns 0, and the size check below shows that
  // it raised nothing.
  EXPECT_EQ(game::kShutdownTimers(), 0u);  // no error either
  EXPECT_EQ(raised.size(), operations.size());
}

TEST_F(EngineStopwatchServiceTest, CreateChecksTheKindAndItsRate) {
  ASSERT_EQ(game::kInitTimers(), 0u);
  EXPECT_EQ(game::kCreateTimer(2), kFailed);
  // Kind 0 is a known kind, so it passes the kind check and fails on its zero rate with code 4,
  // where kinds 2 and 5 give code 3.
  EXPECT_EQ(game::kCreateTimer(0), kFailed);  // the kind-0 rate word holds 0
  EXPECT_EQ(game::kCreateTimer(5), kFailed);
  EXPECT_EQ(game::kCreateTimer(0x10001), 0u);  // a 16-bit kind: 1
  // The codes stand in call order: kind 2, kind 0, kind 5. The accepted create adds none, and the
  // refused ones took no slot, since the first success got id 0.
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{3, 4, 3}));
  EXPECT_EQ(ReadU16(Slot(0)), 1);
  EXPECT_EQ(StateOf(0), 1);
  EXPECT_EQ(ReadU16(kUsedCount), 1);
  // With a rate planted, kind 0 is accepted.
  PlantU32(kKind0Rate, 10);
  EXPECT_EQ(game::kCreateTimer(0), 1u);
  EXPECT_EQ(ReadU16(Slot(1)), 0);
}

TEST_F(EngineStopwatchServiceTest, SeventeenthCreateFailsAndADestroyedSlotIsTakenAgain) {
  ASSERT_EQ(game::kInitTimers(), 0u);
  // Ids are handed out from 0 upwards, so the sixteenth create returns 15 and the table is full.
  for (uint32_t i = 0; i < 16; ++i) ASSERT_EQ(game::kCreateTimer(1), i);
  EXPECT_EQ(game::kCreateTimer(1), kFailed);
  EXPECT_EQ(Codes(), std::vector<uint32_t>{7});
  EXPECT_EQ(ReadU16(kUsedCount), 16);

  // A slot freed keeps its kind and counts; the next create takes the lowest free slot.
  counter = 0x500;
  // Starting the stopwatch puts 0x500 into its start count, a non-zero value whose survival
  // through the destroy can be seen below.
  ASSERT_EQ(game::kStartTimer(5), 0u);
  EXPECT_EQ(game::kDestroyTimer(5), 0u);
  EXPECT_EQ(StateOf(5), 0);
  EXPECT_EQ(ReadU16(Slot(5)), 1);
  EXPECT_EQ(CountAt(Slot(5) + 4), 0x500u);
  EXPECT_EQ(ReadU16(kUsedCount), 15);
  // The second destroy fails with code 5 and must not lower the used count again, or the count
  // would drift away from the slots in use.
  EXPECT_EQ(game::kDestroyTimer(5), kFailed);  // already free
  EXPECT_EQ(game::kCreateTimer(1), 5u);
  EXPECT_EQ(StateOf(5), 1);
  EXPECT_EQ(ReadU16(kUsedCount), 16);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{7, 5}));

  // Create and destroy, many times over: the slots never run out.
  ASSERT_EQ(game::kDestroyTimer(5), 0u);
  // Slot 5 is the one free slot here, so each create must return 5. A destroy that failed to free
  // the slot or to lower the count would stop the loop within a round or two.
  for (int round = 0; round < 100; ++round) {
    const uint32_t id = game::kCreateTimer(1);
    ASSERT_EQ(id, 5u);
    ASSERT_EQ(game::kDestroyTimer(id), 0u);
  }
  EXPECT_EQ(ReadU16(kUsedCount), 15);
}

TEST_F(EngineStopwatchServiceTest, IdsOutsideTheTableOrFreeSlotsFailWithFive) {
  ASSERT_EQ(game::kInitTimers(), 0u);
  ASSERT_EQ(game::kCreateTimer(1), 0u);
  // Ids 1 and 15 lie inside the table but are free; 16 is the first index past the end, and the
  // larger ones would read far outside the table without a range check.
  for (const uint32_t id : {1u, 15u, 16u, 0x7FFFu, 0xFFFFu}) {
    // Cleared for each id, so the three codes compared below belong to this id alone.
    raised.clear();
    EXPECT_EQ(game::kStartTimer(id), kFailed) << id;
    EXPECT_EQ(game::kResetTimer(id), kFailed) << id;
    EXPECT_EQ(game::kDestroyTimer(id), kFailed) << id;
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{5, 5, 5})) << id;
  }
  EXPECT_EQ(StateOf(0), 1);
}

TEST_F(EngineStopwatchServiceTest, TickRatesByKind) {
  // Init leaves the kind 5 word as it is, so the rate can be planted beforehand. The kind 6 word
  // would be cleared.
  PlantU32(kKind5Rate, 77);
  ASSERT_EQ(game::kInitTimers(), 0u);
  ASSERT_EQ(game::kCreateTimer(1), 0u);
  // The third argument chooses the kind: 0 gives kind 5 and 1 gives kind 6, which is why slot 1
  // reports 77 and slot 2 reports 0.
  ASSERT_EQ(game::kCreateCallbackTimer(3, 0x82100020, 0), 1u);
  ASSERT_EQ(game::kCreateCallbackTimer(3, 0x82100020, 1), 2u);
  vdk::guest::StackLocal<vdk::be_u32> rate;
  EXPECT_EQ(game::kGetTimerTickRate(0, rate.address()), 0u);
  EXPECT_EQ(ReadU32(rate.address()), kFrequency);
  EXPECT_EQ(game::kGetTimerTickRate(1, rate.address()), 0u);
  EXPECT_EQ(ReadU32(rate.address()), 77u);
  EXPECT_EQ(game::kGetTimerTickRate(2, rate.address()), 0u);
  // The cell still held 77 from the call before, so this 0 was really written.
  EXPECT_EQ(ReadU32(rate.address()), 0u);

  // A slot whose kind word was overwritten with a kind the service never makes reads no rate
  // word beyond the two.
  PlantU16(Slot(2), 40);
  // A non-zero value again, to show that the unknown kind stores a rate of 0 and does not leave
  // the cell as it was.
  PlantU32(rate.address(), 9);
  EXPECT_EQ(game::kGetTimerTickRate(2, rate.address()), 0u);
  EXPECT_EQ(ReadU32(rate.address()), 0u);

  EXPECT_EQ(game::kGetTickRateForKind(1), kFrequency);
  EXPECT_EQ(game::kGetTickRateForKind(0), 0u);
  EXPECT_EQ(game::kGetTickRateForKind(6), 0u);
  EXPECT_EQ(game::kGetPerformanceFrequency(), kFrequency);
  EXPECT_EQ(game::kGetMillisecondRate(rate.address()), 0u);
  EXPECT_EQ(ReadU32(rate.address()), 1000u);
  EXPECT_EQ(game::kQueryPlatformTimer(), 0u);
  EXPECT_EQ(game::kIsTimerServiceReady(), 1u);
  EXPECT_TRUE(raised.empty());
}

TEST_F(EngineStopwatchServiceTest, CallbackTimers) {
  constexpr uint32_t kCallback = 0x82100020;
  std::vector<uint32_t> calls;
  // The double records the handle it receives and returns 0x42, so both the argument and the
  // result of the hand-over can be checked.
  RegisterDouble<uint32_t(uint32_t)>(kCallback, [&](uint32_t handle) {
    calls.push_back(handle);
    return 0x42u;
  });
  ASSERT_EQ(game::kInitTimers(), 0u);
  // A third argument of 2 is refused with code 4 and takes no slot, so the next create still gets
  // id 0.
  EXPECT_EQ(game::kCreateCallbackTimer(3, kCallback, 2), kFailed);
  ASSERT_EQ(game::kCreateCallbackTimer(3, kCallback, 1), 0u);
  EXPECT_EQ(ReadU16(Slot(0)), 6);
  EXPECT_EQ(StateOf(0), 1);
  // Offset 28 holds the timer handle and offset 32 the callback address; the dispatcher searches
  // by the first and calls the second.
  EXPECT_EQ(ReadU32(Slot(0) + 28), 1u);
  EXPECT_EQ(ReadU32(Slot(0) + 32), kCallback);
  EXPECT_EQ(ReadU16(kUsedCount), 1);

  // Counter operations refuse it.
  vdk::guest::StackLocal<vdk::be_u64> out;
  EXPECT_EQ(game::kStartTimer(0), kFailed);
  EXPECT_EQ(game::kGetTimerElapsed(0, out.address()), kFailed);
  // Code 4 comes from the refused create; the two 6s mean that the slot is in use but has a kind
  // without a count.
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{4, 6, 6}));

  // The dispatcher hands over to the callback with r3 still the handle.
  ctx().r3.u64 = 2;
  game::kDispatchTimerCallback(ctx(), base());
  EXPECT_TRUE(calls.empty());
  ctx().r3.u64 = 1;
  game::kDispatchTimerCallback(ctx(), base());
  EXPECT_EQ(calls, std::vector<uint32_t>{1});
  // The callback's result is left in r3 for the dispatcher's caller.
  EXPECT_EQ(ctx().r3.u32, 0x42u);

  EXPECT_EQ(game::kDestroyTimer(0), 0u);
  // Destroy clears handle and callback but keeps the kind, so a late dispatch with handle 1 finds
  // nothing to call and the number of calls stays at one.
  EXPECT_EQ(ReadU32(Slot(0) + 28), 0u);
  EXPECT_EQ(ReadU32(Slot(0) + 32), 0u);
  EXPECT_EQ(ReadU16(Slot(0)), 6);
  EXPECT_EQ(ReadU16(kUsedCount), 0);
  ctx().r3.u64 = 1;
  game::kDispatchTimerCallback(ctx(), base());
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(EngineStopwatchServiceTest, DispatchTakesTheFirstCallbackTimerWithACallback) {
  constexpr uint32_t kFirst = 0x82100020;
  constexpr uint32_t kSecond = 0x82100040;
  std::vector<uint32_t> calls;
  RegisterDouble<void(uint32_t)>(kFirst, [&](uint32_t) { calls.push_back(kFirst); });
  RegisterDouble<void(uint32_t)>(kSecond, [&](uint32_t) { calls.push_back(kSecond); });
  ASSERT_EQ(game::kInitTimers(), 0u);
  ASSERT_EQ(game::kCreateTimer(1), 0u);  // a counter kind holding the handle is passed over
  // Slot 0 now matches by handle and callback, so its kind is the one thing that keeps the
  // dispatcher from taking it.
  PlantU32(Slot(0) + 28, 1);
  PlantU32(Slot(0) + 32, kFirst);
  ASSERT_EQ(game::kCreateCallbackTimer(0, kFirst, 0), 1u);
  // Both callback timers answer to handle 1, so the lower slot decides which is called.
  ASSERT_EQ(game::kCreateCallbackTimer(0, kSecond, 0), 2u);
  ctx().r3.u64 = 1;
  game::kDispatchTimerCallback(ctx(), base());
  EXPECT_EQ(calls, std::vector<uint32_t>{kFirst});
  PlantU32(Slot(1) + 32, 0);  // no callback: the next one is taken
  ctx().r3.u64 = 1;
  game::kDispatchTimerCallback(ctx(), base());
  EXPECT_EQ(calls, (std::vector<uint32_t>{kFirst, kSecond}));
}

TEST_F(EngineStopwatchServiceTest, ShutdownDestroysEveryStopwatch) {
  ASSERT_EQ(game::kInitTimers(), 0u);
  ASSERT_EQ(game::kCreateTimer(1), 0u);
  ASSERT_EQ(game::kCreateTimer(1), 1u);
  ASSERT_EQ(game::kCreateCallbackTimer(0, 0x82100020, 0), 2u);
  EXPECT_EQ(game::kShutdownTimers(), 0u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(StateOf(i), 0);
  EXPECT_EQ(ReadU32(Slot(2) + 32), 0u);
  EXPECT_EQ(ReadU16(kInitCount), 0);
  EXPECT_EQ(ReadU16(kUsedCount), 0);
  // Rate, module byte and channel flag outlive the shutdown; the init count and the used count go
  // back to 0.
  EXPECT_EQ(ReadU32(kKind1Rate), kFrequency);
  EXPECT_EQ(ReadU8(kModuleByte), kAssignedModule);
  EXPECT_EQ(ReadU16(kChannelFlag), 1);
  EXPECT_EQ(game::kStartTimer(0), kFailed);
  EXPECT_EQ(Codes(), std::vector<uint32_t>{2});
  // Started again, it keeps its module number.
  EXPECT_EQ(game::kInitTimers(), 0u);
  // The module byte is still set, so the second start assigns no new number.
  EXPECT_EQ(module_assignments, 1);
  EXPECT_EQ(game::kCreateTimer(1), 0u);
}

TEST_F(EngineStopwatchServiceTest, MillisecondsFromTheCounter) {
  struct Case {
    uint64_t counter;
    uint32_t ms;
  };
  // The result is counter times 1000 divided by the frequency, rounded down. The last two cases
  // show 50,000 ticks to a millisecond: 49,999 gives 0 and 50,000 gives 1. For 123,456,789 the
  // quotient is 2469.1, hence 2469.
  for (const Case c : {Case{123'456'789, 2469}, Case{(1ull << 32) + 5, 85899}, Case{0, 0},
                       Case{49'999, 0}, Case{50'000, 1}}) {
    counter = c.counter;
    EXPECT_EQ(game::kGetTimeMilliseconds(), c.ms) << c.counter;
  }
  EXPECT_EQ(ReadU32(kCachedFrequency), kFrequency);
  // The product wraps at 2^64 before the division.
  counter = 0x0010'0000'0000'0000ull;  // 2^52: times 1000 wraps
  const uint64_t wrapped = counter * 1000u;
  EXPECT_EQ(game::kGetTimeMilliseconds(), static_cast<uint32_t>(wrapped / kFrequency));
}

TEST_F(EngineStopwatchServiceTest, WaitOfZeroMillisecondsReturns) {
  ASSERT_EQ(game::kInitTimers(), 0u);
  EXPECT_EQ(game::kWaitMilliseconds(0), 0u);
  EXPECT_TRUE(raised.empty());
}

class EngineStopwatchCounterTest : public EngineStopwatchFixture {
 protected:
  // The base set-up has to run first, so that the registration after it has the last word on which
  // counter read is used.
  void SetUp() override {
    EngineStopwatchFixture::SetUp();
    InstallRegisteredFunctions();  // the real counter read again
  }
};

TEST_F(EngineStopwatchCounterTest, TheCounterIsWrittenLowWordFirst) {
  vdk::guest::StackLocal<vdk::be_u64> out;
  const uint32_t o = out.address();
  PlantU64(o, 0x0102030405060708ull);
  // Kinds other than 1 have no counter to read, so the planted value must survive both calls.
  game::kReadCounter(0, o);
  EXPECT_EQ(ReadU64(o), 0x0102030405060708ull);  // kind 0 writes nothing
  game::kReadCounter(2, o);
  EXPECT_EQ(ReadU64(o), 0x0102030405060708ull);

  // The two guest reads are bracketed by host reads of the same counter. As it never runs
  // backwards, the four values must be in order, and a count stored with its words swapped would
  // fall outside the bracket.
  const uint64_t before = vdk::kernel::PerformanceCounter();
  game::kReadCounter(1, o);
  const uint64_t read = CountAt(o);
  game::kReadPerformanceCounter(o);
  const uint64_t second = CountAt(o);
  const uint64_t after = vdk::kernel::PerformanceCounter();
  EXPECT_LE(before, read);
  EXPECT_LE(read, second);
  EXPECT_LE(second, after);
}

TEST_F(EngineStopwatchCounterTest, CountArithmeticIsTheCollisionTicks) {
  static_assert(game::kAddCount64.kAddress == 0x82288658);
  static_assert(game::kSubtractCount64.kAddress == 0x82288690);
  vdk::guest::StackLocal<vdk::be_u64[2]> counts;
  const uint32_t a = counts.address();
  // The words are low first, so the operands are 0x1FFFFFFF0 and 0x200000020. The low words add up
  // to 0x100000010, which leaves 0x10 and carries one into the high word: 1 + 2 + 1 = 4.
  PlantU32(a, 0xFFFFFFF0);
  PlantU32(a + 4, 1);
  PlantU32(a + 8, 0x20);
  PlantU32(a + 12, 2);
  game::kAddCount64(a, a + 8);
  EXPECT_EQ(ReadU32(a), 0x10u);
  EXPECT_EQ(ReadU32(a + 4), 4u);
  // The result goes back into the first operand. Taking 0x20 from 0x10 borrows from the high word,
  // 4 - 2 - 1 = 1, which restores the first value.
  game::kSubtractCount64(a, a + 8);
  EXPECT_EQ(ReadU32(a), 0xFFFFFFF0u);
  EXPECT_EQ(ReadU32(a + 4), 1u);
}

TEST_F(EngineStopwatchCounterTest, EmptyRoutinesReturn) {
  game::kTimerServiceEmptyA();
  game::kTimerServiceEmptyB();
}

}  // namespace
}  // namespace tavo::test
