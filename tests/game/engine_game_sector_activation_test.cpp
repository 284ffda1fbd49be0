// The sector pass: parking, waking and finishing object nodes as players move between sectors.
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine_game_sectors_fixture.h"

namespace {

namespace game = tavo::engine::game;
using ::testing::ElementsAre;

// Each helper turns the fixture's recorded guest calls into values a test can compare. Registers 3
// and 4 of a call hold its first two arguments, so an expected list states which nodes were passed
// and in what order.
class EngineSectorsActivationTest : public EngineSectorsTest {
 protected:
  std::vector<std::pair<uint32_t, uint32_t>> Requests() const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    // The state is compared as a byte: the upper 24 bits of the register are masked off, so
    // whatever they hold cannot make a pair differ.
    for (const Call& call : CallsOf(kRequestState)) out.emplace_back(call.R(3), call.R(4) & 0xFF);
    return out;
  }
  // Besides collecting the finished nodes, this checks the second argument of each recorded call,
  // so a test that uses the helper also fails when that argument changes.
  std::vector<uint32_t> Finished() const {
    std::vector<uint32_t> out;
    for (const Call& call : CallsOf(kSignalSound)) {
      EXPECT_EQ(call.R(4), 0x5Du);
      out.push_back(call.R(3));
    }
    return out;
  }
};

using Pair = std::pair<uint32_t, uint32_t>;

// With no player records even the first-pass parking is skipped. o1 is not permanent and would
// otherwise leave the global root, as o2 does in FirstPassThenAMoveToAnotherSector.
TEST_F(EngineSectorsActivationTest, NoPlayerRecordsParksWakesAndCommitsNothing) {
  const auto a = NewSector();
  const auto o1 = NewObject({.sector = a.node}, global_root_);
  game::kUpdateSectorActivation();
  EXPECT_TRUE(CallsOf(kRequestState).empty());
  EXPECT_TRUE(CallsOf(kCommitStates).empty());
  EXPECT_THAT(Children(global_root_), ElementsAre(o1.node));
}

// The player stands in a sector and its table word is still 0, so without the transition byte this
// would be a full first pass. The word has to stay 0, because that is what marks a pass as the
// first one.
TEST_F(EngineSectorsActivationTest, LevelTransitionEndsThePassAtOnce) {
  const auto a = NewSector();
  const auto player = NewObject({.permanent = true, .sector = a.node}, global_root_);
  const auto o1 = NewObject({.sector = a.node}, global_root_);
  SetPlayers({player.node});
  PlantU8(kTransitionByte, 1);
  game::kUpdateSectorActivation();
  EXPECT_TRUE(CallOrder().empty());
  EXPECT_EQ(ReadU32(kPlayerSectors), 0u);
  EXPECT_THAT(Children(global_root_), ElementsAre(player.node, o1.node));
}

