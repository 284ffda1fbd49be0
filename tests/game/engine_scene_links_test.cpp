// Scene tree links: linking, unlinking and reparenting, checked case by case and by random
// sequences against a host model of the tree, with the link invariants checked after each step.
#include <algorithm>
#include <cstdint>
#include <list>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "engine_scene_fixture.h"

namespace tavo::engine::scene::test {
namespace {

// Runs the game's link functions on nodes in guest memory and reads the link words back to see
// what each call changed. The early cases fix one situation each: a small tree is built with the
// link calls, one operation runs, and the ends, count and neighbours are compared. The derive and
// reparent cases also plant transforms and check the local one that results. The random test at
// the end applies each operation to both the guest nodes and a host LinkModel, then compares the
// two after every step it carries out.
class SceneLinks : public SceneTest {
 protected:
  // Follows only the first link and the next links, so a matching result says nothing about last,
  // previous, parent or count; tests that care read those separately. The cap of 1000 ends the
  // walk on a looping list, which then fails the comparison instead of hanging the test.
  std::vector<uint32_t> Children(uint32_t parent) const {
    std::vector<uint32_t> out;
    for (uint32_t c = ReadU32(parent + kFirst); c != 0 && out.size() < 1000; c = ReadU32(c + kNext))
      out.push_back(c);
    return out;
  }
  // Does not hold after UnlinkNodeKeepNext, which leaves the next link in place.
  void ExpectDetached(uint32_t node) const {
    EXPECT_EQ(ReadU32(node + kNext), 0u);
    EXPECT_EQ(ReadU32(node + kPrev), 0u);
    EXPECT_EQ(ReadU32(node + kParent), 0u);
  }
};

// A node without a parent takes its global transform as its local one instead of reading a parent
// at address 0.
TEST_F(SceneLinks, DerivingTheLocalTransformOfANodeWithoutAParentCopiesItsGlobalOne) {
  const uint32_t node = NewNode();
  ASSERT_EQ(ReadU32(node + kParent), 0u);
  // Words +36 and +32 hold the addresses of the two transforms, not the transforms themselves, so
  // both must be nonzero before anything is planted through them.
  const uint32_t global = ReadU32(node + 36);
  const uint32_t local = ReadU32(node + 32);
  ASSERT_NE(global, 0u);
  ASSERT_NE(local, 0u);
  PlantU32(global, 2);
  PlantFloat(global + 52, 3.0f);
  PlantFloat(global + 56, -4.0f);
  PlantFloat(global + 60, 5.5f);
  kDeriveLocalTransform(N(node));
  // Compares the whole 84-byte block, so the first word has to be copied along with the three
  // floats.
  EXPECT_EQ(ReadBytes(local, 84), ReadBytes(global, 84));
}

TEST_F(SceneLinks, UnlinkingTheOnlyChildEmptiesTheParent) {
  const uint32_t parent = NewNode(), child = NewNode();
  kLinkNodeAsLastChild(N(parent), N(child));
  EXPECT_EQ(ReadU32(parent + kFirst), child);
  EXPECT_EQ(ReadU32(parent + kLast), child);
  EXPECT_EQ(ReadU32(parent + kCount), 1u);
  EXPECT_EQ(ReadU32(child + kParent), parent);
  // With a single child, first and last name the same node, so this one unlink has to clear both
  // ends.
  kUnlinkNode(N(child));
  EXPECT_EQ(ReadU32(parent + kFirst), 0u);
  EXPECT_EQ(ReadU32(parent + kLast), 0u);
  EXPECT_EQ(ReadU32(parent + kCount), 0u);
  ExpectDetached(child);
}

TEST_F(SceneLinks, UnlinkingAnEndMovesTheParentsEndAndJoinsTheNeighbours) {
  const uint32_t parent = NewNode(), a = NewNode(), b = NewNode(), c = NewNode();
  for (uint32_t n : {a, b, c})
    kLinkNodeAsLastChild(N(parent), N(n));
  kUnlinkNode(N(a));
  EXPECT_EQ(ReadU32(parent + kFirst), b);
  EXPECT_EQ(ReadU32(b + kPrev), 0u);
  // Puts a back in front, so the list is a, b, c again and removing c tests the other end with b
  // still in the middle.
  kLinkNodeAsFirstChild(N(parent), N(a));
  kUnlinkNode(N(c));
  EXPECT_EQ(ReadU32(parent + kLast), b);
  EXPECT_EQ(ReadU32(b + kNext), 0u);
  kLinkNodeAsLastChild(N(parent), N(c));
  kUnlinkNode(N(b));  // the middle one
  EXPECT_EQ(ReadU32(a + kNext), c);
  EXPECT_EQ(ReadU32(c + kPrev), a);
  EXPECT_EQ(ReadU32(parent + kCount), 2u);
  ExpectDetached(b);
}

TEST_F(SceneLinks, LinkingAsFirstMovesALastChildToTheFront) {
  const uint32_t parent = NewNode(), a = NewNode(), b = NewNode(), c = NewNode();
  for (uint32_t n : {a, b, c})
    kLinkNodeAsLastChild(N(parent), N(n));
  // c is already a child of this parent, so linking must take it out of its old place first: the
  // count stays 3 rather than 4, and last moves back from c to b.
  kLinkNodeAsFirstChild(N(parent), N(c));
  EXPECT_EQ(Children(parent), (std::vector<uint32_t>{c, a, b}));
  EXPECT_EQ(ReadU32(parent + kCount), 3u);
  EXPECT_EQ(ReadU32(parent + kLast), b);
  kLinkNodeAsLastChild(N(parent), N(c));
  EXPECT_EQ(Children(parent), (std::vector<uint32_t>{a, b, c}));
}

TEST_F(SceneLinks, UnlinkingADetachedNodeChangesNothing) {
  const uint32_t node = NewNode();
  const std::vector<uint8_t> before = ReadBytes(node, 128);
  kUnlinkNode(N(node));
  kUnlinkNodeKeepNext(N(node));
  EXPECT_EQ(ReadBytes(node, 128), before);
}

TEST_F(SceneLinks, UnlinkKeepNextLetsASiblingLoopMoveOn) {
  const uint32_t parent = NewNode(), a = NewNode(), b = NewNode(), c = NewNode();
  for (uint32_t n : {a, b, c})
    kLinkNodeAsLastChild(N(parent), N(n));
  // A loop standing on b can still step to c, although b is no longer reachable from the parent.
  kUnlinkNodeKeepNext(N(b));
  EXPECT_EQ(ReadU32(b + kNext), c);
  EXPECT_EQ(ReadU32(b + kPrev), 0u);
  EXPECT_EQ(ReadU32(b + kParent), 0u);
  EXPECT_EQ(Children(parent), (std::vector<uint32_t>{a, c}));
}

TEST_F(SceneLinks, RelinkingAfterUnlinkKeepNextLeavesTheOldListWhole) {
  const uint32_t parent = NewNode(), other = NewNode(), a = NewNode(), b = NewNode(), c = NewNode();
  for (uint32_t n : {a, b, c})
    kLinkNodeAsLastChild(N(parent), N(n));
  kUnlinkNodeKeepNext(N(b));
  // b now has previous 0 and a stale next of c. If the second unlink joined those two as
  // neighbours, it would write 0 into c's previous link and cut c off from a.
  kLinkNodeAsLastChild(N(other), N(b));  // unlinks b again, its next still c
  EXPECT_EQ(ReadU32(c + kPrev), a);
  EXPECT_EQ(ReadU32(a + kNext), c);
  EXPECT_EQ(Children(parent), (std::vector<uint32_t>{a, c}));
  EXPECT_EQ(Children(other), (std::vector<uint32_t>{b}));
  EXPECT_EQ(ReadU32(b + kNext), 0u);
}

TEST_F(SceneLinks, NavigationStopsAtTheEndOfTheList) {
  const uint32_t parent = NewNode(), a = NewNode(), b = NewNode();
  kLinkNodeAsLastChild(N(parent), N(a));
  kLinkNodeAsLastChild(N(parent), N(b));
  struct Case {
    int32_t n;
    uint32_t expected;
  };
  // A negative index gives the first child, as 0 does, and an index equal to the count gives 0.
  // 40000 does not fit a signed 16-bit value: narrowed, it would be -25536 and would wrongly give
  // a.
  for (const Case& c : {Case{-5, a}, Case{0, a}, Case{1, b}, Case{2, 0}, Case{40000, 0}})
    EXPECT_EQ(kGetNthChild(N(parent), c.n).address(), c.expected) << c.n;
  EXPECT_EQ(kGetNthChild(N(a), 0).address(), 0u);  // no children
  EXPECT_EQ(kGetNextSiblingNode(N(a)).address(), b);
  EXPECT_EQ(kGetNextSiblingNode(N(b)).address(), 0u);
  EXPECT_EQ(kGetNextSiblingNode(N(0)).address(), 0u);
  EXPECT_EQ(kGetPrevSiblingNode(N(b)).address(), a);
  EXPECT_EQ(kGetPrevSiblingNode(N(0)).address(), 0u);
}

// The walk counts past 127 (a 16-bit count).
TEST_F(SceneLinks, NthChildOfALongList) {
  const uint32_t parent = NewNode();
  std::vector<uint32_t> kids;
  for (int i = 0; i < 300; ++i) {
    kids.push_back(NewNode());
    kLinkNodeAsLastChild(N(parent), N(kids.back()));
  }
  // The indices sit on both sides of 127/128 and 255/256, where a signed or an unsigned 8-bit
  // counter would wrap and return the wrong child.
  for (const int32_t n : {127, 128, 200, 255, 256, 299})
    EXPECT_EQ(kGetNthChild(N(parent), n).address(), kids[static_cast<size_t>(n)]) << n;
  EXPECT_EQ(kGetNthChild(N(parent), 300).address(), 0u);
}

TEST_F(SceneLinks, ForEachVisitsPreOrderAndReadsChildrenAfterTheCall) {
  const uint32_t root = NewNode(), a = NewNode(), b = NewNode(), a1 = NewNode(), late = NewNode();
  kLinkNodeAsLastChild(N(root), N(a));
  kLinkNodeAsLastChild(N(root), N(b));
  kLinkNodeAsLastChild(N(a), N(a1));
  constexpr uint32_t kRoutine = 0x82500000;
  std::vector<uint32_t> visited;
  // The double stands at the routine's guest address, and the walk hands it that same address as
  // the second argument.
  RegisterDouble<void(uint32_t, uint32_t)>(kRoutine, [&](uint32_t node, uint32_t routine) {
    EXPECT_EQ(routine, kRoutine);
    visited.push_back(node);
    // b has no children when its call starts. late can only be visited if the walk reads b's first
    // child after the routine returns.
    if (node == b) kLinkNodeAsLastChild(N(b), N(late));  // a child added by the routine is seen
  });
  kForEachNodeInSubtree(N(root), kRoutine);
  EXPECT_EQ(visited, (std::vector<uint32_t>{root, a, a1, b, late}));
}

TEST_F(SceneLinks, ReparentKeepsTheGlobalAndRewritesTheLocal) {
  const uint32_t old_parent = NewNode(), new_parent = NewNode(), node = NewNode();
  kLinkNodeAsLastChild(N(old_parent), N(node));
  // The new parent sits at (10, 0, 0); the node's world placement is (3, 4, 5).
  PlantTransform(Global(new_parent),
                 MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 0, 0}, {1, 1, 1, 1}));
  const TransformValue world =
      MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {3, 4, 5}, {1, 1, 1, 1});
  PlantTransform(Global(node), world);
  PlantU32(node + kNodeStamp, 1234);
  // Taken before the call, to show that the node keeps the same global transform block and not
  // merely equal contents.
  const uint32_t global = Global(node);

  kReparentNode(N(node), N(new_parent), 1);

  EXPECT_EQ(ReadU32(new_parent + kFirst), node);
  EXPECT_EQ(ReadU32(old_parent + kCount), 0u);
  EXPECT_EQ(Global(node), global);
  EXPECT_TRUE(SameTransform(ReadTransform(global), world));
  EXPECT_EQ(NodeStamp(node), 1234);
  // The parent is unrotated and unscaled, so the local position is the plain difference: (3 - 10,
  // 4 - 0, 5 - 0) = (-7, 4, 5).
  EXPECT_TRUE(
      SameTransform(ReadTransform(Local(node)),
                    MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {-7, 4, 5}, {1, 1, 1, 1})));
}

