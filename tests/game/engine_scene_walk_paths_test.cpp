// The path a subtree walk keeps: deeper than its first allocation, at its depth bound, shared by
// no other walk (one begun inside a routine, one a routine left by throwing) and read through the
// physical view as through any other address. Orders are pre-order in list order: a node before
// its children, each node's children read after its routine returned.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "engine/scene/scene_walks.h"
#include "engine_scene_fixture.h"
#include "support/log_capture.h"

namespace tavo::engine::scene::test {
namespace {

constexpr uint32_t kRoutine = 0x82500000;  // the ForEachNodeInSubtree routine's double
constexpr uint32_t kArena = 0x60000000;    // nodes planted by the tests
constexpr uint32_t kArenaSize = 4u << 20;
constexpr uint32_t kPhysicalNodes = 0xE0100000;  // nodes reached through the physical view

// Thrown by a routine to leave the walk, as a guest exception leaves the host frames it crosses.
struct LeftTheWalk {};

// A spine of nodes, each with two children: the next spine node, then a leaf (the last spine
// node has only its leaf). A walk's way back up goes through every frame on its path.
struct Comb {
  std::vector<uint32_t> spine;
  std::vector<uint32_t> leaves;
};

class SceneWalkPaths : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Commit(kArena, kArenaSize);
    Commit(kPhysicalNodes, 0x1000);
    RegisterDouble<void(uint32_t, uint32_t)>(kRoutine, [this](uint32_t node, uint32_t routine) {
      EXPECT_EQ(routine, kRoutine);
      visited_.push_back(node);
      if (on_visit_) on_visit_(node);
    });
  }

  uint32_t PlantNode() {
    const uint32_t node = kArena + 128 * planted_++;
    PlantU32(node + kKind, kOwnerNone);
    return node;
  }
  // The child links a walk reads: the first child and each child's next sibling.
  void SetChildren(uint32_t parent, const std::vector<uint32_t>& children) {
    PlantU32(parent + kFirst, children.empty() ? 0 : children.front());
    PlantU32(parent + kLast, children.empty() ? 0 : children.back());
    PlantU32(parent + kCount, static_cast<uint32_t>(children.size()));
    for (size_t i = 0; i < children.size(); ++i) {
      PlantU32(children[i] + kParent, parent);
      PlantU32(children[i] + kNext, i + 1 == children.size() ? 0 : children[i + 1]);
    }
  }
  Comb MakeComb(uint32_t levels) {
    Comb comb;
    for (uint32_t i = 0; i < levels; ++i) {
      comb.spine.push_back(PlantNode());
      comb.leaves.push_back(PlantNode());
    }
    for (uint32_t i = 0; i + 1 < levels; ++i)
      SetChildren(comb.spine[i], {comb.spine[i + 1], comb.leaves[i]});
    SetChildren(comb.spine[levels - 1], {comb.leaves[levels - 1]});
    return comb;
  }
  // The whole comb in walk order: down the spine, then the leaves from the deepest up.
  static std::vector<uint32_t> Order(const Comb& comb) {
    std::vector<uint32_t> order = comb.spine;
    order.insert(order.end(), comb.leaves.rbegin(), comb.leaves.rend());
    return order;
  }
  void Walk(uint32_t root) { kForEachNodeInSubtree(N(root), kRoutine); }
  // Walks the comb from its root and expects every node in order, with no line logged.
  void ExpectWalkedWholeQuietly(const Comb& comb);

  std::vector<uint32_t> visited_;
  std::function<void(uint32_t)> on_visit_;
  uint32_t planted_ = 0;
};

int LinesNaming(const tavo::test::LogCapture& log, const std::string& name) {
  int lines = 0;
  for (const std::string& line : log.Lines())
    if (line.find(name) != std::string::npos) ++lines;
  return lines;
}

void SceneWalkPaths::ExpectWalkedWholeQuietly(const Comb& comb) {
  visited_.clear();
  tavo::test::LogCapture log;
  Walk(comb.spine[0]);
  EXPECT_EQ(visited_, Order(comb));
  EXPECT_EQ(LinesNaming(log, "ForEachNodeInSubtree"), 0);
}

TEST_F(SceneWalkPaths, APathFarLongerThanItsFirstRoomComesBackUpThroughEveryFrame) {
  for (const uint32_t levels : {1u, 63u, 64u, 65u, 129u, 300u}) {
    SCOPED_TRACE(levels);
    ExpectWalkedWholeQuietly(MakeComb(levels));
  }
}

// At the depth bound the deepest level's children are left out, its siblings and every level
// above are still walked, and the walk says so once.
TEST_F(SceneWalkPaths, TheDepthBoundLeavesOutOnlyTheChildrenOfTheDeepestLevel) {
  const Comb comb = MakeComb(kMaxWalkDepth + 3);
  std::vector<uint32_t> expected(comb.spine.begin(), comb.spine.begin() + kMaxWalkDepth);
  for (uint32_t i = kMaxWalkDepth - 1; i-- > 0;)
    expected.push_back(comb.leaves[i]);
  tavo::test::LogCapture log;
  Walk(comb.spine[0]);
  EXPECT_EQ(visited_, expected);
  EXPECT_EQ(LinesNaming(log, "ForEachNodeInSubtree"), 1);

  // A tree exactly as deep as the bound is walked whole, with no line.
  ExpectWalkedWholeQuietly(MakeComb(kMaxWalkDepth - 1));  // its leaves are the level at the bound
}

