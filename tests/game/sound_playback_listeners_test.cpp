// Listeners and what drives them: the listener set with its observers (object addresses
// ascending), the listener object and its pose, position bindings (callback table words 13 to
// 16, target slots 1 to 3), the game-driven listener registry (callbacks 0x82887BF8, registry
// 0x82887C3C, id counter 0x828377C0) and the player's remaining factor-slot operations.
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_playback_listener_fixture.h"
#include "sound/playback/player/factor_slots_api.h"
#include "sound/playback/listeners/game_listeners_api.h"
#include "sound/playback/listeners/listener_api.h"
#include "sound/playback/listeners/listener_manager_api.h"
#include "sound/playback/listeners/position_binding_api.h"
#include "sound/playback/player/sound_player_api.h"

namespace {

namespace pb = tavo::sound::playback;
using vdk::GuestPtr;

constexpr uint32_t kRegistry = 0x82650000;   // a listener set of a test's own (32 bytes)
constexpr uint32_t kObserverA = 0x82650100;  // two observers, A below B
constexpr uint32_t kObserverB = 0x82650180;
constexpr uint32_t kObserverTable = 0x82650200;
constexpr uint32_t kObserverAdded = 0x82700000;
constexpr uint32_t kObserverRemoved = 0x82700010;

constexpr uint32_t kCallbackTable = 0x82651000;  // 17 words
constexpr uint32_t kPositionFn = 0x82700100;
constexpr uint32_t kVelocityFn = 0x82700110;
constexpr uint32_t kFrontFn = 0x82700120;
constexpr uint32_t kTopFn = 0x82700130;
constexpr uint32_t kBinding = 0x82651100;
constexpr uint32_t kTarget = 0x82651200;
constexpr uint32_t kTargetTable = 0x82651300;
constexpr uint32_t kTargetSlot1 = 0x82700200;
constexpr uint32_t kTargetSlot2 = 0x82700210;
constexpr uint32_t kTargetSlot3 = 0x82700220;

constexpr uint32_t kGameCallbacks = 0x82887BF8;
constexpr uint32_t kLastId = 0x828377C0;

struct Vec3 {
  float x, y, z;
};

class SoundListenersTest : public tavo::test::SoundListenerTest {
 protected:
  void SetUp() override {
    SoundListenerTest::SetUp();
    PlantU32(kObserverA, kObserverTable);
    PlantU32(kObserverB, kObserverTable);
    PlantU32(kObserverTable + 0, kObserverAdded);
    PlantU32(kObserverTable + 4, kObserverRemoved);
    RegisterDouble<void(uint32_t, uint32_t)>(kObserverAdded, [this](uint32_t o, uint32_t l) {
      told_.push_back({'+', o, l, pb::ListenerRegistryContains(Set(), l),
                       ReadU32(l) == pb::kSoundListenerTable});
    });
    RegisterDouble<void(uint32_t, uint32_t)>(kObserverRemoved, [this](uint32_t o, uint32_t l) {
      told_.push_back({'-', o, l, pb::ListenerRegistryContains(Set(), l),
                       ReadU32(l) == pb::kSoundListenerTable});
    });
    // The binding's callbacks fill their vector with the planted value unless told to fail.
    const uint32_t fns[4] = {kPositionFn, kVelocityFn, kFrontFn, kTopFn};
    for (int i = 0; i < 4; ++i) {
      PlantU32(kCallbackTable + 52 + 4 * i, fns[i]);
      RegisterDouble<uint32_t(uint32_t, uint32_t)>(fns[i], [this, i](uint32_t ctx, uint32_t out) {
        asked_.push_back({i, ctx});
        if (!fills_[i]) return 0u;
        const Vec3 v = ctx == failing_context_ && i == 0 ? Vec3{0, 0, 0} : values_[i];
        PlantFloat(out, v.x);
        PlantFloat(out + 4, v.y);
        PlantFloat(out + 8, v.z);
        return ctx == failing_context_ && i == 0 ? 0u : 1u;
      });
    }
    PlantU32(kTarget, kTargetTable);
    PlantU32(kTargetTable + 4, kTargetSlot1);
    PlantU32(kTargetTable + 8, kTargetSlot2);
    PlantU32(kTargetTable + 12, kTargetSlot3);
    RegisterDouble<void(uint32_t, float, float, float)>(
        kTargetSlot1, [this](uint32_t, float x, float y, float z) {
          got_.push_back({1, {x, y, z}});
        });
    RegisterDouble<void(uint32_t, float, float, float)>(
        kTargetSlot2, [this](uint32_t, float x, float y, float z) {
          got_.push_back({2, {x, y, z}});
        });
    RegisterDouble<void(uint32_t, float, float, float, float, float, float)>(
        kTargetSlot3, [this](uint32_t, float ax, float ay, float az, float cx, float cy, float cz) {
          got_.push_back({3, {ax, ay, az}, {cx, cy, cz}});
        });
  }
  void TearDown() override {
    if (ReadU32(0x828879D8) & 1) pb::kSoundListenerManagerDestruct(pb::kSoundListenerManager);
    SoundListenerTest::TearDown();
  }

