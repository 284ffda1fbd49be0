// The versioned object with a text property.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/ids/sound_ids_records.h"
#include "sound/framework/objects/string_property_object_records.h"

namespace tavo::sound::framework {

// The registered base, then the class table, version 0 and the shared empty text.
inline constexpr vdk::guest::Entry<0x82172338, vdk::GuestPtr<StringPropertyObject>(
                                                   vdk::GuestPtr<StringPropertyObject> object)>
    kStringPropertyObjectConstruct;
// Frees the text unless it is the shared empty buffer, then the registered base's destructor.
inline constexpr vdk::guest::Entry<0x82172388, vdk::GuestPtr<StringPropertyObject>(
                                                   vdk::GuestPtr<StringPropertyObject> object)>
    kStringPropertyObjectDestruct;
// The stored prefix of every named object: the 64-bit id, then the class version of the record
// the object's slot 1 answers.
inline constexpr vdk::guest::Entry<0x821723E8, void(vdk::GuestPtr<StringPropertyObject> object,
                                                    uint32_t stream)>
    kWriteObjectAndWordField;
// Reads the id (handed to the object's slot 4) and the stored version (into stored_version).
inline constexpr vdk::guest::Entry<0x821724B0, void(vdk::GuestPtr<StringPropertyObject> object,
                                                    uint32_t stream)>
    kReadObjectAndWordField;

// Destructor, then SoundFree of the object when bit 0 of flags is set; returns the object.
vdk::GuestPtr<StringPropertyObject> StringPropertyObjectDelete(
    vdk::GuestPtr<StringPropertyObject> object, uint32_t flags);
// The class record of StringPropertyObject; the class table's slot 1 forwards to it.
uint32_t StringPropertyObjectClassRecord();
uint32_t StringPropertyObjectGetClassRecord(uint32_t object);
// The class table's empty operation.
void StringPropertyObjectNoOp(uint32_t object);
// Registers the class's record in the class registry, as its start-up initialiser does.
void RegisterStringPropertyObjectClass();

}  // namespace tavo::sound::framework
