// The pattern every typed instruction follows, for the handler families of this folder: step
// over the instruction word, bind the destination (the first argument), read the operands in
// stream order, and store the result only when a writable destination was bound. The operands
// are read either way, so the next instruction starts after them.
#pragma once

#include <bit>
#include <cstdint>

#include "sound/script/argument_readers_api.h"
#include "sound/script/cursor_api.h"
#include "sound/script/result_slots_api.h"
#include "sound/script/result_writers_api.h"

namespace tavo::sound::script::typed {

// One value kind: its reader, binder and writer. Float moves and constants use FloatBitsKind, so
// that a value only copied keeps its bit pattern.
struct BoolKind {
  using Value = uint8_t;
  using Slot = ResultSlot;
  static Value Read(CursorPtr cursor) { return ReadArgBool(cursor); }
  static bool Bind(Slot& slot) { return BindBoolResult(slot); }
  static void Write(const Slot& slot, Value value) { WriteBoolResult(slot, value); }
};
struct ByteKind {
  using Value = uint8_t;
  using Slot = ResultSlot;
  static Value Read(CursorPtr cursor) { return ReadArgByte(cursor); }
  static bool Bind(Slot& slot) { return BindByteResult(slot); }
  static bool BindAndRead(Slot& slot, Value& current) {
    return BindByteResultAndRead(slot, current);
  }
  static void Write(const Slot& slot, Value value) { WriteByteResult(slot, value); }
};
struct Word16Kind {
  using Value = uint16_t;
  using Slot = ResultSlot;
  static Value Read(CursorPtr cursor) { return ReadArgShort(cursor); }
  static bool Bind(Slot& slot) { return BindShortResult(slot); }
  static void Write(const Slot& slot, Value value) { WriteShortResult(slot, value); }
};
struct IntKind {
  using Value = int32_t;
  using Slot = ResultSlot;
  static Value Read(CursorPtr cursor) { return ReadArgInt(cursor); }
  static bool Bind(Slot& slot) { return BindIntResult(slot); }
  static bool BindAndRead(Slot& slot, Value& current) {
    return BindIntResultAndRead(slot, current);
  }
  static void Write(const Slot& slot, Value value) { WriteIntResult(slot, value); }
};
struct FloatKind {
  using Value = float;
  using Slot = ResultSlot;
  static Value Read(CursorPtr cursor) { return ReadArgFloat(cursor); }
  static bool Bind(Slot& slot) { return BindFloatResult(slot); }
  static bool BindAndRead(Slot& slot, Value& current) {
    uint32_t bits = 0;
    const bool bound = BindFloatResultAndRead(slot, bits);
    current = std::bit_cast<float>(bits);
    return bound;
  }
  static void Write(const Slot& slot, Value value) { WriteFloatResult(slot, value); }
};
struct FloatBitsKind {
  using Value = uint32_t;
  using Slot = ResultSlot;
  static Value Read(CursorPtr cursor) { return ReadArgFloatBits(cursor); }
  static bool Bind(Slot& slot) { return BindFloatResult(slot); }
  static void Write(const Slot& slot, Value value) { WriteFloatResultBits(slot, value); }
};
// Texts: borrowed guest text addresses (never 0).
struct StringKind {
  using Value = uint32_t;
  using Slot = ResultSlot;
  static Value Read(CursorPtr cursor) { return ReadArgString(cursor); }
  static bool Bind(Slot& slot) { return BindStringResult(slot); }
  static void Write(const Slot& slot, Value text) { WriteStringResult(slot, text); }
};
struct HandleKind {
  using Value = uint32_t;
  using Slot = HandleResultSlot;
  static Value Read(CursorPtr cursor) { return ReadArgHandle(cursor); }
  static bool Bind(Slot& slot) { return BindHandleResult(slot); }
  static void Write(const Slot& slot, Value value) { WriteHandleResult(slot, value); }
};
// Sound ids: the first word in the high half.
struct IdKind {
  using Value = uint64_t;
  using Slot = ResultSlot;
  static Value Read(CursorPtr cursor) { return ReadArgId64(cursor); }
  static bool Bind(Slot& slot) { return BindId64Result(slot); }
  static void Write(const Slot& slot, Value value) { WriteId64Result(slot, value); }
};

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

// result = op() with no operand.
template <typename Result, typename Op>
bool RunNullary(CursorPtr cursor, Op op) {
  StepOverInstruction(cursor);
  auto slot = MakeSlot<Result>(cursor);
  const bool bound = Result::Bind(slot);
  if (bound) Result::Write(slot, op());
  return bound;
}

// result = op(a). Answers whether a destination was bound.
template <typename Result, typename Operand, typename Op>
bool RunUnary(CursorPtr cursor, Op op) {
  StepOverInstruction(cursor);
  auto slot = MakeSlot<Result>(cursor);
  const bool bound = Result::Bind(slot);
  const typename Operand::Value a = Operand::Read(cursor);
  if (bound) Result::Write(slot, op(a));
  return bound;
}

// result = op(a, b), a and b read in stream order.
template <typename Result, typename Operand, typename Op>
void RunBinary(CursorPtr cursor, Op op) {
  StepOverInstruction(cursor);
  auto slot = MakeSlot<Result>(cursor);
  const bool bound = Result::Bind(slot);
  const typename Operand::Value a = Operand::Read(cursor);
  const typename Operand::Value b = Operand::Read(cursor);
  if (bound) Result::Write(slot, op(a, b));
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

}  // namespace tavo::sound::script::typed
