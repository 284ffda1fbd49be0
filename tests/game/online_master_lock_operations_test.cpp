// Operations under the master lock: observers in level order, member groups and their handler,
// offers, watchers, detaching, single fields, call flags and waiting jobs.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_calls_fixture.h"
#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/serialisation/master_lock/master_lock_operations.h"
#include "online/serialisation/word_key_trees.h"

namespace {

namespace on = tavo::online;
namespace ser = tavo::online::serialisation;
namespace con = tavo::online::connections;

constexpr uint32_t kGroup = 0x82780000;
// Just the word at +8, slot two, is planted in this table, so an offer is the one call through it
// that the tests provide for.
constexpr uint32_t kGroupTable = 0x82780100;
constexpr uint32_t kObjectTable = 0x82780200;
constexpr uint32_t kObjects = 0x82781000;  // 16 bytes apart
constexpr uint32_t kList = 0x82782000;
constexpr uint32_t kScratch = 0x82783000;
constexpr uint32_t kJob = 0x82784000;
constexpr uint32_t kJobHolder = 0x82784100;

uint32_t g_handlers_made = 0;
// Hands out object 15, which carries the test class's table from SetUp; destroying the handler
// therefore shows up in deleted_ like any other object's deletion.
uint32_t MakeHandler(uint32_t /*group*/) {
  ++g_handlers_made;
  return kObjects + 16 * 15;  // an object of the test's class
}

// Plants sixteen objects sharing one table and records the calls made through it: slot zero
// appends to deleted_, slot two to released_. Neither double frees or changes the object, so a
// test can still read its fields afterwards.
class OnlineCallsMasterLockTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    g_handlers_made = 0;
    PlantU32(kObjectTable + 0, DoubleAddress(0));
    PlantU32(kObjectTable + 8, DoubleAddress(1));
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(DoubleAddress(0), [this](uint32_t o, uint32_t) {
      deleted_.push_back(o);
      return o;
    });
    RegisterDouble<void(uint32_t)>(DoubleAddress(1),
                                   [this](uint32_t o) { released_.push_back(o); });
    for (uint32_t i = 0; i < 16; ++i) PlantU32(Object(i), kObjectTable);
  }

  static constexpr uint32_t Object(uint32_t i) { return kObjects + 16 * i; }

  // Builds a group with no handler (+4 is zero) and two empty trees at +16 and +24. Members and
  // watchers need both initialised before the first add.
  void PlantGroup() {
    PlantU32(kGroup, kGroupTable);
    PlantU32(kGroup + 4, 0);
    on::collections::ContainerTreeInit(kGroup + 16);
    on::collections::ContainerTreeInit(kGroup + 24);
    PlantU32(kGroupTable + 8, DoubleAddress(2));
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(DoubleAddress(2), [this](uint32_t, uint32_t e) {
      offered_.push_back(ReadU32(e));
      // Sampled inside the call, because by the time OfferToGroup returns the lock would be free
      // either way.
      held_master_.push_back(
          on::core_runtime::HoldsLockOfRank(on::core_runtime::LockRank::kMaster));
      // Accepts the first offer and refuses the rest. For 11, 22, 33 the answers are 1, 0, 0, so a
      // caller that stopped at either answer would leave offered_ short.
      return offered_.size() == 1 ? 1u : 0u;
    });
  }

  // Inserting in front of the head node appends, since the list is a ring closed by that node;
  // values keep their order. Each value passes through kScratch, so whatever a test planted there
  // is overwritten.
  void PlantWordList(uint32_t list, const std::vector<uint32_t>& values) {
    on::collections::ContainerListInit(list);
    for (const uint32_t v : values) {
      PlantU32(kScratch, v);
      on::collections::ContainerListInsert(list, ReadU32(list), kScratch, 4);
    }
  }

  std::vector<uint32_t> ListValues(uint32_t list) {
    std::vector<uint32_t> values;
    const uint32_t head = ReadU32(list);
    // The walk ends on returning to the head node; the cap of 100 values keeps a broken ring from
    // looping forever.
    for (uint32_t n = ReadU32(head); n != head && values.size() < 100; n = ReadU32(n)) {
      values.push_back(ReadU32(n + 8));
    }
    return values;
  }

  std::vector<uint32_t> deleted_;
  std::vector<uint32_t> released_;
  std::vector<uint32_t> offered_;
  std::vector<bool> held_master_;
};

TEST_F(OnlineCallsMasterLockTest, ObserversGoInAscendingLevelKeepingTheOrderOfEqualLevels) {
  constexpr uint32_t kRegistry = 0x82785000;
  on::collections::ContainerListInit(kRegistry);
  // Levels are signed: -3 is planted as 0xFFFFFFFD and must still come first. Objects 0 and 2
  // share level 5 and stay in the order they were added, giving 1, 3, 0, 2.
  const int32_t levels[] = {5, -3, 5, 1};
  for (uint32_t i = 0; i < 4; ++i) {
    PlantU32(Object(i) + 4, static_cast<uint32_t>(levels[i]));
    ser::ObjectRegistryAddObserver(kRegistry, Object(i));
  }
  EXPECT_EQ(ListValues(kRegistry),
            (std::vector<uint32_t>{Object(1), Object(3), Object(0), Object(2)}));
}

