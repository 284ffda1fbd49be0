// Compiled scripts inside the loaded level data: a node in no registered array but inside a placed
// block slot's block runs with the block as its extent; the block's release ends it; a walk stops
// at the block's last whole node; an address outside every loaded block reads as an end-of-list
// node. The data set's own snapshots run their level scripts from the snapshot's block.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/frame.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/helpers/helpers_api.h"
#include "engine/memory/memory_api.h"
#include "frontend/services/services_api.h"
#include "resource/level/loaded_places_api.h"
#include "script/errors/errors_api.h"
#include "game_data/asset_script.h"
#include "game_data/level_data_set.h"
#include "game_data/pad_controls.h"
#include "script_level_scripts_fixture.h"

namespace tavo::test::script {
namespace {

namespace helpers = ::tavo::engine::helpers;

// The block slot tables and two placed slots: 1 (the level snapshot, place 0x41400000) and 150
// (sector file 48, place 0x41900000 + 48 * 0x10000).
constexpr uint32_t kBaseTable = 0x82C5FE80;
constexpr uint32_t kEndTable = 0x82C60280;
constexpr uint32_t kSnapshotSlot = 1;
constexpr uint32_t kSnapshotPlace = 0x41400000;
constexpr uint32_t kSectorSlot = 150;
constexpr uint32_t kSectorPlace = 0x41C00000;
constexpr uint32_t kUnplacedSlot = 4;  // a slot without a place: its block lies anywhere

// The recording built-in: procedure 500, one argument; each call stores its argument in the
// global word and is counted.
constexpr uint32_t kRecorder = 500;
constexpr uint32_t kGlobalWord = 0x82941800;

// The rule's bytes: call procedure 500 (depth 1) with the integer 7 (depth 2), then an end node.
// Node: payload, span, depth, type (type 4 procedure call, 1 integer, 8 end).
const std::vector<uint8_t> kRuleBytes = {
    0x00, 0x00, 0x01, 0xF4, 0x00, 0x00, 0x01, 0x04,  // +0x00 call procedure 500
    0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x02, 0x01,  // +0x08 integer 7
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08,  // +0x10 end of list
};
constexpr uint32_t kRuleOffset = 0x40;  // where the rule lies in the block

// A block of the bytes in the slot, as the whole-file load leaves it: at the place (0: anywhere)
// and recorded in the slot's base and end words.
uint32_t PlantBlock(uint32_t slot, uint32_t place, const std::vector<uint8_t>& bytes) {
  vdk::heap::GuestHeap* const heap = vdk::heap::ProcessHeap();
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  const uint32_t block = place != 0 ? heap->AllocateAt(place, size) : heap->Allocate(size);
  EXPECT_NE(block, 0u);
  if (place != 0) { EXPECT_EQ(block, place); }
  for (uint32_t i = 0; i < size; ++i)
    vdk::guest::At<vdk::be_u8>(block + i) = bytes[i];
  vdk::guest::At<vdk::be_u32>(kBaseTable + 4 * slot) = block;
  vdk::guest::At<vdk::be_u32>(kEndTable + 4 * slot) = block + size;
  return block;
}

class ScriptLevelBlocksTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    // 40 MB: the arena reaches past the last place of the placement table.
    StartCheckingHeaps(40);
    PlantU32(kGlobalWord, 0);
    PlantProcedure(kRecorder, [this](uint32_t owner, uint32_t first, uint32_t) {
      ++calls_;
      const uint32_t next = interpreter::kEvaluateScriptNode(owner, first, kScratch);
      PlantU32(kGlobalWord, ReadU32(kScratch));
      return next;
    });
  }
  void TearDown() override {
    for (uint32_t slot : {kSnapshotSlot, kSectorSlot, kUnplacedSlot})
      helpers::ReleaseBlockSlot(slot);
    StopCheckingHeaps();
    ScriptInterpreterTest::TearDown();
  }

  // A block of size bytes holding the rule at kRuleOffset.
  static std::vector<uint8_t> BlockWithRule(uint32_t size) {
    std::vector<uint8_t> bytes(size, 0);
    std::copy(kRuleBytes.begin(), kRuleBytes.end(), bytes.begin() + kRuleOffset);
    return bytes;
  }

