// Instructions that steer the run: jumps, stack reservation, calls of host functions, built-ins
// and the own instance by name, raw word moves and new string objects.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/script/cursor/argument_readers_api.h"
#include "sound/script/builtins/builtins_api.h"
#include "sound/script/cursor/cursor_api.h"
#include "sound/script/instructions/handler_table_api.h"
#include "sound/script/instructions/message_ops_api.h"
#include "sound/script/instance/script_instance_api.h"
#include "sound/script/instructions/stack_ops_api.h"
#include "sound/script/instructions/typed_ops_internal.h"

namespace tavo::sound::script {
namespace {

using typed::TakeRawOperand;

namespace fw = tavo::sound::framework;

// The source record's host call: (record, name text, argument area).
inline constexpr vdk::guest::Method<4, void(uint32_t record, uint32_t name, uint32_t arguments)>
    kCallHostFunction;

// The message record of a run-by-name message: name text, argument area.
struct NamedRunMessage {
  vdk::be_u32 name;
  vdk::be_u32 arguments;
};
VDK_RECORD_SIZE(NamedRunMessage, 8);

// Moves the read position to the target, an offset from the instruction's start; a target
// outside the block ends the run (the position then stays at the block's end, so the loop's
// alignment cannot wrap it back into the block).
void JumpTo(CursorPtr cursor, uint32_t start, int32_t offset) {
  const uint32_t target = start + static_cast<uint32_t>(offset);
  const uint32_t end = cursor->end_position;
  cursor->read_position = target < end ? target : end;
}

void ConditionalJump(CursorPtr cursor, bool jump_when) {
  const uint32_t start = cursor->read_position;
  cursor->read_position = start + 4;
  const int32_t offset = ReadArgInt(cursor);
  const bool condition = ReadArgBool(cursor) != 0;
  if (condition == jump_when) JumpTo(cursor, start, offset);
}

// Zeroes n bytes at the stack top and raises it by n; a reservation past the stack's size ends
// the run instead.
void ReserveZeroBytes(CursorPtr cursor, uint32_t n) {
  if (n == 0) return;
  const uint32_t place = ScriptStackPushPlace(cursor, n);
  if (place == 0) return EndRunOnStackFault(cursor, n);
  fw::SoundMemSet(place, 0, n);
  cursor->stack_top = cursor->stack_top + n;
}

// The 32-bit place a raw word move names, or 0: data variables and stack variables (the
// read-only forms too when reading).
uint32_t WordPlace(CursorPtr cursor, const ScriptArgHeader& arg, bool for_reading) {
  switch (static_cast<SoundArgType>(arg.code)) {
    case SoundArgType::kDataVar:
      return ScriptDataPlace(cursor, arg.operand, 4);
    case SoundArgType::kStackVar:
      return ScriptStackPlace(cursor, arg.operand, 4);
    case SoundArgType::kDataConst:
      return for_reading ? ScriptDataPlace(cursor, arg.operand, 4) : 0;
    case SoundArgType::kStackConst:
      return for_reading ? ScriptStackPlace(cursor, arg.operand, 4) : 0;
    default:
      return 0;
  }
}

void CallBuiltinByNumber(CursorPtr cursor) {
  cursor->read_position += 4;
  const int32_t number = ReadArgInt(cursor);
  const ScriptBuiltin builtin = GetScriptBuiltin(number);
  if (builtin == nullptr) return ReportArgErrorA(cursor, 0);
  builtin(cursor, GetScriptArgumentArea(cursor).address);
}

}  // namespace

void ScriptOpJump(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpJump);
  const uint32_t start = cursor->read_position;
  cursor->read_position = start + 4;
  JumpTo(cursor, start, ReadArgInt(cursor));
}
VDK_GUEST_FUNCTION(kScriptOpJump, ScriptOpJump);

void ScriptOpJumpIfFalse(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpJumpIfFalse);
  ConditionalJump(cursor, false);
}
VDK_GUEST_FUNCTION(kScriptOpJumpIfFalse, ScriptOpJumpIfFalse);

void ScriptOpJumpIfTrue(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpJumpIfTrue);
  ConditionalJump(cursor, true);
}
VDK_GUEST_FUNCTION(kScriptOpJumpIfTrue, ScriptOpJumpIfTrue);

