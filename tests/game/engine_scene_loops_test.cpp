// Scene trees whose links loop or run deeper than any real tree: every public walk ends, without
// overflowing the host stack, and says once that it was cut short; a link or reparent that would
// put a node under its own subtree is refused and changes nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "engine_scene_fixture.h"
#include "support/log_capture.h"

namespace tavo::engine::scene::test {
namespace {

constexpr uint32_t kRoutine = 0x82500000;       // the ForEachNodeInSubtree routine's double
constexpr uint32_t kRunningFrame = 0x82CA6584;  // ComputeAncestorGlobals' running frame
constexpr uint32_t kArena = 0x60000000;         // the long chains' nodes
constexpr uint32_t kArenaSize = 16u << 20;
constexpr uint32_t kChainLength = 100000;

// Where a shape's walks start: the top of the looping subtree for the walks down the children,
// a node whose parent links loop (or run deep) for the walks up the parents, and a node whose
// child list loops for GetNthChild. 0: the shape has no such fault.
struct Starts {
  uint32_t down = 0;
  uint32_t up = 0;
  uint32_t siblings = 0;
};

// The shapes and walks below build and run through the fixture's helpers.
class SceneLoops : public SceneTest {
 public:
  using GuestTest::PlantU32;
  using SceneTest::NewNode;

 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Commit(kArena, kArenaSize);
    kInitTransformStack();
    kResetTransformStack();
    RegisterDouble<void(uint32_t, uint32_t)>(
        kRoutine, [this](uint32_t node, uint32_t) { visited_.push_back(node); });
    frame_ = Allocate(84);
    PlantTransform(frame_, MakeTransform(1, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {1, 1, 1, 1}));
  }

 public:
  // Links written as a script or a broken level would leave them.
  void SetChildren(uint32_t parent, std::vector<uint32_t> children) {
    PlantU32(parent + kFirst, children.empty() ? 0 : children.front());
    PlantU32(parent + kLast, children.empty() ? 0 : children.back());
    PlantU32(parent + kCount, static_cast<uint32_t>(children.size()));
    for (size_t i = 0; i < children.size(); ++i) {
      PlantU32(children[i] + kParent, parent);
      PlantU32(children[i] + kPrev, i == 0 ? 0 : children[i - 1]);
      PlantU32(children[i] + kNext, i + 1 == children.size() ? 0 : children[i + 1]);
    }
  }

  // A chain of count first children in the arena (node i at kArena + 128 i), all sharing one
  // local and one global transform; the last node's first child is loop_to (0: none).
  uint32_t Chain(uint32_t count, uint32_t loop_to) {
    const uint32_t local = NewNode();  // its local transform is the identity
    const uint32_t shared_global = Allocate(84);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t node = kArena + 128 * i;
      PlantU32(node + kKind, kOwnerNone);
      PlantU32(node + kLocal, Local(local));
      PlantU32(node + kGlobal, shared_global);
      PlantU32(node + kNodeStamp, static_cast<uint32_t>(-2));
      PlantU32(node + kMask, 0xFFFFFFFFu);
      PlantU32(node + kParent, i == 0 ? 0 : node - 128);
      const uint32_t child = i + 1 < count ? node + 128 : loop_to;
      PlantU32(node + kFirst, child);
      PlantU32(node + kLast, child);
      PlantU32(node + kCount, child != 0 ? 1 : 0);
    }
    if (loop_to != 0) PlantU32(loop_to + kParent, kArena + 128 * (count - 1));
    return kArena;
  }

  std::vector<uint32_t> visited_;
  uint32_t frame_ = 0;  // the running frame the ancestor walk starts from
};

struct Shape {
  const char* name;
  std::function<Starts(SceneLoops&)> build;
};

