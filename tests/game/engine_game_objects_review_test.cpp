// The object update, the object walks and the placement fed hostile level data: planted cycles
// (a node its own child, sibling or parent; child lists looping in two), player chains longer
// than four records, link counts of any sign and size, sectors without records and odd
// addresses. Every case ends, keeps the transform stack balanced, updates an object at most once
// a frame and leaves the neighbouring fields alone.
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine_game_objects_fixture.h"

namespace {

using namespace tavo::engine::game::test;
namespace game = tavo::engine::game;

class EngineObjectsReviewTest : public EngineObjectsFixture {
 protected:
  // No object took its frame step twice.
  void ExpectEachUpdatedOnce() {
    std::map<uint32_t, int> seen;
    for (const uint32_t node : NodesOf(kFrameStep)) EXPECT_EQ(++seen[node], 1) << node;
  }
};

// ---- Tree walks over planted cycles -----------------------------------------------------------

TEST_F(EngineObjectsReviewTest, WalksEndOnPlantedCycles) {
  struct Case {
    const char* name;
    // Plants the tree and answers the node the walks start from.
    std::function<uint32_t()> plant;
  };
  const Case cases[] = {
      {"group its own last child",
       [&] {
         const uint32_t root = PlantNode(0);
         const uint32_t g = PlantObjectNode(0x04, 0, 1);
         AppendChild(root, g);
         PlantU32(g + 0x08, g);
         PlantU32(g + 0x0C, g);
         return root;
       }},
      {"group children whose previous links loop in two",
       [&] {
         const uint32_t root = PlantNode(0);
         const uint32_t g = PlantObjectNode(0x04, 0, 1);
         const uint32_t a = PlantObjectNode(0x06);
         const uint32_t b = PlantObjectNode(0x06);
         AppendChild(root, g);
         AppendChild(g, a);
         AppendChild(g, b);
         PlantU32(a + 0x18, b);  // a -> b -> a
         return root;
       }},
      {"player object its own first child",
       [&] {
         const uint32_t root = PlantNode(0);
         const uint32_t p = PlantObjectNode(0x06);
         AppendChild(root, p);
         PlantU32(p + 0x08, p);
         PlantPlayers({p});
         player_nodes.clear();
         return root;
       }},
      {"player children whose next links loop in two",
       [&] {
         const uint32_t root = PlantNode(0);
         const uint32_t p = PlantObjectNode(0x06);
         const uint32_t a = PlantObjectNode(0x06);
         const uint32_t b = PlantObjectNode(0x06);
         AppendChild(root, p);
         AppendChild(p, a);
         AppendChild(p, b);
         PlantU32(b + 0x14, a);  // a -> b -> a
         PlantPlayers({p});
         player_nodes.clear();
         return root;
       }},
      {"root children whose next links loop in two, groups and objects",
       [&] {
         const uint32_t root = PlantNode(0);
         const uint32_t g = PlantObjectNode(0x06, 0, 1);
         const uint32_t a = PlantObjectNode(0x06);
         AppendChild(root, g);
         AppendChild(root, a);
         PlantU32(a + 0x14, g);
         return root;
       }},
      {"node its own sibling and parent",
       [&] {
         const uint32_t root = PlantNode(0);
         const uint32_t a = PlantObjectNode(0x06);
         AppendChild(root, a);
         PlantU32(a + 0x14, a);
         PlantU32(a + 0x18, a);
         PlantU32(a + 0x1C, a);
         PlantU32(a + 0x08, a);
         PlantU32(a + 0x0C, a);
         return root;
       }},
      {"non-object nodes looping under each other",
       [&] {
         const uint32_t root = PlantNode(0);
         const uint32_t n = PlantNode(7);
         AppendChild(root, n);
         PlantU32(n + 0x08, root);  // n's child is the root again
         PlantU32(root + 0x14, n);
         return root;
       }},
  };
  using Walk = std::function<void(uint32_t)>;
  const std::pair<const char*, Walk> walks[] = {
      {"UpdateObjectTree", [](uint32_t root) { game::kUpdateObjectTree(root, 0, 0); }},
      {"PrepareObjectTree", [](uint32_t root) { game::kPrepareObjectTree(root); }},
      {"UpdateObjectSubtree", [](uint32_t root) { game::kUpdateObjectSubtree(root, 1); }},
  };
  for (const Case& c : cases) {
    for (const auto& [walk_name, walk] : walks) {
      SCOPED_TRACE(std::string(c.name) + " / " + walk_name);
      ClearCalls();
      depth = 0;
      stack_underflow = false;
      player_nodes.clear();
      PlantU32(kFirstPlayerRecordAddress, 0);
      const uint32_t start = c.plant();
      walk(start);
      ExpectBalanced();
      ExpectEachUpdatedOnce();
    }
  }
}

// ---- The neighbouring fields of what the update writes ----------------------------------------

TEST_F(EngineObjectsReviewTest, UpdateWritesOnlyItsFields) {
  const uint32_t node = PlantObjectNode(0x04, 0, 0);
  const uint32_t desc = DescOf(node);
  PlantU32(desc + 0x10, 0xA5A5A5A5);
  PlantU32(desc + 0x18, 0x5A5A5A5A);
  PlantU8(desc + 0x28, 0);
  PlantU8(desc + 0x2A, 0xC3);
  PlantU8(desc + 0x37, 0);
  const uint32_t ctl = PlantController(node, true, 8);
  PlantU8(ctl + 0x90, 1);
  PlantU32(ctl + 0x190, 1);
  PlantU32(ctl + 0x6C, 0x11111111);
  PlantU32(ctl + 0x74, 0x22222222);
  const uint32_t far_player = PlantObjectNode(0x04, 0, 0, 900, 0, 0);
  PlantPlayers({far_player});
  player_nodes.clear();

  game::kUpdatePlayerRangeFlag(node);
  game::kUpdateObject(node);
  EXPECT_EQ(ReadU32(desc + 0x14), kFrame);
  EXPECT_EQ(ReadU32(desc + 0x10), 0xA5A5A5A5u);
  EXPECT_EQ(ReadU32(desc + 0x18), 0x5A5A5A5Au);
  EXPECT_EQ(ReadU8(desc + 0x28), 0u);
  EXPECT_EQ(ReadU8(desc + 0x29), 0x84u);
  EXPECT_EQ(ReadU8(desc + 0x2A), 0xC3u);
  EXPECT_EQ(ReadFloat(ctl + 0x70), 7.0f);
  EXPECT_EQ(ReadU32(ctl + 0x6C), 0x11111111u);
  EXPECT_EQ(ReadU32(ctl + 0x74), 0x22222222u);
}

// ---- Player chains ---------------------------------------------------------------------------

TEST_F(EngineObjectsReviewTest, PlayerChainsOfAnyShape) {
  const uint32_t node = PlantObjectNode(0x04);
  SetRange(node, 10);
  struct Case {
    const char* name;
    int in_range_at;     // index of the record whose player is within range (-1: none)
    int records;         // length of the chain
    bool null_node_at_0;  // the first record has no current object
    uint8_t expected;
  };
  const Case cases[] = {
      {"in range at the first", 0, 1, false, 0x04},
      {"in range at the fourth", 3, 4, false, 0x04},
      {"in range at the fifth of eight", 4, 8, false, 0x84},
      {"first record without object, second in range", 1, 2, true, 0x04},
      {"eight records, none in range", -1, 8, false, 0x84},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kFirstPlayerRecordAddress, 0);
    std::vector<uint32_t> players;
    for (int k = 0; k < c.records; ++k) {
      const float x = k == c.in_range_at ? 5.0f : 500.0f;
      players.push_back(PlantObjectNode(0x04, 0, 0, x, 0, 0));
    }
    PlantPlayers(players);
    if (c.null_node_at_0) PlantU32(ReadU32(kFirstPlayerRecordAddress) + 4, 0);
    SetFlags(node, 0x04);
    game::kUpdatePlayerRangeFlag(node);
    EXPECT_EQ(FlagsOf(node), c.expected);
  }
  // Two records that name each other, neither in range.
  PlantU32(kFirstPlayerRecordAddress, 0);
  PlantPlayers({PlantObjectNode(0x04, 0, 0, 500, 0, 0), PlantObjectNode(0x04, 0, 0, 600, 0, 0)});
  const uint32_t first = ReadU32(kFirstPlayerRecordAddress);
  PlantU32(ReadU32(first + 8) + 8, first);
  game::kUpdatePlayerRangeFlag(node);
  EXPECT_EQ(FlagsOf(node), 0x84);
  // A player object without a global transform: only its own bits can keep the node in range.
  PlantU32(kFirstPlayerRecordAddress, 0);
  const uint32_t bare = PlantObjectNode(0x04);
  PlantU32(bare + 0x24, 0);
  PlantPlayers({bare});
  game::kUpdatePlayerRangeFlag(node);
  EXPECT_EQ(FlagsOf(node), 0x84);
}

