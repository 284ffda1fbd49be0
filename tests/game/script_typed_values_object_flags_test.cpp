// The object flag and byte procedures, run from assembled nodes through the procedure table.
// Object node: +4 game object, +44 flag word, +48 node flags, +72 level. Game object G: +0 model
// record R, +4 descriptor (+12 the object's node), +12 script block. R: +0x94 part table (140-byte
// entries, +0 the part node), +0x98 part count, +248 mirror of +44, bytes +347, +360, +361, key
// table (+408 four keys, +424 count, +428 four 16-bit values). Selected key 0x82B3CAA8; level
// bounds 0x82005390 and 0x82005DB8; PropagateNodeLevel 0x821193B0 (a double).

#include <bit>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/errors/errors_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::ArgNode;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kHolderCell;
using tavo::test::script::kObject;
using tavo::test::script::kOwner;
using tavo::test::script::kPendingTargetWord;
using tavo::test::script::kProcedureTable;
using tavo::test::script::kTypeInteger;
using tavo::test::script::kTypeObject;
using tavo::test::script::kTypeOperator;
using tavo::test::script::ObjectArg;
using Log = tavo::test::script::CallLog;
using tavo::test::script::N;

constexpr uint32_t kRecordBytes = 0x8224EC80;
constexpr uint32_t kRecordByte347 = 0x8224ED80;
constexpr uint32_t kTargetFlag8 = 0x8224F770;
constexpr uint32_t kSelectKey = 0x8224F7D0;
constexpr uint32_t kFlagBit = 0x8224FAB0;
constexpr uint32_t kMirroredFlagBit = 0x8224FB60;
constexpr uint32_t kOwnByte9 = 0x8224FDF0;
constexpr uint32_t kOwnerFlag200000 = 0x822504A8;
constexpr uint32_t kSkipOperand = 0x82250438;
constexpr uint32_t kFlagAndLevel = 0x8224F898;

constexpr uint32_t kModel = 0x82960000;
constexpr uint32_t kDescriptor = 0x82962000;
constexpr uint32_t kParts = 0x82961000;
constexpr uint32_t kPart0 = 0x82964000;
constexpr uint32_t kPart1 = 0x82964100;
constexpr uint32_t kOther = 0x82965000;  // a second live object node
constexpr uint16_t kUnserved = 39;
constexpr uint16_t kForged = 76;

class ObjectFlagsTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005DB8, 2.0f);  // upper level bound
    PlantU32(kObject + 0, kModel);
    PlantU32(kObject + 4, kDescriptor);
    PlantU32(kDescriptor + 12, kOwner);
    PlantU32(kModel + 0x94, kParts);
    PlantU32(kModel + 0x98, 3);
    PlantU32(kParts + 0, kPart0);
    PlantU32(kParts + 140, kPart1);
    PlantU32(kParts + 280, 0);  // entry 2 empty
    PlantU32(kOwner + 44, 0x0F);
    PlantU32(kModel + 248, 0xF0);
    LiveObject(kOther, 0);
    RegisterDouble<void(uint32_t)>(0x821193B0,
                                   [this](uint32_t node) { Add("propagate " + N(node)); });
  }

  // A procedure call with the arguments of a table row.
  uint32_t CallBuiltinArgs(uint32_t index, uint32_t handler, const std::vector<ArgNode>& args,
                           uint8_t flag = 0) {
    PlantSlot(kProcedureTable, 8, index, handler, flag);
    tavo::test::ScriptNodes nodes;
    nodes.Add(tavo::test::script::kTypeCallProcedure, index, 0);
    for (const ArgNode& arg : args) nodes.Add(arg.type, arg.payload, 1);
    nodes.Add(tavo::test::script::kTypeEnd, 0, 0);
    PlantScript(kCallNode, nodes);
    return Evaluate(kCallNode);
  }
};

// One procedure call and the field it changes.
struct FieldCase {
  const char* what;
  uint32_t handler;
  uint32_t index;
  std::vector<ArgNode> args;
  uint32_t address;
  uint32_t width;  // 1 or 4
  uint32_t before;
  uint32_t after;
  std::vector<uint16_t> errors;
  uint32_t consumed;  // argument nodes consumed
};

