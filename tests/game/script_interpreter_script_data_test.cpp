// Script data: construction of node arrays (registered for the walks), cells, text and vector
// nodes, states, instances and suspension tables, pair tables and variable models; the state
// switch and reset; the argument and list-node counts; the script parameters.
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace interp = ::tavo::script::interpreter;

inline constexpr uint32_t kEngineAlloc = 0x82189610;
inline constexpr uint32_t kHeap = 0x82A00000;    // the allocator double hands out blocks from here
inline constexpr uint32_t kHeapSize = 0x110000;  // room for the largest well-formed blocks
inline constexpr uint32_t kText = 0x82960000;
inline constexpr uint32_t kCell = 0x82960100;
inline constexpr uint32_t kScriptRecord = 0x82960200;
inline constexpr uint32_t kHolderRecord = 0x82960300;
inline constexpr uint32_t kVarHolder = 0x82960400;
inline constexpr uint32_t kFirstChannel = 0x82C07F00;  // the engine memory's current first channel
inline constexpr uint8_t kLevelChannel = 2;

class ScriptDataConstructionTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    Commit(kHeap, kHeapSize);
    PlantBytes(kHeap, std::vector<uint8_t>(kHeapSize, 0));
    // As the engine allocator, a block of size 0 or one past the heap's room is refused with a
    // fatal error (counted here).
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAlloc, [this](uint32_t size, uint32_t c) {
      allocs_.push_back({size, c});
      if (size == 0 || uint64_t{size} > kHeap + kHeapSize - next_) {
        ++fatal_;
        return 0u;
      }
      if (refuse_) return 0u;
      const uint32_t block = next_;
      next_ += (size + 15) & ~15u;
      return block;
    });
  }
  std::vector<std::pair<uint32_t, uint32_t>> allocs_;
  uint32_t next_ = kHeap;
  bool refuse_ = false;
  int fatal_ = 0;
};

TEST_F(ScriptDataConstructionTest, NodeArraysAreZeroNodesRegisteredForTheWalks) {
  const uint32_t array = interp::kCreateNodeArray(3);
  EXPECT_EQ(array, kHeap);
  EXPECT_EQ(allocs_, (std::vector<std::pair<uint32_t, uint32_t>>{{24, 0}}));
  EXPECT_EQ(interp::ReadScriptNode(array + 16).type, 0);         // inside the array
  EXPECT_EQ(interp::ReadScriptNode(array + 24).type, kTypeEnd);  // past it
  EXPECT_EQ(interp::kCreateNodeArray(0), 0u);
  EXPECT_EQ(allocs_.size(), 1u);

  interp::kInitScriptNode(array + 8, 0x12345678, 20, 3);
  EXPECT_EQ(ReadU32(array + 8), 0x12345678u);
  EXPECT_EQ(ReadU16(array + 12), 0);
  EXPECT_EQ(ReadU8(array + 14), 3);
  EXPECT_EQ(ReadU8(array + 15), 20);

  const uint32_t cell = interp::kCreateNodeListCell(2);
  EXPECT_EQ(ReadU32(cell), cell + 16);  // the cell's block, then the array's
  PlantU32(kCell, 0);
  PlantU32(kCell + 4, 0);
  const uint32_t second = interp::kCreateNodeListPair(kCell, 2);
  EXPECT_EQ(ReadU32(kCell + 4), second);
  EXPECT_EQ(ReadU32(ReadU32(kCell)), ReadU32(second));
  EXPECT_NE(ReadU32(second), 0u);

  refuse_ = true;
  EXPECT_EQ(interp::kCreateNodeArray(3), 0u);
  EXPECT_EQ(interp::kCreateNodeListCell(3), 0u);
  EXPECT_EQ(interp::kCreateScriptStates(2), 0u);
}

