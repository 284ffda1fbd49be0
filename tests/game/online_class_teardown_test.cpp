// Class teardown: the pooled reference holder's deleting destructor and the pool releases, the
// owning pointer vector, the vector, list and record-array holders, the keyed-bytes record, the
// locked container pair, and the held operation's abort.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/collections/fixed_block_pools.h"
#include "online/collections/named_objects.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/online_methods.h"
#include "online/shared_objects/classes/class_teardown.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace collections = tavo::online::collections;
namespace core = tavo::online::core_runtime;
namespace so = tavo::online::shared_objects;
namespace strings = tavo::online::strings;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kObject = 0x82600000;
constexpr uint32_t kWord = 0x82601000;
constexpr uint32_t kOwned = 0x82602000;  // owned objects {table, id, count}, 0x10 apart
constexpr uint32_t kTable = 0x82603000;
// Address of the first of two neighbouring methods; the second is 4 bytes on.
constexpr uint32_t kMethods = MethodRun(47, MethodGroup::kSmallMembers).Address(56);

// Records the ids of objects deleted through slot 0 and released through slot 2, so a test can
// tell which of the two happened, to whom and in what order.
class OnlineMembersClassTeardownTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantU32(kTable, kMethods);          // slot 0: delete
    PlantU32(kTable + 8, kMethods + 4);  // slot 2: release
    // Checks that deletion is asked for with flag 1 and frees nothing, since the owned objects are
    // planted words and not allocations.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kMethods, [this](uint32_t object, uint32_t flags) {
      EXPECT_EQ(flags, 1u);
      deleted_.push_back(ReadU32(object + 4));
      return object;
    });
    RegisterDouble<void(uint32_t)>(kMethods + 4, [this](uint32_t object) {
      released_.push_back(ReadU32(object + 4));
    });
  }
  // The address follows from the id, so asking twice for one id gives the same object: id 3 is at
  // kOwned + 0x30.
  uint32_t Owned(uint32_t id) {
    const uint32_t object = kOwned + id * 0x10;
    PlantU32(object, kTable);
    PlantU32(object + 4, id);
    return object;
  }
  std::vector<uint32_t> deleted_;
  std::vector<uint32_t> released_;
};

TEST_F(OnlineMembersClassTeardownTest,
       ThePooledHolderReleasesItsOwnerAndKeepsTheBlockWithFlagZero) {
  const uint32_t holder = collections::AllocBlock192();
  ASSERT_NE(holder, 0u);
  // A count other than zero, so that the 0 read after the delete is known to have been written.
  PlantU32(holder + 4, 3);
  PlantU32(holder + 36, Owned(7));
  // Flag 0 keeps the block, which is why its fields can still be read below.
  EXPECT_EQ(so::PooledRefHolderDelete(holder, 0), holder);
  EXPECT_EQ(released_, std::vector<uint32_t>{7});
  EXPECT_EQ(ReadU32(holder + 4), 0u);
  EXPECT_NE(ReadU32(holder), so::PooledRefHolderTable());  // the base's table now
  // The first delete left the base's table in place. The holder's own table has to go back in for
  // the call through slot 0 to reach the pooled delete again.
  PlantU32(holder, so::PooledRefHolderTable());
  // With no owner there is nothing to release, so released_ stays at one entry.
  PlantU32(holder + 36, 0);
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, holder, 1u), holder);
  EXPECT_EQ(released_.size(), 1u);
  // The block went back to its pool (a release the pool refused would be logged and reported).
  const uint32_t block = collections::AllocBlock240();
  ASSERT_NE(block, 0u);
  so::FreeBlock240(block);
  // A null block is accepted and ignored.
  so::Free240(0);
}

TEST_F(OnlineMembersClassTeardownTest,
       TheDatagramRecordKeepsItsBlockWithFlagZeroAndPoolsItWithOne) {
  const uint32_t record = collections::AllocBlock240();
  ASSERT_NE(record, 0u);
  core::NetPacketBaseInit(record, 0);
  PlantU32(record + 4, 2);
  EXPECT_EQ(so::DatagramRecordDeletingDestroy(record, 0), record);
  EXPECT_EQ(ReadU32(record + 4), 0u);
  // The first destroy tore the packet down, so it is set up anew before the second.
  core::NetPacketBaseInit(record, 0);
  EXPECT_EQ(so::DatagramRecordDeletingDestroy(record, 1), record);  // back to the 240-byte pool
}