  // The engine memory as the start-up sets it up (the heap manager, then the engine memory), the
  // object channel pair 4 and 5 created and selected: a 0x40-byte block of channel 4's pool.
  static uint32_t AllocateInChannelFour() {
    namespace memory = ::tavo::engine::memory;
    *memory::kHeapModule = ::tavo::script::errors::kUnregisteredModule;
    *memory::kEngineModule = ::tavo::script::errors::kUnregisteredModule;
    *memory::kHeapModule = ::tavo::script::errors::kInitErrorRecords();
    memory::kInitHeapManager(10);
    memory::kInitEngineMemory();
    memory::SetupChannel4(50000);
    memory::SetupChannel5(102400);
    memory::kSelectChannelPair2();
    return memory::kEngineAlloc(0x40, 0);
  }

  // Runs the instance whose one rule starts at the node.
  uint32_t RunRuleAt(uint32_t node) {
    PlantInstance({node}, 0);
    return interpreter::kRunScriptInstance(kOwner, kInstance);
  }

  int calls_ = 0;
};

TEST_F(ScriptLevelBlocksTest, ARuleInsideAPlacedBlockRuns) {
  struct Case {
    uint32_t slot;
    uint32_t place;
  };
  for (const Case& c : {Case{kSnapshotSlot, kSnapshotPlace}, Case{kSectorSlot, kSectorPlace}}) {
    SCOPED_TRACE(c.slot);
    calls_ = 0;
    PlantU32(kGlobalWord, 0);
    const uint32_t block = PlantBlock(c.slot, c.place, BlockWithRule(0x100));
    RunRuleAt(block + kRuleOffset);
    EXPECT_EQ(calls_, 1);
    EXPECT_EQ(ReadU32(kGlobalWord), 7u);
    EXPECT_TRUE(errors().empty());
    // The extent is the whole block, nodes 8 bytes apart from the node's phase.
    const interpreter::NodeArrayExtent extent = interpreter::FindNodeArray(block + kRuleOffset);
    EXPECT_EQ(extent.first(), block);
    EXPECT_EQ(extent.count(), 0x100u / 8);
    EXPECT_TRUE(extent.Contains(block));
    EXPECT_TRUE(extent.Contains(block + 0xF8));
    EXPECT_FALSE(extent.Contains(block + 0x100));
    EXPECT_FALSE(extent.Contains(block + kRuleOffset + 4));
    // A node 4 bytes past a boundary has the other phase: from base + 4, one node fewer.
    const interpreter::NodeArrayExtent other = interpreter::FindNodeArray(block + kRuleOffset + 4);
    EXPECT_EQ(other.first(), block + 4);
    EXPECT_EQ(other.count(), 0x100u / 8 - 1);
    // Bytes +0x44 to +0x4B: payload 0x00000104, span 0, depth 0, type 7.
    EXPECT_EQ(interpreter::ReadScriptNode(block + kRuleOffset + 4).payload, 0x104u);
    EXPECT_EQ(interpreter::ReadScriptNode(block + kRuleOffset + 4).type, 7);
    // A node off the 4-byte boundaries is in no extent.
    for (uint32_t off : {1u, 2u, 3u, 6u}) {
      EXPECT_EQ(interpreter::FindNodeArray(block + kRuleOffset + off).count(), 0u);
      EXPECT_EQ(interpreter::ReadScriptNode(block + kRuleOffset + off).type, 8);
    }
    helpers::ReleaseBlockSlot(c.slot);
  }
}

