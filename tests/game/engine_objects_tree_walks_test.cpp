// The scene-tree walks of level start, restart and teardown, over planted trees, with the
// component passes, the transform stack and the neighbours as doubles that log their calls.
//   Scene node: +0 owner kind, +4 owner, +8 first child, +20 next sibling, +36 global, +52, +56.
//   Game object: +0 animation component (its +0x14 the animation set, whose +0x38 word the
//   walks copy), +4 descriptor (+0x11 object kind, +0x29 flags: 0x01 per-mode, 0x10 kept), +8
//   motion link. Roots: world 0x82C07D80, inactive 0x82C07D78, loading 0x82C05F48; current scene
//   transform 0x82C44A70.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine_objects_pool_fixture.h"

namespace tavo::engine::objects::pool_test {
namespace {

// The three root addresses are words that hold a node's address, not nodes themselves; a root word
// of 0 means there is no tree.
constexpr uint32_t kWorldRoot = 0x82C07D80;
constexpr uint32_t kInactiveRoot = 0x82C07D78;
constexpr uint32_t kLoadingRoot = 0x82C05F48;
constexpr uint32_t kCurrentTransform = 0x82C44A70;
constexpr uint32_t kTop = 0x82700000;  // the transform the stack's top names

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

class TreeWalksTest : public ObjectPoolTest {
 protected:
  void SetUp() override {
    ObjectPoolTest::SetUp();
    // The doubles for push and pop never move this word, so the top stays kTop for a whole test
    // and any node that takes a transform receives the same 84 bytes.
    PlantU32(kCurrentTransform, kTop);
    // 21 words are the 84 bytes of one transform. Their values differ, so a copy that is short or
    // shifted fails the comparison.
    for (uint32_t i = 0; i < 21; ++i)
      PlantU32(kTop + 4 * i, 0x7000 + i);
    // Builds a double that logs its own name, the object's planted name and the second argument,
    // which is the mode for the passes checked here.
    auto log2 = [this](const std::string& name) {
      return [this, name](uint32_t a, uint32_t b) {
        Log(name + "(" + Name(a) + "," + std::to_string(b) + ")");
      };
    };
    // The attempt is logged even when it is refused, so a test can tell a refused push from one
    // that was never made. With refused_ at 0 no planted node is turned away.
    RegisterDouble<uint32_t(uint32_t)>(0x822F74B0, [this](uint32_t n) {
      Log("push(" + Name(n) + ")");
      return n == refused_ ? 0u : 1u;
    });
    RegisterDouble<uint32_t()>(0x822F6888, [this] {
      Log("pop");
      return 1u;
    });
    RegisterDouble<void(uint32_t)>(0x822F7420, [](uint32_t) {});
    RegisterDouble<void()>(0x822F67C0, [this] { Log("resetstack"); });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821268C8, log2("reset"));
    RegisterDouble<void(uint32_t, uint32_t)>(0x821269C8, log2("apply"));
    RegisterDouble<void(uint32_t, uint32_t)>(0x82124208, log2("motion"));
    RegisterDouble<void(uint32_t)>(
        0x82128468, [this](uint32_t m) { Log("templates(" + std::to_string(m) + ")"); });
    RegisterDouble<void()>(0x8211D890, [this] { Log("animationlayer"); });
    RegisterDouble<uint8_t()>(0x82103508, [this] { return loading_; });
    // The question is asked about an object, so persistent_ must hold the address of a node's
    // object and not of the node.
    RegisterDouble<uint8_t(uint32_t)>(
        0x8211F378, [this](uint32_t o) { return static_cast<uint8_t>(o == persistent_); });
    // Destroying only leaves a line in the log. The planted memory stays, and the tests can
    // compare the whole order afterwards.
    RegisterDouble<uint32_t(uint32_t)>(0x82127280, [this](uint32_t n) {
      Log("destroy(" + Name(n) + ")");
      return 1u;
    });
    RegisterDouble<void(uint32_t)>(0x822F7170, [this](uint32_t n) {
      Log("unlink(" + Name(n) + ")");
      // A walk therefore has to read the next sibling before it unlinks a node, or it would stop
      // after the first child.
      PlantU32(n + 20, 0);  // an unlinked node loses its next sibling
    });
  }

