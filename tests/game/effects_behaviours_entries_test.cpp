// The behaviour entry points: trigger by handle, re-start in place, the last handle and the
// destruction of every behaviour.
#include <cstdint>

#include <gtest/gtest.h>
#include <vdk/guest/thread.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/entries/entries_api.h"
#include "effects_behaviours_factory_fixture.h"
#include "effects_behaviours_method_tables.h"
#include "support/log_capture.h"

namespace tavo::test {
namespace {

namespace fx = effects::behaviours;

// The base class's table, whose slots the tests plant.
constexpr uint32_t kVtable = 0x8200F9A4;
constexpr uint32_t kTriggerSlot = 0x82410200;
constexpr uint32_t kDestroyAll = 0x821970F0;

class EffectsBehavioursEntriesTest : public EffectsBehavioursFactoryFixture {
 protected:
  // A live behaviour in slot with the test's table; returns its handle.
  uint32_t Live(uint32_t slot) {
    const uint32_t h = Alloc(0x30);
    PlantU32(Resolve(h), kVtable);
    PlantU32(kTable + 4 * slot, h);
    return h;
  }
  // The trigger slot answers result; when allocate is set it first allocates (every object moves).
  void TriggerAnswers(uint32_t result, bool allocate = false) {
    PlantU32(kVtable + 8, kTriggerSlot);
    RegisterRawDouble(kTriggerSlot, [this, result, allocate](vdk::PPCContext& c, uint8_t*) {
      triggered_.push_back(HandleAt(c.r3.u32));
      if (allocate) Alloc(64);
      c.r3.u64 = result;
    });
  }
  std::vector<uint32_t> triggered_;
};

TEST_F(EffectsBehavioursEntriesTest, TriggerFinishesTheObjectOnANonZeroResult) {
  const uint32_t h = Live(5);
  TriggerAnswers(0);
  EXPECT_EQ(fx::kTriggerEffectBehaviourById(h), 0u);
  EXPECT_EQ(ReadU8(Resolve(h) + 0x1C), 0u);
  ASSERT_EQ(triggered_.size(), 1u);
  EXPECT_EQ(triggered_[0], h);
}

TEST_F(EffectsBehavioursEntriesTest, TriggerSetsFinishedOnTheObjectWhereverItMoved) {
  const uint32_t h = Live(0);
  TriggerAnswers(2, /*allocate=*/true);
  EXPECT_EQ(fx::kTriggerEffectBehaviourById(h), 2u);
  EXPECT_EQ(ReadU8(Resolve(h) + 0x1C), 1u);
  // No stray byte in the block the object left.
  for (const Block& b : blocks_) {
    if (b.handle != h) {
      EXPECT_EQ(ReadU8(b.data + 0x1C), 0u);
    }
  }
}

// The trigger slot gets the object in r3 and the caller's r4 to r6 and float registers as the
// caller left them, also when the object moved before the call.
TEST_F(EffectsBehavioursEntriesTest, TriggerPassesTheCallersOtherRegistersOn) {
  Live(0);
  const uint32_t h = Live(1);
  Free(ReadU32(kTable));  // everything moves
  PlantU32(kVtable + 8, kTriggerSlot);
  uint32_t r3 = 0, r4 = 0, r5 = 0, r6 = 0;
  double f1 = 0, f2 = 0, f3 = 0;
  RegisterRawDouble(kTriggerSlot, [&](vdk::PPCContext& c, uint8_t*) {
    r3 = c.r3.u32;
    r4 = c.r4.u32;
    r5 = c.r5.u32;
    r6 = c.r6.u32;
    f1 = c.f1.f64;
    f2 = c.f2.f64;
    f3 = c.f3.f64;
    c.r3.u64 = 0;
  });
  vdk::PPCContext& ctx = vdk::guest::Ctx();
  ctx.r4.u64 = 0x82401234;
  ctx.r5.u64 = 0x5678;
  ctx.r6.u64 = 0xFFFFFFFF;
  ctx.f1.f64 = 1.5;
  ctx.f2.f64 = -2.25;
  ctx.f3.f64 = 1e30;
  EXPECT_EQ(fx::kTriggerEffectBehaviourById(h), 0u);
  EXPECT_EQ(r3, Resolve(h));
  EXPECT_EQ(r4, 0x82401234u);
  EXPECT_EQ(r5, 0x5678u);
  EXPECT_EQ(r6, 0xFFFFFFFFu);
  EXPECT_EQ(f1, 1.5);
  EXPECT_EQ(f2, -2.25);
  EXPECT_EQ(f3, 1e30);
}

TEST_F(EffectsBehavioursEntriesTest, TriggerIgnoresHandlesOutsideTheTableOrNotResolving) {
  const uint32_t h = Live(0);
  TriggerAnswers(1);
  EXPECT_EQ(fx::kTriggerEffectBehaviourById(h + 1), 0u);  // not in the table
  PlantU32(kTable + 4, 0x777);                            // in the table, not in the heap
  EXPECT_EQ(fx::kTriggerEffectBehaviourById(0x777), 0u);
  EXPECT_EQ(fx::kTriggerEffectBehaviourById(0), 0u);  // matches a free slot, resolves to none
  EXPECT_TRUE(triggered_.empty());
}

// The puff pools' tables (ids 15 and 16) name no trigger: a script's or an event track's trigger
// of a live pool is refused with a log line; the pool stays live and unfinished.
TEST_F(EffectsBehavioursEntriesTest, TriggerOfAClassWithoutATriggerIsRefusedWithALogLine) {
  PlantClassMethodTables([this](uint32_t address, uint32_t word) { PlantU32(address, word); });
  for (const uint32_t table : {0x8200FD1Cu, 0x8200FDA0u}) {
    const uint32_t h = Live(0);
    PlantU32(Resolve(h), table);
    LogCapture log;
    EXPECT_EQ(fx::kTriggerEffectBehaviourById(h), 0u) << std::hex << table;
    EXPECT_TRUE(log.Contains("slot 2 names no code")) << std::hex << table;
    EXPECT_EQ(ReadU8(Resolve(h) + 0x1C), 0u);
    EXPECT_EQ(ReadU32(kTable), h);
  }
}

// A table slot whose handle now names a block that holds no behaviour (too small, or its first
// word no class's table, though that word leads to a trigger) calls nothing.
TEST_F(EffectsBehavioursEntriesTest, TriggerCallsNothingOnABlockThatHoldsNoBehaviour) {
  TriggerAnswers(1);
  constexpr uint32_t kForeignTable = 0x82410000;
  PlantU32(kForeignTable + 8, kTriggerSlot);
  const uint32_t foreign = Live(0);
  PlantU32(Resolve(foreign), kForeignTable);
  const uint32_t small = Alloc(8);  // a class's own data block of 8 bytes
  PlantU32(Resolve(small), kVtable);
  PlantU32(kTable + 4, small);
  for (const uint32_t h : {foreign, small}) {
    LogCapture log;
    EXPECT_EQ(fx::kTriggerEffectBehaviourById(h), 0u) << h;
    EXPECT_TRUE(log.Contains("holds no behaviour")) << h;
  }
  EXPECT_TRUE(triggered_.empty());
  EXPECT_EQ(ReadU8(Resolve(foreign) + 0x1C), 0u);
}

TEST_F(EffectsBehavioursEntriesTest, RecreateStartsTheOtherIdsFunctionOnTheSameObject) {
  Record(0x82197200);  // id 2's start
  const uint32_t h = Live(3);
  PlantU32(kLast, 0x44);
  fx::kRecreateEffectBehaviour(h, 10002, kPosition, kSecond, kMaterial, 0.5f);
  const auto starts = CallsAt(0x82197200);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].handle, h);
  EXPECT_EQ(starts[0].vtable, kVtable);
  EXPECT_EQ(starts[0].r5, kMaterial);  // id 2's form: material, then the second vector
  EXPECT_EQ(starts[0].r6, kSecond);
  EXPECT_EQ(starts[0].f1, 0.5f);
  EXPECT_EQ(ReadU32(kLast), 0x44u);
  EXPECT_EQ(ReadU32(kReuseFlag), 0u);
  EXPECT_EQ(ReadU32(kReuseHandle), h);
  EXPECT_EQ(allocations_, 1);
}

