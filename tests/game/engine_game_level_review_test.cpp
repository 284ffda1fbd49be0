// The level load, set-up and unload steps on hostile data: scene trees with cycles, view counts
// beyond the four player slots, level names without a terminator, object lists that loop, and a
// level hook word that names no function. Each step ends, writes only its own fields and leaves
// the neighbouring words as they were.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/game/views/view_slots_records.h"
#include "support/log_capture.h"
#include "engine_game_level_fixture.h"

namespace tavo::engine::game::test {
namespace {

using tavo::test::LogCapture;

// The word right after the 300-entry snapshot table.
constexpr uint32_t kAfterSnapshotTable = 0x82BFF820 + 300 * 88;
constexpr uint32_t kGuard = 0x6D6D6D6D;

class EngineLevelReviewTest : public EngineLevelFixture {
 protected:
  // Nodes 0..4 with transforms and a guard word at +40 and +52 of each.
  void PlantNodes() {
    for (uint32_t n = 0; n < 5; ++n) {
      PlantNode(n);
      PlantU32(Node(n) + 40, kGuard);
      PlantU32(Node(n) + 52, kGuard);
    }
  }
  void ExpectGuardsKept() {
    for (uint32_t n = 0; n < 5; ++n) {
      EXPECT_EQ(ReadU32(Node(n) + 40), kGuard) << n;
      EXPECT_EQ(ReadU32(Node(n) + 52), kGuard) << n;
    }
  }
};

// Level graphs with cycles: node 0 is the level scene root, 1 and 2 its children.
struct GraphCase {
  const char* name;
  uint32_t node;    // the node whose link is forged
  uint32_t offset;  // +8 first child, +20 next sibling
  uint32_t target;  // the node it names
};

TEST_F(EngineLevelReviewTest, SnapshotAndMaskWalksEndOnCyclicGraphs) {
  const GraphCase cases[] = {
      {"child list looping back to the root", 2, 8, 0},
      {"a child naming its parent as sibling", 2, 20, 0},
      {"a node its own sibling", 2, 20, 2},
      {"two siblings naming each other", 2, 20, 1},
      {"a node its own first child", 1, 8, 1},
      {"a sibling also a child", 1, 8, 2},
  };
  for (const GraphCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlantNodes();
    Link(0, {1, 2});
    PlantU32(Node(c.node) + c.offset, Node(c.target));
    PlantU32(kLevelRootWord, Node(0));
    PlantU32(kAfterSnapshotTable, kGuard);

    kSnapshotSceneTransforms();

    const uint32_t count = ReadU32(kSnapshotCount);
    EXPECT_GE(count, 3u);
    EXPECT_LE(count, 300u);
    EXPECT_EQ(ReadU32(kSnapshotTable), Node(0));
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t node = ReadU32(kSnapshotTable + 88 * i);
      EXPECT_TRUE(node == Node(0) || node == Node(1) || node == Node(2)) << i;
    }
    EXPECT_EQ(ReadU32(kAfterSnapshotTable), kGuard);

    for (uint32_t n = 0; n < 5; ++n) PlantU32(Node(n) + 44, 0);
    kSetSubtreeMaskBits(Node(0));
    for (uint32_t n = 0; n < 3; ++n) EXPECT_EQ(ReadU32(Node(n) + 44), 0xEE7FFFFFu) << n;
    for (uint32_t n = 3; n < 5; ++n) EXPECT_EQ(ReadU32(Node(n) + 44), 0u) << n;
    ExpectGuardsKept();
  }
}

// Links and transforms naming memory that holds nothing (level data): the snapshot and mask walks
// take such a link as the end of its list and record no transform from there; the nodes before
// it are walked as before.
TEST_F(EngineLevelReviewTest, SnapshotAndMaskWalksStopAtLinksToMemoryThatHoldsNothing) {
  constexpr uint32_t kNowhere = 0x00100000;
  struct Case {
    const char* name;
    uint32_t node;
    uint32_t offset;  // +8 first child, +20 next sibling, +32 local transform
    std::vector<uint32_t> recorded;
  };
  const Case cases[] = {
      {"a first child", 1, 8, {0, 1, 2}},
      {"a next sibling", 2, 20, {0, 1, 2}},
      {"a local transform", 1, 32, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantNodes();
    Link(0, {1, 2});
    PlantU32(Node(c.node) + c.offset, kNowhere);
    PlantU32(kLevelRootWord, Node(0));
    kSnapshotSceneTransforms();
    std::vector<uint32_t> recorded;
    for (uint32_t i = 0; i < ReadU32(kSnapshotCount); ++i)
      recorded.push_back(ReadU32(kSnapshotTable + 88 * i));
    std::vector<uint32_t> expected;
    for (const uint32_t n : c.recorded) expected.push_back(Node(n));
    std::sort(recorded.begin(), recorded.end());
    EXPECT_EQ(recorded, expected);
    for (uint32_t n = 0; n < 5; ++n) PlantU32(Node(n) + 44, 0);
    kSetSubtreeMaskBits(Node(0));
    for (uint32_t n = 0; n < 3; ++n) EXPECT_EQ(ReadU32(Node(n) + 44), 0xEE7FFFFFu) << n;
    ExpectGuardsKept();
  }
}

// The set-up step's snapshot restore on a cyclic scene tree ends and puts back each recorded
// node's local transform.
TEST_F(EngineLevelReviewTest, SetUpOnACyclicSceneTreeEnds) {
  PlantNodes();
  Link(0, {1, 2});
  PlantU32(Node(2) + 20, Node(1));
  PlantU32(kLevelRootWord, Node(0));
  kSnapshotSceneTransforms();
  for (uint32_t w = 0; w < 21; ++w) PlantU32(Local(1) + 4 * w, 0xDEAD);
  PlantU8(kModeByte, 5);

  kSetUpLevelObjects();

  EXPECT_EQ(ReadU32(Local(1)), 1000u);
  EXPECT_EQ(ReadU32(Local(1) + 80), 1020u);
  ExpectGuardsKept();
}

// View counts beyond the four player slots: the four player cells and slot 4's are restored,
// the camera cell a fifth secondary record would name is not touched.
TEST_F(EngineLevelReviewTest, KeptViewCamerasStayWithinTheFiveRecords) {
  for (const uint8_t views : {uint8_t{4}, uint8_t{5}, uint8_t{255}}) {
    SCOPED_TRACE(views);
    ClearCalls();
    PlantU8(kViewCount, views);
    for (uint32_t i = 0; i < 6; ++i) {
      const uint32_t cell = kRecordArea + 8 * i;
      PlantU32(kSecondaryViews + 112 * i + 0x68, cell);
      PlantU32(cell, 0xCA0 + i);
      PlantFloat(cell + 4, 1.5f + static_cast<float>(i));
      PlantU32(kSlotCameras + 4 * i, 0x5CA0 + i);
    }
    RegisterRawDouble(kLoadLevelDataFile, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kLoadLevelDataFile, c);
      for (uint32_t i = 0; i < 6; ++i) PlantFloat(kRecordArea + 8 * i + 4, -9.0f);
    });

    kLoadLevelDataKeepingState();

    for (uint32_t i = 0; i < 5; ++i) {
      EXPECT_EQ(ReadU32(kRecordArea + 8 * i), 0x5CA0u + i) << i;
      EXPECT_EQ(ReadFloat(kRecordArea + 8 * i + 4), 1.5f + static_cast<float>(i)) << i;
    }
    EXPECT_EQ(ReadU32(kRecordArea + 40), 0xCA5u);
    EXPECT_EQ(ReadFloat(kRecordArea + 44), -9.0f);
    EXPECT_EQ(ReadU8(kViewCount), views);
  }
}

