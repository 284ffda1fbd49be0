// The marked-node pass, the visit routine and the visibility collection on planted trees with the
// recording renderer; the node lights pushed for a lighting mode.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/transform/lighting/lighting_api.h"
#include "engine_scene_drawing_fixture.h"

namespace tavo::engine::scene::test {
namespace {

// Plants small node trees and global words in guest memory, calls the scene routines on them and
// checks the words they leave behind together with what the recording renderer saw. The marked
// pass, the object-node walk and the node visit are checked by their draws, masks and seen or
// culled marks; the collection by the node and value arrays it fills. Cull results are planted
// answers, not geometry, so a test must set them before its walk. Several tests also check that
// the world stack depth ends at 1, which shows pushes and pops stayed balanced.
inline constexpr uint32_t kMarkedList = 0x82CA6480;
inline constexpr uint32_t kMarkedCount = 0x82B91FA0;
inline constexpr uint32_t kParamsSaved = 0x82B397B4;

using MarkedPass = SceneDrawingTest;

// Nothing is listed, yet the pass must still do its bookkeeping: the view count goes from 7 to 1,
// and the parameters are disabled first and enabled last.
TEST_F(MarkedPass, EmptyListStillResetsAndRestores) {
  PlantU8(kParamsSaved, 1);
  PlantU32(kViewCount, 7);
  EXPECT_EQ(kDrawMarkedNodes(kView, kShown), 1u);
  EXPECT_EQ(ViewCount(), 1u);
  EXPECT_EQ(ReadU8(kParamsSaved), 1u);
  EXPECT_EQ(log_, (std::vector<std::string>{"disable params", "flag b 0", "flag b 7",
                                            "enable params"}));
}

TEST_F(MarkedPass, ListedNodesOfTheCurrentSlotAreDrawnWithTheirSubtrees) {
  const uint32_t first = Mesh(0, 1);
  const uint32_t child = Mesh(first, 2);
  PlantU8(child + 124, 4);  // takes its parent's slot
  const uint32_t other = Mesh(0, 3);
  PlantU8(other + 124, 1);
  PlantU32(kMarkedList, first);
  PlantU32(kMarkedList + 4, other);
  PlantU16(kMarkedCount, 2);
  PlantU8(kViewSlot, 0);
  kDrawMarkedNodes(kView, kShown);
  EXPECT_EQ(Meshes(), (std::vector<uint32_t>{1, 2}));
  // The inherited marker 4 has been replaced by the slot it resolved to, the parent's 0.
  EXPECT_EQ(ReadU8(child + 124), 0u);
  EXPECT_EQ(ReadU32(other + kFlags) & 0x40000, 0x40000u);  // skipped, yet flagged
  EXPECT_EQ(WorldDepth(), 1u);
  EXPECT_EQ(ViewCount(), 1u);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "overlay"), 2);
}

TEST_F(MarkedPass, CountPastTheListIsBounded) {
  // All 40 entries hold real meshes, so only the pass's own limit of 32 can stop it, not an empty
  // entry.
  for (uint32_t i = 0; i < 40; ++i) PlantU32(kMarkedList + 4 * i, Mesh(0, i));
  PlantU16(kMarkedCount, 40);
  kDrawMarkedNodes(kView, kShown);
  EXPECT_EQ(drawn_.size(), 32u);
}

TEST_F(MarkedPass, ObjectNodesAreCulledRecordedAndDrawnWithTheirChildren) {
  const uint32_t object = Object();
  const uint32_t node = Node(0, 2, object);
  Mesh(node, 5);
  Node(node, 2, Object());
  const uint32_t sphere = Allocate(16);
  PlantU32(node + kVisual, sphere);
  // The culled answer 0 has to come first: the byte at +41 is not cleared between rounds, and the
  // drawn round adds 0x20 to the 0x04 already there. Only the word at +32 is reset.
  for (const uint32_t answer : {0u, 0x41u}) {
    drawn_.clear();
    sphere_answer_ = answer;
    PlantU32(Info(object) + 32, 0);
    kDrawViewSubtree(kView, N(node), kShown, 0);
    EXPECT_EQ(drawn_.size(), answer ? 1u : 0u);
    EXPECT_EQ(ReadU32(Info(object) + 32), answer ? 0u : 0x800u);
    EXPECT_EQ(ReadU8(Info(object) + 41), answer ? 0x24u : 0x04u);
    EXPECT_EQ(WorldDepth(), 1u);
  }
}

// ---- The visit routine

using Visit = SceneDrawingTest;