// ---- Sectors -------------------------------------------------------------------------------

class EngineObjectsReviewSectorTest : public EngineObjectsReviewTest {};

// Links a -> b -> a (a loop of two) with one parkable object in each linked sector: the stored
// count decides how many links are walked.
TEST_F(EngineObjectsReviewSectorTest, LinkCountsOverALoopOfTwo) {
  const uint32_t own_object = PlantObjectNode(0x02);
  const uint32_t own = PlantSector({own_object});
  const uint32_t linked_a = PlantSector({PlantObjectNode(0x02)});
  const uint32_t linked_b = PlantSector({PlantObjectNode(0x02)});
  const uint32_t player = PlantObjectNode(0x04);
  PlantSectorCell(player, own);
  PlantPlayers({player});
  const uint32_t content = ReadU32(own + 4);
  const uint32_t cells = PlantCells({linked_a, linked_b});
  PlantU32(ReadU32(cells + 4) + 4, cells);  // b's next is a again
  PlantU32(content + 0x3C, cells);
  struct Case {
    int32_t links;
    uint32_t expected;
  };
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 3}, Case{3, 4}, Case{5, 6}, Case{-1, 1},
                       Case{INT32_MIN, 1}}) {
    SCOPED_TRACE(c.links);
    PlantU32(content + 0x44, static_cast<uint32_t>(c.links));
    EXPECT_EQ(game::kCountPlayerAreaObjects(), c.expected);
  }
  // Huge counts end: the walk is cut well before it would wrap.
  for (const uint32_t links : {0x7FFFFFFFu, 0x10000000u}) {
    SCOPED_TRACE(links);
    PlantU32(content + 0x44, links);
    const uint32_t count = game::kCountPlayerAreaObjects();
    EXPECT_GT(count, 6u);
    EXPECT_LT(count, 1u << 20);
  }
}