// The game's own quit procedure (117) called from a rule in the level snapshot's block sets the
// engine mode to 2 (quit); once the block is released the same rule runs nothing.
TEST_F(ScriptLevelBlocksTest, ALevelScriptQuitsTheGameThroughTheBuiltIn) {
  constexpr uint32_t kQuitGame = 0x8223C1D0;
  PlantSlot(kProcedureTable, 8, 117, kQuitGame);
  PlantU8(kEngineMode, 9);
  // Call procedure 117 (depth 1, no arguments), then an end node.
  std::vector<uint8_t> bytes(0x100, 0);
  const std::vector<uint8_t> rule = {0x00, 0x00, 0x00, 0x75, 0x00, 0x00, 0x01, 0x04,
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08};
  std::copy(rule.begin(), rule.end(), bytes.begin() + kRuleOffset);
  const uint32_t block = PlantBlock(kSnapshotSlot, kSnapshotPlace, bytes);
  RunRuleAt(block + kRuleOffset);
  EXPECT_EQ(ReadU8(kEngineMode), 2);
  EXPECT_TRUE(errors().empty());
  helpers::ReleaseBlockSlot(kSnapshotSlot);
  PlantU8(kEngineMode, 9);
  RunRuleAt(block + kRuleOffset);
  EXPECT_EQ(ReadU8(kEngineMode), 9);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{71}));
}

// A rule in a block of a level memory channel's pool (channel 4, place 0x411A0000) runs; once
// the channel pair is released the same rule runs nothing.
TEST_F(ScriptLevelBlocksTest, ARuleInALevelChannelsPoolRuns) {
  namespace memory = ::tavo::engine::memory;
  const uint32_t block = AllocateInChannelFour();
  ASSERT_GE(block, 0x411A0000u);
  ASSERT_LT(block, 0x411B0000u);
  // A rule 4 bytes past an 8-byte boundary, as a channel's 4-aligned blocks may start.
  const uint32_t rule = ((block + 7) & ~7u) + 4;
  PlantBytes(rule, kRuleBytes);
  RunRuleAt(rule);
  EXPECT_EQ(calls_, 1);
  EXPECT_EQ(ReadU32(kGlobalWord), 7u);
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(interpreter::FindNodeArray(rule).first(), 0x411A0004u);
  memory::ReleaseChannelPair2();
  RunRuleAt(rule);
  EXPECT_EQ(calls_, 1);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{71}));
}

// Forged nodes on a level channel's own records: channel 4's linear pool header (place 0x411A0000)
// and the guard bytes past its top; in channel 5's free-list pool (place 0x411B0000) a freed
// chunk's size word, link and last bytes, a live chunk's size word, the free rest's size word.
// Each reads as an end of list and runs nothing (71), and no span write reaches those bytes.
TEST_F(ScriptLevelBlocksTest, NodesOnAChannelsOwnRecordsAreRefused) {
  namespace memory = ::tavo::engine::memory;
  ASSERT_EQ(AllocateInChannelFour(), 0x411A0004u);  // header 4 bytes, top 0x411A0043
  vdk::guest::StackLocal<vdk::be_u32> freed;
  *freed = memory::kEngineAlloc(0x40, 1);  // channel 5: a chunk of 17 words at its start
  ASSERT_EQ(*freed, 0x411B0004u);
  ASSERT_EQ(memory::kEngineAlloc(0x40, 1), 0x411B0048u);  // the chunk at 0x411B0044
  memory::kEngineFree(freed.ptr(), 1);
  const uint32_t forged[] = {
      0x411A0000,  // channel 4's header: length 4, alignment 4, flags 13
      0x411A0044,  // the guard bytes past channel 4's top
      0x411B0000,  // the freed chunk's size word and link
      0x411B0004,  // the freed chunk's link
      0x411B0038,  // the freed chunk's last whole node
      0x411B0040,  // its last word and the live chunk's size word
      0x411B0044,  // the live chunk's size word
      0x411B0088,  // the free rest's size word and link
  };
  EXPECT_EQ(ReadU32(0x411A0000) >> 8, 0x04040Du);
  EXPECT_EQ(ReadU32(0x411A0044), 0xE123456Eu);
  EXPECT_EQ(ReadU32(0x411B0000), 17u);
  EXPECT_EQ(ReadU32(0x411B0004), 0x411B0088u);
  EXPECT_EQ(ReadU32(0x411B0044), 17u);
  for (uint32_t node : forged) {
    SCOPED_TRACE(node);
    const uint32_t words[2] = {ReadU32(node), ReadU32(node + 4)};
    const interpreter::NodeArrayExtent extent = interpreter::FindNodeArray(node);
    EXPECT_EQ(extent.count(), 0u);
    EXPECT_EQ(interpreter::ReadScriptNode(node).type, 8);
    extent.WriteSpan(node, 0x1234);
    RunRuleAt(node);
    EXPECT_EQ(ReadU32(node), words[0]);
    EXPECT_EQ(ReadU32(node + 4), words[1]);
  }
  EXPECT_EQ(calls_, 0);
  EXPECT_EQ(errors(), std::vector<uint16_t>(std::size(forged), 71));
  memory::ReleaseChannelPair2();
}

