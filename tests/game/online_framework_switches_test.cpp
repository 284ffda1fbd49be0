// The framework's process-wide switches and hooks (range hooks through doubles, the setting and
// its default, handle hooks, the current value, the latch), its platform calls, and the
// diagnostic counters with the foundation's event-counter names, two threads counting at once.
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/switches.h"
#include "online/online_methods.h"
#include "online/strings/diagnostics/diagnostic_counters.h"
#include "online/strings/timing/framework_clock.h"

namespace {

namespace fnd = tavo::online::foundation;
namespace str = tavo::online::strings;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kObject = 0x82600000;
constexpr uint32_t kWord = 0x82600100;
constexpr uint32_t kTable = 0x82600200;

// Gives a guest code address where a test can register a double. The index separates the range
// hook (0) from the two handle hooks (1 and 2).
constexpr uint32_t Double(uint32_t i) {
  return MethodRun(42, MethodGroup::kDiagnostics).Address(56 + i);
}

class FrameworkSwitchesTest : public OnlineTest {};

TEST_F(FrameworkSwitchesTest, ARangeHookAnswersWhetherItsValueLiesStrictlyInsideTheBounds) {
  uint32_t answer = 5;
  std::vector<uint32_t> seen;
  // The double captures answer by reference, so each case changes what the hook returns without
  // registering it again.
  RegisterDouble<uint32_t(uint32_t)>(Double(0), [&](uint32_t object) {
    seen.push_back(object);
    return answer;
  });
  EXPECT_EQ(fnd::RangeHookAWithin(kObject), 0u);  // no hook
  fnd::SetRangeHookA(Double(0));
  EXPECT_EQ(fnd::GetRangeHookA(), Double(0));
  EXPECT_EQ(fnd::GetRangeHookB(), 0u);
  // The bounds lie at +4 and +8 of the object, and both are exclusive: 5 is inside 4..10 but not
  // inside 5..10 or 4..5. The fourth row needs an unsigned comparison, as 0xFFFFFFFE would be -2
  // when read as signed and fall below 0.
  const struct {
    uint32_t low, high, value, within;
  } cases[] = {{5, 10, 5, 0},
               {4, 10, 5, 1},
               {4, 5, 5, 0},
               {0, 0xFFFFFFFF, 0xFFFFFFFE, 1},
               {0x80000000, 0xFFFFFFFF, 7, 0}};
  for (const auto& c : cases) {
    PlantU32(kObject + 4, c.low);
    PlantU32(kObject + 8, c.high);
    answer = c.value;
    EXPECT_EQ(fnd::RangeHookAWithin(kObject), c.within) << c.low << " " << c.value;
  }
  // Five cases, five calls: the first query, made before a hook was set, answered 0 without
  // calling anything.
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], kObject);
  // Hook A is set by now, yet B still answers 0: each has its own slot, though both may point to
  // the same function, as the next line does.
  EXPECT_EQ(fnd::RangeHookBWithin(kObject), 0u);
  fnd::SetRangeHookB(Double(0));
  answer = 6;
  PlantU32(kObject + 4, 5);
  PlantU32(kObject + 8, 10);
  EXPECT_EQ(fnd::RangeHookBWithin(kObject), 1u);
}

TEST_F(FrameworkSwitchesTest, TheSettingIsResetToItsDefault) {
  EXPECT_EQ(fnd::GetFrameworkSetting(), 0u);
  fnd::SetFrameworkSetting(42);
  fnd::SetFrameworkSettingDefault(7);
  EXPECT_EQ(fnd::GetFrameworkSetting(), 42u);  // the default alone changes nothing
  fnd::ResetFrameworkSetting();
  EXPECT_EQ(fnd::GetFrameworkSetting(), 7u);
  // A full reset goes to 0, not to the default of 7 that was set above.
  fnd::ResetFrameworkState();
  EXPECT_EQ(fnd::GetFrameworkSetting(), 0u);
}