// First pass: every non-permanent object node is parked, the player's group shown, the objects
// of just-shown sectors woken, the node parked while awake finished; then a move hides the old
// group and parks its objects, wakes the new sector's.
TEST_F(EngineSectorsActivationTest, FirstPassThenAMoveToAnotherSector) {
  const auto a = NewSector();
  const auto b = NewSector();
  const auto c = NewSector();
  SetSectorLinks(a, {b.node}, 1);
  const auto player = NewObject({.permanent = true, .sector = a.node}, global_root_);
  const auto o1 = NewObject({.sector = a.node}, global_root_);
  // Flags 0x06 are the parkable bit 0x02 plus the awake bit 0x04. Sector c is not in the player's
  // group, so this node gets parked with its awake bit still set, which is what the finishing step
  // looks for.
  const auto o2 = NewObject({.flags = 0x06, .sector = c.node}, global_root_);
  const auto o3 = NewObject({.permanent = true, .sector = c.node}, global_root_);
  // A type 1 node is not an object node; it checks that parking leaves other kinds of children
  // under the global root.
  const uint32_t group = NewNode(1, 0);
  LinkLast(global_root_, group);
  SetSectorObjects(a, {o1.node});
  SetSectorObjects(c, {o2.node, o3.node});
  SetPlayers({player.node});

  game::kUpdateSectorActivation();
  EXPECT_THAT(Requests(), ElementsAre(Pair{a.node, 1}, Pair{b.node, 1}));
  // o1 was parked with the rest and then woken because sector a was just shown. Waking appends it,
  // so it now stands behind the group node although it was linked before it.
  EXPECT_THAT(Children(global_root_), ElementsAre(player.node, o3.node, group, o1.node));
  EXPECT_THAT(Children(dormant_root_), ElementsAre(o2.node));
  EXPECT_TRUE(Awake(o1));
  EXPECT_FALSE(Awake(o2));
  EXPECT_THAT(Finished(), ElementsAre(o2.node));
  // o1 was parked in this pass too, yet only o2 is passed to this call, so it does not go with
  // every parked node.
  ASSERT_EQ(CallsOf(kParkAnimation).size(), 1u);
  EXPECT_EQ(CallsOf(kParkAnimation)[0].R(3), o2.node);
  EXPECT_EQ(CallsOf(kParkAnimation)[0].R(4), o2.object);
  EXPECT_EQ(CallsOf(kCommitStates).size(), 1u);
  EXPECT_EQ(ReadU32(kPlayerSectors), a.node);

  // Nothing moved: nothing happens.
  ClearCalls();
  // The player's sector equals the word stored in kPlayerSectors, so the pass neither sends
  // requests nor commits.
  game::kUpdateSectorActivation();
  EXPECT_TRUE(CallsOf(kRequestState).empty());
  EXPECT_TRUE(CallsOf(kCommitStates).empty());

  // The pass reads a player's sector through this cell, so planting another sector node there is
  // how these tests move a player.
  PlantU32(player.cell, c.node);
  game::kUpdateSectorActivation();
  // The old sector and its link are hidden before the new sector is shown. o2 then wakes because
  // it is in c's object list, while the permanent o3 in the same list keeps its place.
  EXPECT_THAT(Requests(), ElementsAre(Pair{a.node, 0}, Pair{b.node, 0}, Pair{c.node, 1}));
  EXPECT_THAT(Children(global_root_), ElementsAre(player.node, o3.node, group, o2.node));
  EXPECT_THAT(Children(dormant_root_), ElementsAre(o1.node));
  EXPECT_FALSE(Awake(o1));  // parked with its sector: loses the bit and is not finished
  EXPECT_TRUE(Awake(o2));
  EXPECT_TRUE(Finished().empty());
  EXPECT_EQ(ReadU32(kPlayerSectors), c.node);
}

// A player who stays is not hidden; both players' groups are shown again.
TEST_F(EngineSectorsActivationTest, OnlyTheMovingPlayerIsHiddenAndEveryPlayerShown) {
  const auto a = NewSector();
  const auto b = NewSector();
  const auto c = NewSector();
  const auto p1 = NewObject({.permanent = true, .sector = a.node}, global_root_);
  const auto p2 = NewObject({.permanent = true, .sector = b.node}, global_root_);
  SetPlayers({p1.node, p2.node});
  game::kUpdateSectorActivation();
  EXPECT_THAT(Requests(), ElementsAre(Pair{a.node, 1}, Pair{b.node, 1}));
  ClearCalls();
  PlantU32(p1.cell, c.node);
  game::kUpdateSectorActivation();
  // All hide requests for moved players come before the show requests, which go out in player
  // order. If the old group shared a sector with the staying player's group, the later request
  // with 1 would follow the 0.
  EXPECT_THAT(Requests(), ElementsAre(Pair{a.node, 0}, Pair{c.node, 1}, Pair{b.node, 1}));
  EXPECT_EQ(ReadU32(kPlayerSectors + 0), c.node);
  EXPECT_EQ(ReadU32(kPlayerSectors + 4), b.node);
}

// A player object with descriptor bit 0x01 shows no sector.
TEST_F(EngineSectorsActivationTest, PlayerWithWakeOnlyForcedBitShowsNoSector) {
  const auto a = NewSector();
  const auto p1 = NewObject({.flags = 0x01, .permanent = true, .sector = a.node}, global_root_);
  SetPlayers({p1.node});
  game::kUpdateSectorActivation();
  EXPECT_TRUE(Requests().empty());
  // The sector is still recorded and the states are still committed. Only the show requests are
  // left out, so a next pass with the same sector finds no change.
  EXPECT_EQ(ReadU32(kPlayerSectors), a.node);
  EXPECT_EQ(CallsOf(kCommitStates).size(), 1u);
}