// A rule in a live chunk of channel 5's free-list pool runs with the chunk's data as its extent
// (0x411B0004 to the chunk's end 0x411B0044, 8 nodes); a list that reaches the chunk's end stops
// there, and the next chunk's size word and link are left as they were.
TEST_F(ScriptLevelBlocksTest, ARuleInAChannelsLiveChunkStopsAtTheChunksEnd) {
  namespace memory = ::tavo::engine::memory;
  AllocateInChannelFour();
  const uint32_t data = memory::kEngineAlloc(0x40, 1);
  ASSERT_EQ(data, 0x411B0004u);
  // The chunk's last two nodes: call procedure 500 with the integer 7, no end node after them.
  const uint32_t rule = data + 0x30;
  PlantBytes(rule, std::vector<uint8_t>(kRuleBytes.begin(), kRuleBytes.begin() + 16));
  const uint32_t rest[2] = {ReadU32(0x411B0044), ReadU32(0x411B0048)};
  const interpreter::NodeArrayExtent extent = interpreter::FindNodeArray(rule);
  EXPECT_EQ(extent.first(), 0x411B0004u);
  EXPECT_EQ(extent.count(), 8u);
  EXPECT_EQ(extent.end(), 0x411B0044u);
  EXPECT_EQ(interpreter::kRunStatementList(kOwner, rule, kValue), 0x411B0044u);
  EXPECT_EQ(calls_, 1);
  EXPECT_EQ(ReadU32(kGlobalWord), 7u);
  EXPECT_EQ(interpreter::ReadScriptNode(0x411B0044).type, 8);
  extent.WriteSpan(0x411B0044, 0x1234);
  EXPECT_EQ(ReadU32(0x411B0044), rest[0]);
  EXPECT_EQ(ReadU32(0x411B0048), rest[1]);
  EXPECT_TRUE(errors().empty());
  memory::ReleaseChannelPair2();
}

// After the block's release the same address is outside every script: reported (71), nothing runs.
TEST_F(ScriptLevelBlocksTest, AReleasedBlockNoLongerRuns) {
  const uint32_t block = PlantBlock(kSnapshotSlot, kSnapshotPlace, BlockWithRule(0x100));
  const uint32_t rule = block + kRuleOffset;
  RunRuleAt(rule);
  ASSERT_EQ(calls_, 1);
  helpers::ReleaseBlockSlot(kSnapshotSlot);
  EXPECT_EQ(interpreter::FindNodeArray(rule).count(), 0u);
  EXPECT_EQ(interpreter::ReadScriptNode(rule).type, 8);
  PlantU32(kGlobalWord, 0);
  RunRuleAt(rule);
  EXPECT_EQ(calls_, 1);
  EXPECT_EQ(ReadU32(kGlobalWord), 0u);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{71}));
}

