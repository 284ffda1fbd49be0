// The operator instructions of the second block, one table of cases per family: the operands as
// stored arguments, the result bytes the destination place holds afterwards and where the read
// position ends; then destinations that cannot take a result.
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_script_argument_fixture.h"
#include "sound/script/instructions/operator_ops_api.h"

namespace {

namespace script = tavo::sound::script;
using sound_script_test::ScriptCode;

// A stored operand: its type code and operand word (a text for kArgString).
struct Operand {
  // For a handle the word is the value to plant in the data area, not the operand that ends up in
  // the code; for a text it is unused. PlantInstruction makes both translations.
  uint32_t code;
  uint32_t word;
  std::string text;
};
Operand I(int32_t value) {
  return {sound_script_test::kArgInt, static_cast<uint32_t>(value), {}};
}
Operand F(float value) {
  return {sound_script_test::kArgFloat, std::bit_cast<uint32_t>(value), {}};
}
// Takes the bits directly, so that a signalling NaN such as 0x7F800001 never passes through a
// float, where its payload or quiet bit might change.
Operand FloatBits(uint32_t bits) {
  return {sound_script_test::kArgFloat, bits, {}};
}
Operand B(uint8_t value) {
  return {sound_script_test::kArgByte, value, {}};
}
Operand W(uint16_t value) {
  return {sound_script_test::kArgShort, value, {}};
}
// The field is a full 32-bit value, not a C++ bool, so that cases can give true values other than
// 1, such as 256, whose low byte is zero.
Operand T(uint32_t field) {
  return {sound_script_test::kArgBool, field, {}};
}
// The word stays 0 here because the text's pool offset is not known until PlantInstruction lays
// the text out.
Operand S(std::string text) {
  return {sound_script_test::kArgString, 0, std::move(text)};
}
// A handle: the word planted in the data area's last cell, read through kArgDataConst.
Operand H(uint32_t handle) {
  return {sound_script_test::kArgDataConst, handle, {}};
}

// The fill is a value that a store of zero, one or a small number does not leave behind, so a byte
// that was not written can be told from one that was.
constexpr uint8_t kUntouched = 0xAA;
// The destination's 4-byte cell (it starts as AA AA AA AA) after the store.
std::vector<uint8_t> Byte(uint8_t value) {
  // A one-byte result takes the first byte of the cell, and the other three must keep their fill.
  // A handler that stored a whole word would fail here even with the right value.
  return {value, kUntouched, kUntouched, kUntouched};
}
std::vector<uint8_t> Truth(bool value) {
  return Byte(value ? 1 : 0);
}
// Most significant byte first, the order of the memory under test: 0x3F800002 becomes 3F 80 00 02.
std::vector<uint8_t> Word(uint32_t value) {
  return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}
std::vector<uint8_t> Int(int32_t value) {
  return Word(static_cast<uint32_t>(value));
}
std::vector<uint8_t> Float(float value) {
  return Word(std::bit_cast<uint32_t>(value));
}
// The cell as it looks when no store took place.
const std::vector<uint8_t> kNothing = Word(0xAAAAAAAA);

// One row of a table: the handler's address, the operands in reading order and the four bytes
// expected in the destination cell. The text names the row when it fails.
struct Case {
  const char* what;
  uint32_t handler;
  std::vector<Operand> operands;
  std::vector<uint8_t> result;
};

// Away from offset 0, where RunTable puts its destination, so planting a handle does not disturb
// the cell that is checked.
constexpr uint32_t kHandleCell = 12;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class SoundScriptOperatorOpsTest : public sound_script_test::ScriptArgumentTest {
 protected:
  // The texts of the instruction, laid out in the string pool from offset 0.
  uint32_t Text(const std::string& text) {
    // Adds one byte for the terminator: "abc" goes to offset 0 and the next text to offset 4.
    const uint32_t offset = pool_used_;
    PoolText(offset, text);
    pool_used_ += static_cast<uint32_t>(text.size()) + 1;
    return offset;
  }

  // Plants the instruction (word, destination, operands) and returns where the last operand
  // ends: the read position the handler must leave.
  uint32_t PlantInstruction(uint32_t destination_code, uint32_t destination_operand,
                            const std::vector<Operand>& operands) {
    // Each instruction lays its texts out from offset 0 again, over those of the case before.
    pool_used_ = 0;
    ScriptCode code;
    // Run calls the handler by its address, so this instruction word does not choose what runs. It
    // has to be there because the destination is read from offset 4.
    code.Op(0x42).Arg(destination_code, destination_operand);
    uint32_t end = code.Here();
    for (const Operand& o : operands) {
      const uint32_t start = code.Here();
      // The end is counted from the operand's start: a type code of 4 bytes, then 1, 2 or 4 bytes
      // of value. With the destination ending at 12, a single byte operand ends at 17, which is
      // left unaligned. Each pass replaces the end, so the last operand's is the one returned.
      switch (o.code) {
        case sound_script_test::kArgByte:
          code.Byte(static_cast<uint8_t>(o.word));
          end = start + 5;
          break;
        case sound_script_test::kArgShort:
          code.Short(static_cast<uint16_t>(o.word));
          end = start + 6;
          break;
        case sound_script_test::kArgBool:
          code.Bool(o.word);
          end = start + 5;
          break;
        case sound_script_test::kArgString:
          code.Arg(o.code, Text(o.text));
          end = start + 8;
          break;
        case sound_script_test::kArgDataConst:
          // There is one handle cell, so an instruction can have one handle operand; a second
          // would overwrite the first one's value.
          PlantU32(kData + kHandleCell, o.word);
          code.Arg(o.code, kHandleCell);
          end = start + 8;
          break;
        default:
          code.Arg(o.code, o.word);
          end = start + 8;
      }
    }
    Load(code);
    return end;
  }

  // Goes straight to the handler without the instruction loop, so the position seen afterwards is
  // exactly where the handler stopped, with no realignment.
  void Run(uint32_t handler) { vdk::guest::Call<script::ScriptHandler>(handler, cursor()); }

  void RunTable(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // Refilled for each row, as the result of the row before could otherwise pass for this
      // one's.
      PlantU32(kData, 0xAAAAAAAA);
      const uint32_t end = PlantInstruction(sound_script_test::kArgDataVar, 0, c.operands);
      Run(c.handler);
      // All four bytes are compared, which checks the result and also that a narrow store left its
      // neighbours alone.
      EXPECT_EQ(ReadBytes(kData, 4), c.result);
      EXPECT_EQ(Position(), end);
    }
  }

