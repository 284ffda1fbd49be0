// The marked-node list: marking and unmarking, clearing, the scopes that set the list aside, and
// the marked-pass parameters.
//   Globals: list 0x82CA6480 (32 pointers), count s16 0x82B91FA0; saved list 0x82CA6500, saved
//   count s16 0x82B91FA4; saved-entry level tags 0x82CA65A0 (32 bytes); scope level 0x82B91F9C.
#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_api.h"
#include "engine_scene_fixture.h"
#include "motion/animation/animation_api.h"

namespace tavo::engine::scene::test {
namespace {

inline constexpr uint32_t kList = 0x82CA6480;
inline constexpr uint32_t kListCount = 0x82B91FA0;
inline constexpr uint32_t kSaved = 0x82CA6500;
inline constexpr uint32_t kSavedCount = 0x82B91FA4;
inline constexpr uint32_t kTags = 0x82CA65A0;
inline constexpr uint32_t kLevel = 0x82B91F9C;

class SceneMarkedNodes : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    RegisterDouble(objects::kObjectHasInstance,
                   [this](NodePtr node) { return gone_.count(node.address()) ? 0u : 1u; });
    RegisterDouble(motion::animation::kStoreMarkedPassWords,
                   [this](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
                     pass_words_.push_back({a, b, c, d});
                   });
    // Nodes of game objects: relisting asks the owner whether it still has its instance.
    for (int i = 0; i < 40; ++i) {
      nodes_.push_back(NewNode());
      kSetNodeOwner(N(nodes_.back()), Allocate(64), kOwnerGameObject);
    }
  }
  int16_t Count() const { return static_cast<int16_t>(ReadU16(kListCount)); }
  int16_t SavedCount() const { return static_cast<int16_t>(ReadU16(kSavedCount)); }
  std::vector<uint32_t> Listed() const {
    std::vector<uint32_t> out;
    for (int16_t i = 0; i < Count(); ++i)
      out.push_back(ReadU32(kList + 4 * static_cast<uint32_t>(i)));
    return out;
  }
  uint32_t Flags(uint32_t node) const { return ReadU32(node + kFlags); }

  std::vector<uint32_t> nodes_;
  std::set<uint32_t> gone_;  // nodes whose object has lost its instance
  std::vector<std::vector<uint32_t>> pass_words_;
};

TEST_F(SceneMarkedNodes, MarkingListsOnceAndSetsBothFlags) {
  PlantU32(nodes_[0] + kFlags, 0x100);
  kMarkNodeForList(N(nodes_[0]));
  kMarkNodeForList(N(nodes_[0]));  // already marked: nothing
  EXPECT_EQ(Flags(nodes_[0]), 0x121u);
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{nodes_[0]}));
  EXPECT_EQ(kGetMarkedNode(0).address(), nodes_[0]);
  EXPECT_EQ(kGetMarkedNode(1).address(), 0u);
  EXPECT_EQ(kGetMarkedNode(-1).address(), 0u);
}

// A slot at or past the count may still hold a node (set aside by a scope): it is not listed.
TEST_F(SceneMarkedNodes, GetMarkedNodeNamesOnlyListedSlots) {
  for (int i = 0; i < 3; ++i)
    kMarkNodeForList(N(nodes_[static_cast<size_t>(i)]));
  kMarkedListScope(1);  // slots 0 .. 2 keep their nodes, the count is 0
  EXPECT_EQ(ReadU32(kList + 8), nodes_[2]);
  EXPECT_EQ(kGetMarkedNode(0).address(), 0u);
  kMarkNodeForList(N(nodes_[7]));
  kMarkNodeForList(N(nodes_[8]));
  struct Case {
    int16_t index;
    uint32_t expected;
  };
  for (const Case& c :
       {Case{0, nodes_[7]}, Case{1, nodes_[8]}, Case{2, 0}, Case{-1, 0}, Case{31, 0}, Case{32, 0}})
    EXPECT_EQ(kGetMarkedNode(c.index).address(), c.expected) << c.index;
}