// A rule that runs off the block's end stops at its last whole node: the block ends 4 bytes into
// a second call node, which reads as an end-of-list node, so the list ends after the first call.
TEST_F(ScriptLevelBlocksTest, AWalkStopsAtTheBlocksEnd) {
  std::vector<uint8_t> bytes = BlockWithRule(kRuleOffset + 0x14);
  // +0x10: the first 4 bytes of a further call of procedure 500 in place of the end node.
  bytes[kRuleOffset + 0x10] = 0x00;
  bytes[kRuleOffset + 0x11] = 0x00;
  bytes[kRuleOffset + 0x12] = 0x01;
  bytes[kRuleOffset + 0x13] = 0xF4;
  const uint32_t block = PlantBlock(kSnapshotSlot, kSnapshotPlace, bytes);
  const uint32_t rule = block + kRuleOffset;
  const interpreter::NodeArrayExtent extent = interpreter::FindNodeArray(rule);
  EXPECT_EQ(extent.first(), block);
  EXPECT_EQ(extent.count(), (kRuleOffset + 0x10) / 8);
  EXPECT_EQ(extent.end(), rule + 0x10);
  EXPECT_FALSE(extent.HoldsSkip(rule, 3));
  EXPECT_TRUE(extent.HoldsSkip(rule, 2));
  EXPECT_EQ(interpreter::ReadScriptNode(rule + 0x10).type, 8);
  EXPECT_EQ(interpreter::kRunStatementList(kOwner, rule, kValue), rule + 0x10);
  EXPECT_EQ(calls_, 1);
  EXPECT_EQ(ReadU32(kGlobalWord), 7u);
  // A span cache written past the block's end is not written.
  extent.WriteSpan(rule + 0x10, 0x1234);
  EXPECT_EQ(ReadU32(rule + 0x10), 0x000001F4u);
}

// Forged node addresses outside every loaded placed block read as end-of-list nodes and run
// nothing: in a place's room past its block, in a place that holds no block, in a block of a slot
// without a place, in the window between the places.
TEST_F(ScriptLevelBlocksTest, AddressesOutsideTheLoadedBlocksAreRefused) {
  PlantBlock(kSnapshotSlot, kSnapshotPlace, BlockWithRule(0x100));
  const uint32_t unplaced = PlantBlock(kUnplacedSlot, 0, BlockWithRule(0x100));
  const uint32_t forged[] = {
      kSnapshotPlace + 0x100,    // slot 1's place, past its block
      kSnapshotPlace + 0x10000,  // further in slot 1's place
      0x41500000 + kRuleOffset,  // slot 2's place: no block
      kSectorPlace + kRuleOffset,
      unplaced + kRuleOffset,  // a slot's block that lies anywhere is not level data
      0x40000000,              // the window, below every place
      0x41F40000,              // the vertex header pool's place: not a block of the level data
  };
  for (uint32_t node : forged) {
    SCOPED_TRACE(node);
    EXPECT_EQ(interpreter::FindNodeArray(node).count(), 0u);
  }
  // Unplanted addresses are not read; the one with the rule's bytes runs nothing.
  RunRuleAt(unplaced + kRuleOffset);
  EXPECT_EQ(calls_, 0);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{71}));
}

// Two sector files, each as large as its place allows, lie one after the other; a list that
// reaches the end of the first does not run on through the room between them into the second:
// the node past the first block's end reads as an end of list.
TEST_F(ScriptLevelBlocksTest, AListDoesNotRunOnIntoTheNextBlock) {
  constexpr uint32_t kNextSlot = kSectorSlot + 1;
  constexpr uint32_t kFull = 0xFF00;  // the place's capacity less the room kept between places
  std::vector<uint8_t> first(kFull, 0);
  // The block's last two nodes: call procedure 500 with the integer 7.
  std::copy(kRuleBytes.begin(), kRuleBytes.begin() + 16, first.begin() + kFull - 16);
  std::vector<uint8_t> second(0x100, 0);
  // +0x00: call procedure 500 with the integer 9, then an end node.
  std::copy(kRuleBytes.begin(), kRuleBytes.end(), second.begin());
  second[0x0B] = 9;
  const uint32_t a = PlantBlock(kSectorSlot, kSectorPlace, first);
  const uint32_t b = PlantBlock(kNextSlot, kSectorPlace + 0x10000, second);
  ASSERT_EQ(b, a + 0x10000);
  EXPECT_EQ(interpreter::FindNodeArray(a + kFull - 16).end(), a + kFull);
  EXPECT_EQ(interpreter::ReadScriptNode(a + kFull - 8).payload, 7u);
  for (uint32_t gap : {kFull, kFull + 8, 0xFFF8u}) {
    EXPECT_EQ(interpreter::FindNodeArray(a + gap).count(), 0u);
  }
  EXPECT_EQ(interpreter::FindNodeArray(b).first(), b);
  RunRuleAt(a + kFull - 16);
  EXPECT_EQ(calls_, 1);
  EXPECT_EQ(ReadU32(kGlobalWord), 7u);
  helpers::ReleaseBlockSlot(kNextSlot);
}