// A walk begun inside a routine, deeper than the outer one and growing its own path, leaves the
// outer walk's frames as they were: the outer walk goes on where it was, back up its own path.
TEST_F(SceneWalkPaths, AWalkInsideARoutineKeepsTheOuterWalksPath) {
  const Comb outer = MakeComb(200);
  const Comb inner = MakeComb(700);
  const uint32_t at = outer.spine[150];
  bool nested = false;
  on_visit_ = [&](uint32_t node) {
    if (node != at || nested) return;
    nested = true;
    Walk(inner.spine[0]);
  };
  Walk(outer.spine[0]);
  std::vector<uint32_t> expected(outer.spine.begin(), outer.spine.begin() + 151);
  const std::vector<uint32_t> inner_order = Order(inner);
  expected.insert(expected.end(), inner_order.begin(), inner_order.end());
  const std::vector<uint32_t> outer_order = Order(outer);
  expected.insert(expected.end(), outer_order.begin() + 151, outer_order.end());
  EXPECT_EQ(visited_, expected);
}

// A routine that throws ends its walk there; an outer walk that catches it goes on whole, and
// the walks after it start from nothing the abandoned one left.
TEST_F(SceneWalkPaths, AWalkLeftByAThrowLeavesNothingToTheNextWalks) {
  const Comb deep = MakeComb(300);
  const Comb outer = MakeComb(80);
  const Comb shallow = MakeComb(20);
  on_visit_ = [&](uint32_t node) {
    if (node == deep.spine[250]) throw LeftTheWalk{};
  };
  EXPECT_THROW(Walk(deep.spine[0]), LeftTheWalk);
  EXPECT_EQ(visited_, std::vector<uint32_t>(deep.spine.begin(), deep.spine.begin() + 251));

  // Thrown inside a walk begun by the outer walk's routine, caught by that routine.
  visited_.clear();
  on_visit_ = [&](uint32_t node) {
    if (node == deep.spine[250]) throw LeftTheWalk{};
    if (node == outer.spine[40]) {
      EXPECT_THROW(Walk(deep.spine[0]), LeftTheWalk);
    }
  };
  Walk(outer.spine[0]);
  std::vector<uint32_t> expected(outer.spine.begin(), outer.spine.begin() + 41);
  expected.insert(expected.end(), deep.spine.begin(), deep.spine.begin() + 251);
  const std::vector<uint32_t> outer_order = Order(outer);
  expected.insert(expected.end(), outer_order.begin() + 41, outer_order.end());
  EXPECT_EQ(visited_, expected);

  on_visit_ = nullptr;
  for (const Comb* comb : {&shallow, &deep}) {
    visited_.clear();
    Walk(comb->spine[0]);
    EXPECT_EQ(visited_, Order(*comb));
  }
}

// A frame's marks are its own walk's: an update begun deeper in the stack pushes fewer levels,
// and pops exactly those, though an earlier update pushed more levels down the same path.
TEST_F(SceneWalkPaths, AnUpdateFromADeeperStackPopsOnlyWhatItPushed) {
  kInitTransformStack();
  kResetTransformStack();
  const uint32_t base = ReadU32(kStackSlots);
  std::vector<uint32_t> chain;
  for (int i = 0; i < 60; ++i) {
    chain.push_back(NewNode());
    if (i > 0) kLinkNodeAsLastChild(N(chain[chain.size() - 2]), N(chain.back()));
  }
  PlantU32(kStamp, 3);
  kUpdateSubtreeTransforms(N(chain[0]));  // pushes from depth 1
  ASSERT_EQ(ReadU32(kStackDepth), 1u);

  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(kPushTransformStack(), 1u);
  PlantU32(kStamp, 4);
  kUpdateSubtreeTransforms(N(chain[0]));  // pushes from depth 11: ten levels fewer
  EXPECT_EQ(ReadU32(kStackDepth), 11u);
  EXPECT_EQ(ReadU32(kStackTopCopy), base);
  for (const uint32_t node : chain)
    EXPECT_EQ(NodeStamp(node), 4);
}

// Links into the physical view reach the node there, as every other guest access does.
TEST_F(SceneWalkPaths, LinksIntoThePhysicalViewAreFollowed) {
  const uint32_t root = PlantNode(), a = PlantNode(), b = PlantNode(), a1 = PlantNode();
  const uint32_t physical = kPhysicalNodes + 0x100;
  PlantU32(physical + kKind, kOwnerNone);
  SetChildren(root, {a, physical, b});
  SetChildren(physical, {a1});
  Walk(root);
  EXPECT_EQ(visited_, (std::vector<uint32_t>{root, a, physical, a1, b}));
}

}  // namespace
}  // namespace tavo::engine::scene::test