  static pb::ListenerRegistryPtr Set() { return pb::ListenerRegistryPtr{kRegistry}; }
  void MakeSetWithObservers() {
    pb::kSoundListenerManagerInitSets(Set());
    ASSERT_TRUE(pb::ListenerRegistryAddObserver(Set(), kObserverB));
    ASSERT_TRUE(pb::ListenerRegistryAddObserver(Set(), kObserverA));
  }
  uint32_t SetCount() const { return ReadU32(kRegistry + 16 + 8); }

  uint32_t Sync() {
    return pb::kSyncSoundPositionBinding(GuestPtr<pb::SoundPositionBinding>(kBinding));
  }
  void PlantBinding(uint32_t context) {
    PlantU32(kBinding, kCallbackTable);
    PlantU32(kBinding + 4, context);
    PlantU32(kBinding + 8, kTarget);
  }
  Vec3 ListenerVector(uint32_t listener, uint32_t offset) const {
    return {ReadFloat(listener + 4 + offset), ReadFloat(listener + 8 + offset),
            ReadFloat(listener + 12 + offset)};
  }

  struct Told {
    char what;
    uint32_t observer, listener;
    bool recorded, intact;
  };
  struct Asked {
    int callback;
    uint32_t context;
  };
  struct Got {
    int slot;
    Vec3 a, c{};
  };
  std::vector<Told> told_;
  std::vector<Asked> asked_;
  std::vector<Got> got_;
  bool fills_[4] = {true, true, true, true};
  Vec3 values_[4] = {{1, 2, 3}, {4, 5, 6}, {0, 0, 1}, {0, 1, 0}};
  uint32_t failing_context_ = 0xFFFFFFFF;
};

// ---- The listener set.

TEST_F(SoundListenersTest, ObserversAreToldInAddressOrder) {
  MakeSetWithObservers();
  const uint32_t listener = pb::kSoundListenerCreate(Set());
  ASSERT_NE(listener, 0u);
  EXPECT_EQ(SetCount(), 1u);
  ASSERT_EQ(told_.size(), 2u);
  EXPECT_EQ(told_[0].observer, kObserverA);
  EXPECT_EQ(told_[1].observer, kObserverB);
  for (const Told& t : told_) {
    EXPECT_EQ(t.what, '+');
    EXPECT_EQ(t.listener, listener);
    EXPECT_TRUE(t.recorded);  // already in the set when told
  }
  told_.clear();
  EXPECT_EQ(pb::kSoundListenerRemove(Set(), listener), 1u);
  ASSERT_EQ(told_.size(), 2u);
  EXPECT_EQ(told_[0].observer, kObserverA);
  EXPECT_EQ(told_[1].observer, kObserverB);
  for (const Told& t : told_) {
    EXPECT_EQ(t.what, '-');
    EXPECT_FALSE(t.recorded);  // out of the set, still intact
    EXPECT_TRUE(t.intact);
  }
  EXPECT_EQ(SetCount(), 0u);
  told_.clear();
  EXPECT_EQ(pb::kSoundListenerRemove(Set(), listener), 0u);  // the second time: nothing
  EXPECT_EQ(pb::kSoundListenerRemove(Set(), 0), 0u);
  EXPECT_TRUE(told_.empty());
  pb::ListenerRegistryDestruct(Set());
  EXPECT_EQ(live_blocks_.load(), 0);
}

TEST_F(SoundListenersTest, WithoutObserversOnlyTheSetChanges) {
  pb::kSoundListenerManagerInitSets(Set());
  const uint32_t listener = pb::kSoundListenerCreate(Set());
  EXPECT_EQ(SetCount(), 1u);
  EXPECT_EQ(pb::kSoundListenerRemove(Set(), listener), 1u);
  EXPECT_EQ(SetCount(), 0u);
  EXPECT_TRUE(told_.empty());
  pb::ListenerRegistryDestruct(Set());
  EXPECT_EQ(live_blocks_.load(), 0);
}

TEST_F(SoundListenersTest, CreationWithoutMemoryRecordsNothing) {
  MakeSetWithObservers();
  const int before = live_blocks_;
  // No block for the listener; then a block and its map, but no node in the set: a listener
  // the set cannot hold is not handed out.
  for (const int allowed : {0, 2}) {
    RefuseAllocationsAfter(allowed);
    EXPECT_EQ(pb::kSoundListenerCreate(Set()), 0u) << allowed;
    EXPECT_EQ(SetCount(), 0u);
    EXPECT_EQ(live_blocks_.load(), before);
    EXPECT_TRUE(told_.empty());
  }
  RefuseAllocationsAfter(-1);
  pb::ListenerRegistryDestruct(Set());
}

TEST_F(SoundListenersTest, TeardownDeletesEveryListenerAndTellsNobody) {
  MakeSetWithObservers();
  for (int i = 0; i < 3; ++i)
    ASSERT_NE(pb::kSoundListenerCreate(Set()), 0u);
  told_.clear();
  pb::ListenerRegistryDestruct(Set());
  EXPECT_TRUE(told_.empty());
  EXPECT_EQ(SetCount(), 0u);
  EXPECT_EQ(ReadU32(kRegistry + 16), 0u);  // head freed
  EXPECT_EQ(live_blocks_.load(), 0);
}

// ---- The listener and its pose.

TEST_F(SoundListenersTest, NewListenerFacesForwardAtTheOrigin) {
  PlantFloat(0x82005390, 0.0f);
  PlantFloat(0x82005388, 1.0f);
  pb::kSoundListenerManagerInitSets(Set());
  const uint32_t listener = pb::kSoundListenerCreate(Set());
  ASSERT_NE(listener, 0u);
  EXPECT_EQ(ReadU32(listener), pb::kSoundListenerTable);
  const float expected[12] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0};
  for (uint32_t i = 0; i < 12; ++i)
    EXPECT_EQ(ReadFloat(listener + 4 + 4 * i), expected[i]) << i;
  EXPECT_EQ(ReadU32(listener + 52 + 8), 0u);  // an empty map
  EXPECT_NE(ReadU32(listener + 52), 0u);
  // Its methods: slots 1, 2, 3 set position, velocity, orientation.
  pb::kSpatialTargetSetPosition(listener, 7, 8, 9);
  pb::kSpatialTargetSetVelocity(listener, -1, -2, -3);
  pb::kSpatialTargetSetOrientation(listener, 1, 2, 3, 4, 5, 6);
  const float set[12] = {7, 8, 9, -1, -2, -3, 1, 2, 3, 4, 5, 6};
  for (uint32_t i = 0; i < 12; ++i)
    EXPECT_EQ(ReadFloat(listener + 4 + 4 * i), set[i]) << i;
  pb::ListenerRegistryDestruct(Set());
  EXPECT_EQ(live_blocks_.load(), 0);
}