TEST_F(EffectsBehavioursEntriesTest, RecreateOfAnUnknownHandleOnlyClearsTheReuseHandle) {
  Record(0x82197200);
  Live(0);
  PlantU32(kReuseHandle, 0x99);
  fx::kRecreateEffectBehaviour(0x1234, 10002, kPosition, kSecond, kMaterial, 0.5f);
  EXPECT_EQ(ReadU32(kReuseHandle), 0u);
  EXPECT_EQ(ReadU32(kReuseFlag), 0u);
  EXPECT_TRUE(CallsAt(0x82197200).empty());
  // An effect id below 10000 wraps to an id the factory ignores.
  const uint32_t h = ReadU32(kTable);
  fx::kRecreateEffectBehaviour(h, 2, kPosition, kSecond, kMaterial, 0.5f);
  EXPECT_TRUE(CallsAt(0x82197200).empty());
  EXPECT_EQ(ReadU32(kReuseFlag), 0u);
}

// Re-starts that name no class: nothing allocated, started or written, the reuse flag down.
TEST_F(EffectsBehavioursEntriesTest, RecreateWithIdsWithoutAClassStartsNothing) {
  Record(0x82197C68);
  const uint32_t h = Live(0);
  const uint32_t object = Resolve(h);
  const std::vector<uint8_t> before = ReadBytes(object, 0x30);
  for (uint32_t effect : {10000u, 10003u, 10035u, 10998u, 11000u, 9999u, 0u, 0xFFFFFFFFu,
                          0x80000000u}) {
    fx::kRecreateEffectBehaviour(h, effect, kPosition, kSecond, kMaterial, 1e30f);
    EXPECT_EQ(ReadU32(kReuseFlag), 0u) << effect;
    EXPECT_EQ(ReadU32(kReuseHandle), h) << effect;
  }
  EXPECT_EQ(allocations_, 1);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(ReadBytes(Resolve(h), 0x30), before);
  EXPECT_EQ(ReadU32(kCount), 0u);
}