TEST_F(FrameworkSwitchesTest, AHookedHandleHandsItsValueToTheHooks) {
  std::vector<uint32_t> acquired, released;
  RegisterDouble<void(uint32_t)>(Double(1), [&](uint32_t value) { acquired.push_back(value); });
  RegisterDouble<void(uint32_t)>(Double(2), [&](uint32_t value) { released.push_back(value); });
  EXPECT_EQ(fnd::HookedHandleInit(kObject, 0x1234), kObject);  // no hooks: only stored
  // Releasing calls the hook if there is one but leaves the stored word as it was.
  fnd::HookedHandleRelease(kObject);
  EXPECT_EQ(ReadU32(kObject), 0x1234u);
  fnd::SetHandleHooks(Double(1), Double(2));
  fnd::HookedHandleInit(kObject, 0xBEEF);
  // Changed behind the handle's back, so the release must hand over what the object holds now
  // (0xCAFE), not what it was given at init (0xBEEF).
  PlantU32(kObject, 0xCAFE);
  fnd::HookedHandleRelease(kObject);
  EXPECT_EQ(acquired, std::vector<uint32_t>{0xBEEF});
  EXPECT_EQ(released, std::vector<uint32_t>{0xCAFE});
}

TEST_F(FrameworkSwitchesTest, TheCurrentValueIsSwappedAndRestoredInItsGuestBlock) {
  const uint32_t block = fnd::GetCurrentValueBlock();
  ASSERT_NE(block, 0u);
  // Asking again returns the same block, so its address can be kept.
  EXPECT_EQ(fnd::GetCurrentValueBlock(), block);
  EXPECT_EQ(ReadU32(block), 0u);
  // Stores the old value at the given address and installs the new one. That address is the only
  // record of the old value, so nested swaps each need a word of their own.
  fnd::SwapCurrentValue(kWord, 11);
  EXPECT_EQ(ReadU32(kWord), 0u);
  EXPECT_EQ(ReadU32(block), 11u);
  fnd::SwapCurrentValue(kWord + 4, 22);
  EXPECT_EQ(ReadU32(kWord + 4), 11u);
  // Restores must run in the reverse order of the swaps. Restoring kWord first would put back 0,
  // and kWord + 4 would then bring 11 back for good.
  fnd::RestoreCurrentValue(kWord + 4);
  EXPECT_EQ(ReadU32(block), 11u);
  fnd::RestoreCurrentValue(kWord);
  EXPECT_EQ(ReadU32(block), 0u);
}

TEST_F(FrameworkSwitchesTest, TheSetUpObjectIsTheRandomSeeder) {
  EXPECT_EQ(fnd::GetSetupObject(), 0u);
  // Creating the seeder also registers it as the set-up object; no separate call is made for that.
  const uint32_t seeder = tavo::online::core_runtime::CreateRandomSeeder();
  ASSERT_NE(seeder, 0u);
  EXPECT_EQ(fnd::GetSetupObject(), seeder);
  tavo::online::core_runtime::FrameworkRelease(
      seeder, tavo::online::core_runtime::AllocationCategory::kObject);
}

TEST_F(FrameworkSwitchesTest, TheLatchIsSetOnlyWhileItsSwitchIsOn) {
  fnd::SetLatchIfEnabled();
  EXPECT_EQ(fnd::GetLatch(), 0);
  fnd::SetLatchSwitch(1);
  fnd::SetLatchIfEnabled();
  EXPECT_EQ(fnd::GetLatch(), 1);
  fnd::SetLatchSwitch(0);
  // Turning the switch off stops later sets but doesn't clear what is already latched.
  EXPECT_EQ(fnd::GetLatch(), 1);  // a latch stays
}

TEST_F(FrameworkSwitchesTest, PlatformCallsReachTheKernel) {
  EXPECT_EQ(fnd::FrameworkCurrentThreadId(), vdk::kernel::GetCurrentThreadId());
  fnd::FrameworkSleep(0);
  fnd::FrameworkDebugBreak();  // logged, then on

  // A critical section through the object's first word: recursive for its owner.
  const uint32_t section = 0x82600300;
  vdk::kernel::InitializeCriticalSection(section);
  // The object doesn't contain the section, only its address in the first word, and enter and
  // leave follow that pointer.
  PlantU32(kObject, section);
  fnd::CriticalSectionEnter(kObject);
  // The owner may enter again without blocking, but each enter needs its own leave before another
  // thread can get in.
  fnd::CriticalSectionEnter(kObject);
  // Starts as true, so the check for false passes only if the other thread really tried and was
  // refused.
  bool entered_elsewhere = true;
  std::thread other([&] {
    vdk::runtime::GuestThreadScope guest;
    // Only a try will do: a blocking enter would wait for this test's thread, which is itself
    // waiting in join.
    entered_elsewhere = vdk::kernel::TryEnterCriticalSection(section) != 0;
  });
  other.join();
  EXPECT_FALSE(entered_elsewhere);
  fnd::CriticalSectionLeave(kObject);
  fnd::CriticalSectionLeave(kObject);
  std::thread again([&] {
    vdk::runtime::GuestThreadScope guest;
    entered_elsewhere = vdk::kernel::TryEnterCriticalSection(section) != 0;
    // A section must be left by the thread that entered it, so this happens before the thread
    // ends.
    if (entered_elsewhere) vdk::kernel::LeaveCriticalSection(section);
  });
  again.join();
  EXPECT_TRUE(entered_elsewhere);
}

