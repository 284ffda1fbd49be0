// The locked object set (clearing and destruction with and without ownership, removal), the
// locked object list's removals and the object pointer set's release-all.
#include <cstdint>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_calls_fixture.h"
#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/serialisation/master_lock/locked_object_set.h"
#include "online/serialisation/master_lock/master_lock_operations.h"
#include "online/serialisation/word_key_trees.h"
#include "online/shared_objects/collections/locked_collections.h"

namespace {

namespace on = tavo::online;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

// Each group of records has its own 0x1000-byte area, and the eight members planted below use only
// 128 bytes of theirs.
constexpr uint32_t kSet = 0x82760000;
constexpr uint32_t kObjectTable = 0x82761000;
constexpr uint32_t kObjects = 0x82762000;  // members, 16 bytes apart
constexpr uint32_t kList = 0x82763000;

class OnlineCallsLockedSetTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    // Members: slot 0 records a deletion (and whether both locks were held), slot 2 a release.
    PlantU32(kObjectTable + 0, DoubleAddress(0));
    // Offset 8 is slot 2 of the table that all members share, so a release called on any member
    // lands in the same double.
    PlantU32(kObjectTable + 8, DoubleAddress(1));
    // The double only records the call and frees nothing, so the members stay readable afterwards.
    // It returns the object's address, as a deleting destructor does.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(DoubleAddress(0), [this](uint32_t o, uint32_t f) {
      deleted_.push_back(o);
      flags_.push_back(f);
      // The lock state is sampled during the deletion, since the master lock may be left again by
      // the time the test looks.
      held_master_.push_back(
          on::core_runtime::HoldsLockOfRank(on::core_runtime::LockRank::kMaster));
      return o;
    });
    // Counting per object, and not in total, tells one object released twice from two objects
    // released once.
    RegisterDouble<void(uint32_t)>(DoubleAddress(1), [this](uint32_t o) { released_[o]++; });
    for (uint32_t i = 0; i < 8; ++i) PlantU32(Object(i), kObjectTable);
  }

  static constexpr uint32_t Object(uint32_t i) { return kObjects + 16 * i; }

  std::vector<uint32_t> deleted_;
  std::vector<uint32_t> flags_;
  std::vector<bool> held_master_;
  std::map<uint32_t, int> released_;
};

TEST_F(OnlineCallsLockedSetTest, AnOwningSetDeletesItsMembersWhenClearedSkippingNull) {
  ser::ConstructLockedObjectSet(kSet, 1);
  EXPECT_EQ(ReadU32(kSet), ser::LockedObjectSetTable());
  EXPECT_NE(ReadU32(kSet + 4), 0u);
  EXPECT_EQ(ReadU8(kSet + 16), 1u);
  // The members go in out of order and are deleted in rising address order, because the set is
  // sorted by its pointers. The null entry counts as a member, hence the count of 4, but no
  // deletion is called for it.
  for (const uint32_t o : {Object(2), Object(0), Object(1), 0u})
    ser::LockedObjectSetInsert(kSet, o);
  EXPECT_EQ(ser::LockedObjectSetCount(kSet), 4u);
  ser::ClearLockedObjectSet(kSet, true);
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{Object(0), Object(1), Object(2)}));
  // Flags 1 asks each member to free its own storage as well.
  EXPECT_EQ(flags_, (std::vector<uint32_t>{1, 1, 1}));
  EXPECT_EQ(held_master_, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(ser::LockedObjectSetCount(kSet), 0u);
  ser::DestroyLockedObjectSet(kSet);
}

TEST_F(OnlineCallsLockedSetTest, DestructionDeletesOnlyTheMembersOfAnOwningSet) {
  // The same address is built, filled and destroyed twice, so the second round also shows that a
  // destroyed set can be initialised again.
  for (const uint32_t owns : {0u, 1u}) {
    deleted_.clear();
    ser::ObjectSetInit(kSet, owns);
    for (uint32_t i = 0; i < 3; ++i) ser::LockedObjectSetInsert(kSet, Object(i));
    ser::ObjectSetDestroy(kSet);
    EXPECT_EQ(deleted_.size(), owns != 0 ? 3u : 0u) << owns;
    // Word 4, the section that construction made, is cleared by the destruction with or without
    // ownership.
    EXPECT_EQ(ReadU32(kSet + 4), 0u);
  }
}

TEST_F(OnlineCallsLockedSetTest, ClearingWithoutDeletionLeavesEveryMemberAlive) {
  ser::ConstructLockedObjectSet(kSet, 1);
  for (uint32_t i = 0; i < 3; ++i) ser::LockedObjectSetInsert(kSet, Object(i));
  // The set owns its members, yet false keeps them alive: for a clear, both ownership and the
  // argument matter.
  ser::ObjectSetClear(kSet, false);
  EXPECT_TRUE(deleted_.empty());
  EXPECT_EQ(ser::LockedObjectSetCount(kSet), 0u);
  ser::ClearLockedObjectSet(kSet, true);  // empty: nothing but the two locks
  EXPECT_TRUE(deleted_.empty());
  ser::DestroyLockedObjectSet(kSet);
}