void ScriptOpPushZeroBytes(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpPushZeroBytes);
  cursor->read_position += 4;
  ReserveZeroBytes(cursor, static_cast<uint32_t>(ReadArgInt(cursor)));
}
VDK_GUEST_FUNCTION(kScriptOpPushZeroBytes, ScriptOpPushZeroBytes);

void ScriptOpPushZeroBytesImmediate(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpPushZeroBytesImmediate);
  ReserveZeroBytes(cursor, TakeRawOperand(cursor));
}
VDK_GUEST_FUNCTION(kScriptOpPushZeroBytesImmediate, ScriptOpPushZeroBytesImmediate);

// A name outside the string pool calls nothing.
void ScriptOpCallHostByName(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpCallHostByName);
  const uint32_t name_offset = TakeRawOperand(cursor);
  const uint32_t record = cursor->source_record;
  if (record == 0) return;
  const uint32_t name = ScriptPoolText(cursor, name_offset);
  if (name == 0) return;
  kCallHostFunction(record, name, GetScriptArgumentArea(cursor).address);
}
VDK_GUEST_FUNCTION(kScriptOpCallHostByName, ScriptOpCallHostByName);

// A name outside the string pool, or a run without a host object, sends nothing. The message
// goes through the one sender of script messages, which bounds the messages nested in messages
// (an entry running itself by name without end).
void ScriptOpSendSelfMessage(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpSendSelfMessage);
  const uint32_t name_offset = TakeRawOperand(cursor);
  const uint32_t host = cursor->host_object;
  const uint32_t name = ScriptPoolText(cursor, name_offset);
  if (host == 0 || name == 0) return;
  vdk::guest::StackLocal<NamedRunMessage> message;
  message->name = name;
  message->arguments = GetScriptArgumentArea(cursor).address;
  SendScriptMessage(host, kMessageRunNamedSelf, message.address());
}
VDK_GUEST_FUNCTION(kScriptOpSendSelfMessage, ScriptOpSendSelfMessage);

// also: ScriptOpCallBuiltinB (the same call; it differs only in the text it would hand the empty
// error hook).
void ScriptOpCallBuiltin(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpCallBuiltin);
  CallBuiltinByNumber(cursor);
}
VDK_GUEST_FUNCTION(kScriptOpCallBuiltin, ScriptOpCallBuiltin);

// Copies one 32-bit word from a data, stack or entry-name source to a data or stack
// destination. An unusable destination or source (another kind, or a place outside its area)
// skips both arguments and writes nothing.
void ScriptOpMoveWord(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpMoveWord);
  cursor->read_position += 4;
  const ScriptArgHeader to = TakeScriptArg(cursor);
  const uint32_t destination = WordPlace(cursor, to, false);
  AdvanceScriptArg(cursor, to, 8);
  const ScriptArgHeader from = TakeScriptArg(cursor);
  AdvanceScriptArg(cursor, from, 8);
  if (destination == 0) return ReportArgErrorA(cursor, 0);
  uint32_t value = 0;
  if (static_cast<SoundArgType>(from.code) == SoundArgType::kVarName) {
    const uint32_t lookup = cursor->variable_lookup;
    const uint32_t name = ScriptPoolText(cursor, from.operand);
    value = lookup != 0 && name != 0 ? kScopeFindByName(lookup, name) : 0;
  } else {
    const uint32_t source = WordPlace(cursor, from, true);
    if (source == 0) return ReportArgErrorA(cursor, 0);
    value = vdk::guest::At<vdk::be_u32>(source);
  }
  vdk::guest::At<vdk::be_u32>(destination) = value;
}
VDK_GUEST_FUNCTION(kScriptOpMoveWord, ScriptOpMoveWord);

// Puts a new empty heap string object (0 when none can be had) into a data or stack place, and
// records it as one the runs made; the place's old content is not released (freeing is the
// free-string instruction's job).
void ScriptOpNewString(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNewString);
  cursor->read_position += 4;
  uint32_t offset = 0;
  const uint32_t base = ReadArgPlace(cursor, offset);
  if (base == 0) return ReportArgErrorB(cursor, 0);
  const uint32_t object = fw::kSoundAlloc(4);
  if (object != 0) {
    fw::SoundStringInitEmpty(fw::SoundStringPtr(object));
    AddScriptStringObject(object);
  }
  vdk::guest::At<vdk::be_u32>(base + offset) = object;
}
VDK_GUEST_FUNCTION(kScriptOpNewString, ScriptOpNewString);

}  // namespace tavo::sound::script
