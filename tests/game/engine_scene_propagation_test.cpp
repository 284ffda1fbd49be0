// Lazy transform propagation: random trees up to 45 deep where, after every update, each global
// transform equals its direct computation from the root bit for bit and pinned nodes keep theirs;
// the laziness itself (current nodes reused, stale ones recomputed), the eager single-node form
// and the stamp walks.
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine_scene_fixture.h"

namespace tavo::engine::scene::test {
namespace {

using transform::test::TransformOperand;

// Doubles as the base below the root, so a root's direct value is its local transform composed
// with identity.
const TransformValue kIdentity =
    MakeTransform(1, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {1, 1, 1, 1});

// A local transform of a random kind with values that are not exact in single precision.
TransformValue RandomLocal(std::mt19937& random) {
  std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
  std::uniform_real_distribution<float> angle(-3.1f, 3.1f);
  const float c = std::cos(angle(random)), s = std::sin(angle(random));
  // Values in braces are evaluated left to right, so the sequence of random draws, and with it the
  // whole tree, is fixed by the seed.
  const std::array<float, 3> t{coordinate(random), coordinate(random), coordinate(random)};
  // The first argument is the transform kind, and the cases mix kinds 2, 5, 6, 3 and 8: plain
  // translation, matrices with and without uniform scale, and a sheared one. Parents and children
  // therefore meet in many combinations.
  switch (random() % 5) {
    case 0:
      return MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, t, {1, 1, 1, 1});
    case 1:
      return MakeTransform(5, {c, s, 0, -s, c, 0, 0, 0, 1}, t, {1, 1, 1, 1});
    case 2:
      return MakeTransform(6, {1.5f * c, 0, -1.5f * s, 0, 1.5f, 0, 1.5f * s, 0, 1.5f * c}, t,
                           {1.5f, 1.5f, 1.5f, 1});
    case 3:
      return MakeTransform(3, {0.75f, 0, 0, 0, 0.75f, 0, 0, 0, 0.75f}, t, {0.75f, 0.75f, 0.75f, 1});
    default:
      // The shear leaves no usable scale factors, so the three scale values are 0 here.
      return MakeTransform(8, {1, 0.25f, 0, 0, 1, 0, c, 0, 1}, t, {0, 0, 0, 1});
  }
}

// Keeps a host-side model of the tree, keyed by guest node address, next to the guest's own. An
// update is correct when the two agree in bytes, stamps and stack depth.
class ScenePropagation : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    kInitTransformStack();
    kResetTransformStack();
  }

  // A random tree of count nodes: a spine of depth levels below the root, the rest hung under
  // random nodes of depth below max_depth. Depth 0 is the root.
  void BuildTree(std::mt19937& random, int count, int depth) {
    // The pins are not cleared here; a test that builds several trees has to empty pinned_ itself.
    nodes_.clear();
    parent_.clear();
    depth_.clear();
    const uint32_t root = NewNode();
    nodes_.push_back(root);
    parent_[root] = 0;
    depth_[root] = 0;
    for (int i = 1; i < count; ++i) {
      const uint32_t node = NewNode();
      // The newest node is the default parent, so for depth 8 nodes 1 to 8 form a single chain
      // below the root and the tree is certain to reach its full depth.
      uint32_t parent = nodes_.back();
      if (i > depth) {
        // Draws again until the parent lies above the deepest level, so no node ends up below
        // depth. The loop can end because the root, at depth 0, qualifies for any depth of at
        // least 1.
        do {
          parent = nodes_[random() % nodes_.size()];
        } while (depth_[parent] >= depth);
      }
      kLinkNodeAsLastChild(N(parent), N(node));
      parent_[node] = parent;
      depth_[node] = depth_[parent] + 1;
      nodes_.push_back(node);
    }
    for (uint32_t node : nodes_) {
      PlantTransform(Local(node), RandomLocal(random));
      direct_[node] = Allocate(84);
    }
  }

  // The world transform of every node computed directly, root first: the pinned value for a
  // pinned node, else the parent's (the identity base for the root) composed with the local.
  void ComputeDirect() {
    PlantTransform(kBase, kIdentity);
    for (uint32_t node : nodes_) {  // parents come before their children
      // A pin cuts the node off from its ancestors, but its children go on composing from the
      // pinned value because they read direct_ of their parent.
      if (pinned_.count(node)) {
        PlantTransform(direct_[node], pinned_[node]);
        continue;
      }
      const uint32_t parent = parent_[node];
      // Parent first, local second. The guest's own multiply is used so that rounding agrees and
      // the results can be compared byte by byte.
      transform::kMultiplyTransforms(TransformPtr(direct_[node]),
                                     TransformPtr(parent ? direct_[parent] : kBase),
                                     TransformPtr(Local(node)));
    }
  }

  ::testing::AssertionResult EveryGlobalIsDirect() {
    // Recomputed on each call, because the tests change locals between updates.
    ComputeDirect();
    const int32_t stamp = static_cast<int32_t>(ReadU32(kStamp));
    for (uint32_t node : nodes_) {
      if (ReadBytes(Global(node), 84) != ReadBytes(direct_[node], 84))
        return ::testing::AssertionFailure() << "global of the node at depth " << depth_[node]
                                             << " differs from its direct value";
      // An update brings unpinned nodes to the global stamp and leaves -1 on pinned ones.
      const int32_t expected = pinned_.count(node) ? -1 : stamp;
      if (NodeStamp(node) != expected)
        return ::testing::AssertionFailure()
               << "stamp " << NodeStamp(node) << " expected " << expected;
    }
    // The walk must pop whatever it pushed, down to the base entry.
    if (ReadU32(kStackDepth) != 1)
      return ::testing::AssertionFailure() << "stack depth " << ReadU32(kStackDepth);
    return ::testing::AssertionSuccess();
  }

  // Pins the guest node and notes the same value for the direct computation. Pinning through the
  // guest alone would make the comparison fail.
  void Pin(uint32_t node, const TransformValue& value) {
    const uint32_t source = Allocate(84);
    PlantTransform(source, value);
    kPinNodeGlobalTransform(N(node), TransformPtr(source));
    pinned_[node] = value;
  }

  static constexpr uint32_t kBase = 0x823F0000;
  std::vector<uint32_t> nodes_;
  std::map<uint32_t, uint32_t> parent_, direct_;
  std::map<uint32_t, int> depth_;
  std::map<uint32_t, TransformValue> pinned_;
};