TEST_F(ScriptDataConstructionTest, TextAndVectorNodes) {
  PlantString(kText, "abc");
  PlantU32(kNodes, 0);
  PlantU16(kNodes + 4, 0x0102);
  PlantU8(kNodes + 6, 5);
  PlantU8(kNodes + 7, 1);
  interp::kMakeTextNode(kNodes, kText);
  EXPECT_EQ(allocs_, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 0}}));
  EXPECT_EQ(ReadU32(kNodes), kHeap);
  EXPECT_EQ(ReadString(kHeap, 8), "abc");
  EXPECT_EQ(ReadU16(kNodes + 4), 0x0102);  // span and depth are kept
  EXPECT_EQ(ReadU8(kNodes + 6), 5);
  EXPECT_EQ(ReadU8(kNodes + 7), 20);

  PlantString(kText, "");
  interp::kMakeTextNode(kNodes, kText);
  EXPECT_EQ(allocs_.back(), (std::pair<uint32_t, uint32_t>{1, 0}));

  PlantU32(kImageZero, 0x80000000);  // the image's zero, moved as its word
  interp::kMakeZeroVectorNode(kNodes);
  const uint32_t vector = ReadU32(kNodes);
  EXPECT_EQ(allocs_.back(), (std::pair<uint32_t, uint32_t>{12, 0}));
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(ReadU32(vector + 4 * i), 0x80000000u);
  EXPECT_EQ(ReadU8(kNodes + 7), 15);
}

TEST_F(ScriptDataConstructionTest, StatesInstancesAndSuspensionTables) {
  const uint32_t states = interp::kCreateScriptStates(2);
  EXPECT_EQ(allocs_.back(), (std::pair<uint32_t, uint32_t>{536, 0}));
  EXPECT_EQ(ReadU32(states + 268 + 256), 0u);
  EXPECT_EQ(interp::kCreateScriptStates(0), 0u);

  PlantU8(kDeferredDelayByte, 1);
  PlantU8(kDeferredStatusByte, 0x24);
  const uint32_t table = interp::kCreateSuspensionTable(3);
  const uint32_t entries = ReadU32(table);
  EXPECT_EQ(ReadU8(table + 4), 3);
  EXPECT_EQ(ReadU8(table + 5), 0);
  EXPECT_EQ(ReadU8(table + 6), 0);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadU8(entries + 104 * i + 102), 1);
    EXPECT_EQ(ReadU8(entries + 104 * i + 103), 0x24);
    EXPECT_EQ(ReadU32(entries + 104 * i + 96), 0u);
  }

  // An instance only of a script record whose +4 is set.
  PlantU32(kCell, kScriptRecord);
  PlantU32(kScriptRecord + 4, 0);
  PlantU32(kScriptRecord + 8, 0x82950500);
  const size_t before = allocs_.size();
  EXPECT_EQ(interp::kCreateScriptInstance(kCell, 2), 0u);
  EXPECT_EQ(allocs_.size(), before);
  EXPECT_EQ(interp::kCreateScriptInstance(0, 2), 0u);
  PlantU32(kScriptRecord + 4, 5);
  const uint32_t instance = interp::kCreateScriptInstance(kCell, 2);
  EXPECT_EQ(ReadU32(instance + 0), kCell);
  EXPECT_EQ(ReadU32(instance + 4), 0u);
  EXPECT_EQ(ReadU32(instance + 8), 0u);
  EXPECT_EQ(ReadU32(instance + 20), 0x82950500u);
  EXPECT_EQ(ReadU8(ReadU32(instance + 16) + 4), 2);
}