TEST_F(OnlineMembersClassTeardownTest, TheOwningVectorDeletesItsElementsAndSkipsNulls) {
  // Room for four words, of which three are used: last is storage + 12 and end is storage + 16.
  // The middle one is null and must be passed over.
  const uint32_t storage = core::FrameworkAllocate(16, core::AllocationCategory::kContainer);
  PlantU32(storage, Owned(1));
  PlantU32(storage + 4, 0);
  PlantU32(storage + 8, Owned(3));
  // The vector itself is allocated too, because the delete with flag 1 at the end frees it.
  const uint32_t vector = core::FrameworkNew(12, 0, 0);
  PlantU32(vector, storage);
  PlantU32(vector + 4, storage + 12);
  PlantU32(vector + 8, storage + 16);
  so::OwningPointerVectorDestroy(vector);
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{1, 3}));
  // The cleared words are what makes the second destroy harmless: it finds no storage and no
  // elements.
  for (uint32_t word = 0; word < 3; ++word) EXPECT_EQ(ReadU32(vector + 4 * word), 0u);
  so::OwningPointerVectorDestroy(vector);  // never had storage: frees nothing
  EXPECT_EQ(so::OwningPointerVectorDelete(vector, 0), vector);
  EXPECT_EQ(so::OwningPointerVectorDelete(vector, 1), vector);
  EXPECT_EQ(deleted_.size(), 2u);
}

TEST_F(OnlineMembersClassTeardownTest, TheOwningVectorSkipsObjectsWithoutATableAndAReversedRange) {
  const uint32_t storage = core::FrameworkAllocate(8, core::AllocationCategory::kContainer);
  PlantU32(storage, 0xFFFFFFF0);  // names no readable object: not called, still cleared
  PlantU32(storage + 4, Owned(2));
  // Lies in planted memory, as Destroy frees the storage but not the vector's own three words.
  const uint32_t vector = kObject + 0x80;
  PlantU32(vector, storage);
  PlantU32(vector + 4, storage + 8);
  PlantU32(vector + 8, storage + 8);
  so::OwningPointerVectorDestroy(vector);
  EXPECT_EQ(deleted_, std::vector<uint32_t>{2});
  // A reversed range holds no element.
  const uint32_t reversed = core::FrameworkAllocate(8, core::AllocationCategory::kContainer);
  PlantU32(reversed, Owned(3));
  PlantU32(vector, reversed);
  // Last is now 4 bytes below first. A loop that only stops when the two are equal would run on
  // past the storage.
  PlantU32(vector + 4, reversed - 4);
  PlantU32(vector + 8, reversed + 8);
  so::OwningPointerVectorDestroy(vector);  // no element; the storage named by first freed
  EXPECT_EQ(deleted_.size(), 1u);
  EXPECT_EQ(ReadU32(vector), 0u);
}

TEST_F(OnlineMembersClassTeardownTest, TheVectorAndByteVectorFreeOnlyTheirStorage) {
  const uint32_t holder = core::FrameworkNew(16, 0, 0);
  so::VectorHolderInit(holder);
  const uint32_t storage = core::FrameworkAllocate(8, core::AllocationCategory::kContainer);
  // A real owned object is stored so that a wrong deletion would be recorded.
  PlantU32(storage, Owned(1));
  PlantU32(holder + 4, storage);
  PlantU32(holder + 8, storage + 4);
  PlantU32(holder + 12, storage + 8);
  EXPECT_EQ(so::VectorHolderDeletingDestroy(holder, 0), holder);
  EXPECT_TRUE(deleted_.empty());  // elements are not destroyed
  EXPECT_EQ(ReadU32(holder + 4), 0u);
  // The holder keeps its own table after flag 0, so slot 0 can be called again without planting
  // it.
  EXPECT_EQ(ReadU32(holder), so::VectorHolderTable());
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, holder, 1u), holder);

  // A byte vector has no table; its three words start at +0.
  const uint32_t bytes = core::FrameworkNew(12, 0, 0);
  const uint32_t data = core::FrameworkAllocate(4, core::AllocationCategory::kContainer);
  PlantU32(bytes, data);
  PlantU32(bytes + 4, data + 4);
  PlantU32(bytes + 8, data + 4);
  EXPECT_EQ(so::ByteVectorDelete(bytes, 0), bytes);
  EXPECT_EQ(ReadU32(bytes), 0u);
  EXPECT_EQ(ReadU32(bytes + 8), 0u);
  so::ByteVectorDelete(bytes, 1);
}