TEST_F(OnlineCallsLockedSetTest, RemovingANonMemberIsRefusedAndDestroysNothing) {
  // This set does not own its members. Removal still deletes Object(1) below, because there the
  // last argument decides.
  ser::ConstructLockedObjectSet(kSet, 0);
  ser::LockedObjectSetInsert(kSet, Object(1));
  // A pointer that is not in the set must not be deleted even though deletion was asked for, since
  // the set cannot vouch for it.
  EXPECT_FALSE(ser::ObjectSetRemove(kSet, Object(2), true));
  EXPECT_TRUE(deleted_.empty());
  EXPECT_TRUE(ser::ObjectSetRemove(kSet, Object(1), true));
  EXPECT_EQ(deleted_, std::vector<uint32_t>{Object(1)});
  EXPECT_FALSE(ser::LockedObjectSetContains(kSet, Object(1)));
  EXPECT_TRUE(ser::AddToGuardedSet(kSet, Object(3)));
  // Inserting a member a second time reports false, and the set still holds it once, so a single
  // removal takes it out.
  EXPECT_FALSE(ser::AddToGuardedSet(kSet, Object(3)));
  EXPECT_TRUE(ser::RemoveFromGuardedSet(kSet, Object(3), false));
  // The count is still 1 from Object(1): removing Object(3) with false deleted nothing.
  EXPECT_EQ(deleted_.size(), 1u);
  ser::DestroyLockedObjectSet(kSet);
}

// --- The locked object list ----------------------------------------------------------------------

class OnlineCallsLockedListTest : public OnlineCallsLockedSetTest {
 protected:
  // The record is a 20-byte lock followed by the list at 20, whose head pointer is its first word
  // and whose element count is at 24.
  void PlantList(const std::vector<uint32_t>& values) {
    on::core_runtime::CriticalSectionObjectInit(kList, 0);
    on::collections::ContainerListInit(kList + 20);
    for (const uint32_t v : values) {
      PlantU32(0x82764000, v);
      // The insert takes the address of the value, so each value passes through one scratch word.
      // Inserting before the head node appends, which keeps the order of the vector.
      on::collections::ContainerListInsert(kList + 20, ReadU32(kList + 20), 0x82764000, 4);
    }
  }
  std::vector<uint32_t> Values() {
    std::vector<uint32_t> values;
    const uint32_t head = ReadU32(kList + 20);
    // The list is circular and ends where the next pointer, a node's first word, leads back to the
    // head. The limit of 100 stops the walk if a damaged link never gets there.
    for (uint32_t n = ReadU32(head); n != head && values.size() < 100; n = ReadU32(n)) {
      values.push_back(ReadU32(n + 8));
    }
    return values;
  }
};

TEST_F(OnlineCallsLockedListTest, RemoveAllTakesEveryEntryOfTheObjectAndTouchesNoReference) {
  const uint32_t a = Object(0), b = Object(1);
  // The entries of a stand at the front, in the middle and at the end, so unlinking is tried at
  // each position. Five entries less three leave two.
  PlantList({a, b, a, b, a});
  so::LockedListRemoveAll(kList, a);
  EXPECT_EQ(Values(), (std::vector<uint32_t>{b, b}));
  EXPECT_EQ(ReadU32(kList + 24), 2u);
  // Removing an object that is not listed leaves the count unchanged.
  so::LockedListRemoveAll(kList, Object(5));
  EXPECT_EQ(ReadU32(kList + 24), 2u);
  EXPECT_TRUE(released_.empty());
}

TEST_F(OnlineCallsLockedListTest, TakeAndReleaseTakesTheFirstEntryOnly) {
  const uint32_t a = Object(0), b = Object(1);
  // The object is listed twice, so taking one entry leaves the other in place, and only one
  // reference is dropped for it.
  PlantList({b, a, a});
  EXPECT_TRUE(so::LockedListTakeAndRelease(kList, a));
  EXPECT_EQ(Values(), (std::vector<uint32_t>{b, a}));
  EXPECT_EQ(released_[a], 1);
  EXPECT_FALSE(so::LockedListTakeAndRelease(kList, Object(4)));
}

TEST_F(OnlineCallsLockedListTest, ReleaseAllReleasesEachElementOnceAndEmptiesTheSet) {
  // Here kSet is a bare tree without a table or lock in front, so its element count is at word 4,
  // where the locked set keeps its section.
  on::collections::ContainerTreeInit(kSet);
  // Releasing from an empty set is tried first and must call no method.
  so::ObjectPointerSetReleaseAll(kSet);
  EXPECT_TRUE(released_.empty());
  for (uint32_t i = 0; i < 4; ++i) ser::WordSetInsert(kSet, Object(i));
  so::ObjectPointerSetReleaseAll(kSet);
  EXPECT_EQ(ReadU32(kSet + 4), 0u);
  // The map has an entry only for objects that were released, so four entries mean that none of
  // the four was missed.
  ASSERT_EQ(released_.size(), 4u);
  for (const auto& [object, times] : released_) EXPECT_EQ(times, 1) << object;
}

}  // namespace
