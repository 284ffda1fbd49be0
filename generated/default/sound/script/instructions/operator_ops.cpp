// Operator instructions, second block: comparisons, logic, bit operations, shifts, negation,
// subtraction and multiplication. Each is one operation on the typed-instruction pattern of
// typed_ops_internal.h (destination bound first, operands read in stream order, the result
// stored only when a writable destination was bound).
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/script/instructions/operator_ops_api.h"
#include "sound/script/instructions/typed_ops_api.h"
#include "sound/script/instructions/typed_ops_internal.h"

namespace tavo::sound::script {

namespace {

using namespace typed;

// ---- Operations. Byte and Word16 values are unsigned, Int values are computed on their 32-bit
// patterns (wrapping), Float values in single precision.

constexpr uint8_t LowByte(uint32_t value) {
  // Byte operands are promoted to int before the operator runs, so a result can be negative or
  // above 255. It converts to uint32_t modulo 2^32 and the cast keeps the low 8 bits: ~0x0F
  // arrives as 0xFFFFFFF0 and becomes 0xF0.
  return static_cast<uint8_t>(value);
}
// Left shifts run on this unsigned pattern, and a negative shift count turns into a large unsigned
// one that the mask then reduces: -1 becomes 0xFFFFFFFF, count 63.
constexpr uint32_t Bits(int32_t value) {
  return static_cast<uint32_t>(value);
}
constexpr int32_t Signed(uint32_t value) {
  return static_cast<int32_t>(value);
}
// Shift counts are the low 6 bits of the count operand; 32 to 63 shift everything out.
constexpr uint32_t ShiftLeft(uint32_t value, uint32_t count) {
  // Masking comes before the range test, so a count of 64 acts as 0 and returns the value
  // unchanged, while 33 stays 33 and gives 0.
  count &= 63;
  // C++ leaves a 32-bit shift by 32 or more undefined, so those counts must not reach the
  // operator.
  return count < 32 ? value << count : 0;
}
constexpr uint32_t ShiftRightZeroFill(uint32_t value, uint32_t count) {
  count &= 63;
  return count < 32 ? value >> count : 0;
}
constexpr int32_t ShiftRightSignFill(int32_t value, uint32_t count) {
  count &= 63;
  // Count 31 takes the second branch with the same result the shift would give. Below that the
  // shift rounds down, not toward zero: -7 by 1 gives -4, where a division by 2 gives -3.
  return count < 31 ? value >> count : (value < 0 ? -1 : 0);
}

// ---- Logic and comparisons (results exactly 0 or 1).

void ScriptOpOrBool(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpOrBool);
  // The first kind is the result's, the others are the operands'. RunOp has read both operands
  // before the lambda runs, so the short circuit of || skips nothing in the stream. Its return
  // value is dropped here, so this handler does not itself report an unwritable destination.
  RunOp<BoolKind, BoolKind, BoolKind>(cursor,
                                      [](uint8_t a, uint8_t b) { return Truth(a != 0 || b != 0); });
}
VDK_GUEST_FUNCTION(kScriptOpOrBool, ScriptOpOrBool);

void ScriptOpXorBool(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpXorBool);
  // Each operand is reduced to true or false first, so 2 and 1 count as equal and give 0; a plain
  // a != b would give 1.
  RunOp<BoolKind, BoolKind, BoolKind>(
      cursor, [](uint8_t a, uint8_t b) { return Truth((a != 0) != (b != 0)); });
}
VDK_GUEST_FUNCTION(kScriptOpXorBool, ScriptOpXorBool);

void ScriptOpLessWord16(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpLessWord16);
  // The unsigned type decides the order: 0xFFFF is 65535 here, not -1, and is therefore not less
  // than 1.
  RunOp<BoolKind, Word16Kind, Word16Kind>(cursor,
                                          [](uint16_t a, uint16_t b) { return Truth(a < b); });
}
VDK_GUEST_FUNCTION(kScriptOpLessWord16, ScriptOpLessWord16);

void ScriptOpLessByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpLessByte);
  RunOp<BoolKind, ByteKind, ByteKind>(cursor, [](uint8_t a, uint8_t b) { return Truth(a < b); });
}
VDK_GUEST_FUNCTION(kScriptOpLessByte, ScriptOpLessByte);

void ScriptOpLessFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpLessFloat);
  RunOp<BoolKind, FloatKind, FloatKind>(cursor, [](float a, float b) { return Truth(a < b); });
}
VDK_GUEST_FUNCTION(kScriptOpLessFloat, ScriptOpLessFloat);

void ScriptOpLessInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpLessInt);
  // The operands stay signed, so -1 < 1 gives 1; comparing their Bits patterns would give 0.
  RunOp<BoolKind, IntKind, IntKind>(cursor, [](int32_t a, int32_t b) { return Truth(a < b); });
}
VDK_GUEST_FUNCTION(kScriptOpLessInt, ScriptOpLessInt);

void ScriptOpLessString(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpLessString);
  // The operands arrive as 32-bit values that stand for texts, so the order must come from
  // CompareScriptTexts; a < b on the values themselves would not compare characters.
  RunOp<BoolKind, StringKind, StringKind>(
      cursor, [](uint32_t a, uint32_t b) { return Truth(CompareScriptTexts(a, b) < 0); });
}
VDK_GUEST_FUNCTION(kScriptOpLessString, ScriptOpLessString);

void ScriptOpNotEqualBool(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNotEqualBool);
  // Unlike ScriptOpXorBool, the bytes are not normalized: 2 and 1 are both true yet give 1 here.
  RunOp<BoolKind, BoolKind, BoolKind>(cursor, [](uint8_t a, uint8_t b) { return Truth(a != b); });
}
VDK_GUEST_FUNCTION(kScriptOpNotEqualBool, ScriptOpNotEqualBool);

void ScriptOpNotEqualByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNotEqualByte);
  RunOp<BoolKind, ByteKind, ByteKind>(cursor, [](uint8_t a, uint8_t b) { return Truth(a != b); });
}
VDK_GUEST_FUNCTION(kScriptOpNotEqualByte, ScriptOpNotEqualByte);

void ScriptOpNotEqualWord16(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNotEqualWord16);
  RunOp<BoolKind, Word16Kind, Word16Kind>(cursor,
                                          [](uint16_t a, uint16_t b) { return Truth(a != b); });
}
VDK_GUEST_FUNCTION(kScriptOpNotEqualWord16, ScriptOpNotEqualWord16);

void ScriptOpNotEqualFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNotEqualFloat);
  // Compared as floats, not as bit patterns, so 0.0 and -0.0 count as equal.
  RunOp<BoolKind, FloatKind, FloatKind>(cursor, [](float a, float b) { return Truth(a != b); });
}
VDK_GUEST_FUNCTION(kScriptOpNotEqualFloat, ScriptOpNotEqualFloat);

void ScriptOpNotEqualInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNotEqualInt);
  RunOp<BoolKind, IntKind, IntKind>(cursor, [](int32_t a, int32_t b) { return Truth(a != b); });
}
VDK_GUEST_FUNCTION(kScriptOpNotEqualInt, ScriptOpNotEqualInt);

// One Handle operand; an unwritable destination is reported (the hook does nothing).
void ScriptOpNotNullHandle(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNotNullHandle);
  // RunOp returns false when no writable destination was bound. The report follows the call, so
  // the operand has already been read by then.
  if (!RunOp<BoolKind, HandleKind>(cursor, [](uint32_t a) { return Truth(a != 0); })) {
    ReportArgErrorB(cursor, 0);
  }
}
VDK_GUEST_FUNCTION(kScriptOpNotNullHandle, ScriptOpNotNullHandle);

void ScriptOpNotEqualString(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNotEqualString);
  // Two different operand values that stand for the same text give 0, since only the comparison
  // result counts.
  RunOp<BoolKind, StringKind, StringKind>(
      cursor, [](uint32_t a, uint32_t b) { return Truth(CompareScriptTexts(a, b) != 0); });
}
VDK_GUEST_FUNCTION(kScriptOpNotEqualString, ScriptOpNotEqualString);

