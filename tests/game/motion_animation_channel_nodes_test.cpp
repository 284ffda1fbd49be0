// The channel nodes of an animated object: activation and removal of channels by the frame's
// entries, their scene nodes and parent links, and hostile entries and pairs from the bank.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion/animation/animation_api.h"
#include "motion_animation_channel_nodes_fixture.h"

namespace tavo::test {
namespace {

namespace anim = motion::animation;

// The tests plant a frame's channel entries and parent pairs, run the channel-node update or the
// release, and then check the list of active channels, the scene nodes hung under the object and
// the calls made to the pool. The frame decoding is replaced by a double that reports the pairs
// chosen by the test, so a test changes the frame by changing the planted entries or these two
// members before the next update. State carries over from one update to the next, which is why
// many tests update twice and compare. The release tests build on the same setup with three
// channels already active.
class ChannelNodesTest : public AnimatedObjectTest {
 protected:
  void SetUp() override {
    AnimatedObjectTest::SetUp();
    // The channel node array is given in advance, so an update does not allocate one. The test of
    // the first evaluation clears this word again.
    PlantU32(kState + 148, kChannels);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x8213D858, [this](uint32_t node, uint32_t sample, uint32_t clip, uint32_t frame) {
          decodes_.push_back(frame);
          EXPECT_EQ(node, kObjectNode);
          EXPECT_EQ(sample, kState + 160);
          EXPECT_EQ(clip, kClip);
          // Only the pair fields of the sample are filled in, the count at +12 and the address at
          // +16. The entries are read from the array that the fixture planted.
          PlantU32(sample + 12, pair_count_);
          PlantU32(sample + 16, pairs_);
        });
  }
  void Update(uint32_t frame = 4) { anim::kUpdateChannelNodes(kObjectNode, kClip, frame); }
  uint32_t SceneOf(uint32_t channel) { return ReadU32(Channel(channel)); }
  // Follows the scene node's parent address at +28, so it has a meaning only for a channel that
  // already has a scene node.
  uint32_t ParentOf(uint32_t channel) { return ReadU32(SceneOf(channel) + 28); }