// A chain of six records: the first four are walked; the table's neighbour is untouched.
TEST_F(EngineSectorsActivationTest, PlayerChainsOverFourRecordsWalkFour) {
  std::vector<uint32_t> nodes, sectors;
  for (int i = 0; i < 6; ++i) {
    sectors.push_back(NewSector().node);
    nodes.push_back(NewObject({.permanent = true, .sector = sectors.back()}, global_root_).node);
  }
  // The table has four words, so offset 4 * 4 = 16 is where a fifth player would be written. The
  // planted word reveals such a write.
  PlantU32(kPlayerSectors + 16, 0xABCD0123);
  SetPlayers(nodes);
  game::kUpdateSectorActivation();
  EXPECT_THAT(Requests(), ElementsAre(Pair{sectors[0], 1}, Pair{sectors[1], 1},
                                      Pair{sectors[2], 1}, Pair{sectors[3], 1}));
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ReadU32(kPlayerSectors + 4 * i), sectors[i]);
  EXPECT_EQ(ReadU32(kPlayerSectors + 16), 0xABCD0123u);
}

// A player chain that links to itself is one player.
TEST_F(EngineSectorsActivationTest, SelfLinkedPlayerRecordIsOnePlayer) {
  const auto a = NewSector();
  const auto p1 = NewObject({.permanent = true, .sector = a.node}, global_root_);
  const uint32_t record = SetPlayers({p1.node})[0];
  // Offset 8 of a player record links to the next one. The walk has to end at a record that links
  // to itself; otherwise the same sector would also land in the second table word, checked below.
  PlantU32(record + 8, record);
  game::kUpdateSectorActivation();
  EXPECT_THAT(Requests(), ElementsAre(Pair{a.node, 1}));
  EXPECT_EQ(ReadU32(kPlayerSectors + 4), 0u);
}

// Link lists are walked for their count, stopping at a null cell or a cell that links to itself.
TEST_F(EngineSectorsActivationTest, LinkListsWalkedByCountUntilNullOrSelfLoop) {
  struct Case {
    int32_t count;
    bool self_loop;
    size_t expected_links;
  };
  // The list has two cells. Counts of 0 or below walk none, 9 ends at the null after the second
  // cell, and 0x7FFFFFFF ends only because the second cell links to itself. The negative counts
  // would walk both cells if they were read as unsigned.
  for (const Case& k : {Case{0, false, 0}, Case{-1, false, 0}, Case{-0x7FFFFFFF, false, 0},
                        Case{1, false, 1}, Case{2, false, 2}, Case{9, false, 2},
                        Case{0x7FFFFFFF, true, 2}}) {
    ClearCalls();
    const auto a = NewSector();
    const auto b = NewSector();
    const auto c = NewSector();
    SetSectorLinks(a, {b.node, c.node}, k.count);
    if (k.self_loop) {
      // The descriptor's word at 0x3C points to the first link cell, and each cell holds its
      // successor at offset 4, so this finds the second cell.
      const uint32_t second = ReadU32(ReadU32(a.descriptor + 0x3C) + 4);
      PlantU32(second + 4, second);
    }
    game::kHideSectorGroup(a.node);
    // The sector itself is requested whatever its link count is; the count limits only the linked
    // sectors.
    std::vector<Pair> expected{{a.node, 0}};
    if (k.expected_links > 0) expected.push_back({b.node, 0});
    if (k.expected_links > 1) expected.push_back({c.node, 0});
    EXPECT_EQ(Requests(), expected) << "count " << k.count;
  }
}

// A null linked sector is not requested; the walk goes on past it.
TEST_F(EngineSectorsActivationTest, NullLinkedSectorIsSkipped) {
  const auto a = NewSector();
  const auto b = NewSector();
  // The 0 is the sector held by an existing cell, not the end of the list. A null cell stops the
  // walk, a null sector is only passed over, and the count of 2 covers both cells.
  SetSectorLinks(a, {0, b.node}, 2);
  game::kShowSectorGroup(a.node);
  EXPECT_EQ(Requests(), (std::vector<Pair>{{a.node, 1}, {b.node, 1}}));
}

