// The argument stack instructions: pushes of every value kind, value references and script
// entries, pops, the argument base, and pushes and pops that do not fit the stack.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "sound/script/instructions/stack_ops_api.h"
#include "sound_script_handler_fixture.h"

namespace sound_script_test {
namespace {

namespace script = tavo::sound::script;

using ScriptStackOpsTest = ScriptHandlerTest;

// One push instruction and its expected effect. The code is a function so that the instruction is
// built when the test runs, not when the table is initialized. The position is where the read
// position stands afterwards, counted from the start of the instruction.
struct PushCase {
  const char* name;
  uint32_t handler;
  ScriptCode (*code)();
  std::vector<uint8_t> cell;  // the stack bytes from the old top (0xEE: not written)
  uint32_t position;
};

class ScriptPushTest : public ScriptHandlerTest, public ::testing::WithParamInterface<PushCase> {};

// Stack top 4 before the push; data word 0 holds 0xCAFEF00D.
TEST_P(ScriptPushTest, WritesItsValueIntoAWholeCellAtTheTop) {
  const PushCase& c = GetParam();
  cursor()->stack_top = 4;
  PlantU32(kData, 0xCAFEF00D);
  Exec(c.handler, c.code());
  // Compares one byte more than the cell, which must still hold the fill value, so a push that
  // writes beyond its cell fails here.
  EXPECT_EQ(StackBytes(4, static_cast<uint32_t>(c.cell.size()) + 1), [&] {
    std::vector<uint8_t> expected = c.cell;
    expected.push_back(kStackFill);
    return expected;
  }());
  // The word at offset 12 of the cursor is the stack top. It moves by the whole cell even when
  // fewer bytes are written: the Byte case stores one byte and goes from 4 to 8.
  EXPECT_EQ(ReadU32(kCursor + 12), 4 + c.cell.size());
  EXPECT_EQ(Position(), c.position);
}

// Reads the address from the entry's type and ignores the value, so entries of different types can
// share the table's one uint32_t column.
template <typename EntryT>
constexpr uint32_t At(EntryT) {
  return EntryT::kAddress;
}

// Values are stored big-endian from the first byte of the cell, so a 16-bit 0x1234 fills the first
// two bytes and leaves the other two as they were. A handle push takes its value from a variable;
// given an inline integer it pushes 0 but still uses a full cell.
const PushCase kPushCases[] = {
    {"Bool",
     At(script::kScriptOpPushBool),
     [] { return ScriptHandlerTest::Instruction(script::kScriptOpPushBool).Bool(0x500); },
     {1, 0xEE, 0xEE, 0xEE},
     9},
    {"Byte",
     At(script::kScriptOpPushByte),
     [] { return ScriptHandlerTest::Instruction(script::kScriptOpPushByte).Byte(0xAB); },
     {0xAB, 0xEE, 0xEE, 0xEE},
     9},
    {"Word16",
     At(script::kScriptOpPushWord16),
     [] { return ScriptHandlerTest::Instruction(script::kScriptOpPushWord16).Short(0x1234); },
     {0x12, 0x34, 0xEE, 0xEE},
     10},
    {"Float",
     At(script::kScriptOpPushFloat),
     [] {
       // These bits are a signaling NaN. They must arrive unchanged: a handler that passed the
       // value through floating-point arithmetic could quiet it to 0x7FC00001.
       return ScriptHandlerTest::Instruction(script::kScriptOpPushFloat).Arg(kArgFloat, 0x7F800001);
     },
     {0x7F, 0x80, 0x00, 0x01},
     12},
    {"Handle",
     At(script::kScriptOpPushHandle),
     [] { return ScriptHandlerTest::Instruction(script::kScriptOpPushHandle).Data(0); },
     {0xCA, 0xFE, 0xF0, 0x0D},
     12},
    {"HandleOfAnInline",
     At(script::kScriptOpPushHandle),
     [] { return ScriptHandlerTest::Instruction(script::kScriptOpPushHandle).Int(5); },
     {0, 0, 0, 0},
     12},
    {"Int",
     At(script::kScriptOpPushInt),
     [] { return ScriptHandlerTest::Instruction(script::kScriptOpPushInt).Int(-2); },
     {0xFF, 0xFF, 0xFF, 0xFE},
     12},
    {"WordRef",
     At(script::kScriptOpPushWordRef),
     [] { return ScriptHandlerTest::Instruction(script::kScriptOpPushWordRef).Data(0); },
     {0xCA, 0xFE, 0xF0, 0x0D},
     12},
    {"Id",
     At(script::kScriptOpPushId),
     [] { return ScriptHandlerTest::Instruction(script::kScriptOpPushId).Id64(7, 8); },
     {0, 0, 0, 7, 0, 0, 0, 8},
     16},
    {"IdImmediate",
     At(script::kScriptOpPushIdImmediate),
     [] {
       // The immediate form carries the two words straight after the instruction word, 4 + 8 = 12
       // bytes, against 16 for the Id case with the same value.
       return ScriptHandlerTest::Instruction(script::kScriptOpPushIdImmediate).Word(7).Word(8);
     },
     {0, 0, 0, 7, 0, 0, 0, 8},
     12},
};
// The name field becomes part of the test's name, so it must be unique in the table and hold only
// characters that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Pushes, ScriptPushTest, ::testing::ValuesIn(kPushCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Stack top 8 before the push; the pushed reference is the 8-byte cell at 8; code and stack
// always move 8 on.
TEST_F(ScriptStackOpsTest, PushRefNamesTheArgumentsPlaceOrParameter) {
  PlantScene();
  PlantBytes(kStack, std::vector<uint8_t>(kHandlerStackSize, kStackFill));
  // A pushed reference is two words, a kind and a pointer: kind 1 points at a place in memory,
  // kind 2 at a named parameter. An argument that has no usable place gives kind 1 with pointer 0.
  // Stack offsets count down from the top, so Stack(4) with top 8 is kStack + 4. The data area
  // ends at 0x100: a 4-byte place at 0xFC just fits, and one at 0x100 is outside.
  const struct {
    const char* name;
    ScriptCode code;
    uint32_t kind;
    uint32_t pointer;
  } cases[] = {
      {"DataVar", Instruction(script::kScriptOpPushRef).Data(8), 1, kData + 8},
      {"StackVarOfTheLastCell", Instruction(script::kScriptOpPushRef).Stack(4), 1, kStack + 4},
      {"Named1", Instruction(script::kScriptOpPushRef).Arg(kArgNamed1, 4), 2, integer_},
      {"Named2", Instruction(script::kScriptOpPushRef).Arg(kArgNamed2, 8), 2, handle_},
      {"UnknownName", Instruction(script::kScriptOpPushRef).Arg(kArgNamed1, 12), 1, 0},
      {"ReadOnlyData", Instruction(script::kScriptOpPushRef).Arg(kArgDataConst, 8), 1, 0},
      {"LocalRefOfTheEngine", Instruction(script::kScriptOpPushRef).Arg(kArgLocalRef, 0), 1, kData},
      {"Inline", Instruction(script::kScriptOpPushRef).Int(3), 1, 0},
      // A place in the area's last 4 bytes is referenced (the reference carries its room); one
      // past the area is the null place.
      {"DataVarAtTheAreasEnd", Instruction(script::kScriptOpPushRef).Data(0xFC), 1, kData + 0xFC},
      {"DataVarPastTheArea", Instruction(script::kScriptOpPushRef).Data(0x100), 1, 0},
      // Top 8 - 12: below the stack block.
      {"StackVarBelowTheStack", Instruction(script::kScriptOpPushRef).Stack(12), 1, 0},
  };
  for (const auto& c : cases) {
    // Set again for each case, because the push before it left the top at 16 and the stack offsets
    // are counted from the top.
    cursor()->stack_top = 8;
    Exec(script::kScriptOpPushRef.kAddress, c.code);
    EXPECT_EQ(Position(), 12u) << c.name;
    EXPECT_EQ(ReadU32(kCursor + 12), 16u) << c.name;
    EXPECT_EQ(ReadU32(kStack + 8), c.kind) << c.name;
    EXPECT_EQ(ReadU32(kStack + 12), c.pointer) << c.name;
  }
}

// The same argument gives kind 2 when the scope is there. Without the scope the push still takes
// its full 8 bytes, so the layout of the argument stack does not depend on whether the name was
// found.
TEST_F(ScriptStackOpsTest, PushRefWithANullScopeAndANamedArgumentPushesTheNullPlace) {
  cursor()->first_scope = 0;
  Exec(script::kScriptOpPushRef.kAddress, Instruction(script::kScriptOpPushRef).Arg(kArgNamed1, 4));
  EXPECT_EQ(ReadU32(kStack), 1u);
  EXPECT_EQ(ReadU32(kStack + 4), 0u);
  EXPECT_EQ(ReadU32(kCursor + 12), 8u);
}

// In a nested run the locals are the caller's stack, which the script writes: a reference there
// is copied only when a run handed it out.
TEST_F(ScriptStackOpsTest, PushRefCopiesOnlyHandedOutReferencesFromScriptLocals) {
  // Marks the locals as written by the script. The engine's own local reference in the table above
  // is copied without this mark being set.
  PlantU32(kCursor + 112, 1);
  PlantU32(kLocals, 1);
  PlantU32(kLocals + 4, kData + 16);  // forged
  // The forged pointer lies inside the data area, so its range alone would not give it away; it is
  // refused because no push has handed it out yet.
  Exec(script::kScriptOpPushRef.kAddress,
       Instruction(script::kScriptOpPushRef).Arg(kArgLocalRef, 0));
  EXPECT_EQ(ReadU32(kStack + 4), 0u);
  // Handed out by a push, then passed on.
  cursor()->stack_top = 0;
  // The locals are not planted again: once this push has handed out kData + 16, the words that
  // were refused before are accepted. It fills the cell at 0, so the copied reference lands at 8.
  Exec(script::kScriptOpPushRef.kAddress, Instruction(script::kScriptOpPushRef).Data(16));
  Exec(script::kScriptOpPushRef.kAddress,
       Instruction(script::kScriptOpPushRef).Arg(kArgLocalRef, 0));
  EXPECT_EQ(ReadU32(kStack + 8), 1u);
  EXPECT_EQ(ReadU32(kStack + 12), kData + 16);
}

// The cell is 8 bytes: the entry's address, then a zero word. The host must be held exactly once
// for the pushed entry.
TEST_F(ScriptStackOpsTest, PushEntryByNamePushesTheEntryAndHoldsTheHost) {
  Exec(script::kScriptOpPushEntryByName.kAddress,
       Instruction(script::kScriptOpPushEntryByName).Arg(kArgVarName, kTextRun));
  EXPECT_EQ(Position(), 12u);
  EXPECT_EQ(ReadU32(kCursor + 12), 8u);
  EXPECT_EQ(ReadU32(kStack), kEntryRun);
  EXPECT_EQ(ReadU32(kStack + 4), 0u);
  EXPECT_EQ(calls_, (std::vector<HostCall>{{"hold", kHost, 0}}));
}

// The number is the same as in the test above, but the argument's kind is not a name. The
// instruction is stepped over in full, while the stack and its top stay as they were and no hold
// is taken, since there is no pushed entry to go with it.
TEST_F(ScriptStackOpsTest, PushEntryByNameOfAnotherKindPushesNothing) {
  Exec(script::kScriptOpPushEntryByName.kAddress,
       Instruction(script::kScriptOpPushEntryByName).Int(kTextRun));
  EXPECT_EQ(Position(), 12u);
  EXPECT_EQ(ReadU32(kCursor + 12), 0u);
  EXPECT_EQ(StackBytes(0, 8), std::vector<uint8_t>(8, kStackFill));
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ScriptStackOpsTest, PopsAndTheArgumentBase) {
  cursor()->stack_top = 12;
  Exec(script::kScriptOpPopBytes.kAddress, Instruction(script::kScriptOpPopBytes).Int(4));
  EXPECT_EQ(ReadU32(kCursor + 12), 8u);
  EXPECT_EQ(Position(), 12u);
  // The base is the top minus n, so 8 - 8 = 0 here and 8 - 4 = 4 for the immediate form below. The
  // top itself does not move, and with base 0 the argument area spans the whole stack, not just
  // the part below the top.
  Exec(script::kScriptOpSetArgBase.kAddress, Instruction(script::kScriptOpSetArgBase).Int(8));
  EXPECT_EQ(ReadU32(kCursor + 64), 0u);
  EXPECT_EQ(script::GetScriptArgumentArea(cursor()).address, kStack);
  EXPECT_EQ(script::GetScriptArgumentArea(cursor()).size, kHandlerStackSize);
  Exec(script::kScriptOpSetArgBaseImmediate.kAddress,
       Instruction(script::kScriptOpSetArgBaseImmediate).Word(4));
  EXPECT_EQ(ReadU32(kCursor + 64), 4u);
  EXPECT_EQ(Position(), 8u);
  // n above the top: the base wraps past the stack and the area is absent.
  Exec(script::kScriptOpSetArgBase.kAddress, Instruction(script::kScriptOpSetArgBase).Int(12));
  // 8 - 12 wraps to 0xFFFFFFFC. The instruction stores it as it is; GetScriptArgumentArea is what
  // turns a base outside the stack into an absent area.
  EXPECT_EQ(ReadU32(kCursor + 64), 0xFFFFFFFCu);
  EXPECT_EQ(script::GetScriptArgumentArea(cursor()).address, 0u);
  Exec(script::kScriptOpPopBytesImmediate.kAddress,
       Instruction(script::kScriptOpPopBytesImmediate).Word(8));
  // Popping exactly what the stack holds is allowed and leaves it empty.
  EXPECT_EQ(ReadU32(kCursor + 12), 0u);
  EXPECT_EQ(Position(), 8u);
}

// A push that does not fit, and a pop of more than the stack holds, end the run and change no
// byte and not the top.
TEST_F(ScriptStackOpsTest, PushesAndPopsOutsideTheStackEndTheRun) {
  // Each push starts inside the stack and would end past it, for example 62 + 4 = 66 for Int and
  // 57 + 8 = 65 for Ref, the tightest case. The pop asks for 12 bytes with only 8 there.
  const struct {
    const char* name;
    uint32_t handler;
    ScriptCode code;
    uint32_t top;
  } cases[] = {
      {"Int", At(script::kScriptOpPushInt), Instruction(script::kScriptOpPushInt).Int(1), 62},
      {"Id", At(script::kScriptOpPushId), Instruction(script::kScriptOpPushId).Id64(1, 2), 60},
      {"Ref", At(script::kScriptOpPushRef), Instruction(script::kScriptOpPushRef).Data(0), 57},
      {"Entry", At(script::kScriptOpPushEntryByName),
       Instruction(script::kScriptOpPushEntryByName).Arg(kArgVarName, kTextRun), 60},
      {"Pop", At(script::kScriptOpPopBytes), Instruction(script::kScriptOpPopBytes).Int(12), 8},
  };
  for (const auto& c : cases) {
    PlantBytes(kStack, std::vector<uint8_t>(kHandlerStackSize, kStackFill));
    cursor()->stack_top = c.top;
    Exec(c.handler, c.code);
    // Ending the run leaves the read position at the end of the code, which here is the size of
    // the single instruction.
    EXPECT_EQ(Position(), static_cast<uint32_t>(c.code.Bytes().size())) << c.name;
    EXPECT_EQ(ReadU32(kCursor + 12), c.top) << c.name;
    // The whole stack is compared, so a push that wrote the part of its value that still fits
    // would be caught as well.
    EXPECT_EQ(StackBytes(0, kHandlerStackSize), std::vector<uint8_t>(kHandlerStackSize, kStackFill))
        << c.name;
    EXPECT_EQ(ReadU32(kStackGuard), 0x600DF00Du) << c.name;
  }
  // The refused entry push must not hold the host, because no entry reached the stack that the
  // hold would belong to.
  EXPECT_TRUE(calls_.empty());
}

}  // namespace
}  // namespace sound_script_test
