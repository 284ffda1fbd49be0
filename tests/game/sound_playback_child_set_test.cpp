// The child set: link order, gathers bounded by their capacity, keys, release-all's passes and
// pins, the purge (at most 100 links a pass), greetings, uses, and attaching without memory.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_playback_routes_fixture.h"
#include "sound/playback/emitter/child_set_api.h"
#include "sound/playback/emitter/emitter_routes_api.h"

namespace tavo::sound::test {
namespace {

using namespace tavo::sound::playback;

class ChildSetTest : public RoutesTest {
 protected:
  static constexpr uint32_t kOut = 0x826A0000;
  static constexpr uint32_t kActivityInfo = 0x826A1000;  // a class info whose third flag is set
  static constexpr uint32_t kAssetKind = 0x826A1100;     // a class record derived from asset ref

  void SetUp() override {
    RoutesTest::SetUp();
    SoundChildSetConstruct(kSet, 0);
    PlantU8(kActivityInfo + 2, 1);
    PlantU32(kAssetKind + 44, kAssetRefClass);
  }
  void TearDown() override {
    SoundChildSetDestruct(kSet);
    RoutesTest::TearDown();
  }

  // A child that is asked whether it is active and answers no (the purge takes it).
  uint32_t InactiveChild(uint32_t i) {
    const uint32_t child = Child(i);
    PlantU32(child + 4, kActivityInfo);
    return child;
  }
  void Attach(uint32_t child, uint32_t use = 0, uint32_t related = 0) {
    ChildSetAttach(kSet, child, 0, 0, use, related);
  }
  std::vector<uint32_t> Children() {
    const int32_t count = ChildSetGetChildren(kSet, kOut, 256);
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < std::min(count, 256); ++i)
      out.push_back(ReadU32(kOut + 4 * i));
    return out;
  }
};

TEST_F(ChildSetTest, ANewLinkIsFirstAndPointsBackAtTheSentinel) {
  const uint32_t a = Child(0), b = Child(1);
  Attach(a);
  Attach(b);
  EXPECT_EQ(Children(), (std::vector<uint32_t>{b, a}));
  const uint32_t first = ReadU32(kSet + 40);
  EXPECT_EQ(ReadU32(first), b);
  EXPECT_EQ(ReadU32(first + 28), kSet + 16);
  EXPECT_EQ(ReadU32(ReadU32(first + 24) + 28), first);
}

TEST_F(ChildSetTest, GetChildrenWritesAtMostItsCapacityAndReportsTheWholeCount) {
  for (uint32_t i = 0; i < 5; ++i)
    Attach(Child(i));
  PlantU32(kOut + 8, 0xDEADBEEF);
  EXPECT_EQ(ChildSetGetChildren(kSet, kOut, 2), 5);
  EXPECT_EQ(ReadU32(kOut), Child(4));
  EXPECT_EQ(ReadU32(kOut + 4), Child(3));
  EXPECT_EQ(ReadU32(kOut + 8), 0xDEADBEEFu);
}

TEST_F(ChildSetTest, ByteKeysAndWordKeysNeverMatchEachOther) {
  const uint32_t key_bytes = 0x826A2000, same_bytes = 0x826A2010;
  PlantU32(key_bytes, 0x11223344);
  PlantU32(same_bytes, 0x11223344);
  const uint32_t word_child = Child(0), byte_child = Child(1);
  ChildSetAttach(kSet, word_child, 0x11223344, 0, 0, 0);
  ChildSetAttach(kSet, byte_child, key_bytes, 4, 0, 0);
  EXPECT_EQ(ChildSetCollectByKey(kSet, 0x11223344, 0, kOut, 4), 1);
  EXPECT_EQ(ReadU32(kOut), word_child);
  EXPECT_EQ(ChildSetCollectByKey(kSet, same_bytes, 4, kOut, 4), 1);
  EXPECT_EQ(ReadU32(kOut), byte_child);
  EXPECT_EQ(ChildSetCollectByKey(kSet, same_bytes, 4, kOut, 0), 1);  // counting only
  // The byte key is the link's own copy.
  const uint32_t link = ChildSetFindLink(kSet, byte_child);
  EXPECT_NE(ReadU32(link + 16), key_bytes);
  EXPECT_EQ(ReadU32(ReadU32(link + 16)), 0x11223344u);
}

TEST_F(ChildSetTest, ReleaseAllStopsAtAPinnedFirstLinkAndTellsEveryChild) {
  for (uint32_t i = 0; i < 3; ++i)
    Attach(Child(i));
  ChildSetPin(kSet, Child(2));  // the first link
  messages_.clear();
  ChildSetReleaseAll(kSet, 1101, 0);
  EXPECT_TRUE(deleted_.empty());
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(MessageIdsTo(Child(i)), (std::vector<uint32_t>{32})) << i;
  }
  EXPECT_EQ(messages_[0].argument, kSet);
}

TEST_F(ChildSetTest, ReleaseAllFreesChildrenStillInUseOnItsThirdPass) {
  Attach(Child(0), 1);
  Attach(Child(1), 1);
  ChildSetReleaseAll(kSet, 1101, 0);
  EXPECT_EQ(deleted_.size(), 2u);
  EXPECT_TRUE(Children().empty());
}

