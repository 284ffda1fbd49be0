// Operator instructions, second block. Every handler is one row of a table of operations on
// the script's value kinds: step over the instruction word, bind the destination with the result
// kind's binder, read the operands in stream order with the operand kind's reader, and store the
// result with the result kind's writer only when a writable destination was bound.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/script/argument_readers_api.h"
#include "sound/script/cursor_api.h"
#include "sound/script/operator_ops_api.h"
#include "sound/script/result_slots_api.h"
#include "sound/script/result_writers_api.h"
#include "sound/script/typed_ops_api.h"

namespace tavo::sound::script {

namespace {

// ---- Operand kinds: the reader and the value it delivers.

struct BoolOperand {
  static uint8_t Read(CursorPtr cursor) { return ReadArgBool(cursor); }
};
// Delivers the same C++ type as BoolOperand through a different reader. Swapping the two still
// compiles, so the kind has to be chosen by the script type of the operand.
struct ByteOperand {
  static uint8_t Read(CursorPtr cursor) { return ReadArgByte(cursor); }
};
// The value is unsigned although the reader is named for a short: 0xFFFF is 65535 in the
// comparisons.
struct Word16Operand {
  static uint16_t Read(CursorPtr cursor) { return ReadArgShort(cursor); }
};
// Signed, so that comparisons and the right shift see the sign; the wrapping operations turn it
// into a pattern with Bits first.
struct IntOperand {
  static int32_t Read(CursorPtr cursor) { return ReadArgInt(cursor); }
};
struct FloatOperand {
  static float Read(CursorPtr cursor) { return ReadArgFloat(cursor); }
};
// The float's 32-bit pattern, for operations that only move bits.
struct FloatBitsOperand {
  static uint32_t Read(CursorPtr cursor) { return ReadArgFloatBits(cursor); }
};
// Delivers the guest address of the text, which the comparisons below hand to CompareScriptTexts.
struct StringOperand {
  static uint32_t Read(CursorPtr cursor) { return ReadArgString(cursor); }
};
struct HandleOperand {
  static uint32_t Read(CursorPtr cursor) { return ReadArgHandle(cursor); }
};

// ---- Result kinds: the binder and the writer.

struct BoolResult {
  static bool Bind(ResultSlot& slot) { return BindBoolResult(slot); }
  // Taking a bool guarantees that exactly 1 or 0 is stored, whatever non-zero bytes the operands
  // held.
  static void Write(const ResultSlot& slot, bool value) { WriteBoolResult(slot, value ? 1 : 0); }
};
struct ByteResult {
  static bool Bind(ResultSlot& slot) { return BindByteResult(slot); }
  // Takes 32 bits so that byte operations can compute at full width; only the low 8 bits are kept
  // here. For example 200 * 2 = 400 is stored as 144.
  static void Write(const ResultSlot& slot, uint32_t value) {
    WriteByteResult(slot, static_cast<uint8_t>(value));
  }
};
struct IntResult {
  static bool Bind(ResultSlot& slot) { return BindIntResult(slot); }
  // Takes the result as an unsigned pattern and reinterprets it: 0xFFFFFFFF is stored as -1.
  static void Write(const ResultSlot& slot, uint32_t value) {
    WriteIntResult(slot, static_cast<int32_t>(value));
  }
};
struct FloatResult {
  static bool Bind(ResultSlot& slot) { return BindFloatResult(slot); }
  static void Write(const ResultSlot& slot, float value) { WriteFloatResult(slot, value); }
};
// Binds the same float destination as FloatResult; only the writer differs, storing the pattern
// without a float operation on it.
struct FloatBitsResult {
  static bool Bind(ResultSlot& slot) { return BindFloatResult(slot); }
  static void Write(const ResultSlot& slot, uint32_t bits) { WriteFloatResultBits(slot, bits); }
};

// Steps over the instruction word and binds the destination.
template <typename Result>
bool BeginOperation(CursorPtr cursor, ResultSlot& slot) {
  // Has to come before the bind, which expects the cursor at the destination argument and not at
  // the instruction word.
  cursor->read_position = cursor->read_position + 4;
  // The binder receives only the slot, so this is how it reaches the cursor.
  slot.cursor = cursor;
  return Result::Bind(slot);
}

// One operand kind serves both operands, and the result kind is separate, so a comparison can read
// floats and store a bool. The operation's type is deduced from the lambda.
template <typename Result, typename Operand, typename Operation>
void BinaryOperation(CursorPtr cursor, Operation operation) {
  ResultSlot slot;
  const bool bound = BeginOperation<Result>(cursor, slot);
  // Two statements fix the reading order. As two arguments of one call the reads could run in
  // either order, and 5 - 3 could come out as -2.
  const auto a = Operand::Read(cursor);
  const auto b = Operand::Read(cursor);
  // The operands are already consumed here, so the cursor stands at the next instruction even when
  // nothing is stored.
  if (bound) Result::Write(slot, operation(a, b));
}

template <typename Result, typename Operand, typename Operation>
void UnaryOperation(CursorPtr cursor, Operation operation) {
  ResultSlot slot;
  const bool bound = BeginOperation<Result>(cursor, slot);
  const auto a = Operand::Read(cursor);
  if (bound) Result::Write(slot, operation(a));
}

// ---- Operations. Byte and Word16 values are unsigned, Int values are computed on their 32-bit
// patterns (wrapping), Float values in single precision.

constexpr uint32_t ShiftLeft(uint32_t value, uint32_t count) {
  // Only the low six bits of the count matter: 64 becomes 0 and leaves the value unchanged, while
  // -1, passed as a pattern, becomes 63.
  count &= 63;
  // C++ leaves a 32-bit shift by 32 or more undefined, so counts 32 to 63 are answered with 0
  // explicitly.
  return count < 32 ? value << count : 0;
}
// Zeros enter from the top: 0x80000000 shifted by 31 gives 1. The count is masked as in ShiftLeft.
constexpr uint32_t ShiftRightZeroFill(uint32_t value, uint32_t count) {
  count &= 63;
  return count < 32 ? value >> count : 0;
}
constexpr uint32_t ShiftRightSignFill(int32_t value, uint32_t count) {
  count &= 63;
  // From 31 on, nothing but copies of the sign is left, so the result is -1 or 0 without shifting:
  // -8 by 1 gives -4, and -8 by 40 gives -1.
  const int32_t shifted = count < 31 ? value >> count : (value < 0 ? -1 : 0);
  return static_cast<uint32_t>(shifted);
}
// Signed overflow is undefined in C++, while unsigned arithmetic wraps modulo 2^32. Integer
// operations therefore go through this and are turned back into a signed value by IntResult.
constexpr uint32_t Bits(int32_t value) {
  return static_cast<uint32_t>(value);
}

// ---- Logic and comparisons (results exactly 0 or 1).

void ScriptOpOrBool(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpOrBool);
  // Both operands are read before the lambda's own short circuit applies, so a true first operand
  // does not shorten the instruction.
  BinaryOperation<BoolResult, BoolOperand>(cursor,
                                           [](uint8_t a, uint8_t b) { return a != 0 || b != 0; });
}
// The handlers of this file sit in an unnamed namespace, so this line has to stay beside them: no
// other source file can name the function. The constant is the one the body passes to Enter.
VDK_GUEST_FUNCTION(kScriptOpOrBool, ScriptOpOrBool);

void ScriptOpXorBool(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpXorBool);
  // Compares truth values, not bits: 1 and 2 are both true and give 0, where a plain bitwise xor
  // would give 3, which is non-zero.
  BinaryOperation<BoolResult, BoolOperand>(
      cursor, [](uint8_t a, uint8_t b) { return (a != 0) != (b != 0); });
}
VDK_GUEST_FUNCTION(kScriptOpXorBool, ScriptOpXorBool);