// The inverse of the parent comes first: parent composed with the new local gives the world
// placement back. A scaled parent tells the two orders apart (pure translations commute).
TEST_F(SceneLinks, ReparentUnderAScaledParentComposesTheParentsInverseFirst) {
  const uint32_t new_parent = NewNode(), node = NewNode();
  // The new parent: uniform scale 2 at (10, 0, 0); the node in the world: unscaled at (4, 4, 6).
  PlantTransform(Global(new_parent),
                 MakeTransform(3, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {10, 0, 0}, {2, 2, 2, 1}));
  PlantTransform(Global(node),
                 MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {4, 4, 6}, {1, 1, 1, 1}));

  // The parent's inverse halves a point and then subtracts 5 from x. Applied after the world
  // placement it gives (-3, 2, 3); composed the other way round it would give (-1, 4, 6) with the
  // same 0.5 scale, so only the position shows the order.
  kReparentNode(N(node), N(new_parent), 0);

  // scale 0.5 at (-3, 2, 3): 2 x (-3, 2, 3) + (10, 0, 0) = (4, 4, 6)
  EXPECT_TRUE(SameTransform(
      ReadTransform(Local(node)),
      MakeTransform(3, {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f}, {-3, 2, 3}, {0.5f, 0.5f, 0.5f, 1})));
}