TEST_F(ScriptDataConstructionTest, PairTablesDescriptorsAndVariableModels) {
  PlantU32(0x82960800, 0xFFFFFFFF);
  EXPECT_EQ(interp::kInitPairTableHeader(0x82960800, 9), 9);
  EXPECT_EQ(ReadU32(0x82960800), 0u);
  EXPECT_EQ(ReadU8(0x82960804), 9);

  const uint32_t table = interp::kCreatePairTable(2);
  EXPECT_EQ(ReadU8(table + 4), 2);
  EXPECT_NE(ReadU32(table), 0u);
  const uint32_t empty = interp::kCreatePairTable(0);
  EXPECT_EQ(ReadU32(empty), 0u);
  PlantU32(kCell, kScriptRecord);
  EXPECT_EQ(ReadU32(kScriptRecord + 12), interp::kCreateModelPairTable(kCell, 1));

  PlantU16(0x8283C424, 0x0ABC);
  PlantU32(0x8283C434, 0x11223344);
  const uint32_t descriptors = interp::kCreateVariableDescriptors(2);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(ReadU32(descriptors + 16 * i + 0), 0u);
    EXPECT_EQ(ReadU32(descriptors + 16 * i + 4), 35u);
    EXPECT_EQ(ReadU16(descriptors + 16 * i + 8), 0x0ABC);
    EXPECT_EQ(ReadU32(descriptors + 16 * i + 12), 0x11223344u);
  }

  // Size 0 clears both the model cell and the holder's block word, whatever the count.
  PlantU32(kVarHolder, kHolderRecord);
  PlantU32(kHolderRecord + 8, 0xDEAD);
  PlantU32(kVarHolder + 12, 0xBEEF);
  interp::kCreateObjectVariables(kVarHolder, 0, 3);
  EXPECT_EQ(ReadU32(kHolderRecord + 8), 0u);
  EXPECT_EQ(ReadU32(kVarHolder + 12), 0u);
  PlantU32(kFirstChannel, kLevelChannel);  // made while the level's channel is current
  interp::kCreateObjectVariables(kVarHolder, 40, 2);
  const uint32_t model = ReadU32(kHolderRecord + 8);
  const uint32_t block = ReadU32(kVarHolder + 12);
  EXPECT_EQ(ReadU32(model + 8), 40u);
  EXPECT_EQ(ReadU8(model + 12), 2);
  EXPECT_NE(ReadU32(model + 0), 0u);
  EXPECT_EQ(ReadU32(ReadU32(model + 4) + 4), 35u);
  EXPECT_EQ(ReadU32(block + 0), kHolderRecord + 8);
  EXPECT_EQ(ReadU32(block + 4), 0u);
  EXPECT_NE(ReadU32(block + 8), 0u);
  // The block and its storage are live records of the script data: a named object's variables
  // are reached only through them.
  using engine::objects::LiveKind;
  EXPECT_TRUE(engine::objects::IsLiveRecord(LiveKind::kVariableBlock, block, 12));
  EXPECT_TRUE(engine::objects::IsLiveRecord(LiveKind::kStorageBlock, ReadU32(block + 8), 40));
  EXPECT_TRUE(engine::objects::IsLiveRecord(LiveKind::kStorageBlock, ReadU32(model + 0), 40));
  // Until the level gives the channel they were made in back.
  engine::objects::RemoveLiveRecordsOfChannel(kLevelChannel);
  EXPECT_FALSE(engine::objects::IsLiveRecord(LiveKind::kVariableBlock, block, 12));
  EXPECT_FALSE(engine::objects::LiesInLiveRecord(LiveKind::kStorageBlock, ReadU32(block + 8), 4));
  EXPECT_FALSE(engine::objects::LiesInLiveRecord(LiveKind::kStorageBlock, ReadU32(model + 0), 4));

  const uint32_t blank = interp::kCreateBlankRecord16(7);
  EXPECT_EQ(ReadU8(blank + 12), 7);
  EXPECT_EQ(allocs_.back(), (std::pair<uint32_t, uint32_t>{16, 0}));
  interp::kCreateBlankRecord20();
  EXPECT_EQ(allocs_.back(), (std::pair<uint32_t, uint32_t>{20, 0}));
}

TEST_F(ScriptDataConstructionTest, HostileTextsAndHoldersStayBounded) {
  // A text without a terminator within the node text bound is cut there.
  Commit(0x82980000, 0x11000);
  PlantBytes(0x82980000, std::vector<uint8_t>(0x10800, 'x'));
  interp::kMakeTextNode(kNodes, 0x82980000);
  EXPECT_EQ(allocs_.back(), (std::pair<uint32_t, uint32_t>{0x10000, 0}));
  EXPECT_EQ(ReadU8(ReadU32(kNodes) + 0xFFFF), 0);
  // A holder whose record word is 0 gets no model, and its block word is left alone.
  PlantU32(kVarHolder, 0);
  PlantU32(kVarHolder + 12, 0xBEEF);
  const size_t before = allocs_.size();
  interp::kCreateObjectVariables(kVarHolder, 40, 2);
  EXPECT_EQ(ReadU32(kVarHolder + 12), 0xBEEFu);
  EXPECT_EQ(allocs_.size(), before);
}