TEST_F(SceneMarkedNodes, AThirtyThirdNodeIsMarkedButNotListed) {
  for (int i = 0; i < 33; ++i)
    kMarkNodeForList(N(nodes_[static_cast<size_t>(i)]));
  EXPECT_EQ(Count(), 32);
  EXPECT_EQ(Flags(nodes_[32]), 0x21u);
  const std::vector<uint8_t> list = ReadBytes(kList, 128);
  kUnmarkNodeForList(N(nodes_[32]));
  EXPECT_EQ(Flags(nodes_[32]), 0u);
  EXPECT_EQ(Count(), 32);
  EXPECT_EQ(ReadBytes(kList, 128), list);
  EXPECT_EQ(ReadU32(kSaved), 0u);  // nothing written past the list
}

TEST_F(SceneMarkedNodes, UnmarkingMovesTheLastEntryIntoTheHole) {
  for (int i = 0; i < 3; ++i)
    kMarkNodeForList(N(nodes_[static_cast<size_t>(i)]));
  kUnmarkNodeForList(N(nodes_[0]));
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{nodes_[2], nodes_[1]}));
  EXPECT_EQ(ReadU32(kList + 8), 0u);
  EXPECT_EQ(Flags(nodes_[0]), 0u);
  kUnmarkNodeForList(N(nodes_[0]));  // not marked: nothing
  EXPECT_EQ(Count(), 2);
}

TEST_F(SceneMarkedNodes, ClearingUnmarksTheListedNodesOnly) {
  kMarkNodeForList(N(nodes_[0]));
  kMarkedListScope(1);
  kMarkNodeForList(N(nodes_[1]));
  kClearMarkedNodeList();
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(SavedCount(), 0);
  EXPECT_EQ(ReadU8(kLevel), 0);
  EXPECT_EQ(Flags(nodes_[1]), 0u);
  EXPECT_EQ(Flags(nodes_[0]), 0x21u);  // saved away: keeps its marks
}

TEST_F(SceneMarkedNodes, AScopeSetsTheListAsideAndBringsItBackTopFirst) {
  for (int i = 0; i < 3; ++i)
    kMarkNodeForList(N(nodes_[static_cast<size_t>(i)]));
  kMarkedListScope(1);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(SavedCount(), 3);
  EXPECT_EQ(ReadU8(kLevel), 1);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadU32(kSaved + 4 * i), nodes_[i]);
    EXPECT_EQ(ReadU8(kTags + i), 0);
    EXPECT_EQ(Flags(nodes_[i]), 0x21u);
  }
  kMarkNodeForList(N(nodes_[5]));  // marked inside the scope: dropped from the list on leaving
  kMarkedListScope(0);
  EXPECT_EQ(ReadU8(kLevel), 0);
  EXPECT_EQ(SavedCount(), 0);
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{nodes_[2], nodes_[1], nodes_[0]}));
  EXPECT_EQ(Flags(nodes_[5]), 0x21u);
}

TEST_F(SceneMarkedNodes, LeavingRelistsOnlyNodesWhoseObjectsRemain) {
  for (int i = 0; i < 3; ++i)
    kMarkNodeForList(N(nodes_[static_cast<size_t>(i)]));
  kMarkedListScope(1);
  gone_.insert(nodes_[1]);
  kMarkedListScope(0);
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{nodes_[2], nodes_[0]}));
}

TEST_F(SceneMarkedNodes, NestedScopesRestoreOnlyTheirOwnLevel) {
  kMarkNodeForList(N(nodes_[0]));
  kMarkedListScope(1);  // saves nodes_[0] at level 0
  kMarkNodeForList(N(nodes_[1]));
  kMarkedListScope(1);  // saves nodes_[1] at level 1
  EXPECT_EQ(ReadU8(kLevel), 2);
  EXPECT_EQ(ReadU8(kTags + 1), 1);
  kMarkedListScope(0);
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{nodes_[1]}));
  EXPECT_EQ(SavedCount(), 1);
  kMarkedListScope(0);
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{nodes_[0]}));
  EXPECT_EQ(SavedCount(), 0);
}

TEST_F(SceneMarkedNodes, LeavingAnInnerScopeWithOnlyOuterEntriesOnlyLowersTheLevel) {
  kMarkNodeForList(N(nodes_[0]));
  kMarkedListScope(1);  // level 0 entry saved
  kMarkedListScope(1);  // empty list: nothing saved, level 2
  kMarkNodeForList(N(nodes_[1]));
  kMarkedListScope(0);  // level 1: the saved entry is of level 0
  EXPECT_EQ(ReadU8(kLevel), 1);
  EXPECT_EQ(SavedCount(), 1);
  EXPECT_EQ(Count(), 0);  // the list built inside is dropped
}