TEST_F(OnlineMembersClassTeardownTest, TheListHolderAndContainerPairFreeNodesOnly) {
  ASSERT_TRUE(collections::ContainerListInit(kObject + 4));
  PlantU32(kWord, Owned(1));
  collections::ContainerListInsert(kObject + 4, ReadU32(kObject + 4), kWord, 4);
  // Installs the holder's table itself: this test does not plant one beforehand.
  so::ListHolderDestroy(kObject);
  EXPECT_EQ(ReadU32(kObject), so::ListHolderTable());
  EXPECT_EQ(ReadU32(kObject + 4), 0u);

  const uint32_t pair = kObject + 0x40;
  ASSERT_TRUE(collections::ContainerListInit(pair));
  ASSERT_TRUE(collections::ContainerListInit(pair + 8));
  // Only the second list gets a node, so the pair is torn down with one empty and one filled list.
  collections::ContainerListInsert(pair + 8, ReadU32(pair + 8), kWord, 4);
  // The lock is a separate allocation named at +16, and the pair frees it and clears the word.
  PlantU32(pair + 16, core::FrameworkAllocate(28, core::AllocationCategory::kCriticalSection));
  so::LockedContainerPairDestroy(pair);
  EXPECT_EQ(ReadU32(pair + 16), 0u);
  EXPECT_EQ(ReadU32(pair), 0u);
  EXPECT_EQ(ReadU32(pair + 8), 0u);
  EXPECT_TRUE(deleted_.empty());
}

TEST_F(OnlineMembersClassTeardownTest, TheLockedListReleasesEachEntryOnceInOrder) {
  const uint32_t list = kObject;  // lock +0, items +20
  core::CriticalSectionObjectInit(list, 0);
  ASSERT_TRUE(collections::ContainerListInit(list + 20));
  so::LockedObjectListReleaseAll(list);  // empty: releases nothing
  EXPECT_TRUE(released_.empty());
  // Object 1 is listed twice, and each listing counts as a reference of its own.
  for (uint32_t id : {1u, 2u, 1u}) {
    PlantU32(kWord, Owned(id));
    collections::ContainerListInsert(list + 20, ReadU32(list + 20), kWord, 4);
  }
  so::LockedObjectListReleaseAll(list);
  EXPECT_EQ(released_, (std::vector<uint32_t>{1, 2, 1}));  // the same object twice: twice
  EXPECT_EQ(ReadU32(list + 24), 0u);
  // The list stays usable after the release, so a new entry can be added. It is then destroyed
  // unreleased, and released_ remains at three.
  PlantU32(kWord, Owned(3));
  collections::ContainerListInsert(list + 20, ReadU32(list + 20), kWord, 4);
  so::LockedObjectListDestroy(list);  // nodes only: nobody released
  EXPECT_EQ(released_.size(), 3u);
  EXPECT_EQ(ReadU32(list + 20), 0u);
  EXPECT_EQ(ReadU32(list), 0u);
}

TEST_F(OnlineMembersClassTeardownTest, TheNamedListRecordTearsDownItsHolderThenItsNamedObject) {
  const uint32_t record = kObject;  // table, named object at +4, list holder at +28
  PlantString(kWord + 0x100, "listed");
  strings::DuplicateString(kWord + 0x140, kWord + 0x100);
  collections::NamedObjectInit(record + 4, kWord + 0x140);
  ASSERT_TRUE(collections::ContainerListInit(record + 32));
  PlantU32(kWord, Owned(1));
  collections::ContainerListInsert(record + 32, ReadU32(record + 32), kWord, 4);
  // The second argument is the table the record is left with, as the check below shows.
  so::NamedListRecordDestroy(record, 0x82609000);
  EXPECT_EQ(ReadU32(record), 0x82609000u);  // the base table
  // The holder inside the record starts at +28, so its list is at +32. Its table remains while the
  // list's head is cleared.
  EXPECT_EQ(ReadU32(record + 28), so::ListHolderTable());
  EXPECT_EQ(ReadU32(record + 32), 0u);
  EXPECT_EQ(ReadU32(record + 8), 0u);  // the named object's count
  EXPECT_TRUE(deleted_.empty());
}

TEST_F(OnlineMembersClassTeardownTest, TheKeyedBytesRecordDestroysItsArray) {
  // The key in front of the array has to survive the destroy unchanged.
  PlantU32(kObject, 0x55);
  core::ByteArrayInit(kObject + 4);
  PlantBytes(kWord, std::vector<uint8_t>{1, 2, 3});
  ASSERT_TRUE(core::ByteArrayAssign(kObject + 4, kWord, 3));
  so::KeyedBytesRecordDestroy(kObject);
  EXPECT_EQ(ReadU32(kObject), 0x55u);
  EXPECT_EQ(ReadU32(kObject + 12), 0u);  // first
  EXPECT_EQ(ReadU32(kObject + 8), 0u);   // count
}

TEST_F(OnlineMembersClassTeardownTest, TheRecordArrayHolderResetsAnEmptyHolder) {
  PlantU32(kObject, 4);
  // The second word is zero, so there is no array to free; the first is planted as 4 to show that
  // the reset clears it.
  PlantU32(kObject + 4, 0);
  so::RecordArrayHolderReset(kObject);
  EXPECT_EQ(ReadU32(kObject), 0u);
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
}

}  // namespace