  uint32_t pool_used_ = 0;
};

// The operands are judged as zero or not zero over the whole field. 1 xor 2 is false, where a
// bitwise xor would give 3; 256 and 1 count as alike although their low bytes differ; and 7 or 1
// must store 1, not 7.
TEST_F(SoundScriptOperatorOpsTest, LogicGivesExactlyZeroOrOne) {
  RunTable({
      {"or of two false", script::kScriptOpOrBool.kAddress, {T(0), T(0)}, Truth(false)},
      {"or with one true", script::kScriptOpOrBool.kAddress, {T(0), T(256)}, Truth(true)},
      {"or of two true", script::kScriptOpOrBool.kAddress, {T(7), T(1)}, Truth(true)},
      {"xor of two true", script::kScriptOpXorBool.kAddress, {T(1), T(2)}, Truth(false)},
      {"xor of one true", script::kScriptOpXorBool.kAddress, {T(0), T(1)}, Truth(true)},
      {"xor of two false", script::kScriptOpXorBool.kAddress, {T(0), T(0)}, Truth(false)},
      {"bools differ", script::kScriptOpNotEqualBool.kAddress, {T(1), T(0)}, Truth(true)},
      {"bools alike", script::kScriptOpNotEqualBool.kAddress, {T(256), T(1)}, Truth(false)},
      {"handle set", script::kScriptOpNotNullHandle.kAddress, {H(0x82600010)}, Truth(true)},
      {"handle null", script::kScriptOpNotNullHandle.kAddress, {H(0)}, Truth(false)},
  });
}

