// Completion watches: a watch holds a use on a child of its owner's child set (the object at
// owner +172: slot 3 lists the children, 5 adds a use, 6 drops it), calls back once the child
// is gone and leaves the engine's list (0x828870D0: +4 head node, +8 count; nodes +0 next,
// +4 previous, +8 the watch) in the same update. Watch: +0 owner, +4 child, +8 callback,
// +12 user word.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_alloc_fixture.h"
#include "sound/playback/instances/completion_watches_api.h"

namespace {

namespace pb = tavo::sound::playback;

constexpr uint32_t kList = 0x828870D0;
constexpr uint32_t kOwner = 0x82660000;
constexpr uint32_t kSet = kOwner + 172;
constexpr uint32_t kSetTable = 0x82661000;
constexpr uint32_t kGather = 0x82100910;
constexpr uint32_t kAddUse = 0x82100920;
constexpr uint32_t kDropUse = 0x82100930;
constexpr uint32_t kCallback = 0x82100940;
constexpr uint32_t kWatch = 0x82662000;  // a planted watch
constexpr uint32_t kReenteringCallback = 0x82100950;

class SoundCompletionWatchesTest : public tavo::test::SoundAllocTest {
 protected:
  void SetUp() override {
    SoundAllocTest::SetUp();
    PlantU32(kSet, kSetTable);
    PlantU32(kSetTable + 12, kGather);
    PlantU32(kSetTable + 20, kAddUse);
    PlantU32(kSetTable + 24, kDropUse);
    RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t)>(
        kGather, [this](uint32_t set, uint32_t out, uint32_t capacity) {
          EXPECT_EQ(set, kSet);
          capacities_.push_back(capacity);
          for (uint32_t i = 0; i < children_.size() && i < capacity; ++i)
            PlantU32(out + 4 * i, children_[i]);
          return static_cast<int32_t>(children_.size());
        });
    RegisterDouble<void(uint32_t, uint32_t)>(kAddUse, [this](uint32_t set, uint32_t child) {
      EXPECT_EQ(set, kSet);
      uses_.push_back(child);
    });
    RegisterDouble<void(uint32_t, uint32_t)>(kDropUse, [this](uint32_t set, uint32_t child) {
      EXPECT_EQ(set, kSet);
      drops_.push_back(child);
    });
    RegisterDouble<void(uint32_t)>(kCallback, [this](uint32_t user) { called_.push_back(user); });
    // The list as the API's accessor builds it: a head node linked to itself, count 0.
    head_ = vdk::crt::Malloc(12);
    PlantU32(head_ + 0, head_);
    PlantU32(head_ + 4, head_);
    PlantU32(kList + 4, head_);
    PlantU32(kList + 8, 0);
  }

  uint32_t Start(uint32_t child, uint32_t user, uint32_t callback = kCallback) {
    return pb::kSoundCompletionWatchStart(kList, kOwner, child, user, callback);
  }
  // The watches in list order, checking the back links.
  std::vector<uint32_t> Watches() {
    std::vector<uint32_t> out;
    uint32_t previous = head_;
    for (uint32_t n = ReadU32(head_); n != head_ && out.size() < 1000; n = ReadU32(n)) {
      EXPECT_EQ(ReadU32(n + 4), previous);
      out.push_back(ReadU32(n + 8));
      previous = n;
    }
    EXPECT_EQ(ReadU32(kList + 8), out.size());
    return out;
  }

  uint32_t head_ = 0;
  std::vector<uint32_t> children_;
  std::vector<uint32_t> capacities_;
  std::vector<uint32_t> uses_;
  std::vector<uint32_t> drops_;
  std::vector<uint32_t> called_;
};