  void Log(const std::string& line) { calls_.push_back(line); }
  // Hands over the log and leaves it empty, so the next comparison sees only the calls made after
  // this one.
  std::vector<std::string> Take() { return std::exchange(calls_, {}); }
  std::string Name(uint32_t address) const {
    for (const auto& [name, a] : names_)
      if (a == address) return name;
    return Hex(address);
  }

  // A node of the kind; with an object when kind is 2 (object kind c, descriptor flags f).
  uint32_t AddNode(const std::string& name, uint32_t kind, uint8_t c = 0, uint8_t flags = 0,
                   bool motion = false) {
    // 128 bytes reach past the mark byte at +0x7E that the level teardown tests plant.
    const uint32_t node = Allocate(128);
    PlantU32(node + 0, kind);
    PlantU32(node + 36, Allocate(84));
    names_.push_back({name, node});
    if (kind == 2) {
      const uint32_t object = Allocate(44);
      const uint32_t anim = Allocate(0x1B4);
      const uint32_t descriptor = Allocate(100);
      const uint32_t set = Allocate(0x40);
      // The word depends on how many names are planted, so objects get different words; the first
      // node after names_ is cleared gets 0x3801.
      PlantU32(set + 0x38, 0x3800 + static_cast<uint32_t>(names_.size()));
      PlantU32(anim + 0x14, set);
      PlantU32(object + 0, anim);
      PlantU32(object + 4, descriptor);
      // The motion pass is expected only for objects that have this link, so a test turns it on
      // for the node where it wants to see that call.
      if (motion) PlantU32(object + 8, Allocate(12));
      PlantU8(descriptor + 0x11, c);
      PlantU8(descriptor + 0x29, flags);
      PlantU32(node + 4, object);
      names_.push_back({name + ".obj", object});
    }
    return node;
  }
  void Children(uint32_t parent, std::vector<uint32_t> children) {
    // Rewrites the parent's first child and the sibling word of the children passed in, ending the
    // chain with 0. A link planted by hand in those words must come after this call.
    PlantU32(parent + 8, children.empty() ? 0 : children[0]);
    for (size_t i = 0; i < children.size(); ++i)
      PlantU32(children[i] + 20, i + 1 < children.size() ? children[i + 1] : 0);
  }

