// Jumps, stack reservation, calls of host functions and of the own instance by name, raw word
// moves and new string objects.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "sound/script/cursor/cursor_api.h"
#include "sound_script_handler_fixture.h"

namespace sound_script_test {
namespace {

namespace script = tavo::sound::script;

// Handlers are called directly through their guest address, without the instruction loop, so a
// test sees the effect of one instruction on the cursor, the stack and the data area.
class ScriptFlowOpsTest : public ScriptHandlerTest {
 protected:
  // Calls the handler on the instruction that starts at `start` of the code.
  void ExecAt(uint32_t handler, const ScriptCode& code, uint32_t start) {
    Load(code);
    // Set after Load, because loading puts the read position back to 0: tests that call Exec
    // several times expect positions counted from 0 after every call.
    cursor()->read_position = start;
    vdk::guest::Call<void(script::CursorPtr)>(handler, cursor());
  }
};

// One jump: the instruction sits at `start`, and `offset` counts from that same place, not from
// the end of its argument. Inside the block the expected position is start + offset, so 8 with 16
// gives 24.
struct JumpCase {
  const char* name;
  uint32_t start;
  int32_t offset;
  uint32_t expected;  // read position; 40 is the block's end
};

class ScriptJumpTest : public ScriptFlowOpsTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(ScriptJumpTest, MovesTheReadPositionFromTheInstructionStart) {
  const JumpCase& c = GetParam();
  ScriptCode code;
  // Padding words bring the jump to c.start, which must be a multiple of 4 for the code to begin
  // exactly there.
  while (code.Here() < c.start)
    code.Word(0);
  code.Op(tavo::test::TestCode(script::kScriptOpJump)).Int(c.offset);
  // Filling up to 40 gives every case the same block end, so a refused target shows as 40 wherever
  // the jump stands. The jump takes 12 bytes, so a start above 28 would move that end.
  while (code.Here() < 40)
    code.Word(0);
  ExecAt(script::kScriptOpJump.kAddress, code, c.start);
  EXPECT_EQ(Position(), c.expected);
}

const JumpCase kJumpCases[] = {
    {"ToItself", 0, 0, 0},
    {"Back", 8, -8, 0},
    {"Forward", 8, 16, 24},
    // Outside the block the run ends at the block's end; a target below the start must not wrap
    // into a huge position that the loop's alignment would carry back to 0.
    {"PastTheEnd", 8, 1000, 40},
    {"BeforeTheBlock", 0, -4, 40},
    {"FarBeforeTheBlock", 8, INT32_MIN, 40},
};
// The case name becomes the test name's suffix, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Jumps, ScriptJumpTest, ::testing::ValuesIn(kJumpCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The three filler words keep the block's end beyond 24, so a taken jump lands inside the block
// and cannot be mistaken for one stopped at the end.
TEST_F(ScriptFlowOpsTest, ConditionalJumpsReadOffsetThenCondition) {
  // Not taken: the position passes the offset (4..12) and the truth argument (12..17).
  Exec(script::kScriptOpJumpIfFalse.kAddress,
       Instruction(script::kScriptOpJumpIfFalse).Int(24).Bool(1).Word(0).Word(0).Word(0));
  EXPECT_EQ(Position(), 17u);
  Exec(script::kScriptOpJumpIfFalse.kAddress,
       Instruction(script::kScriptOpJumpIfFalse).Int(24).Bool(0).Word(0).Word(0).Word(0));
  // Taken, the offset counts from the instruction at 0, giving 24; counted from the end of the
  // arguments it would be 17 + 24 = 41.
  EXPECT_EQ(Position(), 24u);
  Exec(script::kScriptOpJumpIfTrue.kAddress,
       Instruction(script::kScriptOpJumpIfTrue).Int(24).Bool(0).Word(0).Word(0).Word(0));
  EXPECT_EQ(Position(), 17u);
  // The low byte of 256 is zero, yet the jump is taken: any nonzero value is true, so the
  // condition must not be cut to a byte.
  Exec(script::kScriptOpJumpIfTrue.kAddress,
       Instruction(script::kScriptOpJumpIfTrue).Int(24).Bool(256).Word(0).Word(0).Word(0));
  EXPECT_EQ(Position(), 24u);
}

TEST_F(ScriptFlowOpsTest, PushZeroBytesZeroesAndRaisesTheTop) {
  Exec(script::kScriptOpPushZeroBytes.kAddress, Instruction(script::kScriptOpPushZeroBytes).Int(8));
  // Nine bytes are read for a push of eight: the last must still hold the fill, which shows that
  // the handler stopped at the count.
  EXPECT_EQ(StackBytes(0, 9), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, kStackFill}));
  // The word at cursor + 12 is stack_top, read raw from guest memory, so this also pins the
  // field's offset.
  EXPECT_EQ(ReadU32(kCursor + 12), 8u);
  EXPECT_EQ(Position(), 12u);
  // Loading new code leaves stack_top alone, so the pushes add up: 8, then 8 + 0, then 8 + 4 = 12.
  Exec(script::kScriptOpPushZeroBytes.kAddress, Instruction(script::kScriptOpPushZeroBytes).Int(0));
  EXPECT_EQ(ReadU32(kCursor + 12), 8u);
  EXPECT_EQ(ReadU8(kStack + 8), kStackFill);
  // This form takes its count from a bare word after the instruction word, so it ends at 8, where
  // the form with an argument ends at 12.
  Exec(script::kScriptOpPushZeroBytesImmediate.kAddress,
       Instruction(script::kScriptOpPushZeroBytesImmediate).Word(4));
  EXPECT_EQ(ReadU32(kCursor + 12), 12u);
  EXPECT_EQ(Position(), 8u);
}

