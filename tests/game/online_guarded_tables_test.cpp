// The guarded tables: the value table's removal, the live-instance count under its lock from two
// threads and the worker processor's chain.
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/locks/guarded_tables.h"
#include "online/core_runtime/members/members_records.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr uint32_t kObject = 0x82600000;
constexpr uint32_t kOther = 0x82600400;

class GuardedTablesTest : public OnlineTest {};

class ValueTableTest : public GuardedTablesTest {
 protected:
  // The part holds a count at +0, 256 slots of four bytes from +4, and the lock holder at 4 + 4 *
  // 256 = 1028. The lock is set up before the table is made known to the code under test.
  void SetUp() override {
    GuardedTablesTest::SetUp();
    part_ =
        core::FrameworkAllocate(sizeof(core::ValueTablePart), core::AllocationCategory::kObject);
    core::CriticalSectionHolderInit(part_ + 1028);
    core::SetValueTable(part_);
  }
  // The lock lives inside the part, so it is released before the part's memory is.
  void TearDown() override {
    core::CriticalSectionRelease(part_ + 1028);
    core::FrameworkRelease(part_, core::AllocationCategory::kObject);
    GuardedTablesTest::TearDown();
  }
  void Fill(std::vector<uint32_t> values) {
    // Only the count and the given slots are written; slots past the count keep what they held.
    PlantU32(part_, static_cast<uint32_t>(values.size()));
    for (uint32_t i = 0; i < values.size(); ++i)
      PlantU32(part_ + 4 + 4 * i, values[i]);
  }
  std::vector<uint32_t> Values() const {
    std::vector<uint32_t> values;
    // The limit of 256 keeps a damaged count from leading the read past the slots into the lock.
    for (uint32_t i = 0; i < ReadU32(part_) && i < 256; ++i)
      values.push_back(ReadU32(part_ + 4 + 4 * i));
    return values;
  }
  uint32_t part_ = 0;
};

TEST_F(ValueTableTest, RemovalTakesTheFirstOccurrenceAndMovesTheRestDown) {
  Fill({5, 6, 7, 6});
  // The 6 in slot 1 goes, 7 and the second 6 move down one slot, and the count drops from 4 to 3.
  core::GlobalSlotTableRemove(6);
  EXPECT_EQ(Values(), (std::vector<uint32_t>{5, 7, 6}));
  core::GlobalSlotTableRemove(9);  // absent: nothing changes
  EXPECT_EQ(Values(), (std::vector<uint32_t>{5, 7, 6}));
  core::GlobalSlotTableRemove(6);  // the last value: nothing moves
  EXPECT_EQ(Values(), (std::vector<uint32_t>{5, 7}));
  // Offset 12 is slot 2, now just past the count of 2. Removal lowers the count without clearing
  // the slot.
  EXPECT_EQ(ReadU32(part_ + 12), 6u);  // the old slot keeps its word
  std::vector<uint32_t> full(256);
  for (uint32_t i = 0; i < 256; ++i)
    full[i] = i + 1;
  Fill(full);
  // The value 256 sits in the very last slot, so this checks that the search reaches it. Removing
  // 1 from slot 0 then moves all the others down, which puts 2 in front.
  core::GlobalSlotTableRemove(256);
  EXPECT_EQ(ReadU32(part_), 255u);
  core::GlobalSlotTableRemove(1);
  EXPECT_EQ(ReadU32(part_ + 4), 2u);
  EXPECT_EQ(ReadU32(part_), 254u);
  PlantU32(part_, 0xFFFFFFF0);  // a damaged count: the 256 slots are searched, no further
  core::GlobalSlotTableRemove(0xDEAD);
  EXPECT_EQ(ReadU32(part_), 0xFFFFFFF0u);
  // With the count valid again and 2 in slot 0, a removal that still reached this table would
  // change that slot.
  PlantU32(part_, 254);
  core::SetValueTable(0);
  core::GlobalSlotTableRemove(2);  // no table: nothing
  EXPECT_EQ(ReadU32(part_ + 4), 2u);
}

TEST_F(GuardedTablesTest, LiveInstancesCountUnderTheirLockFromTwoThreads) {
  EXPECT_EQ(core::LiveInstanceCount(), 0u);
  // The second argument ends up in the object's word at +16, and the call adds one to the count.
  core::CountLiveInstance(kObject, 0x77);
  EXPECT_EQ(ReadU32(kObject + 16), 0x77u);
  // Each thread opens its own guest scope before calling in. A failed ASSERT leaves only this
  // lambda, so that thread would add nothing and the total would be short.
  auto work = [&](uint32_t object) {
    vdk::runtime::GuestThreadScope scope;
    ASSERT_TRUE(scope.ok());
    for (int i = 0; i < 200; ++i)
      core::CountLiveInstance(object, 1);
  };
  std::thread first(work, kOther);
  // The objects are 0x40 apart, so the words at +16 do not overlap and the threads meet only at
  // the count. The total is 1 + 200 + 200 = 401; a lost update would make it smaller.
  std::thread second(work, kOther + 0x40);
  first.join();
  second.join();
  EXPECT_EQ(core::LiveInstanceCount(), 401u);
}

TEST_F(GuardedTablesTest, TheWorkerProcessorFollowsTheChainAndStopsAtABrokenLink) {
  // The chain runs from the word at +16 of the object to kOther, then through the word at +28
  // there. Each call meets a zero at one of these links, and the test passes if both return
  // without a fault.
  PlantU32(kObject + 16, 0);
  core::SetWorkerProcessor(kObject, 2);  // nothing to follow: no call, no fault
  PlantU32(kObject + 16, kOther);
  PlantU32(kOther + 28, 0);
  core::SetWorkerProcessor(kObject, 2);
}

}  // namespace