TEST_F(ScenePropagation, RandomTreesEndEveryUpdateWithDirectGlobals) {
  std::mt19937 random(45);
  for (const int depth : {1, 8, 30, 45}) {
    // Must come before the pins below; entries from the previous tree could otherwise match node
    // addresses of the new one.
    pinned_.clear();
    BuildTree(random, 160, depth);
    for (uint32_t node : nodes_)
      if (node != nodes_[0] && random() % 16 == 0) Pin(node, RandomLocal(random));

    kUpdateSubtreeTransforms(N(nodes_[0]));
    ASSERT_TRUE(EveryGlobalIsDirect()) << "first update, depth " << depth;

    // The next frame: every unpinned node goes stale; some locals move.
    for (int frame = 0; frame < 3; ++frame) {
      // Changing the one global stamp makes all unpinned nodes stale at once, without visiting
      // them.
      kAdvanceTransformStamp();
      // Pinned nodes may be given new locals too, which must have no effect on their globals.
      for (uint32_t node : nodes_)
        if (random() % 4 == 0) PlantTransform(Local(node), RandomLocal(random));
      kResetTransformStack();
      kUpdateSubtreeTransforms(N(nodes_[0]));
      ASSERT_TRUE(EveryGlobalIsDirect()) << "frame " << frame << ", depth " << depth;
    }

    // Within a frame: one node moves and its subtree is invalidated.
    const uint32_t moved = nodes_[random() % nodes_.size()];
    PlantTransform(Local(moved), RandomLocal(random));
    // The stamp has not advanced, so the moved node and its descendants still count as current.
    // Without this call the update would reuse their old globals.
    kInvalidateSubtreeStamps(N(moved));
    kUpdateSubtreeTransforms(N(nodes_[0]));
    ASSERT_TRUE(EveryGlobalIsDirect()) << "after moving a node, depth " << depth;
  }
}