// A reservation past the stack's size writes nothing and ends the run.
TEST_F(ScriptFlowOpsTest, PushZeroBytesPastTheStackEndsTheRun) {
  // With the top at 0x38 only 8 of the 0x40 bytes are free. 16 would reach 0x48; 0xFFFFFFF0 wraps
  // the 32-bit sum to 0x28, which looks as if it fits, so a check on the sum alone would let it
  // through.
  for (const uint32_t n : {16u, 0xFFFFFFF0u}) {
    cursor()->stack_top = 0x38;
    const ScriptCode code =
        Instruction(script::kScriptOpPushZeroBytes).Int(static_cast<int32_t>(n));
    Exec(script::kScriptOpPushZeroBytes.kAddress, code);
    EXPECT_EQ(Position(), static_cast<uint32_t>(code.Bytes().size())) << n;
    EXPECT_EQ(ReadU32(kCursor + 12), 0x38u) << n;
    EXPECT_EQ(StackBytes(0x38, 8), std::vector<uint8_t>(8, kStackFill)) << n;
    // The guard word lies directly behind the stack, at offset 0x40, where a 16-byte write from
    // 0x38 would run over it.
    EXPECT_EQ(ReadU32(kStackGuard), 0x600DF00Du) << n;
  }
}

TEST_F(ScriptFlowOpsTest, CallHostByNamePassesTheNameAndTheArgumentArea) {
  cursor()->argument_base = 8;
  Exec(script::kScriptOpCallHostByName.kAddress,
       Instruction(script::kScriptOpCallHostByName).Word(kTextRun));
  EXPECT_EQ(Position(), 8u);
  // The double reads the name through the guest address it receives, so "host run" proves that a
  // pool address arrived and not the bare offset. The area is stack base + argument base.
  EXPECT_EQ(calls_, (std::vector<HostCall>{{"host run", kPool + kTextRun, kStack + 8}}));
  // An argument base at the stack's size: no argument area.
  calls_.clear();
  // The base must be below the stack size: at 0x40 the area would start on the guard word, so the
  // host gets 0 instead.
  cursor()->argument_base = kHandlerStackSize;
  Exec(script::kScriptOpCallHostByName.kAddress,
       Instruction(script::kScriptOpCallHostByName).Word(kTextRun));
  EXPECT_EQ(calls_, (std::vector<HostCall>{{"host run", kPool + kTextRun, 0}}));
}

