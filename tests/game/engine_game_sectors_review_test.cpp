// Hostile level data through the sector pass and the game-state update: sectors without
// descriptors, unreadable links, link and object lists looping in one or two, child lists that
// loop, player chains that loop or run long, huge and negative counts, camera objects whose links
// lead nowhere. Every case ends, and the words around the tables it writes stay as planted.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine_game_sectors_fixture.h"

namespace {

namespace game = tavo::engine::game;
using ::testing::ElementsAre;

constexpr uint32_t kUnreadable = 0x7FFF0000;  // never committed by these tests
constexpr uint32_t kGuardWord = 0xA5C3E1F7;

class EngineSectorsReviewTest : public EngineSectorsTest {
 protected:
  void SetUp() override {
    EngineSectorsTest::SetUp();
    // The words around the player-sector table and the byte after the wake threshold.
    PlantU32(kPlayerSectors + 16, kGuardWord);
    PlantU32(kPlayerSectors - 4, kGuardWord);
    PlantU8(kWakeThreshold + 1, 0x5B);
  }
  void ExpectGuardsKept() {
    EXPECT_EQ(ReadU32(kPlayerSectors + 16), kGuardWord);
    EXPECT_EQ(ReadU32(kPlayerSectors - 4), kGuardWord);
    EXPECT_EQ(ReadU8(kWakeThreshold + 1), 0x5B);
  }
  // A player standing in the sector, its object node under the global root.
  PlantedObject Player(uint32_t sector) {
    return NewObject({.permanent = true, .sector = sector}, global_root_);
  }
};

// Each case plants its level, then two passes run (the first pass and a pass after the first
// player moved to a fresh sector); the pass ends and the guards stay.
class EngineSectorsReviewHostileTest : public EngineSectorsReviewTest {
 public:
  using EngineSectorsTest::Allocate;
  using EngineSectorsTest::global_root_;
  using EngineSectorsTest::dormant_root_;
  using EngineSectorsTest::LinkLast;
  using EngineSectorsTest::NewCells;
  using EngineSectorsTest::NewNode;
  using EngineSectorsTest::NewObject;
  using EngineSectorsTest::NewSector;
  using EngineSectorsTest::SetPlayers;
  using EngineSectorsTest::SetSectorLinks;
  using EngineSectorsTest::SetSectorObjects;
  using EngineSectorsReviewTest::Player;
  using GuestTest::PlantU16;
  using GuestTest::PlantU32;
  using GuestTest::PlantU8;
  using GuestTest::ReadU32;
  uint32_t first_player_cell = 0;
};

struct HostileCase {
  const char* name;
  std::function<void(EngineSectorsReviewHostileTest&)> plant;
};

TEST_F(EngineSectorsReviewHostileTest, HostileLevelsEndAndKeepTheirNeighbours) {
  using T = EngineSectorsReviewHostileTest;
  const std::vector<HostileCase> cases = {
      {"sector without descriptor",
       [](T& t) {
         const auto s = t.NewSector();
         t.PlantU32(s.node + 4, 0);
         const auto p = t.Player(s.node);
         t.first_player_cell = p.cell;
         t.SetPlayers({p.node});
       }},
      {"sector node unreadable",
       [](T& t) {
         const auto p = t.Player(kUnreadable);
         t.first_player_cell = p.cell;
         t.SetPlayers({p.node});
       }},
      {"sector descriptor unreadable",
       [](T& t) {
         const auto s = t.NewSector();
         t.PlantU32(s.node + 4, kUnreadable);
         const auto p = t.Player(s.node);
         t.first_player_cell = p.cell;
         t.SetPlayers({p.node});
       }},
      {"player object without sector cell",
       [](T& t) {
         const auto p = t.Player(0);
         t.PlantU32(p.object + 0x20, 0);
         t.SetPlayers({p.node});
       }},
      {"player node unreadable", [](T& t) { t.SetPlayers({kUnreadable}); }},
      {"player chain head unreadable", [](T& t) { t.PlantU32(kPlayerChain, kUnreadable); }},
      {"player chain 0xFFFFFFFF", [](T& t) { t.PlantU32(kPlayerChain, 0xFFFFFFFF); }},
      {"player chain looping in two",
       [](T& t) {
         const auto a = t.NewSector();
         const auto b = t.NewSector();
         const auto pa = t.Player(a.node);
         const auto pb = t.Player(b.node);
         t.first_player_cell = pa.cell;
         const auto records = t.SetPlayers({pa.node, pb.node});
         t.PlantU32(records[1] + 8, records[0]);
       }},
      {"eight player records",
       [](T& t) {
         std::vector<uint32_t> nodes;
         for (int i = 0; i < 8; ++i) {
           const auto p = t.Player(t.NewSector().node);
           if (i == 0) t.first_player_cell = p.cell;
           nodes.push_back(p.node);
         }
         t.SetPlayers(nodes);
       }},
      {"link list looping in two with the largest count",
       [](T& t) {
         const auto a = t.NewSector();
         const auto b = t.NewSector();
         const auto c = t.NewSector();
         t.SetSectorLinks(a, {b.node, c.node}, 0x7FFFFFFF);
         const uint32_t first = t.ReadU32(a.descriptor + 0x3C);
         t.PlantU32(t.ReadU32(first + 4) + 4, first);
         const auto p = t.Player(a.node);
         t.first_player_cell = p.cell;
         t.SetPlayers({p.node});
       }},
      {"link list of unreadable sectors and a negative count",
       [](T& t) {
         const auto a = t.NewSector();
         const auto b = t.NewSector();
         t.SetSectorLinks(a, {kUnreadable, 0xFFFFFFFF}, 2);
         t.SetSectorLinks(b, {a.node}, INT32_MIN);
         const auto p = t.Player(a.node);
         t.first_player_cell = p.cell;
         t.SetPlayers({p.node, t.Player(b.node).node});
       }},
      {"link cell unreadable",
       [](T& t) {
         const auto a = t.NewSector();
         t.PlantU32(a.descriptor + 0x3C, kUnreadable);
         t.PlantU32(a.descriptor + 0x44, 5);
         const auto p = t.Player(a.node);
         t.first_player_cell = p.cell;
         t.SetPlayers({p.node});
       }},
      {"object list looping on itself and in two",
       [](T& t) {
         const auto a = t.NewSector();
         const auto o1 = t.NewObject({.sector = a.node}, t.dormant_root_);
         const auto o2 = t.NewObject({.sector = a.node}, t.dormant_root_);
         t.SetSectorObjects(a, {o1.node, o2.node, kUnreadable});
         const uint32_t first = t.ReadU32(a.descriptor);
         t.PlantU32(t.ReadU32(first + 4) + 4, first);  // second cell back to the first
         const auto b = t.NewSector();
         t.SetSectorObjects(b, {o1.node});
         const uint32_t only = t.ReadU32(b.descriptor);
         t.PlantU32(only + 4, only);
         t.SetSectorLinks(a, {b.node}, 1);
         const auto p = t.Player(a.node);
         t.first_player_cell = p.cell;
         t.SetPlayers({p.node});
       }},
      {"global root child that is its own sibling",
       [](T& t) {
         const auto a = t.NewSector();
         const auto p = t.Player(a.node);
         const auto o = t.NewObject({.sector = a.node}, t.global_root_);
         t.PlantU32(o.node + 0x14, o.node);
         t.first_player_cell = p.cell;
         t.SetPlayers({p.node});
       }},
      {"global root child whose sibling is its parent",
       [](T& t) {
         const auto a = t.NewSector();
         const auto p = t.Player(a.node);
         const auto o = t.NewObject({.sector = a.node}, t.global_root_);
         t.PlantU32(o.node + 0x14, t.global_root_);
         t.first_player_cell = p.cell;
         t.SetPlayers({p.node});
       }},
      {"dormant child that is its own child, marked awake",
       [](T& t) {
         const auto a = t.NewSector();
         const auto o = t.NewObject({.flags = 0x06, .first_child = 1, .sector = a.node},
                                    t.dormant_root_);
         t.PlantU32(o.node + 0x08, o.node);
         const auto p = t.Player(a.node);
         t.first_player_cell = p.cell;
         t.SetPlayers({p.node});
       }},
      {"object node with unreadable object and descriptor",
       [](T& t) {
         const auto a = t.NewSector();
         const uint32_t bare = t.NewNode(2, kUnreadable);
         t.LinkLast(t.global_root_, bare);
         const auto o = t.NewObject({.sector = a.node}, t.dormant_root_);
         t.PlantU32(o.object + 4, kUnreadable);
         t.SetSectorObjects(a, {bare, o.node, 0});
         const auto p = t.Player(a.node);
         t.first_player_cell = p.cell;
         t.SetPlayers({p.node});
       }},
      {"fixed-object list looping in two",
       [](T& t) {
         const uint32_t e1 = t.Allocate(20);
         const uint32_t e2 = t.Allocate(20);
         t.PlantU32(e1, e2);
         t.PlantU32(e2, e1);
         t.PlantU32(e1 + 0x0C, t.NewObject({}, t.dormant_root_).node);
         t.PlantU32(e2 + 0x0C, kUnreadable);
         t.PlantU32(kFixedList, e1);
         const auto p = t.Player(t.NewSector().node);
         t.first_player_cell = p.cell;
         t.SetPlayers({p.node});
       }},
      {"persistent count 0xFFFFFFFF near the end of the arena",
       [](T& t) {
         const uint32_t nodes = kArena + kArenaSize - 2 * 128;
         t.PlantU32(kPersistentTable + 0x00, 0xFFFFFFFF);
         t.PlantU32(kPersistentTable + 0x10, nodes);
         const auto p = t.Player(t.NewSector().node);
         t.first_player_cell = p.cell;
         t.SetPlayers({p.node});
       }},
      {"persistent nodes unreadable", [](T& t) {
         t.PlantU32(kPersistentTable + 0x00, 3);
         t.PlantU32(kPersistentTable + 0x10, kUnreadable);
         const auto p = t.Player(t.NewSector().node);
         t.first_player_cell = p.cell;
         t.SetPlayers({p.node});
       }},
      {"marked count 0x7FFF",
       [](T& t) {
         t.PlantU16(kMarkedCount, 0x7FFF);
         for (uint32_t i = 0; i < 32; ++i) t.PlantU32(kMarkedTable + 4 * i, 0xFFFFFFFF);
         const auto p = t.Player(t.NewSector().node);
         t.first_player_cell = p.cell;
         t.SetPlayers({p.node});
       }},
      {"no roots",
       [](T& t) {
         const auto a = t.NewSector();
         const auto o = t.NewObject({.sector = a.node}, t.dormant_root_);
         t.SetSectorObjects(a, {o.node});
         const auto p = t.Player(a.node);
         t.first_player_cell = p.cell;
         t.SetPlayers({p.node});
         t.PlantU32(kGlobalRoot, 0);
         t.PlantU32(kDormantRoot, kUnreadable);
       }},
  };
  for (const HostileCase& k : cases) {
    SCOPED_TRACE(k.name);
    // A fresh level for each case.
    for (uint32_t i = 0; i < 4; ++i) PlantU32(kPlayerSectors + 4 * i, 0);
    PlantU32(kPlayerChain, 0);
    PlantU32(kFixedList, 0);
    PlantU32(kPersistentTable + 0x00, 0);
    PlantU16(kMarkedCount, 0);
    global_root_ = NewNode(1, 0);
    dormant_root_ = NewNode(1, 0);
    PlantU32(kGlobalRoot, global_root_);
    PlantU32(kDormantRoot, dormant_root_);
    first_player_cell = 0;
    layer_ = SectorLayerModel{};
    ClearCalls();
    k.plant(*this);
    game::kUpdateSectorActivation();
    if (first_player_cell != 0) PlantU32(first_player_cell, NewSector().node);
    game::kUpdateSectorActivation();
    ExpectGuardsKept();
    // Link lists are walked at most 0x10000 times a group: two passes request far fewer.
    EXPECT_LT(CallsOf(kRequestState).size(), 4u * 0x10001u);
  }
}

// A chain of eight records, the fifth to eighth standing in sectors of their own: only the first
// four players are shown, and the table gets exactly four entries.
TEST_F(EngineSectorsReviewTest, EightPlayerRecordsShowFourSectors) {
  std::vector<uint32_t> nodes, sectors;
  for (int i = 0; i < 8; ++i) {
    sectors.push_back(NewSector().node);
    nodes.push_back(Player(sectors.back()).node);
  }
  SetPlayers(nodes);
  game::kUpdateSectorActivation();
  std::vector<uint32_t> shown;
  for (const Call& call : CallsOf(kRequestState)) shown.push_back(call.R(3));
  EXPECT_THAT(shown, ElementsAre(sectors[0], sectors[1], sectors[2], sectors[3]));
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ReadU32(kPlayerSectors + 4 * i), sectors[i]);
  ExpectGuardsKept();
}

