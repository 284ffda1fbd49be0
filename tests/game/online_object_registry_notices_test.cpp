// Object registry notices: observers by level range, the removal stack under its switch, the
// silent push, and the registry's teardown without callbacks.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/online_methods.h"
#include "online/shared_objects/registry/object_registry_notices.h"

namespace {

namespace collections = tavo::online::collections;
namespace so = tavo::online::shared_objects;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kRegistry = 0x82600000;   // observers +0, stack +16, switch +24
// Seven observers at 0x10 apart end at 0x82601070, far below kWord, so planting one leaves its
// neighbours and the scratch word alone.
constexpr uint32_t kObservers = 0x82601000;  // {table, level}, 0x10 apart
constexpr uint32_t kWord = 0x82602000;
constexpr uint32_t kTable = 0x82603000;
// Entry address of the double. The observers' table names it at +4, so a notice that calls through
// an observer's table lands in the test.
constexpr uint32_t kMethods = MethodRun(47, MethodGroup::kSmallMembers).Address(48);

class OnlineMembersObjectRegistryTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_TRUE(collections::ContainerListInit(kRegistry));
    ASSERT_TRUE(collections::ContainerListInit(kRegistry + 16));
    // The switch starts off; a test that wants notices to touch the removal stack turns it on
    // itself.
    PlantU8(kRegistry + 24, 0);
    PlantU32(kTable + 4, kMethods);
    // Keeps the observer's level instead of its address, so an expected call reads as {level,
    // object}.
    RegisterDouble<void(uint32_t, uint32_t)>(kMethods, [this](uint32_t observer, uint32_t object) {
      heard_.push_back({static_cast<int32_t>(ReadU32(observer + 4)), static_cast<int32_t>(object)});
    });
  }
  void Observers(const std::vector<int32_t>& levels) {
    for (size_t i = 0; i < levels.size(); ++i) {
      const uint32_t observer = kObservers + static_cast<uint32_t>(i) * 0x10;
      PlantU32(observer, kTable);
      PlantU32(observer + 4, static_cast<uint32_t>(levels[i]));
      PlantU32(kWord, observer);
      // The list is circular and its first word is the head node, so inserting before the head
      // appends. Observers are therefore heard in the order given.
      ASSERT_NE(collections::ContainerListInsert(kRegistry, ReadU32(kRegistry), kWord, 4), 0u);
    }
  }
  // The stack's entries, front to back.
  std::vector<uint32_t> Stack() {
    std::vector<uint32_t> entries;
    const uint32_t head = ReadU32(kRegistry + 16);
    // An empty list's head links to itself, so the walk ends at once and gives no entries.
    for (uint32_t node = ReadU32(head); node != head; node = ReadU32(node))
      entries.push_back(ReadU32(node + 8));
    // The count word must agree with the nodes walked, which catches a push or pop that changes
    // just one of them.
    EXPECT_EQ(entries.size(), ReadU32(kRegistry + 20));
    return entries;
  }
  std::vector<std::vector<int32_t>> heard_;
};

TEST_F(OnlineMembersObjectRegistryTest, AdditionsAndRemovalsReachTheirLevelRangesOnly) {
  // Both edges of each range and their outer neighbours: 1 to 1024 hear additions, -1024 to -1
  // hear removals, and 0, 1025 and -1025 hear neither.
  Observers({-1025, -1024, -1, 0, 1, 1024, 1025});
  so::NotifyObjectAdded(kRegistry, 0xA);
  so::NotifyObjectRemoved(kRegistry, 0xB);
  EXPECT_EQ(heard_, (std::vector<std::vector<int32_t>>{
                        {1, 0xA}, {1024, 0xA}, {-1024, 0xB}, {-1, 0xB}}));
}

TEST_F(OnlineMembersObjectRegistryTest, WithTheSwitchOffTheStackIsLeftAloneButThePushStillPushes) {
  so::NotifyObjectRemoved(kRegistry, 0xA);
  so::NotifyObjectAdded(kRegistry, 0xA);
  EXPECT_TRUE(Stack().empty());
  // The direct push does not consult the switch, which is still off here.
  so::PushRemovedObject(kRegistry, 0xC);
  EXPECT_EQ(Stack(), std::vector<uint32_t>{0xC});
}

TEST_F(OnlineMembersObjectRegistryTest, WithTheSwitchOnRemovalsAndAdditionsPairLastInFirstOut) {
  PlantU8(kRegistry + 24, 1);
  so::NotifyObjectAdded(kRegistry, 0xE);  // an empty stack stays empty
  EXPECT_TRUE(Stack().empty());
  so::NotifyObjectRemoved(kRegistry, 0xA);
  so::NotifyObjectRemoved(kRegistry, 0xB);
  EXPECT_EQ(Stack(), (std::vector<uint32_t>{0xA, 0xB}));
  so::NotifyObjectAdded(kRegistry, 0xB);
  EXPECT_EQ(Stack(), std::vector<uint32_t>{0xA});
  // 0xF was not pushed; the entry popped is 0xA, so the pop goes by position and not by value.
  so::NotifyObjectAdded(kRegistry, 0xF);  // the last entry goes, whatever it holds
  EXPECT_TRUE(Stack().empty());
}

TEST_F(OnlineMembersObjectRegistryTest,
       TheStackIsUpdatedAfterAdditionObserversAndBeforeRemovalOnes) {
  PlantU8(kRegistry + 24, 1);
  // One observer in each range, so each notice below makes exactly one call.
  Observers({-5, 5});
  std::vector<size_t> sizes;
  // Takes the place of the double from SetUp and notes the stack's count as it stands during the
  // call.
  RegisterDouble<void(uint32_t, uint32_t)>(kMethods, [&](uint32_t, uint32_t) {
    sizes.push_back(ReadU32(kRegistry + 20));
  });
  so::NotifyObjectRemoved(kRegistry, 0xA);  // pushed, then the observer hears it
  so::NotifyObjectAdded(kRegistry, 0xA);    // the observer hears it, then popped
  // The removal goes from 0 to 1 before its call. The addition still shows 1 during its call and
  // drops to 0 afterwards.
  EXPECT_EQ(sizes, (std::vector<size_t>{1, 1}));
  EXPECT_TRUE(Stack().empty());
}

TEST_F(OnlineMembersObjectRegistryTest, TheTeardownFreesBothListsWithoutCallingAnyone) {
  Observers({1, -1});
  // The push calls no observer, so anything in heard_ could come from the teardown alone.
  so::PushRemovedObject(kRegistry, 0xA);
  so::ObjectRegistryDestroy(kRegistry);
  EXPECT_TRUE(heard_.empty());
  // A zero head word shows that the list's head node was given back.
  EXPECT_EQ(ReadU32(kRegistry), 0u);
  EXPECT_EQ(ReadU32(kRegistry + 16), 0u);
}

}  // namespace
