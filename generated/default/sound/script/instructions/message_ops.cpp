// Message and string instructions: a message to the sound object a handle names (the run's
// argument area as its data), freeing a heap string object kept in a place, and building a text
// from two parts into a string destination.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/log_once.h>
#include <vdkruntime/logging.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/script/cursor/argument_readers_api.h"
#include "sound/script/cursor/cursor_api.h"
#include "sound/script/instructions/message_ops_api.h"
#include "sound/script/instructions/message_ops_records.h"
#include "sound/script/cursor/result_slots_api.h"
#include "sound/script/cursor/result_writers_api.h"
#include "sound/script/instructions/stack_ops_api.h"
#include "sound/script/instructions/typed_ops_internal.h"

namespace tavo::sound::script {

namespace {

using framework::SoundStringPtr;
using typed::MakeSlot;
using typed::StepOverInstruction;
using typed::StringKind;
using vdk::guest::At;

// Messages sent by scripts on this thread and not yet returned: a receiver may run a script
// entry that sends again (an entry naming itself), so the chain is bounded.
thread_local uint32_t messages_in_flight = 0;
// Script messages sent on this thread since the outermost one in flight began: an entry that
// sends itself twice would otherwise double the runs at every level.
thread_local uint32_t messages_in_chain = 0;

// destination = first followed by second, through a local string; the local is released after.
void StoreJoined(const ResultSlot& slot, uint32_t first, uint32_t second) {
  vdk::guest::StackLocal<framework::SoundString> joined;
  framework::kSoundStringFromCString(joined.ptr(), first);
  framework::SoundStringAppend(joined.ptr(), second);
  WriteStringResult(slot, joined->text);
  framework::kSoundStringRelease(joined.ptr());
}

void ScriptOpSendMessageTo(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpSendMessageTo);
  StepOverInstruction(cursor);
  const uint32_t handle = ReadArgHandle(cursor);
  const uint32_t name_offset = ScriptCodeWord(cursor, cursor->read_position);
  cursor->read_position = cursor->read_position + 4;
  // The receiver looks the entry up by this text: one that does not end inside the string pool
  // is not sent.
  const uint32_t name = ScriptPoolText(cursor, name_offset);
  if (handle == 0 || name == 0) {
    ReportArgErrorB(cursor, 0);
    return;
  }
  vdk::guest::StackLocal<ScriptMessageRecord> record;
  record->name = name;
  record->argument_area = GetScriptArgumentArea(cursor).address;
  record->flag = 0;
  const uint32_t message =
      handle == cursor->host_object ? kScriptMessageRunNamedOnHost : kScriptMessageRunNamed;
  if (!SendScriptMessage(handle, message, record.address())) ReportArgErrorB(cursor, 0);
}
VDK_GUEST_FUNCTION(kScriptOpSendMessageTo, ScriptOpSendMessageTo);

void ScriptOpSendNumberedMessageTo(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpSendNumberedMessageTo);
  StepOverInstruction(cursor);
  const uint32_t handle = ReadArgHandle(cursor);
  const uint32_t message = static_cast<uint32_t>(ReadArgInt(cursor));
  if (handle == 0) {
    ReportArgErrorB(cursor, 0);
    return;
  }
  if (!SendScriptMessage(handle, message, GetScriptArgumentArea(cursor).address))
    ReportArgErrorB(cursor, 0);
}
VDK_GUEST_FUNCTION(kScriptOpSendNumberedMessageTo, ScriptOpSendNumberedMessageTo);

void ScriptOpFreeString(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpFreeString);
  StepOverInstruction(cursor);
  uint32_t offset = 0;
  const uint32_t base = ReadArgPlace(cursor, offset);
  if (base == 0) return;
  vdk::be_u32& place = At<vdk::be_u32>(base + offset);
  const uint32_t object = place;
  if (object == 0) return;
  // Only an object a script made is freed: a word a script wrote there (any address) is not.
  if (!IsScriptStringObject(object)) {
    VDK_LOG_WARN_ONCE(framework::SoundLog(),
                      "script string object {:08X}: not made by the script (or freed already); "
                      "left alone",
                      object);
    return;
  }
  RemoveScriptStringObject(object);
  framework::kSoundStringRelease(SoundStringPtr(object));
  framework::kSoundFree(object);
  place = 0;
}
VDK_GUEST_FUNCTION(kScriptOpFreeString, ScriptOpFreeString);

void ScriptOpAppendString(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpAppendString);
  StepOverInstruction(cursor);
  ResultSlot slot = MakeSlot<StringKind>(cursor);
  uint32_t current = 0;
  const bool bound = BindStringResultAndRead(slot, current);
  const uint32_t added = ReadArgString(cursor);
  if (bound) StoreJoined(slot, current, added);
}
VDK_GUEST_FUNCTION(kScriptOpAppendString, ScriptOpAppendString);

void ScriptOpConcatStrings(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpConcatStrings);
  StepOverInstruction(cursor);
  ResultSlot slot = MakeSlot<StringKind>(cursor);
  const bool bound = BindStringResult(slot);
  const uint32_t first = ReadArgString(cursor);
  const uint32_t second = ReadArgString(cursor);
  if (bound) StoreJoined(slot, first, second);
}
VDK_GUEST_FUNCTION(kScriptOpConcatStrings, ScriptOpConcatStrings);

}  // namespace

bool SendScriptMessage(uint32_t handle, uint32_t message, uint32_t data) {
  if (!framework::SoundObjectTakesMessages(handle)) {
    VDK_LOG_WARN_ONCE(framework::SoundLog(),
                      "script message {}: the handle {:08X} names no sound object; not sent",
                      message, handle);
    return false;
  }
  if (messages_in_flight >= kMaxScriptMessageDepth) {
    VDK_LOG_WARN_ONCE(framework::SoundLog(),
                      "script message {}: {} script messages in flight already; not sent", message,
                      kMaxScriptMessageDepth);
    return false;
  }
  if (messages_in_flight == 0) messages_in_chain = 0;
  if (messages_in_chain >= kMaxScriptMessagesPerChain) {
    VDK_LOG_WARN_ONCE(framework::SoundLog(),
                      "script message {}: {} script messages sent within one chain already; not "
                      "sent",
                      message, kMaxScriptMessagesPerChain);
    return false;
  }
  ++messages_in_chain;
  struct InFlight {
    InFlight() { ++messages_in_flight; }
    ~InFlight() { --messages_in_flight; }
  } in_flight;
  framework::kSoundObjectMessageSlot(handle, message, data);
  return true;
}

}  // namespace tavo::sound::script
