// Sound limit groups (24 bytes: tracked set +0 with its count at +8, id +16, limit +20; 12-byte
// entries: slot key, instance id, serial) and their registry (the tree at 0x828879E8, guard word
// 0x828879F8), with a double of the play status query (0x82143618) answering from a host table.
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>

#include "game/sound_alloc_fixture.h"
#include "sound/playback/limit_groups/limit_group_api.h"
#include "sound/playback/limit_groups/limit_group_registry_api.h"

namespace {

namespace pb = tavo::sound::playback;
using Group = vdk::GuestPtr<pb::SoundLimitGroup>;

constexpr uint32_t kRegistry = 0x828879E8;
constexpr uint32_t kGuard = 0x828879F8;
constexpr uint32_t kPlayStatus = 0x82143618;
constexpr uint32_t kNil = 0x8283757C;

class SoundLimitGroupsTest : public tavo::test::SoundAllocTest {
 protected:
  void SetUp() override {
    SoundAllocTest::SetUp();
    RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t)>(
        kPlayStatus, [this](uint32_t key, uint32_t instance, uint32_t serial) {
          asked_.push_back({key, instance, serial});
          const auto found = status_.find(static_cast<int32_t>(serial));
          return found == status_.end() ? 0 : found->second;
        });
  }
  void TearDown() override {
    if ((ReadU32(kGuard) & 1u) != 0) pb::kSoundLimitGroupRegistryAtExit();
    EXPECT_EQ(live_blocks_, 0) << "blocks left after the registry's teardown";
    SoundAllocTest::TearDown();
  }

  static uint32_t Registry() { return pb::kGetSoundLimitGroupRegistry(); }
  static Group Acquire(int32_t id, int32_t limit) {
    return pb::kSoundLimitGroupRegistryAcquire(Registry(), id, limit);
  }
  static uint32_t Count(Group group) { return group->tracked.count; }
  uint32_t Groups() const { return ReadU32(kRegistry + 8); }

  // A group of its own (not in the registry) at a fresh block.
  Group MakeGroup(int32_t limit) {
    const uint32_t block = tavo::sound::framework::kSoundAlloc(24);
    return pb::kSoundLimitGroupConstruct(Group(block), 1, limit);
  }
  void DeleteGroup(Group group) { pb::kSoundLimitGroupDelete(group, 1); }

  uint32_t Add(Group group, int32_t serial) {
    return pb::kSoundLimitGroupAdd(group, 0x40 + serial, 0x80 + serial, serial);
  }

  std::map<int32_t, int32_t> status_;  // by serial; 0 (playing) for the rest
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> asked_;
};

TEST_F(SoundLimitGroupsTest, TheRegistryIsBuiltOnceWithOneExitRoutine) {
  const size_t routines = vdk::crt::ExitListSize();
  EXPECT_EQ(Registry(), kRegistry);
  EXPECT_EQ(ReadU32(kGuard) & 1u, 1u);
  const uint32_t head = ReadU32(kRegistry);
  EXPECT_NE(head, 0u);
  EXPECT_EQ(ReadU32(head + 0), head);  // empty: first and last are the head itself
  EXPECT_EQ(ReadU32(head + 4), kNil);
  EXPECT_EQ(ReadU32(head + 8), head);
  EXPECT_EQ(ReadU32(head + 12), 0u);
  EXPECT_EQ(ReadU8(kRegistry + 4), 0);
  EXPECT_EQ(Groups(), 0u);
  EXPECT_EQ(Registry(), kRegistry);
  EXPECT_EQ(vdk::crt::ExitListSize(), routines + 1);
}

TEST_F(SoundLimitGroupsTest, AcquiringAnExistingGroupTakesTheLatestLimit) {
  const Group first = Acquire(5, 3);
  ASSERT_TRUE(first);
  EXPECT_EQ(static_cast<int32_t>(first->id), 5);
  EXPECT_EQ(ReadU32(first.address() + 20), 3u);
  EXPECT_EQ(ReadU32(first.address() + 8), 0u);
  EXPECT_EQ(Acquire(5, 8), first);
  EXPECT_EQ(ReadU32(first.address() + 20), 8u);
  EXPECT_EQ(Groups(), 1u);
  EXPECT_EQ(pb::kSoundLimitGroupRegistryFind(Registry(), 5), first);
  EXPECT_FALSE(pb::kSoundLimitGroupRegistryFind(Registry(), 6));
}