// The extreme values separate the two readings: as a signed byte 255 would be -1 and so less than
// 0, and 0xFFFF likewise. The pair 1 and 0x101 has the same low byte, so a comparison of that byte
// alone would call them equal.
TEST_F(SoundScriptOperatorOpsTest, ComparisonsOfBytesAndWord16AreUnsignedAndOfIntsSigned) {
  RunTable({
      {"-1 < 0 signed", script::kScriptOpLessInt.kAddress, {I(-1), I(0)}, Truth(true)},
      {"0 < -1 signed", script::kScriptOpLessInt.kAddress, {I(0), I(-1)}, Truth(false)},
      {"equal ints", script::kScriptOpLessInt.kAddress, {I(5), I(5)}, Truth(false)},
      {"255 < 0 unsigned", script::kScriptOpLessByte.kAddress, {B(255), B(0)}, Truth(false)},
      {"0 < 255 unsigned", script::kScriptOpLessByte.kAddress, {B(0), B(255)}, Truth(true)},
      {"FFFF < 1", script::kScriptOpLessWord16.kAddress, {W(0xFFFF), W(1)}, Truth(false)},
      {"1 < FFFF", script::kScriptOpLessWord16.kAddress, {W(1), W(0xFFFF)}, Truth(true)},
      {"bytes differ", script::kScriptOpNotEqualByte.kAddress, {B(3), B(4)}, Truth(true)},
      {"bytes alike", script::kScriptOpNotEqualByte.kAddress, {B(9), B(9)}, Truth(false)},
      {"word16 differ", script::kScriptOpNotEqualWord16.kAddress, {W(1), W(0x101)}, Truth(true)},
      {"word16 alike", script::kScriptOpNotEqualWord16.kAddress, {W(7), W(7)}, Truth(false)},
      {"ints differ", script::kScriptOpNotEqualInt.kAddress, {I(-1), I(1)}, Truth(true)},
      {"ints alike", script::kScriptOpNotEqualInt.kAddress, {I(-9), I(-9)}, Truth(false)},
  });
}

// With a NaN on either side "less" is false and "not equal" is true, even for a NaN against
// itself. "Less" can therefore not be replaced by the negation of "greater or equal". The two
// zeros compare as equal despite their different bits.
TEST_F(SoundScriptOperatorOpsTest, FloatComparisonsFollowTheUnorderedRule) {
  RunTable({
      {"1 < 2", script::kScriptOpLessFloat.kAddress, {F(1), F(2)}, Truth(true)},
      {"-0 < 0", script::kScriptOpLessFloat.kAddress, {F(-0.0f), F(0)}, Truth(false)},
      {"NaN < 1", script::kScriptOpLessFloat.kAddress, {F(kNaN), F(1)}, Truth(false)},
      {"1 < NaN", script::kScriptOpLessFloat.kAddress, {F(1), F(kNaN)}, Truth(false)},
      {"NaN != NaN", script::kScriptOpNotEqualFloat.kAddress, {F(kNaN), F(kNaN)}, Truth(true)},
      {"NaN != 1", script::kScriptOpNotEqualFloat.kAddress, {F(kNaN), F(1)}, Truth(true)},
      {"-0 != 0", script::kScriptOpNotEqualFloat.kAddress, {F(-0.0f), F(0)}, Truth(false)},
      {"1 != 2", script::kScriptOpNotEqualFloat.kAddress, {F(1), F(2)}, Truth(true)},
  });
}