void ScriptOpLessWord16(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpLessWord16);
  BinaryOperation<BoolResult, Word16Operand>(cursor, [](uint16_t a, uint16_t b) { return a < b; });
}
VDK_GUEST_FUNCTION(kScriptOpLessWord16, ScriptOpLessWord16);

void ScriptOpLessByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpLessByte);
  BinaryOperation<BoolResult, ByteOperand>(cursor, [](uint8_t a, uint8_t b) { return a < b; });
}
VDK_GUEST_FUNCTION(kScriptOpLessByte, ScriptOpLessByte);

// If either operand is NaN the result is 0.
void ScriptOpLessFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpLessFloat);
  BinaryOperation<BoolResult, FloatOperand>(cursor, [](float a, float b) { return a < b; });
}
VDK_GUEST_FUNCTION(kScriptOpLessFloat, ScriptOpLessFloat);

// Signed: -1 < 0 gives 1.
void ScriptOpLessInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpLessInt);
  BinaryOperation<BoolResult, IntOperand>(cursor, [](int32_t a, int32_t b) { return a < b; });
}
VDK_GUEST_FUNCTION(kScriptOpLessInt, ScriptOpLessInt);

// A proper prefix is the lesser text, and equal texts give 0, because only a negative difference
// counts.
void ScriptOpLessString(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpLessString);
  BinaryOperation<BoolResult, StringOperand>(
      cursor, [](uint32_t a, uint32_t b) { return CompareScriptTexts(a, b) < 0; });
}
VDK_GUEST_FUNCTION(kScriptOpLessString, ScriptOpLessString);