// In both cases the name word is still consumed and the position reaches 8, so a script goes on
// with its next instruction although no call was made.
TEST_F(ScriptFlowOpsTest, CallHostByNameCallsNothingWithoutRecordOrWithANameOutsideThePool) {
  Exec(script::kScriptOpCallHostByName.kAddress,
       Instruction(script::kScriptOpCallHostByName).Word(0x1000));
  EXPECT_EQ(Position(), 8u);
  cursor()->source_record = 0;
  Exec(script::kScriptOpCallHostByName.kAddress,
       Instruction(script::kScriptOpCallHostByName).Word(kTextRun));
  EXPECT_EQ(Position(), 8u);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ScriptFlowOpsTest, SendSelfMessageSends1001WithNameAndArgumentArea) {
  cursor()->argument_base = 4;
  Exec(script::kScriptOpSendSelfMessage.kAddress,
       Instruction(script::kScriptOpSendSelfMessage).Word(kTextRun));
  EXPECT_EQ(Position(), 8u);
  // Stops the test here if nothing was sent, since calls_[0] below would then read outside the
  // vector.
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].what, "message");
  EXPECT_EQ(calls_[0].first, 1001u);
  // The message carries the address of a two-word block, name first and argument area second. The
  // double copies both words during the call, so the test does not depend on the block outliving
  // it.
  EXPECT_EQ(message_record_, std::make_pair(kPool + kTextRun, kStack + 4));
  // Added to the stack base, this value would wrap to 4 bytes below the stack. The message still
  // goes out with its name, and only the area becomes 0.
  cursor()->argument_base = 0xFFFFFFFC;  // wrapped past the stack: no area
  Exec(script::kScriptOpSendSelfMessage.kAddress,
       Instruction(script::kScriptOpSendSelfMessage).Word(kTextRun));
  EXPECT_EQ(message_record_, std::make_pair(kPool + kTextRun, 0u));
}

TEST_F(ScriptFlowOpsTest, CallBuiltinOfAnUnknownNumberCallsNothing) {
  for (const int32_t number : {0, 27, -1}) {
    Exec(script::kScriptOpCallBuiltin.kAddress,
         Instruction(script::kScriptOpCallBuiltin).Int(number));
    EXPECT_EQ(Position(), 12u);
  }
  EXPECT_TRUE(calls_.empty());
}

// Equal `before` and `after` values mean that the move must be refused; different ones mean that a
// word must be written, be it 0.
struct MoveWordCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything; the code is
  // built when the case runs.
  ScriptCode (*operands)();
  uint32_t destination;  // the word checked
  uint32_t before;
  uint32_t after;
};

class ScriptMoveWordTest : public ScriptFlowOpsTest,
                           public ::testing::WithParamInterface<MoveWordCase> {};

// Stack top 8 with the words 0x11223344, 0x55667788; both arguments always pass (20).
TEST_P(ScriptMoveWordTest, CopiesOneWordOrWritesNothing) {
  const MoveWordCase& c = GetParam();
  cursor()->stack_top = 8;
  PlantU32(kStack, 0x11223344);
  PlantU32(kStack + 4, 0x55667788);
  // Planted after the stack words on purpose: in DataToStack the destination is the second of
  // them, and its old value must be `before`.
  PlantU32(c.destination, c.before);
  PlantU32(kData + 0x40, 0x99AABBCC);
  Exec(script::kScriptOpMoveWord.kAddress, c.operands());
  EXPECT_EQ(Position(), 20u);
  EXPECT_EQ(ReadU32(c.destination), c.after);
}

ScriptCode MoveWord() {
  return ScriptHandlerTest::Instruction(script::kScriptOpMoveWord);
}