// The byte E9 counts as 233 and sorts after "A" (65); read as a signed char it would be -23 and
// sort before it. "B" (66) comes before "a" (97), which folding the case would reverse. A text
// that is a prefix of the other is the lesser one.
TEST_F(SoundScriptOperatorOpsTest, TextsCompareByteByByteUnsignedAndCaseSensitive) {
  RunTable({
      {"abc < abd", script::kScriptOpLessString.kAddress, {S("abc"), S("abd")}, Truth(true)},
      {"ab < abc", script::kScriptOpLessString.kAddress, {S("ab"), S("abc")}, Truth(true)},
      {"abc < ab", script::kScriptOpLessString.kAddress, {S("abc"), S("ab")}, Truth(false)},
      {"abc < abc", script::kScriptOpLessString.kAddress, {S("abc"), S("abc")}, Truth(false)},
      {"E9 < 41", script::kScriptOpLessString.kAddress, {S("\xE9"), S("A")}, Truth(false)},
      {"41 < E9", script::kScriptOpLessString.kAddress, {S("A"), S("\xE9")}, Truth(true)},
      {"B < a", script::kScriptOpLessString.kAddress, {S("B"), S("a")}, Truth(true)},
      {"empty < a", script::kScriptOpLessString.kAddress, {S(""), S("a")}, Truth(true)},
      {"a != A", script::kScriptOpNotEqualString.kAddress, {S("a"), S("A")}, Truth(true)},
      {"ab != ab", script::kScriptOpNotEqualString.kAddress, {S("ab"), S("ab")}, Truth(false)},
      {"empty != empty", script::kScriptOpNotEqualString.kAddress, {S(""), S("")}, Truth(false)},
      {"ab != abc", script::kScriptOpNotEqualString.kAddress, {S("ab"), S("abc")}, Truth(true)},
  });
}

// 16 * 17 is 272, or 0x110, of which 16 remains; negating 200 gives 256 - 200 = 56. In the last
// row the integer 5 is not converted to a byte: 32 stands in for it, so the result is 32 - 2 = 30.
// The read position must still pass all 8 bytes of that integer.
TEST_F(SoundScriptOperatorOpsTest, ByteArithmeticKeepsTheLowEightBits) {
  RunTable({
      {"16 * 17", script::kScriptOpMulByte.kAddress, {B(16), B(17)}, Byte(16)},
      {"0 - 1", script::kScriptOpSubByte.kAddress, {B(0), B(1)}, Byte(255)},
      {"200 - 100", script::kScriptOpSubByte.kAddress, {B(200), B(100)}, Byte(100)},
      {"-0", script::kScriptOpNegateByte.kAddress, {B(0)}, Byte(0)},
      {"-1", script::kScriptOpNegateByte.kAddress, {B(1)}, Byte(255)},
      {"-200", script::kScriptOpNegateByte.kAddress, {B(200)}, Byte(56)},
      {"~0x0F", script::kScriptOpBitNotByte.kAddress, {B(0x0F)}, Byte(0xF0)},
      {"and", script::kScriptOpBitAndByte.kAddress, {B(0xF3), B(0x3C)}, Byte(0x30)},
      {"or", script::kScriptOpBitOrByte.kAddress, {B(0xF0), B(0x0C)}, Byte(0xFC)},
      {"xor", script::kScriptOpBitXorByte.kAddress, {B(0xFF), B(0x0F)}, Byte(0xF0)},
      {"an Int operand gives the byte default 32",
       script::kScriptOpSubByte.kAddress,
       {I(5), B(2)},
       Byte(30)},
  });
}

// Results are taken modulo 2^32. 0x12345 * 0x54321 is 0x5FCB99AE5, and the leading 5 is dropped.
// The minimum has no positive counterpart, so negating it gives it back. In C++ signed overflow is
// undefined, so a handler needs unsigned arithmetic to keep these results.
TEST_F(SoundScriptOperatorOpsTest, IntArithmeticWrapsAtThirtyTwoBits) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  RunTable({
      {"0x10000 squared", script::kScriptOpMulInt.kAddress, {I(0x10000), I(0x10000)}, Int(0)},
      {"-3 * 7", script::kScriptOpMulInt.kAddress, {I(-3), I(7)}, Int(-21)},
      {"0x12345 * 0x54321",
       script::kScriptOpMulInt.kAddress,
       {I(0x12345), I(0x54321)},
       Word(0xFCB99AE5)},
      {"min - 1", script::kScriptOpSubInt.kAddress, {I(kMin), I(1)}, Int(kMax)},
      {"5 - 9", script::kScriptOpSubInt.kAddress, {I(5), I(9)}, Int(-4)},
      {"-min", script::kScriptOpNegateInt.kAddress, {I(kMin)}, Int(kMin)},
      {"-5", script::kScriptOpNegateInt.kAddress, {I(5)}, Int(-5)},
      {"~0", script::kScriptOpBitNotInt.kAddress, {I(0)}, Word(0xFFFFFFFF)},
      {"and",
       script::kScriptOpBitAndInt.kAddress,
       {I(0x0F0F0F0F), I(0x00FF00FF)},
       Word(0x000F000F)},
      {"or", script::kScriptOpBitOrInt.kAddress, {I(0x0F000000), I(0x000000F0)}, Word(0x0F0000F0)},
      {"xor", script::kScriptOpBitXorInt.kAddress, {I(-1), I(0x0000FFFF)}, Word(0xFFFF0000)},
  });
}