TEST_F(ScriptDataConstructionTest, OversizedCountsAndSizesAreScriptErrorsThatWriteNothing) {
  // Sentinels where a construction would write: the pair's out words, the holder's record's
  // model cell and the holder's block word.
  PlantU32(kCell, 0xC0C0C0C0);
  PlantU32(kCell + 4, 0xC0C0C0C0);
  PlantU32(kVarHolder, kHolderRecord);
  PlantU32(kHolderRecord + 8, 0xDEAD);
  PlantU32(kVarHolder + 12, 0xBEEF);
  const struct {
    const char* what;
    uint32_t (*construct)();
  } cases[] = {
      // Script states: past 4096; 268 x 0x10000000 passes 32 bits (the product wraps).
      {"states 4097", [] { return interp::kCreateScriptStates(0x1001); }},
      {"states 0x10000000", [] { return interp::kCreateScriptStates(0x10000000); }},
      {"states 0xFFFFFFFF", [] { return interp::kCreateScriptStates(0xFFFFFFFF); }},
      // Variable storage: past 255 variables of the largest kind (782340 bytes).
      {"storage 782341", [] { return interp::kAllocateStorage(782341); }},
      {"storage 0xFFFFFFFF", [] { return interp::kAllocateStorage(0xFFFFFFFF); }},
      {"model", [] { return interp::kCreateVariableModel(0x80000000, 3); }},
      {"block", [] { return interp::kCreateVariableBlock(kHolderRecord + 8, 0x00100000); }},
      {"object variables",
       [] {
         interp::kCreateObjectVariables(kVarHolder, 0xFFFFFFF0, 3);
         return 0u;
       }},
      // Nodes of one array: past the 16-bit count (not cut to its low bits).
      {"cell 0x10000", [] { return interp::kCreateNodeListCell(0x10000); }},
      {"cell 0x10001", [] { return interp::kCreateNodeListCell(0x10001); }},
      {"pair 0xFFFFFFFF", [] { return interp::kCreateNodeListPair(kCell, 0xFFFFFFFF); }},
  };
  for (const auto& c : cases) {
    const std::vector<uint16_t> before = errors();
    EXPECT_EQ(c.construct(), 0u) << c.what;
    std::vector<uint16_t> expected = before;
    expected.push_back(81);  // one report each
    EXPECT_EQ(errors(), expected) << c.what;
  }
  EXPECT_TRUE(allocs_.empty());
  EXPECT_EQ(fatal_, 0);
  EXPECT_EQ(ReadU32(kCell), 0xC0C0C0C0u);
  EXPECT_EQ(ReadU32(kCell + 4), 0xC0C0C0C0u);
  EXPECT_EQ(ReadU32(kHolderRecord + 8), 0xDEADu);
  EXPECT_EQ(ReadU32(kVarHolder + 12), 0xBEEFu);
}

TEST_F(ScriptDataConstructionTest, TheLimitsThemselvesAndEmptyBlocksAreBuiltWithoutAFatalRequest) {
  EXPECT_NE(interp::kCreateScriptStates(0x1000), 0u);
  EXPECT_EQ(allocs_.back(), (std::pair<uint32_t, uint32_t>{268 * 0x1000, 0}));
  next_ = kHeap;
  EXPECT_NE(interp::kAllocateStorage(782340), 0u);
  EXPECT_EQ(allocs_.back(), (std::pair<uint32_t, uint32_t>{782340, 0}));
  next_ = kHeap;
  EXPECT_NE(interp::kCreateNodeListCell(0xFFFF), 0u);
  EXPECT_EQ(allocs_.back(), (std::pair<uint32_t, uint32_t>{8 * 0xFFFF, 0}));
  // Count or size 0 (a set without suspension entries, a model or block without storage): no
  // block of 0 bytes is asked for.
  const uint32_t table = interp::kCreateSuspensionTable(0);
  EXPECT_EQ(ReadU32(table), 0u);
  EXPECT_EQ(ReadU8(table + 4), 0);
  const uint32_t model = interp::kCreateVariableModel(0, 2);
  EXPECT_EQ(ReadU32(model + 0), 0u);
  EXPECT_NE(ReadU32(model + 4), 0u);
  const uint32_t block = interp::kCreateVariableBlock(kHolderRecord + 8, 0);
  EXPECT_EQ(ReadU32(block + 8), 0u);
  EXPECT_EQ(interp::kAllocateStorage(0), 0u);
  EXPECT_EQ(fatal_, 0);
  EXPECT_TRUE(errors().empty());
}

class ScriptStateSwitchTest : public ScriptInterpreterTest {};