TEST_F(SoundLimitGroupsTest, ReservedIdsNameNoGroup) {
  for (int32_t id : {-1, -2, -3}) {
    EXPECT_FALSE(Acquire(id, 8)) << id;
    EXPECT_FALSE(pb::kSoundLimitGroupRegistryFind(Registry(), id)) << id;
  }
  EXPECT_EQ(Groups(), 0u);
  EXPECT_TRUE(Acquire(-4, 8));  // the next id down is an ordinary one
}

TEST_F(SoundLimitGroupsTest, RemoveReportsWhetherAGroupWasThere) {
  EXPECT_EQ(pb::kSoundLimitGroupRegistryRemove(Registry(), 9), 0u);
  const Group group = Acquire(9, 2);
  Add(group, 1);
  EXPECT_EQ(pb::kSoundLimitGroupRegistryRemove(Registry(), 9), 1u);
  EXPECT_EQ(pb::kSoundLimitGroupRegistryRemove(Registry(), 9), 0u);
  EXPECT_EQ(Groups(), 0u);
  EXPECT_FALSE(IsLive(group.address()));
}

TEST_F(SoundLimitGroupsTest, TheUpdateVisitsGroupsInAscendingSignedIdOrder) {
  for (int32_t id : {7, -10, 0}) {
    const Group group = Acquire(id, 8);
    pb::kSoundLimitGroupAdd(group, static_cast<uint32_t>(id), 0, id + 100);
  }
  EXPECT_EQ(pb::kSoundLimitGroupRegistryUpdate(Registry()), 1u);
  ASSERT_EQ(asked_.size(), 3u);
  EXPECT_EQ(std::get<0>(asked_[0]), static_cast<uint32_t>(-10));
  EXPECT_EQ(std::get<0>(asked_[1]), 0u);
  EXPECT_EQ(std::get<0>(asked_[2]), 7u);
}

TEST_F(SoundLimitGroupsTest, ClearRemovesAtMost30000GroupsLowestFirst) {
  for (int32_t id = 0; id < 30001; ++id)
    ASSERT_TRUE(Acquire(id, 1)) << id;
  pb::kSoundLimitGroupRegistryClear(Registry());
  EXPECT_EQ(Groups(), 1u);
  EXPECT_TRUE(pb::kSoundLimitGroupRegistryFind(Registry(), 30000));
  pb::kSoundLimitGroupRegistryClear(Registry());
  EXPECT_EQ(Groups(), 0u);
  EXPECT_TRUE(Acquire(3, 1));  // still usable after a clear
}

TEST_F(SoundLimitGroupsTest, DestroyFreesEveryGroupEntryAndTheTree) {
  Add(Acquire(1, 4), 10);
  Add(Acquire(2, 4), 11);
  pb::kSoundLimitGroupRegistryDestroy(Registry());
  EXPECT_EQ(ReadU32(kRegistry + 0), 0u);
  EXPECT_EQ(ReadU32(kRegistry + 8), 0u);
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundLimitGroupsTest, AGroupIsFullWhenItsCountEqualsItsLimit) {
  const Group none = MakeGroup(0);
  EXPECT_EQ(Add(none, 1), 0u);  // limit 0: full from the start
  DeleteGroup(none);

  const Group group = MakeGroup(2);
  EXPECT_EQ(Add(group, 1), 1u);
  EXPECT_EQ(Add(group, 1), 0u);  // already tracked
  EXPECT_EQ(Add(group, 2), 1u);
  EXPECT_EQ(Add(group, 3), 0u);
  EXPECT_EQ(Count(group), 2u);

  status_[1] = 2;  // the first sound has ended
  pb::kSoundLimitGroupUpdate(group);
  EXPECT_EQ(Count(group), 1u);
  EXPECT_EQ(Add(group, 3), 1u);
  DeleteGroup(group);
}

