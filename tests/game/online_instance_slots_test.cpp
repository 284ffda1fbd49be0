// Instance slot tables: the static table, taking the lowest free instance number of the
// registry, instance queries and singleton registrations, with the registry planted at literal
// addresses.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/online_methods.h"

namespace {

namespace core = tavo::online::core_runtime;

// The registry spans one word per instance number: the word at index n is instance n's table
// address, and zero marks a free number.
constexpr uint32_t kRegistry = 0x82600100;  // {first, last, end}
constexpr uint32_t kEntries = 0x82600200;
// Nothing is planted at these two addresses; the tests use them as nonzero entries, meaning
// numbers already taken.
constexpr uint32_t kTable1 = 0x82600400;
constexpr uint32_t kTable2 = 0x82600500;
constexpr uint32_t kRefusingHook =
    tavo::online::MethodRun(54, tavo::online::MethodGroup::kAsyncAndInstances).Address(62);

// Fixture that links a planted registry to the global slot table through the word at +56. Tests
// that skip PlantRegistry see the state without a registry.
class InstanceSlotTablesTest : public OnlineTest {
 protected:
  // A registry of `count` entries planted from `entries`, linked to the global table.
  uint32_t PlantRegistry(std::initializer_list<uint32_t> entries) {
    uint32_t at = kEntries;
    for (uint32_t entry : entries) {
      PlantU32(at, entry);
      at += 4;
    }
    PlantU32(kRegistry, kEntries);
    PlantU32(kRegistry + 4, at);
    // End equals last, so the planted registry has no spare room and a new table can go just into
    // a zero entry.
    PlantU32(kRegistry + 8, at);
    const uint32_t global = core::GlobalSlotTableAddress();
    PlantU32(global + 56, kRegistry);
    return global;
  }