// All hides of a pass come before all shows: the sector one player leaves and another still
// stands in is hidden and then shown again, so it ends the pass shown and its objects stay.
TEST_F(EngineSectorsReviewTest, SectorLeftByOnePlayerAndHeldByAnotherStaysShown) {
  const auto a = NewSector();
  const auto b = NewSector();
  const auto c = NewSector();
  const auto p1 = Player(a.node);
  const auto p2 = Player(b.node);
  const auto in_a = NewObject({.sector = a.node}, global_root_);
  SetSectorObjects(a, {in_a.node});
  SetPlayers({p1.node, p2.node});
  game::kUpdateSectorActivation();
  ASSERT_THAT(Children(global_root_), ElementsAre(p1.node, p2.node, in_a.node));
  ClearCalls();
  // Player one walks from a to c, player two from b to a.
  PlantU32(p1.cell, c.node);
  PlantU32(p2.cell, a.node);
  game::kUpdateSectorActivation();
  std::vector<std::pair<uint32_t, uint32_t>> requests;
  for (const Call& call : CallsOf(kRequestState))
    requests.emplace_back(call.R(3), call.R(4) & 0xFF);
  using Pair = std::pair<uint32_t, uint32_t>;
  EXPECT_THAT(requests, ElementsAre(Pair{a.node, 0}, Pair{b.node, 0}, Pair{c.node, 1},
                                    Pair{a.node, 1}));
  EXPECT_TRUE(layer_.Shown(a.node));
  EXPECT_FALSE(layer_.Shown(b.node));
  EXPECT_THAT(Children(global_root_), ElementsAre(p1.node, p2.node, in_a.node));
}