// The count is masked with 63, so 64 shifts by nothing and -1 shifts by 63. Counts from 32 to 63
// push every bit out: the result is 0, or -1 for a negative integer shifted right. Masking with 31
// would instead turn 3 << 33 into 6 and -0x100 >> 36 into -16. Right shifts of bytes bring in
// zeros, those of integers the sign. C++ leaves shifts by the full width or more undefined, so
// these counts need explicit handling.
TEST_F(SoundScriptOperatorOpsTest, ShiftsTakeTheLowSixBitsOfTheCount) {
  RunTable({
      {"1 << 7 byte", script::kScriptOpShiftLeftByte.kAddress, {B(1), B(7)}, Byte(128)},
      {"1 << 8 byte", script::kScriptOpShiftLeftByte.kAddress, {B(1), B(8)}, Byte(0)},
      {"1 << 64 byte", script::kScriptOpShiftLeftByte.kAddress, {B(1), B(64)}, Byte(1)},
      {"3 << 33 byte", script::kScriptOpShiftLeftByte.kAddress, {B(3), B(33)}, Byte(0)},
      {"0x80 >> 7 byte", script::kScriptOpShiftRightByte.kAddress, {B(0x80), B(7)}, Byte(1)},
      {"0x80 >> 32 byte", script::kScriptOpShiftRightByte.kAddress, {B(0x80), B(32)}, Byte(0)},
      {"0x80 >> 64 byte", script::kScriptOpShiftRightByte.kAddress, {B(0x80), B(64)}, Byte(0x80)},
      {"1 << 31", script::kScriptOpShiftLeftInt.kAddress, {I(1), I(31)}, Word(0x80000000)},
      {"1 << 32", script::kScriptOpShiftLeftInt.kAddress, {I(1), I(32)}, Int(0)},
      {"1 << 63", script::kScriptOpShiftLeftInt.kAddress, {I(1), I(63)}, Int(0)},
      {"1 << 64", script::kScriptOpShiftLeftInt.kAddress, {I(1), I(64)}, Int(1)},
      {"1 << -1", script::kScriptOpShiftLeftInt.kAddress, {I(1), I(-1)}, Int(0)},
      {"-8 >> 1", script::kScriptOpShiftRightInt.kAddress, {I(-8), I(1)}, Int(-4)},
      {"-8 >> 40", script::kScriptOpShiftRightInt.kAddress, {I(-8), I(40)}, Int(-1)},
      {"8 >> 40", script::kScriptOpShiftRightInt.kAddress, {I(8), I(40)}, Int(0)},
      {"5 >> 31", script::kScriptOpShiftRightInt.kAddress, {I(5), I(31)}, Int(0)},
      {"min >> 31",
       script::kScriptOpShiftRightInt.kAddress,
       {I(std::numeric_limits<int32_t>::min()), I(31)},
       Int(-1)},
      {"0x40000000 >> 30", script::kScriptOpShiftRightInt.kAddress, {I(0x40000000), I(30)}, Int(1)},
      {"-8 >> 64", script::kScriptOpShiftRightInt.kAddress, {I(-8), I(64)}, Int(-8)},
      // Counts 32 to 63 are not taken modulo 32.
      {"max >> 33", script::kScriptOpShiftRightInt.kAddress, {I(0x7FFFFFFF), I(33)}, Int(0)},
      {"-0x100 >> 36", script::kScriptOpShiftRightInt.kAddress, {I(-0x100), I(36)}, Int(-1)},
  });
}

