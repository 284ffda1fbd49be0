// The pattern every typed instruction follows, for the handler families of this folder: step
// over the instruction word, bind the destination (the first argument), read the operands in
// stream order, and store the result only when a writable destination was bound. The operands
// are read either way, so the next instruction starts after them.
#pragma once

#include <bit>
#include <cstdint>
#include <tuple>

#include "sound/script/cursor/argument_readers_api.h"
#include "sound/script/cursor/cursor_api.h"
#include "sound/script/cursor/result_slots_api.h"
#include "sound/script/cursor/result_writers_api.h"

namespace tavo::sound::script::typed {

// One value kind: its reader, its binder (and the binder that also reads the destination's
// current value, for compound assignment) and its writer.
template <typename V, typename S, V (*kRead)(CursorPtr), bool (*kBind)(S&),
          void (*kWrite)(const S&, V), bool (*kBindAndRead)(S&, V&) = nullptr>
struct Kind {
  using Value = V;
  using Slot = S;
  static Value Read(CursorPtr cursor) { return kRead(cursor); }
  static bool Bind(Slot& slot) { return kBind(slot); }
  static bool BindAndRead(Slot& slot, Value& current) { return kBindAndRead(slot, current); }
  static void Write(const Slot& slot, Value value) { kWrite(slot, value); }
};

// The float binder's current value as a float.
inline bool BindFloatResultAndReadValue(ResultSlot& slot, float& current) {
  uint32_t bits = 0;
  const bool bound = BindFloatResultAndRead(slot, bits);
  current = std::bit_cast<float>(bits);
  return bound;
}

using BoolKind = Kind<uint8_t, ResultSlot, ReadArgBool, BindBoolResult, WriteBoolResult>;
using ByteKind =
    Kind<uint8_t, ResultSlot, ReadArgByte, BindByteResult, WriteByteResult, BindByteResultAndRead>;
using Word16Kind = Kind<uint16_t, ResultSlot, ReadArgShort, BindShortResult, WriteShortResult>;
using IntKind =
    Kind<int32_t, ResultSlot, ReadArgInt, BindIntResult, WriteIntResult, BindIntResultAndRead>;
using FloatKind = Kind<float, ResultSlot, ReadArgFloat, BindFloatResult, WriteFloatResult,
                       BindFloatResultAndReadValue>;
// Float moves and constants: the 32-bit pattern, so that a value only copied keeps its bits.
using FloatBitsKind =
    Kind<uint32_t, ResultSlot, ReadArgFloatBits, BindFloatResult, WriteFloatResultBits>;
// Texts: borrowed guest text addresses (never 0).
using StringKind = Kind<uint32_t, ResultSlot, ReadArgString, BindStringResult, WriteStringResult>;
using HandleKind =
    Kind<uint32_t, HandleResultSlot, ReadArgHandle, BindHandleResult, WriteHandleResult>;
// Sound ids: the first word in the high half.
using IdKind = Kind<uint64_t, ResultSlot, ReadArgId64, BindId64Result, WriteId64Result>;

// Steps over the instruction word.
inline void StepOverInstruction(CursorPtr cursor) {
  cursor->read_position += 4;
}

// The raw word (no type code) right after the instruction word; both are stepped over.
inline uint32_t TakeRawOperand(CursorPtr cursor) {
  const uint32_t position = cursor->read_position;
  cursor->read_position = position + 8;
  return ScriptCodeWord(cursor, position + 4);
}

template <typename Result>
typename Result::Slot MakeSlot(CursorPtr cursor) {
  typename Result::Slot slot;
  slot.cursor = cursor;
  return slot;
}

// result = op(operands...), the operands read in stream order after the destination. Answers
// whether a destination was bound.
template <typename Result, typename... Operands, typename Op>
bool RunOp(CursorPtr cursor, Op op) {
  StepOverInstruction(cursor);
  auto slot = MakeSlot<Result>(cursor);
  const bool bound = Result::Bind(slot);
  // A braced list evaluates left to right: the readers run in stream order.
  const std::tuple<typename Operands::Value...> operands{Operands::Read(cursor)...};
  if (bound) Result::Write(slot, std::apply(op, operands));
  return bound;
}

// destination = op(destination's current value, a).
template <typename Kind, typename Op>
void RunAssign(CursorPtr cursor, Op op) {
  StepOverInstruction(cursor);
  auto slot = MakeSlot<Kind>(cursor);
  typename Kind::Value current{};
  const bool bound = Kind::BindAndRead(slot, current);
  const typename Kind::Value a = Kind::Read(cursor);
  if (bound) Kind::Write(slot, op(current, a));
}

// Truth results are 1 or 0.
constexpr uint8_t Truth(bool value) {
  return value ? 1 : 0;
}

// Integer arithmetic on the 32-bit patterns (wraps).
constexpr int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

}  // namespace tavo::sound::script::typed