TEST_F(EngineObjectsReviewSectorTest, HostileSectors) {
  const uint32_t parked = PlantObjectNode(0x02);
  // Object lists: a loop of two cells, a null item, an item that is no object node, a sector
  // whose content pointer is 0, sectors at odd addresses.
  const uint32_t two_loop = PlantSector({parked, parked});
  const uint32_t first_cell = ReadU32(ReadU32(two_loop + 4));
  PlantU32(ReadU32(first_cell + 4) + 4, first_cell);
  const uint32_t count = game::kCountParkableObjects(two_loop);
  EXPECT_GE(count, 2u);
  EXPECT_LT(count, 1u << 20);

  EXPECT_EQ(game::kCountParkableObjects(PlantSector({0, parked, 0})), 1u);
  EXPECT_EQ(game::kCountParkableObjects(PlantSector({PlantNode(3)})), 0u);
  EXPECT_EQ(game::kCountParkableObjects(0), 0u);
  const uint32_t no_content = Alloc(8);
  EXPECT_EQ(game::kCountParkableObjects(no_content), 0u);

  // The first player's sector without a content record: nothing counted, no link walked.
  const uint32_t player = PlantObjectNode(0x04);
  PlantSectorCell(player, no_content);
  PlantPlayers({player});
  EXPECT_EQ(game::kCountPlayerAreaObjects(), 0u);
  // A sector cell of 0: no sector.
  PlantU32(ObjectOf(player) + 0x20, 0);
  EXPECT_EQ(game::kCountPlayerAreaObjects(), 0u);
}

// ---- Placement over cycles -----------------------------------------------------------------

class EngineObjectsReviewPlacementTest : public EngineObjectsReviewTest {
 protected:
  void SetUp() override {
    EngineObjectsReviewTest::SetUp();
    PlantRoots();
  }
  // The root's children as the next links give them, at most 64.
  bool EachOnce(uint32_t parent) const {
    std::map<uint32_t, int> seen;
    for (const uint32_t child : ChildrenOf(parent))
      if (++seen[child] > 1) return false;
    return true;
  }
};