TEST_F(OnlineCallsMasterLockTest, TheFirstMemberMakesOneHandlerAndTheLastRemovalDestroysIt) {
  ser::SetGroupHandlerFactory(&MakeHandler);
  PlantGroup();
  EXPECT_TRUE(ser::AddGroupMember(kGroup, Object(1)));
  // A duplicate is refused and leaves the handler count at one.
  EXPECT_FALSE(ser::AddGroupMember(kGroup, Object(1)));
  EXPECT_EQ(g_handlers_made, 1u);
  EXPECT_EQ(ReadU32(kGroup + 4), Object(15));
  EXPECT_EQ(ReadU32(Object(1) + 4), kGroup);
  EXPECT_TRUE(ser::AddGroupMember(kGroup, Object(0)));
  EXPECT_EQ(g_handlers_made, 1u);
  // Object 0 was added second but has the lower address, so the first member follows key order,
  // not the order of adding.
  EXPECT_EQ(ser::FirstGroupMember(kGroup), Object(0));
  EXPECT_TRUE(ser::RemoveGroupMember(kGroup, Object(0)));
  EXPECT_TRUE(ser::RemoveGroupMember(kGroup, Object(1)));
  EXPECT_EQ(ReadU32(Object(1) + 4), 0u);
  EXPECT_EQ(ReadU32(kGroup + 4), 0u);
  // The handler alone is deleted; removed members merely lose their link to the group at +4.
  EXPECT_EQ(deleted_, std::vector<uint32_t>{Object(15)});
  EXPECT_FALSE(ser::RemoveGroupMember(kGroup, Object(1)));
  EXPECT_EQ(ser::FirstGroupMember(kGroup), 0u);
}

TEST_F(OnlineCallsMasterLockTest, OffersReachSlotTwoForEveryElementOutsideTheLock) {
  PlantGroup();
  PlantWordList(kList, {11, 22, 33});
  // With no members the offer fails before slot two is reached.
  EXPECT_FALSE(ser::OfferToGroup(kGroup, kList));
  EXPECT_TRUE(offered_.empty());
  ser::AddGroupMember(kGroup, Object(2));
  EXPECT_TRUE(ser::OfferToGroup(kGroup, kList));
  // The result is true although the last two elements were refused.
  EXPECT_EQ(offered_, (std::vector<uint32_t>{11, 22, 33}));
  EXPECT_EQ(held_master_, (std::vector<bool>{false, false, false}));
}

TEST_F(OnlineCallsMasterLockTest, WatchersAreASetOfTheirOwn) {
  PlantGroup();
  EXPECT_TRUE(ser::AddGroupWatcher(kGroup, Object(4)));
  EXPECT_FALSE(ser::AddGroupWatcher(kGroup, Object(4)));
  EXPECT_TRUE(ser::RemoveGroupWatcher(kGroup, Object(4)));
  EXPECT_FALSE(ser::RemoveGroupWatcher(kGroup, Object(4)));
  // A watcher must not appear as a member, even though both kinds of set live in the same group.
  EXPECT_EQ(ser::FirstGroupMember(kGroup), 0u);
}

TEST_F(OnlineCallsMasterLockTest, DetachingAGroupWithoutMembersKeepsItsOwnedObject) {
  // This layout differs from kGroup: the owned object is at +0 and the member tree at +4.
  constexpr uint32_t kDetachable = 0x82786000;
  PlantU32(kDetachable, Object(9));
  on::collections::ContainerTreeInit(kDetachable + 4);
  EXPECT_FALSE(ser::DetachGroupMembers(kDetachable));
  EXPECT_EQ(ReadU32(kDetachable), Object(9));
  EXPECT_TRUE(deleted_.empty());
  for (const uint32_t i : {1u, 2u}) {
    ser::WordSetInsert(kDetachable + 4, Object(i));
    // The back link is planted by hand so that the checks below can see detaching clear it.
    PlantU32(Object(i) + 4, kDetachable);
  }
  EXPECT_TRUE(ser::DetachGroupMembers(kDetachable));
  EXPECT_EQ(deleted_, std::vector<uint32_t>{Object(9)});
  EXPECT_EQ(ReadU32(Object(1) + 4), 0u);
  EXPECT_EQ(ReadU32(Object(2) + 4), 0u);
  EXPECT_EQ(ReadU32(kDetachable + 8), 0u);
}

