// The typed instructions as tables of (operands, the destination's word before, its word after,
// the read position the handler leaves), each with the data variable at offset 0 as destination.
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "sound_script_handler_fixture.h"

namespace sound_script_test {
namespace {

namespace script = tavo::sound::script;

// Expected floats are compared as guest words, so a result must match in every bit, including the
// sign of a zero.
uint32_t Bits(float value) {
  return std::bit_cast<uint32_t>(value);
}

// One row of a table. The operands callback appends only what follows the destination, since the
// test body writes the instruction word and the destination itself.
struct WordCase {
  const char* name;
  uint32_t handler;
  std::function<void(ScriptCode&)> operands;
  // For one- and two-byte results the filler bytes show that the rest of the word is kept: storing
  // byte 0x7F over 0x00AABBCC gives 0x7FAABBCC, as the guest's first byte is the top one.
  uint32_t before;    // the data word at offset 0 before
  uint32_t after;     // and after
  // Operands start at 12 with a 4-byte type word. The position then moves by the value's width: 17
  // after a byte, 18 after a 16-bit word, 20 after an int. The next operand starts at the next
  // multiple of 4, so two bytes end at 25 (17 rounds up to 20, plus 5), two 16-bit words at 26 and
  // two ints at 28.
  uint32_t position;  // read position after the handler
};

class ScriptTypedOpsTest : public ScriptHandlerTest,
                           public ::testing::WithParamInterface<WordCase> {};

// Instruction word 0..4, destination 4..12, then the operands from 12.
TEST_P(ScriptTypedOpsTest, StoresTheResultAndPassesItsOperands) {
  const WordCase& c = GetParam();
  // Planted before the run because compound assignments take this word as their left operand, and
  // narrow stores leave part of it in place.
  PlantU32(kData, c.before);
  ScriptCode code;
  code.Op(tavo::test::TestCode(c.handler)).Data(0);
  // The destination has to come first in the code, as the handlers bind it before they read any
  // operand.
  c.operands(code);
  Exec(c.handler, code);
  EXPECT_EQ(ReadU32(kData), c.after);
  EXPECT_EQ(Position(), c.position);
}

// A quiet NaN can pass through a float argument. The signalling pattern 0x7F800001 is given to the
// tables as a raw word instead, since handling it as a float may change its bits.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Bool(256) has a zero low byte and still stores 1, so the whole word is tested and the result is
// normalised. In the two ConstBool rows the words at 12 and 16 have opposite truth values, so
// reading the wrong one gives the wrong result.
const WordCase kMoveAndConstCases[] = {
    {"MoveBool", script::kScriptOpMoveBool.kAddress, [](ScriptCode& c) { c.Bool(256); }, 0,
     0x01000000, 17},
    {"MoveByte", script::kScriptOpMoveByte.kAddress, [](ScriptCode& c) { c.Byte(0x7F); },
     0x00AABBCC, 0x7FAABBCC, 17},
    {"MoveWord16", script::kScriptOpMoveWord16.kAddress, [](ScriptCode& c) { c.Short(0xBEEF); },
     0x0000CCDD, 0xBEEFCCDD, 18},
    {"MoveInt", script::kScriptOpMoveInt.kAddress, [](ScriptCode& c) { c.Int(-5); }, 0, 0xFFFFFFFB,
     20},
    // A signalling NaN is moved bit for bit.
    {"MoveFloat", script::kScriptOpMoveFloat.kAddress,
     [](ScriptCode& c) { c.Arg(kArgFloat, 0x7F800001); }, 0, 0x7F800001, 20},
    {"MoveFloatFromData", script::kScriptOpMoveFloat.kAddress, [](ScriptCode& c) { c.Data(0); },
     0x7F800001, 0x7F800001, 20},
    {"ConstInt", script::kScriptOpConstInt.kAddress, [](ScriptCode& c) { c.Word(0x12345678); }, 0,
     0x12345678, 16},
    {"ConstFloat", script::kScriptOpConstFloat.kAddress, [](ScriptCode& c) { c.Word(0x7F800001); },
     0, 0x7F800001, 16},
    // The truth word starts 4 bytes after the position the destination leaves (12): the word at
    // 16; the position moves by one byte only.
    {"ConstBoolTrue", script::kScriptOpConstBool.kAddress, [](ScriptCode& c) { c.Word(0).Word(5); },
     0x00AABBCC, 0x01AABBCC, 13},
    {"ConstBoolFalse", script::kScriptOpConstBool.kAddress,
     [](ScriptCode& c) { c.Word(5).Word(0); }, 0xFFAABBCC, 0x00AABBCC, 13},
};
// The row names become part of the gtest names, so they must be unique within a table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Moves, ScriptTypedOpsTest, ::testing::ValuesIn(kMoveAndConstCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Bytes wrap at 256: 200 + 100 = 300 = 0x12C stores 0x2C, and 250 + 10 stores 4. Division by zero
// gives a fixed value per type: 0xFF for a byte, 0x7FFF7FFF for an int, and for a float
// 2147450880, which is that int rounded to single precision. Minus zero counts as zero. The most
// negative int divided by -1 has no int result and is undefined in C++, so a handler needs its own
// path to give 0x80000000. In the last row 32 + 1 = 33 = 0x21.
const WordCase kArithmeticCases[] = {
    {"AddByteKeepsTheLowEightBits", script::kScriptOpAddByte.kAddress,
     [](ScriptCode& c) { c.Byte(200).Byte(100); }, 0, 0x2C000000, 25},
    {"AddIntWraps", script::kScriptOpAddInt.kAddress,
     [](ScriptCode& c) { c.Int(0x7FFFFFFF).Int(1); }, 0, 0x80000000, 28},
    {"AddFloat", script::kScriptOpAddFloat.kAddress,
     [](ScriptCode& c) { c.Float(1.5f).Float(2.25f); }, 0, Bits(3.75f), 28},
    // Single precision: 1 + 2^-24 rounds back to 1.
    {"AddFloatRoundsToSingle", script::kScriptOpAddFloat.kAddress,
     [](ScriptCode& c) { c.Float(1.0f).Float(0x1p-24f); }, 0, Bits(1.0f), 28},
    {"AddAssignByte", script::kScriptOpAddAssignByte.kAddress, [](ScriptCode& c) { c.Byte(10); },
     0xFA000000, 0x04000000, 17},
    {"AddAssignInt", script::kScriptOpAddAssignInt.kAddress, [](ScriptCode& c) { c.Int(2); },
     0xFFFFFFFF, 1, 20},
    {"AddAssignFloat", script::kScriptOpAddAssignFloat.kAddress,
     [](ScriptCode& c) { c.Float(0.5f); }, Bits(1.0f), Bits(1.5f), 20},
    {"SubAssignByteWraps", script::kScriptOpSubAssignByte.kAddress,
     [](ScriptCode& c) { c.Byte(1); }, 0, 0xFF000000, 17},
    {"SubAssignInt", script::kScriptOpSubAssignInt.kAddress, [](ScriptCode& c) { c.Int(7); }, 5,
     0xFFFFFFFE, 20},
    {"SubAssignFloat", script::kScriptOpSubAssignFloat.kAddress,
     [](ScriptCode& c) { c.Float(0.25f); }, Bits(1.0f), Bits(0.75f), 20},
    {"DivideByte", script::kScriptOpDivideByte.kAddress, [](ScriptCode& c) { c.Byte(7).Byte(2); },
     0, 0x03000000, 25},
    {"DivideByteByZero", script::kScriptOpDivideByte.kAddress,
     [](ScriptCode& c) { c.Byte(9).Byte(0); }, 0, 0xFF000000, 25},
    {"DivideIntTruncatesTowardZero", script::kScriptOpDivideInt.kAddress,
     [](ScriptCode& c) { c.Int(-7).Int(2); }, 0, 0xFFFFFFFD, 28},
    {"DivideIntByZero", script::kScriptOpDivideInt.kAddress, [](ScriptCode& c) { c.Int(5).Int(0); },
     0, 0x7FFF7FFF, 28},
    {"DivideIntMostNegativeByMinusOne", script::kScriptOpDivideInt.kAddress,
     [](ScriptCode& c) { c.Int(INT32_MIN).Int(-1); }, 0, 0x80000000, 28},
    {"DivideFloat", script::kScriptOpDivideFloat.kAddress,
     [](ScriptCode& c) { c.Float(6.0f).Float(4.0f); }, 0, Bits(1.5f), 28},
    {"DivideFloatByZero", script::kScriptOpDivideFloat.kAddress,
     [](ScriptCode& c) { c.Float(1.0f).Float(0.0f); }, 0, Bits(2147450880.0f), 28},
    {"DivideFloatByMinusZero", script::kScriptOpDivideFloat.kAddress,
     [](ScriptCode& c) { c.Float(1.0f).Float(-0.0f); }, 0, Bits(2147450880.0f), 28},
    // The byte reader's default (32) for an argument of another kind.
    {"AddByteOnAnIntOperand", script::kScriptOpAddByte.kAddress,
     [](ScriptCode& c) { c.Int(1).Byte(1); }, 0, 0x21000000, 25},
};
// The prefix must differ from those of the suite's other instantiations, as gtest builds the full
// test name from it.
INSTANTIATE_TEST_SUITE_P(Arithmetic, ScriptTypedOpsTest, ::testing::ValuesIn(kArithmeticCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A bool occupies the first byte of its cell, which is the top byte of the word read back.
constexpr uint32_t kTrue = 0x01000000;
constexpr uint32_t kFalse = 0;

// Bytes and 16-bit words compare unsigned, ints signed: 0x8000 <= 0x7FFF is false here but would
// be true for signed values. With a NaN, equal and greater are false, while both or-equal forms
// are true, as if the opposite strict comparison were negated; C++'s own >= and <= would give
// false. A float converts to true only beyond 0.0001 on either side of zero, so the bound itself
// and NaN are false. 16777217 lies halfway between two floats and goes to the even one, 16777216.
// Many rows that expect false start from kTrue, so a missing store fails.
const WordCase kComparisonCases[] = {
    {"EqualBool", script::kScriptOpEqualBool.kAddress, [](ScriptCode& c) { c.Bool(2).Bool(1); }, 0,
     kTrue, 25},
    {"EqualByte", script::kScriptOpEqualByte.kAddress, [](ScriptCode& c) { c.Byte(3).Byte(4); }, 0,
     kFalse, 25},
    {"EqualWord16", script::kScriptOpEqualWord16.kAddress,
     [](ScriptCode& c) { c.Short(0x1234).Short(0x1234); }, 0, kTrue, 26},
    {"EqualInt", script::kScriptOpEqualInt.kAddress, [](ScriptCode& c) { c.Int(-1).Int(-1); }, 0,
     kTrue, 28},
    {"EqualFloatZeros", script::kScriptOpEqualFloat.kAddress,
     [](ScriptCode& c) { c.Float(-0.0f).Float(0.0f); }, 0, kTrue, 28},
    {"EqualFloatNaN", script::kScriptOpEqualFloat.kAddress,
     [](ScriptCode& c) { c.Float(kNaN).Float(kNaN); }, kTrue, kFalse, 28},
    {"GreaterByteUnsigned", script::kScriptOpGreaterByte.kAddress,
     [](ScriptCode& c) { c.Byte(200).Byte(100); }, 0, kTrue, 25},
    {"GreaterWord16Unsigned", script::kScriptOpGreaterWord16.kAddress,
     [](ScriptCode& c) { c.Short(0xFFFF).Short(1); }, 0, kTrue, 26},
    {"GreaterIntSigned", script::kScriptOpGreaterInt.kAddress,
     [](ScriptCode& c) { c.Int(-1).Int(1); }, kTrue, kFalse, 28},
    {"GreaterFloatNaN", script::kScriptOpGreaterFloat.kAddress,
     [](ScriptCode& c) { c.Float(kNaN).Float(1.0f); }, kTrue, kFalse, 28},
    {"GreaterOrEqualByte", script::kScriptOpGreaterOrEqualByte.kAddress,
     [](ScriptCode& c) { c.Byte(5).Byte(5); }, 0, kTrue, 25},
    {"GreaterOrEqualWord16", script::kScriptOpGreaterOrEqualWord16.kAddress,
     [](ScriptCode& c) { c.Short(1).Short(0xFFFF); }, kTrue, kFalse, 26},
    {"GreaterOrEqualInt", script::kScriptOpGreaterOrEqualInt.kAddress,
     [](ScriptCode& c) { c.Int(-2).Int(-1); }, kTrue, kFalse, 28},
    {"GreaterOrEqualFloatNaN", script::kScriptOpGreaterOrEqualFloat.kAddress,
     [](ScriptCode& c) { c.Float(kNaN).Float(1.0f); }, 0, kTrue, 28},
    {"LessOrEqualByte", script::kScriptOpLessOrEqualByte.kAddress,
     [](ScriptCode& c) { c.Byte(100).Byte(200); }, 0, kTrue, 25},
    {"LessOrEqualWord16", script::kScriptOpLessOrEqualWord16.kAddress,
     [](ScriptCode& c) { c.Short(0x8000).Short(0x7FFF); }, kTrue, kFalse, 26},
    {"LessOrEqualInt", script::kScriptOpLessOrEqualInt.kAddress,
     [](ScriptCode& c) { c.Int(-1).Int(-1); }, 0, kTrue, 28},
    {"LessOrEqualFloatNaN", script::kScriptOpLessOrEqualFloat.kAddress,
     [](ScriptCode& c) { c.Float(1.0f).Float(kNaN); }, 0, kTrue, 28},
    {"IsNullHandle", script::kScriptOpIsNullHandle.kAddress, [](ScriptCode& c) { c.Data(4); }, 0,
     kTrue, 20},
    // Both operands are read even when the first decides.
    {"AndBool", script::kScriptOpAndBool.kAddress, [](ScriptCode& c) { c.Bool(0).Bool(1); }, kTrue,
     kFalse, 25},
    {"AndBoolTrue", script::kScriptOpAndBool.kAddress, [](ScriptCode& c) { c.Bool(7).Bool(1); }, 0,
     kTrue, 25},
    {"NotBool", script::kScriptOpNotBool.kAddress, [](ScriptCode& c) { c.Bool(0); }, 0, kTrue, 17},
    {"NotInt", script::kScriptOpNotInt.kAddress, [](ScriptCode& c) { c.Int(3); }, kTrue, kFalse,
     20},
    {"ConvertByteToBool", script::kScriptOpConvertByteToBool.kAddress,
     [](ScriptCode& c) { c.Byte(0); }, kTrue, kFalse, 17},
    {"ConvertFloatToBoolInsideTheBounds", script::kScriptOpConvertFloatToBool.kAddress,
     [](ScriptCode& c) { c.Float(0.00005f); }, kTrue, kFalse, 20},
    {"ConvertFloatToBoolOnTheBound", script::kScriptOpConvertFloatToBool.kAddress,
     [](ScriptCode& c) { c.Float(0.0001f); }, kTrue, kFalse, 20},
    {"ConvertFloatToBoolNegative", script::kScriptOpConvertFloatToBool.kAddress,
     [](ScriptCode& c) { c.Float(-0.5f); }, 0, kTrue, 20},
    {"ConvertFloatToBoolNaN", script::kScriptOpConvertFloatToBool.kAddress,
     [](ScriptCode& c) { c.Float(kNaN); }, kTrue, kFalse, 20},
    {"ConvertByteToInt", script::kScriptOpConvertByteToInt.kAddress,
     [](ScriptCode& c) { c.Byte(200); }, 0, 200, 17},
    {"ConvertByteToFloat", script::kScriptOpConvertByteToFloat.kAddress,
     [](ScriptCode& c) { c.Byte(200); }, 0, Bits(200.0f), 17},
    {"ConvertIntToFloatNearest", script::kScriptOpConvertIntToFloat.kAddress,
     [](ScriptCode& c) { c.Int(16777217); }, 0, Bits(16777216.0f), 20},
    {"ConvertIntToFloatNegative", script::kScriptOpConvertIntToFloat.kAddress,
     [](ScriptCode& c) { c.Int(-3); }, 0, Bits(-3.0f), 20},
    // Texts compare as unsigned bytes, case-sensitive; the shorter text's terminator takes part.
    {"GreaterStringCase", script::kScriptOpGreaterString.kAddress,
     [](ScriptCode& c) {
       c.Arg(kArgString, ScriptHandlerTest::kTextB).Arg(kArgString, ScriptHandlerTest::kTextA);
     },
     kTrue, kFalse, 28},
    // 0xC0 sorts after 'a' (0x61) as an unsigned byte.
    {"GreaterStringHighByte", script::kScriptOpGreaterString.kAddress,
     [](ScriptCode& c) {
       // Compared as signed bytes, 0xC0 would be -64 and sort below 97, which would turn the
       // result to false.
       c.Arg(kArgString, ScriptHandlerTest::kTextHigh).Arg(kArgString, ScriptHandlerTest::kTextA);
     },
     0, kTrue, 28},
    {"GreaterStringLonger", script::kScriptOpGreaterString.kAddress,
     [](ScriptCode& c) {
       // The first bytes are equal, then 'b' (0x62) meets the other text's terminator (0), so the
       // longer text is the greater one.
       c.Arg(kArgString, ScriptHandlerTest::kTextAb).Arg(kArgString, ScriptHandlerTest::kTextA);
     },
     0, kTrue, 28},
    {"EqualStringEmpty", script::kScriptOpEqualString.kAddress,
     [](ScriptCode& c) {
       // Both terminators meet at the first byte, and that already decides for equal.
       c.Arg(kArgString, ScriptHandlerTest::kTextEmpty)
           .Arg(kArgString, ScriptHandlerTest::kTextEmpty);
     },
     0, kTrue, 28},
    {"EqualStringDiffer", script::kScriptOpEqualString.kAddress,
     [](ScriptCode& c) {
       // The texts differ only in length, so a comparison that stopped at the end of the shorter
       // one would call them equal.
       c.Arg(kArgString, ScriptHandlerTest::kTextA).Arg(kArgString, ScriptHandlerTest::kTextAb);
     },
     kTrue, kFalse, 28},
    {"GreaterOrEqualString", script::kScriptOpGreaterOrEqualString.kAddress,
     [](ScriptCode& c) {
       // The terminator 0 is compared with 'b', so the shorter text is the smaller one. The next
       // row gives the same pair to the mirrored instruction and expects true.
       c.Arg(kArgString, ScriptHandlerTest::kTextA).Arg(kArgString, ScriptHandlerTest::kTextAb);
     },
     kTrue, kFalse, 28},
    {"LessOrEqualString", script::kScriptOpLessOrEqualString.kAddress,
     [](ScriptCode& c) {
       c.Arg(kArgString, ScriptHandlerTest::kTextA).Arg(kArgString, ScriptHandlerTest::kTextAb);
     },
     0, kTrue, 28},
};
INSTANTIATE_TEST_SUITE_P(Comparisons, ScriptTypedOpsTest, ::testing::ValuesIn(kComparisonCases),
                         [](const auto& p) { return std::string(p.param.name); });

using ScriptTypedOpsOtherTest = ScriptHandlerTest;

// A NaN divisor does not count as zero, so the fixed division-by-zero value is not used. The test
// stands outside the table because the table compares exact words, while any NaN pattern is
// accepted here.
TEST_F(ScriptTypedOpsOtherTest, DivideFloatByNaNDivides) {
  Exec(script::kScriptOpDivideFloat.kAddress,
       Instruction(script::kScriptOpDivideFloat).Data(0).Float(1.0f).Float(kNaN));
  EXPECT_TRUE(std::isnan(std::bit_cast<float>(ReadU32(kData))));
}

// An id takes 8 bytes with its high word first: 7 and 8 read back as 0x0000000700000008.
TEST_F(ScriptTypedOpsOtherTest, IdMovesAndConstantsTakeBothWords) {
  // Position 24 is 4 for the instruction, 8 for the destination and 12 for the operand's type word
  // and two value words.
  Exec(script::kScriptOpMoveId.kAddress, Instruction(script::kScriptOpMoveId).Data(8).Id64(7, 8));
  EXPECT_EQ(ReadU64(kData + 8), 0x0000000700000008ull);
  EXPECT_EQ(Position(), 24u);
  // The constant's words follow the destination without a type word, so the position ends at 12 +
  // 8 = 20.
  Exec(script::kScriptOpConstId.kAddress,
       Instruction(script::kScriptOpConstId).Data(16).Word(1).Word(2));
  EXPECT_EQ(ReadU64(kData + 16), 0x0000000100000002ull);
  EXPECT_EQ(Position(), 20u);
}

// A destination that cannot be written still has its operands read; nothing is stored.
TEST_F(ScriptTypedOpsOtherTest, AnUnknownNamedDestinationReadsTheOperandsAndWritesNothing) {
  PlantU32(kData, 0xCAFEF00D);
  // The second operand reads the same cell that holds the marker, so the final check shows that
  // the operand was only read.
  Exec(script::kScriptOpAddInt.kAddress,
       Instruction(script::kScriptOpAddInt).Arg(kArgNamed1, kTextMissing).Int(1).Data(0));
  // 4 + 8 + 8 + 8: the destination is passed over like a bound one, and both operands are consumed
  // after it.
  EXPECT_EQ(Position(), 28u);
  // The name is looked up once; the failed binding is not tried again.
  EXPECT_EQ(lookups_, 1);
  EXPECT_EQ(ReadU32(kData), 0xCAFEF00Du);
}

// A read-only destination is refused where it stands: it is then read as the first operand.
TEST_F(ScriptTypedOpsOtherTest, AReadOnlyDestinationIsTakenAsTheFirstOperand) {
  PlantU32(kData, 9);
  // The refused binding leaves the position at 4. The first operand read is then the destination
  // itself (4 to 12), the second is Int(1) (12 to 20), and Int(2) is never reached. A store would
  // have left 9 + 1 = 10 in the cell.
  Exec(script::kScriptOpAddInt.kAddress,
       Instruction(script::kScriptOpAddInt).Arg(kArgDataConst, 0).Int(1).Int(2));
  EXPECT_EQ(Position(), 20u);
  EXPECT_EQ(ReadU32(kData), 9u);
}

// Writes into a parameter: the integer parameter's value is read (one read notification) and
// set (the change notification after the store).
TEST_F(ScriptTypedOpsOtherTest, CompoundAssignmentOnAFloatParameterNotifiesReadThenChange) {
  // Sets up the parameter that the named destination below resolves to; its value starts as the
  // float 0x40490FDB.
  PlantScene();
  Exec(script::kScriptOpAddAssignFloat.kAddress,
       Instruction(script::kScriptOpAddAssignFloat).Arg(kArgNamed1, 6).Float(1.0f));
  // Built from the exact bits and added in single precision, so that the expected sum can match
  // the handler's result bit for bit.
  const float pi = std::bit_cast<float>(0x40490FDBu);
  EXPECT_EQ(ReadU32(float_ + 28), Bits(pi + 1.0f));
  // The read notice carries the old value and the change notice the new one. Swapping the two
  // steps in the handler would change both the order and the values.
  EXPECT_EQ(notices_,
            (std::vector<Notice>{{'r', float_, 0x40490FDB}, {'c', float_, Bits(pi + 1.0f)}}));
}

// Like the word table, but for handlers with one operand and a string destination. The read
// position is not part of these rows.
struct TextCase {
  const char* name;
  uint32_t handler;
  std::function<void(ScriptCode&)> operand;
  std::string text;
};

class ScriptTextResultTest : public ScriptHandlerTest,
                             public ::testing::WithParamInterface<TextCase> {};

// The destination variable holds a string object, whose text is replaced.
TEST_P(ScriptTextResultTest, WritesTheTextIntoTheDestinationString) {
  const TextCase& c = GetParam();
  constexpr uint32_t kString = kArea + 0x6000;
  // Starts with a text that no row expects, so a handler that stores nothing fails in every row,
  // the empty result included.
  StringObject(kString, "old");
  // The data variable holds the object's guest address, not the text.
  PlantU32(kData, kString);
  ScriptCode code;
  code.Op(tavo::test::TestCode(c.handler)).Data(0);
  c.operand(code);
  Exec(c.handler, code);
  // The object's first word points to its text, hence the two reads. It is read again after the
  // run because the handler may have given the object another buffer.
  EXPECT_EQ(ReadString(ReadU32(kString)), c.text);
  EXPECT_EQ(ReadU32(kData), kString);
}

// A byte becomes the character with that code, so 65 gives "A" and not "65", and 0 gives an empty
// text because it is the terminator itself. Any nonzero bool gives "true". The most negative int
// has no positive counterpart in 32 bits, so a conversion that negates first would overflow. The
// largest float shows that six significant digits are kept, with an exponent where needed.
const TextCase kTextCases[] = {
    {"MoveString", script::kScriptOpMoveString.kAddress,
     [](ScriptCode& c) { c.Arg(kArgString, ScriptHandlerTest::kTextAb); }, "ab"},
    {"BoolTrue", script::kScriptOpConvertBoolToString.kAddress, [](ScriptCode& c) { c.Bool(9); },
     "true"},
    {"BoolFalse", script::kScriptOpConvertBoolToString.kAddress, [](ScriptCode& c) { c.Bool(0); },
     "false"},
    {"ByteA", script::kScriptOpConvertByteToString.kAddress, [](ScriptCode& c) { c.Byte(65); },
     "A"},
    {"ByteZero", script::kScriptOpConvertByteToString.kAddress, [](ScriptCode& c) { c.Byte(0); },
     ""},
    {"Int", script::kScriptOpConvertIntToString.kAddress, [](ScriptCode& c) { c.Int(-42); }, "-42"},
    {"IntMostNegative", script::kScriptOpConvertIntToString.kAddress,
     [](ScriptCode& c) { c.Int(INT32_MIN); }, "-2147483648"},
    {"Float", script::kScriptOpConvertFloatToString.kAddress, [](ScriptCode& c) { c.Float(1.5f); },
     "1.5"},
    {"FloatLargest", script::kScriptOpConvertFloatToString.kAddress,
     [](ScriptCode& c) { c.Float(std::numeric_limits<float>::max()); }, "3.40282e+38"},
};
INSTANTIATE_TEST_SUITE_P(Texts, ScriptTextResultTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sound_script_test