// Level names filling their 30-byte fields without a terminator: the kept names come back byte
// for byte and the bytes after the start level name's field are not written.
TEST_F(EngineLevelReviewTest, UnterminatedLevelNamesAreKeptWithinTheirFields) {
  for (uint32_t i = 0; i < 30; ++i) {
    PlantU8(kCurrentName + i, 'C');
    PlantU8(kNextName + i, 'N');
    PlantU8(kStartName + i, 'S');
  }
  PlantU8(kStartName + 30, 0x77);
  PlantU8(kStartName + 31, 0x78);
  RegisterRawDouble(kLoadLevelDataFile, [this](vdk::PPCContext& c, uint8_t*) {
    Record(kLoadLevelDataFile, c);
    for (uint32_t i = 0; i < 30; ++i) {
      PlantU8(kNextName + i, 'x');
      PlantU8(kStartName + i, 'y');
    }
    PlantU8(kStartName + 30, 0x11);
  });

  kLoadLevelDataKeepingState();

  for (uint32_t i = 0; i < 30; ++i) {
    ASSERT_EQ(ReadU8(kNextName + i), 'N') << i;
    ASSERT_EQ(ReadU8(kStartName + i), 'S') << i;
    ASSERT_EQ(ReadU8(kCurrentName + i), 'C') << i;
  }
  // The loader's own write after the field stays: only the field is restored.
  EXPECT_EQ(ReadU8(kStartName + 30), 0x11);
  EXPECT_EQ(ReadU8(kStartName + 31), 0x78);
  EXPECT_EQ(FirstArguments(kLoadLevelDataFile), (std::vector<uint32_t>{kCurrentName}));
}

