// The named table of owned records and the small destructors: each record's two statistics leave
// the statistic list, null records are skipped, the tracked item's deleting destructor, the
// published singleton's destructor and the container holder.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/collections/container_trees.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/statistics/lists.h"
#include "online/serialisation/registries/owned_record_table.h"
#include "online/serialisation/teardown/small_destructors.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace collections = tavo::online::collections;
namespace core = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;
namespace strings = tavo::online::strings;

// Fixed guest addresses. The table keeps its name pointer at +0 and its map at +4; kElement is
// scratch space for one 8-byte key and value pair.
constexpr uint32_t kTable = 0x82600000;
constexpr uint32_t kText = 0x82601000;
constexpr uint32_t kName = 0x82601100;
constexpr uint32_t kElement = 0x82601200;

class OnlineMembersOwnedRecordTableTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantString(kText, "records");
    // From here the word at kName points to the text, which is why later calls pass either kName
    // itself or ReadU32(kName).
    strings::DuplicateString(kName, kText);
  }
  // A record (category 3) whose two statistics are registered.
  uint32_t Record() {
    // 56 bytes hold two 28-byte statistics back to back, at +0 and +28. No test frees a record:
    // destroying the table it was inserted into does that.
    const uint32_t record = core::FrameworkAllocate(56, core::AllocationCategory::kObject);
    core::NamedStatisticInit(record, ReadU32(kName));
    core::NamedStatisticInit(record + 28, ReadU32(kName));
    return record;
  }
  // The two orderings compare only the key word, so a null value is as insertable as a record. A
  // key already present fails the assertion, which leaves this helper but not the calling test.
  void Insert(uint32_t key, uint32_t value) {
    PlantU32(kElement, key);
    PlantU32(kElement + 4, value);
    ASSERT_TRUE(collections::ContainerTreeInsertUnique(
                    kTable + 4, kElement, 8, [key](uint32_t e) { return key < Word(e); },
                    [key](uint32_t e) { return Word(e) < key; })
                    .inserted);
  }
  static uint32_t Word(uint32_t address) { return vdk::guest::At<vdk::be_u32>(address); }
  uint32_t ListedStatistics() { return ReadU32(core::NamedStatisticListAddress() + 12); }
};

TEST_F(OnlineMembersOwnedRecordTableTest, AnEmptyTableFreesOnlyItsMapAndName) {
  EXPECT_EQ(ser::ConstructNamedRecordTable(kTable, kName), kTable);
  EXPECT_EQ(ReadString(ReadU32(kTable)), "records");
  // Equal text at a different address: the table owns its own copy of the name, so destroying it
  // leaves kName's text alone.
  EXPECT_NE(ReadU32(kTable), ReadU32(kName));
  ser::DestroyNamedRecordTable(kTable);
  EXPECT_EQ(ReadU32(kTable), 0u);
  EXPECT_EQ(ReadU32(kTable + 4), 0u);
}

TEST_F(OnlineMembersOwnedRecordTableTest,
       EveryRecordsStatisticsLeaveTheListAndNullRecordsAreSkipped) {
  ser::ConstructNamedRecordTable(kTable, kName);
  // Read after construction, so the differences below come from the records alone.
  const uint32_t before = ListedStatistics();
  Insert(2, Record());
  Insert(1, 0);
  Insert(3, Record());
  // Two records with two statistics each give 4; the null under key 1 adds none.
  EXPECT_EQ(ListedStatistics(), before + 4);
  ser::DestroyNamedRecordTable(kTable);
  EXPECT_EQ(ListedStatistics(), before);
  EXPECT_EQ(ReadU32(kTable + 4), 0u);
}

TEST_F(OnlineMembersOwnedRecordTableTest,
       TheTrackedItemLeavesTheTrackedListAndFreesOnlyWithFlagOne) {
  const uint32_t list = core::GetTrackedObjectList();
  for (uint32_t flags : {0u, 1u}) {
    const uint32_t item = core::FrameworkNew(16, 0, 0);
    core::TrackedObjectInit(item);
    // Read while the item is still listed, hence exactly one less after the deletion.
    const uint32_t listed = ReadU32(list + 12);
    EXPECT_EQ(ser::TrackedItemDelete(item, flags), item);
    EXPECT_EQ(ReadU32(list + 12), listed - 1);
    // With flag 1 the storage has already been freed by the call, so freeing it here as well would
    // be a double free.
    if (flags == 0) core::FrameworkDelete(item);
  }
}

TEST_F(OnlineMembersOwnedRecordTableTest, ThePublishedPointerReadsNullAfterTheDestructor) {
  const uint32_t object = kTable + 0x100;
  EXPECT_EQ(ser::ContainerHolderInit(object + 4), object + 4);
  EXPECT_NE(ReadU32(object + 4), 0u);
  EXPECT_EQ(ReadU32(object + 8), 0u);
  ser::PublishSingleton(object);
  EXPECT_EQ(ser::PublishedSingleton(), object);
  ser::PublishedSingletonDestroy(object);
  EXPECT_EQ(ser::PublishedSingleton(), 0u);
  EXPECT_EQ(ReadU32(object), ser::PublishedSingletonTable());
  EXPECT_EQ(ReadU32(object + 4), 0u);
  // A value that is not the object's address: the destructor clears the published pointer without
  // comparing it. This second run also meets a holder whose word at +4 is already zero.
  ser::PublishSingleton(0x1234);
  ser::PublishedSingletonDestroy(object);  // whatever it held
  EXPECT_EQ(ser::PublishedSingleton(), 0u);
}

}  // namespace
