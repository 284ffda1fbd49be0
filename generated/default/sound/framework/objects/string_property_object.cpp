// StringPropertyObject: the registered object with a stored class version and an owned text that
// every named, serialisable sound object derives from, and the stored prefix (id and version) of
// every such object.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/classes/class_records_api.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/string_property_object_api.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"

namespace tavo::sound::framework {

using vdk::GuestPtr;

GuestPtr<StringPropertyObject> StringPropertyObjectConstruct(
    GuestPtr<StringPropertyObject> object) {
  vdk::guest::Enter(kStringPropertyObjectConstruct);
  kRegisteredSoundObjectConstruct(object.address());
  object->registered.identified.root.table = kStringPropertyObjectTable;
  object->stored_version = 0;
  object->text.text = uint32_t{*kSoundEmptyStringWord};
  return object;
}
VDK_GUEST_FUNCTION(kStringPropertyObjectConstruct, StringPropertyObjectConstruct);

GuestPtr<StringPropertyObject> StringPropertyObjectDestruct(GuestPtr<StringPropertyObject> object) {
  vdk::guest::Enter(kStringPropertyObjectDestruct);
  object->registered.identified.root.table = kStringPropertyObjectTable;
  const uint32_t text = object->text.text;
  if (text != *kSoundEmptyStringWord) kSoundFree(text);
  kRegisteredSoundObjectDestruct(object.address());
  return object;
}
VDK_GUEST_FUNCTION(kStringPropertyObjectDestruct, StringPropertyObjectDestruct);

GuestPtr<StringPropertyObject> StringPropertyObjectDelete(GuestPtr<StringPropertyObject> object,
                                                          uint32_t flags) {
  vdk::guest::Enter<"StringPropertyObjectDelete">();
  StringPropertyObjectDestruct(object);
  if ((flags & 1) != 0) kSoundFree(object.address());
  return object;
}

uint32_t StringPropertyObjectClassRecord() {
  vdk::guest::Enter<"StringPropertyObjectClassRecord">();
  return kStringPropertyObjectClassRecord.address();
}

uint32_t StringPropertyObjectGetClassRecord(uint32_t /*object*/) {
  vdk::guest::Enter<"StringPropertyObjectGetClassRecord">();
  return StringPropertyObjectClassRecord();
}

void StringPropertyObjectNoOp(uint32_t /*object*/) {
  vdk::guest::Enter<"StringPropertyObjectNoOp">();
}

// The image reaches the deleting destructor and the record getter only through the class table.
inline constexpr vdk::guest::ImageTable kStringPropertyObjectMethods{kStringPropertyObjectTable, 4,
                                                                     5};
VDK_GUEST_SLOT(kStringPropertyObjectMethods, 0, StringPropertyObjectDelete);
VDK_GUEST_SLOT(kStringPropertyObjectMethods, 1, StringPropertyObjectGetClassRecord);

void WriteObjectAndWordField(GuestPtr<StringPropertyObject> object, uint32_t stream) {
  vdk::guest::Enter(kWriteObjectAndWordField);
  streams::kStreamWriteU64(object.Field(&StringPropertyObject::registered)
                               .Field(&RegisteredSoundObject::identified)
                               .Field(&IdentifiedObject::id)
                               .address(),
                           stream);
  const GuestPtr<SoundClassRecord> record(kDataObjectClassRecord(object.address()));
  streams::kStreamWriteU32(stream, record->class_version);
}
VDK_GUEST_FUNCTION(kWriteObjectAndWordField, WriteObjectAndWordField);

void ReadObjectAndWordField(GuestPtr<StringPropertyObject> object, uint32_t stream) {
  vdk::guest::Enter(kReadObjectAndWordField);
  vdk::guest::StackLocal<SoundId> id;
  streams::kStreamReadU64(id.address(), stream);
  // A stream that came up short holds no id: the object keeps the one it has (and its place in
  // the id registry) and its version instead of being re-keyed under 0.
  if (streams::StreamFailed(stream)) return;
  kDataObjectSetId(object.address(), id.address());
  streams::kStreamReadU32(stream, object.Field(&StringPropertyObject::stored_version).address());
}
VDK_GUEST_FUNCTION(kReadObjectAndWordField, ReadObjectAndWordField);

void RegisterStringPropertyObjectClass() {
  vdk::guest::Enter<"RegisterStringPropertyObjectClass">();
  kRegisterSoundClass(kStringPropertyObjectClassRecord.address(), kStringPropertyObjectClassName,
                      sizeof(StringPropertyObject), 2, kRegisteredSoundObjectClassRecord(), 0, 0);
}

}  // namespace tavo::sound::framework