TEST_F(OnlineCallsMasterLockTest, FieldsAreSetUnderTheLock) {
  PlantU32(kScratch, 77);
  ser::ClearManagerOption(kScratch);
  EXPECT_EQ(ReadU32(kScratch), 0u);
  ser::ArmTimedValue(kScratch + 16, 0x1234);
  EXPECT_EQ(ReadU8(kScratch + 16), 1u);
  EXPECT_EQ(ReadU32(kScratch + 20), 0x1234u);
  PlantU32(kScratch + 40, 0x82000000);
  PlantU32(kScratch + 44, 5);
  // Clears the second word of the pair and leaves the first as it was.
  ser::ClearJobLink(kScratch + 40);
  EXPECT_EQ(ReadU32(kScratch + 40), 0x82000000u);
  EXPECT_EQ(ReadU32(kScratch + 44), 0u);
}

TEST_F(OnlineCallsMasterLockTest, OnlyAWaitingJobIsCompletedAndReleased) {
  PlantU32(kJob, kObjectTable);
  PlantU32(kJobHolder, kJob);
  constexpr uint32_t kGiven = 0x82784200;
  PlantU32(kGiven, 0x80050002);
  PlantU32(kGiven + 4, 0);
  PlantU32(kGiven + 8, 27);
  // Every state from 0 to 5 except 2, the waiting one, must stay unchanged and cause no release.
  for (const uint32_t state : {0u, 1u, 3u, 4u, 5u}) {
    PlantU32(kJob + 28, state);
    ser::CompleteWaitingJob(0, kGiven, kJobHolder);
    EXPECT_EQ(ReadU32(kJob + 28), state);
  }
  EXPECT_TRUE(released_.empty());
  PlantU32(kJob + 28, 2);
  ser::CompleteWaitingJob(0, kGiven, kJobHolder);
  EXPECT_EQ(ReadU32(kJob + 28), 3u);
  // The first word of the given result is copied into the job at +56.
  EXPECT_EQ(ReadU32(kJob + 56), 0x80050002u);
  EXPECT_EQ(released_, std::vector<uint32_t>{kJob});
  // Waiting again, the same job goes through the other entry point and ends the same way: state 3
  // and a second release.
  PlantU32(kJob + 28, 2);
  ser::CompleteHeldJob(0, 0, 0, kJobHolder);
  EXPECT_EQ(ReadU32(kJob + 28), 3u);
  EXPECT_EQ(released_.size(), 2u);
}

TEST_F(OnlineCallsMasterLockTest, ACallJobIsSettledOnceItsIdIsNoLongerPending) {
  const uint32_t call = NewContext();
  ASSERT_TRUE(con::BeginCall(call));
  // The job refers to its call by id, copied from the context's +48 to the job's +56.
  PlantU32(kJob + 56, ReadU32(call + 48));
  PlantU8(kJob + 64, 0);
  EXPECT_FALSE(ser::IsCallJobSettled(kJob));
  ser::MarkCallPending(kJob);
  EXPECT_EQ(ReadU8(kJob + 64), 1u);
  // The call is still pending here; the byte at +64 alone makes the job count as settled.
  EXPECT_TRUE(ser::IsCallJobSettled(kJob));
  PlantU8(kJob + 64, 0);
  // With the byte cleared, the job is settled because its call has left the pending state, and
  // marking it then has no effect.
  con::SetCallContextStateDefault(call, 4);
  EXPECT_TRUE(ser::IsCallJobSettled(kJob));
  ser::MarkCallPending(kJob);
  EXPECT_EQ(ReadU8(kJob + 64), 0u);
}

TEST_F(OnlineCallsMasterLockTest, IdsAreAppendedInListOrderAndListsLoseTheirFirstMatch) {
  const uint32_t ids = ser::GlobalIdList();
  ASSERT_NE(ids, 0u);
  on::collections::ContainerListInit(kList);
  ser::AppendIdsToGlobalList(kList);
  // The list is a {first, end} pair, so equal words mean that appending an empty list added
  // nothing.
  EXPECT_EQ(ReadU32(ids + 4), ReadU32(ids));
  PlantU32(Object(3) + 4, 30);
  PlantU32(Object(4) + 4, 40);
  PlantWordList(kList + 16, {Object(4), Object(3)});
  ser::AppendIdsToGlobalList(kList + 16);
  const uint32_t first = ReadU32(ids);
  // Two ids of four bytes each, read from the objects' +4 and kept in list order: 40, then 30.
  ASSERT_EQ(ReadU32(ids + 4) - first, 8u);
  EXPECT_EQ(ReadU32(first), 40u);
  EXPECT_EQ(ReadU32(first + 4), 30u);
  PlantWordList(kList + 32, {5, 6, 5});
  EXPECT_TRUE(ser::RemoveFromList(kList + 32, 5));
  EXPECT_EQ(ListValues(kList + 32), (std::vector<uint32_t>{6, 5}));
  EXPECT_FALSE(ser::RemoveFromList(kList + 32, 7));
}

}  // namespace