// --- Diagnostic counters ----------------------------------------------------------------------

class DiagnosticCountersTest : public OnlineTest {};

TEST_F(DiagnosticCountersTest, WithoutARecordNothingIsCountedAndTheFlagBitReadsSet) {
  EXPECT_EQ(str::GetDiagnosticCounters(), 0u);
  EXPECT_EQ(str::GetEventCounterTable(), 0u);
  // Counting sites don't need a record to exist; without one they do nothing, so callers needn't
  // check first.
  str::IncrementDiagnosticCounter(3);
  str::CountEvent(7);
  str::CountEventThree();
  str::DiagnosticMessage(0, 0);
  // With no record the flag reads as on, while a fresh record, whose flag word is 0x80, reads as
  // off. Creating the record therefore changes this answer.
  EXPECT_TRUE(str::DiagnosticFlagBit1());
  EXPECT_EQ(str::EventCounterFlagOn(), 1u);
  str::DestroyDiagnosticCounters();  // nothing to free
  EXPECT_EQ(str::GetDiagnosticCounters(), 0u);
}

TEST_F(DiagnosticCountersTest, AFreshRecordHasZeroCountersAndFlags0x80) {
  const uint32_t record = str::CreateDiagnosticCounters();
  ASSERT_NE(record, 0u);
  EXPECT_EQ(str::GetDiagnosticCounters(), record);
  // Nine counter words fill +0 to +32, and the flag word follows at +36.
  for (uint32_t i = 0; i < 9; ++i)
    EXPECT_EQ(ReadU32(record + 4 * i), 0u) << i;
  EXPECT_EQ(ReadU32(record + 36), 0x80u);
  EXPECT_FALSE(str::DiagnosticFlagBit1());
  EXPECT_EQ(str::EventCounterFlagOn(), 0u);
  // 0x82 is the initial 0x80 plus bit 1, the bit under test.
  PlantU32(record + 36, 0x82);
  EXPECT_TRUE(str::DiagnosticFlagBit1());
  str::DestroyDiagnosticCounters();
  EXPECT_EQ(str::GetDiagnosticCounters(), 0u);
}

TEST_F(DiagnosticCountersTest, SitesCountIntoTheirCountersAndIndexesPastTheLastAreRefused) {
  const uint32_t record = str::CreateDiagnosticCounters();
  ASSERT_NE(record, 0u);
  str::DiagnosticMessage(0, 0);
  str::CountEventThree();
  str::CountEvent(7);
  str::IncrementDiagnosticCounter(8);
  // Counter 9 would be at 4 x 9 = 36, so counting there would corrupt the flags.
  str::IncrementDiagnosticCounter(9);  // the flag word's place: refused
  // Taken as -1 this index would pass a signed "below 9" check and hit the word before the record.
  str::IncrementDiagnosticCounter(0xFFFFFFFF);
  PlantU32(record, 0xFFFFFFFF);
  str::IncrementDiagnosticCounter(0);  // wraps
  // Counter 3 has 2 because the message and CountEventThree both count there; 7 and 8 were each
  // hit once, and counter 0 went from 0xFFFFFFFF round to 0.
  const uint32_t expected[9] = {0, 0, 0, 2, 0, 0, 0, 1, 1};
  for (uint32_t i = 0; i < 9; ++i)
    EXPECT_EQ(ReadU32(record + 4 * i), expected[i]) << i;
  EXPECT_EQ(ReadU32(record + 36), 0x80u);
  str::DestroyDiagnosticCounters();
}