TEST_F(SoundCompletionWatchesTest, StartBuildsTheWatchTakesAUseAndAppendsIt) {
  const uint32_t first = Start(0x11, 100);
  const uint32_t second = Start(0x22, 200);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(ReadU32(first + 0), kOwner);
  EXPECT_EQ(ReadU32(first + 4), 0x11u);
  EXPECT_EQ(ReadU32(first + 8), kCallback);
  EXPECT_EQ(ReadU32(first + 12), 100u);
  EXPECT_EQ(uses_, (std::vector<uint32_t>{0x11, 0x22}));
  EXPECT_EQ(Watches(), (std::vector<uint32_t>{first, second}));
}

TEST_F(SoundCompletionWatchesTest, StartRefusesAMissingCallbackAndMissingMemory) {
  EXPECT_EQ(Start(0x11, 1, 0), 0u);
  RefuseAllocationsAfter(0);  // no watch
  EXPECT_EQ(Start(0x11, 1), 0u);
  RefuseAllocationsAfter(1);  // a watch but no list node
  const int blocks = live_blocks_;
  EXPECT_EQ(Start(0x11, 1), 0u);
  EXPECT_EQ(live_blocks_, blocks);  // the watch went again
  EXPECT_TRUE(uses_.empty());       // and never took a use nobody would give back
  EXPECT_TRUE(Watches().empty());
}

TEST_F(SoundCompletionWatchesTest, AnEmptyListUpdatesToOneAndCallsNothing) {
  EXPECT_EQ(pb::kSoundCompletionWatchUpdateAll(kList), 1u);
  EXPECT_TRUE(capacities_.empty());
  EXPECT_TRUE(called_.empty());
}

