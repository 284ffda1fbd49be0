// Event slot tables' release and teardown: a release under a lock the thread already holds, the
// slot and event given back, a registration the table does not hold refused, and the teardown's
// closes and frees (the heap's checking mode checks every category).
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports_objects.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_event_table.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/shared_objects/threads/wait_events.h"
#include "online/strings/events/slot_registration.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace so = tavo::online::shared_objects;
namespace str = tavo::online::strings;

constexpr uint32_t kTable = 0x82600000;  // a 36-byte event object

class OnlineInstancesEventSlotsTest : public OnlineTest {
 protected:
  uint32_t Keys() { return ReadU32(kTable + 24); }
  uint32_t Handle(uint32_t i) { return ReadU32(ReadU32(ReadU32(kTable + 20)) + 4 * i); }
  bool Signalled(uint32_t i) { return vdk::kernel::WaitForSingleObject(Handle(i), 0) == 0; }
};

TEST_F(OnlineInstancesEventSlotsTest, ReleasingUnderTheHeldLockGivesTheSlotBack) {
  so::EventObjectInit(kTable, 1);
  const uint32_t record = str::EventObjectRegister(kTable, 0x11, 0x22);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(ReadU32(Keys()), record);
  vdk::kernel::SetEvent(Handle(0));

  core::FrameworkLock(kTable);  // the owner holds the table's lock already
  core::EventSlotRelease(kTable, record);
  core::FrameworkUnlock(kTable);
  EXPECT_EQ(ReadU32(Keys()), 0u);
  EXPECT_FALSE(Signalled(0));  // reset

  const uint32_t again = str::EventObjectRegister(kTable, 0x33, 0x44);
  ASSERT_NE(again, 0u);
  EXPECT_EQ(ReadU32(Keys()), again);  // slot 0 again
  core::EventSlotRelease(kTable, again);
  core::DestroyEventObject(kTable);
}

TEST_F(OnlineInstancesEventSlotsTest, ARegistrationTheTableDoesNotHoldIsRefused) {
  so::EventObjectInit(kTable, 2);
  const uint32_t first = str::EventObjectRegister(kTable, 1, 2);
  const uint32_t second = str::EventObjectRegister(kTable, 3, 4);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  vdk::kernel::SetEvent(Handle(0));

  for (const uint32_t stranger : {0u, 0x82610000u}) {
    core::EventSlotRelease(kTable, stranger);
    EXPECT_EQ(ReadU32(Keys()), first);  // slot 0 and its event untouched
    EXPECT_EQ(ReadU32(Keys() + 4), second);
  }
  EXPECT_TRUE(Signalled(0));

  core::EventSlotRelease(kTable, second);
  EXPECT_EQ(ReadU32(Keys() + 4), 0u);
  core::EventSlotRelease(kTable, second);  // twice: no longer held, refused
  EXPECT_EQ(ReadU32(Keys()), first);
  core::EventSlotRelease(kTable, first);
  core::DestroyEventObject(kTable);
}

TEST_F(OnlineInstancesEventSlotsTest, TeardownClosesAllButMarkedHandlesAndFreesEverything) {
  const uint32_t table =
      core::FrameworkAllocate(36, core::AllocationCategory::kObject);
  ASSERT_NE(table, 0u);
  so::EventObjectInit(table, 3);
  const uint32_t handles = ReadU32(ReadU32(table + 20));
  const uint32_t kept = ReadU32(handles + 4);
  PlantU32(handles + 4, 0xFFFFFFFF);  // not to be closed
  PlantU16(table + 32, 9);            // a slot count beyond the handle block's own count
  EXPECT_EQ(core::DeleteEventObject(table, 1), table);
  // The handle marked -1 is still open; the others are not.
  EXPECT_EQ(vdk::kernel::CloseHandle(kept), 1u);
}

TEST_F(OnlineInstancesEventSlotsTest, DeletingWithoutTheFlagKeepsTheTable) {
  so::EventObjectInit(kTable, 1);
  PlantU32(kTable + 28, 5);
  EXPECT_EQ(core::DeleteEventObject(kTable, 0), kTable);
  EXPECT_EQ(ReadU32(kTable + 28), 5u);
  EXPECT_EQ(ReadU32(kTable), 0u);  // the lock's section gone
}

}  // namespace
