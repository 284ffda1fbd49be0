// Class records: registration, the kind checks along the parent chain and creation.
#include <vdk/guest/call.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "sound/framework/classes/class_records_api.h"
#include "sound/framework/classes/class_records_internal.h"
#include "sound/framework/classes/class_registry_api.h"

namespace tavo::sound::framework {
namespace {

using vdk::guest::At;

// Fills the class records and answers questions about them. Registration writes a record and then
// hands it to the class registry; the kind checks climb from a record through its parent words,
// and creation calls the factory the record stores. Records are identified by guest address, while
// class names are compared as text.
SoundClassRecord& Record(uint32_t record) {
  return At<SoundClassRecord>(record);
}

}  // namespace

bool SoundClassNamesEqual(uint32_t class_name, uint32_t name) {
  // Keeps Strcmp from reading address 0: with one address 0 the result is false, with both 0 it is
  // true.
  if (class_name == 0 || name == 0) return class_name == name;
  return vdk::crt::Strcmp(class_name, name) == 0;
}

uint32_t RegisterSoundClass(uint32_t record, uint32_t name, uint32_t object_size, uint32_t version,
                            uint32_t parent, uint32_t factory, uint32_t auxiliary) {
  vdk::guest::Enter(kRegisterSoundClass);
  SoundClassRecord& r = Record(record);
  r.object_size = object_size;
  // The registry reads the key 16 bytes past the embedded node (4 + 16 = 20), so the name is
  // stored here as well as in class_name.
  r.registry_key = name;
  r.registry_value = record;
  r.class_name = name;
  r.class_version = version;
  r.factory = factory;
  r.auxiliary = auxiliary;
  r.parent = parent;
  // Must come after the fields are set, because the registry orders the record by registry_key.
  // When the name is already registered, this record stays filled but unlinked, and look-ups by
  // name keep returning the earlier one.
  SoundClassRegistryAdd(GetSoundClassRegistry(), record);
  return record;
}
VDK_GUEST_FUNCTION(kRegisterSoundClass, RegisterSoundClass);

void SoundClassRecordDestruct(uint32_t /*record*/) {
  vdk::guest::Enter<"SoundClassRecordDestruct">();
}

uint32_t SoundClassNameEquals(uint32_t record, uint32_t name) {
  vdk::guest::Enter(kSoundClassNameEquals);
  return SoundClassNamesEqual(Record(record).class_name, name) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSoundClassNameEquals, SoundClassNameEquals);

uint32_t SoundClassIsKindOf(uint32_t record, uint32_t base) {
  vdk::guest::Enter<"SoundClassIsKindOf">();
  // At most 64 records are tested, the starting one included, so a looping parent chain ends with
  // 0.
  for (uint32_t step = 0; record != 0 && step < kMaxSoundClassDepth; ++step) {
    if (record == base) return 1;
    record = Record(record).parent;
  }
  return 0;
}

uint32_t SoundClassIsKindOfName(uint32_t record, uint32_t name) {
  vdk::guest::Enter(kSoundClassIsKindOfName);
  for (uint32_t step = 0; record != 0 && step < kMaxSoundClassDepth; ++step) {
    // Matches by text, so a different record carrying the same name counts too, unlike the address
    // test in SoundClassIsKindOf.
    if (SoundClassNamesEqual(Record(record).class_name, name)) return 1;
    record = Record(record).parent;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kSoundClassIsKindOfName, SoundClassIsKindOfName);

uint32_t SoundClassIsAbstract(uint32_t record) {
  vdk::guest::Enter<"SoundClassIsAbstract">();
  return Record(record).factory == 0 ? 1 : 0;
}

uint32_t SoundClassCreateInstance(uint32_t record) {
  vdk::guest::Enter(kSoundClassCreateInstance);
  const uint32_t factory = Record(record).factory;
  // An abstract class has no factory: no object rather than a call of address 0.
  if (factory == 0) return 0;
  return vdk::guest::Call<uint32_t(uint32_t)>(factory, record);
}
VDK_GUEST_FUNCTION(kSoundClassCreateInstance, SoundClassCreateInstance);

uint32_t SoundClassRecordEquals(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"SoundClassRecordEquals">();
  return a == b ? 1 : 0;
}

uint32_t SoundClassRecordDiffers(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"SoundClassRecordDiffers">();
  return a != b ? 1 : 0;
}

}  // namespace tavo::sound::framework