  uint32_t pairs_ = 0;
  uint32_t pair_count_ = 0;
  std::vector<uint32_t> decodes_;
};

TEST_F(ChannelNodesTest, AClipWithoutFramesIsNotEvenDecoded) {
  // With a frame count of 0 no frame number is valid, so the update must stop before the decoding,
  // even though the clip lists two channels.
  PlantU16(kClip + 80, 0);
  PlantEntries({1, 2});
  Update();
  EXPECT_TRUE(decodes_.empty());
  EXPECT_TRUE(handed_.empty());
  EXPECT_EQ(ReadU32(kState + 156), 0u);
}

TEST_F(ChannelNodesTest, NewChannelsGetSceneNodesUnderTheirParentsInEntryOrder) {
  // A pair is two halfwords, the child first and the parent second. Channels 1 and 3 are no pair's
  // child, so they hang directly under the object node.
  PlantU16(kPairs + 0, 2);  // channel 2 under channel 1
  PlantU16(kPairs + 2, 1);
  pairs_ = kPairs;
  pair_count_ = 1;
  PlantEntries({1, 2, 3});
  Update(7);
  EXPECT_EQ(decodes_, (std::vector<uint32_t>{7}));
  EXPECT_EQ(ActiveList(), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(ReadU32(Channel(2) + 12), Channel(1));  // the parent link
  // The state keeps the address and count of the pairs it has applied. The next update compares
  // against them to decide whether the channels have to be hung anew.
  EXPECT_EQ(ReadU32(kState + 124), kPairs);
  EXPECT_EQ(ReadU16(kState + 128), 1);
  EXPECT_EQ(ParentOf(1), kObjectNode);
  EXPECT_EQ(ParentOf(2), SceneOf(1));
  EXPECT_EQ(ParentOf(3), kObjectNode);
  EXPECT_EQ(handed_.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadU8(kEntries + 6 * i + 5), 0) << i;  // +5 cleared
}

TEST_F(ChannelNodesTest, ADroppedChannelLosesItsSceneNodesAndTheOthersStayInOrder) {
  PlantEntries({1, 2, 3, 4, 5});
  Update();
  const uint32_t third = SceneOf(3);
  // 0x8000 bytes are 256 scene nodes into the pool, far beyond the five handed out, so this
  // address cannot be mistaken for one of them in the log.
  const uint32_t second_node = kPool + 0x8000;
  PlantU32(Channel(3) + 4, second_node);  // a second scene node of the pose code
  appended_.clear();
  PlantEntries({1, 2, 4, 5});
  Update();
  EXPECT_EQ(ActiveList(), (std::vector<uint32_t>{1, 2, 4, 5}));
  // The second scene node is freed before the first. Both addresses are then cleared in the
  // channel node, or its next use would find nodes that the pool may have handed to others.
  EXPECT_EQ(freed_, (std::vector<uint32_t>{second_node, third}));
  EXPECT_EQ(ReadU32(Channel(3)), 0u);
  EXPECT_EQ(ReadU32(Channel(3) + 4), 0u);
  EXPECT_EQ(ReadU32(third + 28), 0u);  // unlinked from the object node
  // The object node's child count falls from 5 to 4.
  EXPECT_EQ(ReadU32(kObjectNode + 16), 4u);
  EXPECT_TRUE(appended_.empty());  // same pairs: nothing re-hung
}

TEST_F(ChannelNodesTest, ChangedPairsReHangEveryChannelThatStays) {
  PlantEntries({1, 2, 3});
  Update();
  EXPECT_EQ(ParentOf(3), kObjectNode);
  appended_.clear();
  PlantU16(kPairsB + 0, 3);  // channel 3 under channel 6, which is not in the frame
  PlantU16(kPairsB + 2, 6);
  pairs_ = kPairsB;
  pair_count_ = 1;
  Update();
  // Channels 1, 2 and 3 are each appended once, although only channel 3 has a new parent. The
  // scene node made for channel 6 is not appended, and channel 6 does not join the active list,
  // because the frame has no entry for it.
  EXPECT_EQ(appended_.size(), 3u);
  EXPECT_NE(SceneOf(6), 0u);  // made on demand for its child
  EXPECT_EQ(ParentOf(3), SceneOf(6));
  EXPECT_EQ(ActiveList(), (std::vector<uint32_t>{1, 2, 3}));
  // The old pairs' children lose their parent links when the table changes again.
  pairs_ = 0;
  pair_count_ = 0;
  Update();
  // Only the old pair table tells that channel 3 had a parent link, so the links are cleared
  // through that table before its address is replaced.
  EXPECT_EQ(ReadU32(Channel(3) + 12), 0u);
  EXPECT_EQ(ReadU32(kState + 124), 0u);
}

TEST_F(ChannelNodesTest, AnEntryOf255EndsTheMergeButEveryEntryIsCleared) {
  // Number 255 ends the merge, so channel 2 behind it stays inactive. Clearing byte +5 is a
  // separate pass over all three entries and does not stop there.
  PlantEntries({1, 255, 2});
  Update();
  EXPECT_EQ(ActiveList(), (std::vector<uint32_t>{1}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadU8(kEntries + 6 * i + 5), 0) << i;
}

TEST_F(ChannelNodesTest, FirstEvaluationOfAPersistentObjectAllocatesInMemoryPhase0) {
  // Without an array the update must allocate one, which is the path tested here.
  PlantU32(kState + 148, 0);
  std::vector<std::string> log;
  RegisterDouble<uint8_t(uint32_t)>(0x8211F378, [&](uint32_t object) {
    EXPECT_EQ(object, kObject);
    return uint8_t{1};
  });
  RegisterDouble<void()>(0x82102110, [&] { log.push_back("phase0"); });
  RegisterDouble<void()>(0x82102148, [&] { log.push_back("phase1"); });
  // The allocator receives the address of the state's array word and the number of channel nodes,
  // and stores the new array's address through it.
  RegisterDouble<void(uint32_t, int32_t)>(0x82130AA0, [&](uint32_t cell, int32_t count) {
    log.push_back("alloc " + std::to_string(count));
    PlantU32(cell, kChannels);
  });
  PlantEntries({0});
  Update();
  // The order matters: the phase has to be switched before the allocation and switched back after
  // it. A call moved out of this bracket would change the log.
  EXPECT_EQ(log, (std::vector<std::string>{"phase0", "alloc 8", "phase1"}));
  EXPECT_EQ(ReadU32(kState + 148), kChannels);
  EXPECT_EQ(ActiveList(), (std::vector<uint32_t>{0}));
}

// ---- Hostile entries and pairs

TEST_F(ChannelNodesTest, EntriesBeyondTheObjectsChannelNodesAreSkipped) {
  // Numbers 9 and 200 are not below the count of 8. They are passed over without ending the merge,
  // unlike 255, so channel 2 after them is still added, and no scene node is spent on them.
  PlantEntries({1, 9, 200, 2});  // the object has 8 channel nodes
  Update();
  EXPECT_EQ(ActiveList(), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(handed_.size(), 2u);
}

TEST_F(ChannelNodesTest, AClipWithMoreEntriesThanTheArrayHoldsReadsAndClearsOnlyTheArray) {
  PlantEntries({1, 2, 3, 4});
  // The clip's channel count still says four. The smaller of the two bounds must win, for reading
  // and for clearing alike.
  PlantU16(kState + 130, 2);  // the array holds two entries
  Update();
  EXPECT_EQ(ActiveList(), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(ReadU8(kEntries + 6 * 1 + 5), 0);
  EXPECT_EQ(ReadU8(kEntries + 6 * 2 + 5), 0xFF);  // past the array: untouched
  // Without an entry array no entry is read or cleared: the active channels are dropped.
  PlantU32(kState + 160, 0);
  Update();
  EXPECT_TRUE(ActiveList().empty());
}

TEST_F(ChannelNodesTest, RepeatedOrUnorderedEntriesNeverCloseTheActiveList) {
  // First a repeated channel, then an order that conflicts with the active list. Linking a node
  // that is already in the list a second time could make the list run in a circle.
  PlantEntries({3, 3, 1});
  Update();
  PlantEntries({4, 3, 3, 5, 1});
  Update();
  const std::vector<uint32_t> list = ActiveList();
  // ActiveList gives up after 20 nodes, so a list closed into a circle would return exactly 20.
  EXPECT_LT(list.size(), 20u);  // the list ends
  std::vector<uint32_t> sorted = list;
  std::sort(sorted.begin(), sorted.end());
  // After sorting, equal channels stand side by side, and std::unique returns the end only if it
  // found none.
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());  // no channel twice
}

TEST_F(ChannelNodesTest, PairsNamingChannelsBeyondTheArrayOrALoopAreRefused) {
  PlantU16(kPairs + 0, 40);  // child beyond the 8 nodes
  PlantU16(kPairs + 2, 1);
  PlantU16(kPairs + 4, 2);  // parent beyond
  PlantU16(kPairs + 6, 500);
  PlantU16(kPairs + 8, 1);  // 1 under 3 and 3 under 1: a loop
  PlantU16(kPairs + 10, 3);
  PlantU16(kPairs + 12, 3);
  PlantU16(kPairs + 14, 1);
  pairs_ = kPairs;
  pair_count_ = 4;
  PlantEntries({1, 2, 3});
  Update();
  // Parent 500 is not below 8, so the pair is refused and channel 2 gets no parent link.
  EXPECT_EQ(ReadU32(Channel(2) + 12), 0u);
  // Whatever hangs where, no scene node is its own ancestor.
  for (uint32_t c : {1u, 3u}) {
    uint32_t above = ParentOf(c);
    // The walk upwards is limited to 10 levels so that a circle fails the test instead of hanging
    // it. In that case the address is still not 0 after the loop.
    for (int level = 0; above != 0 && level < 10; ++level) {
      EXPECT_NE(above, SceneOf(c));
      above = ReadU32(above + 28);
    }
    EXPECT_EQ(above, 0u);
  }
}

TEST_F(ChannelNodesTest, AnExhaustedPoolsOneSpareNodeNeverHangsUnderItself) {
  // Every channel gets the same spare node; 2 under 1 and 3 under 2 would hang it below itself.
  RegisterDouble<uint32_t()>(0x82119238, [] { return kPool; });
  PlantU16(kPairs + 0, 2);
  PlantU16(kPairs + 2, 1);
  PlantU16(kPairs + 4, 3);
  PlantU16(kPairs + 6, 2);
  pairs_ = kPairs;
  pair_count_ = 2;
  PlantEntries({1, 2, 3});
  Update();
  EXPECT_EQ(ActiveList(), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(ReadU32(kPool + 28), kObjectNode);  // the spare hangs under the object node
  // The pairs ask for 2 under 1 and 3 under 2, but all three share one scene node. Carrying out
  // either request would append the node to itself.
  for (const auto& [parent, child] : appended_) EXPECT_NE(parent, child);
}

// ---- Releasing an object's channels, and its opacity on them

class ChannelReleaseTest : public ChannelNodesTest {
 protected:
  static constexpr uint32_t kAction = 0x82A03000;
  static constexpr uint32_t kOwnClip = 0x82A03100;
  void SetUp() override {
    ChannelNodesTest::SetUp();
    // A real update builds the starting state: channels 1, 2 and 4 are active, and each has its
    // scene node under the object node.
    PlantEntries({1, 2, 4});
    Update();
    // The object's own clip is reached from the state through the action at +4 and the action's
    // word at +84. It is a different clip from the one used for the update.
    PlantU32(kState + 4, kAction);
    PlantU32(kAction + 84, kOwnClip);
    PlantU32(kOwnClip + 88, 0x82A03200);  // the clip binds nodes
    RegisterDouble<int32_t(uint32_t, uint16_t)>(0x82238EC0, [this](uint32_t owner, uint16_t key) {
      EXPECT_EQ(owner, kObjectNode);
      stopped_.push_back(key);
      return -1;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x82189958, [this](uint32_t cell, uint32_t second) {
      EXPECT_EQ(second, 1u);
      engine_freed_.push_back(ReadU32(cell));
      // The double clears the cell that names the freed memory, so the expectations that the
      // state's array word is 0 rest on the release passing that cell itself.
      PlantU32(cell, 0);
    });
    RegisterDouble<void(uint32_t)>(0x82125858, [this](uint32_t state) {
      EXPECT_EQ(state, kState);
      ++buffer_releases_;
    });
  }
  std::vector<uint16_t> stopped_;
  std::vector<uint32_t> engine_freed_;
  int buffer_releases_ = 0;
};

TEST_F(ChannelReleaseTest, EveryActiveChannelLosesItsNodesAndTheArrayIsFreed) {
  freed_.clear();
  // The scene nodes are noted before the release, since the channel nodes no longer name them
  // afterwards.
  const uint32_t one = SceneOf(1), two = SceneOf(2), four = SceneOf(4);
  PlantU32(kState + 124, kPairs);
  anim::kStopObjectAnimation(kObjectNode, kObject);
  EXPECT_EQ(stopped_, (std::vector<uint16_t>{1, 2, 4}));
  EXPECT_EQ(freed_, (std::vector<uint32_t>{one, two, four}));
  EXPECT_EQ(ReadU32(kObjectNode + 16), 0u);
  EXPECT_EQ(engine_freed_, (std::vector<uint32_t>{kChannels}));
  EXPECT_EQ(ReadU32(kState + 148), 0u);
  EXPECT_EQ(ReadU32(kState + 156), 0u);
  EXPECT_EQ(ReadU32(kState + 124), 0u);
  EXPECT_EQ(buffer_releases_, 1);
  EXPECT_EQ(ReadU8(kState + 241), 1);  // the next evaluation starts afresh
}

TEST_F(ChannelReleaseTest, WithoutANodeNoAttachmentIsReleased) {
  // With node 0 there is nothing that attachments could belong to, but the channel array is still
  // freed.
  anim::kReleaseAnimationChannels(0, kObject);
  EXPECT_TRUE(stopped_.empty());
  EXPECT_EQ(ReadU32(kState + 148), 0u);
  anim::kReleaseAnimationChannels(0, 0);  // no object: nothing
}

TEST_F(ChannelReleaseTest, AListThatRunsBackOnItselfEnds) {
  // The list now runs 1, 2, 4 and back to 1. Three stops mean that each channel was released once
  // and the walk then ended.
  PlantU32(Channel(4) + 8, Channel(1));
  anim::kReleaseAnimationChannels(kObjectNode, kObject);
  EXPECT_EQ(stopped_.size(), 3u);
}

TEST_F(ChannelReleaseTest, TheClipsAttachmentsAreReleasedWithinTheEntryArray) {
  // The array still holds the entries for 1, 2 and 4 from the setup. Trusting the clip's count of
  // five would read two entries past its room for three.
  PlantU8(kOwnClip + 83, 5);  // five channel entries, but room for three
  PlantU16(kState + 130, 3);
  anim::ReleaseClipNodeAttachments(kObjectNode);
  EXPECT_EQ(stopped_, (std::vector<uint16_t>{1, 2, 4}));
  PlantU32(kOwnClip + 88, 0);  // a clip that binds no nodes
  stopped_.clear();
  anim::ReleaseClipNodeAttachments(kObjectNode);
  EXPECT_TRUE(stopped_.empty());
}

TEST_F(ChannelReleaseTest, TheOpacityGoesToEveryChannelThatDoesNotKeepItsOwn) {
  PlantFloat(kObjectNode + 72, 0.25f);
  PlantU32(kObjectNode + 44, 8);
  // Flag 0x10000 at +48 marks a scene node that keeps its own opacity. It must be spared both the
  // value at +72 and the bit 8 at +44.
  PlantU32(SceneOf(2) + 48, 0x10000);
  PlantFloat(SceneOf(2) + 72, 0.75f);
  anim::kPropagateOpacityToNodes(kObjectNode);
  EXPECT_EQ(ReadFloat(SceneOf(1) + 72), 0.25f);
  EXPECT_EQ(ReadU32(SceneOf(1) + 44) & 8, 8u);
  EXPECT_EQ(ReadFloat(SceneOf(2) + 72), 0.75f);
  EXPECT_EQ(ReadU32(SceneOf(2) + 44), 0u);
  // The object's bit is cleared and its opacity changed. The new opacity reaches the channels,
  // while a bit set by the earlier call remains.
  PlantU32(kObjectNode + 44, 0);
  PlantFloat(kObjectNode + 72, 0.5f);
  anim::kPropagateNodeLevel(kObjectNode);
  EXPECT_EQ(ReadFloat(SceneOf(4) + 72), 0.5f);
  EXPECT_EQ(ReadU32(SceneOf(4) + 44) & 8, 8u);  // the bit is never cleared here
}

// ---- The names of the callers and of the other description reach the same routines

TEST(AnimationEntryNamesTest, EachOtherNameIsTheSameEntry) {
  // Comparing the addresses of the names shows that both refer to one and the same object, which
  // is stricter than two objects with equal entry addresses.
  static_assert(&anim::kEvaluateMotionRotation == &anim::kAccumulateRootRotation);
  static_assert(&anim::kAnimateObject == &anim::kEvaluateObjectAnimation);
  static_assert(&anim::kUpdateObjectAnimation == &anim::kEvaluateObjectAnimation);
  static_assert(&anim::kParkObjectAnimation == &anim::kReleaseAnimationChannels);
  static_assert(&anim::kReleaseObjectAnimation == &anim::kReleaseAnimationChannels);
  static_assert(&anim::kStopObjectAnimation == &anim::kReleaseAnimationChannels);
  static_assert(&anim::kPropagateOpacityToNodes == &anim::kPropagateNodeLevel);
  static_assert(&anim::kBeginObjectPoseDraw == &anim::kUpdateChannelDeformations);
  static_assert(&anim::kBuildSkinMatrices == &anim::kDeformChannelMesh);
  static_assert(&anim::kFindKeyedEntries == &anim::kGetChannelDeformEntries);
  static_assert(&anim::kFindKeyedTransform == &anim::kFindNodeGroupItem);
  static_assert(&anim::kAddKeyedTransform == &anim::kAddNodeGroupItem);
  struct Address {
    uint32_t entry, expected;
  };
  for (const Address a : {Address{anim::kUpdateChannelNodes.kAddress, 0x82119418},
                          Address{anim::kAccumulateRootRotation.kAddress, 0x8211A1F8},
                          Address{anim::kCreateTransitionAction.kAddress, 0x8211B368},
                          Address{anim::kUpdateChannelDeformations.kAddress, 0x8211B1F8},
                          Address{anim::kRecomputeDeformedNormals.kAddress, 0x8211A490},
                          Address{anim::kEvaluateObjectAnimation.kAddress, 0x8211C1A0},
                          Address{anim::kDeformChannelMesh.kAddress, 0x8211B050},
                          Address{anim::kGetChannelDeformEntries.kAddress, 0x821187F8},
                          Address{anim::kReleaseAnimationChannels.kAddress, 0x821198B0},
                          Address{anim::kPropagateNodeLevel.kAddress, 0x821193B0}})
    EXPECT_EQ(a.entry, a.expected);
}

}  // namespace
}  // namespace tavo::test
