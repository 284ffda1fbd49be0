// The handle kind: plain values with the referenced object's id, parameters with its live
// script handle.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/ids/sound_ids_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/framework/objects/sound_object_records.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound/values/handle_kinds_api.h"
#include "sound/values/value_kinds_internal.h"
#include "sound/values/value_roots_api.h"

namespace tavo::sound::values {

using framework::SoundId;
using vdk::be_u32;
using vdk::guest::At;

namespace {

// Address of the 64-bit id inside a plain value. Construction, stream reads and writes and the
// initial-value lookup all go through it, so they agree on one place in the IdValue record.
uint32_t IdPlace(uint32_t value) {
  return value + static_cast<uint32_t>(offsetof(IdValue, id));
}

// Address of the one-word handle in a parameter. Reading or writing here tells no listener;
// callers that owe a notification make it themselves.
uint32_t HandlePlace(uint32_t parameter) {
  return parameter + kParameterValueOffset;
}

}  // namespace

// ---- The plain value.

uint32_t HandleValueConstruct(uint32_t value, uint32_t type) {
  vdk::guest::Enter<"HandleValueConstruct">();
  kOneWordValueConstruct(value, type);
  // Set after the base construction, so the named kind's table is the one the finished value
  // keeps.
  detail::SetMethodTable(value, SoundValueTable(ValueKind::kNamed));
  // The id is copied in by address. Until NamedValueTypeReadValue fills it, the value names no
  // object.
  framework::kSoundIdCopy(vdk::GuestPtr<SoundId>(IdPlace(value)), framework::kSoundInvalidId);
  return value;
}

void HandleValueDestruct(uint32_t value) {
  vdk::guest::Enter<"HandleValueDestruct">();
  kOneWordValueDestruct(value);
}

void HandleValueConstructCleanup(uint32_t value) {
  vdk::guest::Enter<"HandleValueConstructCleanup">();
  kOneWordValueDestruct(value);
}

uint32_t HandleValueDelete(uint32_t value, uint32_t flags) {
  vdk::guest::Enter(kHandleValueDelete);
  // Destruction comes first because it still works on the block, which the next step may free.
  HandleValueDestruct(value);
  return detail::FreeWhenFlagged(value, flags);
}
VDK_GUEST_FUNCTION(kHandleValueDelete, HandleValueDelete);

// ---- The parameter.

uint32_t HandleParameterConstruct(uint32_t parameter, uint32_t name) {
  vdk::guest::Enter<"HandleParameterConstruct">();
  detail::ConstructParameter(ValueKind::kNamed, parameter, name);
  // A null handle means no object. NamedValueTypeNewParameter relies on this when there is no
  // initial value or its id is not registered.
  At<be_u32>(HandlePlace(parameter)) = 0;
  return parameter;
}

void HandleParameterDestruct(uint32_t parameter) {
  vdk::guest::Enter<"HandleParameterDestruct">();
  // Only the base is taken down; no step here releases the object behind the handle.
  framework::kSoundParameterDestruct(parameter);
}

uint32_t HandleParameterDelete(uint32_t parameter, uint32_t flags) {
  vdk::guest::Enter(kHandleParameterDelete);
  HandleParameterDestruct(parameter);
  return detail::FreeWhenFlagged(parameter, flags);
}
VDK_GUEST_FUNCTION(kHandleParameterDelete, HandleParameterDelete);

uint32_t HandleParameterGetValue(uint32_t parameter) {
  vdk::guest::Enter<"HandleParameterGetValue">();
  // The notification precedes the load, so a handle that a listener stores while being told is the
  // one returned.
  framework::kNotifyParameterRead(parameter);
  return At<be_u32>(HandlePlace(parameter));
}

void HandleParameterSet(uint32_t parameter, uint32_t handle) {
  vdk::guest::Enter<"HandleParameterSet">();
  // Stored before the notification, so a listener that reads the parameter back gets the new
  // handle.
  At<be_u32>(HandlePlace(parameter)) = handle;
  framework::kNotifyParameterChanged(parameter);
}

// ---- The named type's value and parameter operations.

void NamedValueTypeNewValueCleanup(uint32_t block) {
  vdk::guest::Enter<"NamedValueTypeNewValueCleanup">();
  framework::kSoundFree(block);
}

void NamedValueTypeNewParameterCleanup(uint32_t block) {
  vdk::guest::Enter<"NamedValueTypeNewParameterCleanup">();
  framework::kSoundFree(block);
}

uint32_t NamedValueTypeNewValue(uint32_t type) {
  vdk::guest::Enter(kNamedValueTypeNewValue);
  const uint32_t value = framework::kSoundAlloc(detail::kIdValueSize);
  // Checked before construction, which would otherwise write its fields at address 0. The failure
  // is reported with the size asked for.
  if (value == 0) {
    framework::ReportSoundAllocFailure("HandleValueNew", detail::kIdValueSize);
    return 0;
  }
  return HandleValueConstruct(value, type);
}
VDK_GUEST_FUNCTION(kNamedValueTypeNewValue, NamedValueTypeNewValue);

void NamedValueTypeWriteValue(uint32_t type, uint32_t value, uint32_t stream) {
  vdk::guest::Enter(kNamedValueTypeWriteValue);
  kValueTypeWriteTypeTagSlot(type, stream);
  // The 64-bit routine takes the id's address first and the stream second, while kStreamWriteU32
  // takes the stream first. Both arguments are plain 32-bit words, so the compiler does not catch
  // a swap.
  streams::kStreamWriteU64(IdPlace(value), stream);
}
VDK_GUEST_FUNCTION(kNamedValueTypeWriteValue, NamedValueTypeWriteValue);

void NamedValueTypeReadValue(uint32_t type, uint32_t value, uint32_t stream) {
  vdk::guest::Enter(kNamedValueTypeReadValue);
  (void)type;
  // The tag that NamedValueTypeWriteValue puts in front must already be consumed, or its words
  // would be taken as the id.
  streams::kStreamReadU64(IdPlace(value), stream);
}
VDK_GUEST_FUNCTION(kNamedValueTypeReadValue, NamedValueTypeReadValue);

uint32_t NamedValueTypeNewParameter(uint32_t type, uint32_t name, uint32_t initial) {
  vdk::guest::Enter(kNamedValueTypeNewParameter);
  const uint32_t parameter = detail::NewParameter(type, name, detail::kParameterSize,
                                                  HandleParameterConstruct, "HandleParameterNew");
  // One exit for two cases: 0 after a failed allocation, or a finished parameter with a null
  // handle when no initial value is given.
  if (parameter == 0 || initial == 0) return parameter;
  // The initial value holds an id, but a parameter holds a live handle, so the id is resolved
  // through the registry. An id with no registered object gives 0 and the handle stays null.
  const uint32_t object = framework::SoundIdRegistryLookupObject(
      framework::kGetSoundIdRegistry(), vdk::GuestPtr<SoundId>(IdPlace(initial)));
  // A new parameter has no listeners: the handle is stored without a notification.
  if (object != 0)
    At<be_u32>(HandlePlace(parameter)) = framework::kSoundObjectScriptHandleSlot(object);
  return parameter;
}
VDK_GUEST_FUNCTION(kNamedValueTypeNewParameter, NamedValueTypeNewParameter);

void NamedValueTypeWriteParameter(uint32_t type, uint32_t parameter, uint32_t stream) {
  vdk::guest::Enter(kNamedValueTypeWriteParameter);
  (void)type;
  // The handle is taken directly (no read notification). Its owner record keeps the owner's id
  // right after its first word; a handle without an owner is written as no object. Scripts can
  // store any word as a handle: one (or an owner) outside committed memory is no object either.
  const uint32_t handle = At<be_u32>(HandlePlace(parameter));
  const uint32_t owner = vdk::guest::Holds<framework::SoundObject>(handle)
                             ? framework::kSoundObjectGetOwner(handle)
                             : 0;
  // With owner 0 this is only the bare offset, not a usable address. The owner test on the next
  // line comes first, so that address is neither checked nor written from.
  const uint32_t id_place = owner + framework::kRegisteredObjectIdOffset;
  const bool owned = owner != 0 && vdk::guest::Holds<SoundId>(id_place);
  // This picks an address, not an id, because the 64-bit write loads the id from guest memory.
  const uint32_t id = owned ? id_place : framework::kSoundInvalidId.address();
  streams::kStreamWriteU64(id, stream);
  // The parameter form has no type tag: 8 bytes of id, then this 4-byte word, 12 in all.
  streams::kStreamWriteU32(stream, kHandleParameterTrailerWord);
}
VDK_GUEST_FUNCTION(kNamedValueTypeWriteParameter, NamedValueTypeWriteParameter);

}  // namespace tavo::sound::values
