// Typed instructions: comparisons, logic and conversions, and the text comparison the string
// instructions share.
#include <cstdint>
#include <cstdio>
#include <string>

#include <vdk/guest/guest.h>

#include "sound/script/instructions/handler_table_api.h"
#include "sound/script/instructions/typed_ops_api.h"
#include "sound/script/instructions/typed_ops_internal.h"

namespace tavo::sound::script {
namespace {

using namespace typed;

// A float converts to true outside [lower, upper]: the bounds take the rounding noise of
// arithmetic that should have given 0 as false.
constexpr float kLowerTruthBound = -0.0001f;
// The test against both bounds is strict, so a value equal to a bound still counts as false:
// 0.0001f gives 0, 0.0002f gives 1.
constexpr float kUpperTruthBound = 0.0001f;

// The conversions format into a 24-byte buffer: at most 23 characters and the terminator.
constexpr uint32_t kTextBufferSize = 24;

// A text result formatted on the host: written through a buffer on the guest stack, which the
// string writer copies.
struct FormattedTextKind {
  using Value = std::string;
  using Slot = ResultSlot;
  // Binds an ordinary string destination, so a formatted result can go wherever a borrowed text
  // can. There is no Read here: this kind fits RunOp as the result, not as an operand.
  static bool Bind(Slot& slot) { return BindStringResult(slot); }
  static void Write(const Slot& slot, const Value& text) {
    // The frame has to live until WriteStringResult returns, because the address handed over
    // points into it. The longest integer text, "-2147483648", takes 11 characters and a
    // terminator, 12 of the 24 bytes.
    vdk::guest::StackFrame frame(kTextBufferSize);
    vdk::guest::WriteString(frame.locals(), text, kTextBufferSize);
    // The writer takes a guest address, so the host string cannot be passed to it directly.
    WriteStringResult(slot, frame.locals());
  }
};

}  // namespace

// Only the sign of the answer matters to the handlers that call this. For "ab" and "abc" the first
// two characters match, then 0 - 99 gives -99, so a prefix sorts before the longer text.
int32_t CompareScriptTexts(uint32_t first, uint32_t second) {
  for (uint32_t i = 0; i < kMaxComparedTextLength; ++i) {
    // Reading unsigned bytes puts values from 0x80 up after ASCII: 0xE9 against 'z' gives 233 -
    // 122 = 111, where signed characters would reverse the order.
    const uint8_t a = vdk::guest::At<uint8_t>(first + i);
    const uint8_t b = vdk::guest::At<uint8_t>(second + i);
    // Testing only a for the terminator is enough: if just the second text ends here, a differs
    // from b and the first condition already stops the loop. Both bytes are widened before
    // subtracting, so the result stays within -255 to 255.
    if (a != b || a == 0) return int32_t{a} - int32_t{b};
  }
  // Reached only when 1048576 bytes were equal and none of them was the terminator.
  return 0;
}

// The two bytes are compared as the reader delivers them, without first reducing them to 0 or 1.
void ScriptOpEqualBool(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpEqualBool);
  // The first kind is the destination's, the others are the operands' in stream order. The lambda
  // runs only when the destination was bound, while the operands are consumed regardless.
  RunOp<BoolKind, BoolKind, BoolKind>(cursor, [](uint8_t a, uint8_t b) { return Truth(a == b); });
}
VDK_GUEST_FUNCTION(kScriptOpEqualBool, ScriptOpEqualBool);

void ScriptOpEqualByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpEqualByte);
  RunOp<BoolKind, ByteKind, ByteKind>(cursor, [](uint8_t a, uint8_t b) { return Truth(a == b); });
}
VDK_GUEST_FUNCTION(kScriptOpEqualByte, ScriptOpEqualByte);

void ScriptOpEqualWord16(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpEqualWord16);
  RunOp<BoolKind, Word16Kind, Word16Kind>(cursor,
                                          [](uint16_t a, uint16_t b) { return Truth(a == b); });
}
VDK_GUEST_FUNCTION(kScriptOpEqualWord16, ScriptOpEqualWord16);

void ScriptOpEqualInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpEqualInt);
  RunOp<BoolKind, IntKind, IntKind>(cursor, [](int32_t a, int32_t b) { return Truth(a == b); });
}
VDK_GUEST_FUNCTION(kScriptOpEqualInt, ScriptOpEqualInt);

// Exact comparison, with none of the tolerance used by the conversion to bool: 0 and 0.00005 are
// unequal here, though both convert to false. NaN is unequal to itself, and -0 equals 0.
void ScriptOpEqualFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpEqualFloat);
  RunOp<BoolKind, FloatKind, FloatKind>(cursor, [](float a, float b) { return Truth(a == b); });
}
VDK_GUEST_FUNCTION(kScriptOpEqualFloat, ScriptOpEqualFloat);

// The operands are guest addresses, and it is the characters behind them that are compared: the
// same text stored at two addresses is equal.
void ScriptOpEqualString(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpEqualString);
  RunOp<BoolKind, StringKind, StringKind>(
      cursor, [](uint32_t a, uint32_t b) { return Truth(CompareScriptTexts(a, b) == 0); });
}
VDK_GUEST_FUNCTION(kScriptOpEqualString, ScriptOpEqualString);

void ScriptOpIsNullHandle(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpIsNullHandle);
  // RunOp answers whether a destination was bound, not the outcome of the test. By the time the
  // error is reported the handle operand has been read too, so the cursor is already past this
  // instruction.
  if (!RunOp<BoolKind, HandleKind>(cursor, [](uint32_t a) { return Truth(a == 0); })) {
    ReportArgErrorB(cursor, 0);
  }
}
VDK_GUEST_FUNCTION(kScriptOpIsNullHandle, ScriptOpIsNullHandle);

// Bytes compare unsigned: 200 > 100 gives 1, although the same bits as a signed byte would be -56.
void ScriptOpGreaterByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpGreaterByte);
  RunOp<BoolKind, ByteKind, ByteKind>(cursor, [](uint8_t a, uint8_t b) { return Truth(a > b); });
}
VDK_GUEST_FUNCTION(kScriptOpGreaterByte, ScriptOpGreaterByte);

void ScriptOpGreaterWord16(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpGreaterWord16);
  RunOp<BoolKind, Word16Kind, Word16Kind>(cursor,
                                          [](uint16_t a, uint16_t b) { return Truth(a > b); });
}
VDK_GUEST_FUNCTION(kScriptOpGreaterWord16, ScriptOpGreaterWord16);

// Signed comparison, so -1 > 0 gives 0; the same pattern taken as unsigned would be the largest
// value.
void ScriptOpGreaterInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpGreaterInt);
  RunOp<BoolKind, IntKind, IntKind>(cursor, [](int32_t a, int32_t b) { return Truth(a > b); });
}
VDK_GUEST_FUNCTION(kScriptOpGreaterInt, ScriptOpGreaterInt);

void ScriptOpGreaterFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpGreaterFloat);
  RunOp<BoolKind, FloatKind, FloatKind>(cursor, [](float a, float b) { return Truth(a > b); });
}
VDK_GUEST_FUNCTION(kScriptOpGreaterFloat, ScriptOpGreaterFloat);

// The difference is positive when the first text sorts later. Case counts: "a" against "B" is 97 -
// 66 = 31, so "a" is the greater.
void ScriptOpGreaterString(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpGreaterString);
  RunOp<BoolKind, StringKind, StringKind>(
      cursor, [](uint32_t a, uint32_t b) { return Truth(CompareScriptTexts(a, b) > 0); });
}
VDK_GUEST_FUNCTION(kScriptOpGreaterString, ScriptOpGreaterString);

void ScriptOpGreaterOrEqualByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpGreaterOrEqualByte);
  RunOp<BoolKind, ByteKind, ByteKind>(cursor, [](uint8_t a, uint8_t b) { return Truth(a >= b); });
}
VDK_GUEST_FUNCTION(kScriptOpGreaterOrEqualByte, ScriptOpGreaterOrEqualByte);

void ScriptOpGreaterOrEqualWord16(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpGreaterOrEqualWord16);
  RunOp<BoolKind, Word16Kind, Word16Kind>(cursor,
                                          [](uint16_t a, uint16_t b) { return Truth(a >= b); });
}
VDK_GUEST_FUNCTION(kScriptOpGreaterOrEqualWord16, ScriptOpGreaterOrEqualWord16);

void ScriptOpGreaterOrEqualInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpGreaterOrEqualInt);
  RunOp<BoolKind, IntKind, IntKind>(cursor, [](int32_t a, int32_t b) { return Truth(a >= b); });
}
VDK_GUEST_FUNCTION(kScriptOpGreaterOrEqualInt, ScriptOpGreaterOrEqualInt);

void ScriptOpGreaterOrEqualFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpGreaterOrEqualFloat);
  // Written as "not less" on purpose of NaN handling: a < b is false when either side is NaN, so
  // the result is 1, where a >= b would give 0. Changing the form changes what scripts see.
  RunOp<BoolKind, FloatKind, FloatKind>(cursor, [](float a, float b) { return Truth(!(a < b)); });
}
VDK_GUEST_FUNCTION(kScriptOpGreaterOrEqualFloat, ScriptOpGreaterOrEqualFloat);

// Two empty texts compare as 0 at the first byte, so the result is 1.
void ScriptOpGreaterOrEqualString(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpGreaterOrEqualString);
  RunOp<BoolKind, StringKind, StringKind>(
      cursor, [](uint32_t a, uint32_t b) { return Truth(CompareScriptTexts(a, b) >= 0); });
}
VDK_GUEST_FUNCTION(kScriptOpGreaterOrEqualString, ScriptOpGreaterOrEqualString);

void ScriptOpLessOrEqualByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpLessOrEqualByte);
  RunOp<BoolKind, ByteKind, ByteKind>(cursor, [](uint8_t a, uint8_t b) { return Truth(a <= b); });
}
VDK_GUEST_FUNCTION(kScriptOpLessOrEqualByte, ScriptOpLessOrEqualByte);

void ScriptOpLessOrEqualWord16(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpLessOrEqualWord16);
  RunOp<BoolKind, Word16Kind, Word16Kind>(cursor,
                                          [](uint16_t a, uint16_t b) { return Truth(a <= b); });
}
VDK_GUEST_FUNCTION(kScriptOpLessOrEqualWord16, ScriptOpLessOrEqualWord16);

void ScriptOpLessOrEqualInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpLessOrEqualInt);
  RunOp<BoolKind, IntKind, IntKind>(cursor, [](int32_t a, int32_t b) { return Truth(a <= b); });
}
VDK_GUEST_FUNCTION(kScriptOpLessOrEqualInt, ScriptOpLessOrEqualInt);

void ScriptOpLessOrEqualFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpLessOrEqualFloat);
  // The mirror of ScriptOpGreaterOrEqualFloat: with a NaN operand this also gives 1, while the
  // greater and equal handlers give 0 for the same operands.
  RunOp<BoolKind, FloatKind, FloatKind>(cursor, [](float a, float b) { return Truth(!(a > b)); });
}
VDK_GUEST_FUNCTION(kScriptOpLessOrEqualFloat, ScriptOpLessOrEqualFloat);

void ScriptOpLessOrEqualString(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpLessOrEqualString);
  RunOp<BoolKind, StringKind, StringKind>(
      cursor, [](uint32_t a, uint32_t b) { return Truth(CompareScriptTexts(a, b) <= 0); });
}
VDK_GUEST_FUNCTION(kScriptOpLessOrEqualString, ScriptOpLessOrEqualString);

// There is no short circuit: both operands are read before the lambda runs, even if the first is
// false. Skipping the second would leave the cursor inside this instruction instead of at the next
// one.
void ScriptOpAndBool(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpAndBool);
  RunOp<BoolKind, BoolKind, BoolKind>(cursor,
                                      [](uint8_t a, uint8_t b) { return Truth(a != 0 && b != 0); });
}
VDK_GUEST_FUNCTION(kScriptOpAndBool, ScriptOpAndBool);

void ScriptOpNotBool(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNotBool);
  RunOp<BoolKind, BoolKind>(cursor, [](uint8_t a) { return Truth(a == 0); });
}
VDK_GUEST_FUNCTION(kScriptOpNotBool, ScriptOpNotBool);

