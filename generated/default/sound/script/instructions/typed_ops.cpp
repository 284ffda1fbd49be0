// Typed instructions: moves, constants, arithmetic and compound assignment. Each binds its
// destination first, reads its operands in stream order whether or not the destination could be
// bound, and stores the result only into a bound destination.
#include <cstdint>
#include <limits>

#include <vdk/guest/guest.h>

#include "sound/script/instructions/handler_table_api.h"
#include "sound/script/instructions/typed_ops_internal.h"

namespace tavo::sound::script {
namespace {

using namespace typed;

// The float division's guard: a divisor equal to it (the float reader's default, 0) gives the
// fallback instead; a NaN divisor compares unequal and divides.
constexpr float kDivisionGuard = 0.0f;
// The same large value as the integer division's (0x7FFF7FFF), as the nearest float.
constexpr float kDivisionFallback = 2147450880.0f;
constexpr int32_t kIntDivisionFallback = 0x7FFF7FFF;
constexpr uint8_t kByteDivisionFallback = 255;

uint8_t DivideByte(uint8_t a, uint8_t b) {
  return b == 0 ? kByteDivisionFallback : static_cast<uint8_t>(a / b);
}
// Truncated toward zero; the one quotient that does not fit (the most negative value by -1)
// wraps to the most negative value.
int32_t DivideInt(int32_t a, int32_t b) {
  if (b == 0) return kIntDivisionFallback;
  if (b == -1) return WrapSub(0, a);
  return a / b;
}
float DivideFloat(float a, float b) {
  return b == kDivisionGuard ? kDivisionFallback : a / b;
}

// A constant of width 4 or 8 written raw after the destination argument: op(first word, second
// word) is stored, and the read position passes the raw words.
template <typename Result, typename Op>
void RunConstant(CursorPtr cursor, uint32_t width, Op op) {
  StepOverInstruction(cursor);
  auto slot = MakeSlot<Result>(cursor);
  const bool bound = Result::Bind(slot);
  const uint32_t position = cursor->read_position;
  const uint32_t first = ScriptCodeWord(cursor, position);
  const uint32_t second = width > 4 ? ScriptCodeWord(cursor, position + 4) : 0;
  cursor->read_position = position + width;
  if (bound) Result::Write(slot, op(first, second));
}

}  // namespace

void ScriptOpMoveBool(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpMoveBool);
  RunOp<BoolKind, BoolKind>(cursor, [](uint8_t a) { return a; });
}
VDK_GUEST_FUNCTION(kScriptOpMoveBool, ScriptOpMoveBool);

void ScriptOpMoveByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpMoveByte);
  RunOp<ByteKind, ByteKind>(cursor, [](uint8_t a) { return a; });
}
VDK_GUEST_FUNCTION(kScriptOpMoveByte, ScriptOpMoveByte);

void ScriptOpMoveWord16(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpMoveWord16);
  RunOp<Word16Kind, Word16Kind>(cursor, [](uint16_t a) { return a; });
}
VDK_GUEST_FUNCTION(kScriptOpMoveWord16, ScriptOpMoveWord16);

void ScriptOpMoveInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpMoveInt);
  RunOp<IntKind, IntKind>(cursor, [](int32_t a) { return a; });
}
VDK_GUEST_FUNCTION(kScriptOpMoveInt, ScriptOpMoveInt);

void ScriptOpMoveFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpMoveFloat);
  RunOp<FloatBitsKind, FloatBitsKind>(cursor, [](uint32_t a) { return a; });
}
VDK_GUEST_FUNCTION(kScriptOpMoveFloat, ScriptOpMoveFloat);

void ScriptOpMoveString(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpMoveString);
  RunOp<StringKind, StringKind>(cursor, [](uint32_t a) { return a; });
}
VDK_GUEST_FUNCTION(kScriptOpMoveString, ScriptOpMoveString);

void ScriptOpMoveId(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpMoveId);
  RunOp<IdKind, IdKind>(cursor, [](uint64_t a) { return a; });
}
VDK_GUEST_FUNCTION(kScriptOpMoveId, ScriptOpMoveId);

void ScriptOpMoveHandle(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpMoveHandle);
  if (!RunOp<HandleKind, HandleKind>(cursor, [](uint32_t a) { return a; })) {
    ReportArgErrorB(cursor, 0);
  }
}
VDK_GUEST_FUNCTION(kScriptOpMoveHandle, ScriptOpMoveHandle);

void ScriptOpClearHandle(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpClearHandle);
  if (!RunOp<HandleKind>(cursor, [] { return uint32_t{0}; })) ReportArgErrorB(cursor, 0);
}
VDK_GUEST_FUNCTION(kScriptOpClearHandle, ScriptOpClearHandle);

void ScriptOpConstInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpConstInt);
  RunConstant<IntKind>(cursor, 4,
                       [](uint32_t first, uint32_t) { return static_cast<int32_t>(first); });
}
VDK_GUEST_FUNCTION(kScriptOpConstInt, ScriptOpConstInt);

void ScriptOpConstFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpConstFloat);
  RunConstant<FloatBitsKind>(cursor, 4, [](uint32_t first, uint32_t) { return first; });
}
VDK_GUEST_FUNCTION(kScriptOpConstFloat, ScriptOpConstFloat);

void ScriptOpConstId(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpConstId);
  RunConstant<IdKind>(
      cursor, 8, [](uint32_t first, uint32_t second) { return (uint64_t{first} << 32) | second; });
}
VDK_GUEST_FUNCTION(kScriptOpConstId, ScriptOpConstId);

void ScriptOpConstBool(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpConstBool);
  StepOverInstruction(cursor);
  ResultSlot slot = MakeSlot<BoolKind>(cursor);
  const bool bound = BoolKind::Bind(slot);
  // The truth word starts 4 bytes on; the read position moves by one byte only, so the loop's
  // alignment lands on that word, which is the next element read.
  const uint32_t position = cursor->read_position;
  const uint32_t word = ScriptCodeWord(cursor, position + 4);
  cursor->read_position = position + 1;
  if (bound) BoolKind::Write(slot, Truth(word != 0));
}
VDK_GUEST_FUNCTION(kScriptOpConstBool, ScriptOpConstBool);

void ScriptOpAddByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpAddByte);
  RunOp<ByteKind, ByteKind, ByteKind>(cursor, [](uint8_t a, uint8_t b) { return uint8_t(a + b); });
}
VDK_GUEST_FUNCTION(kScriptOpAddByte, ScriptOpAddByte);

void ScriptOpAddInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpAddInt);
  RunOp<IntKind, IntKind, IntKind>(cursor, WrapAdd);
}
VDK_GUEST_FUNCTION(kScriptOpAddInt, ScriptOpAddInt);

void ScriptOpAddFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpAddFloat);
  RunOp<FloatKind, FloatKind, FloatKind>(cursor, [](float a, float b) { return a + b; });
}
VDK_GUEST_FUNCTION(kScriptOpAddFloat, ScriptOpAddFloat);

void ScriptOpAddAssignByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpAddAssignByte);
  RunAssign<ByteKind>(cursor, [](uint8_t c, uint8_t a) { return uint8_t(c + a); });
}
VDK_GUEST_FUNCTION(kScriptOpAddAssignByte, ScriptOpAddAssignByte);

void ScriptOpAddAssignInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpAddAssignInt);
  RunAssign<IntKind>(cursor, WrapAdd);
}
VDK_GUEST_FUNCTION(kScriptOpAddAssignInt, ScriptOpAddAssignInt);

void ScriptOpAddAssignFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpAddAssignFloat);
  RunAssign<FloatKind>(cursor, [](float c, float a) { return c + a; });
}
VDK_GUEST_FUNCTION(kScriptOpAddAssignFloat, ScriptOpAddAssignFloat);

void ScriptOpSubAssignByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpSubAssignByte);
  RunAssign<ByteKind>(cursor, [](uint8_t c, uint8_t a) { return uint8_t(c - a); });
}
VDK_GUEST_FUNCTION(kScriptOpSubAssignByte, ScriptOpSubAssignByte);

void ScriptOpSubAssignInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpSubAssignInt);
  RunAssign<IntKind>(cursor, WrapSub);
}
VDK_GUEST_FUNCTION(kScriptOpSubAssignInt, ScriptOpSubAssignInt);

void ScriptOpSubAssignFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpSubAssignFloat);
  RunAssign<FloatKind>(cursor, [](float c, float a) { return c - a; });
}
VDK_GUEST_FUNCTION(kScriptOpSubAssignFloat, ScriptOpSubAssignFloat);

void ScriptOpDivideByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpDivideByte);
  RunOp<ByteKind, ByteKind, ByteKind>(cursor, DivideByte);
}
VDK_GUEST_FUNCTION(kScriptOpDivideByte, ScriptOpDivideByte);

void ScriptOpDivideInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpDivideInt);
  RunOp<IntKind, IntKind, IntKind>(cursor, DivideInt);
}
VDK_GUEST_FUNCTION(kScriptOpDivideInt, ScriptOpDivideInt);

void ScriptOpDivideFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpDivideFloat);
  RunOp<FloatKind, FloatKind, FloatKind>(cursor, DivideFloat);
}
VDK_GUEST_FUNCTION(kScriptOpDivideFloat, ScriptOpDivideFloat);

}  // namespace tavo::sound::script