// The sector pass's walks in the right order: parking the hidden sectors' objects comes before
// waking the shown sectors' objects, which comes before finishing the parked ones; a node parked
// by the first pass keeps its awake bit and is finished, one parked for a hidden sector is not.
TEST_F(EngineSectorsReviewTest, ApplyOrderParksThenWakesThenFinishes) {
  const auto a = NewSector();
  const auto b = NewSector();
  const auto p = Player(a.node);
  const auto in_a = NewObject({.flags = 0x06, .sector = a.node}, global_root_);
  const auto in_b = NewObject({.flags = 0x06, .sector = b.node}, global_root_);
  SetSectorObjects(a, {in_a.node});
  SetSectorObjects(b, {in_b.node});
  SetPlayers({p.node});
  game::kUpdateSectorActivation();
  // The first pass parks both (awake kept), wakes a's object, finishes b's object.
  EXPECT_THAT(Children(global_root_), ElementsAre(p.node, in_a.node));
  EXPECT_THAT(Children(dormant_root_), ElementsAre(in_b.node));
  EXPECT_FALSE(Awake(in_b));
  EXPECT_TRUE(Awake(in_a));
  ASSERT_EQ(CallsOf(kSignalSound).size(), 1u);
  EXPECT_EQ(CallsOf(kSignalSound)[0].R(3), in_b.node);
  ClearCalls();
  PlantU32(p.cell, b.node);
  game::kUpdateSectorActivation();
  // a hidden: its object parked and its awake bit cleared (not finished); b's object woken.
  EXPECT_THAT(CallOrderOf({kJustHidden, kFirstChanged, kSignalSound, kCommitStates}),
              ElementsAre(kJustHidden, kFirstChanged, kCommitStates));
  EXPECT_THAT(Children(global_root_), ElementsAre(p.node, in_b.node));
  EXPECT_THAT(Children(dormant_root_), ElementsAre(in_a.node));
  EXPECT_FALSE(Awake(in_a));
  EXPECT_TRUE(Awake(in_b));
  EXPECT_TRUE(CallsOf(kSignalSound).empty());
}