TEST_F(EngineObjectsReviewPlacementTest, FlattenAndResetEndOnCycles) {
  // A group at the front whose members are: an object its own next sibling, then (never
  // reached) a loop of two nodes that are not objects. A second group's members loop in two.
  const uint32_t g = PlantObjectNode(0x04, 0, 1);
  const uint32_t a = PlantObjectNode(0x04);
  const uint32_t h = PlantObjectNode(0x04, 0, 1);
  const uint32_t x = PlantNode(3);
  const uint32_t y = PlantNode(3);
  AppendChild(root_, g);
  AppendChild(root_, h);
  AppendChild(g, a);
  PlantU32(a + 0x14, a);
  AppendChild(h, x);
  AppendChild(h, y);
  PlantU32(y + 0x14, x);
  game::kFlattenGroupChildren(root_);
  EXPECT_TRUE(EachOnce(root_));
  EXPECT_EQ(ReadU32(a + 0x1C), root_);
  EXPECT_EQ(ReadU32(x + 0x1C), h);  // not objects: left where they are
  EXPECT_EQ(ReadU32(y + 0x1C), h);

  // A group that is its own first child, the dormant root's first child its own sibling.
  ClearCalls();
  const uint32_t self = PlantObjectNode(0x04, 0, 1);
  PlantU32(self + 0x08, self);
  PlantU32(self + 0x0C, self);
  PlantU32(root_ + 0x08, self);
  const uint32_t d = PlantObjectNode(0x04, 0, 1);
  AppendChild(dormant_, d);
  PlantU32(d + 0x14, d);
  // The first player's object its own child.
  const uint32_t p = PlantObjectNode(0x04);
  PlantU32(p + 0x08, p);
  PlantPlayers({p});
  game::kResetObjectPlacement();
  SUCCEED();  // it ended
}

TEST_F(EngineObjectsReviewPlacementTest, ActiveUnderRootWithLoopedParents) {
  const uint32_t self_parent = PlantObjectNode(0x04);
  PlantU32(self_parent + 0x1C, self_parent);
  EXPECT_EQ(game::kIsObjectActiveUnderRoot(self_parent), 0u);
  // The root its own parent: an awake child of it is active; the root itself is not an object.
  PlantU32(root_ + 0x1C, root_);
  const uint32_t child = PlantObjectNode(0x04);
  AppendChild(root_, child);
  EXPECT_EQ(game::kIsObjectActiveUnderRoot(child), 1u);
  EXPECT_EQ(game::kIsObjectActiveUnderRoot(root_), 0u);
}

TEST_F(EngineObjectsReviewPlacementTest, SyncLinkedObjectWithHostileLinks) {
  // The body record names the node itself: it keeps its sector and is filed twice there.
  const uint32_t node = PlantObjectNode(0x04);
  PlantSectorCell(node, 0x82480000);
  const uint32_t body = Alloc(16);
  const uint32_t block = Alloc(0x70);
  PlantU32(body, block);
  PlantU32(block + 0x68, node);
  PlantU32(ObjectOf(node) + 0x10, body);
  game::kSyncLinkedObjectSector(node);
  EXPECT_EQ(SectorCellWord(node), 0x82480000u);
  EXPECT_EQ(CallsOf(kFileInSector).size(), 2u);

  // No body block, a linked word of 0, a linked node without object: nothing filed or changed.
  for (const uint32_t linked : {0u, PlantNode(2)}) {
    ClearCalls();
    PlantU32(block + 0x68, linked);
    game::kSyncLinkedObjectSector(node);
    EXPECT_TRUE(CallsOf(kFileInSector).empty());
    EXPECT_EQ(SectorCellWord(node), 0x82480000u);
  }
  ClearCalls();
  PlantU32(body, 0);
  game::kSyncLinkedObjectSector(node);
  EXPECT_TRUE(CallsOf(kFileInSector).empty());
}

// ---- The range anchor of the preparation --------------------------------------------------