// The listener is also a placement that tells the objects of its set (+52) of each change.
TEST_F(SoundListenersTest, ListenerTellsItsChangeListenersInAddressOrder) {
  constexpr uint32_t kWatchers[3] = {0x82652400, 0x82652300, 0x82652500};
  constexpr uint32_t kWatcherTable = 0x82652600;
  constexpr uint32_t kChanged[3] = {0x82700300, 0x82700310, 0x82700320};
  std::vector<std::pair<int, uint32_t>> calls;
  for (int slot = 0; slot < 3; ++slot) {
    PlantU32(kWatcherTable + 4 * slot, kChanged[slot]);
    RegisterDouble<void(uint32_t, uint32_t)>(kChanged[slot], [&, slot](uint32_t w, uint32_t) {
      calls.push_back({slot, w});
    });
  }
  pb::kSoundListenerManagerInitSets(Set());
  const uint32_t listener = pb::kSoundListenerCreate(Set());
  ASSERT_NE(listener, 0u);
  for (const uint32_t w : kWatchers) {
    PlantU32(w, kWatcherTable);
    pb::SoundPlacementAddListener(listener, w);
  }
  pb::SoundPlacementAddListener(listener, kWatchers[0]);  // twice: kept once
  EXPECT_EQ(ReadU32(listener + 52 + 8), 3u);
  pb::kSpatialTargetSetPosition(listener, 1, 2, 3);
  const std::vector<std::pair<int, uint32_t>> position = {
      {0, 0x82652300}, {0, 0x82652400}, {0, 0x82652500}};
  EXPECT_EQ(calls, position);
  calls.clear();
  pb::SoundPlacementRemoveListener(listener, 0x82659999);  // not there: nothing changes
  pb::SoundPlacementRemoveListener(listener, kWatchers[1]);
  pb::kSpatialTargetSetOrientation(listener, 1, 2, 3, 4, 5, 6);
  const std::vector<std::pair<int, uint32_t>> orientation = {{2, 0x82652400}, {2, 0x82652500}};
  EXPECT_EQ(calls, orientation);
  EXPECT_EQ(ReadFloat(listener + 28), 1.0f);  // front first
  EXPECT_EQ(ReadFloat(listener + 40), 4.0f);  // then top
  calls.clear();
  pb::kSpatialTargetSetVelocity(listener, 0, 0, 1);
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].first, 1);
  // Deleting with flags 0 frees the set's nodes but not the listener's own block.
  const int live = live_blocks_;
  EXPECT_EQ(pb::kSoundListenerDelete(listener, 0), listener);
  EXPECT_EQ(live_blocks_.load(), live - 3);  // two nodes and the head
  EXPECT_EQ(ReadU32(listener + 52), 0u);
  EXPECT_EQ(ReadU32(listener + 52 + 8), 0u);
  EXPECT_TRUE(calls.size() == 2u);  // nobody told
  // Still a valid (empty) listener: removing it deletes it for good.
  EXPECT_EQ(pb::kSoundListenerRemove(Set(), listener), 1u);
  pb::ListenerRegistryDestruct(Set());
  EXPECT_EQ(live_blocks_.load(), 0);
}