// WakeObject's rules: parkable, threshold, forced wake level, parent.
TEST_F(EngineSectorsActivationTest, WakeObjectRules) {
  struct Case {
    uint8_t flags, threshold, wake_level, force;
    bool under_dormant, woken;
  };
  const Case cases[] = {
      {0x00, 0, 0, 1, true, false},  // not parkable
      {0x02, 10, 0, 0, true, true},  // threshold equal to the engine's: woken
      {0x02, 11, 0, 1, true, false},  // above it
      {0x03, 0, 0, 0, true, false},  // bit 0x01 without force
      {0x03, 0, 1, 1, true, true},  // forced, wake level 1
      {0x03, 0, 2, 1, true, false},  // forced, wake level 2
      {0x02, 0, 0, 1, false, false},  // not under the dormant root
  };
  // A parent that is neither of the two roots, for the last case: a node there is already outside
  // the dormant set, and waking must leave it where it is.
  const uint32_t other = NewNode(1, 0);
  for (const Case& k : cases) {
    const auto o = NewObject({.flags = k.flags, .threshold = k.threshold,
                              .wake_level = k.wake_level},
                             k.under_dormant ? dormant_root_ : other);
    game::kWakeObject(o.node, k.force);
    const uint32_t parent = ReadU32(o.node + 0x1C);
    EXPECT_EQ(parent, k.woken ? global_root_ : (k.under_dormant ? dormant_root_ : other))
        << "flags " << int(k.flags);
    // Waking sets bit 0x04 in the flag byte, so 0x02 becomes 0x06 and 0x03 becomes 0x07. A refused
    // wake must leave the byte as it was.
    EXPECT_EQ(ReadU8(o.descriptor + 0x29), k.woken ? (k.flags | 0x04) : k.flags);
  }
}

TEST_F(EngineSectorsActivationTest, FrontFlagWakesAsFirstChildAndParksAsFirstChild) {
  const auto first = NewObject({}, global_root_);
  const auto o = NewObject({.first_child = 1}, dormant_root_);
  game::kWakeObject(o.node, 1);
  EXPECT_THAT(Children(global_root_), ElementsAre(o.node, first.node));
  EXPECT_EQ(CallsOf(kPrependChild).size(), 1u);
  const auto parked = NewObject({}, dormant_root_);
  // The front flag decides the position in both directions: o goes before the node already parked,
  // while first, which lacks the flag, is appended after it.
  game::kParkDormantObjects(0);
  EXPECT_THAT(Children(dormant_root_), ElementsAre(o.node, parked.node, first.node));
}

// The fixed-object list: the head always, then each element whose skip byte is 0.
TEST_F(EngineSectorsActivationTest, FixedListWakesHeadDespiteSkipByte) {
  std::vector<PlantedObject> objects;
  std::vector<uint32_t> elements;
  const uint8_t skip[] = {1, 1, 0};
  for (int i = 0; i < 3; ++i) {
    objects.push_back(NewObject({}, dormant_root_));
    // A list element has its successor at offset 0, its node at 0x0C and its skip byte at 0x10.
    // The skip bytes 1, 1, 0 separate the rules: the head wakes despite its 1, the second stays
    // dormant, the third wakes.
    elements.push_back(Allocate(20));
    PlantU32(elements.back() + 0x0C, objects.back().node);
    PlantU8(elements.back() + 0x10, skip[i]);
    if (i > 0) PlantU32(elements[i - 1], elements.back());
  }
  PlantU32(kFixedList, elements[0]);
  game::kWakeGlobalObjects(0);
  EXPECT_THAT(Children(global_root_), ElementsAre(objects[0].node, objects[2].node));
  EXPECT_THAT(Children(dormant_root_), ElementsAre(objects[1].node));
}