void ScriptOpNotEqualBool(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNotEqualBool);
  BinaryOperation<BoolResult, BoolOperand>(cursor, [](uint8_t a, uint8_t b) { return a != b; });
}
VDK_GUEST_FUNCTION(kScriptOpNotEqualBool, ScriptOpNotEqualBool);

void ScriptOpNotEqualByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNotEqualByte);
  BinaryOperation<BoolResult, ByteOperand>(cursor, [](uint8_t a, uint8_t b) { return a != b; });
}
VDK_GUEST_FUNCTION(kScriptOpNotEqualByte, ScriptOpNotEqualByte);

void ScriptOpNotEqualWord16(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNotEqualWord16);
  BinaryOperation<BoolResult, Word16Operand>(cursor, [](uint16_t a, uint16_t b) { return a != b; });
}
VDK_GUEST_FUNCTION(kScriptOpNotEqualWord16, ScriptOpNotEqualWord16);

// The exact opposite of ScriptOpEqualFloat: NaN differs from itself and gives 1, while 0 and -0
// give 0.
void ScriptOpNotEqualFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNotEqualFloat);
  BinaryOperation<BoolResult, FloatOperand>(cursor, [](float a, float b) { return a != b; });
}
VDK_GUEST_FUNCTION(kScriptOpNotEqualFloat, ScriptOpNotEqualFloat);

void ScriptOpNotEqualInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNotEqualInt);
  BinaryOperation<BoolResult, IntOperand>(cursor, [](int32_t a, int32_t b) { return a != b; });
}
VDK_GUEST_FUNCTION(kScriptOpNotEqualInt, ScriptOpNotEqualInt);

void ScriptOpNotEqualString(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNotEqualString);
  BinaryOperation<BoolResult, StringOperand>(
      cursor, [](uint32_t a, uint32_t b) { return CompareScriptTexts(a, b) != 0; });
}
VDK_GUEST_FUNCTION(kScriptOpNotEqualString, ScriptOpNotEqualString);

// One Handle operand; an unwritable destination is reported (the hook does nothing).
void ScriptOpNotNullHandle(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNotNullHandle);
  ResultSlot slot;
  // The steps of UnaryOperation are written out here because the error report goes between binding
  // the destination and reading the operand.
  const bool bound = BeginOperation<BoolResult>(cursor, slot);
  if (!bound) ReportArgErrorB(cursor, 0);
  // Read even after a failed bind, so that the next instruction starts in the right place.
  const uint32_t a = HandleOperand::Read(cursor);
  if (bound) BoolResult::Write(slot, a != 0);
}
VDK_GUEST_FUNCTION(kScriptOpNotNullHandle, ScriptOpNotNullHandle);

