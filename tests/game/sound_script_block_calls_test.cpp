// Nested block calls through the instruction loop: the caller's argument area as the nested
// run's locals, the return instruction, the two readings of the operation code, the name scopes,
// the arena blocks given back, and the bounds on nesting and on work.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "sound_script_handler_fixture.h"

namespace sound_script_test {
namespace {

namespace script = tavo::sound::script;
using tavo::test::TestCode;

// The scratch arena's live-block count (the arena sits at the start of its placed block).
constexpr uint32_t kArenaLiveCount = 0x82C82000 + 16;

class ScriptBlockCallsTest : public ScriptHandlerTest {
 protected:
  static constexpr uint32_t kCodeSize = 0x600;

  void SetUp() override {
    ScriptHandlerTest::SetUp();
    cursor()->code_base = kCode;
    cursor()->code_base_size = kCodeSize;
    cursor()->block_table = kBlockTable;
  }
  // Block `index` of the table: its code at kCode + 0x300 + 0x100 * index.
  void TableBlock(uint32_t index, const ScriptCode& code, uint32_t stack_size) {
    const uint32_t offset = 0x300 + 0x100 * index;
    const auto bytes = code.Bytes();
    PlantBytes(kCode + offset, bytes);
    PlantU32(kBlockTable + 12 * index, offset);
    PlantU32(kBlockTable + 12 * index + 4, static_cast<uint32_t>(bytes.size()));
    PlantU32(kBlockTable + 12 * index + 8, stack_size);
    if (index + 1 > blocks_) blocks_ = index + 1;
    cursor()->block_count = blocks_;
  }
  static ScriptCode Call(ScriptCode code, uint32_t index, bool isolated = false) {
    const uint16_t op = isolated ? TestCode(script::kScriptOpCallBlockIsolated)
                                 : TestCode(script::kScriptOpCallBlock);
    return code.Op(op).Word(index);
  }
  static ScriptCode& SetData(ScriptCode& code, uint32_t offset, uint32_t value) {
    return code.Op(TestCode(script::kScriptOpConstInt)).Data(offset).Word(value);
  }
  uint32_t blocks_ = 0;
};

TEST_F(ScriptBlockCallsTest, ANestedRunReadsTheCallersArgumentsAndReturnsToIt) {
  ScriptCode block;
  block.Op(TestCode(script::kScriptOpMoveInt)).Data(0).Arg(kArgLocalValue, 0);
  block.Op(TestCode(script::kScriptOpReturn));
  SetData(block, 8, 9);  // after the return: never runs
  TableBlock(0, block, 16);
  ScriptCode parent;
  parent.Op(TestCode(script::kScriptOpPushInt)).Int(42);
  parent.Op(TestCode(script::kScriptOpSetArgBaseImmediate)).Word(4);
  parent = Call(parent, 0);
  SetData(parent, 4, 7);
  Run(parent);
  EXPECT_EQ(ReadU32(kData), 42u);
  EXPECT_EQ(ReadU32(kData + 8), 0u);
  EXPECT_EQ(ReadU32(kData + 4), 7u);
  EXPECT_EQ(ReadU32(kArenaLiveCount), 0u);
  EXPECT_EQ(ReadU32(kCursor + 12), 4u);
}

// Low half 0x109 (the constant move: it takes the argument's type code, 1, as its raw word),
// high half 0x103 (the integer move: 77).
TEST_F(ScriptBlockCallsTest, AnIsolatedCallReadsTheCodeFromTheUpperHalf) {
  ScriptCode block;
  block.Op(TestCode(script::kScriptOpConstInt), TestCode(script::kScriptOpMoveInt)).Data(0).Int(77);
  TableBlock(0, block, 0);
  Run(Call(ScriptCode(), 0));
  EXPECT_EQ(ReadU32(kData), 1u);
  Run(Call(ScriptCode(), 0, true));
  EXPECT_EQ(ReadU32(kData), 77u);
  EXPECT_EQ(ReadU32(kArenaLiveCount), 0u);
}

TEST_F(ScriptBlockCallsTest, AnIsolatedCallHasNoNameScopes) {
  PlantScene();
  ScriptCode block;
  // The code in both halves, for either reading.
  block.Op(TestCode(script::kScriptOpMoveInt), TestCode(script::kScriptOpMoveInt))
      .Data(12)
      .Arg(kArgNamed1, 4);
  TableBlock(0, block, 0);
  Run(Call(ScriptCode(), 0));
  EXPECT_EQ(ReadU32(kData + 12), 77u);
  PlantU32(kData + 12, 5);
  Run(Call(ScriptCode(), 0, true));
  EXPECT_EQ(ReadU32(kData + 12), 0u);
}

// A plain call keeps the second name scope too: the sound id parameter "d" (7, 8) is found.
TEST_F(ScriptBlockCallsTest, ACallKeepsTheSecondNameScope) {
  PlantScene();
  ScriptCode block;
  block.Op(TestCode(script::kScriptOpMoveId)).Data(16).Arg(kArgNamed2, 10);
  TableBlock(0, block, 0);
  Run(Call(ScriptCode(), 0));
  EXPECT_EQ(ReadU32(kData + 16), 7u);
  EXPECT_EQ(ReadU32(kData + 20), 8u);
  EXPECT_EQ(ReadU32(kArenaLiveCount), 0u);
}

// A reference to the data area's last word, handed to a nested run: an int is written through
// it, an 8-byte id is not (it would pass the area's end).
TEST_F(ScriptBlockCallsTest, AReferenceCarriesTheRoomOfItsPlace) {
  PlantU32(kData + 0x100, 0x600DF00D);
  ScriptCode block;
  block.Op(TestCode(script::kScriptOpConstInt)).Arg(kArgLocalRef, 0).Word(5);
  block.Op(TestCode(script::kScriptOpConstId)).Arg(kArgLocalRef, 0).Word(1).Word(2);
  TableBlock(0, block, 0);
  ScriptCode parent;
  parent.Op(TestCode(script::kScriptOpPushRef)).Data(0xFC);
  parent.Op(TestCode(script::kScriptOpSetArgBaseImmediate)).Word(8);
  Run(Call(parent, 0));
  EXPECT_EQ(ReadU32(kData + 0xFC), 5u);
  EXPECT_EQ(ReadU32(kData + 0x100), 0x600DF00Du);
  EXPECT_EQ(ReadU32(kArenaLiveCount), 0u);
}

// The caller goes on after the call instruction when the block cannot run: an index past the
// table, a stack the arena cannot give, a block with no code.
TEST_F(ScriptBlockCallsTest, ACallThatCannotRunIsSkipped) {
  ScriptCode block;
  SetData(block, 0, 1);
  TableBlock(0, block, 6000);
  TableBlock(1, ScriptCode(), 16);
  for (const uint32_t index : {0u, 1u, 2u, 0xFFFFFFFFu}) {
    PlantU32(kData, 0);
    PlantU32(kData + 4, 0);
    ScriptCode parent = Call(ScriptCode(), index);
    SetData(parent, 4, 5);
    Run(parent);
    EXPECT_EQ(ReadU32(kData), 0u) << index;
    EXPECT_EQ(ReadU32(kData + 4), 5u) << index;
    EXPECT_EQ(ReadU32(kArenaLiveCount), 0u) << index;
  }
}

// A block that calls itself stops at the depth bound; every level's stack goes back.
TEST_F(ScriptBlockCallsTest, RecursionStopsAtTheDepthBound) {
  ScriptCode block;
  block.Op(TestCode(script::kScriptOpPushInt)).Int(1);
  block = Call(block, 0);
  TableBlock(0, block, 8);
  ScriptCode parent = Call(ScriptCode(), 0);
  SetData(parent, 0, 5);
  Run(parent);
  EXPECT_EQ(ReadU32(kData), 5u);
  EXPECT_EQ(ReadU32(kArenaLiveCount), 0u);
  // 64 nested levels of two instructions, the parent's two.
  EXPECT_EQ(script::kScriptInstructionBudget - ReadU32(kCursor + 104), 2u + 64 * 2);
}

// A block that calls itself twice would run 2^64 calls: the nested runs share the caller's
// budget, so the whole run ends when it is spent.
TEST_F(ScriptBlockCallsTest, NestedRunsShareTheInstructionBudget) {
  TableBlock(0, Call(Call(ScriptCode(), 0), 0), 0);
  cursor()->instructions_left = 5000;
  ScriptCode parent = Call(ScriptCode(), 0);
  SetData(parent, 0, 5);
  Run(parent);
  EXPECT_EQ(ReadU32(kCursor + 104), 0u);
  EXPECT_EQ(ReadU32(kData), 0u);
  EXPECT_EQ(ReadU32(kArenaLiveCount), 0u);
}

// With the extended lookup, code 101 is the new-string instruction whatever the table holds.
TEST_F(ScriptBlockCallsTest, TheExtendedLookupRunsNewStringForCode101) {
  PlantU32(kLookupWord, script::kExtendedHandlerLookup.kAddress);
  ScriptCode code;
  code.Op(101).Data(4);
  Run(code);
  const uint32_t object = ReadU32(kData + 4);
  ASSERT_NE(object, 0u);
  EXPECT_EQ(ReadU32(object), kEmptyBuffer);
  tavo::sound::framework::kSoundFree(object);
}

}  // namespace
}  // namespace sound_script_test