// Stamps decide what is recomputed: the child carries the global stamp 10 and is taken as it is,
// while the grandchild with 3 is composed from it. The walk goes on below a current node.
TEST_F(ScenePropagation, ACurrentNodeIsReusedAndItsStaleChildrenFollowIt) {
  const uint32_t root = NewNode(), child = NewNode(), grandchild = NewNode();
  kLinkNodeAsLastChild(N(root), N(child));
  kLinkNodeAsLastChild(N(child), N(grandchild));
  PlantU32(kStamp, 10);
  const TransformValue planted = TransformOperand(2);  // translation (1, 2, 3)
  PlantTransform(Global(child), planted);
  // The planted global does not follow from the child's local, so recomputing it would be noticed.
  PlantU32(child + kNodeStamp, 10);  // current: not recomputed from its local
  PlantTransform(Local(grandchild), TransformOperand(3));
  PlantU32(grandchild + kNodeStamp, 3);

  kUpdateSubtreeTransforms(N(root));

  EXPECT_TRUE(SameTransform(ReadTransform(Global(child)), planted));
  // scale 2 then (4, 0, 0), then (1, 2, 3): uniform scale 2 at (5, 2, 3)
  EXPECT_TRUE(
      SameTransform(ReadTransform(Global(grandchild)),
                    MakeTransform(3, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {5, 2, 3}, {2, 2, 2, 1})));
  EXPECT_EQ(NodeStamp(grandchild), 10);
  EXPECT_EQ(NodeStamp(root), 10);
}

TEST_F(ScenePropagation, APinnedNodeKeepsItsGlobalAndItsChildrenUseIt) {
  const uint32_t root = NewNode(), pinned = NewNode(), child = NewNode();
  kLinkNodeAsLastChild(N(root), N(pinned));
  kLinkNodeAsLastChild(N(pinned), N(child));
  // Differs from the pinned value on purpose, so a global built from this local would fail the
  // check.
  PlantTransform(Local(pinned), TransformOperand(5));
  const TransformValue world = TransformOperand(2);
  const uint32_t source = Allocate(84);
  PlantTransform(source, world);
  kPinNodeGlobalTransform(N(pinned), TransformPtr(source));
  EXPECT_EQ(NodeStamp(pinned), -1);
  // Invalidating has no effect on a pinned node; the stamp of -1 is kept.
  kInvalidateNodeStamp(N(pinned));
  EXPECT_EQ(NodeStamp(pinned), -1);

  // The second round shows that the pin outlasts an advance of the stamp, while the child goes
  // stale and is composed again.
  for (int frame = 0; frame < 2; ++frame) {
    kAdvanceTransformStamp();
    kUpdateSubtreeTransforms(N(root));
    EXPECT_TRUE(SameTransform(ReadTransform(Global(pinned)), world));
    EXPECT_EQ(NodeStamp(pinned), -1);
    EXPECT_TRUE(SameTransform(ReadTransform(Global(child)), world));  // identity local
  }
}