TEST_F(ObjectFlagsTest, RecordBytesFlagsAndOwnBytesByIndex) {
  const std::vector<FieldCase> cases = {
      {"558 stores the byte", kRecordBytes, 558, {IntArg(7)}, kModel + 361, 1, 0, 7, {}, 1},
      {"558 stores 1 for 0", kRecordBytes, 558, {IntArg(0)}, kModel + 361, 1, 9, 1, {}, 1},
      {"558 stores 1 for 256", kRecordBytes, 558, {IntArg(256)}, kModel + 361, 1, 9, 1, {}, 1},
      {"559 stores the low byte", kRecordBytes, 559, {IntArg(0x1234)}, kModel + 360, 1, 0, 0x34,
       {}, 1},
      {"560 sets 0x200", kRecordBytes, 560, {IntArg(1)}, kOwner + 44, 4, 0x1, 0x201, {}, 1},
      {"560 clears 0x200 for a low byte 0", kRecordBytes, 560, {IntArg(256)}, kOwner + 44, 4,
       0x201, 0x1, {}, 1},
      {"561 is error 39 and consumes nothing", kRecordBytes, 561, {IntArg(5)}, kModel + 361, 1, 9,
       9, {kUnserved}, 0},
      {"459 stores +347", kRecordByte347, 459, {IntArg(0x1FF)}, kModel + 347, 1, 0, 0xFF, {}, 1},
      {"460 is error 39", kRecordByte347, 460, {IntArg(3)}, kModel + 347, 1, 4, 4, {kUnserved}, 0},
      {"131 sets bit 8 of +44", kTargetFlag8, 131, {}, kOwner + 44, 4, 0x11, 0x19, {}, 0},
      {"131 mirrors +44 into +248", kTargetFlag8, 131, {}, kModel + 248, 4, 0, 0x19, {}, 0},
      {"132 is ignored", kTargetFlag8, 132, {}, kOwner + 44, 4, 0x11, 0x11, {}, 0},
      {"707 sets byte 9 of the script block", kOwnByte9, 707, {IntArg(5)}, kHolderCell + 9, 1, 0,
       1, {}, 1},
      {"708 clears it", kOwnByte9, 708, {IntArg(5)}, kHolderCell + 9, 1, 1, 0, {}, 1},
      {"709 consumes its argument only", kOwnByte9, 709, {IntArg(5)}, kHolderCell + 9, 1, 3, 3, {},
       1},
      {"a non-zero integer sets 0x200000", kOwnerFlag200000, 1, {IntArg(3)}, kOwner + 48, 4, 0x1,
       0x200001, {}, 1},
      {"0.5 truncates to 0 and clears", kOwnerFlag200000, 1, {FloatArg(0.5f)}, kOwner + 48, 4,
       0x200001, 0x1, {}, 1},
      {"3e9 saturates and sets", kOwnerFlag200000, 1, {FloatArg(3e9f)}, kOwner + 48, 4, 0, 0x200000,
       {}, 1},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.width == 1) PlantU8(c.address, static_cast<uint8_t>(c.before));
    else PlantU32(c.address, c.before);
    if (c.address == kModel + 248) PlantU32(kOwner + 44, 0x11);
    const size_t reported = errors().size();
    EXPECT_EQ(CallBuiltinArgs(c.index, c.handler, c.args), AfterArgs(c.consumed));
    EXPECT_EQ(std::vector<uint16_t>(errors().begin() + static_cast<long>(reported), errors().end()),
              c.errors);
    EXPECT_EQ(c.width == 1 ? ReadU8(c.address) : ReadU32(c.address), c.after);
  }
}

TEST_F(ObjectFlagsTest, BitModesOnTheReferencedNode) {
  struct Case {
    int32_t bit;
    uint32_t mode;
    uint32_t before;
    uint32_t after;
  };
  const std::vector<Case> cases = {
      {4, 0, 0xFF, 0xEF},        {4, 1, 0x00, 0x10},       {4, 2, 0x00, 0x10},
      {4, 2, 0x10, 0x00},        {31, 1, 0, 0x80000000u},  {4, 7, 0x55, 0x55},
      {32, 1, 0x55, 0x55},       {-1, 1, 0x55, 0x55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bit) + " mode " + std::to_string(c.mode));
    PlantU32(kOther + 44, c.before);
    EXPECT_EQ(CallProcedure(1, kFlagBit, {ObjectArg(kOther), IntArg(c.bit), IntArg(c.mode)}),
              AfterArgs(3));
    EXPECT_EQ(ReadU32(kOther + 44), c.after);
  }
  EXPECT_TRUE(errors().empty());
  // A reference where no object node lives is refused: nothing is written.
  PlantU32(0x82966000 + 44, 0);
  CallProcedure(1, kFlagBit, {ObjectArg(0x82966000), IntArg(0), IntArg(1)});
  EXPECT_EQ(ReadU32(0x82966000 + 44), 0u);
  EXPECT_EQ(errors(), std::vector<uint16_t>{kForged});
}

