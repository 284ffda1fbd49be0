// Append and prepend of scene nodes, against a host model of the tree under random sequences.
// Nodes are planted at literal offsets: +8 first child, +12 last child, +16 child count, +20 next
// sibling, +24 previous sibling, +28 parent.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

// Drives the guest's append and prepend routines and a host-side tree through the same moves, then
// compares every link word of the planted nodes with that tree. Each step moves the model first,
// because the model's verdict decides whether the guest must report a new child count or the old
// one. Model and guest memory have to start out equally empty, so the nodes are zeroed whenever a
// fresh model is made.
constexpr uint32_t kNodes = 0x82A00000;
constexpr uint32_t kStride = 0x80;
constexpr int kNodeCount = 12;

// Ties the typed handles to the literal addresses that the random test calls, so both ways of
// calling reach the same routine.
static_assert(game::kAppendChildNode.kAddress == 0x821029F8);
static_assert(game::kPrependChildNode.kAddress == 0x82102AC8);

uint32_t NodeAt(int i) {
  return kNodes + kStride * static_cast<uint32_t>(i);
}

// The host model: each node's parent (-1: none) and each node's children in order.
struct TreeModel {
  std::vector<int> parent = std::vector<int>(kNodeCount, -1);
  std::vector<std::vector<int>> children = std::vector<std::vector<int>>(kNodeCount);

  // Climbs from the node through its parents, counting the node itself, so a node lies in its own
  // subtree. The climb ends because Move refuses each change that would close a loop.
  bool InSubtree(int at, int root) const {
    for (; at >= 0; at = parent[at])
      if (at == root) return true;
    return false;
  }
  // Moves n under p (first or last); false when p lies in n's subtree (nothing changes).
  bool Move(int p, int n, bool first) {
    if (InSubtree(p, n)) return false;
    // The node leaves its old list even when the parent stays the same; otherwise it would be
    // listed twice and the count would grow.
    if (parent[n] >= 0) {
      auto& old = children[parent[n]];
      old.erase(std::find(old.begin(), old.end(), n));
    }
    parent[n] = p;
    auto& now = children[p];
    now.push_back(n);
    // Through reverse iterators the last element goes to the front and the others keep their
    // order: 2, 3, 1 becomes 1, 2, 3.
    if (first) std::rotate(now.rbegin(), now.rbegin() + 1, now.rend());
    return true;
  }
};

class EngineWorldSeqChildNodesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    ClearNodes();
  }
  void ClearNodes() {
    for (int i = 0; i < kNodeCount; ++i)
      for (uint32_t k = 0; k < kStride; k += 4)
        PlantU32(NodeAt(i) + k, 0);
  }

  uint32_t Link(int i, uint32_t offset) const { return ReadU32(NodeAt(i) + offset); }
  // The model's -1 for no parent becomes the null link 0 that guest memory holds.
  static uint32_t Address(int i) { return i < 0 ? 0u : NodeAt(i); }

  void ExpectMatches(const TreeModel& model) const {
    for (int i = 0; i < kNodeCount; ++i) {
      SCOPED_TRACE(i);
      const auto& kids = model.children[i];
      EXPECT_EQ(Link(i, 8), kids.empty() ? 0u : NodeAt(kids.front()));
      EXPECT_EQ(Link(i, 12), kids.empty() ? 0u : NodeAt(kids.back()));
      EXPECT_EQ(Link(i, 16), kids.size());
      EXPECT_EQ(Link(i, 28), Address(model.parent[i]));
      const int p = model.parent[i];
      // A node without a parent must have both sibling links zero, so links left over from a
      // former parent show here.
      if (p < 0) {
        EXPECT_EQ(Link(i, 20), 0u);
        EXPECT_EQ(Link(i, 24), 0u);
        continue;
      }
      const auto& siblings = model.children[p];
      // The search finds the node because Move changes the parent and the child list together.
      // With siblings 4, 7, 2 and i = 7, the position is 1, the previous sibling is 4 and the next
      // is 2.
      const auto at = std::find(siblings.begin(), siblings.end(), i) - siblings.begin();
      EXPECT_EQ(Link(i, 24), at == 0 ? 0u : NodeAt(siblings[at - 1]));
      EXPECT_EQ(Link(i, 20),
                at + 1 == static_cast<long>(siblings.size()) ? 0u : NodeAt(siblings[at + 1]));
    }
  }
};

TEST_F(EngineWorldSeqChildNodesTest, AppendAndPrependFollowTheModelUnderRandomSequences) {
  // The entries in each list must behave alike, so one is drawn at random for each step.
  const uint32_t appends[] = {0x821029F8, 0x821039C8, 0x8210E1E8, 0x82100998};
  const uint32_t prepends[] = {0x82102AC8, 0x8210E2B8};
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    ClearNodes();
    TreeModel model;
    std::mt19937 random(seed);
    for (int step = 0; step < 300; ++step) {
      // Parent and node may come out equal, so a node is also offered to itself.
      const int p = static_cast<int>(random() % kNodeCount);
      const int n = static_cast<int>(random() % kNodeCount);
      const bool first = random() % 2 == 0;
      const uint32_t entry = first ? prepends[random() % 2] : appends[random() % 4];
      // Read before the call, since a refused move must return the count the parent already had.
      const uint32_t count_before = Link(p, 16);
      const bool moved = model.Move(p, n, first);
      const uint32_t result =
          vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(entry, NodeAt(p), NodeAt(n));
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " step " << step);
      EXPECT_EQ(result, moved ? model.children[p].size() : count_before);
      ExpectMatches(model);
      // Stops at the first mismatch, because each later step would start from trees that already
      // differ.
      if (HasFailure()) return;
    }
  }
}

TEST_F(EngineWorldSeqChildNodesTest, AppendUnderTheSameParentMovesTheNodeToTheEnd) {
  TreeModel model;
  for (int i = 1; i <= 3; ++i) {
    model.Move(0, i, false);
    EXPECT_EQ(game::kAppendChildNode(NodeAt(0), NodeAt(i)), static_cast<uint32_t>(i));
  }
  // Node 1 is already a child, so the order becomes 2, 3, 1 and the count stays 3; the prepend
  // below then restores 1, 2, 3.
  model.Move(0, 1, false);
  EXPECT_EQ(game::kAppendChildNode(NodeAt(0), NodeAt(1)), 3u);
  model.Move(0, 1, true);
  EXPECT_EQ(game::kPrependChildNode(NodeAt(0), NodeAt(1)), 3u);
  ExpectMatches(model);
}

TEST_F(EngineWorldSeqChildNodesTest, ANodeIsNotMovedIntoItsOwnSubtreeOrUnderItself) {
  TreeModel model;
  model.Move(0, 1, false);
  model.Move(1, 2, false);
  game::kAppendChildNode(NodeAt(0), NodeAt(1));
  game::kAppendChildNode(NodeAt(1), NodeAt(2));
  // The four calls from here on are not mirrored in the model, since each must change nothing.
  // Node 2 has no children and returns 0; node 1 keeps its single child and returns 1.
  EXPECT_EQ(game::kAppendChildNode(NodeAt(2), NodeAt(0)), 0u);
  EXPECT_EQ(game::kPrependChildNode(NodeAt(1), NodeAt(1)), 1u);
  // A null parent gives 0, while a null child gives the unchanged count of the parent.
  EXPECT_EQ(game::kAppendChildNode(0, NodeAt(1)), 0u);
  EXPECT_EQ(game::kAppendChildNode(NodeAt(0), 0), 1u);
  ExpectMatches(model);
}

}  // namespace