// A built-in that releases the block the running rule lies in ends the rule there: the next
// statement lies outside every script from then on and does not run.
TEST_F(ScriptLevelBlocksTest, ABlockReleasedWhileItsRuleRunsEndsTheRule) {
  constexpr uint32_t kReleaser = 501;
  PlantProcedure(kReleaser, [](uint32_t, uint32_t first, uint32_t) {
    helpers::ReleaseBlockSlot(kSnapshotSlot);
    return first;
  });
  // call procedure 501 (no arguments), call procedure 500 with 7, end.
  std::vector<uint8_t> bytes(0x100, 0);
  const std::vector<uint8_t> release = {0x00, 0x00, 0x01, 0xF5, 0x00, 0x00, 0x01, 0x04};
  std::copy(release.begin(), release.end(), bytes.begin() + kRuleOffset);
  std::copy(kRuleBytes.begin(), kRuleBytes.end(), bytes.begin() + kRuleOffset + 8);
  const uint32_t block = PlantBlock(kSnapshotSlot, kSnapshotPlace, bytes);
  RunRuleAt(block + kRuleOffset);
  EXPECT_EQ(calls_, 0);
  EXPECT_EQ(ReadU32(kGlobalWord), 0u);
  EXPECT_FALSE(resource::level::FindLoadedPlacedBlock(block).found());
  EXPECT_EQ(interpreter::FindNodeArray(block + kRuleOffset + 8).count(), 0u);
}

// The same with the level channel pair that holds the rule released by the running rule.
TEST_F(ScriptLevelBlocksTest, AChannelReleasedWhileItsRuleRunsEndsTheRule) {
  namespace memory = ::tavo::engine::memory;
  const uint32_t block = AllocateInChannelFour();
  ASSERT_GE(block, 0x411A0000u);
  const uint32_t rule = (block + 7) & ~7u;
  PlantProcedure(501, [](uint32_t, uint32_t first, uint32_t) {
    memory::ReleaseChannelPair2();
    return first;
  });
  PlantBytes(rule, std::vector<uint8_t>{0x00, 0x00, 0x01, 0xF5, 0x00, 0x00, 0x01, 0x04});
  PlantBytes(rule + 8, kRuleBytes);
  RunRuleAt(rule);
  EXPECT_EQ(calls_, 0);
  EXPECT_EQ(ReadU32(kGlobalWord), 0u);
  EXPECT_EQ(interpreter::FindNodeArray(rule + 8).count(), 0u);
}

// A registered array inside a block keeps its own extent; the block's other nodes have the
// block's.
TEST_F(ScriptLevelBlocksTest, ARegisteredArrayInsideABlockKeepsItsExtent) {
  const uint32_t block = PlantBlock(kSnapshotSlot, kSnapshotPlace, BlockWithRule(0x100));
  interpreter::RegisterNodeArray(block + kRuleOffset, 2);
  const interpreter::NodeArrayExtent own = interpreter::FindNodeArray(block + kRuleOffset);
  EXPECT_EQ(own.first(), block + kRuleOffset);
  EXPECT_EQ(own.count(), 2u);
  // The end node after the registered array is outside it: the list ends there as well.
  EXPECT_EQ(interpreter::kRunStatementList(kOwner, block + kRuleOffset, kValue),
            block + kRuleOffset + 0x10);
  EXPECT_EQ(calls_, 1);
  const interpreter::NodeArrayExtent other = interpreter::FindNodeArray(block + 0x80);
  EXPECT_EQ(other.first(), block);
  EXPECT_EQ(other.count(), 0x100u / 8);
  interpreter::UnregisterNodeArray(block + kRuleOffset);
}