// Negation flips the sign bit and nothing else. Computing 0 - x would turn 0 into +0 instead of
// -0, and arithmetic on 0x7F800001 could set its quiet bit, while the test wants 0xFF800001.
// Expected values are given as bits where a float comparison would hide such differences.
TEST_F(SoundScriptOperatorOpsTest, FloatArithmeticIsSinglePrecision) {
  const float one_ulp = std::bit_cast<float>(0x3F800001u);  // 1 + 2^-23
  RunTable({
      {"1.5 * 2", script::kScriptOpMulFloat.kAddress, {F(1.5f), F(2)}, Float(3)},
      // (1 + 2^-23)^2 = 1 + 2^-22 + 2^-46: rounded once to single.
      {"rounded product",
       script::kScriptOpMulFloat.kAddress,
       {F(one_ulp), F(one_ulp)},
       Word(0x3F800002)},
      {"0.1 - 0.3", script::kScriptOpSubFloat.kAddress, {F(0.1f), F(0.3f)}, Float(0.1f - 0.3f)},
      // 1 - (1 + 2^-23) is exact in single.
      {"tiny difference", script::kScriptOpSubFloat.kAddress, {F(1), F(one_ulp)}, Float(-0x1p-23f)},
      {"-0", script::kScriptOpNegateFloat.kAddress, {F(0)}, Word(0x80000000)},
      {"--0", script::kScriptOpNegateFloat.kAddress, {F(-0.0f)}, Word(0)},
      {"-NaN keeps its payload",
       script::kScriptOpNegateFloat.kAddress,
       {FloatBits(0x7F800001)},
       Word(0xFF800001)},
      {"-2.5", script::kScriptOpNegateFloat.kAddress, {F(2.5f)}, Float(-2.5f)},
  });
}

// A destination that takes no result: nothing is stored, the operands are still read. The
// plain binders leave the read position on a refused code, so the operands' reads start there;
// a data place reaching past the area and a name the scope does not know are passed (8 bytes).
TEST_F(SoundScriptOperatorOpsTest, DestinationsThatTakeNoResultStoreNothing) {
  // The positions add up the instruction word (4), the destination if it is passed (8) and two
  // operand reads (8 each). After a refused code the destination itself is read as the first
  // operand and the integer 3 as the second, so the handler ends at 20 and never reaches the 4.
  // When the destination is passed, both real operands are read and the end is 28.
  const struct {
    const char* what;
    uint32_t code;
    uint32_t operand;
    uint32_t read_position;
  } destinations[] = {
      {"read-only data place", sound_script_test::kArgDataConst, 0, 4 + 8 + 8},
      {"an inline integer", sound_script_test::kArgInt, 0, 4 + 8 + 8},
      {"a data place outside the data area", sound_script_test::kArgDataVar, 0x1000, 4 + 8 + 8 + 8},
      {"a named parameter with no name scope", sound_script_test::kArgNamed1, 0, 4 + 8 + 8 + 8},
  };
  // The four differ in result type and in the operand type they expect. The float and byte
  // handlers get integers here, so the positions also show that an operand of another type is
  // passed at its full length.
  const uint32_t handlers[] = {script::kScriptOpSubInt.kAddress, script::kScriptOpLessInt.kAddress,
                               script::kScriptOpMulFloat.kAddress,
                               script::kScriptOpBitXorByte.kAddress};
  for (const auto& d : destinations) {
    for (const uint32_t handler : handlers) {
      SCOPED_TRACE(testing::Message() << d.what << ", handler " << std::hex << handler);
      // Three cells are watched: the first of the area, which the read-only destination names, the
      // last one, and the word just past the end, where a store with a poor bounds check might
      // land.
      PlantU32(kData, 0xAAAAAAAA);
      PlantU32(kData + kDataSize - 4, 0xAAAAAAAA);
      PlantU32(kData + kDataSize, 0xAAAAAAAA);
      // The returned end is not used: it assumes that the destination is passed, which does not
      // hold for the refused codes. The table gives the position for each destination.
      PlantInstruction(d.code, d.operand, {I(3), I(4)});
      // Offset 0 is the name operand of the named destination, so there is a real text to look up,
      // one that no scope entry matches.
      PoolText(0, "nope");
      Run(handler);
      EXPECT_EQ(ReadBytes(kData, 4), kNothing);
      EXPECT_EQ(ReadU32(kData + kDataSize - 4), 0xAAAAAAAAu);
      EXPECT_EQ(ReadU32(kData + kDataSize), 0xAAAAAAAAu);
      EXPECT_EQ(Position(), d.read_position);
    }
  }
}

