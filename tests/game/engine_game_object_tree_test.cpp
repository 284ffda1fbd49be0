// The object walks of a frame over planted trees: which objects update and in what order, their
// stamps, the out-of-range bits and the transform stack's pushes and pops.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine_game_objects_fixture.h"

namespace {

using namespace tavo::engine::game::test;
namespace game = tavo::engine::game;

using Events = std::vector<std::string>;

class EngineObjectsTreeTest : public EngineObjectsFixture {
 protected:
  // The objects that updated, in order (the frame step runs once per update).
  Order Updated() const { return NodesOf(kFrameStep); }
};

// root (not an object): A, B (asleep) > B1, G (group) > G1, G2, P (first player) > P1,
// Q > Q1, R (permanent) > R1, N (not an object) > N1, S (stamped this frame).
TEST_F(EngineObjectsTreeTest, UpdateObjectTreeOrderStampsAndStack) {
  const uint32_t root = PlantNode(0);
  const uint32_t a = PlantObjectNode(0x04);
  const uint32_t b = PlantObjectNode(0x00);
  const uint32_t b1 = PlantObjectNode(0x04);
  const uint32_t g = PlantObjectNode(0x00, 0, 1);
  const uint32_t g1 = PlantObjectNode(0x04);
  const uint32_t g2 = PlantObjectNode(0x04);
  const uint32_t p = PlantObjectNode(0x04);
  const uint32_t p1 = PlantObjectNode(0x04);
  const uint32_t q = PlantObjectNode(0x04);
  const uint32_t q1 = PlantObjectNode(0x04);
  const uint32_t r = PlantObjectNode(0x04);
  const uint32_t r1 = PlantObjectNode(0x04);
  const uint32_t n = PlantNode(5);
  const uint32_t n1 = PlantObjectNode(0x04);
  const uint32_t s = PlantObjectNode(0x04);
  SetStamp(s, kFrame);
  for (const uint32_t child : {a, b, g, p, q, r, n, s}) AppendChild(root, child);
  AppendChild(b, b1);
  AppendChild(g, g1);
  AppendChild(g, g2);
  AppendChild(p, p1);
  AppendChild(q, q1);
  AppendChild(r, r1);
  AppendChild(n, n1);
  permanent_nodes.insert(r);
  PlantPlayers({p});
  player_nodes.clear();  // the player object is updated (no sector follow)

  game::kUpdateObjectTree(root, 0, 0x82480000);

  EXPECT_EQ(Updated(), (Order{a, g2, g1, p, p1, q}));
  for (const uint32_t node : {a, g1, g2, p, p1, q}) EXPECT_EQ(StampOf(node), kFrame);
  for (const uint32_t node : {b, b1, g, q1, r, r1, n1}) EXPECT_EQ(StampOf(node), 0u);
  const Events expected{"+root", "+a", "-", "+a",  "-", "+g", "+g2", "-", "+g2", "-", "+g1",
                        "-",     "+g1", "-", "-",  "+p", "-", "+p",  "+p1", "-", "+p1", "-",
                        "-",     "+q",  "-", "+q", "-",  "-"};
  EXPECT_EQ(StackEvents({{root, "root"}, {a, "a"}, {g, "g"}, {g1, "g1"}, {g2, "g2"}, {p, "p"},
                         {p1, "p1"}, {q, "q"}}),
            expected);
  ExpectBalanced();
}

TEST_F(EngineObjectsTreeTest, TimeStopUpdatesOnlyObjectsWithTheFlagAmongOthers) {
  const uint32_t root = PlantNode(0);
  const uint32_t a = PlantObjectNode(0x04, 0x00100001);
  const uint32_t b = PlantObjectNode(0x04, 0x00000001);
  const uint32_t p = PlantObjectNode(0x04);
  const uint32_t p1 = PlantObjectNode(0x04, 0x00100000);
  for (const uint32_t child : {a, b, p}) AppendChild(root, child);
  AppendChild(p, p1);
  PlantPlayers({p});
  player_nodes.clear();
  PlantU8(kTimeStopAddress, 1);
  game::kUpdateObjectTree(root, 0, 0);
  EXPECT_EQ(Updated(), (Order{a, p1}));
  EXPECT_EQ(StampOf(b), 0u);
  EXPECT_EQ(StampOf(p), 0u);
  ExpectBalanced();
}

TEST_F(EngineObjectsTreeTest, AnchorIsClearedOthersComputed) {
  const uint32_t root = PlantNode(0);
  const uint32_t anchor = PlantObjectNode(0x84, 0x00040000, 0, 0, 0, 0);
  const uint32_t far = PlantObjectNode(0x04, 0x00080000, 0, 900.0f, 0, 0);
  const uint32_t plain = PlantObjectNode(0x04, 0x00000000, 0, 900.0f, 0, 0);
  const uint32_t player = PlantObjectNode(0x04, 0, 0, 0, 0, 0);
  for (const uint32_t child : {anchor, far, plain}) AppendChild(root, child);
  PlantPlayers({player});
  player_nodes.clear();
  game::kUpdateObjectTree(root, anchor, 0);
  EXPECT_EQ(FlagsOf(anchor), 0x04);  // cleared although out of every player's range
  EXPECT_EQ(FlagsOf(far), 0x84);     // computed: out of range
  EXPECT_EQ(FlagsOf(plain), 0x04);   // not maintained
  EXPECT_EQ(Updated(), (Order{anchor, far, plain}));
}

TEST_F(EngineObjectsTreeTest, ObjectRootWithoutDescriptorPushesNothing) {
  const uint32_t node = PlantObjectNode(0x04);
  PlantU32(ObjectOf(node) + 4, 0);
  game::kUpdateObjectTree(node, 0, 0);
  EXPECT_TRUE(CallsOf(kPushNodeTransform).empty());
  EXPECT_TRUE(Updated().empty());
}

TEST_F(EngineObjectsTreeTest, LoopingSiblingsAndChildrenEnd) {
  const uint32_t root = PlantNode(0);
  const uint32_t a = PlantObjectNode(0x04, 0, 1);  // a group whose child list loops
  const uint32_t a1 = PlantObjectNode(0x04);
  AppendChild(root, a);
  AppendChild(a, a1);
  PlantU32(a1 + 0x18, a1);      // a1 is its own previous sibling
  PlantU32(root + 0x08, a);
  PlantU32(a + 0x14, a);        // a is its own next sibling
  game::kUpdateObjectTree(root, 0, 0);
  EXPECT_EQ(Updated(), (Order{a1}));
  ExpectBalanced();

  // A group that is its own child: the walk ends at its depth bound.
  ClearCalls();
  const uint32_t g = PlantObjectNode(0x04, 0, 1);
  PlantU32(g + 0x08, g);
  PlantU32(g + 0x0C, g);
  game::kUpdateObjectTree(g, 0, 0);
  EXPECT_TRUE(Updated().empty());
  ExpectBalanced();
}

// ---- The preparation of the group objects ---------------------------------------------------

// root: N (not an object), G1 (group), Z (asleep group), G2 (group, stamped), G3 (group, the
// anchor), A (awake, not a group), G4 (group after A).
TEST_F(EngineObjectsTreeTest, PrepareUpdatesFrontGroupsUntilTheFirstAwakeObject) {
  const uint32_t root = PlantNode(0);
  const uint32_t n = PlantNode(3);
  const uint32_t g1 = PlantObjectNode(0x04, 0x00040000, 1, 500.0f, 0, 0);
  const uint32_t z = PlantObjectNode(0x00, 0, 1);
  const uint32_t g2 = PlantObjectNode(0x04, 0, 1);
  SetStamp(g2, kFrame);
  const uint32_t g3 = PlantObjectNode(0x84, 0x00040000, 1, 500.0f, 0, 0);
  const uint32_t a = PlantObjectNode(0x04);
  const uint32_t g4 = PlantObjectNode(0x04, 0, 1);
  for (const uint32_t child : {n, g1, z, g2, g3, a, g4}) AppendChild(root, child);
  const uint32_t g3_child = PlantObjectNode(0x04);
  AppendChild(g3, g3_child);
  const uint32_t player = PlantObjectNode(0x04);
  PlantPlayers({player});
  player_nodes.clear();
  // View slot 0's object: object +0x10 is its body record, whose +4 block names the anchor at
  // +0x68.
  const uint32_t view_object = PlantObjectNode(0x04);
  const uint32_t body = Alloc(600);
  const uint32_t block = Alloc(124);
  PlantU32(ObjectOf(view_object) + 0x10, body);
  PlantU32(body + 4, block);
  PlantU32(block + 0x68, g3);
  view_slot0_object = view_object;

  game::kPrepareObjectTree(root);

  EXPECT_EQ(Updated(), (Order{g1, g3}));
  EXPECT_EQ(FlagsOf(g1), 0x84);  // computed
  EXPECT_EQ(FlagsOf(g3), 0x04);  // the anchor
  EXPECT_EQ(StampOf(a), 0u);
  EXPECT_EQ(StampOf(g4), 0u);
  EXPECT_EQ(StampOf(g3_child), 0u);
  EXPECT_EQ(StackEvents({{root, "root"}, {g1, "g1"}, {g3, "g3"}}),
            (Events{"+root", "+g1", "-", "+g3", "-", "-"}));
  EXPECT_EQ(NodesOf(kGetLinkedNodeWord), (Order{block}));
  ExpectBalanced();
}

TEST_F(EngineObjectsTreeTest, PrepareDuringTimeStopTakesOnlyTheExactFlagWord) {
  const uint32_t root = PlantNode(0);
  const uint32_t exact = PlantObjectNode(0x04, 0x00100000, 1);
  const uint32_t among = PlantObjectNode(0x04, 0x00100001, 1);
  const uint32_t other = PlantObjectNode(0x04, 0x00100000, 2);
  for (const uint32_t child : {exact, among, other}) AppendChild(root, child);
  PlantU8(kTimeStopAddress, 1);
  game::kPrepareObjectTree(root);
  EXPECT_EQ(Updated(), (Order{exact, other}));
  ExpectBalanced();
}

TEST_F(EngineObjectsTreeTest, PrepareWithoutViewSlotObjectHasNoAnchor) {
  const uint32_t root = PlantNode(0);
  const uint32_t g = PlantObjectNode(0x84, 0x00040000, 1, 500.0f, 0, 0);
  AppendChild(root, g);
  game::kPrepareObjectTree(root);
  EXPECT_EQ(Updated(), (Order{g}));
  EXPECT_EQ(FlagsOf(g), 0x84);  // no player: out of range
  EXPECT_TRUE(CallsOf(kGetLinkedNodeWord).empty());
}

// ---- The subtree walk -------------------------------------------------------------------------

// X (parkable) > Y (not parkable) > Y1 (parkable); X > N (not an object) > N1 (parkable,
// stamped) and N2 (parkable).
TEST_F(EngineObjectsTreeTest, SubtreeUpdatesParkableObjectsAtEveryDepth) {
  const uint32_t x = PlantObjectNode(0x02);
  const uint32_t y = PlantObjectNode(0x04);
  const uint32_t y1 = PlantObjectNode(0x02);
  const uint32_t n = PlantNode(7);
  const uint32_t n1 = PlantObjectNode(0x02);
  const uint32_t n2 = PlantObjectNode(0x02);
  SetStamp(n1, kFrame);
  AppendChild(x, y);
  AppendChild(y, y1);
  AppendChild(x, n);
  AppendChild(n, n1);
  AppendChild(n, n2);
  game::kUpdateObjectSubtree(x, 0);
  EXPECT_EQ(Updated(), (Order{x, y1, n2}));
  EXPECT_EQ(StampOf(y), 0u);
  EXPECT_EQ(StackEvents({{x, "x"}, {y, "y"}, {y1, "y1"}, {n, "n"}, {n1, "n1"}, {n2, "n2"}}),
            (Events{"+x", "-", "+x", "+y", "-", "+y", "+y1", "-", "+y1", "-", "-", "+n", "+n1",
                    "-", "+n1", "-", "+n2", "-", "+n2", "-", "-", "-"}));
  ExpectBalanced();
}

TEST_F(EngineObjectsTreeTest, SubtreeDuringTimeStopSkipsObjectsWithoutTheFlag) {
  const uint32_t x = PlantObjectNode(0x02, 0x00000001);
  const uint32_t x1 = PlantObjectNode(0x02, 0x00100001);
  AppendChild(x, x1);
  PlantU8(kTimeStopAddress, 1);
  game::kUpdateObjectSubtree(x, 1);
  EXPECT_EQ(Updated(), (Order{x1}));
  EXPECT_EQ(StackEvents({{x, "x"}, {x1, "x1"}}), (Events{"+x", "+x1", "-", "+x1", "-", "-"}));
  ExpectBalanced();
}

TEST_F(EngineObjectsTreeTest, SubtreeMaintainsTheRangeBitWithoutAnchor) {
  const uint32_t x = PlantObjectNode(0x82, 0x00400000, 0, 0, 0, 0);
  const uint32_t player = PlantObjectNode(0x04, 0, 0, 1.0f, 0, 0);
  SetRange(x, 2);
  PlantPlayers({player});
  player_nodes.clear();
  game::kUpdateObjectSubtree(x, 0);
  EXPECT_EQ(FlagsOf(x), 0x02);
  EXPECT_EQ(Updated(), (Order{x}));
}

}  // namespace