  std::vector<std::string> calls_;
  std::vector<std::pair<std::string, uint32_t>> names_;
  uint32_t refused_ = 0;  // the node whose push the full stack refuses
  uint8_t loading_ = 0;
  uint32_t persistent_ = 0;
};

TEST_F(TreeWalksTest, ThePassOfEachModeAndObjectKind) {
  struct Case {
    uint32_t mode;
    uint8_t c;
    uint8_t flags;
    std::string expected;
  };
  // In modes 1, 3 and 5 kinds below 5 are reset and kinds above 5 applied, and at kind 5 the 0x01
  // flag decides; in mode 4 the dividing kind is 3. Mode 2 resets in its three cases, even kind 9
  // with the flag. Kind 4 in mode 3 is the exception: it is reset with mode 2.
  const Case cases[] = {
      {1, 0, 0, "reset(n.obj,1)"}, {1, 4, 1, "reset(n.obj,1)"},    {1, 5, 0, "reset(n.obj,1)"},
      {1, 5, 1, "apply(n.obj,1)"}, {1, 6, 0, "apply(n.obj,1)"},    {1, 255, 0, "apply(n.obj,1)"},
      {2, 2, 1, "reset(n.obj,2)"}, {2, 5, 1, "reset(n.obj,2)"},    {2, 9, 1, "reset(n.obj,2)"},
      {3, 3, 1, "reset(n.obj,3)"}, {3, 4, 0, "reset(n.obj,2)"},    {3, 5, 0, "reset(n.obj,3)"},
      {3, 5, 1, "apply(n.obj,3)"}, {3, 7, 0, "apply(n.obj,3)"},    {4, 2, 1, "reset(n.obj,4)"},
      {4, 3, 0, "reset(n.obj,4)"}, {4, 3, 1, "apply(n.obj,4)"},    {4, 4, 0, "apply(n.obj,4)"},
      {5, 5, 0, "reset(n.obj,5)"}, {5, 5, 0xFF, "apply(n.obj,5)"}, {5, 6, 0, "apply(n.obj,5)"},
  };
  for (const Case& c : cases) {
    // Clearing the names restarts the count behind the animation set's word, so each round expects
    // the same 0x3801.
    names_.clear();
    const uint32_t node = AddNode("n", 2, c.c, c.flags);
    kResetObjectsInTree(c.mode, vdk::GuestPtr<scene::SceneNode>(node));
    const std::vector<std::string> calls = Take();
    // The calls are push and pop around the children, the pass, then push and pop again for the
    // transform. The pass is therefore entry 2, and no motion call follows because the object has
    // no motion link.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[2], c.expected)
        << "mode " << c.mode << " kind " << int{c.c} << " flags " << int{c.flags};
    // Only modes 1 and 3 copy the animation set's word into the node's +52 and +56; in the other
    // modes both words stay 0.
    const uint32_t word = (c.mode == 1 || c.mode == 3) ? 0x3801u : 0u;
    EXPECT_EQ(ReadU32(node + 52), word);
    EXPECT_EQ(ReadU32(node + 56), word);
  }
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(TreeWalksTest, ChildrenAreResetBeforeTheirParentAndTransformsRecomputed) {
  const uint32_t root = AddNode("root", 1);
  const uint32_t a = AddNode("a", 2, 0, 0, true);
  const uint32_t b = AddNode("b", 1);
  const uint32_t b1 = AddNode("b1", 2);
  Children(root, {a, b});
  Children(b, {b1});
  kResetObjectsInTree(2, vdk::GuestPtr<scene::SceneNode>(root));
  // An object node is pushed twice: once around its children and again after its reset, since the
  // reset may have moved it, and the motion pass follows that. The structural nodes root and b are
  // pushed once and popped after their last child.
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"push(root)", "push(a)", "pop", "reset(a.obj,2)", "push(a)",
                                      "pop", "motion(a.obj,2)", "push(b)", "push(b1)", "pop",
                                      "reset(b1.obj,2)", "push(b1)", "pop", "pop", "pop"}));
  // Structural nodes take the transform too, not only those with an object.
  for (uint32_t node : {root, a, b, b1})
    EXPECT_EQ(ReadBytes(ReadU32(node + 36), 84), ReadBytes(kTop, 84));
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(TreeWalksTest, ARefusedPushIsNotPopped) {
  const uint32_t root = AddNode("root", 1);
  const uint32_t a = AddNode("a", 2);
  Children(root, {a});
  refused_ = a;  // the stack is full once the root is pushed
  // If the walk copied the top of the stack after the refused push, this word would become 0x7000.
  PlantU32(ReadU32(a + 36), 0xA0A0);
  kResetObjectsInTree(1, vdk::GuestPtr<scene::SceneNode>(root));
  // The node is still reset although both of its pushes fail. The single pop belongs to the root;
  // one more would take a level that the walk did not push.
  EXPECT_EQ(Take(), (std::vector<std::string>{"push(root)", "push(a)", "reset(a.obj,1)", "push(a)",
                                              "pop"}));
  // The top of the stack is not the refused node's transform: its global is left as the push
  // computed it.
  EXPECT_EQ(ReadU32(ReadU32(a + 36)), 0xA0A0u);
}