  // Fresh means twelve zero slot words, +0 to +44, and the in-use byte 1 at +48. The registry word
  // at +56 is left to the caller.
  void ExpectFreshTable(uint32_t table) {
    for (uint32_t slot = 0; slot < 12; ++slot)
      EXPECT_EQ(ReadU32(table + 4 * slot), 0u) << slot;
    EXPECT_EQ(ReadU8(table + 48), 1u);
  }
};

TEST_F(InstanceSlotTablesTest, TheStaticTableStartsEmptyInUseAndWithoutRegistry) {
  const uint32_t global = core::GlobalSlotTableAddress();
  ASSERT_NE(global, 0u);
  EXPECT_EQ(core::GlobalSlotTableAddress(), global);
  ExpectFreshTable(global);
  EXPECT_EQ(ReadU32(global + 56), 0u);
  EXPECT_NE(core::FrameworkGlobalLockAddress(), 0u);
}

TEST_F(InstanceSlotTablesTest, WithoutRegistryOnlyInstanceZeroExists) {
  EXPECT_EQ(core::IsInstanceRegistered(0), 1u);
  EXPECT_EQ(core::IsInstanceRegistered(1), 0u);
  EXPECT_EQ(core::GetMaxInstanceNumber(), 0u);
  // With no registry the answer is 1, yet instance 1 is not registered: the number returned does
  // not prove that a table was made.
  EXPECT_EQ(core::AllocateInstanceTable(core::GlobalSlotTableAddress()), 1u);
}

TEST_F(InstanceSlotTablesTest, TheLowestFreeNumberGetsANewTable) {
  // Entry 0 is zero too but is not handed out: the search starts at 1, passes the two taken
  // entries and stops at 3.
  const uint32_t global = PlantRegistry({0, kTable1, kTable2, 0});
  EXPECT_EQ(core::GetMaxInstanceNumber(), 3u);
  EXPECT_EQ(core::IsInstanceRegistered(3), 0u);

  EXPECT_EQ(core::AllocateInstanceTable(global), 3u);
  const uint32_t table = ReadU32(kEntries + 12);
  ASSERT_NE(table, 0u);
  ExpectFreshTable(table);
  EXPECT_EQ(ReadU32(kEntries + 4), kTable1);  // the taken entries are left alone
  EXPECT_EQ(ReadU32(kEntries + 8), kTable2);
  EXPECT_EQ(core::IsInstanceRegistered(3), 1u);

  // The answer 4 equals the number of entries, one above the highest instance number, and so tells
  // that no number was free.
  EXPECT_EQ(core::AllocateInstanceTable(global), 4u);  // none free: nothing made
  EXPECT_EQ(core::IsInstanceRegistered(4), 0u);
  EXPECT_EQ(core::GetMaxInstanceNumber(), 3u);
  core::FrameworkRelease(table, core::AllocationCategory::kObject);
}

TEST_F(InstanceSlotTablesTest, AFreedMiddleNumberIsTakenFirst) {
  const uint32_t global = PlantRegistry({0, kTable1, 0, 0});
  EXPECT_EQ(core::AllocateInstanceTable(global), 2u);
  // Number 3 was free as well and stays free, since the search ends at 2.
  EXPECT_EQ(ReadU32(kEntries + 12), 0u);
  core::FrameworkRelease(ReadU32(kEntries + 8), core::AllocationCategory::kObject);
}

TEST_F(InstanceSlotTablesTest, ARegistryOfOneEntryGivesOneAndMakesNothing) {
  // The single entry belongs to instance 0. A search from 1 ends at once and answers the count, 1,
  // leaving 0xDEAD in place.
  const uint32_t global = PlantRegistry({0xDEAD});
  EXPECT_EQ(core::AllocateInstanceTable(global), 1u);
  EXPECT_EQ(ReadU32(kEntries), 0xDEADu);
  EXPECT_EQ(core::GetMaxInstanceNumber(), 0u);
  EXPECT_EQ(core::IsInstanceRegistered(1), 0u);
}

TEST_F(InstanceSlotTablesTest, AnEmptyOrReversedRegistryHoldsNoNumber) {
  PlantRegistry({});
  EXPECT_EQ(core::GetMaxInstanceNumber(), 0u);
  // The difference becomes -8 bytes, or -2 entries; it must count as none and not wrap to a huge
  // unsigned number.
  PlantU32(kRegistry + 4, kEntries - 8);  // last before first
  EXPECT_EQ(core::GetMaxInstanceNumber(), 0u);
  EXPECT_EQ(core::IsInstanceRegistered(1), 0u);
}

TEST_F(InstanceSlotTablesTest, ARefusedTableLeavesTheNumberFree) {
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kRefusingHook, [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 0u; });
  const uint32_t global = PlantRegistry({0, kTable1, 0});
  // Both addresses are asked for before the hook is set, so a first use of either does not run
  // into the refusal.
  core::GlobalSlotTableAddress();
  core::FrameworkGlobalLockAddress();
  core::SetFrameworkAllocHook(kRefusingHook);
  // The answer is 2 just as on success, so a caller has to look at the entry, or ask
  // IsInstanceRegistered, to learn that no table exists.
  EXPECT_EQ(core::AllocateInstanceTable(global), 2u);
  core::SetFrameworkAllocHook(0);
  EXPECT_EQ(ReadU32(kEntries + 8), 0u);
  EXPECT_EQ(core::IsInstanceRegistered(2), 0u);
}

TEST_F(InstanceSlotTablesTest, SingletonObjectIsStoredWithAndWithoutLocking) {
  constexpr uint32_t kRegistration = 0x82600600;
  // All five words start as 7, so a store outside the object word at +12 would show in its
  // neighbours at +8 and +16.
  for (uint32_t offset = 0; offset < 20; offset += 4)
    PlantU32(kRegistration + offset, 7);
  core::SlotSingletonSetObject(kRegistration, 0x82601234);
  EXPECT_EQ(ReadU32(kRegistration + 12), 0x82601234u);
  EXPECT_EQ(ReadU32(kRegistration + 8), 7u);
  EXPECT_EQ(ReadU32(kRegistration + 16), 7u);
  core::DisableFrameworkLocking();
  core::SlotSingletonSetObject(kRegistration, 0);
  EXPECT_EQ(ReadU32(kRegistration + 12), 0u);
  EXPECT_EQ(core::IsInstanceRegistered(0), 1u);
}

}  // namespace