// Persistent nodes: forced with force, else for a stale sector only; no descriptor: skipped.
TEST_F(EngineSectorsActivationTest, PersistentNodesWakeForcedForStaleSectors) {
  const auto stale = NewSector();
  const auto fresh = NewSector();
  PlantU32(kFrameCounter, 0x1234);
  // Freshness compares this byte with the low byte of the frame counter. For 0x1234 that is 0x34,
  // so 0x33 is stale and 0x34 is fresh. ParkWithSectorStampsItAndItsLinkedSectors shows where the
  // stamp is written.
  PlantU8(stale.descriptor + 0x7E, 0x33);
  PlantU8(fresh.descriptor + 0x7E, 0x34);
  // The persistent table gives a count and one base address, and its nodes lie 128 bytes apart.
  // They must therefore sit in a single block and cannot be the separate nodes that NewObject
  // makes.
  const uint32_t nodes = Allocate(4 * 128);
  // Each persistent node is planted in place, then its object.
  auto plant = [&](int i, uint32_t sector, bool descriptor) {
    // Only the object and descriptor of this planted object are used. Its own node gets no parent,
    // and the node inside the block takes over the object instead.
    const auto o = NewObject({.flags = 0x03, .sector = sector}, 0);
    const uint32_t node = nodes + 128 * i;
    PlantU32(node, 2);
    PlantU32(node + 4, o.object);
    if (!descriptor) PlantU32(o.object + 4, 0);
    LinkLast(dormant_root_, node);
    return o;
  };
  plant(0, stale.node, true);
  plant(1, fresh.node, true);
  plant(2, 0, true);
  plant(3, stale.node, false);
  PlantU32(kPersistentTable + 0x00, 4);
  PlantU32(kPersistentTable + 0x10, nodes);
  game::kWakeGlobalObjects(0);
  // Bit 0x01 normally refuses a wake without force, so node 0 shows that a stale sector supplies
  // the force. Node 1 has a fresh sector, node 2 has none, and node 3 lacks a descriptor.
  EXPECT_THAT(Children(global_root_), ElementsAre(nodes));
  game::kWakeGlobalObjects(1);
  // With force, the nodes with a fresh sector or no sector wake as well. Node 3 stays dormant even
  // now, since its missing descriptor rules it out before force matters.
  EXPECT_THAT(Children(global_root_), ElementsAre(nodes, nodes + 128, nodes + 256));
}

// The marked-node table: every entry up to its count.
TEST_F(EngineSectorsActivationTest, MarkedNodesWoken) {
  const auto o1 = NewObject({}, dormant_root_);
  const auto o2 = NewObject({}, dormant_root_);
  PlantU32(kMarkedTable + 0, o1.node);
  // This entry is valid but lies beyond the count of 1, so o2 staying dormant shows that the count
  // ends the walk, not a null entry.
  PlantU32(kMarkedTable + 4, o2.node);
  PlantU16(kMarkedCount, 1);
  game::kWakeGlobalObjects(0);
  EXPECT_THAT(Children(global_root_), ElementsAre(o1.node));
  PlantU16(kMarkedCount, 0xFFFF);  // a negative count wakes none
  game::kWakeGlobalObjects(0);
  EXPECT_THAT(Children(dormant_root_), ElementsAre(o2.node));
}

TEST_F(EngineSectorsActivationTest, ParkWithSectorStampsItAndItsLinkedSectors) {
  const auto a = NewSector();
  const auto b = NewSector();
  const auto c = NewSector();
  // Two sectors are linked but the count is 1, so b gets the stamp and c keeps its 0. The stamp is
  // the counter's low byte: 0x1F7 gives 0xF7.
  SetSectorLinks(a, {b.node, c.node}, 1);
  PlantU32(kFrameCounter, 0x000001F7);
  game::kParkDormantObjects(a.node);
  EXPECT_EQ(ReadU8(a.descriptor + 0x7E), 0xF7);
  EXPECT_EQ(ReadU8(b.descriptor + 0x7E), 0xF7);
  EXPECT_EQ(ReadU8(c.descriptor + 0x7E), 0x00);
}

// A node with the front flag is finished after its object children, in sibling order.
TEST_F(EngineSectorsActivationTest, FinishParkedObjectsFinishesObjectChildrenFirst) {
  const auto parent = NewObject({.flags = 0x06, .first_child = 1}, dormant_root_);
  const auto child1 = NewObject({.flags = 0x06}, parent.node);
  const uint32_t group = NewNode(1, 0);
  LinkLast(parent.node, group);
  // child2 lacks the awake bit and is finished all the same: below a front-flag node the object
  // children are taken without that test. Directly under the dormant root the bit is required,
  // which is why asleep is left out.
  const auto child2 = NewObject({.flags = 0x02}, parent.node);
  const auto asleep = NewObject({.flags = 0x02}, dormant_root_);
  const auto plain = NewObject({.flags = 0x06}, dormant_root_);
  // Its parent has no front flag, so the finishing step does not descend to it and its awake bit
  // survives.
  const auto plain_child = NewObject({.flags = 0x06}, plain.node);
  game::kFinishParkedObjects();
  EXPECT_THAT(Finished(), ElementsAre(child1.node, child2.node, parent.node, plain.node));
  EXPECT_FALSE(Awake(parent));
  EXPECT_FALSE(Awake(child1));
  EXPECT_TRUE(Awake(plain_child));
  EXPECT_FALSE(Awake(asleep));
}