// The loops a reparent onto the node's own subtree leaves close both the child and the parent
// links; sibling loops leave the parents whole.
std::vector<Shape> Shapes() {
  return {
      {"a node that is its own child",
       [](SceneLoops& t) {
         const uint32_t a = t.NewNode();
         t.SetChildren(a, {a});
         return Starts{a, a, 0};
       }},
      {"a node and its child each the other's child",
       [](SceneLoops& t) {
         const uint32_t a = t.NewNode(), b = t.NewNode();
         t.SetChildren(a, {b});
         t.SetChildren(b, {a});
         return Starts{a, b, 0};
       }},
      {"a grandchild's child loops back below the root",
       [](SceneLoops& t) {
         const uint32_t root = t.NewNode(), a = t.NewNode(), b = t.NewNode(), c = t.NewNode();
         t.SetChildren(root, {a});
         t.SetChildren(a, {b});
         t.SetChildren(b, {c});
         t.SetChildren(c, {a});
         return Starts{root, c, 0};
       }},
      {"a second child's child is the root",
       [](SceneLoops& t) {
         const uint32_t root = t.NewNode(), a = t.NewNode(), b = t.NewNode();
         t.SetChildren(root, {a, b});
         t.SetChildren(b, {root});
         return Starts{root, a, 0};
       }},
      {"two children whose children are both the root",
       [](SceneLoops& t) {
         const uint32_t root = t.NewNode(), a = t.NewNode(), b = t.NewNode();
         t.SetChildren(root, {a, b});
         t.SetChildren(a, {root});
         t.SetChildren(b, {root});  // the root's parent ends as b
         return Starts{root, root, 0};
       }},
      {"a child that is its own next sibling",
       [](SceneLoops& t) {
         const uint32_t root = t.NewNode(), a = t.NewNode();
         t.SetChildren(root, {a});
         t.PlantU32(a + kNext, a);
         return Starts{root, 0, root};
       }},
      {"two siblings linked in a circle",
       [](SceneLoops& t) {
         const uint32_t root = t.NewNode(), a = t.NewNode(), b = t.NewNode();
         t.SetChildren(root, {a, b});
         t.PlantU32(b + kNext, a);
         return Starts{root, 0, root};
       }},
      {"the last child's next is the first",
       [](SceneLoops& t) {
         const uint32_t root = t.NewNode(), a = t.NewNode(), b = t.NewNode(), c = t.NewNode();
         t.SetChildren(root, {a, b, c});
         t.PlantU32(c + kNext, a);
         return Starts{root, 0, root};
       }},
      {"a sibling self-link three levels down",
       [](SceneLoops& t) {
         const uint32_t root = t.NewNode(), a = t.NewNode(), b = t.NewNode(), c = t.NewNode(),
                        d = t.NewNode();
         t.SetChildren(root, {a});
         t.SetChildren(a, {b});
         t.SetChildren(b, {c, d});
         t.PlantU32(d + kNext, d);
         return Starts{root, 0, b};
       }},
      {"a child whose next sibling is its parent",
       [](SceneLoops& t) {
         const uint32_t root = t.NewNode(), a = t.NewNode();
         t.SetChildren(root, {a});
         t.PlantU32(a + kNext, root);
         return Starts{root, 0, root};
       }},
      {"a node that is its own parent",
       [](SceneLoops& t) {
         const uint32_t a = t.NewNode();
         t.PlantU32(a + kParent, a);
         return Starts{0, a, 0};
       }},
      {"two nodes each the other's parent",
       [](SceneLoops& t) {
         const uint32_t a = t.NewNode(), b = t.NewNode(), c = t.NewNode();
         t.PlantU32(a + kParent, b);
         t.PlantU32(b + kParent, a);
         t.PlantU32(c + kParent, a);
         return Starts{0, c, 0};
       }},
      {"a chain of 100,000 nodes",
       [](SceneLoops& t) {
         const uint32_t root = t.Chain(kChainLength, 0);
         return Starts{root, root + 128 * (kChainLength - 1), 0};
       }},
      {"a chain of 100,000 nodes whose last child is the root",
       [](SceneLoops& t) {
         const uint32_t root = t.Chain(kChainLength, kArena);
         return Starts{root, root + 128 * 500, 0};
       }},
  };
}

struct Walk {
  const char* name;
  uint32_t Starts::*start;
  std::function<void(SceneLoops&, uint32_t)> run;
};