TEST_F(SceneMarkedNodes, UnmarkingASavedNodeLeavesTheListedOnesAlone) {
  // The list's old slots still hold the saved nodes; only the listed slots are searched.
  for (int i = 0; i < 3; ++i)
    kMarkNodeForList(N(nodes_[static_cast<size_t>(i)]));
  kMarkedListScope(1);
  kMarkNodeForList(N(nodes_[9]));
  kUnmarkNodeForList(N(nodes_[1]));  // saved away, still in the list's old slot 1
  EXPECT_EQ(Flags(nodes_[1]), 0u);
  EXPECT_EQ(Listed(), (std::vector<uint32_t>{nodes_[9]}));
}

TEST_F(SceneMarkedNodes, AScopeThatWouldSaveMoreThan32KeepsTheRestListed) {
  for (int i = 0; i < 20; ++i)
    kMarkNodeForList(N(nodes_[static_cast<size_t>(i)]));
  kMarkedListScope(1);
  for (int i = 20; i < 40; ++i)
    kMarkNodeForList(N(nodes_[static_cast<size_t>(i)]));
  const std::vector<uint8_t> after_tags = ReadBytes(kTags + 32, 64);
  EXPECT_EQ(TrapLines(), 0);
  kMarkedListScope(1);  // 20 saved + 20 listed: 12 fit
  EXPECT_EQ(TrapLines(), 1);
  EXPECT_EQ(SavedCount(), 32);
  EXPECT_EQ(ReadU32(kSaved + 4 * 31), nodes_[31]);
  EXPECT_EQ(ReadU8(kTags + 31), 1);
  std::vector<uint32_t> kept;
  for (int i = 32; i < 40; ++i)
    kept.push_back(nodes_[static_cast<size_t>(i)]);
  EXPECT_EQ(Listed(), kept);
  EXPECT_EQ(ReadBytes(kTags + 32, 64), after_tags);  // nothing written past the saved stack
  EXPECT_EQ(ReadU8(kLevel), 2);
}

TEST_F(SceneMarkedNodes, PassParametersGoOnlyWithAMarkedNode) {
  kSetMarkedPassParams(N(nodes_[0]), 1, 2, 3, 4);
  EXPECT_TRUE(pass_words_.empty());
  EXPECT_EQ(Flags(nodes_[0]), 0u);
  kMarkNodeForList(N(nodes_[0]));
  kSetMarkedPassParams(N(nodes_[0]), 1, 2, 3, 4);
  EXPECT_EQ(pass_words_, (std::vector<std::vector<uint32_t>>{{1, 2, 3, 4}}));
  EXPECT_EQ(Flags(nodes_[0]), 0x40021u);
  kClearMarkedPassParamsFlag(N(nodes_[0]));
  EXPECT_EQ(Flags(nodes_[0]), 0x21u);
}

// The owner's own instance test (no double): a node whose owner is a game object keeps its place
// while the object's word +4 is not 0; a plain node (owner 0) has no owner to ask and is dropped.
class SceneMarkedOwners : public SceneTest {};

TEST_F(SceneMarkedOwners, LeavingDropsNodesWithoutOwnerOrInstance) {
  const uint32_t plain = NewNode(), kept = NewNode(), gone = NewNode();
  const uint32_t with_instance = Allocate(64), without_instance = Allocate(64);
  PlantU32(with_instance + 4, 0x82410000);
  kSetNodeOwner(N(kept), with_instance, kOwnerGameObject);
  kSetNodeOwner(N(gone), without_instance, kOwnerGameObject);
  for (const uint32_t node : {plain, kept, gone})
    kMarkNodeForList(N(node));
  kMarkedListScope(1);
  kMarkedListScope(0);
  EXPECT_EQ(ReadU16(kListCount), 1u);
  EXPECT_EQ(ReadU32(kList), kept);
  EXPECT_EQ(ReadU16(kSavedCount), 0u);
  EXPECT_EQ(ReadU32(plain + kFlags), 0x21u);  // dropped nodes keep their marks
}

}  // namespace
}  // namespace tavo::engine::scene::test