TEST_F(SoundListenersTest, PoseComparison) {
  constexpr uint32_t a = 0x82652000, b = 0x82652100;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  PlantPose(a, {{1, 2, 3}, {4, 5, 6}});
  PlantPose(b, {{1, 2, 3}, {4, 5, 6}});
  const pb::ListenerPosePtr pa{a}, pb_{b};
  EXPECT_EQ(pb::ListenerPoseEquals(pa, pb_), 1u);
  EXPECT_EQ(pb::ListenerPoseDiffers(pa, pb_), 0u);
  PlantFloat(b + 16, 5.5f);  // only the second vector differs
  EXPECT_EQ(pb::ListenerPoseEquals(pa, pb_), 0u);
  EXPECT_EQ(pb::ListenerPoseDiffers(pa, pb_), 1u);
  PlantFloat(b + 16, 5.0f);
  PlantFloat(a + 44, -0.0f);  // -0 equals +0
  EXPECT_EQ(pb::ListenerPoseEquals(pa, pb_), 1u);
  PlantFloat(a + 0, nan);  // a NaN is not equal to itself
  EXPECT_EQ(pb::ListenerPoseEquals(pa, pa), 0u);
}

TEST_F(SoundListenersTest, CrossProductAndSideWeight) {
  constexpr uint32_t a = 0x82652000, b = 0x82652010, out = 0x82652020;
  const auto plant = [&](uint32_t at, Vec3 v) {
    PlantFloat(at, v.x), PlantFloat(at + 4, v.y), PlantFloat(at + 8, v.z);
  };
  plant(a, {1, 2, 3});
  plant(b, {4, 5, 6});
  pb::Vec3Cross(out, a, b);
  EXPECT_EQ(ReadFloat(out), -3.0f);
  EXPECT_EQ(ReadFloat(out + 4), 6.0f);
  EXPECT_EQ(ReadFloat(out + 8), -3.0f);
  // Into a itself: y uses the new x (-3), z the new x and y (30).
  pb::Vec3Cross(a, a, b);
  EXPECT_EQ(ReadFloat(a), -3.0f);
  EXPECT_EQ(ReadFloat(a + 4), 30.0f);
  EXPECT_EQ(ReadFloat(a + 8), -135.0f);
  pb::SetSideFactorWeight(-0.75f);
  EXPECT_EQ(ReadFloat(kSideWeight), -0.75f);
  EXPECT_EQ(pb::GetSideFactorWeight(), -0.75f);
}