TEST_F(ScriptStateSwitchTest, SwitchClearsTheSuspensionsAndRestartsTheSequence) {
  PlantInstance({}, 0x82900040, 2);
  PlantU8(kSuspensions + 5, 1);
  PlantU8(kSuspensionEntries + 100, 1);  // an entry in use
  const uint32_t other = 0x82950B00;
  PlantU32(other + 260, 0x82950C00);
  PlantU32(0x82950C00, 0x82900080);
  EXPECT_EQ(interp::kSwitchScriptState(kInstance, other), 1u);
  EXPECT_EQ(ReadU32(kInstance + 8), other);
  EXPECT_EQ(ReadU32(kInstance + 12), kState);
  EXPECT_EQ(ReadU32(kInstance + 4), 0x82900080u);
  EXPECT_EQ(ReadU8(kSuspensions + 5), 0);
  EXPECT_EQ(ReadU8(kSuspensionEntries + 100), 0);

  PlantU32(other + 260, 0);  // no sequence
  interp::kSwitchScriptState(kInstance, other);
  EXPECT_EQ(ReadU32(kInstance + 4), 0u);
  EXPECT_EQ(ReadU32(kInstance + 12), other);

  interp::kResetScriptInstance(kInstance);
  EXPECT_EQ(ReadU32(kInstance + 8), kState);
  EXPECT_EQ(ReadU32(kInstance + 12), kState);
  EXPECT_EQ(ReadU32(kInstance + 4), 0x82900040u);
}

TEST_F(ScriptStateSwitchTest, ArgumentCountsTakeDirectArgumentsOnly) {
  const struct {
    std::vector<std::pair<uint8_t, uint8_t>> args;  // depth, type after the call node (depth 1)
    uint8_t expected;
  } cases[] = {
      {{{1, kTypeInteger}}, 0},  // no arguments
      {{{2, kTypeInteger}, {2, kTypeInteger}, {1, kTypeInteger}}, 2},
      {{{2, kTypeInteger}, {3, kTypeInteger}, {3, kTypeInteger}, {2, kTypeInteger}}, 2},
      {{{2, kTypeInteger}, {3, kTypeEnd}, {2, kTypeInteger}}, 1},  // a deeper end node ends it
      {{{2, kTypeInteger}, {2, kTypeInteger}}, 2},                 // the array's end ends it
  };
  for (const auto& c : cases) {
    ScriptNodes nodes;
    nodes.Add(kTypeCallProcedure, 1, 1);
    for (const auto& [depth, type] : c.args)
      nodes.Add(type, 0, depth);
    interp::ClearNodeArrays();
    const uint32_t call = PlantScript(kNodes, nodes);
    EXPECT_EQ(interp::kCountCallArguments(call + 8), c.expected);
  }
}

TEST_F(ScriptStateSwitchTest, ListNodeCountsIncludeTheEndNodeAndStopAtTheArraysEnd) {
  ScriptNodes nodes;
  nodes.Add(kTypeEnd, 0, 0);
  nodes.Add(kTypeInteger, 1, 1);
  nodes.Add(kTypeInteger, 2, 1);
  nodes.Add(kTypeEnd, 0, 0);
  nodes.Add(kTypeInteger, 3, 1);
  nodes.Add(kTypeInteger, 4, 1);  // unterminated
  PlantScript(kNodes, nodes);
  const struct {
    uint32_t first;
    uint16_t expected;
  } cases[] = {{kNodes, 1}, {kNodes + 8, 3}, {kNodes + 32, 3}, {0, 0}};
  for (const auto& c : cases) {
    PlantU32(0x82960000, c.first);
    EXPECT_EQ(interp::kCountListNodes(0x82960000), c.expected) << c.first;
  }
  EXPECT_EQ(interp::kCountListNodes(0), 0);
}

TEST_F(ScriptStateSwitchTest, ScriptParameters) {
  PlantU32(kImageZero, 0x80000000);
  interp::kSetScriptParameterA(2.5f);
  interp::kSetScriptParameterB(-4.0f);
  EXPECT_EQ(ReadFloat(0x82B3CB1C), 2.5f);
  EXPECT_EQ(interp::kGetScriptParameterA(), 2.5f);
  EXPECT_EQ(interp::kGetScriptParameterB(), -4.0f);
  interp::kResetScriptParameters();
  EXPECT_EQ(ReadU32(0x82B3CB1C), 0x80000000u);
  EXPECT_EQ(ReadU32(0x82B3CB20), 0x80000000u);
}

}  // namespace
}  // namespace tavo::test::script