// The stale test compares the sector's stamp with the frame counter's low byte only.
TEST_F(EngineSectorsReviewTest, StaleSectorWakesItsWakeOnlyForcedObjects) {
  struct Case {
    uint32_t frame_counter;
    uint8_t stamp;
    bool woken;
  };
  for (const Case& k : {Case{0x12345678, 0x78, false}, Case{0x12345678, 0x79, true},
                        Case{0xFFFFFF00, 0x00, false}, Case{0x00000100, 0x01, true}}) {
    const auto a = NewSector();
    PlantU32(kFrameCounter, k.frame_counter);
    PlantU8(a.descriptor + 0x7E, k.stamp);
    const auto o = NewObject({.flags = 0x03, .sector = a.node}, dormant_root_);
    SetSectorObjects(a, {o.node});
    game::kWakeSectorObjects(a.node, 0);
    EXPECT_EQ(ReadU32(o.node + 0x1C), k.woken ? global_root_ : dormant_root_)
        << std::hex << k.frame_counter << " stamp " << int(k.stamp);
  }
}

// The game-state update with every callee a recording double and the camera object of view slot
// 0, the player chain and the anchor header planted hostile: each frame ends with one frame-time
// report, the follow step files nothing into an unreadable sector cell, and the guards stay.
class EngineSectorsReviewFrameTest : public EngineSectorsReviewTest {
 protected:
  static constexpr uint32_t kIsPaused = 0x82102528;
  static constexpr uint32_t kViewSlotObject = 0x8211D7F8;
  static constexpr uint32_t kPermanent = 0x8211DA18;
  static constexpr uint32_t kFileInSector = 0x8211F8C8;
  static constexpr uint32_t kFollow = 0x8211F938;
  static constexpr uint32_t kMultiply = 0x8221CBA0;
  static constexpr uint32_t kReportTime = 0x821CAC50;
  static constexpr uint32_t kAnchorHeaderWord = kStateBlock + 0x1B54;
  static constexpr uint32_t kFollowFlag = 0x82C06095;
  static constexpr uint32_t kFollowCheck = kStateBlock + 0x1B3C;