// A node's global word comes from the level data: one the snapshot's replay cut to 0, or one
// naming memory the game never committed, takes no transform, and the walk resets the node's
// object and goes on.
TEST_F(TreeWalksTest, ANodeWhoseGlobalNamesNoTransformTakesNoneAndTheWalkGoesOn) {
  // The first value is a null word and the second a nonzero address in uncommitted memory, so a
  // plain test against 0 would not be enough.
  for (const uint32_t global : {0u, 0x00100000u}) {
    names_.clear();
    const uint32_t root = AddNode("root", 1);
    const uint32_t a = AddNode("a", 2);
    const uint32_t b = AddNode("b", 2);
    Children(root, {a, b});
    PlantU32(a + 36, global);
    kResetObjectsInTree(1, vdk::GuestPtr<scene::SceneNode>(root));
    const std::vector<std::string> calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "reset(a.obj,1)"), 1) << global;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "reset(b.obj,1)"), 1) << global;
    // The bad word is left as it was, and the sibling after it still gets its transform.
    EXPECT_EQ(ReadU32(a + 36), global);
    EXPECT_EQ(ReadBytes(ReadU32(b + 36), 84), ReadBytes(kTop, 84)) << global;
  }
}

TEST_F(TreeWalksTest, OwnerlessNodesAndBadModesAreReportedAndTheWalkGoesOn) {
  const uint32_t root = AddNode("root", 1);
  const uint32_t zero = AddNode("zero", 0);
  // This node has no owner either, but its kind is not 0, so it is passed over without a report.
  const uint32_t group = AddNode("group", 0x100);
  const uint32_t a = AddNode("a", 2, 0, 0, true);
  Children(root, {zero, group, a});
  kResetObjectsInTree(2, vdk::GuestPtr<scene::SceneNode>(root));
  std::vector<ErrorEvent> errors = TakeErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, 10);  // only the kind-0 node without an owner
  EXPECT_EQ(errors[0].fatal_below, 48);
  // Drops the calls of the first walk, so that the comparisons in the loop start from an empty
  // log.
  Take();
  // 0 and 6 are the values just outside the valid modes 1 to 5. Neither reset nor apply runs for
  // them, yet the pushes stay balanced and the motion pass still receives the bad mode.
  for (uint32_t mode : {0u, 6u}) {
    kResetObjectsInTree(mode, vdk::GuestPtr<scene::SceneNode>(a));
    errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, 11);
    EXPECT_EQ(Take(), (std::vector<std::string>{"push(a)", "pop", "push(a)", "pop",
                                                "motion(a.obj," + std::to_string(mode) + ")"}));
  }
}

TEST_F(TreeWalksTest, TheRootTreeStepsInTheirOrder) {
  const uint32_t world = AddNode("world", 1);
  const uint32_t inactive = AddNode("inactive", 1);
  const uint32_t loading = AddNode("loading", 1);
  PlantU32(kWorldRoot, world);
  PlantU32(kInactiveRoot, inactive);
  PlantU32(kLoadingRoot, loading);
  // The roots are structural and childless, so one walk shows up as one push and pop pair. Mode 1
  // walks a single tree: the world, or the loading tree instead while the loading flag is set.
  kResetWorldTreesMode1();
  EXPECT_EQ(Take(), (std::vector<std::string>{"resetstack", "push(world)", "pop", "templates(1)"}));
  loading_ = 1;
  kResetWorldTreesMode1();
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"resetstack", "push(loading)", "pop", "templates(1)"}));
  // The loading flag is still 1 here, and the world is walked all the same: the flag matters to
  // mode 1 only. Mode 2 is also the one that ends with the animation layer.
  kResetWorldTreesMode2();
  EXPECT_EQ(Take(), (std::vector<std::string>{"resetstack", "push(world)", "pop", "push(inactive)",
                                              "pop", "templates(2)", "animationlayer"}));
  kResetWorldTreesMode3();
  EXPECT_EQ(Take(), (std::vector<std::string>{"resetstack", "push(world)", "pop", "push(inactive)",
                                              "pop", "templates(3)"}));
  // The level-loaded event is the same sequence run with mode 4.
  kSendLevelLoadedEvent();
  EXPECT_EQ(Take(), (std::vector<std::string>{"resetstack", "push(world)", "pop", "push(inactive)",
                                              "pop", "templates(4)"}));
  PlantU32(kInactiveRoot, 0);  // no tree there: nothing walked
  // The broadcast alone neither resets the stack nor touches the templates; the steps above add
  // those around it.
  kBroadcastToRootTrees(4);
  EXPECT_EQ(Take(), (std::vector<std::string>{"push(world)", "pop"}));
}

