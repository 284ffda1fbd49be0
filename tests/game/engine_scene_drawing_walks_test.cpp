// The drawing walks on planted trees with a recording renderer: the visibility test on the
// effective categories, flag 0x2, the culled walk's states, marked nodes and object children, the
// object lights, attached records drawn at their positions, and both stacks balanced (also at
// their limits and on looping links).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine_scene_drawing_fixture.h"

namespace tavo::engine::scene::test {
namespace {

using Walks = SceneDrawingTest;

// The four rows pin down one rule: bit 0x2000000 in the walk's mask selects which other bit makes
// the mesh visible. With it set the mesh needs 0x800000; without it the mesh needs 0x1000000. The
// first and third rows each carry only the bit that the other mode asks for, so neither draws.
TEST_F(Walks, VisibilityTestOnTheEffectiveCategories) {
  struct Case {
    uint32_t walk_mask;
    bool drawn;
  };
  const Case cases[] = {
      {0x1000000 | 0x2000000, false},
      {0x800000 | 0x2000000, true},
      {0x800000, false},
      {0x1000000, true},
  };
  for (const Case& c : cases) {
    drawn_.clear();
    const uint32_t node = Mesh(0, 7);
    kDrawSubtreeLit(kView, N(node), c.walk_mask);
    EXPECT_EQ(drawn_.size(), c.drawn ? 1u : 0u) << std::hex << c.walk_mask;
  }
}

TEST_F(Walks, CategoriesRemovedAtANodeStayRemovedBelowIt) {
  // The last argument is the node's own category mask with 0x1000000 cleared. The walk carries the
  // narrowed mask downward, so mesh 7 stays hidden although nothing on the mesh itself hides it.
  const uint32_t root = Node(0, 1, 0, ~0x1000000u);
  Mesh(root, 7);
  kDrawSubtreeLit(kView, N(root), kShown);
  EXPECT_TRUE(drawn_.empty());
}

TEST_F(Walks, HiddenNodeIsNotDrawnButItsChildrenAre) {
  const uint32_t root = Mesh(0, 1);
  SetFlags(root, 0x2);
  Mesh(root, 2);
  kDrawSubtreeLit(kView, N(root), kShown);
  EXPECT_EQ(Meshes(), (std::vector<uint32_t>{2}));
}

TEST_F(Walks, LitWalkLeavesMarkedNodesAndObjectChildrenOut) {
  const uint32_t root = Mesh(0, 1);
  const uint32_t marked = Mesh(root, 2);
  // Flag 0x20 cuts off the whole subtree, so mesh 3 is lost along with mesh 2. That differs from
  // flag 0x2, which hides just the node carrying it.
  SetFlags(marked, 0x20);
  Mesh(marked, 3);
  // A node of kind 2 with an object owner is left out when the walk meets it as a child, and mesh
  // 4 goes with it. Mesh 5 is linked after it to show that the sibling loop continues past a
  // skipped child.
  const uint32_t object = Node(root, 2, Object());
  Mesh(object, 4);
  Mesh(root, 5);
  kDrawSubtreeLit(kView, N(root), kShown);
  EXPECT_EQ(Meshes(), (std::vector<uint32_t>{1, 5}));
  EXPECT_EQ(WorldDepth(), 1u);
  EXPECT_EQ(ViewCount(), 1u);

  drawn_.clear();
  kDrawSubtreeLit(kView, N(marked), kShown);  // a marked root: nothing pushed, nothing drawn
  EXPECT_TRUE(drawn_.empty());
}

TEST_F(Walks, DrawnNodesArePlacedOneLevelBelowTheirParents) {
  const uint32_t root = Mesh(0, 1);
  const uint32_t child = Mesh(root, 2);
  Mesh(child, 3);
  kDrawSubtreeLit(kView, N(root), kShown);
  ASSERT_EQ(drawn_.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    // One entry lies on each stack before the walk, so the root draws at level 2, its child at 3
    // and the grandchild at 4.
    EXPECT_EQ(drawn_[i].world_depth, 2 + i);
    EXPECT_EQ(drawn_[i].view_count, 2 + i);
  }
}

TEST_F(Walks, CulledWalkStates) {
  // Children: a box outside the view (skipped with its subtree), a box outside with flag 0x800
  // (not drawn, its children still tested), one without a volume (state 0x40) below it.
  const uint32_t root = Mesh(0, 1);
  const uint32_t outside = Mesh(root, 2);
  Mesh(outside, 3);
  const uint32_t descend = Mesh(root, 4);
  SetFlags(descend, 0x800);
  const uint32_t unbounded = Mesh(descend, 5);
  Mesh(unbounded, 6);
  // The first float of a box serves as its key: boxes_ maps the bits of that x to the answer of
  // the view test, and 0 means outside. The two boxes need different x values to have entries of
  // their own.
  for (const auto& [node, x] : {std::pair{outside, 1.0f}, {descend, 2.0f}}) {
    const uint32_t box = Allocate(24);
    PlantFloat(box, x);
    PlantU32(node + kVisual, box);
    boxes_[transform::test::Bits(x)] = 0;  // outside (the identity global moves nothing)
  }
  kDrawSubtreeCulled(kView, N(root), kShown, 0x41);
  // Mesh 2 is rejected and takes mesh 3 with it. Mesh 4 is rejected too, but flag 0x800 lets the
  // walk go on to 5 and 6, which have no box and are drawn without a test; hence just two recorded
  // states.
  EXPECT_EQ(Meshes(), (std::vector<uint32_t>{1, 5, 6}));
  EXPECT_EQ(box_states_, (std::vector<uint32_t>{0x41, 0x41}));  // the root's state
  EXPECT_EQ(WorldDepth(), 1u);
  EXPECT_EQ(ViewCount(), 1u);
}

TEST_F(Walks, CulledWalkMovesABoxByTheChildsTranslation) {
  const uint32_t root = Mesh(0, 1);
  const uint32_t child = Mesh(root, 2);
  const uint32_t box = Allocate(24);
  PlantFloat(box, 1.0f);
  PlantU32(child + kVisual, box);
  PlantTransform(Global(child), MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {4, 0, 0},
                                              {1, 1, 1, 1}));
  // A stamp equal to the global one marks the transform as up to date. With a stale stamp the walk
  // could rebuild it from the local transform and lose the planted translation of 4.
  PlantU32(child + kNodeStamp, ReadU32(kStamp));  // current: kept as planted
  boxes_[transform::test::Bits(5.0f)] = 0;         // 1 + 4: outside
  kDrawSubtreeCulled(kView, N(root), kShown, 0x41);
  EXPECT_EQ(Meshes(), (std::vector<uint32_t>{1}));
}

TEST_F(Walks, CulledWalkCallsTheMarkerHookAroundAMarkedSubtree) {
  const uint32_t root = Mesh(0, 1);
  SetFlags(root, 0x80000);
  kDrawSubtreeCulled(kView, N(root), kShown, 0x41);  // the hook is the registered empty routine
  EXPECT_EQ(Meshes(), (std::vector<uint32_t>{1}));
}

TEST_F(Walks, ObjectLightIsPushedForTheSubtreeAndPopped) {
  const uint32_t root = Node(0, 2, Object());
  const uint32_t light_component = Allocate(64);
  PlantU8(light_component, 1);
  PlantU32(light_component + 44, 0x82B00000);
  // The light is reached from the node in three steps: its owner object, the component at +28 of
  // that object, and the light address at +44 of the component.
  PlantU32(ReadU32(root + kOwner) + 28, light_component);
  uint32_t depth_seen = 0;
  // The depth has to be sampled from inside the walk, because the push is already undone once the
  // call returns.
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(0x821DDAB8,
                                                     [&](uint32_t, uint32_t, uint32_t) {
                                                       depth_seen = LightDepth();
                                                     });
  Mesh(root, 1);
  kDrawSubtreeLit(kView, N(root), kShown);
  EXPECT_EQ(depth_seen, 1u);
  // Popping lowers the depth and leaves the slot's content alone, so the pushed address can still
  // be read here.
  EXPECT_EQ(ReadU32(kLightStack), 0x82B00000u);
  EXPECT_EQ(LightDepth(), 0u);
}

TEST_F(Walks, FullLightStackRefusesTheObjectLightAndNothingBelowIsPopped) {
  for (uint32_t i = 0; i < 50; ++i) PlantU32(kLightStack + 4 * i, 0x82B10000 + i);
  PlantU32(kLightDepth, 50);
  const uint32_t root = Node(0, 2, Object());
  const uint32_t light_component = Allocate(64);
  PlantU8(light_component, 1);
  PlantU32(light_component + 44, 0x82B00000);
  PlantU32(ReadU32(root + kOwner) + 28, light_component);
  kDrawSubtreeLit(kView, N(root), kShown);
  // A pop without a matching push would leave 49 and drop a light that belongs to the caller.
  EXPECT_EQ(LightDepth(), 50u);
}

TEST_F(Walks, ChainDeeperThanTheStacksDrawsWhatIsPlacedAndEndsBalanced) {
  const uint32_t root = Mesh(0, 0);
  uint32_t node = root;
  std::vector<uint32_t> chain{root};
  // Each new mesh becomes the parent of the next, which gives a single chain of 60 nodes numbered
  // 0 to 59 from the top.
  for (uint32_t i = 1; i < 60; ++i) chain.push_back(node = Mesh(node, i));
  for (const auto walk : {0, 1, 2}) {
    drawn_.clear();
    if (walk == 0) kDrawSubtreeLit(kView, N(root), kShown);
    if (walk == 1) kDrawSubtreeCulled(kView, N(root), kShown, 0x41);
    if (walk == 2) kWalkSubtreeNoDraw(kView, N(root), kShown);
    EXPECT_EQ(WorldDepth(), 1u) << walk;
    EXPECT_EQ(ViewCount(), 1u) << walk;
    EXPECT_EQ(drawn_.size(), walk == 2 ? 0u : 49u) << walk;  // the stacks hold 49 more
    // Mesh 0 is drawn at level 2 and mesh 48, the last one that fits, at level 50.
    for (const Drawn& d : drawn_) EXPECT_EQ(d.world_depth, d.mesh + 2);
    // Transforms are brought up to date for the whole chain, including the 11 nodes too deep to be
    // drawn.
    for (const uint32_t n : chain) EXPECT_EQ(kIsNodeTransformCurrent(N(n)), 1u);
  }
}

TEST_F(Walks, LoopingSiblingLinkEndsTheWalk) {
  const uint32_t root = Mesh(0, 1);
  const uint32_t child = Mesh(root, 2);
  PlantU32(child + kNext, child);  // the child is its own next sibling
  kDrawSubtreeLit(kView, N(root), kShown);
  // The exact number of repeats is left open; what counts is that the call returns with both
  // stacks balanced.
  EXPECT_GT(drawn_.size(), 1u);
  EXPECT_EQ(WorldDepth(), 1u);
  EXPECT_EQ(ViewCount(), 1u);
}

// ---- Attached records (1364 bytes: +0 node, entry i at +4 + 32 i: position, heading a, b at
// +12, +16, enabled byte +28; +1284 count, +1316 flags, +1320, +1344, +1348).

class AttachedRecords : public SceneDrawingTest {
 protected:
  void SetUp() override {
    SceneDrawingTest::SetUp();
    holder_ = Mesh(0, 99);
    SetTranslation(holder_, 7.0f);
    PlantU32(Local(holder_), 2);
    // The single drawable child, so every enabled entry adds exactly one record to drawn_.
    Mesh(holder_, 1);
    Node(holder_, 2, Object());  // an object child: never drawn here
    // The 64 spare bytes behind the record let the count test plant nonzero data past its end.
    record_ = Allocate(1364 + 64);
    PlantU32(record_, holder_);
  }
  void Entry(uint32_t i, float x, bool enabled) {
    // Entry 1, for example, has its x at +36 and its enabled byte at +64.
    PlantFloat(record_ + 4 + 32 * i, x);
    PlantU8(record_ + 4 + 32 * i + 28, enabled ? 1 : 0);
  }
  uint32_t holder_ = 0;
  uint32_t record_ = 0;
};

TEST_F(AttachedRecords, ChildrenAreDrawnAtEachEnabledPositionAndTheTranslationIsPutBack) {
  Entry(0, 10.0f, true);
  Entry(1, 20.0f, false);
  Entry(2, 30.0f, true);
  Entry(3, 40.0f, true);
  PlantU32(record_ + 1284, 4);
  kDrawAttachedRecord(kView, AttachedPtr(record_));
  ASSERT_EQ(drawn_.size(), 3u);
  EXPECT_EQ(drawn_[0].x, 10.0f);
  EXPECT_EQ(drawn_[1].x, 30.0f);
  EXPECT_EQ(drawn_[2].x, 40.0f);
  // Drawing an entry overwrites the holder's local translation, whose x is at +52. The 7 from
  // SetUp must be back afterwards, or the holder would stay at the last entry's position.
  EXPECT_EQ(ReadFloat(Local(holder_) + 52), 7.0f);
  EXPECT_EQ(ReadU32(record_ + 1348), 1u);
  EXPECT_EQ(ReadU32(record_ + 1344), 1u);  // +1320 and the effects word both 0
  EXPECT_EQ(ReadU32(0x82B91FA8), 0u);
  EXPECT_EQ(ReadU32(kTagA), 0xFFFFFFFFu);
  EXPECT_EQ(WorldDepth(), 1u);
  EXPECT_EQ(ViewCount(), 1u);
  // One pair for each of the three enabled entries; the disabled one logs nothing.
  EXPECT_EQ(log_, (std::vector<std::string>{"owner class 1", "owner class 0", "owner class 1",
                                            "owner class 0", "owner class 1", "owner class 0"}));
}

TEST_F(AttachedRecords, ACountPastTheFortyEntriesDrawsTheForty) {
  for (uint32_t i = 0; i < 40; ++i) Entry(i, 1.0f, true);
  // Forty entries of 32 bytes from +4 end exactly at +1284, where the count begins. The 0xFF fill
  // gives a would-be entry 40 a nonzero enabled byte at +1312, so reading past the array would
  // show up as extra draws.
  for (uint32_t b = 1284; b < 1364 + 64; ++b) PlantU8(record_ + b, 0xFF);  // past the entries
  PlantU32(record_, holder_);
  PlantU32(record_ + 1284, 1000);
  // The fill also covered the flags word, which is cleared so that stray flag bits do not affect
  // the draw.
  PlantU32(record_ + 1316, 0);
  kDrawAttachedRecord(kView, AttachedPtr(record_));
  EXPECT_EQ(drawn_.size(), 40u);
}

TEST_F(AttachedRecords, ARecordWithoutANodeDrawsNothing) {
  PlantU32(record_, 0);
  // The count and an enabled entry are valid here, which leaves the zero node as the sole reason
  // for drawing nothing. The word at +1348, set to 1 by a completed draw, stays 0.
  PlantU32(record_ + 1284, 1);
  Entry(0, 1.0f, true);
  kDrawAttachedRecord(kView, AttachedPtr(record_));
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(ReadU32(record_ + 1348), 0u);
}

}  // namespace
}  // namespace tavo::engine::scene::test
