// Slot event tables and registrations: the key search (under the table's lock), the per-key
// event operations on auto-reset events of the handle table, and the registration's signal and
// poll, on a table planted at literal addresses; another thread signals a polling registration.
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/kernel/exports_objects.h>

#include "game/online_fixture.h"
#include "online/core_runtime/instances/slot_event_table.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/strings/events/slot_registration.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace str = tavo::online::strings;

constexpr uint32_t kTable = 0x82600000;
constexpr uint32_t kCell = 0x82600100;
constexpr uint32_t kHandles = 0x82600204;  // counted block: the count at 0x82600200
constexpr uint32_t kKeys = 0x82600304;
// Registrations: their first word is the table.
constexpr uint32_t kA = 0x82600400;
constexpr uint32_t kB = 0x82600410;
constexpr uint32_t kC = 0x82600420;  // not in the table
constexpr uint32_t kOwner = 0x82600500;

class SlotEventsTest : public OnlineTest {
 protected:
  void TearDown() override {
    for (uint32_t handle : handles_)
      vdk::kernel::CloseHandle(handle);
    core::CriticalSectionRelease(kTable);
    OnlineTest::TearDown();
  }

  // A table of `keys.size()` slots, each with a fresh auto-reset event.
  void MakeTable(std::initializer_list<uint32_t> keys) {
    core::CriticalSectionObjectInit(kTable, 0x40000000);
    PlantU32(kTable + 20, kCell);
    PlantU32(kCell, kHandles);
    PlantU32(kTable + 24, kKeys);
    PlantU32(kTable + 28, 0);
    PlantU16(kTable + 32, static_cast<uint16_t>(keys.size()));
    PlantU32(kHandles - 4, static_cast<uint32_t>(keys.size()));
    PlantU32(kKeys - 4, static_cast<uint32_t>(keys.size()));
    uint32_t i = 0;
    for (uint32_t key : keys) {
      const uint32_t handle = vdk::kernel::CreateEvent(0, 0, 0, 0);
      ASSERT_NE(handle, 0u);
      handles_.push_back(handle);
      PlantU32(kHandles + 4 * i, handle);
      PlantU32(kKeys + 4 * i, key);
      ++i;
    }
    for (uint32_t registration : {kA, kB, kC})
      PlantU32(registration, kTable);
  }

  // Whether slot i's event is signalled now (a zero wait, which resets it).
  bool Signalled(uint32_t i) { return vdk::kernel::WaitForSingleObject(handles_[i], 0) == 0; }

  std::vector<uint32_t> handles_;
};

TEST_F(SlotEventsTest, ATableWithoutSlotsAnswersSlotZero) {
  MakeTable({});
  for (uint32_t key : {0u, kA, 0xFFFFFFFFu})
    EXPECT_EQ(core::FindSlotInLockedTable(kTable, key), 0u);
  PlantU32(kHandles, 0xDEAD);  // past the empty array: never used
  EXPECT_EQ(core::SlotTableGetEvent(kTable, kA), 0u);
  EXPECT_EQ(core::SlotTableSignal(kTable, kA), 0u);
  EXPECT_EQ(core::SlotTablePoll(kTable, kA), 0u);
}

TEST_F(SlotEventsTest, KeysFindTheirSlotsAndAnUnknownKeyGetsSlotZero) {
  MakeTable({kA, kB, 0});
  EXPECT_EQ(core::FindSlotInLockedTable(kTable, kB), 1u);
  EXPECT_EQ(core::FindSlotInLockedTable(kTable, kA), 0u);
  EXPECT_EQ(core::FindSlotInLockedTable(kTable, kC), 0u);
  EXPECT_EQ(core::FindSlotInLockedTable(kTable, 0), 2u);  // a free slot's key
  EXPECT_EQ(core::SlotTableGetEvent(kTable, kB), handles_[1]);
  EXPECT_EQ(core::SlotTableGetEvent(kTable, kC), handles_[0]);

  EXPECT_EQ(core::SlotTableSignal(kTable, kC), 1u);  // signals A's event
  EXPECT_FALSE(Signalled(1));
  EXPECT_TRUE(Signalled(0));
}

TEST_F(SlotEventsTest, EqualKeysResolveToTheLowerSlot) {
  MakeTable({kB, kA, kA});
  EXPECT_EQ(core::FindSlotInLockedTable(kTable, kA), 1u);
}

TEST_F(SlotEventsTest, TheSearchWorksWithLockingDisabled) {
  MakeTable({kA, kB});
  core::DisableFrameworkLocking();
  EXPECT_EQ(core::FindSlotInLockedTable(kTable, kB), 1u);
  core::EnableFrameworkLocking();
}

TEST_F(SlotEventsTest, ClearingAfterSignallingLeavesNothingToPoll) {
  MakeTable({kA, kB});
  EXPECT_EQ(core::SlotTableSignal(kTable, kB), 1u);
  EXPECT_EQ(core::SlotTableClearEvent(kTable, kB), 1u);
  EXPECT_EQ(core::SlotTablePoll(kTable, kB), 0u);
  EXPECT_EQ(core::SlotTableSignal(kTable, kB), 1u);
  EXPECT_EQ(core::SlotTablePoll(kTable, kB), 1u);
  EXPECT_EQ(core::SlotTablePoll(kTable, kB), 0u);  // auto reset
}

TEST_F(SlotEventsTest, ATableWithoutEventsFailsItsEventCalls) {
  MakeTable({kA});
  PlantU32(kCell, 0);
  EXPECT_EQ(core::SlotTableGetEvent(kTable, kA), 0u);
  EXPECT_EQ(core::SlotTableSignal(kTable, kA), 0u);
  EXPECT_EQ(core::SlotTableClearEvent(kTable, kA), 0u);
  EXPECT_EQ(core::SlotTablePoll(kTable, kA), 0u);
  PlantU32(kTable + 20, 0);
  EXPECT_EQ(core::SlotTableGetEvent(kTable, kA), 0u);
}

TEST_F(SlotEventsTest, ARegistrationPollsOnceForEachSignal) {
  MakeTable({kA, kB});
  EXPECT_EQ(str::SlotPoll(kB), 0u);
  str::SlotSignal(kB);
  EXPECT_EQ(str::SlotPoll(kA), 0u);  // another slot's event
  EXPECT_EQ(str::SlotPoll(kB), 1u);
  EXPECT_EQ(str::SlotPoll(kB), 0u);
}

TEST_F(SlotEventsTest, AnOwnerSignalsTheRegistrationItKeeps) {
  MakeTable({kA, kB});
  PlantU32(kOwner, 0x82601000);  // its class identity
  PlantU32(kOwner + 4, kB);
  str::SlotSignalMember(kOwner);
  EXPECT_FALSE(Signalled(0));
  EXPECT_TRUE(Signalled(1));
}

TEST_F(SlotEventsTest, AnotherThreadWakesAPollingRegistration) {
  MakeTable({kA, kB});
  std::thread signaller([] {
    vdk::runtime::GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    str::SlotSignal(kB);
  });
  // The registration's thread polls until the signal arrives (bounded: about 10 s at most).
  bool woken = false;
  for (int look = 0; look < 10000 && !woken; ++look) {
    woken = str::SlotPoll(kB) != 0;
    if (!woken) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  signaller.join();
  EXPECT_TRUE(woken);
  EXPECT_EQ(str::SlotPoll(kA), 0u);
  EXPECT_EQ(str::SlotPoll(kB), 0u);
}

}  // namespace