// The data set's snapshots as the level load places them (slot 1, 0x41400000), nothing registered:
// level 1's script goes to the next level on a pad press, level 2's quits; after the snapshot's
// release neither runs.
class ScriptLevelSnapshotTest : public LevelScriptTest {
 protected:
  void SetUp() override {
    LevelScriptTest::SetUp();
    StartCheckingHeaps(40);
    // The data set's scripts first bind the image's pad control (the table's one control) to
    // player 0's control 0 with the pad slot table procedure.
    PlantSlot(kProcedureTable, 8, data::kScriptProcSetPadSlotTableEntry,
              data::kSetPadSlotTableEntryHandler);
    PlantU32(kControlTable, data::kPadAControl);
    PlantBytes(data::kPadAControl, Bytes(28, 0));
  }
  // The pad control's state (+16).
  void SetControlState(int32_t state) {
    PlantU32(data::kPadAControl + 16, static_cast<uint32_t>(state));
  }
  void TearDown() override {
    helpers::ReleaseBlockSlot(kSnapshotSlot);
    StopCheckingHeaps();
    LevelScriptTest::TearDown();
  }
  // Plants level index's snapshot in slot 1; answers its script instance's address.
  uint32_t PlantSnapshot(uint32_t level_index) {
    const data::Snapshot snapshot = data::LevelSnapshot(level_index);
    EXPECT_NE(snapshot.script, 0u);
    PlantBlock(kSnapshotSlot, kSnapshotPlace, snapshot.bytes.data());
    return kSnapshotPlace + static_cast<uint32_t>(snapshot.script);
  }
  uint32_t RunInstance(uint32_t instance) {
    return interpreter::kRunScriptInstance(kOwner, instance);
  }
};

// Level 1's press also awards its achievement, through the award built-in at its procedure number
// (as the data set's image places it), before the level change.
TEST_F(ScriptLevelSnapshotTest, LevelOnesSnapshotScriptGoesToTheNextLevel) {
  PlantSlot(kProcedureTable, 8, data::kScriptProcAwardAchievement,
            data::kAwardAchievementProcedure);
  std::vector<int32_t> awards;
  RegisterDouble(frontend::services::kAwardAchievement,
                 [&](int32_t number) { awards.push_back(number); });
  const uint32_t instance = PlantSnapshot(0);
  EXPECT_EQ(instance % 8, 0u);
  SetControlState(0);
  RunInstance(instance);
  EXPECT_EQ(ReadU8(kEngineMode), 9);
  EXPECT_EQ(Translation(kGlobal), "0.2500 0.0000 0.0000") << "the walk";
  EXPECT_TRUE(awards.empty()) << "awarded without the press";
  SetControlState(1);
  RunInstance(instance);
  EXPECT_EQ(ReadU8(kEngineMode), 6);
  EXPECT_EQ(ReadString(kNextLevelName), "summit");
  EXPECT_EQ(awards, std::vector<int32_t>{static_cast<int32_t>(data::kFirstLevelAchievement)});
  EXPECT_TRUE(errors().empty());
}

TEST_F(ScriptLevelSnapshotTest, LevelTwosSnapshotScriptQuits) {
  PlantString(kCurrentLevelName, "summit");
  const uint32_t instance = PlantSnapshot(1);
  SetControlState(1);
  RunInstance(instance);
  EXPECT_EQ(ReadU8(kEngineMode), 2);
  EXPECT_EQ(errors(), std::vector<uint16_t>{});
}

// Released, the snapshot's nodes (the image's ten nodes at +0x340) are outside every script.
TEST_F(ScriptLevelSnapshotTest, AReleasedSnapshotsNodesAreOutsideEveryScript) {
  const uint32_t instance = PlantSnapshot(0);
  const uint32_t nodes = instance + 0x340;
  for (uint32_t n = 0; n < 10; ++n)
    EXPECT_EQ(interpreter::FindNodeArray(nodes + 8 * n).first(), kSnapshotPlace);
  helpers::ReleaseBlockSlot(kSnapshotSlot);
  for (uint32_t n = 0; n < 10; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(interpreter::FindNodeArray(nodes + 8 * n).count(), 0u);
    EXPECT_EQ(interpreter::ReadScriptNode(nodes + 8 * n).type, 8);
  }
}

}  // namespace
}  // namespace tavo::test::script