// Handles that name no live behaviour: freed, left from before a table reset, never issued.
TEST_F(EffectsBehavioursEntriesTest, TriggerOfOldOrForgedHandlesDoesNothing) {
  RegisterRawDouble(kDestroyAll, [](vdk::PPCContext&, uint8_t*) {});
  TriggerAnswers(1);
  const uint32_t kept = Live(0);
  const uint32_t freed = Live(1);
  Free(freed);
  for (uint32_t h : {freed, 0u, 0xFFFFFFFFu, 0x80000000u, 5001u}) {
    EXPECT_EQ(fx::kTriggerEffectBehaviourById(h), 0u) << h;
  }
  fx::kClearEffectBehaviours();
  EXPECT_EQ(fx::kTriggerEffectBehaviourById(kept), 0u);  // no longer in the table
  EXPECT_TRUE(triggered_.empty());
  EXPECT_EQ(ReadU8(Resolve(kept) + 0x1C), 0u);
}

TEST_F(EffectsBehavioursEntriesTest, TheLastHandleHasBothNames) {
  static_assert(fx::kGetLastEffectBehaviour.kAddress == 0x821A2D08);
  static_assert(fx::kReadEffectStateWord.kAddress == fx::kGetLastEffectBehaviour.kAddress);
  static_assert(fx::kStartEffectBehaviourById.kAddress == 0x821A5028);
  PlantU32(kLast, 0x1357);
  EXPECT_EQ(fx::kGetLastEffectBehaviour(), 0x1357u);
  EXPECT_EQ(fx::kReadEffectStateWord(), 0x1357u);
}

TEST_F(EffectsBehavioursEntriesTest, ClearingDestroysAllThenZeroesTheTableAndSingletonWords) {
  std::vector<uint32_t> seen;
  RegisterRawDouble(kDestroyAll,
                    [&](vdk::PPCContext&, uint8_t*) { seen.push_back(ReadU32(kTable + 8)); });
  PlantU32(kTable + 8, 5);
  PlantU32(kTable + 4 * 2047, 6);
  PlantU32(0x8288D5E4, 5);
  PlantU32(0x8288D65C, 0xABCD);  // not a singleton word
  fx::kClearEffectBehaviours();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], 5u);  // the destruction runs before the fill
  for (uint32_t i = 0; i < 2048; ++i)
    ASSERT_EQ(ReadU32(kTable + 4 * i), 0u) << i;
  EXPECT_EQ(ReadU32(0x8288D5E4), 0u);
  EXPECT_EQ(ReadU32(0x8288D65C), 0xABCDu);
}

}  // namespace
}  // namespace tavo::test