TEST_F(ChildSetTest, APurgeClearsTheRelatedWordOfLinksThatNamedTheRemovedChild) {
  const uint32_t gone = InactiveChild(0), stays = Child(1);
  Attach(gone);
  Attach(stays, 0, gone);
  const uint32_t stays_link = ChildSetFindLink(kSet, stays);
  EXPECT_EQ(ReadU32(stays_link + 32), gone);
  ChildSetPurgeInactive(kSet);
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{gone}));
  EXPECT_EQ(Children(), (std::vector<uint32_t>{stays}));
  EXPECT_EQ(ReadU32(stays_link + 32), 0u);
}

// The scratch array holds 100 links; the words after it (the statistics) stay untouched and the
// link beyond waits for the next pass.
TEST_F(ChildSetTest, APurgeTakesAtMostAHundredLinksAPass) {
  for (uint32_t i = 0; i < 101; ++i)
    Attach(InactiveChild(i));
  ChildSetPurgeInactive(kSet);
  EXPECT_EQ(deleted_.size(), 100u);
  EXPECT_EQ(Children().size(), 1u);
  for (uint32_t word = 0; word < 4; ++word)
    EXPECT_EQ(ReadU32(0x82B5E990 + 4 * word), 0u);
  ChildSetPurgeInactive(kSet);
  EXPECT_EQ(deleted_.size(), 101u);
  EXPECT_TRUE(Children().empty());
}

// A child asked whether it is active may detach a link the purge has already collected: that
// link goes back to the pool once, not twice (twice would hand it out to two attaches).
TEST_F(ChildSetTest, ALinkDetachedWhileThePurgeAsksIsReleasedOnce) {
  const uint32_t asker = InactiveChild(0), collected = InactiveChild(1);
  Attach(asker);
  Attach(collected);  // first in the list: collected before the asker is asked
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kChildMessage, [this, asker, collected](uint32_t object, uint32_t message, uint32_t) {
        if (object == asker && message == 4) ChildSetDetach(kSet, collected);
      });
  ChildSetPurgeInactive(kSet);
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{collected, asker}));
  EXPECT_TRUE(Children().empty());
  for (uint32_t i = 2; i < 5; ++i)
    Attach(Child(i));
  EXPECT_EQ(Children(), (std::vector<uint32_t>{Child(4), Child(3), Child(2)}));
  std::vector<uint32_t> links;
  for (uint32_t i = 2; i < 5; ++i)
    links.push_back(ChildSetFindLink(kSet, Child(i)));
  std::sort(links.begin(), links.end());
  EXPECT_EQ(std::unique(links.begin(), links.end()), links.end());
}

// A child whose deletion detaches the next link of the same set: the walk that was about to
// visit that link stops instead of releasing it a second time.
TEST_F(ChildSetTest, ADeletionThatDetachesTheNextLinkReleasesItOnce) {
  const uint32_t second = Child(0), first = Child(1);
  Attach(second);
  Attach(first);
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kChildDelete,
                                               [this, first, second](uint32_t o, uint32_t) {
                                                 deleted_.push_back(o);
                                                 if (o == first) ChildSetDetach(kSet, second);
                                                 return o;
                                               });
  ChildSetReleaseAll(kSet, 1101, 0);
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{first, second}));
  EXPECT_TRUE(Children().empty());
  for (uint32_t i = 2; i < 5; ++i)
    Attach(Child(i));
  EXPECT_EQ(Children(), (std::vector<uint32_t>{Child(4), Child(3), Child(2)}));
}

TEST_F(ChildSetTest, UsesKeepAnInactiveChildThroughPurges) {
  const uint32_t child = InactiveChild(0);
  Attach(child, 1);
  ChildSetAddUse(kSet, child);
  ChildSetPurgeInactive(kSet);
  ChildSetDropUse(kSet, child);
  ChildSetPurgeInactive(kSet);
  EXPECT_TRUE(deleted_.empty());
  ChildSetDropUse(kSet, child);
  ChildSetPurgeInactive(kSet);
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{child}));
}

TEST_F(ChildSetTest, ChildrenAreGreetedByTheirOwnersClass) {
  const uint32_t resource = Child(0, Owner(0, kDataResourceClass));
  const uint32_t asset = Child(1, Owner(1, kAssetKind));
  const uint32_t plain = Child(2, Owner(2, 0x826A1200));
  Attach(resource);
  Attach(asset);
  Attach(plain);
  const std::vector<uint32_t> evaluation{31, 30};
  EXPECT_EQ(MessageIdsTo(resource), (std::vector<uint32_t>{31, 30, 32}));
  EXPECT_EQ(MessageIdsTo(asset), (std::vector<uint32_t>{31, 30, 8, 8, 14, 14}));
  EXPECT_EQ(MessageIdsTo(plain), evaluation);
  std::vector<uint32_t> scratch;
  for (const auto& m : messages_)
    if (m.object == asset && (m.message == 8 || m.message == 14)) scratch.push_back(m.argument);
  EXPECT_EQ(std::count(scratch.begin(), scratch.end(), scratch[0]), 4);
}