TEST_F(EngineSectorsActivationTest, PermanentObjectIsNeverParked) {
  const auto a = NewSector();
  const auto b = NewSector();
  const auto player = NewObject({.permanent = true, .sector = a.node}, global_root_);
  const auto keeper = NewObject({.permanent = true, .sector = a.node}, global_root_);
  SetPlayers({player.node});
  game::kUpdateSectorActivation();
  // The move hides sector a while both permanent nodes are under the global root, so this covers
  // parking by hidden sector as well as the first pass. The unchanged child order shows that
  // neither was parked and woken again.
  PlantU32(player.cell, b.node);
  game::kUpdateSectorActivation();
  EXPECT_THAT(Children(global_root_), ElementsAre(player.node, keeper.node));
}

// Random moves of up to four players through a planted level, against a host model of the pass
// on the same sector-layer model: after every pass the same nodes are parked, awake and
// finished.
TEST_F(EngineSectorsActivationTest, RandomMovesMatchTheHostModel) {
  // The seed is fixed and the standard defines this generator's sequence, so a failing step number
  // can be reproduced.
  std::mt19937 random(58);
  constexpr int kSectors = 10;
  struct HostObject {
    PlantedObject planted;
    int sector;
    uint8_t flags, threshold, wake_level;
    bool under_global, awake;
  };
  std::vector<PlantedSector> sectors;
  for (int i = 0; i < kSectors; ++i) sectors.push_back(NewSector());
  std::vector<std::vector<int>> links(kSectors);
  std::vector<int32_t> link_counts(kSectors);
  for (int i = 0; i < kSectors; ++i) {
    std::vector<uint32_t> nodes;
    const int n = static_cast<int>(random() % 3);
    for (int k = 0; k < n; ++k) {
      links[i].push_back(static_cast<int>(random() % kSectors));
      nodes.push_back(sectors[links[i].back()].node);
    }
    // Counts run from -1 to 3 while a sector has 0 to 2 links, so negative, short and excessive
    // counts all can occur. Links may also repeat or point back to their own sector.
    link_counts[i] = static_cast<int32_t>(random() % 5) - 1;
    SetSectorLinks(sectors[i], nodes, link_counts[i]);
  }
  const int players = 1 + static_cast<int>(random() % 4);
  std::vector<PlantedObject> player_objects;
  std::vector<int> player_sector;
  for (int p = 0; p < players; ++p) {
    player_sector.push_back(static_cast<int>(random() % kSectors));
    player_objects.push_back(
        NewObject({.permanent = true, .sector = sectors[player_sector.back()].node},
                  global_root_));
  }
  std::vector<HostObject> objects;
  std::vector<std::vector<uint32_t>> sector_lists(kSectors);
  for (int i = 0; i < 30; ++i) {
    HostObject h{};
    h.sector = static_cast<int>(random() % kSectors);
    // The values 0 to 7 cover every mix of the bits 0x01, 0x02 and 0x04. Of the thresholds 8 to 11
    // only 11 blocks a wake, and of the wake levels 0 to 2 only 2 blocks a forced one.
    h.flags = static_cast<uint8_t>(random() % 8);
    h.threshold = static_cast<uint8_t>(8 + random() % 4);
    h.wake_level = static_cast<uint8_t>(random() % 3);
    h.planted = NewObject({.flags = h.flags, .threshold = h.threshold,
                           .wake_level = h.wake_level, .sector = sectors[h.sector].node},
                          global_root_);
    h.under_global = true;
    h.awake = (h.flags & 0x04) != 0;
    sector_lists[h.sector].push_back(h.planted.node);
    objects.push_back(h);
  }
  for (int i = 0; i < kSectors; ++i) SetSectorObjects(sectors[i], sector_lists[i]);
  std::vector<uint32_t> player_nodes;
  for (const auto& p : player_objects) player_nodes.push_back(p.node);
  SetPlayers(player_nodes);

  SectorLayerModel model;
  // The host copy of kPlayerSectors, where 0 means not yet filled. Slots beyond the number of
  // players stay 0 and are compared as well.
  std::vector<uint32_t> table(4, 0);
  auto group = [&](int s, int8_t state) {
    model.Request(sectors[s].node, state);
    // The smaller of count and list length ends the loop, as the guest walk ends at the count or
    // at a null cell. A count of -1 gives no rounds.
    for (int k = 0; k < std::min<int>(link_counts[s], static_cast<int>(links[s].size())); ++k) {
      model.Request(sectors[links[s][k]].node, state);
    }
  };
  auto index_of = [&](uint32_t node) {
    for (int s = 0; s < kSectors; ++s) {
      if (sectors[s].node == node) return s;
    }
    return -1;
  };
  // The host form of the rules in WakeObjectRules, with 10 as the engine's threshold. A node
  // already under the global root is left alone, so its awake state is not touched.
  auto wake = [&](HostObject& h, bool force) {
    if (!(h.flags & 0x02) || h.threshold > 10) return;
    if ((h.flags & 0x01) && (!force || h.wake_level >= 2)) return;
    if (h.under_global) return;
    h.under_global = true;
    h.awake = true;
    h.flags |= 0x04;
  };
  for (int step = 0; step < 60; ++step) {
    ClearCalls();
    const int p = static_cast<int>(random() % players);
    // The new sector may equal the old one, so steps without a change are tested too.
    player_sector[p] = static_cast<int>(random() % kSectors);
    PlantU32(player_objects[p].cell, sectors[player_sector[p]].node);
    // The host model of the pass.
    bool changed = false, first = false;
    std::set<uint32_t> finished;
    for (int i = 0; i < players; ++i) {
      changed |= sectors[player_sector[i]].node != table[i];
      first |= table[i] == 0;
    }
    if (first || changed) {
      if (first) {
        // First-pass parking leaves the awake state set, unlike the parking of hidden sectors
        // below. A node that is not woken again in this pass is therefore finished at its end.
        for (HostObject& h : objects) h.under_global = false;
      }
      for (int i = 0; i < players; ++i) {
        if (sectors[player_sector[i]].node == table[i]) continue;
        // The old group must be hidden before the table word is overwritten, because that word is
        // the only record of the sector the player left.
        if (table[i] != 0) group(index_of(table[i]), 0);
        table[i] = sectors[player_sector[i]].node;
      }
      for (int i = 0; i < players; ++i) group(index_of(table[i]), 1);
      for (HostObject& h : objects) {
        // This is asked only after every hide and show request has been made, so the answer
        // reflects the whole pass and not one player's move.
        if (h.under_global && model.JustHidden(sectors[h.sector].node)) {
          h.under_global = false;
          h.awake = false;
          h.flags &= ~0x04;
        }
      }
      for (const uint32_t s : model.list) {
        if (!model.JustShown(s)) continue;
        for (const uint32_t node : sector_lists[index_of(s)]) {
          for (HostObject& h : objects) {
            if (h.planted.node == node) wake(h, true);
          }
        }
      }
      for (HostObject& h : objects) {
        // This has to follow the wakes: a node parked above and woken again is back under the
        // global root and must not be finished. Nodes of hidden sectors already lost their awake
        // state and are passed over too.
        if (!h.under_global && h.awake) {
          finished.insert(h.planted.node);
          h.awake = false;
          h.flags &= ~0x04;
        }
      }
      // The commit comes last, after the just-hidden and just-shown questions of this pass have
      // been answered, and is skipped when no player's sector changed.
      model.Commit();
    }
    game::kUpdateSectorActivation();
    const auto global = Children(global_root_);
    const std::set<uint32_t> under_global(global.begin(), global.end());
    const auto done = Finished();
    // Compared as sets, so the order of finishing is not checked here;
    // FinishParkedObjectsFinishesObjectChildrenFirst covers it.
    EXPECT_EQ(std::set<uint32_t>(done.begin(), done.end()), finished) << "step " << step;
    for (const HostObject& h : objects) {
      EXPECT_EQ(under_global.count(h.planted.node) == 1, h.under_global) << "step " << step;
      EXPECT_EQ(Awake(h.planted), h.awake) << "step " << step;
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadU32(kPlayerSectors + 4 * i), table[i]);
  }
}

}  // namespace