TEST_F(EngineObjectsReviewTest, PrepareWithHostileViewSlotObject) {
  const uint32_t root = PlantNode(0);
  const uint32_t g = PlantObjectNode(0x84, 0x00040000, 1);
  AppendChild(root, g);
  struct Case {
    const char* name;
    std::function<uint32_t()> plant;  // the view slot 0 object
  };
  const Case cases[] = {
      {"node without object", [&] { return PlantNode(2); }},
      {"object without body",
       [&] { return PlantObjectNode(0x04); }},
      {"body without current block",
       [&] {
         const uint32_t v = PlantObjectNode(0x04);
         PlantU32(ObjectOf(v) + 0x10, Alloc(16));
         return v;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearCalls();
    SetStamp(g, 0);
    view_slot0_object = c.plant();
    game::kPrepareObjectTree(root);
    EXPECT_EQ(NodesOf(kFrameStep), (Order{g}));
    ExpectBalanced();
  }
}

// ---- Paths the other tests leave open ----------------------------------------------------------

// While time stands still an ordinary object is not updated, but its transform is still popped
// and pushed again, and the first player's children are still walked.
TEST_F(EngineObjectsReviewTest, TimeStopStillRepushesAndWalksThePlayersChildren) {
  const uint32_t root = PlantNode(0);
  const uint32_t p = PlantObjectNode(0x04);
  const uint32_t p1 = PlantObjectNode(0x04);
  AppendChild(root, p);
  AppendChild(p, p1);
  PlantPlayers({p});
  player_nodes.clear();
  PlantU8(kTimeStopAddress, 1);
  game::kUpdateObjectTree(root, 0, 0);
  EXPECT_TRUE(NodesOf(kFrameStep).empty());
  EXPECT_EQ(StackEvents({{root, "root"}, {p, "p"}, {p1, "p1"}}),
            (std::vector<std::string>{"+root", "+p", "-", "+p", "+p1", "-", "+p1", "-", "-",
                                      "-"}));
  ExpectBalanced();
}

// A permanent object takes the first player's sector while the sector-follow flag is set even
// when its node is on the marked-node list: the marked test comes after.
TEST_F(EngineObjectsReviewTest, MarkedPermanentObjectStillTakesThePlayersSector) {
  const uint32_t player = PlantObjectNode();
  PlantSectorCell(player, 0x82450000);
  PlantPlayers({player});
  player_nodes.clear();
  const uint32_t node = PlantObjectNode();
  PlantSectorCell(node, 0x82460000);
  PlantU32(node + 0x30, 0x20);
  permanent_nodes.insert(node);
  PlantU8(kSectorFollowAddress, 1);
  game::kUpdateObject(node);
  EXPECT_EQ(SectorCellWord(node), 0x82450000u);
  ASSERT_EQ(CallsOf(kFileInSector).size(), 1u);
  EXPECT_EQ(CallsOf(kFileInSector)[0].R(3), 0x82450000u);
  EXPECT_EQ(CallsOf(kFileInSector)[0].R(4), node);
  EXPECT_TRUE(CallsOf(kFollowStep).empty());
}

// A player, or a linked node, whose sector cell holds 0 is in no sector: the object keeps its
// sector and nothing is filed into sector 0.
TEST_F(EngineObjectsReviewTest, NoSectorToTakeLeavesTheObjectFiledWhereItIs) {
  const uint32_t player = PlantObjectNode();
  PlantSectorCell(player, 0);
  PlantPlayers({player});
  player_nodes.clear();
  const uint32_t node = PlantObjectNode();
  PlantSectorCell(node, 0x82460000);
  permanent_nodes.insert(node);
  PlantU8(kSectorFollowAddress, 1);
  game::kUpdateObject(node);
  EXPECT_EQ(SectorCellWord(node), 0x82460000u);
  EXPECT_TRUE(CallsOf(kFileInSector).empty());
  EXPECT_TRUE(CallsOf(kFollowStep).empty());

  ClearCalls();
  PlantU8(kSectorFollowAddress, 0);
  const uint32_t body = Alloc(16);
  const uint32_t block = Alloc(0x70);
  PlantU32(body, block);
  PlantU32(block + 0x68, player);
  PlantU32(ObjectOf(node) + 0x10, body);
  game::kSyncLinkedObjectSector(node);
  EXPECT_EQ(SectorCellWord(node), 0x82460000u);
  EXPECT_TRUE(CallsOf(kFileInSector).empty());
}

}  // namespace