TEST_F(SceneLinks, ReparentByPositionByte) {
  const uint32_t parent = NewNode(), a = NewNode(), b = NewNode(), c = NewNode();
  kLinkNodeAsLastChild(N(parent), N(a));
  kLinkNodeAsLastChild(N(parent), N(b));
  kReparentNode(N(c), N(parent), 0);  // 0: last
  EXPECT_EQ(Children(parent), (std::vector<uint32_t>{a, b, c}));
  // Calls by address with a full 32-bit third argument. The low byte of 0x100 is 0, so c goes last
  // and the order stays; testing the whole word for nonzero would give c, a, b.
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(0x822F75A0, c, parent, 0x100);
  EXPECT_EQ(Children(parent), (std::vector<uint32_t>{a, b, c}));  // only the low byte counts
  // Any nonzero byte tried here, 7 as well as 1, means first.
  kReparentNode(N(c), N(parent), 7);
  EXPECT_EQ(Children(parent), (std::vector<uint32_t>{c, a, b}));
}

// ---- Random sequences against a host model -----------------------------------------------------

using Model = LinkModel;

class SceneRandomLinks : public SceneLinks {
 protected:
  ::testing::AssertionResult Matches(const Model& model, const std::vector<uint32_t>& nodes,
                                     const std::set<uint32_t>& kept_next) const {
    // Each node is checked as a parent, and also as a detached node when the model gives it none.
    // Every node must have been added to the model, since at() throws for an unknown key.
    for (uint32_t node : nodes) {
      const std::list<uint32_t>& kids = model.children.at(node);
      const std::vector<uint32_t> expected(kids.begin(), kids.end());
      const uint32_t first = expected.empty() ? 0 : expected.front();
      const uint32_t last = expected.empty() ? 0 : expected.back();
      if (ReadU32(node + kFirst) != first || ReadU32(node + kLast) != last ||
          ReadU32(node + kCount) != expected.size())
        return ::testing::AssertionFailure() << "ends or count of " << std::hex << node;
      if (Children(node) != expected)
        return ::testing::AssertionFailure() << "children of " << std::hex << node;
      for (size_t i = 0; i < expected.size(); ++i) {
        const uint32_t c = expected[i];
        if (ReadU32(c + kParent) != node)
          return ::testing::AssertionFailure() << "parent of " << std::hex << c;
        if (ReadU32(c + kPrev) != (i == 0 ? 0 : expected[i - 1]))
          return ::testing::AssertionFailure() << "previous of " << std::hex << c;
      }
      // Only a leftover next link is excused, and only for nodes in kept_next; parent and previous
      // must be 0 even for those.
      if (model.parent.at(node) == 0 &&
          (ReadU32(node + kParent) != 0 ||
           (ReadU32(node + kNext) != 0 && kept_next.count(node) == 0) ||
           ReadU32(node + kPrev) != 0))
        return ::testing::AssertionFailure()
               << "detached node " << std::hex << node << " keeps links";
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(SceneRandomLinks, LinkUnlinkAndReparentSequencesKeepTheInvariants) {
  // The seed is fixed and the draws use plain remainders, so a failing round and step come up
  // again on the next run.
  std::mt19937 random(20261219);
  for (int round = 0; round < 6; ++round) {
    std::vector<uint32_t> nodes;
    Model model;
    std::set<uint32_t> kept_next;  // detached by UnlinkNodeKeepNext: a stale next link
    for (int i = 0; i < 24; ++i) {
      nodes.push_back(NewNode());
      model.Add(nodes.back());
    }
    for (int step = 0; step < 400; ++step) {
      const uint32_t node = nodes[random() % nodes.size()];
      const uint32_t other = nodes[random() % nodes.size()];
      // 0 is a plain link, 1 and 2 reparent, 3 unlinks and 4 unlinks keeping next, so about three
      // steps in five try to build the tree up.
      const int op = static_cast<int>(random() % 5);
      std::string what;
      if (op <= 2) {
        // Skips before either the guest or the model is touched, so the two remain in agreement.
        if (model.InSubtree(other, node)) continue;  // no cycles
        const bool first = random() % 2 == 0;
        if (op == 0) {
          first ? kLinkNodeAsFirstChild(N(other), N(node))
                : kLinkNodeAsLastChild(N(other), N(node));
          what = first ? "link first" : "link last";
        } else {
          kReparentNode(N(node), N(other), first ? 1 : 0);
          what = "reparent";
        }
        model.Link(other, node, first);
        // Linking rewrites the next link, so the node loses its excuse: a later plain unlink must
        // leave next at 0.
        kept_next.erase(node);
      } else if (op == 3) {
        kUnlinkNode(N(node));
        model.Detach(node);
        // This also covers a node already detached with a stale next: the plain unlink must clear
        // that link even though there is no parent to leave.
        kept_next.erase(node);
        what = "unlink";
      } else {
        // Read before the call to compare afterwards. It may be 0, or stale from an earlier step,
        // and must survive unchanged either way.
        const uint32_t next = ReadU32(node + kNext);
        kUnlinkNodeKeepNext(N(node));
        model.Detach(node);
        EXPECT_EQ(ReadU32(node + kNext), next);
        kept_next.insert(node);
        what = "unlink keep next";
      }
      // Checks all 24 nodes, so damage to a node the step did not name shows at once. ASSERT stops
      // at the first mismatch, because later steps would start from trees that already differ.
      ASSERT_TRUE(Matches(model, nodes, kept_next))
          << "round " << round << " step " << step << " " << what;
    }
  }
}

}  // namespace
}  // namespace tavo::engine::scene::test