// ---- Position bindings.

TEST_F(SoundListenersTest, BindingPassesWhatTheCallbacksFilled) {
  struct Case {
    bool position, velocity, front, top;
    uint32_t result;
    std::vector<int> slots;
    bool top_asked;
  };
  const Case cases[] = {
      {true, true, true, true, 1, {1, 2, 3}, true},
      {false, true, true, true, 0, {2, 3}, true},  // only the position decides the result
      {true, false, false, true, 1, {1}, false},   // no front: top not asked, no orientation
      {true, true, true, false, 1, {1, 2}, true},
      {false, false, false, false, 0, {}, false},
  };
  PlantBinding(77);
  for (const Case& c : cases) {
    fills_[0] = c.position, fills_[1] = c.velocity, fills_[2] = c.front, fills_[3] = c.top;
    got_.clear();
    asked_.clear();
    EXPECT_EQ(Sync(), c.result);
    std::vector<int> slots;
    for (const Got& g : got_)
      slots.push_back(g.slot);
    EXPECT_EQ(slots, c.slots);
    bool top_asked = false;
    for (const Asked& a : asked_) {
      EXPECT_EQ(a.context, 77u);
      top_asked = top_asked || a.callback == 3;
    }
    EXPECT_EQ(top_asked, c.top_asked);
  }
}

TEST_F(SoundListenersTest, BindingOrientationIsNotTheCrossProduct) {
  struct Case {
    Vec3 a, b, c;
  };
  // C = ((B x A).x, -(B x A).y, (B x A).z).
  const Case cases[] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
                        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                        {{1, 2, 3}, {4, 5, 6}, {5 * 3 - 6 * 2, 4 * 3 - 6 * 1, 4 * 2 - 5 * 1}}};
  PlantBinding(5);
  for (const Case& c : cases) {
    values_[2] = c.a;
    values_[3] = c.b;
    got_.clear();
    Sync();
    ASSERT_EQ(got_.size(), 3u);
    const Got& g = got_[2];
    EXPECT_EQ(g.a.x, c.a.x);
    EXPECT_EQ(g.a.y, c.a.y);
    EXPECT_EQ(g.a.z, c.a.z);
    EXPECT_EQ(g.c.x, c.c.x);
    EXPECT_EQ(g.c.y, c.c.y);
    EXPECT_EQ(g.c.z, c.c.z);
  }
}

TEST_F(SoundListenersTest, BindingWithCallbacksNotSetCallsNothing) {
  // A table the game has not filled yet (all zero): nothing is called, nothing faults.
  for (uint32_t i = 0; i < 17; ++i)
    PlantU32(kCallbackTable + 4 * i, 0);
  PlantBinding(3);
  EXPECT_EQ(Sync(), 0u);
  EXPECT_TRUE(got_.empty());
  PlantU32(kBinding, 0);  // no table at all
  EXPECT_EQ(Sync(), 0u);
  EXPECT_TRUE(got_.empty());
}

TEST_F(SoundListenersTest, BindingWithoutATargetAsksTheCallbacksAndCallsNoTarget) {
  PlantBinding(9);
  PlantU32(kBinding + 8, 0);
  EXPECT_EQ(Sync(), 1u);  // the position was filled
  std::vector<int> asked;
  for (const Asked& a : asked_)
    asked.push_back(a.callback);
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(got_.empty());
}