TEST_F(TreeWalksTest, TearDownUnlinksBottomUpAndDestroysWhatDoesNotSurvive) {
  const uint32_t root = AddNode("root", 1);
  const uint32_t a = AddNode("a", 2);
  const uint32_t kept = AddNode("kept", 2, 0, 0x10);
  const uint32_t p = AddNode("p", 2);
  const uint32_t a1 = AddNode("a1", 2);
  const uint32_t a2 = AddNode("a2", 1);
  Children(root, {a, kept, p});
  Children(a, {a1, a2});
  // Takes the object's address from the node's owner word, the value the persistence double
  // compares.
  persistent_ = ReadU32(p + 4);
  kTearDownTree(vdk::GuestPtr<scene::SceneNode>(root));
  // Children go before their parent and the root goes last. Each node is unlinked, but only a1 and
  // a are destroyed: a2 has no object, kept carries the 0x10 flag, and p is persistent and gets an
  // apply pass in mode 1 instead.
  EXPECT_EQ(Take(), (std::vector<std::string>{"unlink(a1)", "destroy(a1)", "unlink(a2)",
                                              "unlink(a)", "destroy(a)", "unlink(kept)",
                                              "unlink(p)", "apply(p.obj,1)", "unlink(root)"}));
}

TEST_F(TreeWalksTest, NoRootTearsDownNothing) {
  const uint32_t root = AddNode("root", 1);
  Children(root, {AddNode("a", 2)});
  // A tree exists but the start is 0, so an empty log shows that neither teardown falls back to
  // some other root.
  kTearDownTree(vdk::GuestPtr<scene::SceneNode>(0));
  kTearDownLevelTree(vdk::GuestPtr<scene::SceneNode>(0));
  EXPECT_TRUE(Take().empty());
}

// The level teardown: model index 7 is the fixed named model (descriptor +0x00), node byte +0x7E
// marks a node the teardown leaves alone unless it is structural (kind 1).
class LevelTeardownTest : public TreeWalksTest {
 protected:
  void SetUp() override {
    TreeWalksTest::SetUp();
    // Answering 7 makes a node count as the named model exactly when Model() gave it index 7.
    RegisterDouble<int32_t(uint32_t)>(0x8212F5F8, [this](uint32_t name) {
      EXPECT_EQ(ReadString(name, 64), "");  // the program's own (empty) name text
      return 7;
    });
    RegisterDouble<void(uint32_t)>(0x8211F720,
                                   [this](uint32_t n) { Log("release(" + Name(n) + ")"); });
  }
  uint32_t Model(const std::string& name, int32_t model, uint8_t flags = 0) {
    const uint32_t node = AddNode(name, 2, 0, flags);
    // Follows node to object to descriptor and writes the model index into the descriptor's first
    // word.
    PlantU32(ReadU32(ReadU32(node + 4) + 4), static_cast<uint32_t>(model));
    return node;
  }
};

TEST_F(LevelTeardownTest, PersistentAndMarkedSubtreesStayTheRestGoesBottomUp) {
  const uint32_t root = AddNode("root", 1);
  const uint32_t a = Model("a", 7);
  const uint32_t a1 = Model("a1", 3);
  const uint32_t a2 = AddNode("a2", 1);
  const uint32_t p = Model("p", 7);
  const uint32_t p1 = Model("p1", 3);
  const uint32_t marked = Model("marked", 3);
  const uint32_t marked1 = Model("marked1", 3);
  const uint32_t group = AddNode("group", 1);
  const uint32_t g1 = Model("g1", 7, 0x10);
  Children(root, {a, p, marked, group});
  Children(a, {a1, a2});
  Children(p, {p1});
  Children(marked, {marked1});
  Children(group, {g1});
  // The mark shields marked and also its child marked1, which has no mark of its own: the walk
  // does not go below a marked object node.
  PlantU8(marked + 0x7E, 1);
  PlantU8(group + 0x7E, 1);  // structural: walked all the same
  persistent_ = ReadU32(p + 4);
  kTearDownLevelTree(vdk::GuestPtr<scene::SceneNode>(root));
  // The named model's link is released before its children are visited, while unlinking and
  // destroying wait until after them. g1 loses its links but its 0x10 flag saves it from being
  // destroyed. Unlike the plain teardown, this one leaves the structural nodes a2, group and root
  // linked.
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"release(a)", "unlink(a1)", "destroy(a1)", "unlink(a)",
                                      "destroy(a)", "release(g1)", "unlink(g1)"}));
}