// This form ignores stamps completely: it rewrites current and pinned ancestors alike and leaves
// their stamps as they were. It must not be mistaken for an update, which respects both.
TEST_F(ScenePropagation, ComputeNodeGlobalRewritesTheChainAndTouchesNoStampOrStack) {
  const uint32_t root = NewNode(), middle = NewNode(), leaf = NewNode();
  kLinkNodeAsLastChild(N(root), N(middle));
  kLinkNodeAsLastChild(N(middle), N(leaf));
  PlantTransform(Local(root), TransformOperand(2));    // (1, 2, 3)
  PlantTransform(Local(middle), TransformOperand(3));  // scale 2, (4, 0, 0)
  PlantTransform(Local(leaf), TransformOperand(2));
  const uint32_t middle_source = Allocate(84);
  PlantTransform(middle_source, TransformOperand(5));
  kPinNodeGlobalTransform(N(middle), TransformPtr(middle_source));  // overwritten all the same
  // An arbitrary stamp on the root, so that any write to it would show.
  PlantU32(root + kNodeStamp, 77);
  const std::vector<uint8_t> stack = ReadBytes(kStackSlots, 8);
  const uint32_t depth = ReadU32(kStackDepth);

  kComputeNodeGlobalTransform(N(leaf));

  // The root's global equals its local. The middle is then at (1, 2, 3) + (4, 0, 0) = (5, 2, 3)
  // with scale 2.
  EXPECT_TRUE(SameTransform(ReadTransform(Global(root)), TransformOperand(2)));
  EXPECT_TRUE(
      SameTransform(ReadTransform(Global(middle)),
                    MakeTransform(3, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {5, 2, 3}, {2, 2, 2, 1})));
  // (1, 2, 3) scaled by 2, then (5, 2, 3)
  EXPECT_TRUE(
      SameTransform(ReadTransform(Global(leaf)),
                    MakeTransform(3, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {7, 6, 9}, {2, 2, 2, 1})));
  EXPECT_EQ(NodeStamp(root), 77);
  // Still marked as pinned although its global has just been replaced, so later updates will keep
  // the new value.
  EXPECT_EQ(NodeStamp(middle), -1);
  EXPECT_EQ(ReadBytes(kStackSlots, 8), stack);
  EXPECT_EQ(ReadU32(kStackDepth), depth);
}

// A chain of 45 ancestors of random kinds (composition in the wrong order would differ):
// each is composed from the root down, the leaf last, bit for bit as directly.
TEST_F(ScenePropagation, ComputeNodeGlobalOnADeepChainComposesFromTheRootDown) {
  std::mt19937 random(46);
  // With count and depth both 46, no node gets a random parent and the tree is a single chain of
  // 46.
  BuildTree(random, 46, 46);
  kComputeNodeGlobalTransform(N(nodes_.back()));
  // Can run after the call because it reads only locals and its own buffers, not the globals under
  // test.
  ComputeDirect();
  for (uint32_t node : nodes_)
    EXPECT_EQ(ReadBytes(Global(node), 84), ReadBytes(direct_[node], 84)) << "depth " << depth_[node];
}

// From the base (slot 0) whatever lies on top of the stack.
TEST_F(ScenePropagation, ComputeNodeGlobalOnARootComposesTheBaseWithTheLocal) {
  const uint32_t root = NewNode();
  PlantTransform(Local(root), TransformOperand(7));
  const uint32_t top = Allocate(84);
  PlantTransform(top, TransformOperand(3));  // scale 2, (4, 0, 0)
  // A scale of 2 on top of the stack would alter the result if the routine started from the top
  // instead of the base.
  ASSERT_EQ(kPushTransformPointer(TransformPtr(top)), 1u);
  kComputeNodeGlobalTransform(N(root));
  EXPECT_TRUE(SameTransform(ReadTransform(Global(root)), TransformOperand(7)));
  // The pushed entry must still be there and still be the current one.
  EXPECT_EQ(ReadU32(kStackDepth), 2u);
  EXPECT_EQ(ReadU32(kCurrentScene), top);
}

// The two walks differ in two ways. Invalidating enters an object's subtree and spares pinned
// nodes; resetting stops at an object and unpins what it reaches.
TEST_F(ScenePropagation, StampWalks) {
  const uint32_t root = NewNode(), object = NewNode(), below_object = NewNode(), plain = NewNode(),
                 pinned = NewNode();
  kLinkNodeAsLastChild(N(root), N(object));
  kLinkNodeAsLastChild(N(object), N(below_object));
  kLinkNodeAsLastChild(N(root), N(plain));
  kLinkNodeAsLastChild(N(plain), N(pinned));
  PlantU32(object + kKind, 2);
  PlantU32(kStamp, 0);
  for (uint32_t node : {root, object, below_object, plain})
    PlantU32(node + kNodeStamp, 0);
  PlantU32(pinned + kNodeStamp, 0xFFFFFFFF);

  kInvalidateSubtreeStamps(N(root));
  // One before stamp 0 would be -1, which means pinned, so the walk writes -2.
  for (uint32_t node : {root, object, below_object, plain})
    EXPECT_EQ(NodeStamp(node), -2);
  EXPECT_EQ(NodeStamp(pinned), -1);

  // Back to 0, so a node the second walk leaves alone can be told from one it sets to 8.
  for (uint32_t node : {root, object, below_object, plain})
    PlantU32(node + kNodeStamp, 0);
  PlantU32(kStamp, 9);
  kResetSubtreeStamps(N(root));
  EXPECT_EQ(NodeStamp(root), 8);
  EXPECT_EQ(NodeStamp(object), 0);  // a game object's subtree is left alone
  EXPECT_EQ(NodeStamp(below_object), 0);
  EXPECT_EQ(NodeStamp(plain), 8);
  EXPECT_EQ(NodeStamp(pinned), 8);  // unpinned
  PlantU32(kStamp, 0);
  // Starts at the plain node this time and meets the same step over -1.
  kResetSubtreeStamps(N(plain));
  EXPECT_EQ(NodeStamp(plain), -2);
}