// ---- Arithmetic and bit operations.

void ScriptOpMulByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpMulByte);
  // The lambda takes 32-bit values and the cut to a byte happens in ByteResult: 16 * 16 = 256 is
  // stored as 0.
  BinaryOperation<ByteResult, ByteOperand>(cursor, [](uint32_t a, uint32_t b) { return a * b; });
}
VDK_GUEST_FUNCTION(kScriptOpMulByte, ScriptOpMulByte);

void ScriptOpMulFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpMulFloat);
  BinaryOperation<FloatResult, FloatOperand>(cursor, [](float a, float b) { return a * b; });
}
VDK_GUEST_FUNCTION(kScriptOpMulFloat, ScriptOpMulFloat);

// Keeps the low 32 bits of the product: 2147483647 * 2 has the pattern 0xFFFFFFFE and is stored as
// -2.
void ScriptOpMulInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpMulInt);
  BinaryOperation<IntResult, IntOperand>(cursor,
                                         [](int32_t a, int32_t b) { return Bits(a) * Bits(b); });
}
VDK_GUEST_FUNCTION(kScriptOpMulInt, ScriptOpMulInt);

// Negates modulo 256: 1 becomes 255, and 0 stays 0.
void ScriptOpNegateByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNegateByte);
  UnaryOperation<ByteResult, ByteOperand>(cursor, [](uint32_t a) { return 0u - a; });
}
VDK_GUEST_FUNCTION(kScriptOpNegateByte, ScriptOpNegateByte);

void ScriptOpNegateFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNegateFloat);
  // Flips only the sign bit, so 0 becomes -0 and a NaN keeps its remaining bits. Subtracting from
  // 0 would turn 0 into +0 instead.
  UnaryOperation<FloatBitsResult, FloatBitsOperand>(cursor,
                                                    [](uint32_t a) { return a ^ 0x80000000u; });
}
VDK_GUEST_FUNCTION(kScriptOpNegateFloat, ScriptOpNegateFloat);

// The smallest integer, -2147483648, has no positive counterpart and comes back unchanged.
void ScriptOpNegateInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNegateInt);
  UnaryOperation<IntResult, IntOperand>(cursor, [](int32_t a) { return 0u - Bits(a); });
}
VDK_GUEST_FUNCTION(kScriptOpNegateInt, ScriptOpNegateInt);

// The inversion also sets the upper 24 bits, which ByteResult drops: 0x0F gives 0xFFFFFFF0 and is
// stored as 0xF0.
void ScriptOpBitNotByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpBitNotByte);
  UnaryOperation<ByteResult, ByteOperand>(cursor, [](uint32_t a) { return ~a; });
}
VDK_GUEST_FUNCTION(kScriptOpBitNotByte, ScriptOpBitNotByte);

void ScriptOpBitNotInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpBitNotInt);
  UnaryOperation<IntResult, IntOperand>(cursor, [](int32_t a) { return ~Bits(a); });
}
VDK_GUEST_FUNCTION(kScriptOpBitNotInt, ScriptOpBitNotInt);

// Bits pushed past the eighth are lost on storing: 0x81 by 1 is 0x102, stored as 0x02. Counts 8 to
// 63 give 0, but 64 is masked to 0 and returns the value as it was.
void ScriptOpShiftLeftByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpShiftLeftByte);
  BinaryOperation<ByteResult, ByteOperand>(cursor,
                                           [](uint32_t a, uint32_t b) { return ShiftLeft(a, b); });
}
VDK_GUEST_FUNCTION(kScriptOpShiftLeftByte, ScriptOpShiftLeftByte);

// A negative count is not a shift the other way: -1 is masked to 63 and gives 0.
void ScriptOpShiftLeftInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpShiftLeftInt);
  BinaryOperation<IntResult, IntOperand>(
      cursor, [](int32_t a, int32_t b) { return ShiftLeft(Bits(a), Bits(b)); });
}
VDK_GUEST_FUNCTION(kScriptOpShiftLeftInt, ScriptOpShiftLeftInt);