TEST_F(LevelTeardownTest, NamedModelLinksOfTheWorldRootsChildren) {
  const uint32_t root = AddNode("root", 1);
  const uint32_t a = Model("a", 7);
  const uint32_t b = Model("b", 6);
  // A structural child has no object to read a model index from, so the scan has to step over it
  // and still reach d.
  const uint32_t c = AddNode("c", 1);
  const uint32_t d = Model("d", 7);
  const uint32_t d1 = Model("d1", 7);  // not a direct child
  Children(root, {a, b, c, d});
  Children(d, {d1});
  PlantU32(kWorldRoot, root);
  kReleaseNamedModelLinks();
  EXPECT_EQ(Take(), (std::vector<std::string>{"release(a)", "release(d)"}));
  PlantU32(kWorldRoot, 0);
  kReleaseNamedModelLinks();
  EXPECT_TRUE(Take().empty());
}

// Trees whose links loop or run deeper than any real tree, as a broken level or a script's links
// leave them: every walk ends, without overflowing the host stack, with one line saying it was
// cut short; no object is reset or destroyed twice, and a reset pops every level it pushed.
class TreeWalkLoopsTest : public LevelTeardownTest {
 public:
  // This part is public because the shape builders receive the fixture by reference, and the class
  // a test body belongs to may not reach protected members of its base that way.
  static constexpr uint32_t kArena = 0x60000000;
  static constexpr uint32_t kChainLength = 100000;

  // A chain of kChainLength structural nodes in the arena, each the first child of the one
  // before, sharing one global; the last node's first child is loop_to (0: none).
  uint32_t Chain(uint32_t loop_to) {
    // One shared transform spares the chain 100,000 allocations of 84 bytes.
    const uint32_t global = Allocate(84);
    for (uint32_t i = 0; i < kChainLength; ++i) {
      const uint32_t node = kArena + 128 * i;
      PlantU32(node + 0, 1);
      PlantU32(node + 36, global);
      // A node's successor lies 128 bytes further on and is stored as its first child, so the
      // chain grows in depth and not in width.
      PlantU32(node + 8, i + 1 < kChainLength ? node + 128 : loop_to);
    }
    return kArena;
  }
  using GuestTest::PlantU32;
  using TreeWalksTest::AddNode;
  using TreeWalksTest::Children;
  using TreeWalksTest::Take;

 protected:
  void SetUp() override {
    LevelTeardownTest::SetUp();
    // Chain() writes straight to these addresses without allocating, so the whole range of
    // 12,800,000 bytes must be committed first.
    Commit(kArena, 128 * kChainLength);
  }
};