TEST_F(ChildSetTest, ADetachedLinkIsTheNextAttachsLink) {
  Attach(Child(0));
  const uint32_t link = ChildSetFindLink(kSet, Child(0));
  ChildSetDetach(kSet, Child(0));
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{Child(0)}));
  Attach(Child(1));
  EXPECT_EQ(ChildSetFindLink(kSet, Child(1)), link);
}

TEST_F(ChildSetTest, AttachingWithoutMemoryAttachesAndTellsNothing) {
  RefuseAllocationsAfter(0);
  Attach(Child(0), 1);
  EXPECT_TRUE(Children().empty());
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(ChildSetFindLink(kSet, Child(0)), 0u);
}

TEST_F(ChildSetTest, TheMonitorHearsOfConstructionAttachAndDetach) {
  static constexpr uint32_t kMonitor = 0x826A3000, kTable = 0x826A3100;
  std::vector<std::pair<int, uint32_t>> heard;
  PlantU32(kMonitor, kTable);
  for (uint32_t slot : {0u, 1u}) {
    PlantU32(kTable + 4 * slot, 0x82100900 + 8 * slot);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x82100900 + 8 * slot, [&heard, slot](uint32_t, uint32_t, uint32_t child) {
          heard.push_back({static_cast<int>(slot), child});
        });
  }
  PlantU32(kTable + 16, 0x82100920);
  RegisterDouble<void(uint32_t, uint32_t)>(0x82100920, [&heard](uint32_t, uint32_t owner) {
    heard.push_back({4, owner});
  });
  kSetChildSetMonitor(kMonitor);
  EXPECT_EQ(ReadU32(0x8288AE90), kMonitor);
  SoundChildSetConstruct(0x82691200, kSetOwner);
  Attach(Child(0));
  ChildSetDetach(kSet, Child(0));
  EXPECT_EQ(heard,
            (std::vector<std::pair<int, uint32_t>>{{4, kSetOwner}, {0, Child(0)}, {1, Child(0)}}));
  kSetChildSetMonitor(0);
  SoundChildSetDestruct(0x82691200);
}

// Route delivery over a list that a receiver changes or that was written over: every route still
// listed gets the message once, in list order, and no walk runs past its bound. Links: +24 next,
// +28 previous (the first link's previous is the sentinel at set +16; a link out of the list has
// both 0).
class ChildSetDeliveryTest : public ChildSetTest {
 protected:
  static constexpr uint32_t kDelivered = 77;

  void SetUp() override {
    ChildSetTest::SetUp();
    for (uint32_t i = 0; i < 4; ++i)
      Attach(Child(i));  // listed 3, 2, 1, 0
    messages_.clear();
  }
  std::vector<uint32_t> Receivers() const {
    std::vector<uint32_t> out;
    for (const auto& m : messages_)
      if (m.message == kDelivered) out.push_back(m.object);
    return out;
  }
  uint32_t LinkOf(uint32_t i) { return ChildSetFindLink(kSet, Child(i)); }
};

TEST_F(ChildSetDeliveryTest, AReceiverThatDetachesTheNextRouteLeavesTheLaterRoutesReached) {
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kChildMessage, [this](uint32_t object, uint32_t message, uint32_t argument) {
        messages_.push_back({object, message, argument});
        if (object == Child(3) && message == kDelivered) ChildSetDetach(kSet, Child(2));
      });
  kSoundRouteListDeliver(kSet, kDelivered, 0);
  EXPECT_EQ(Receivers(), (std::vector<uint32_t>{Child(3), Child(1), Child(0)}));
  EXPECT_EQ(Children(), (std::vector<uint32_t>{Child(3), Child(1), Child(0)}));
}

TEST_F(ChildSetDeliveryTest, ALinkWhoseBackWordWasWrittenOverDoesNotHideTheRoutesAfterIt) {
  const uint32_t link = LinkOf(2), before = LinkOf(3);
  ASSERT_EQ(ReadU32(link + 28), before);
  PlantU32(link + 28, 0);
  kSoundRouteListDeliver(kSet, kDelivered, 0);
  EXPECT_EQ(Receivers(), (std::vector<uint32_t>{Child(3), Child(2), Child(1), Child(0)}));
  PlantU32(link + 28, before);
}

TEST_F(ChildSetDeliveryTest, AListThatLoopsReachesEveryRouteAndEnds) {
  const uint32_t last = LinkOf(0);
  PlantU32(last + 24, LinkOf(3));
  kSoundRouteListDeliver(kSet, kDelivered, 0);
  const std::vector<uint32_t> receivers = Receivers();
  EXPECT_LE(receivers.size(), size_t{kChildLinkWalkLimit});
  ASSERT_GE(receivers.size(), 4u);
  EXPECT_EQ(std::vector<uint32_t>(receivers.begin(), receivers.begin() + 4),
            (std::vector<uint32_t>{Child(3), Child(2), Child(1), Child(0)}));
  PlantU32(last + 24, 0);
}

}  // namespace
}  // namespace tavo::sound::test
