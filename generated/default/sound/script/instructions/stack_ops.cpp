// The argument stack: pushes of values, value references and script entries, pops and the
// argument base. Every push is a whole cell at the stack top that must fit the run's stack; one
// that does not, and a pop of more than the stack holds, end the run.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/log_once.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/script/cursor/argument_readers_api.h"
#include "sound/script/cursor/cursor_api.h"
#include "sound/script/instructions/handler_table_api.h"
#include "sound/script/cursor/result_writers_api.h"
#include "sound/script/instructions/stack_ops_api.h"
#include "sound/script/instructions/typed_ops_internal.h"

namespace tavo::sound::script {
namespace {

using typed::TakeRawOperand;

using vdk::guest::At;

// Reserves a cell of the given size at the stack top and returns its address, or ends the run
// and returns 0 when it does not fit.
uint32_t PushCell(CursorPtr cursor, uint32_t size) {
  const uint32_t cell = ScriptStackPushPlace(cursor, size);
  if (cell == 0) {
    EndRunOnStackFault(cursor, size);
    return 0;
  }
  cursor->stack_top = cursor->stack_top + size;
  return cell;
}

template <typename Field, typename Value>
void PushValue(CursorPtr cursor, uint32_t cell_size, Value value) {
  const uint32_t cell = PushCell(cursor, cell_size);
  if (cell != 0) At<Field>(cell) = value;
}

void PushId(CursorPtr cursor, uint64_t id) {
  const uint32_t cell = PushCell(cursor, 8);
  if (cell == 0) return;
  At<vdk::be_u32>(cell) = static_cast<uint32_t>(id >> 32);
  At<vdk::be_u32>(cell + 4) = static_cast<uint32_t>(id);
}

void PushRefCell(CursorPtr cursor, ScriptRef ref) {
  const uint32_t cell = PushCell(cursor, kScriptRefSize);
  if (cell == 0) return;
  At<vdk::be_u32>(cell) = ref.kind;
  At<vdk::be_u32>(cell + 4) = ref.pointer;
  if (ref.pointer != 0) NoteIssuedScriptRef(ref.kind, ref.pointer, ref.room);
}

void PopBytes(CursorPtr cursor, uint32_t n) {
  const uint32_t top = cursor->stack_top;
  if (n > top) return EndRunOnStackFault(cursor, n);
  cursor->stack_top = top - n;
}

void SetArgBase(CursorPtr cursor, uint32_t n) {
  cursor->argument_base = cursor->stack_top - n;
}

constexpr ScriptRef kNullPlaceRef{kScriptRefPlace, 0};

// A place reference to the byte at offset of an area, carrying the room from there to the
// area's end (the readers and writers through the reference move only values that fit it); the
// null place when the offset lies outside the area.
ScriptRef PlaceRef(uint32_t base, uint32_t size, uint32_t offset) {
  const uint32_t place = PlaceInArea(base, size, offset, 1);
  return place != 0 ? ScriptRef{kScriptRefPlace, place, size - offset} : kNullPlaceRef;
}

ScriptRef ParameterRef(CursorPtr cursor, bool second_scope, uint32_t name_offset) {
  const uint32_t parameter = LookUpScriptName(cursor, second_scope, name_offset);
  if (parameter == 0) {
    ReportArgErrorB(cursor, 0);
    return kNullPlaceRef;
  }
  return {kScriptRefParameter, parameter};
}

// The reference an argument names, for a nested run: data and stack variables as places, named
// parameters, and references passed in to this run; anything else the null place.
ScriptRef RefOfArgument(CursorPtr cursor, const ScriptArgHeader& arg) {
  switch (static_cast<SoundArgType>(arg.code)) {
    case SoundArgType::kDataVar:
      return PlaceRef(cursor->data_area, cursor->data_area_size, arg.operand);
    case SoundArgType::kNamed1:
      return ParameterRef(cursor, false, arg.operand);
    case SoundArgType::kNamed2:
      return ParameterRef(cursor, true, arg.operand);
    case SoundArgType::kStackVar:
      return PlaceRef(cursor->stack_base, cursor->stack_size, cursor->stack_top - arg.operand);
    case SoundArgType::kLocalRef: {
      const ScriptRef passed = ReadScriptRef(cursor, arg.operand);
      const bool usable = passed.kind == kScriptRefPlace || passed.kind == kScriptRefParameter;
      return usable ? passed : kNullPlaceRef;
    }
    default:
      ReportArgErrorA(cursor, 0);
      return kNullPlaceRef;
  }
}

}  // namespace

ScriptArgumentArea GetScriptArgumentArea(CursorPtr cursor) {
  const uint32_t base = cursor->stack_base;
  const uint32_t size = cursor->stack_size;
  const uint32_t argument_base = cursor->argument_base;
  if (base == 0 || argument_base >= size) return {0, 0};
  return {base + argument_base, size - argument_base};
}

void EndRunOnStackFault(CursorPtr cursor, uint32_t bytes) {
  VDK_LOG_WARN_ONCE(framework::SoundLog(),
                    "sound script: {} stack bytes do not fit a run's {}-byte stack (top {}); the "
                    "run ends",
                    bytes, static_cast<uint32_t>(cursor->stack_size),
                    static_cast<uint32_t>(cursor->stack_top));
  cursor->read_position = cursor->end_position;
}

void ScriptOpPushBool(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpPushBool);
  cursor->read_position += 4;
  PushValue<uint8_t>(cursor, 4, ReadArgBool(cursor));
}
VDK_GUEST_FUNCTION(kScriptOpPushBool, ScriptOpPushBool);