TEST_F(TreeWalkLoopsTest, EveryWalkOverALoopingShapeEndsWithOneLogLine) {
  struct Shape {
    const char* name;
    std::function<uint32_t(TreeWalkLoopsTest&)> build;  // the walks' start
  };
  // The shapes loop through child links, loop through sibling links, or are only too deep. The
  // chain that ends in 0 has no loop at all, so remembering visited nodes would not cut it short;
  // a bound on depth or steps has to.
  const Shape shapes[] = {
      {"a node that is its own child",
       [](TreeWalkLoopsTest& t) {
         const uint32_t a = t.AddNode("a", 1);
         t.Children(a, {a});
         return a;
       }},
      {"two nodes each the other's child",
       [](TreeWalkLoopsTest& t) {
         const uint32_t a = t.AddNode("a", 1), b = t.AddNode("b", 1);
         t.Children(a, {b});
         t.Children(b, {a});
         return a;
       }},
      {"a grandchild's child loops back below the root",
       [](TreeWalkLoopsTest& t) {
         const uint32_t root = t.AddNode("root", 1), a = t.AddNode("a", 2), b = t.AddNode("b", 1),
                        c = t.AddNode("c", 2);
         // a and c own objects, so going round this loop a second time would show up as a repeated
         // reset or destroy.
         t.Children(root, {a});
         t.Children(a, {b});
         t.Children(b, {c});
         t.Children(c, {a});
         return root;
       }},
      {"a chain of 100,000 nodes", [](TreeWalkLoopsTest& t) { return t.Chain(0); }},
      {"a chain of 100,000 nodes whose last child is the first",
       [](TreeWalkLoopsTest& t) { return t.Chain(kArena); }},
      {"a child that is its own next sibling",
       [](TreeWalkLoopsTest& t) {
         const uint32_t root = t.AddNode("root", 1), a = t.AddNode("a", 1);
         t.Children(root, {a});
         // Planted after Children(), which has just set this sibling word to 0.
         t.PlantU32(a + 20, a);
         return root;
       }},
      {"the last child's next is the first",
       [](TreeWalkLoopsTest& t) {
         const uint32_t root = t.AddNode("root", 1), a = t.AddNode("a", 1), b = t.AddNode("b", 1),
                        c = t.AddNode("c", 1);
         t.Children(root, {a, b, c});
         // The loop lies among the siblings, so a limit on depth alone would never end this walk.
         t.PlantU32(c + 20, a);
         return root;
       }},
  };
  struct Walk {
    const char* name;
    std::function<void(uint32_t)> run;
  };
  using Node = vdk::GuestPtr<scene::SceneNode>;
  const Walk walks[] = {
      {"ResetObjectsInTree", [](uint32_t n) { kResetObjectsInTree(2, Node(n)); }},
      {"TearDownTree", [](uint32_t n) { kTearDownTree(Node(n)); }},
      {"TearDownLevelTree", [](uint32_t n) { kTearDownLevelTree(Node(n)); }},
  };
  for (const Shape& shape : shapes) {
    for (const Walk& walk : walks) {
      SCOPED_TRACE(std::string(shape.name) + ", " + walk.name);
      // The shape is built anew for each walk, because unlinking in a teardown changes the sibling
      // words the next walk would need.
      const uint32_t start = shape.build(*this);
      Take();
      // A fresh capture for each walk keeps the line count from including the walk before it.
      tavo::test::LogCapture log;
      walk.run(start);
      int lines = 0;
      for (const std::string& line : log.Lines())
        if (line.find(walk.name) != std::string::npos &&
            line.find("cut short") != std::string::npos)
          ++lines;
      // Exactly one: no line would hide the cut, and a line for each repeated node would flood the
      // log.
      EXPECT_EQ(lines, 1);
      size_t pushes = 0, pops = 0;
      std::set<std::string> objects;
      for (const std::string& call : Take()) {
        pushes += call.starts_with("push(");
        pops += call == "pop";
        if (call.starts_with("reset(") || call.starts_with("destroy(")) {
          // The logged text contains the object's name, so a failed insert means the same object
          // was handled twice within this walk.
          EXPECT_TRUE(objects.insert(call).second) << call << " twice";
        }
      }
      // The teardowns push nothing, so for them this compares 0 with 0; it is the reset walk that
      // could leave levels behind when it is cut short.
      EXPECT_EQ(pushes, pops) << "every level the walk pushed is popped";
    }
  }
}