// The stamp wraps as a 32-bit value but must never become -1, or ordinary nodes would look pinned.
// Each routine here keeps that gap in its own way.
TEST_F(ScenePropagation, StampArithmetic) {
  struct Advance {
    uint32_t from, to;
  };
  // 0xFFFFFFFE goes to 0, passing over 0xFFFFFFFF. Crossing from 0x7FFFFFFF to 0x80000000 is an
  // ordinary step.
  for (const Advance& c : {Advance{5, 6}, Advance{0xFFFFFFFE, 0}, Advance{0x7FFFFFFF, 0x80000000},
                           Advance{0xFFFFFFFD, 0xFFFFFFFE}}) {
    PlantU32(kStamp, c.from);
    kAdvanceTransformStamp();
    EXPECT_EQ(ReadU32(kStamp), c.to) << std::hex << c.from;
  }
  struct Set {
    int32_t value;
    uint32_t stored;
  };
  // A request for -1 stores 0 instead; other values, negative ones included, are stored unchanged.
  for (const Set& c : {Set{-1, 0}, Set{-2, 0xFFFFFFFE}, Set{41, 41}}) {
    kSetTransformStamp(c.value);
    EXPECT_EQ(ReadU32(kStamp), c.stored);
  }
  const uint32_t node = NewNode();
  struct Invalidate {
    uint32_t global, before, after;
  };
  // The result depends on the global stamp, not on the node's old one: 0x80000000 gives 0x7FFFFFFF
  // although the node held 3. The old value matters only when it is -1, which stays.
  for (const Invalidate& c :
       {Invalidate{0, 0, 0xFFFFFFFE}, Invalidate{7, 7, 6}, Invalidate{0x80000000, 3, 0x7FFFFFFF},
        Invalidate{7, 0xFFFFFFFF, 0xFFFFFFFF}}) {
    PlantU32(kStamp, c.global);
    PlantU32(node + kNodeStamp, c.before);
    kInvalidateNodeStamp(N(node));
    EXPECT_EQ(ReadU32(node + kNodeStamp), c.after) << std::hex << c.global << " " << c.before;
  }
  struct Current {
    uint32_t global, stamp, current;
  };
  // A node is current when its stamp equals the global one or is -1. Other values count as stale,
  // with no notion of newer or older.
  for (const Current& c :
       {Current{7, 7, 1}, Current{7, 0xFFFFFFFF, 1}, Current{7, 6, 0}, Current{0, 0xFFFFFFFE, 0}}) {
    PlantU32(kStamp, c.global);
    PlantU32(node + kNodeStamp, c.stamp);
    EXPECT_EQ(kIsNodeTransformCurrent(N(node)), c.current);
  }
  PlantU32(kStamp, 12);
  kStampNode(N(node));
  EXPECT_EQ(ReadU32(node + kNodeStamp), 12u);
  // Unlike the setter of the global stamp, this one stores -1 as given, since on a node that is
  // the pinned mark.
  kSetNodeStamp(N(node), -1);
  EXPECT_EQ(ReadU32(node + kNodeStamp), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace tavo::engine::scene::test