// Object-entry lists and global-root child lists that loop in two: the refresh and the unload
// end, and every object met is one of the planted ones.
TEST_F(EngineLevelReviewTest, RefreshAndUnloadEndOnListsLoopingInTwo) {
  const uint32_t entry_a = kRecordArea + 0x100;
  const uint32_t entry_b = kRecordArea + 0x140;
  const uint32_t object = kRecordArea + 0x200;
  const uint32_t record = kRecordArea + 0x300;
  const uint32_t item = kRecordArea + 0x400;
  PlantU32(kObjectEntryList, entry_a);
  PlantU32(entry_a, entry_b);
  PlantU32(entry_a + 16, object);
  PlantU32(entry_b, entry_a);
  PlantU32(entry_b + 16, 0);
  PlantU32(object + 4, record);
  PlantU32(object + 12, item);
  PlantU32(record + 32, 0x01000000);
  PlantU32(item, 0x5C0);
  PlantNodes();
  Link(0, {1, 2});
  PlantU32(Node(2) + 20, Node(1));
  PlantU32(Node(1), 2);
  PlantU32(Node(2), 2);
  PlantU32(kGlobalRootWord, Node(0));

  kRefreshFlaggedObjects(1);
  EXPECT_TRUE(CallsOf(kScriptObjectStepA).empty());

  kRefreshFlaggedObjects(0);
  const auto steps = FirstArguments(kScriptObjectStepA);
  EXPECT_FALSE(steps.empty());
  EXPECT_LE(steps.size(), 1u << 16);
  for (const uint32_t word : steps) ASSERT_EQ(word, 0x5C0u);

  RecordCalls(kGetCarryOver, 1);
  kUnloadLevel();
  for (const uint32_t node : FirstArguments(kGetNodeSector)) {
    ASSERT_TRUE(node == Node(1) || node == Node(2) || node == 0) << node;
  }
  ExpectGuardsKept();
}

// An unload while phase 2 is enabled keeps the clock running and the player-record chain, and
// runs the phase-2 object unload after the final one; the other lists are emptied.
TEST_F(EngineLevelReviewTest, UnloadWithPhaseTwoKeepsThePlayerChainAndTheClock) {
  PlantU8(kModeByte, 2);
  PlantU8(kPhase2Byte, 1);
  PlantU32(kLevelObjectRootWord, Node(4));
  for (uint32_t i = 0; i < 3; ++i) {
    PlantU32(kDrawnList + 4 * i, 1 + i);
    PlantU32(kSecondList + 4 * i, 1 + i);
    PlantU32(kPlayerChain + 4 * i, 0x70 + i);
  }
  PlantU32(kPlayerChain + 12, kGuard);

  kUnloadLevel();

  EXPECT_TRUE(CallsOf(kClockStop).empty());
  EXPECT_EQ(Words(kPlayerChain, 4), (std::vector<uint32_t>{0x70, 0x71, 0x72, kGuard}));
  EXPECT_EQ(Words(kDrawnList, 3), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(Words(kSecondList, 3), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(CallOrderOf({kReleaseLevelRoot, kFinalObjectUnload, kPhase2ObjectUnload,
                         kMovieLevelChange}),
            (std::vector<uint32_t>{kReleaseLevelRoot, kFinalObjectUnload,
                                   kPhase2ObjectUnload}));
}

// The set-up step's start sound follows the engine mode as the restart left it: a restart that
// changes mode 7 plays no start sound; the checkpoint path in mode 7 plays it.
TEST_F(EngineLevelReviewTest, SetUpStartSoundReadsTheModeAfterTheRestart) {
  PlantU32(kPlayerChain, kRecordArea + 0x100);
  PlantU32(kRecordArea + 0x104, Node(9));
  PlantNode(9, 2);
  PlantU32(Node(9) + 4, kRecordArea + 0x200);
  PlantU32(kRecordArea + 0x204, kRecordArea + 0x300);
  PlantU8(kSoundFlag, 1);
  PlantU32(kHookGate, 1);
  RegisterRawDouble(kRestartLevelAt, [this](vdk::PPCContext& c, uint8_t*) {
    Record(kRestartLevelAt, c);
    PlantU8(kModeByte, 2);
  });
  PlantU8(kModeByte, 7);
  PlantU8(kRecordArea + 0x300 + 29, 0);
  kSetUpLevelObjects();
  EXPECT_EQ(CallsOf(kRestartLevelAt).size(), 1u);
  EXPECT_TRUE(CallsOf(kPlaySoundEvent).empty());

  ClearCalls();
  PlantU8(kModeByte, 7);
  PlantU8(kRecordArea + 0x300 + 29, 3);
  kSetUpLevelObjects();
  EXPECT_TRUE(CallsOf(kRestartLevelAt).empty());
  EXPECT_EQ(FirstArguments(kPlaySoundEvent), (std::vector<uint32_t>{0xFFFFFFFF}));
}

// A level hook word naming no function is not called (logged); the hook of a function runs.
TEST_F(EngineLevelReviewTest, LevelHookNamingNoFunctionIsNotCalled) {
  PlantU8(kModeByte, 5);
  PlantU32(kHookGate, 0);
  for (const uint32_t hook : {0x00001234u, 0xFFFFFFFFu, 0x82100B64u, 0x82C70000u}) {
    SCOPED_TRACE(hook);
    ClearCalls();
    PlantU32(kHookTarget, hook);
    const LogCapture capture;
    kSetUpLevelObjects();
    EXPECT_TRUE(capture.Contains("names no function"));
    ASSERT_FALSE(CallOrder().empty());
    EXPECT_EQ(CallOrder().back(), kSetViewSlotObject);
  }
  ClearCalls();
  PlantU32(kHookTarget, 0);
  kSetUpLevelObjects();
  EXPECT_EQ(CallOrder().back(), kSetViewSlotObject);
}

}  // namespace
}  // namespace tavo::engine::game::test