// A stack operand counts down from the top, which is 8 here: Stack(8) is the word at offset 0,
// Stack(4) the one at 4, and Stack(12) would lie below the base. A name operand yields what the
// variable lookup answers, so an unknown name writes 0 over the 7, while a refused operand leaves
// the 7 in place.
const MoveWordCase kMoveWordCases[] = {
    {"StackToData", [] { return MoveWord().Data(0).Stack(8); }, ScriptHandlerTest::kData, 0,
     0x11223344},
    {"DataToStack", [] { return MoveWord().Stack(4).Arg(kArgDataConst, 0x40); },
     ScriptHandlerTest::kStack + 4, 0, 0x99AABBCC},
    {"EntryByName", [] { return MoveWord().Data(0).Arg(kArgVarName, ScriptHandlerTest::kTextRun); },
     ScriptHandlerTest::kData, 0, ScriptHandlerTest::kEntryRun},
    {"UnknownEntryIsNull",
     [] { return MoveWord().Data(0).Arg(kArgVarName, ScriptHandlerTest::kTextMissing); },
     ScriptHandlerTest::kData, 7, 0},
    {"ReadOnlyDestination", [] { return MoveWord().Arg(kArgDataConst, 0).Stack(8); },
     ScriptHandlerTest::kData, 7, 7},
    {"InlineSource", [] { return MoveWord().Data(0).Int(5); }, ScriptHandlerTest::kData, 7, 7},
    // Places outside their areas are refused like codes of another kind.
    {"DestinationOutsideTheData", [] { return MoveWord().Data(0x100).Stack(8); },
     ScriptHandlerTest::kData + 0x100, 7, 7},
    {"SourceOutsideTheData", [] { return MoveWord().Data(0).Arg(kArgDataConst, 0xFFFFFFFC); },
     ScriptHandlerTest::kData, 7, 7},
    {"SourceBelowTheStack", [] { return MoveWord().Data(0).Stack(12); }, ScriptHandlerTest::kData,
     7, 7},
};
INSTANTIATE_TEST_SUITE_P(MoveWord, ScriptMoveWordTest, ::testing::ValuesIn(kMoveWordCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ScriptFlowOpsTest, NewStringPutsAnEmptyStringObjectIntoThePlace) {
  // A nonzero old value makes a missing write visible.
  PlantU32(kData + 4, 0xDEADBEEF);
  Exec(script::kScriptOpNewString.kAddress, Instruction(script::kScriptOpNewString).Data(4));
  EXPECT_EQ(Position(), 12u);
  const uint32_t object = ReadU32(kData + 4);
  ASSERT_NE(object, 0u);
  EXPECT_TRUE(IsLive(object));
  EXPECT_EQ(ReadU32(object), kEmptyBuffer);
  EXPECT_TRUE(script::IsScriptStringObject(object));
  // The test frees the object itself, as the handler leaves it alive with its address in the data
  // word.
  tavo::sound::framework::kSoundFree(object);
}

// The place is overwritten with 0 even on failure, so the script is not left with the old word as
// if it were a string object. One refusal means that the handler asked once and did not retry.
TEST_F(ScriptFlowOpsTest, NewStringStoresZeroWhenNoBlockCanBeHad) {
  RefuseSoundAlloc();
  PlantU32(kData + 4, 0xDEADBEEF);
  Exec(script::kScriptOpNewString.kAddress, Instruction(script::kScriptOpNewString).Data(4));
  EXPECT_EQ(ReadU32(kData + 4), 0u);
  EXPECT_EQ(refused_, 1);
}

// The same data offset given as a constant operand can be read but not written; the argument is
// still passed, so the position is 12.
TEST_F(ScriptFlowOpsTest, NewStringWithoutAWritablePlaceChangesNothing) {
  PlantU32(kData + 4, 0xDEADBEEF);
  Exec(script::kScriptOpNewString.kAddress,
       Instruction(script::kScriptOpNewString).Arg(kArgDataConst, 4));
  EXPECT_EQ(Position(), 12u);
  EXPECT_EQ(ReadU32(kData + 4), 0xDEADBEEFu);
}

}  // namespace
}  // namespace sound_script_test