TEST_F(SoundLimitGroupsTest, TheFullTestIsEqualitySoALoweredLimitStillTakesSounds) {
  const Group group = Acquire(4, 5);
  for (int32_t serial = 0; serial < 4; ++serial)
    EXPECT_EQ(Add(group, serial), 1u);
  Acquire(4, 2);  // the limit is now below the count
  EXPECT_EQ(Add(group, 10), 1u);
  EXPECT_EQ(Count(group), 5u);
  Acquire(4, 6);
  EXPECT_EQ(Add(group, 11), 1u);
  EXPECT_EQ(Add(group, 12), 0u);
}

TEST_F(SoundLimitGroupsTest, TheUpdateDropsEveryStatusOfTwoOrMoreUnsigned) {
  const Group group = MakeGroup(10);
  for (int32_t serial = 0; serial < 6; ++serial)
    Add(group, serial);
  status_ = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, -1}, {5, 0x7FFFFFFF}};
  pb::kSoundLimitGroupUpdate(group);
  EXPECT_EQ(Count(group), 2u);                                   // serials 0 and 1 play on
  EXPECT_EQ(asked_.front(), std::make_tuple(0x40u, 0x80u, 0u));  // the entry's three words
  EXPECT_EQ(pb::kSoundLimitGroupRemove(group, 0), 1u);
  EXPECT_EQ(pb::kSoundLimitGroupRemove(group, 0), 0u);
  EXPECT_EQ(pb::kSoundLimitGroupRemove(group, 2), 0u);
  DeleteGroup(group);
}

TEST_F(SoundLimitGroupsTest, TheUpdateRemovesAtMost50PerPassAndPassesAgainAfterAFullOne) {
  struct Case {
    int ended, kept;
    size_t asked;  // status queries of the whole update
  };
  // 120 ended: passes of 50, 50 and 20 (kept sounds, at the highest serials, are asked in the
  // last pass only); exactly 50: a second pass asks the kept ones and removes nothing.
  for (const Case& c :
       {Case{120, 3, 50 + 50 + 23}, Case{50, 2, 50 + 2}, Case{50, 0, 50}, Case{49, 1, 50}}) {
    SCOPED_TRACE(testing::Message() << c.ended << " ended, " << c.kept << " kept");
    const Group group = MakeGroup(1000);
    status_.clear();
    asked_.clear();
    for (int32_t serial = 0; serial < c.ended + c.kept; ++serial) {
      ASSERT_EQ(Add(group, serial), 1u);
      if (serial < c.ended) status_[serial] = 2;
    }
    pb::kSoundLimitGroupUpdate(group);
    EXPECT_EQ(Count(group), static_cast<uint32_t>(c.kept));
    EXPECT_EQ(asked_.size(), c.asked);
    DeleteGroup(group);
  }
}

TEST_F(SoundLimitGroupsTest, DestroyingAGroupFreesItsEntriesAndClearsItsWords) {
  const Group group = MakeGroup(4);
  Add(group, 1);
  Add(group, 2);
  pb::kSoundLimitGroupDestruct(group);
  EXPECT_EQ(ReadU32(group.address() + 0), 0u);
  EXPECT_EQ(ReadU32(group.address() + 8), 0u);
  EXPECT_EQ(live_blocks_, 1);  // only the group's own block
  tavo::sound::framework::kSoundFree(group.address());
}