// The widened byte has no sign to copy, so 0x80 by 7 gives 1.
void ScriptOpShiftRightByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpShiftRightByte);
  BinaryOperation<ByteResult, ByteOperand>(
      cursor, [](uint32_t a, uint32_t b) { return ShiftRightZeroFill(a, b); });
}
VDK_GUEST_FUNCTION(kScriptOpShiftRightByte, ScriptOpShiftRightByte);

// Copies of the sign fill the top, which rounds towards minus infinity: -7 by 1 gives -4, where
// dividing by 2 would give -3.
void ScriptOpShiftRightInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpShiftRightInt);
  BinaryOperation<IntResult, IntOperand>(
      cursor, [](int32_t a, int32_t b) { return ShiftRightSignFill(a, Bits(b)); });
}
VDK_GUEST_FUNCTION(kScriptOpShiftRightInt, ScriptOpShiftRightInt);

// Wraps below zero: 3 - 5 is stored as 254.
void ScriptOpSubByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpSubByte);
  BinaryOperation<ByteResult, ByteOperand>(cursor, [](uint32_t a, uint32_t b) { return a - b; });
}
VDK_GUEST_FUNCTION(kScriptOpSubByte, ScriptOpSubByte);

void ScriptOpSubFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpSubFloat);
  BinaryOperation<FloatResult, FloatOperand>(cursor, [](float a, float b) { return a - b; });
}
VDK_GUEST_FUNCTION(kScriptOpSubFloat, ScriptOpSubFloat);

// Wraps at the ends of the range: -2147483648 - 1 gives 2147483647.
void ScriptOpSubInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpSubInt);
  BinaryOperation<IntResult, IntOperand>(cursor,
                                         [](int32_t a, int32_t b) { return Bits(a) - Bits(b); });
}
VDK_GUEST_FUNCTION(kScriptOpSubInt, ScriptOpSubInt);

void ScriptOpBitAndByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpBitAndByte);
  BinaryOperation<ByteResult, ByteOperand>(cursor, [](uint32_t a, uint32_t b) { return a & b; });
}
VDK_GUEST_FUNCTION(kScriptOpBitAndByte, ScriptOpBitAndByte);

// Works on the two's complement pattern, so -1 as one operand returns the other unchanged.
void ScriptOpBitAndInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpBitAndInt);
  BinaryOperation<IntResult, IntOperand>(cursor,
                                         [](int32_t a, int32_t b) { return Bits(a) & Bits(b); });
}
VDK_GUEST_FUNCTION(kScriptOpBitAndInt, ScriptOpBitAndInt);

void ScriptOpBitOrByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpBitOrByte);
  BinaryOperation<ByteResult, ByteOperand>(cursor, [](uint32_t a, uint32_t b) { return a | b; });
}
VDK_GUEST_FUNCTION(kScriptOpBitOrByte, ScriptOpBitOrByte);

void ScriptOpBitOrInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpBitOrInt);
  BinaryOperation<IntResult, IntOperand>(cursor,
                                         [](int32_t a, int32_t b) { return Bits(a) | Bits(b); });
}
VDK_GUEST_FUNCTION(kScriptOpBitOrInt, ScriptOpBitOrInt);

void ScriptOpBitXorByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpBitXorByte);
  BinaryOperation<ByteResult, ByteOperand>(cursor, [](uint32_t a, uint32_t b) { return a ^ b; });
}
VDK_GUEST_FUNCTION(kScriptOpBitXorByte, ScriptOpBitXorByte);

// Equal operands give 0, and -1 as one operand inverts the other: 5 gives -6, the same as
// ScriptOpBitNotInt.
void ScriptOpBitXorInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpBitXorInt);
  BinaryOperation<IntResult, IntOperand>(cursor,
                                         [](int32_t a, int32_t b) { return Bits(a) ^ Bits(b); });
}
VDK_GUEST_FUNCTION(kScriptOpBitXorInt, ScriptOpBitXorInt);

}  // namespace

}  // namespace tavo::sound::script