std::vector<Walk> Walks() {
  return {
      {"ForEachNodeInSubtree", &Starts::down,
       [](SceneLoops&, uint32_t node) { kForEachNodeInSubtree(NodePtr(node), kRoutine); }},
      {"UpdateSubtreeTransforms", &Starts::down,
       [](SceneLoops&, uint32_t node) { kUpdateSubtreeTransforms(NodePtr(node)); }},
      {"InvalidateSubtreeStamps", &Starts::down,
       [](SceneLoops&, uint32_t node) { kInvalidateSubtreeStamps(NodePtr(node)); }},
      {"ResetSubtreeStamps", &Starts::down,
       [](SceneLoops&, uint32_t node) { kResetSubtreeStamps(NodePtr(node)); }},
      {"ComputeAncestorGlobals", &Starts::up,
       [](SceneLoops& t, uint32_t node) {
         t.PlantU32(kRunningFrame, t.frame_);
         kComputeAncestorGlobals(NodePtr(node));
       }},
      // ComputeNodeGlobalTransform reaches the ancestors through ComputeAncestorGlobals.
      {"ComputeAncestorGlobals", &Starts::up,
       [](SceneLoops&, uint32_t node) { kComputeNodeGlobalTransform(NodePtr(node)); }},
      {"GetNthChild", &Starts::siblings,
       [](SceneLoops&, uint32_t node) {
         EXPECT_EQ(kGetNthChild(NodePtr(node), 40000).address(), 0u);
       }},
  };
}

TEST_F(SceneLoops, EveryWalkOverALoopingShapeEndsWithOneLogLine) {
  for (const Shape& shape : Shapes()) {
    for (const Walk& walk : Walks()) {
      const uint32_t start = shape.build(*this).*walk.start;
      if (start == 0) continue;
      SCOPED_TRACE(std::string(shape.name) + ", " + walk.name);
      visited_.clear();
      tavo::test::LogCapture log;
      walk.run(*this, start);
      int lines = 0;
      for (const std::string& line : log.Lines())
        if (line.find(walk.name) != std::string::npos) ++lines;
      EXPECT_EQ(lines, 1);
      EXPECT_EQ(ReadU32(kStackDepth), 1u) << "the walk left the transform stack as it found it";
      EXPECT_LT(visited_.size(), size_t{1} << 20);
    }
  }
}

// The deep chain: the walk goes down it in order until it stops, and pops what it pushed.
TEST_F(SceneLoops, ADeepChainIsWalkedInOrderUntilTheWalkStops) {
  const uint32_t root = Chain(kChainLength, 0);
  kForEachNodeInSubtree(N(root), kRoutine);
  ASSERT_GT(visited_.size(), 1000u);
  EXPECT_LT(visited_.size(), kChainLength);
  for (size_t i = 0; i < visited_.size(); ++i)
    ASSERT_EQ(visited_[i], root + 128 * i) << i;

  kUpdateSubtreeTransforms(N(root));
  const int32_t stamp = static_cast<int32_t>(ReadU32(kStamp));
  EXPECT_EQ(NodeStamp(root), stamp);
  EXPECT_EQ(NodeStamp(root + 128 * 1000), stamp);             // far below the stack's 50 slots
  EXPECT_EQ(NodeStamp(root + 128 * (kChainLength - 1)), -2);  // never reached
  EXPECT_EQ(ReadU32(kStackDepth), 1u);
}

// A sibling loop within the count: n links followed, as on any list.
TEST_F(SceneLoops, NthChildWithinTheCountFollowsASiblingLoop) {
  const uint32_t root = NewNode(), a = NewNode(), b = NewNode();
  SetChildren(root, {a, b});
  PlantU32(b + kNext, a);
  EXPECT_EQ(kGetNthChild(N(root), 5).address(), b);
  EXPECT_EQ(kGetNthChild(N(root), 32767).address(), b);
  EXPECT_EQ(kGetNthChild(N(root), 32766).address(), a);
}

// ---- Links that would close a loop
// ---------------------------------------------------------------

