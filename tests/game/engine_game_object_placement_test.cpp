// Object nodes back under the roots, the flattening of group objects, the parkable counts of the
// first player's sectors, the active-under-root test, the sector commit and the two handlers of
// the image's tables.
#include <climits>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine_game_objects_fixture.h"

namespace {

using namespace tavo::engine::game::test;
namespace game = tavo::engine::game;

// Small node trees and sector lists are built in guest memory, one placement function is run on
// them, and both the recorded guest calls and the resulting links are checked. SetUp plants the
// roots that the cases use as root_ and dormant_. The reparenting record shows the order of the
// moves, while the child lists show where the nodes ended up. Several cases bend a list into a
// loop to check that the walk over it still ends.
class EngineObjectsPlacementTest : public EngineObjectsFixture {
 protected:
  void SetUp() override {
    EngineObjectsFixture::SetUp();
    PlantRoots();
  }
  // The (node, parent, first) of each reparenting, in order.
  std::vector<Order> Reparented() const {
    std::vector<Order> out;
    // Only the low byte of r5 is kept, so whatever the upper bits of the register hold cannot make
    // a comparison fail.
    for (const Call& call : CallsOf(kReparentNode))
      out.push_back({call.R(3), call.R(4), call.R(5) & 0xFF});
    return out;
  }
};

TEST_F(EngineObjectsPlacementTest, AttachGoesFirstForGroupObjects) {
  // The root already has a child, so first and last place can be told apart: the group object
  // lands before it, giving group, other, and the plain one after it, giving group, other, plain.
  const uint32_t other = PlantObjectNode(0x04);
  AppendChild(root_, other);
  const uint32_t parent = PlantNode(0);
  const uint32_t group = PlantObjectNode(0x04, 0, 1);
  const uint32_t plain = PlantObjectNode(0x04, 0, 0);
  AppendChild(parent, group);
  AppendChild(parent, plain);
  game::kAttachObjectNodeToRoot(group);
  game::kAttachObjectNodeToRoot(plain);
  EXPECT_EQ(Reparented(), (std::vector<Order>{{group, root_, 1}, {plain, root_, 0}}));
  EXPECT_EQ(ChildrenOf(root_), (Order{group, other, plain}));
}

// root: N (not an object), G (group) > g1, gn (not an object), g2; H (group) > h1; A (not a
// group); K (group after A) > k1.
TEST_F(EngineObjectsPlacementTest, FlattenMovesFrontGroupMembersToTheEnd) {
  // The walk passes over n, which is not an object, takes the members of g and h, and stops at a,
  // so k keeps k1. Moved members go to the end of the root, behind a, where this walk no longer
  // reaches them. g1 is a group itself but still moves as a last child, and gn stays because it is
  // not an object. h carries group value 2, so a value other than 1 marks a group too.
  const uint32_t n = PlantNode(4);
  const uint32_t g = PlantObjectNode(0x04, 0, 1);
  const uint32_t g1 = PlantObjectNode(0x04, 0, 1);
  const uint32_t gn = PlantNode(4);
  const uint32_t g2 = PlantObjectNode(0x04);
  const uint32_t h = PlantObjectNode(0x04, 0, 2);
  const uint32_t h1 = PlantObjectNode(0x04);
  const uint32_t a = PlantObjectNode(0x04);
  const uint32_t k = PlantObjectNode(0x04, 0, 1);
  const uint32_t k1 = PlantObjectNode(0x04);
  for (const uint32_t child : {n, g, h, a, k}) AppendChild(root_, child);
  for (const uint32_t child : {g1, gn, g2}) AppendChild(g, child);
  AppendChild(h, h1);
  AppendChild(k, k1);
  game::kFlattenGroupChildren(root_);
  EXPECT_EQ(Reparented(), (std::vector<Order>{{g1, root_, 0}, {g2, root_, 0}, {h1, root_, 0}}));
  EXPECT_EQ(ChildrenOf(root_), (Order{n, g, h, a, k, g1, g2, h1}));
  EXPECT_EQ(ChildrenOf(g), (Order{gn}));
  EXPECT_EQ(ChildrenOf(k), (Order{k1}));
}

TEST_F(EngineObjectsPlacementTest, FlattenLeavesARootWhoseFirstObjectIsNotAGroup) {
  const uint32_t a = PlantObjectNode(0x04);
  const uint32_t g = PlantObjectNode(0x04, 0, 1);
  const uint32_t g1 = PlantObjectNode(0x04);
  AppendChild(root_, a);
  AppendChild(root_, g);
  AppendChild(g, g1);
  game::kFlattenGroupChildren(root_);
  EXPECT_TRUE(Reparented().empty());

  // An object child without a descriptor ends the walk as well.
  const uint32_t other = PlantNode(0);
  const uint32_t bare = PlantObjectNode(0x04);
  // Object +4 is the link to the descriptor. With it zeroed, the walk stops at this child and
  // never gets to the group g behind it, so g1 is not moved.
  PlantU32(ObjectOf(bare) + 4, 0);
  AppendChild(other, bare);
  AppendChild(other, g);
  game::kFlattenGroupChildren(other);
  EXPECT_TRUE(Reparented().empty());
}

TEST_F(EngineObjectsPlacementTest, ResetMovesPlayerChildrenThenFlattensBothRoots) {
  // The order of the two phases matters. First the player's object children go to the root, p1 to
  // the front because it is a group and p2 to the end, which gives p1, player, p2. Only then does
  // the flattening find p1 in front and move its member; run first, it would stop at player and
  // leave p1_member where it is. The dormant root is flattened last.
  const uint32_t player = PlantObjectNode(0x04);
  AppendChild(root_, player);
  const uint32_t p1 = PlantObjectNode(0x04, 0, 1);
  const uint32_t p2 = PlantObjectNode(0x04, 0, 0);
  const uint32_t pn = PlantNode(4);
  for (const uint32_t child : {p1, p2, pn}) AppendChild(player, child);
  const uint32_t p1_member = PlantObjectNode(0x04);
  AppendChild(p1, p1_member);
  const uint32_t d = PlantObjectNode(0x00, 0, 1);
  const uint32_t d1 = PlantObjectNode(0x00);
  AppendChild(dormant_, d);
  AppendChild(d, d1);
  PlantPlayers({player});
  game::kResetObjectPlacement();
  EXPECT_EQ(Reparented(), (std::vector<Order>{{p1, root_, 1},
                                              {p2, root_, 0},
                                              {p1_member, root_, 0},
                                              {d1, dormant_, 0}}));
  EXPECT_EQ(ChildrenOf(root_), (Order{p1, player, p2, p1_member}));
  EXPECT_EQ(ChildrenOf(player), (Order{pn}));
  EXPECT_EQ(ChildrenOf(dormant_), (Order{d, d1}));
}

TEST_F(EngineObjectsPlacementTest, ResetWithoutPlayerOnlyFlattens) {
  const uint32_t g = PlantObjectNode(0x04, 0, 1);
  const uint32_t g1 = PlantObjectNode(0x04);
  AppendChild(root_, g);
  AppendChild(g, g1);
  game::kResetObjectPlacement();
  EXPECT_EQ(Reparented(), (std::vector<Order>{{g1, root_, 0}}));
}

TEST_F(EngineObjectsPlacementTest, CountParkableObjectsOfASector) {
  // Bit 0x02 of the flags decides: 0x02 and 0x86 (0x80, 0x04 and 0x02 together) count, 0x04 does
  // not. bare has the bit but no descriptor link, so it is left out and the total is 2.
  const uint32_t parked = PlantObjectNode(0x02);
  const uint32_t awake = PlantObjectNode(0x04);
  const uint32_t both = PlantObjectNode(0x86);
  const uint32_t bare = PlantObjectNode(0x02);
  PlantU32(ObjectOf(bare) + 4, 0);
  EXPECT_EQ(game::kCountParkableObjects(PlantSector({parked, awake, both, bare})), 2u);
  EXPECT_EQ(game::kCountParkableObjects(PlantSector({})), 0u);
  const uint32_t empty = Alloc(8);  // no content record
  EXPECT_EQ(game::kCountParkableObjects(empty), 0u);

  const uint32_t looping = PlantSector({parked});
  // Sector +4 leads to the content record, whose first word is the first list cell; cell +4 is the
  // link to the next one. Pointing the cell at itself makes an endless list, and the object in it
  // must still count once.
  const uint32_t cell = ReadU32(ReadU32(looping + 4));
  PlantU32(cell + 4, cell);
  EXPECT_EQ(game::kCountParkableObjects(looping), 1u);
}

TEST_F(EngineObjectsPlacementTest, PlayerAreaCountsOwnAndLinkedSectors) {
  const uint32_t o1 = PlantObjectNode(0x02);
  const uint32_t o2 = PlantObjectNode(0x02);
  const uint32_t o3 = PlantObjectNode(0x02);
  const uint32_t asleep = PlantObjectNode(0x04);
  const uint32_t own = PlantSector({o1, o2, asleep});
  const uint32_t linked_a = PlantSector({o2, o3});  // o2 is listed twice: counted twice
  const uint32_t linked_b = PlantSector({asleep});
  const uint32_t linked_c = PlantSector({o3});
  const uint32_t player = PlantObjectNode(0x04);
  PlantSectorCell(player, own);
  PlantPlayers({player});
  struct Case {
    int32_t links;
    uint32_t expected;
  };
  // Links a, b, c; the count decides how many are walked.
  for (const Case c : {Case{3, 2 + 2 + 0 + 1}, Case{2, 4}, Case{1, 4}, Case{0, 2}, Case{-1, 2},
                       Case{7, 5}, Case{INT32_MIN, 2}}) {
    SCOPED_TRACE(c.links);
    PlantLinks(own, {linked_a, linked_b, linked_c}, c.links);
    EXPECT_EQ(game::kCountPlayerAreaObjects(), c.expected);
  }
}

TEST_F(EngineObjectsPlacementTest, PlayerAreaLinkLoopIsWalkedOnce) {
  const uint32_t o1 = PlantObjectNode(0x02);
  const uint32_t own = PlantSector({o1});
  const uint32_t linked = PlantSector({o1});
  const uint32_t player = PlantObjectNode(0x04);
  PlantSectorCell(player, own);
  PlantPlayers({player});
  // A count this large does not stop the walk in practice, so the end has to come from noticing
  // the looped cell. The links hang from the content record at +0x3C. The result 2 is o1 once in
  // each sector.
  PlantLinks(own, {linked}, 0x7FFFFFFF);
  const uint32_t cell = ReadU32(ReadU32(own + 4) + 0x3C);
  PlantU32(cell + 4, cell);
  EXPECT_EQ(game::kCountPlayerAreaObjects(), 2u);
}

TEST_F(EngineObjectsPlacementTest, PlayerAreaWithoutPlayerOrSectorIsZero) {
  EXPECT_EQ(game::kCountPlayerAreaObjects(), 0u);
  const uint32_t player = PlantObjectNode(0x04);
  PlantPlayers({player});
  // The player exists now, but no sector cell was planted for it.
  EXPECT_EQ(game::kCountPlayerAreaObjects(), 0u);
  EXPECT_EQ(game::kCountFlaggedObjects.kAddress, 0x8210EF80u);
}

TEST_F(EngineObjectsPlacementTest, ActiveUnderRootUpToTheGrandchildren) {
  const uint32_t child = PlantObjectNode(0x04);
  const uint32_t grandchild = PlantObjectNode(0x04);
  const uint32_t great = PlantObjectNode(0x04);
  const uint32_t asleep = PlantObjectNode(0x02);
  const uint32_t not_object = PlantNode(3);
  const uint32_t orphan = PlantObjectNode(0x04);
  AppendChild(root_, child);
  AppendChild(child, grandchild);
  AppendChild(grandchild, great);
  AppendChild(root_, asleep);
  AppendChild(root_, not_object);
  // With descriptor byte +0x28 at zero, child is still expected to be active.
  PlantU8(DescOf(child) + 0x28, 0);
  struct Case {
    uint32_t node;
    uint32_t expected;
  };
  // The depth limit is two levels: child and grandchild qualify, great is one level too deep.
  // asleep is directly under the root but lacks bit 0x04, and node 0 must answer 0 as well.
  for (const Case c : {Case{child, 1}, Case{grandchild, 1}, Case{great, 0}, Case{asleep, 0},
                       Case{not_object, 0}, Case{orphan, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.node);
    EXPECT_EQ(game::kIsObjectActiveUnderRoot(c.node), c.expected);
  }
  // Without a global root no node is under it, not even one whose grandparent link is 0.
  PlantU32(kGlobalRootAddress, 0);
  EXPECT_EQ(game::kIsObjectActiveUnderRoot(grandchild), 0u);
  // The parent of below_top is top, whose own parent is 0. That equals the cleared root word, so
  // comparing the links alone would wrongly answer 1.
  const uint32_t top = PlantNode(0);
  const uint32_t below_top = PlantObjectNode(0x04);
  AppendChild(top, below_top);
  EXPECT_EQ(game::kIsObjectActiveUnderRoot(below_top), 0u);
}

TEST_F(EngineObjectsPlacementTest, CommitSectorStatesFollowsTheChangedList) {
  constexpr uint32_t kS1 = 0x82470000, kS2 = 0x82470400;
  RecordCalls(kFirstChangedSector, kS1);
  RegisterRawDouble(kCommitSectorState, [this](vdk::PPCContext& c, uint8_t*) {
    // r3 carries the sector in and the next changed sector out, so the call has to be recorded
    // before r3 is overwritten. Here kS1 leads to kS2, and kS2 returns 0, which ends the list.
    Record(kCommitSectorState, c);
    c.r3.u64 = c.r3.u32 == kS1 ? kS2 : 0;
  });
  game::kCommitSectorStates();
  EXPECT_EQ(CallOrder(), (Order{kFirstChangedSector, kCommitSectorState, kCommitSectorState}));
  EXPECT_EQ(NodesOf(kCommitSectorState), (Order{kS1, kS2}));

  ClearCalls();
  RecordCalls(kFirstChangedSector, 0);
  game::kCommitSectorStates();
  EXPECT_EQ(CallOrder(), (Order{kFirstChangedSector}));
}

TEST_F(EngineObjectsPlacementTest, CommitSectorStatesEndsALoopingList) {
  constexpr uint32_t kS1 = 0x82470000, kS2 = 0x82470400;
  RecordCalls(kFirstChangedSector, kS1);
  RecordCalls(kCommitSectorState, kS1);  // a sector that names itself
  game::kCommitSectorStates();
  EXPECT_EQ(NodesOf(kCommitSectorState), (Order{kS1}));

  ClearCalls();
  // Two sectors that name each other are never their own successor, so the check for a self-named
  // sector does not catch them. A fixed bound of 65536 commits ends this walk.
  uint32_t commits = 0;
  RegisterRawDouble(kCommitSectorState, [&](vdk::PPCContext& c, uint8_t*) {
    ++commits;
    c.r3.u64 = c.r3.u32 == kS1 ? kS2 : kS1;
  });
  game::kCommitSectorStates();
  EXPECT_EQ(commits, 65536u);
}

TEST_F(EngineObjectsPlacementTest, ReleaseObjectLinksReleasesScriptAndDetachesAnimation) {
  const uint32_t node = PlantObjectNode(0x04);
  // Object +0x0C points to a cell that holds the script word, and the release must receive the
  // word in the cell, not the address of the cell. The controller hangs from object +0, and its
  // first word goes to the detach call as r4.
  const uint32_t script_cell = Alloc(4);
  PlantU32(script_cell, 0x82490000);
  PlantU32(ObjectOf(node) + 0x0C, script_cell);
  const uint32_t ctl = Alloc(0x1B4);
  PlantU32(ctl, 0x82491000);
  PlantU32(ObjectOf(node), ctl);
  game::kReleaseObjectLinks(node);
  EXPECT_EQ(CallOrderOf({kScriptRelease, kDetachAnimation}),
            (Order{kScriptRelease, kDetachAnimation}));
  EXPECT_EQ(CallsOf(kScriptRelease)[0].R(3), 0x82490000u);
  EXPECT_EQ(CallsOf(kDetachAnimation)[0].R(3), node);
  EXPECT_EQ(CallsOf(kDetachAnimation)[0].R(4), 0x82491000u);

  ClearCalls();
  // With neither a script cell nor a controller planted, neither handler call may be made.
  const uint32_t bare = PlantObjectNode(0x04);
  game::kReleaseObjectLinks(bare);
  EXPECT_TRUE(CallOrderOf({kScriptRelease, kDetachAnimation}).empty());
}

TEST_F(EngineObjectsPlacementTest, SyncLinkedObjectSectorTakesTheLinkedSector) {
  const uint32_t linked = PlantObjectNode(0x04);
  PlantSectorCell(linked, 0x824A0000);
  const uint32_t node = PlantObjectNode(0x04);
  PlantSectorCell(node, 0x824B0000);
  const uint32_t body = Alloc(600);
  const uint32_t block = Alloc(124);
  // The linked node is found in three steps: object +0x10 to the body record, its first word to
  // the block, and block +0x68 to the node.
  PlantU32(ObjectOf(node) + 0x10, body);
  PlantU32(body, block);  // the body record's first word
  PlantU32(block + 0x68, linked);
  game::kSyncLinkedObjectSector(node);
  // The node's own sector 0x824B0000 is replaced by the linked one's. Both nodes are then filed in
  // that sector, the node before the linked one.
  EXPECT_EQ(SectorCellWord(node), 0x824A0000u);
  const auto filed = CallsOf(kFileInSector);
  ASSERT_EQ(filed.size(), 2u);
  EXPECT_EQ(filed[0].R(3), 0x824A0000u);
  EXPECT_EQ(filed[0].R(4), node);
  EXPECT_EQ(filed[1].R(3), 0x824A0000u);
  EXPECT_EQ(filed[1].R(4), linked);
}

}  // namespace