  void SetUp() override { SetUpFrame(/*double_permanence=*/true); }
  void SetUpFrame(bool double_permanence) {
    EngineSectorsReviewTest::SetUp();
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x82005388, 1.0f);
    RecordCalls({0x8213A2C8, 0x82144800, 0x822F73F8, 0x8210F8B8, 0x82129268, 0x82129148,
                 0x822F67C0, 0x8210EB88, 0x8210E948, kFileInSector, kFollow, 0x8211DCC0,
                 kReportTime, kMultiply, 0x82117B18});
    RecordCalls(0x821034C8, 0);
    RegisterRawDouble(kIsPaused, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kIsPaused, c);
      c.r3.u64 = paused_;
    });
    RegisterRawDouble(kViewSlotObject, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kViewSlotObject, c);
      c.r3.u64 = node0_;
    });
    if (!double_permanence) return;
    RegisterRawDouble(kPermanent, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kPermanent, c);
      c.r3.u64 = 1;
    });
  }
  uint32_t paused_ = 0;
  uint32_t node0_ = 0;
};

TEST_F(EngineSectorsReviewFrameTest, HostileCameraObjectsAndChainsEndTheFrame) {
  struct Case {
    const char* name;
    uint32_t node0;        // 0xFFFFFFFF.. literal, or 1: a planted camera node
    uint32_t object;       // camera node +4 (1: planted object)
    uint32_t state;        // camera object +0x10
    uint32_t motion_cell;  // camera object +0x08
    uint32_t sector_cell;  // camera object +0x20
    uint32_t global;       // camera node +0x24
    uint32_t header;       // anchor header word (1: planted header in force)
    uint32_t chain;        // player chain head (1: a planted record)
    uint32_t player_node;  // the planted record's current node
  };
  constexpr uint32_t kPlant = 1;
  const Case cases[] = {
      {"node 4", 4, 0, 0, 0, 0, 0, kPlant, kPlant, kUnreadable},
      {"node 5", 5, 0, 0, 0, 0, 0, kPlant, kPlant, kUnreadable},
      {"node 255", 255, 0, 0, 0, 0, 0, kPlant, kPlant, kUnreadable},
      {"node 0xFFFFFFFF", 0xFFFFFFFF, 0, 0, 0, 0, 0, kPlant, kPlant, kUnreadable},
      {"node unreadable", kUnreadable, 0, 0, 0, 0, 0, kPlant, 0xFFFFFFFF, 0},
      {"object unreadable", kPlant, kUnreadable, 0, 0, 0, 0, kPlant, kPlant, kUnreadable},
      {"object 0", kPlant, 0, 0, 0, 0, 0, kPlant, kPlant, 0},
      {"links unreadable", kPlant, kPlant, kUnreadable, kUnreadable, kUnreadable, kUnreadable,
       kPlant, kPlant, kUnreadable},
      {"links 0xFFFFFFFF", kPlant, kPlant, 0xFFFFFFFF, 0xFFFFFFFC, 0xFFFFFFFF, 0xFFFFFFF0,
       kPlant, kPlant, 0xFFFFFFFF},
      {"header unreadable", kPlant, kPlant, 0, 0, 0, 0, kUnreadable, kUnreadable, 0},
      {"header at the top of memory", kPlant, kPlant, 0, 0, 0, 0, 0xFFFFFFA0, 0, 0},
  };
  for (const bool paused : {false, true}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.name) + (paused ? ", paused" : ""));
      ClearCalls();
      paused_ = paused ? 1 : 0;
      node0_ = k.node0;
      if (k.node0 == kPlant) {
        node0_ = NewNode(2, k.object);
        if (k.object == kPlant) {
          const uint32_t object = Allocate(44);
          PlantU32(node0_ + 4, object);
          PlantU32(object + 0x08, k.motion_cell);
          PlantU32(object + 0x10, k.state);
          PlantU32(object + 0x20, k.sector_cell);
        }
        PlantU32(node0_ + 0x24, k.global);
      }
      uint32_t header = k.header;
      if (header == kPlant) {
        header = Allocate(100);
        PlantFloat(header + 0x50, -2.0f);
        PlantU32(header + 0x60, 1);
      }
      PlantU32(kAnchorHeaderWord, header);
      uint32_t chain = k.chain;
      if (chain == kPlant) {
        chain = Allocate(12);
        PlantU32(chain + 0, 0);
        PlantU32(chain + 4, k.player_node);
        PlantU32(chain + 8, chain);
      }
      PlantU32(kPlayerChain, chain);
      PlantU8(kFollowFlag, 1);
      PlantU8(kFollowCheck, 1);
      game::kGameStateUpdate();
      EXPECT_EQ(CallsOf(kReportTime).size(), paused ? 0u : 1u);
      EXPECT_TRUE(CallsOf(kFileInSector).empty());
      ExpectGuardsKept();
    }
  }
}

// The follow step hands the camera object to the animation layer's permanence test only when its
// object can be read: one that cannot is left alone for the frame.
class EngineSectorsReviewRealPermanenceTest : public EngineSectorsReviewFrameTest {
 protected:
  void SetUp() override { SetUpFrame(/*double_permanence=*/false); }
};

TEST_F(EngineSectorsReviewRealPermanenceTest, CameraObjectThatCannotBeReadDoesNotFollow) {
  for (const uint32_t object : {kUnreadable, 0xFFFFFFF0u}) {
    ClearCalls();
    node0_ = NewNode(2, object);
    const uint32_t header = Allocate(100);
    PlantFloat(header + 0x50, 1.0f);
    PlantU32(header + 0x60, 1);
    PlantU32(kAnchorHeaderWord, header);
    PlantU8(kFollowFlag, 1);
    game::kGameStateUpdate();
    EXPECT_TRUE(CallsOf(kFollow).empty());
    EXPECT_EQ(CallsOf(kReportTime).size(), 1u);
  }
}

}  // namespace