TEST_F(Visit, ObjectNodeIsRecordedSeenAndTheMaskNarrowed) {
  const uint32_t object = Object(0);
  const uint32_t node = Node(0, 2, object, 0x00000004);
  PlantU32(Info(object) + 32, 0x800);
  const uint32_t word = Allocate(4);
  PlantU32(word, 0x1000000);
  EXPECT_EQ(kDrawNodeCallback(kView, N(node), vdk::GuestPtr<vdk::be_u32>(word), 127), 1u);
  // 0x1000000 | 0xFC67F7FB is 0xFD67F7FB, which lacks bit 0x4, so the node's mask of 0x4 narrows
  // to 0. That bit gets through only when the incoming word carries it.
  EXPECT_EQ(ReadU32(word), 0u);               // node mask & (W | 0xFC67F7FB)
  EXPECT_EQ(ReadU32(Info(object) + 32), 0x800u);  // fails the test: bit kept
  EXPECT_EQ(ReadU8(Info(object) + 41), 0x20u);    // yet recorded seen
}

TEST_F(Visit, OtherNodesNarrowTheMaskAndDrawWithTheAlphaRestored) {
  const uint32_t node = Mesh(0, 9);
  PlantU32(node + kMask, 0x1000010);
  PlantFloat(node + kNodeOpacity, 0.5f);
  const uint32_t word = Allocate(4);
  PlantU32(word, 0x1000011);
  alpha_ = 0.3f;
  kDrawNodeCallback(kView, N(node), vdk::GuestPtr<vdk::be_u32>(word), 127);
  // Bit 0x1000000 survives because both the node and the incoming word have it; bit 0x1 drops out
  // because the node lacks it.
  EXPECT_EQ(ReadU32(word), 0x1000010u);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].alpha, 0.5f);
  EXPECT_EQ(alpha_, 0.3f);
}

// ---- The visibility collection

class Collection : public SceneDrawingTest {
 protected:
  // Builds the owner of a kind-16 node: its first word points to a level table with a u16 count at
  // +4. With levels 0 the value is still planted, but the double below refuses to hand it out.
  uint32_t Model(uint32_t value, uint16_t levels) {
    const uint32_t table = Allocate(24);
    const uint32_t model = Allocate(16);
    PlantU32(model, table);
    PlantU16(table + 4, levels);
    PlantU32(table + 16, value);  // where the double finds entry 0's value
    return model;
  }
  void SetUp() override {
    SceneDrawingTest::SetUp();
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821D9278, [this](uint32_t table, uint32_t index, uint32_t, uint32_t value) {
          // An index past the count leaves the output word untouched, so the 0xCCCC of the empty
          // table must not turn up among the collected values.
          if (index < ReadU16(table + 4)) PlantU32(value, ReadU32(table + 16));
        });
  }
  // The addresses lie 0x100 bytes apart, room for 64 words per array, well above the limit of 10
  // the tests pass.
  uint32_t nodes_ = 0x82A20000, values_ = 0x82A20100, count_ = 0x82A20200;
};

TEST_F(Collection, ListsModelAndMeshKindsWithTheirValues) {
  const uint32_t root = Node(0, 8, 0);  // kind 8: never listed, its children visited
  const uint32_t a = Node(root, 16, Model(0xAAAA, 1));
  // Kind 0x200 yields its owner word itself as the value, while kind 16 goes through the level
  // table.
  const uint32_t b = Node(root, 0x200, 0xBBBB);
  const uint32_t c = Node(root, 16, Model(0xCCCC, 0));  // an empty level table
  PlantU16(count_, 0);
  kCollectVisibleModelNodes(kView, N(root), vdk::GuestPtr<vdk::be_u32>(nodes_),
                            vdk::GuestPtr<vdk::be_u32>(values_),
                            vdk::GuestPtr<vdk::be_u16>(count_), 10);
  EXPECT_EQ(ReadU16(count_), 3u);
  EXPECT_EQ(ReadU32(nodes_), a);
  EXPECT_EQ(ReadU32(nodes_ + 4), b);
  EXPECT_EQ(ReadU32(nodes_ + 8), c);
  EXPECT_EQ(ReadU32(values_), 0xAAAAu);
  EXPECT_EQ(ReadU32(values_ + 4), 0xBBBBu);
  EXPECT_EQ(ReadU32(values_ + 8), 0u);
}