TEST_F(DiagnosticCountersTest, ATimeSourceChangeIsCounted) {
  const uint32_t record = str::CreateDiagnosticCounters();
  ASSERT_NE(record, 0u);
  str::SetTimeSourceCounted(0);
  // Offset 12 is counter 3, the one that messages and CountEventThree also use, so its total mixes
  // these sources.
  EXPECT_EQ(ReadU32(record + 12), 1u);
  str::DestroyDiagnosticCounters();
  str::SetTimeSourceCounted(0);  // no record: still installs, nothing counted
}

TEST_F(DiagnosticCountersTest, TwoThreadsCountingAtOnceLoseNoCount) {
  const uint32_t record = str::CreateDiagnosticCounters();
  ASSERT_NE(record, 0u);
  constexpr uint32_t kCounts = 20000;
  // Both threads hit the same counter, so the increment must be atomic: with a plain read, add and
  // write, two threads could read the same value and one count would be lost.
  auto count = [] {
    vdk::runtime::GuestThreadScope guest;
    for (uint32_t i = 0; i < kCounts; ++i)
      str::IncrementDiagnosticCounter(5);
  };
  std::thread first(count);
  std::thread second(count);
  first.join();
  second.join();
  // Counter 5 is at offset 20 and must end at exactly 40000.
  EXPECT_EQ(ReadU32(record + 20), 2 * kCounts);
  str::DestroyDiagnosticCounters();
}

TEST_F(DiagnosticCountersTest, ARecordMadeAgainReplacesTheOldOneWithoutFreeingIt) {
  const uint32_t first = str::CreateDiagnosticCounters();
  // Creating again only moves the current pointer. The first record stays allocated, and from here
  // on its address in first is the only way to free it.
  const uint32_t second = str::CreateDiagnosticCounters();
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(str::GetDiagnosticCounters(), second);
  // Frees the current record, the second; the first is released by hand below.
  str::DestroyDiagnosticCounters();
  tavo::online::core_runtime::FrameworkRelease(
      first, tavo::online::core_runtime::AllocationCategory::kObject);
}

TEST_F(DiagnosticCountersTest, ACounterTableCountsResetsAndKeepsFlagBits) {
  // These functions work on a table in the caller's memory, so no current record is needed.
  str::DiagnosticCountersInit(kTable);
  str::CounterIncrement(kTable, 4);
  str::CounterIncrement(kTable, 4);
  EXPECT_EQ(str::CounterGet(kTable, 4), 2u);
  str::CounterReset(kTable, 4);
  EXPECT_EQ(str::CounterGet(kTable, 4), 0u);
  str::CounterIncrement(kTable, 9);  // refused: the flag word is not a counter
  // Reading index 9 gives 0 and not the 0x80 stored at that place, so reads are bounded as well as
  // increments.
  EXPECT_EQ(str::CounterGet(kTable, 9), 0u);
  EXPECT_EQ(ReadU32(kTable + 36), 0x80u);

  // Bit 7 is already in 0x80, so setting it changes nothing and clearing it leaves 0. Bits from 32
  // up are ignored by set, clear and test. A shift that used only the low five bits would turn 32
  // into bit 0 and give 0x81.
  const struct {
    uint32_t bit, after_set, after_clear;
  } bits[] = {{0, 0x81, 0x80},  {7, 0x80, 0x00},  {31, 0x80000080, 0x80},
              {32, 0x80, 0x80}, {33, 0x80, 0x80}, {63, 0x80, 0x80}};
  for (const auto& b : bits) {
    // Planted again for each row, because the clear in the bit 7 row leaves 0 behind.
    PlantU32(kTable + 36, 0x80);
    str::CounterFlagSet(kTable, b.bit);
    EXPECT_EQ(ReadU32(kTable + 36), b.after_set) << b.bit;
    EXPECT_EQ(str::CounterFlagTest(kTable, b.bit), b.bit < 32 ? 1u : 0u) << b.bit;
    str::CounterFlagClear(kTable, b.bit);
    EXPECT_EQ(ReadU32(kTable + 36), b.after_clear) << b.bit;
  }
}

}  // namespace