TEST_F(SoundLimitGroupsTest, RefusedMemoryLeavesEverythingUnchanged) {
  Registry();
  struct Case {
    int allowed;  // allocations that succeed before the refusals
    const char* what;
  };
  // 0: no group block; 1: the group but not its set's head node; 2: no registry node.
  for (const Case& c : {Case{0, "group"}, Case{1, "head node"}, Case{2, "registry node"}}) {
    SCOPED_TRACE(c.what);
    const int before = live_blocks_;
    RefuseAllocationsAfter(c.allowed);
    EXPECT_FALSE(Acquire(12, 8));
    RefuseAllocationsAfter(-1);
    EXPECT_EQ(Groups(), 0u);
    EXPECT_EQ(live_blocks_, before);
  }
  const Group group = Acquire(12, 8);
  ASSERT_TRUE(group);
  RefuseAllocationsAfter(0);
  EXPECT_EQ(Add(group, 1), 0u);  // no entry
  RefuseAllocationsAfter(1);
  EXPECT_EQ(Add(group, 1), 0u);  // the entry but no node
  RefuseAllocationsAfter(-1);
  EXPECT_EQ(Count(group), 0u);
  EXPECT_EQ(Add(group, 1), 1u);
}

TEST_F(SoundLimitGroupsTest, TheEntrySetterStoresItsThreeWords) {
  const uint32_t entry = 0x82660000;
  pb::kSoundLimitGroupEntrySet(vdk::GuestPtr<pb::SoundLimitGroupEntry>(entry), 0x11, 0x22, -5);
  EXPECT_EQ(ReadU32(entry + 0), 0x11u);
  EXPECT_EQ(ReadU32(entry + 4), 0x22u);
  EXPECT_EQ(ReadU32(entry + 8), 0xFFFFFFFBu);
}

// A status query may end sounds of the group being updated, the group itself or another group
// (a sound's end removing it from its group, a game call from inside): the update reads no freed
// node or group, removes each ended sound once, and the registry's update still reaches every
// group that is left.
TEST_F(SoundLimitGroupsTest, AStatusQueryThatRemovesTrackedSoundsLeavesTheRestCorrect) {
  const Group group = MakeGroup(10);
  for (int32_t serial = 0; serial < 4; ++serial)
    Add(group, serial);
  status_ = {{0, 2}, {1, 0}, {2, 0}, {3, 2}};
  RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t)>(
      kPlayStatus, [&](uint32_t key, uint32_t instance, uint32_t serial) {
        asked_.push_back({key, instance, serial});
        if (serial == 0) {
          EXPECT_EQ(pb::kSoundLimitGroupRemove(group, 0), 1u);  // itself
          EXPECT_EQ(pb::kSoundLimitGroupRemove(group, 1), 1u);  // the next one
        }
        return status_[static_cast<int32_t>(serial)];
      });
  pb::kSoundLimitGroupUpdate(group);
  EXPECT_EQ(Count(group), 1u);
  EXPECT_EQ(pb::kSoundLimitGroupRemove(group, 2), 1u);  // the one still playing
  DeleteGroup(group);
}

TEST_F(SoundLimitGroupsTest, AStatusQueryThatRemovesGroupsLeavesTheOthersUpdated) {
  struct Case {
    const char* name;
    int32_t removed;  // the group the first query removes
  };
  for (const Case& c : {Case{"the group being updated", 1}, Case{"the next group", 2}}) {
    SCOPED_TRACE(c.name);
    for (int32_t id = 1; id <= 3; ++id) {
      const Group group = Acquire(id, 8);
      pb::kSoundLimitGroupAdd(group, 0, 0, 10 * id);
      pb::kSoundLimitGroupAdd(group, 0, 0, 10 * id + 1);
    }
    status_ = {{10, 2}, {11, 2}, {20, 2}, {21, 2}, {30, 2}, {31, 2}};
    bool removed = false;
    RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t)>(
        kPlayStatus, [&](uint32_t key, uint32_t instance, uint32_t serial) {
          asked_.push_back({key, instance, serial});
          if (!removed) {
            removed = true;
            EXPECT_EQ(pb::kSoundLimitGroupRegistryRemove(Registry(), c.removed), 1u);
          }
          return status_[static_cast<int32_t>(serial)];
        });
    EXPECT_EQ(pb::kSoundLimitGroupRegistryUpdate(Registry()), 1u);
    EXPECT_EQ(Groups(), 2u);
    const Group third = Acquire(3, 8);
    EXPECT_EQ(Count(third), 0u);  // updated: both its sounds had ended
    pb::kSoundLimitGroupRegistryClear(Registry());
  }
}

}  // namespace