void ScriptOpPushByte(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpPushByte);
  cursor->read_position += 4;
  PushValue<uint8_t>(cursor, 4, ReadArgByte(cursor));
}
VDK_GUEST_FUNCTION(kScriptOpPushByte, ScriptOpPushByte);

void ScriptOpPushWord16(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpPushWord16);
  cursor->read_position += 4;
  PushValue<vdk::be_u16>(cursor, 4, ReadArgShort(cursor));
}
VDK_GUEST_FUNCTION(kScriptOpPushWord16, ScriptOpPushWord16);

// The float's bit pattern is pushed as found.
void ScriptOpPushFloat(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpPushFloat);
  cursor->read_position += 4;
  PushValue<vdk::be_u32>(cursor, 4, ReadArgFloatBits(cursor));
}
VDK_GUEST_FUNCTION(kScriptOpPushFloat, ScriptOpPushFloat);

void ScriptOpPushHandle(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpPushHandle);
  cursor->read_position += 4;
  PushValue<vdk::be_u32>(cursor, 4, ReadArgHandle(cursor));
}
VDK_GUEST_FUNCTION(kScriptOpPushHandle, ScriptOpPushHandle);

void ScriptOpPushInt(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpPushInt);
  cursor->read_position += 4;
  PushValue<vdk::be_s32>(cursor, 4, ReadArgInt(cursor));
}
VDK_GUEST_FUNCTION(kScriptOpPushInt, ScriptOpPushInt);

void ScriptOpPushWordRef(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpPushWordRef);
  cursor->read_position += 4;
  PushValue<vdk::be_u32>(cursor, 4, ReadArgWordRef(cursor));
}
VDK_GUEST_FUNCTION(kScriptOpPushWordRef, ScriptOpPushWordRef);

void ScriptOpPushId(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpPushId);
  cursor->read_position += 4;
  PushId(cursor, ReadArgId64(cursor));
}
VDK_GUEST_FUNCTION(kScriptOpPushId, ScriptOpPushId);

void ScriptOpPushIdImmediate(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpPushIdImmediate);
  const uint32_t position = cursor->read_position;
  const uint64_t first = ScriptCodeWord(cursor, position + 4);
  const uint64_t second = ScriptCodeWord(cursor, position + 8);
  cursor->read_position = position + 12;
  PushId(cursor, (first << 32) | second);
}
VDK_GUEST_FUNCTION(kScriptOpPushIdImmediate, ScriptOpPushIdImmediate);

// Always 8 bytes of code and 8 of stack, so the layout stays what the following instructions
// expect even for an argument that names nothing (the null place is pushed).
void ScriptOpPushRef(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpPushRef);
  cursor->read_position += 4;
  const ScriptArgHeader arg = TakeScriptArg(cursor);
  AdvanceScriptArg(cursor, arg, 8);
  PushRefCell(cursor, RefOfArgument(cursor, arg));
}
VDK_GUEST_FUNCTION(kScriptOpPushRef, ScriptOpPushRef);

// Pushes the script entry of a name (0 when none has it) in the first word of an 8-byte cell,
// the second word 0, and takes a hold for the host object on the run's source record.
void ScriptOpPushEntryByName(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpPushEntryByName);
  cursor->read_position += 4;
  const ScriptArgHeader arg = TakeScriptArg(cursor);
  AdvanceScriptArg(cursor, arg, 8);
  if (static_cast<SoundArgType>(arg.code) != SoundArgType::kVarName) {
    return ReportArgErrorA(cursor, 0);
  }
  const uint32_t lookup = cursor->variable_lookup;
  const uint32_t name = ScriptPoolText(cursor, arg.operand);
  const uint32_t entry = lookup != 0 && name != 0 ? kScopeFindByName(lookup, name) : 0;
  const uint32_t cell = PushCell(cursor, 8);
  if (cell == 0) return;
  const uint32_t record = cursor->source_record;
  if (record != 0) kHoldScriptHandle(record, cursor->host_object);
  At<vdk::be_u32>(cell) = entry;
  At<vdk::be_u32>(cell + 4) = 0;
}
VDK_GUEST_FUNCTION(kScriptOpPushEntryByName, ScriptOpPushEntryByName);

void ScriptOpPopBytes(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpPopBytes);
  cursor->read_position += 4;
  PopBytes(cursor, static_cast<uint32_t>(ReadArgInt(cursor)));
}
VDK_GUEST_FUNCTION(kScriptOpPopBytes, ScriptOpPopBytes);

void ScriptOpPopBytesImmediate(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpPopBytesImmediate);
  PopBytes(cursor, TakeRawOperand(cursor));
}
VDK_GUEST_FUNCTION(kScriptOpPopBytesImmediate, ScriptOpPopBytesImmediate);

// An n above the stack top wraps the argument base past the stack: the argument area is then
// absent.
void ScriptOpSetArgBase(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpSetArgBase);
  cursor->read_position += 4;
  SetArgBase(cursor, static_cast<uint32_t>(ReadArgInt(cursor)));
}
VDK_GUEST_FUNCTION(kScriptOpSetArgBase, ScriptOpSetArgBase);

void ScriptOpSetArgBaseImmediate(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpSetArgBaseImmediate);
  SetArgBase(cursor, TakeRawOperand(cursor));
}
VDK_GUEST_FUNCTION(kScriptOpSetArgBaseImmediate, ScriptOpSetArgBaseImmediate);

}  // namespace tavo::sound::script