// ---- Game-driven listeners.

class SoundGameListenersTest : public SoundListenersTest {
 protected:
  pb::GameListenerRegistryPtr Registry() { return pb::kGetSoundGameListenerRegistry(); }
  int32_t Create() { return pb::kSoundGameListenerCreate(Registry()); }
  uint32_t Listeners() {
    return pb::kSoundListenerManagerListenerCount(pb::kGetSoundListenerManager());
  }
  void UseTestCallbacks() {
    ASSERT_EQ(pb::kSetSoundGameListenerCallbacks(Registry(), kCallbackTable), 1u);
  }
  void TearDown() override {
    if (ReadU32(0x82887C4C) & 1) {
      // Release what the exit routine leaves behind, then the registry itself.
      for (int32_t id = -2; id < 200; ++id)
        pb::kSoundGameListenerDestroy(Registry(), id);
      pb::kSoundGameListenerRegistryAtExit();
    }
    SoundListenersTest::TearDown();
  }
};

TEST_F(SoundGameListenersTest, CallbackTableCopyLeavesWordTwelve) {
  Registry();
  for (uint32_t i = 0; i < 17; ++i)
    EXPECT_EQ(ReadU32(kGameCallbacks + 4 * i), 0u) << i;
  for (uint32_t i = 0; i < 12; ++i)
    PlantU32(kCallbackTable + 4 * i, 0x100 + i);
  PlantU32(kCallbackTable + 48, 0xDEAD);
  EXPECT_EQ(pb::kSetSoundGameListenerCallbacks(Registry(), 0), 0u);
  EXPECT_EQ(ReadU32(kGameCallbacks), 0u);
  UseTestCallbacks();
  for (uint32_t i = 0; i < 12; ++i)
    EXPECT_EQ(ReadU32(kGameCallbacks + 4 * i), 0x100 + i);
  EXPECT_EQ(ReadU32(kGameCallbacks + 48), 0u);
  EXPECT_EQ(ReadU32(kGameCallbacks + 52), kPositionFn);
  EXPECT_EQ(ReadU32(kGameCallbacks + 64), kTopFn);
}

TEST_F(SoundGameListenersTest, CreateFindDestroy) {
  PlantU32(kLastId, 41);
  UseTestCallbacks();
  const int32_t first = Create();
  const int32_t second = Create();
  EXPECT_EQ(first, 42);
  EXPECT_EQ(second, 43);
  EXPECT_EQ(Listeners(), 2u);
  const uint32_t record = pb::kSoundGameListenerFind(Registry(), first);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(ReadU32(record), kGameCallbacks);
  EXPECT_EQ(ReadU32(record + 4), 42u);
  const uint32_t listener = ReadU32(record + 8);
  // Created with one update: the position callback was asked with the id, and the listener
  // took the position.
  ASSERT_FALSE(asked_.empty());
  EXPECT_EQ(asked_[0].context, 42u);
  const Vec3 position = ListenerVector(listener, 0);
  EXPECT_EQ(position.x, 1.0f);
  EXPECT_EQ(position.z, 3.0f);
  EXPECT_EQ(pb::kSoundGameListenerFind(Registry(), 44), 0u);
  EXPECT_EQ(pb::kSoundGameListenerDestroy(Registry(), first), 1u);
  EXPECT_EQ(pb::kSoundGameListenerDestroy(Registry(), first), 0u);
  EXPECT_EQ(pb::kSoundGameListenerFind(Registry(), first), 0u);
  EXPECT_EQ(Listeners(), 1u);
}

TEST_F(SoundGameListenersTest, CreationWithCallbacksNotSetIsSafe) {
  // The game has not handed its table yet: the first update asks nothing and faults nowhere.
  const int32_t id = Create();
  EXPECT_NE(id, -1);
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ(pb::kSoundGameListenerUpdateAll(Registry()), 0u);  // no position filled
}