TEST_F(Collection, FullOrNegativeCountStoresNothing) {
  const uint32_t root = Node(0, 0x200, 0x1);
  // Start 0 is paired with limit 0, a full list. 0x8000 is -32768 as a signed count: it lies below
  // the limit of 10, so an upper bound check alone would accept it and store at a negative index.
  for (const uint16_t start : {uint16_t{0}, uint16_t{0x8000}}) {
    PlantU32(nodes_ - 4, 0x5A5A5A5A);
    PlantU16(count_, start);
    kCollectVisibleModelNodes(kView, N(root), vdk::GuestPtr<vdk::be_u32>(nodes_),
                              vdk::GuestPtr<vdk::be_u32>(values_),
                              vdk::GuestPtr<vdk::be_u16>(count_), start == 0 ? 0 : 10);
    EXPECT_EQ(ReadU16(count_), start);
    EXPECT_EQ(ReadU32(nodes_), 0u);
  }
}

TEST_F(Collection, ANodeOutsideCutsOffItsSubtree) {
  const uint32_t root = Node(0, 1, 0);
  const uint32_t outside = Node(root, 1, 0);
  SetFlags(outside, 0x10 | 0x800);  // a box; no descend exception in the collection
  const uint32_t box = Allocate(24);
  PlantFloat(box, 3.0f);
  PlantU32(outside + kVisual, box);
  // The answer is looked up by the bits of the box's first float, hence the distinct value 3.0; 0
  // means outside.
  boxes_[transform::test::Bits(3.0f)] = 0;
  Node(outside, 0x200, 0x1);
  PlantU16(count_, 0);
  kCollectVisibleModelNodes(kView, N(root), vdk::GuestPtr<vdk::be_u32>(nodes_),
                            vdk::GuestPtr<vdk::be_u32>(values_),
                            vdk::GuestPtr<vdk::be_u16>(count_), 10);
  EXPECT_EQ(ReadU16(count_), 0u);
  // The search for a model node ignores culling: it finds the kind-0x200 node below the box that
  // the collection has just refused to enter.
  EXPECT_EQ(kSubtreeHasModelNode(N(root)), 1u);
  EXPECT_EQ(kSubtreeHasModelNode(N(outside)), 1u);
  EXPECT_EQ(kSubtreeHasModelNode(N(Node(0, 8, 0))), 0u);
}

TEST_F(Collection, CulledNoDrawWalkStates) {
  const uint32_t root = Mesh(0, 1);
  const uint32_t culled = Mesh(root, 2);
  SetFlags(culled, 0x800);
  const uint32_t box = Allocate(24);
  PlantFloat(box, 2.0f);
  PlantU32(culled + kVisual, box);
  boxes_[transform::test::Bits(2.0f)] = 0;
  const uint32_t grandchild = Mesh(culled, 3);
  const uint32_t box2 = Allocate(24);
  PlantFloat(box2, 4.0f);
  PlantU32(grandchild + kVisual, box2);
  // Nothing may be drawn, but the walk must still go below the culled node: the grandchild's box
  // is tested with state 0 and its transform is brought up to date.
  kWalkSubtreeCulledNoDraw(kView, N(root), kShown, 0x41);
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(box_states_, (std::vector<uint32_t>{0x41, 0}));  // the culled child's state 0
  EXPECT_EQ(WorldDepth(), 1u);
  EXPECT_EQ(kIsNodeTransformCurrent(N(grandchild)), 1u);
}

// ---- The node lights

TEST_F(MarkedPass, NodeLightsArePushedUnlessTheStackIsFull) {
  // At depth 49 one place is left. One light takes index 49 and brings the depth to 50, so the
  // other finds the stack full.
  PlantU32(kLightDepth, 49);
  const uint32_t vectors = Allocate(36);
  // The three vectors become (0,1,2), (3,4,5) and (6,7,8), so a value found later tells which
  // argument it came from: 3.0 is the second vector's x, 6.0 the third's.
  for (uint32_t i = 0; i < 9; ++i) PlantFloat(vectors + 4 * i, static_cast<float>(i));
  engine::transform::lighting::kPushNodeLights(
      kView, vdk::GuestPtr<transform::Vector3>(vectors),
      vdk::GuestPtr<transform::Vector3>(vectors + 12), vdk::GuestPtr<transform::Vector3>(vectors + 24));
  EXPECT_EQ(LightDepth(), 50u);
  EXPECT_EQ(ReadU32(kLightStack + 4 * 49), 0x82C3C020u);
  EXPECT_EQ(ReadU16(0x82C3BF00 + 8), 4u);        // set up, not pushed
  EXPECT_EQ(ReadFloat(0x82C3BF00 + 156), 6.0f);  // the second colour
  // Word 8 of the matrix at +52 starts its third row, at four words a row. The 3.0 shows that the
  // direction is stored without being normalized.
  EXPECT_EQ(ReadFloat(0x82C3BF00 + 48 + 4 + 4 * 8), 3.0f);  // the direction: the Z row
  EXPECT_EQ(ReadU8(0x82C3C020), 1u);
}

}  // namespace
}  // namespace tavo::engine::scene::test
