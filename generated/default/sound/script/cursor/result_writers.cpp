// Result writers: into a bound plain place, or through the parameter's setter, which tells the
// listeners after storing. The handle writer also keeps the holds and the host's count.
#include <bit>

#include <vdk/guest/guest.h>

#include "sound/framework/ids/sound_ids_records.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/script/cursor/cursor_internal.h"
#include "sound/script/cursor/result_writers_api.h"
#include "sound/script/instance/script_instance_records.h"
#include "sound/values/handle_kinds_api.h"
#include "sound/values/integer_kinds_api.h"
#include "sound/values/value_types_api.h"

namespace tavo::sound::script {
namespace {

using vdk::guest::At;

// Stores an instruction's result through a slot that a binder has filled beforehand. The slot's
// kind chooses between big-endian guest memory at the place and the parameter's setter;
// WriteShortResult knows only the first route. PlaceFor guards the plain route by width and a zero
// test guards the parameter route, so a slot without a destination stores nothing. Handles need
// more than a store, because a place also owns a hold on the handle in it. The StoreWordAt group
// takes raw addresses and passes through none of these checks.
bool ToParameter(const ResultSlot& slot) {
  return slot.kind != kResultToPlace;
}

// The slot's place when it holds the width bytes this writer stores, else 0.
template <class Slot>
uint32_t PlaceFor(const Slot& slot, uint32_t width) {
  // One zero test in the caller covers both refusals, no place and too little room: with room 2, a
  // width of 4 gives 0 while a width of 2 gives the place.
  return width <= slot.room ? slot.place : 0;
}

}  // namespace

void WriteIntResult(const ResultSlot& slot, int32_t value) {
  vdk::guest::Enter<"WriteIntResult">();
  if (!ToParameter(slot)) {
    const uint32_t place = PlaceFor(slot, 4);
    if (place != 0) At<vdk::be_u32>(place) = static_cast<uint32_t>(value);
  } else if (slot.parameter != 0) {
    values::IntParameterSet(slot.parameter, value);
  }
}

void WriteFloatResultBits(const ResultSlot& slot, uint32_t value) {
  vdk::guest::Enter<"WriteFloatResult">();
  if (!ToParameter(slot)) {
    if (const uint32_t place = PlaceFor(slot, 4)) At<vdk::be_u32>(place) = value;
  } else if (slot.parameter != 0) {
    framework::kSoundParameterSetValue(slot.parameter, std::bit_cast<float>(value));
  }
}

// Goes through the bit pattern so that both float writers share one path; 1.0f arrives as
// 0x3F800000.
void WriteFloatResult(const ResultSlot& slot, float value) {
  WriteFloatResultBits(slot, std::bit_cast<uint32_t>(value));
}

// The byte is stored as given, not reduced to 0 or 1, so a caller that needs a strict boolean must
// pass one.
void WriteBoolResult(const ResultSlot& slot, uint8_t value) {
  vdk::guest::Enter<"WriteBoolResult">();
  if (!ToParameter(slot)) {
    if (const uint32_t place = PlaceFor(slot, 1)) At<vdk::be_u8>(place) = value;
  } else if (slot.parameter != 0) {
    framework::kSoundParameterSetByte(slot.parameter, value);
  }
}

void WriteByteResult(const ResultSlot& slot, uint8_t value) {
  vdk::guest::Enter<"WriteByteResult">();
  if (!ToParameter(slot)) {
    if (const uint32_t place = PlaceFor(slot, 1)) At<vdk::be_u8>(place) = value;
  } else if (slot.parameter != 0) {
    values::ByteParameterSet(slot.parameter, value);
  }
}

// The slot's kind is not consulted here; the place and its room alone decide.
void WriteShortResult(const ResultSlot& slot, uint16_t value) {
  vdk::guest::Enter<"WriteShortResult">();
  if (const uint32_t place = PlaceFor(slot, 2)) At<vdk::be_u16>(place) = value;
}

void WriteId64Result(const ResultSlot& slot, uint64_t id) {
  vdk::guest::Enter<"WriteId64Result">();
  if (!ToParameter(slot)) {
    // Room is asked for both words at once, so a place with only 4 bytes left gets nothing rather
    // than half an id.
    const uint32_t place = PlaceFor(slot, 8);
    if (place == 0) return;
    // For id 0x0000000100000002, the word 1 goes to the place and the word 2 to place + 4.
    At<vdk::be_u32>(place) = static_cast<uint32_t>(id >> 32);
    At<vdk::be_u32>(place + 4) = static_cast<uint32_t>(id);
  } else if (slot.parameter != 0) {
    // The setter takes the id by address, so the two words are laid out on the guest stack for the
    // length of the call.
    vdk::guest::StackLocal<framework::SoundId> local;
    At<vdk::be_u32>(local.address()) = static_cast<uint32_t>(id >> 32);
    At<vdk::be_u32>(local.address() + 4) = static_cast<uint32_t>(id);
    values::SoundIdParameterSet(slot.parameter, local.address());
  }
}

void WriteStringResult(const ResultSlot& slot, uint32_t text) {
  vdk::guest::Enter<"WriteStringResult">();
  if (!ToParameter(slot)) {
    const uint32_t place = PlaceFor(slot, 4);
    if (place == 0) return;
    // The place holds the address of a string object, not the text. The assignment changes that
    // object and leaves the word in the place as it was.
    const uint32_t string = At<vdk::be_u32>(place);
    if (!IsScriptStringObject(string)) return;  // no string object there: nothing to assign
    framework::kSoundStringAssign(framework::SoundStringPtr(string), text);
  } else if (slot.parameter != 0) {
    // The parameter's setter takes the string by value and releases it.
    vdk::guest::StackLocal<framework::SoundString> local;
    framework::kSoundStringFromCString(framework::SoundStringPtr(local.address()), text);
    values::StringParameterSet(slot.parameter, local.address());
  }
}

void WriteHandleResult(const HandleResultSlot& slot, uint32_t handle) {
  vdk::guest::Enter<"WriteHandleResult">();
  if (slot.kind == kResultToParameter) {
    if (slot.parameter != 0) values::HandleParameterSet(slot.parameter, handle);
    return;
  }
  const uint32_t place = PlaceFor(slot, 4);
  if (place == 0) return;
  CursorPtr cursor = slot.cursor;
  const uint32_t source = cursor->source_record;
  const vdk::GuestPtr<SoundScriptInstance> host{cursor->host_object};
  // The old word is treated as a held handle, so the place must contain 0 or a handle stored with
  // its hold before this runs.
  const uint32_t old = At<vdk::be_u32>(place);
  if (handle != 0) {
    // The new hold is taken before the old one is dropped. When the same handle is written again,
    // its holds therefore do not dip in between.
    if (source != 0) kHoldScriptHandle(source, handle);
    // The count follows places that contain a handle, not handles written: 0 to 5 adds one, 5 to 7
    // changes nothing, 7 to 0 takes one away. It is kept even when there is no source record.
    if (old == 0 && host.address() != 0) host->held_handles += 1;
  }
  if (old != 0) {
    if (source != 0) kReleaseScriptHandle(source, old);
    if (handle == 0 && host.address() != 0) host->held_handles -= 1;
  }
  At<vdk::be_u32>(place) = handle;
}

// Address 0 and the room are not checked, and no hold is taken, so a handle stored this way is
// missing from the bookkeeping of WriteHandleResult.
void StoreWordAt(uint32_t address, uint32_t word) {
  vdk::guest::Enter<"StoreWordAt">();
  At<vdk::be_u32>(address) = word;
}

void StoreWordAtB(uint32_t address, uint32_t word) {
  StoreWordAt(address, word);
}

void StoreShortAt(uint32_t address, uint16_t value) {
  vdk::guest::Enter<"StoreShortAt">();
  At<vdk::be_u16>(address) = value;
}

void StoreShortAtB(uint32_t address, uint16_t value) {
  StoreShortAt(address, value);
}

}  // namespace tavo::sound::script