TEST_F(SoundCompletionWatchesTest, FinishedWatchesCallBackInOrderAndLeaveTheList) {
  Start(0x11, 1);
  Start(0x22, 2);
  Start(0x33, 3);
  const int blocks = live_blocks_;
  EXPECT_EQ(pb::kSoundCompletionWatchUpdateAll(kList), 1u);
  EXPECT_EQ(called_, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(drops_, (std::vector<uint32_t>{0x11, 0x22, 0x33}));
  EXPECT_TRUE(Watches().empty());
  EXPECT_EQ(live_blocks_, blocks - 6);  // three watches and their nodes
}

TEST_F(SoundCompletionWatchesTest, AnActiveWatchAfterAFinishedOneIsPolledAndStays) {
  Start(0x11, 1);
  const uint32_t active = Start(0x22, 2);
  children_ = {0x22};
  EXPECT_EQ(pb::kSoundCompletionWatchUpdateAll(kList), 1u);
  EXPECT_EQ(capacities_, (std::vector<uint32_t>{100, 100}));
  EXPECT_EQ(called_, std::vector<uint32_t>{1});
  EXPECT_EQ(Watches(), std::vector<uint32_t>{active});
}

TEST_F(SoundCompletionWatchesTest, APollFindsTheChildAnywhereInTheList) {
  struct Case {
    const char* name;
    uint32_t children;  // children listed, the watched one last
    uint32_t expected;
  };
  // The 100th child is the last the poll's buffer holds; one further down is found by asking
  // again with room for all.
  const Case cases[] = {{"first", 1, 1}, {"100th", 100, 1}, {"120th of 150", 150, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    children_.assign(c.children, 0x99);
    const uint32_t where = c.children == 150 ? 119 : c.children - 1;
    children_[where] = 0x42;
    PlantU32(kWatch + 0, kOwner);
    PlantU32(kWatch + 4, 0x42);
    PlantU32(kWatch + 8, kCallback);
    PlantU32(kWatch + 12, 7);
    const int blocks = live_blocks_;
    EXPECT_EQ(pb::kSoundCompletionWatchPoll(kWatch), c.expected);
    EXPECT_TRUE(called_.empty());
    EXPECT_EQ(live_blocks_, blocks);
  }
}

TEST_F(SoundCompletionWatchesTest, AGoneChildCallsBackWhenACallbackIsSet) {
  PlantU32(kWatch + 0, kOwner);
  PlantU32(kWatch + 4, 0x42);
  PlantU32(kWatch + 8, 0);
  PlantU32(kWatch + 12, 7);
  children_ = {0x41, 0x43};
  EXPECT_EQ(pb::kSoundCompletionWatchPoll(kWatch), 0u);
  EXPECT_TRUE(called_.empty());
  PlantU32(kWatch + 8, kCallback);
  children_.clear();  // an empty set
  EXPECT_EQ(pb::kSoundCompletionWatchPoll(kWatch), 0u);
  EXPECT_EQ(called_, std::vector<uint32_t>{7});
}

TEST_F(SoundCompletionWatchesTest, AListNodeWithoutAWatchIsDroppedWithoutADestructor) {
  const uint32_t watch = Start(0x11, 1);
  const uint32_t node = ReadU32(head_);
  PlantU32(node + 8, 0);
  const int blocks = live_blocks_;
  EXPECT_EQ(pb::kSoundCompletionWatchUpdateAll(kList), 1u);
  EXPECT_TRUE(Watches().empty());
  EXPECT_TRUE(drops_.empty());
  EXPECT_TRUE(called_.empty());
  EXPECT_EQ(live_blocks_, blocks - 1);  // the node only
  EXPECT_TRUE(IsLive(watch));
}

TEST_F(SoundCompletionWatchesTest, DeleteDropsTheUseAndFreesOnlyWithBitZero) {
  const uint32_t watch = vdk::crt::Malloc(16);
  pb::kSoundCompletionWatchConstruct(watch, kOwner, 0x55, 9, kCallback);
  EXPECT_EQ(ReadU32(watch + 8), kCallback);  // stored callback before the user word
  EXPECT_EQ(ReadU32(watch + 12), 9u);
  EXPECT_EQ(pb::kSoundCompletionWatchDelete(watch, 0), watch);
  EXPECT_EQ(drops_, std::vector<uint32_t>{0x55});
  EXPECT_TRUE(IsLive(watch));
  ++live_blocks_;  // the block came from the heap directly
  pb::kSoundCompletionWatchDelete(watch, 1);
  EXPECT_FALSE(IsLive(watch));
}

// A callback, or the owner's child query, that updates the same list again from inside its
// update: each watch still calls back exactly once, in list order, and leaves the list in that
// update; no node or watch is freed twice or read after it was freed.
TEST_F(SoundCompletionWatchesTest, AnUpdateFromInsideTheUpdateLeavesEachWatchFiringOnce) {
  for (const bool from_query : {false, true}) {
    SCOPED_TRACE(from_query ? "from the child query" : "from a callback");
    called_.clear();
    drops_.clear();
    int reentries = 0;
    const auto reenter = [&] {
      if (reentries >= 3) return;
      ++reentries;
      EXPECT_EQ(pb::kSoundCompletionWatchUpdateAll(kList), 1u);
    };
    RegisterDouble<void(uint32_t)>(kReenteringCallback, [&](uint32_t user) {
      called_.push_back(user);
      if (!from_query) reenter();
    });
    RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t)>(kGather,
                                                          [&](uint32_t, uint32_t, uint32_t) {
                                                            if (from_query) reenter();
                                                            return 0;
                                                          });
    Start(0x11, 1, kReenteringCallback);
    Start(0x22, 2, kReenteringCallback);
    Start(0x33, 3, kReenteringCallback);
    const int blocks = live_blocks_;
    EXPECT_EQ(pb::kSoundCompletionWatchUpdateAll(kList), 1u);
    EXPECT_EQ(reentries, 3);
    EXPECT_EQ(called_, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(drops_, (std::vector<uint32_t>{0x11, 0x22, 0x33}));
    EXPECT_TRUE(Watches().empty());
    EXPECT_EQ(live_blocks_, blocks - 6);
    // The list updates normally again afterwards.
    Start(0x44, 4, kCallback);
    EXPECT_EQ(pb::kSoundCompletionWatchUpdateAll(kList), 1u);
    EXPECT_EQ(called_.back(), 4u);
    EXPECT_TRUE(Watches().empty());
  }
}

}  // namespace