class LinkedObjectsTest : public TreeWalksTest {
 protected:
  // An object whose descriptor lists the objects (count words: the list's count, which may say
  // more than there are entries).
  uint32_t Linking(const std::string& name, std::vector<uint32_t> linked, uint32_t count) {
    const uint32_t object = Allocate(44), descriptor = Allocate(100);
    PlantU32(object + 4, descriptor);
    names_.push_back({name, object});
    uint32_t next = 0;
    // Builds the list from its last entry to its first, so that next is already known and ends up
    // as the head. Testing before the decrement keeps the unsigned index from wrapping when the
    // list is empty.
    for (size_t i = linked.size(); i-- > 0;) {
      const uint32_t entry = Allocate(8);
      PlantU32(entry + 0, linked[i]);
      PlantU32(entry + 4, next);
      next = entry;
    }
    PlantU32(descriptor + 0x3C, next);
    PlantU32(descriptor + 0x44, count);
    return object;
  }
  uint32_t Plain(const std::string& name) { return Linking(name, {}, 0); }
  // The first argument is the same filler in each call; the expected results depend on a and b
  // alone.
  void Reset(uint32_t a, uint32_t b) { kResetUnsharedLinkedObjects(0xDEAD, a, b); }
};

TEST_F(LinkedObjectsTest, OnlyWhatBNeitherIsNorLinksIsReset) {
  RegisterDouble<void(uint32_t)>(0x82127468,
                                 [this](uint32_t o) { Log("linked(" + Name(o) + ")"); });
  const uint32_t x = Plain("x"), y = Plain("y"), z = Plain("z");
  const uint32_t b = Linking("b", {y}, 1);
  // y is dropped because b links it and b because it is the second object itself. x and z are
  // left, in list order, and a follows after its links.
  const uint32_t a = Linking("a", {x, y, b, z}, 4);
  Reset(a, b);
  EXPECT_EQ(Take(), (std::vector<std::string>{"linked(x)", "linked(z)", "linked(a)"}));
  // With b2 as the second object, y and b are no longer shared and are reset too.
  const uint32_t b2 = Linking("b2", {a}, 1);  // B links A: A itself is left alone
  Reset(a, b2);
  EXPECT_EQ(Take(), (std::vector<std::string>{"linked(x)", "linked(y)", "linked(b)", "linked(z)"}));
}

TEST_F(LinkedObjectsTest, TheLinkListsAt3CAreReadNotTheNeighbourCellsAt30) {
  RegisterDouble<void(uint32_t)>(0x82127468,
                                 [this](uint32_t o) { Log("linked(" + Name(o) + ")"); });
  const uint32_t x = Plain("x"), y = Plain("y");
  const uint32_t a = Linking("a", {x}, 1);
  const uint32_t b = Plain("b");
  // Neighbour cells (+0x30 first, +0x38 count) of both records name other objects: unread.
  for (const uint32_t record : {a, b}) {
    const uint32_t cell = Allocate(8);
    // The cells are crossed on purpose: reading a's would reset y as well, and reading b's would
    // make x look shared and skip it.
    PlantU32(cell + 0, record == a ? y : x);
    PlantU32(cell + 4, 0);
    PlantU32(ReadU32(record + 4) + 0x30, cell);
    PlantU32(ReadU32(record + 4) + 0x38, 1);
  }
  Reset(a, b);
  EXPECT_EQ(Take(), (std::vector<std::string>{"linked(x)", "linked(a)"}));
}

TEST_F(LinkedObjectsTest, ACountPastTheEntriesStopsAtTheEndOfTheList) {
  RegisterDouble<void(uint32_t)>(0x82127468,
                                 [this](uint32_t o) { Log("linked(" + Name(o) + ")"); });
  const uint32_t x = Plain("x");
  // An empty list with a count of 9: the walk must stop at the null link before it trusts the
  // count.
  const uint32_t b = Linking("b", {}, 9);
  const uint32_t a = Linking("a", {x}, 1000);
  Reset(a, b);
  EXPECT_EQ(Take(), (std::vector<std::string>{"linked(x)", "linked(a)"}));
  // Here the count is smaller than the list, so only the first of the two entries is visited and x
  // is logged once.
  const uint32_t c = Linking("c", {x, x}, 1);  // the count bounds the walk too
  // A second object of 0 shares nothing, so both the linked object and c itself are reset.
  Reset(c, 0);
  EXPECT_EQ(Take(), (std::vector<std::string>{"linked(x)", "linked(c)"}));
}

}  // namespace
}  // namespace tavo::engine::objects::pool_test