// ---- Arithmetic and bit operations.

void ScriptOpMulByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpMulByte);
  // The product is formed as an int, at most 65025, and then cut: 20 * 20 = 400 = 0x190 gives
  // 0x90, 144.
  RunOp<ByteKind, ByteKind, ByteKind>(cursor, [](uint8_t a, uint8_t b) { return LowByte(a * b); });
}
VDK_GUEST_FUNCTION(kScriptOpMulByte, ScriptOpMulByte);

void ScriptOpMulFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpMulFloat);
  RunOp<FloatKind, FloatKind, FloatKind>(cursor, [](float a, float b) { return a * b; });
}
VDK_GUEST_FUNCTION(kScriptOpMulFloat, ScriptOpMulFloat);

void ScriptOpMulInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpMulInt);
  // A plain signed product could overflow, which C++ leaves undefined, so WrapMul is passed
  // instead: 65536 * 65537 gives 65536.
  RunOp<IntKind, IntKind, IntKind>(cursor, WrapMul);
}
VDK_GUEST_FUNCTION(kScriptOpMulInt, ScriptOpMulInt);

void ScriptOpNegateByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNegateByte);
  // Zero stays 0, and 1 gives 255.
  RunOp<ByteKind, ByteKind>(cursor, [](uint8_t a) { return LowByte(0 - a); });
}
VDK_GUEST_FUNCTION(kScriptOpNegateByte, ScriptOpNegateByte);

void ScriptOpNegateFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNegateFloat);
  // Working on the bits turns 0.0 into -0.0, which 0 - a would not, and leaves a NaN's other bits
  // alone. For example 0x3F800000 (1.0) becomes 0xBF800000 (-1.0).
  RunOp<FloatBitsKind, FloatBitsKind>(cursor, [](uint32_t a) { return a ^ 0x80000000u; });
}
VDK_GUEST_FUNCTION(kScriptOpNegateFloat, ScriptOpNegateFloat);

void ScriptOpNegateInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNegateInt);
  // The most negative value has no positive counterpart and wraps to itself.
  RunOp<IntKind, IntKind>(cursor, [](int32_t a) { return WrapSub(0, a); });
}
VDK_GUEST_FUNCTION(kScriptOpNegateInt, ScriptOpNegateInt);

void ScriptOpBitNotByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpBitNotByte);
  RunOp<ByteKind, ByteKind>(cursor, [](uint8_t a) { return LowByte(~a); });
}
VDK_GUEST_FUNCTION(kScriptOpBitNotByte, ScriptOpBitNotByte);

void ScriptOpBitNotInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpBitNotInt);
  RunOp<IntKind, IntKind>(cursor, [](int32_t a) { return ~a; });
}
VDK_GUEST_FUNCTION(kScriptOpBitNotInt, ScriptOpBitNotInt);

void ScriptOpShiftLeftByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpShiftLeftByte);
  // The byte is shifted as a 32-bit value and cut afterwards: 0x81 by 1 is 0x102 and gives 0x02.
  // Counts 8 to 31 also give 0, because the bits have moved above the low byte, but a count of 64
  // leaves the byte unchanged.
  RunOp<ByteKind, ByteKind, ByteKind>(
      cursor, [](uint8_t a, uint8_t b) { return LowByte(ShiftLeft(a, b)); });
}
VDK_GUEST_FUNCTION(kScriptOpShiftLeftByte, ScriptOpShiftLeftByte);

void ScriptOpShiftLeftInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpShiftLeftInt);
  // Both operands pass through Bits so that the shift is unsigned, and Signed turns the pattern
  // back: 1 by 31 gives the most negative value.
  RunOp<IntKind, IntKind, IntKind>(
      cursor, [](int32_t a, int32_t b) { return Signed(ShiftLeft(Bits(a), Bits(b))); });
}
VDK_GUEST_FUNCTION(kScriptOpShiftLeftInt, ScriptOpShiftLeftInt);

void ScriptOpShiftRightByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpShiftRightByte);
  // The byte widens without a sign, so 0x80 by 7 gives 1. Counts 8 to 63 give 0, while 65 is
  // masked to 1.
  RunOp<ByteKind, ByteKind, ByteKind>(
      cursor, [](uint8_t a, uint8_t b) { return LowByte(ShiftRightZeroFill(a, b)); });
}
VDK_GUEST_FUNCTION(kScriptOpShiftRightByte, ScriptOpShiftRightByte);

void ScriptOpShiftRightInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpShiftRightInt);
  // Only the count goes through Bits; the value must stay signed for the sign fill. -16 by 2 gives
  // -4, and a count of -1 acts as 63 and gives -1.
  RunOp<IntKind, IntKind, IntKind>(
      cursor, [](int32_t a, int32_t b) { return ShiftRightSignFill(a, Bits(b)); });
}
VDK_GUEST_FUNCTION(kScriptOpShiftRightInt, ScriptOpShiftRightInt);

void ScriptOpSubByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpSubByte);
  // A borrow wraps around: 3 - 5 gives 254.
  RunOp<ByteKind, ByteKind, ByteKind>(cursor, [](uint8_t a, uint8_t b) { return LowByte(a - b); });
}
VDK_GUEST_FUNCTION(kScriptOpSubByte, ScriptOpSubByte);

void ScriptOpSubFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpSubFloat);
  RunOp<FloatKind, FloatKind, FloatKind>(cursor, [](float a, float b) { return a - b; });
}
VDK_GUEST_FUNCTION(kScriptOpSubFloat, ScriptOpSubFloat);

void ScriptOpSubInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpSubInt);
  // WrapSub keeps overflow defined: the most negative value minus 1 gives 2147483647.
  RunOp<IntKind, IntKind, IntKind>(cursor, WrapSub);
}
VDK_GUEST_FUNCTION(kScriptOpSubInt, ScriptOpSubInt);

void ScriptOpBitAndByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpBitAndByte);
  // Bitwise results of two bytes already fit 8 bits; LowByte only turns the promoted int back into
  // a byte, here and in the byte forms of or and xor.
  RunOp<ByteKind, ByteKind, ByteKind>(cursor, [](uint8_t a, uint8_t b) { return LowByte(a & b); });
}
VDK_GUEST_FUNCTION(kScriptOpBitAndByte, ScriptOpBitAndByte);

void ScriptOpBitAndInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpBitAndInt);
  RunOp<IntKind, IntKind, IntKind>(cursor, [](int32_t a, int32_t b) { return a & b; });
}
VDK_GUEST_FUNCTION(kScriptOpBitAndInt, ScriptOpBitAndInt);

void ScriptOpBitOrByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpBitOrByte);
  RunOp<ByteKind, ByteKind, ByteKind>(cursor, [](uint8_t a, uint8_t b) { return LowByte(a | b); });
}
VDK_GUEST_FUNCTION(kScriptOpBitOrByte, ScriptOpBitOrByte);

void ScriptOpBitOrInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpBitOrInt);
  RunOp<IntKind, IntKind, IntKind>(cursor, [](int32_t a, int32_t b) { return a | b; });
}
VDK_GUEST_FUNCTION(kScriptOpBitOrInt, ScriptOpBitOrInt);

void ScriptOpBitXorByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpBitXorByte);
  RunOp<ByteKind, ByteKind, ByteKind>(cursor, [](uint8_t a, uint8_t b) { return LowByte(a ^ b); });
}
VDK_GUEST_FUNCTION(kScriptOpBitXorByte, ScriptOpBitXorByte);

void ScriptOpBitXorInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpBitXorInt);
  // The sign bit takes part like the others, so xor with -1 gives the same result as
  // ScriptOpBitNotInt.
  RunOp<IntKind, IntKind, IntKind>(cursor, [](int32_t a, int32_t b) { return a ^ b; });
}
VDK_GUEST_FUNCTION(kScriptOpBitXorInt, ScriptOpBitXorInt);
}  // namespace

}  // namespace tavo::sound::script