class SceneLoopLinks : public SceneLoops {
 protected:
  // root - a - b - c, and a second child d of root.
  void SetUp() override {
    SceneLoops::SetUp();
    for (uint32_t* node : {&root_, &a_, &b_, &c_, &d_})
      *node = NewNode();
    kLinkNodeAsLastChild(N(root_), N(a_));
    kLinkNodeAsLastChild(N(a_), N(b_));
    kLinkNodeAsLastChild(N(b_), N(c_));
    kLinkNodeAsLastChild(N(root_), N(d_));
  }
  std::vector<uint8_t> Snapshot() const {
    std::vector<uint8_t> bytes;
    for (const uint32_t node : {root_, a_, b_, c_, d_}) {
      const std::vector<uint8_t> part = ReadBytes(node, 128);
      bytes.insert(bytes.end(), part.begin(), part.end());
      const std::vector<uint8_t> local = ReadBytes(Local(node), 84);
      bytes.insert(bytes.end(), local.begin(), local.end());
    }
    return bytes;
  }
  uint32_t root_ = 0, a_ = 0, b_ = 0, c_ = 0, d_ = 0;
};

TEST_F(SceneLoopLinks, ALinkUnderTheNodesOwnSubtreeIsRefusedAndLogged) {
  struct Case {
    const char* operation;
    std::function<void(uint32_t node, uint32_t parent)> link;
  };
  const Case cases[] = {
      {"ReparentNode",
       [](uint32_t node, uint32_t parent) { kReparentNode(N(node), N(parent), 0); }},
      {"ReparentNode",
       [](uint32_t node, uint32_t parent) { kReparentNode(N(node), N(parent), 1); }},
      {"LinkNodeAsLastChild",
       [](uint32_t node, uint32_t parent) { kLinkNodeAsLastChild(N(parent), N(node)); }},
      {"LinkNodeAsFirstChild",
       [](uint32_t node, uint32_t parent) { kLinkNodeAsFirstChild(N(parent), N(node)); }},
  };
  struct Pair {
    uint32_t node, parent;
  };
  for (const Case& c : cases) {
    for (const Pair& p :
         {Pair{a_, a_}, Pair{a_, b_}, Pair{a_, c_}, Pair{root_, c_}, Pair{c_, c_}}) {
      SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(p.node) + " under " +
                   std::to_string(p.parent));
      const std::vector<uint8_t> before = Snapshot();
      tavo::test::LogCapture log;
      c.link(p.node, p.parent);
      EXPECT_EQ(Snapshot(), before);
      EXPECT_EQ(log.Lines().size(), 1u);
      EXPECT_TRUE(log.Contains(c.operation));
      EXPECT_TRUE(log.Contains("own subtree"));
    }
  }
}

TEST_F(SceneLoopLinks, LinksOutsideTheNodesSubtreeStillMoveIt) {
  tavo::test::LogCapture log;
  kReparentNode(N(b_), N(d_), 0);  // under a node of another branch
  EXPECT_EQ(ReadU32(d_ + kFirst), b_);
  EXPECT_EQ(ReadU32(b_ + kParent), d_);
  EXPECT_EQ(ReadU32(a_ + kCount), 0u);
  kLinkNodeAsFirstChild(N(root_), N(c_));  // under an ancestor
  EXPECT_EQ(ReadU32(root_ + kFirst), c_);
  kLinkNodeAsLastChild(N(c_), N(d_));  // the branch holding c's former parent, under c
  EXPECT_EQ(ReadU32(d_ + kParent), c_);
  EXPECT_TRUE(log.Lines().empty());
}

// A parent whose chain of parents runs deeper than any walk reaches (here: the end of a 100,000
// chain) cannot be told apart from a loop: the link is refused.
TEST_F(SceneLoopLinks, AParentDeeperThanTheWalksReachIsRefused) {
  const uint32_t leaf = Chain(kChainLength, 0) + 128 * (kChainLength - 1);
  const std::vector<uint8_t> before = Snapshot();
  tavo::test::LogCapture log;
  kLinkNodeAsLastChild(N(leaf), N(d_));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(ReadU32(leaf + kFirst), 0u);
  EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
}  // namespace tavo::engine::scene::test