// Results into typed parameters go through the parameter's setter, whose listeners hear of the
// change after the store; a named operand is read after a read notification, its byte as held.
TEST_F(SoundScriptOperatorOpsTest, ParametersAreWrittenAndReadWithTheirNotifications) {
  // These offsets are what the named arguments below carry as operands. A one-letter name takes
  // two bytes with its terminator, so "i" at 4 ends just where "f" begins at 6.
  PoolText(4, "i");
  PoolText(6, "f");
  PoolText(14, "b");
  PoolText(16, "t");
  // Each starting value differs from the result expected later, so a store that did not happen is
  // noticed. Bytes and truths sit in the top byte of the value word: 0x21000000 is the byte 0x21.
  integer_ = Parameter(0, kIntT, 77);
  float_ = Parameter(1, kFloatT, 0x40490FDB);
  truth_ = Parameter(4, kBoolT, 0x05000000);
  byte_ = Parameter(5, kByteT, 0x21000000);
  scope1_ = {{"i", integer_}, {"f", float_}, {"b", byte_}, {"t", truth_}};
  const struct {
    const char* what;
    uint32_t handler;
    uint32_t name;  // pool offset of the destination's name (scope 1)
    std::vector<Operand> operands;
    uint32_t parameter;
    uint32_t value;  // the parameter's value word afterwards
  } cases[] = {
      {"integer", script::kScriptOpSubInt.kAddress, 4, {I(10), I(3)}, integer_, 7},
      {"float", script::kScriptOpMulFloat.kAddress, 6, {F(2), F(3)}, float_, 0x40C00000},
      {"byte", script::kScriptOpBitOrByte.kAddress, 14, {B(0x0F), B(0x30)}, byte_, 0x3F000000},
      {"truth", script::kScriptOpLessInt.kAddress, 16, {I(-1), I(0)}, truth_, 0x01000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, so that the comparison below sees the notices of this handler alone.
    notices_.clear();
    ScriptCode code;
    code.Op(0x42).Arg(sound_script_test::kArgNamed1, c.name);
    for (const Operand& o : c.operands) {
      if (o.code == sound_script_test::kArgByte) {
        code.Byte(static_cast<uint8_t>(o.word));
      } else {
        code.Arg(o.code, o.word);
      }
    }
    Load(code);
    Run(c.handler);
    // The value word lies 28 bytes into the parameter. For the byte case 0x0F | 0x30 is 0x3F, held
    // as 0x3F000000.
    EXPECT_EQ(ReadU32(c.parameter + 28), c.value);
    // Exactly one change notice is allowed, and it carries the new value. The operands are inline,
    // so no read notice may appear beside it.
    EXPECT_EQ(notices_, (std::vector<sound_script_test::Notice>{{'c', c.parameter, c.value}}));
  }
  // The truth parameter holds 5: its byte is compared as it is, so 5 differs from 1.
  notices_.clear();
  PlantU32(kData, 0xAAAAAAAA);
  // Written straight to memory and not through the setter, so no change notice joins the list and
  // the read notice must stand alone.
  PlantU32(truth_ + 28, 0x05000000);
  ScriptCode code;
  code.Op(0x42).Data(0).Arg(sound_script_test::kArgNamed1, 16).Bool(1);
  Load(code);
  Run(script::kScriptOpNotEqualBool.kAddress);
  // True because 5 and 1 are compared as bytes. Had the parameter first been reduced to 0 or 1,
  // the two would be equal and the result false, unlike the inline bools, where 256 and 1 are
  // alike.
  EXPECT_EQ(ReadBytes(kData, 4), Truth(true));
  EXPECT_EQ(notices_, (std::vector<sound_script_test::Notice>{{'r', truth_, 0x05000000}}));
}

}  // namespace