// The operand is an integer but the destination is a bool: 0 gives 1, and other values, negative
// ones included, give 0.
void ScriptOpNotInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNotInt);
  RunOp<BoolKind, IntKind>(cursor, [](int32_t a) { return Truth(a == 0); });
}
VDK_GUEST_FUNCTION(kScriptOpNotInt, ScriptOpNotInt);

void ScriptOpConvertByteToBool(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpConvertByteToBool);
  RunOp<BoolKind, ByteKind>(cursor, [](uint8_t a) { return Truth(a != 0); });
}
VDK_GUEST_FUNCTION(kScriptOpConvertByteToBool, ScriptOpConvertByteToBool);

// NaN fails both comparisons and so converts to false. For ordinary values, 0.00005 gives 0 and
// -0.5 gives 1.
void ScriptOpConvertFloatToBool(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpConvertFloatToBool);
  RunOp<BoolKind, FloatKind>(
      cursor, [](float a) { return Truth(a < kLowerTruthBound || a > kUpperTruthBound); });
}
VDK_GUEST_FUNCTION(kScriptOpConvertFloatToBool, ScriptOpConvertFloatToBool);

// The byte is zero-extended: 200 becomes 200, not -56.
void ScriptOpConvertByteToInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpConvertByteToInt);
  RunOp<IntKind, ByteKind>(cursor, [](uint8_t a) { return int32_t{a}; });
}
VDK_GUEST_FUNCTION(kScriptOpConvertByteToInt, ScriptOpConvertByteToInt);

void ScriptOpConvertByteToFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpConvertByteToFloat);
  RunOp<FloatKind, ByteKind>(cursor, [](uint8_t a) { return static_cast<float>(a); });
}
VDK_GUEST_FUNCTION(kScriptOpConvertByteToFloat, ScriptOpConvertByteToFloat);

// Integers beyond 24 significant bits are rounded to a neighbouring float: 16777217 becomes
// 16777216.
void ScriptOpConvertIntToFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpConvertIntToFloat);
  RunOp<FloatKind, IntKind>(cursor, [](int32_t a) { return static_cast<float>(a); });
}
VDK_GUEST_FUNCTION(kScriptOpConvertIntToFloat, ScriptOpConvertIntToFloat);

void ScriptOpConvertBoolToString(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpConvertBoolToString);
  RunOp<FormattedTextKind, BoolKind>(
      cursor, [](uint8_t a) { return std::string(a != 0 ? "true" : "false"); });
}
VDK_GUEST_FUNCTION(kScriptOpConvertBoolToString, ScriptOpConvertBoolToString);

// A zero byte is the empty text.
void ScriptOpConvertByteToString(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpConvertByteToString);
  // The byte is taken as a character code, not as a number to print: 65 gives "A", where
  // ScriptOpConvertIntToString gives "65". The zero case is split off so that the string has
  // length 0 instead of holding one embedded terminator.
  RunOp<FormattedTextKind, ByteKind>(
      cursor, [](uint8_t a) { return a == 0 ? std::string() : std::string(1, char(a)); });
}
VDK_GUEST_FUNCTION(kScriptOpConvertByteToString, ScriptOpConvertByteToString);

void ScriptOpConvertIntToString(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpConvertIntToString);
  RunOp<FormattedTextKind, IntKind>(cursor, [](int32_t a) { return std::to_string(a); });
}
VDK_GUEST_FUNCTION(kScriptOpConvertIntToString, ScriptOpConvertIntToString);

// %g: every float fits the buffer (at most 13 characters).
void ScriptOpConvertFloatToString(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpConvertFloatToString);
  RunOp<FormattedTextKind, FloatKind>(cursor, [](float a) {
    char text[kTextBufferSize];
    // Six significant digits with trailing zeros dropped: 0.5 gives "0.5" and 1234567 gives
    // "1.23457e+06", so the text does not always convert back to the same float.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(a));
    // Returns an owning copy, since the local array ends with the lambda and the text is written
    // to the guest only afterwards.
    return std::string(text);
  });
}
VDK_GUEST_FUNCTION(kScriptOpConvertFloatToString, ScriptOpConvertFloatToString);

}  // namespace tavo::sound::script