TEST_F(SoundGameListenersTest, FailedCreationChangesNothing) {
  PlantU32(kLastId, 10);
  Registry();
  pb::kGetSoundListenerManager();
  const int before = live_blocks_;
  // No listener; then a listener (block, map head, set node) but no record.
  for (const int allowed : {0, 3}) {
    RefuseAllocationsAfter(allowed);
    EXPECT_EQ(Create(), -1) << allowed;
    EXPECT_EQ(ReadU32(kLastId), 10u);
    EXPECT_EQ(Listeners(), 0u);
    EXPECT_EQ(live_blocks_.load(), before);
  }
  RefuseAllocationsAfter(-1);
  EXPECT_EQ(Create(), 11);
}

TEST_F(SoundGameListenersTest, IdsStillInUseAreNotHandedOutAgain) {
  UseTestCallbacks();
  PlantU32(kLastId, 4);
  ASSERT_EQ(Create(), 5);
  PlantU32(kLastId, 4);  // as after the counter went once round
  EXPECT_EQ(Create(), 6);
  // -1 is creation's failure result: never an id.
  PlantU32(kLastId, static_cast<uint32_t>(-2));
  EXPECT_EQ(Create(), 0);
  PlantU32(kLastId, 0x7FFFFFFF);
  EXPECT_EQ(Create(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(Listeners(), 4u);
  EXPECT_EQ(pb::kSoundGameListenerDestroy(Registry(), std::numeric_limits<int32_t>::min()), 1u);
}

// The tree's count comes from guest memory: a damaged count neither makes a creation try
// billions of ids nor, wrapping, a single one; ids in use are still passed over.
TEST_F(SoundGameListenersTest, ADamagedListenerCountStillFindsTheNextFreeId) {
  UseTestCallbacks();
  PlantU32(kLastId, 4);
  ASSERT_EQ(Create(), 5);
  ASSERT_EQ(Create(), 6);
  const uint32_t count = Registry().address() + 8;
  const uint32_t saved = ReadU32(count);
  PlantU32(count, 0xFFFFFFFFu);
  PlantU32(kLastId, 4);
  EXPECT_EQ(Create(), 7);
  PlantU32(count, saved + 1);
  EXPECT_EQ(pb::kSoundGameListenerDestroy(Registry(), 7), 1u);
}

TEST_F(SoundGameListenersTest, UpdateAllUpdatesEveryListener) {
  EXPECT_EQ(pb::kSoundGameListenerUpdateAll(Registry()), 1u);  // empty: 1
  UseTestCallbacks();
  PlantU32(kLastId, 0);
  ASSERT_EQ(Create(), 1);
  ASSERT_EQ(Create(), 2);
  failing_context_ = 2;  // the second listener's position is not filled
  asked_.clear();
  EXPECT_EQ(pb::kSoundGameListenerUpdateAll(Registry()), 0u);
  std::vector<uint32_t> positions_asked;
  for (const Asked& a : asked_) {
    if (a.callback == 0) positions_asked.push_back(a.context);
  }
  EXPECT_EQ(positions_asked, (std::vector<uint32_t>{1, 2}));  // ascending ids, both updated
  failing_context_ = 0xFFFFFFFF;
  EXPECT_EQ(pb::kSoundGameListenerUpdateAll(Registry()), 1u);
}

TEST_F(SoundGameListenersTest, UpdateSurvivesACallbackThatDestroysAListener) {
  UseTestCallbacks();
  PlantU32(kLastId, 0);
  ASSERT_EQ(Create(), 1);
  ASSERT_EQ(Create(), 2);
  // The first listener's position callback destroys the second listener.
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kPositionFn, [this](uint32_t ctx, uint32_t) {
    asked_.push_back({0, ctx});
    if (ctx == 1) pb::kSoundGameListenerDestroy(Registry(), 2);
    return 1u;
  });
  asked_.clear();
  EXPECT_EQ(pb::kSoundGameListenerUpdateAll(Registry()), 1u);
  ASSERT_EQ(asked_.size(), 1u + 3u);  // listener 1's four callbacks; listener 2 is gone
  EXPECT_EQ(Listeners(), 1u);
}

// ---- The player's factor slots.

constexpr uint32_t kPlayer = 0x82653000;
constexpr uint32_t kOwner = 0x82653100;
constexpr uint32_t kBackEnd = 0x82653200;

TEST_F(SoundListenersTest, FactorSlotsTargetByteAndOwnerFlag) {
  PlantU32(kPlayer + 8, kOwner);
  PlantU32(kPlayer + 32, kBackEnd);
  PlantU8(kPlayer + 40, 0x5A);
  PlantU8(kBackEnd + 36, 0);
  pb::SoundFactorSlotsSyncTargetByte(GuestPtr<pb::SoundPlayer>(kPlayer));
  EXPECT_EQ(ReadU8(kBackEnd + 36), 0x5A);
  PlantU32(kPlayer + 32, 0);  // no target: nothing written
  PlantU8(kPlayer + 40, 0x11);
  pb::SoundFactorSlotsSyncTargetByte(GuestPtr<pb::SoundPlayer>(kPlayer));
  EXPECT_EQ(ReadU8(kBackEnd + 36), 0x5A);
  PlantU8(kOwner + 60, 0x04);
  EXPECT_EQ(pb::SoundOwnerFlagBit2(kOwner), 1u);
  PlantU8(kOwner + 60, 0xFB);
  EXPECT_EQ(pb::SoundOwnerFlagBit2(kOwner), 0u);
}

TEST_F(SoundListenersTest, FactorSlotsClaimAndRecompute) {
  PlantU32(kPlayer + 8, kOwner);
  PlantU8(kOwner + 60, 0);  // the owner lacks flag bit 5: second-set slot 1 is locked
  PlantU32(kPlayer + 28, 0);
  PlantU16(kPlayer + 74, 0);
  PlantU16(kPlayer + 56, 0);
  const GuestPtr<pb::SoundPlayer> player{kPlayer};
  EXPECT_EQ(pb::kSoundPlayerAllocLevelTerm(player), 0u);
  EXPECT_EQ(pb::kSoundPlayerAllocLevelTerm(player), 1u);
  EXPECT_EQ(pb::kSoundPlayerAllocLevelTerm(player), 2u);
  EXPECT_EQ(pb::kSoundPlayerAllocLevelTerm(player), 65535u);
  EXPECT_EQ(ReadU16(kPlayer + 56), 3u);
  // Second set: count 1 takes slot 0 alone, whatever the mask.
  PlantFloat(kPlayer + 60, 2.0f), PlantFloat(kPlayer + 64, 3.0f), PlantFloat(kPlayer + 68, 5.0f);
  PlantU16(kPlayer + 72, 1);
  PlantU16(kPlayer + 74, 0x0700);
  pb::kSoundPlayerRecomputeRatio(player);
  EXPECT_EQ(ReadFloat(kPlayer + 16), 2.0f);
  PlantU16(kPlayer + 72, 3);
  pb::kSoundPlayerRecomputeRatio(player);
  EXPECT_EQ(ReadFloat(kPlayer + 16), 30.0f);  // without a target: stored, nothing called
  pb::kSoundPlayerSetRatioFactor(player, 1, 10.0f);
  EXPECT_EQ(ReadFloat(kPlayer + 64), 3.0f);  // locked
  EXPECT_EQ(ReadFloat(kPlayer + 16), 30.0f);
  pb::kSoundPlayerSetRatioFactor(player, 2, 0.0f);  // a zero factor makes the product 0
  EXPECT_EQ(ReadFloat(kPlayer + 16), 0.0f);
}

TEST_F(SoundListenersTest, FactorSlotsDeletingDestructor) {
  int destructed = 0;
  RegisterDouble(pb::kSoundPlayerDestruct, [&](GuestPtr<pb::SoundPlayer>) { ++destructed; });
  const uint32_t block = tavo::sound::framework::kSoundAlloc(76);
  EXPECT_EQ(pb::SoundFactorSlotsDeletingDestruct(block, 0), block);
  EXPECT_EQ(live_blocks_.load(), 1);
  EXPECT_EQ(pb::SoundFactorSlotsDeletingDestruct(block, 1), block);
  EXPECT_EQ(destructed, 2);
  EXPECT_EQ(live_blocks_.load(), 0);
}

}  // namespace