TEST_F(ObjectFlagsTest, MirroredBitReadsTheRecordWordAndWritesBoth) {
  // +44 and +248 differ: the record's word is the one changed, and both end equal.
  CallProcedure(1, kMirroredFlagBit, {ObjectArg(kObject), IntArg(0), IntArg(1)});
  EXPECT_EQ(ReadU32(kModel + 248), 0xF1u);
  EXPECT_EQ(ReadU32(kOwner + 44), 0xF1u);
  // Mode 7 stores the record's word unchanged into both.
  PlantU32(kOwner + 44, 0x3);
  CallProcedure(1, kMirroredFlagBit, {ObjectArg(kObject), IntArg(0), IntArg(7)});
  EXPECT_EQ(ReadU32(kOwner + 44), 0xF1u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(ObjectFlagsTest, SelectedKeyAndItsValue) {
  // Key 0 is only recorded; a following value sets the value of key 0.
  EXPECT_EQ(CallProcedure(14, kSelectKey, {IntArg(0)}), AfterArgs(1));
  EXPECT_EQ(ReadU32(0x82B3CAA8), 0u);
  EXPECT_EQ(ReadU32(kModel + 424), 0u);
  CallProcedure(15, kSelectKey, {IntArg(0x12345)});
  EXPECT_EQ(ReadU32(kModel + 408), 0u);
  EXPECT_EQ(ReadU32(kModel + 424), 1u);
  EXPECT_EQ(ReadU16(kModel + 428), 0x2345u);
  // Key 9: recorded and entered with value 0; the value procedure then sets it.
  CallProcedure(14, kSelectKey, {IntArg(9)});
  EXPECT_EQ(ReadU32(0x82B3CAA8), 9u);
  EXPECT_EQ(ReadU32(kModel + 412), 9u);
  EXPECT_EQ(ReadU16(kModel + 430), 0u);
  CallProcedure(15, kSelectKey, {IntArg(-2)});
  EXPECT_EQ(ReadU16(kModel + 430), 0xFFFEu);
  EXPECT_EQ(ReadU32(kModel + 424), 2u);
  // Other indices consume nothing and report nothing.
  EXPECT_EQ(CallProcedure(16, kSelectKey, {IntArg(3)}), AfterArgs(0));
  EXPECT_TRUE(errors().empty());
}

TEST_F(ObjectFlagsTest, SlotWordsDecideWhichHandlerServesASharedSlot) {
  // Slots 11, 12, 14 and 15 are also bound to the control flow's procedures; an image whose slot
  // holds these handlers' addresses reaches them, whatever the slot binding says.
  PlantSlot(kProcedureTable, 8, 14, kSelectKey);
  PlantSlot(kProcedureTable, 8, 11, kFlagAndLevel);
  BindRegisteredSlots();
  CallProcedure(14, kSelectKey, {IntArg(5)});
  EXPECT_EQ(ReadU32(0x82B3CAA8), 5u);
  CallProcedure(11, kFlagAndLevel, {IntArg(1)});
  EXPECT_EQ(ReadU32(kOwner + 44), 0x07u);
}

TEST_F(ObjectFlagsTest, FlagAndLevelByIndex) {
  struct Case {
    const char* what;
    uint32_t index;
    std::vector<ArgNode> args;
    uint32_t address;
    uint32_t after;  // the word at the address
    uint32_t consumed;
  };
  const uint32_t k2 = std::bit_cast<uint32_t>(2.0f);
  const std::vector<Case> cases = {
      {"11 with true clears bit 8", 11, {IntArg(1)}, kOwner + 44, 0x07, 1},
      {"11 mirrors into +248", 11, {IntArg(1)}, kModel + 248, 0x07, 1},
      {"11 with false sets bit 8", 11, {IntArg(0)}, kOwner + 44, 0x0F, 1},
      {"12 below the lower bound", 12, {FloatArg(-1.0f)}, kOwner + 72, 0, 1},
      {"12 with the integer 3 above the upper bound", 12, {IntArg(3)}, kOwner + 72, k2, 1},
      {"12 inside the bounds", 12, {FloatArg(1.25f)}, kOwner + 72,
       std::bit_cast<uint32_t>(1.25f), 1},
      {"13 consumes its argument only", 13, {IntArg(1)}, kOwner + 44, 0x0F, 1},
      {"16 gives the part the target's word without bit 8", 16, {IntArg(1), IntArg(1)},
       kPart1 + 44, 0x07, 2},
      {"17 with false gives it bit 8", 17, {IntArg(1), IntArg(0)}, kPart1 + 44, 0x0F, 2},
      {"17 with false clears the part's own level bit", 17, {IntArg(1), IntArg(0)}, kPart1 + 48,
       0x1, 2},
      {"17 on an empty entry", 17, {IntArg(2), IntArg(0)}, kPart1 + 44, 0xAA, 2},
      {"18 sets the part's level, clamped", 18, {IntArg(0x10001), FloatArg(5.0f)}, kPart1 + 72, k2,
       2},
      {"18 marks the part's own level", 18, {IntArg(1), FloatArg(0.5f)}, kPart1 + 48, 0x10001, 2},
      {"19 past the part table", 19, {IntArg(3), FloatArg(0.5f)}, kPart1 + 48, 0x10001, 2},
      {"20 consumes its argument only", 20, {IntArg(1), IntArg(1)}, kOwner + 44, 0x0F, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantU32(kOwner + 44, 0x0F);
    PlantU32(kOwner + 72, 0x7F7F7F7F);
    PlantU32(kPart1 + 44, 0xAA);
    PlantU32(kPart1 + 48, 0x10001);
    PlantU32(kPart1 + 72, 0x7F7F7F7F);
    EXPECT_EQ(CallBuiltinArgs(c.index, kFlagAndLevel, c.args), AfterArgs(c.consumed));
    EXPECT_EQ(ReadU32(c.address), c.after);
  }
  // Only index 12 propagates the level to the parts.
  EXPECT_EQ(log_, (Log{"propagate " + N(kOwner), "propagate " + N(kOwner),
                       "propagate " + N(kOwner)}));
  EXPECT_TRUE(errors().empty());
}

TEST_F(ObjectFlagsTest, PartIndexOfAHugeTableIsBoundedByTheCount) {
  // A part table whose count is 2: a script's index 2 .. 65535 names no part, so no entry past
  // the table is read as a node and written through.
  PlantU32(kModel + 0x98, 2);
  PlantU32(kParts + 280, kOther);
  PlantU32(kOther + 72, 0);
  CallProcedure(18, kFlagAndLevel, {IntArg(2), FloatArg(1.0f)});
  EXPECT_EQ(ReadU32(kOther + 72), 0u);
  EXPECT_EQ(ReadU32(kOther + 48), 0u);
}

TEST_F(ObjectFlagsTest, SkipObjectOperandConsumesThePrefixItsOperandAndOneNode) {
  PlantU32(kPendingTargetWord, kOther);
  // A prefix node (type 2), its operand and one more node.
  EXPECT_EQ(CallProcedure(1, kSkipOperand,
                          {{kTypeOperator, 0}, {kTypeObject, kObject}, {kTypeInteger, 4}}, 1),
            AfterArgs(3));
  EXPECT_EQ(ReadU32(kPendingTargetWord), 0u);  // consumed
  EXPECT_EQ(CallProcedure(1, kSkipOperand, {IntArg(1), IntArg(2)}), AfterArgs(1));
  EXPECT_TRUE(errors().empty());
}

// Errors 39 and 40 are recorded, never fatal: with the real error report a handler's unserved
// index leaves the installed error hook alone and the statement list goes on.
TEST_F(ObjectFlagsTest, UnservedIndexErrorsAreRecordedAndTheListGoesOn) {
  InstallRegisteredFunctions();  // the real error report in place of the fixture's recorder
  PlantU8(0x82839830, 7);        // the interpreter's error module
  int hook_calls = 0;
  RegisterDouble<void()>(0x82808F00, [&] { ++hook_calls; });
  PlantU32(0x82B3CC20, 0x82808F00);  // the error hook
  int after = 0;
  PlantProcedure(601, [&](uint32_t, uint32_t first, uint32_t) {
    ++after;
    return first;
  });
  PlantSlot(kProcedureTable, 8, 561, kRecordBytes);
  PlantSlot(kProcedureTable, 8, 566, 0x8224EEE8);  // the node vector procedure
  tavo::test::ScriptNodes nodes;
  nodes.Add(tavo::test::script::kTypeCallProcedure, 561, 1);
  nodes.Add(tavo::test::script::kTypeCallProcedure, 566, 1);
  nodes.Add(tavo::test::script::kTypeCallProcedure, 601, 1);
  const size_t end = nodes.Add(tavo::test::script::kTypeEnd, 0, 0);
  PlantScript(tavo::test::script::kNodes, nodes);
  PlantInstance({}, 0);
  PlantU32(tavo::test::script::kCurrentInstanceWord, tavo::test::script::kInstance);
  EXPECT_EQ(tavo::script::interpreter::kRunStatementList(kOwner, tavo::test::script::kNodes,
                                                         tavo::test::script::kValue),
            tavo::test::ScriptNodes::At(tavo::test::script::kNodes, end));
  EXPECT_EQ(after, 1);
  EXPECT_EQ(tavo::script::errors::kGetErrorCode(7, 0), 39);
  EXPECT_EQ(hook_calls, 0);
}

}  // namespace
