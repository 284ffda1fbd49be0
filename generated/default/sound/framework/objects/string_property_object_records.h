// The versioned object with a text property. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/classes/class_records_records.h"
#include "sound/framework/objects/identified_objects_records.h"
#include "sound/framework/strings/sound_string_records.h"

namespace tavo::sound::framework {

// The base of the engine's named, serialisable objects: a registered object (class table, id,
// flag byte) plus the class version read from a stream and an owned text.
struct StringPropertyObject {
  RegisteredSoundObject registered;
  vdk::be_u32 stored_version;
  SoundString text;
};
VDK_RECORD_SIZE(StringPropertyObject, 24);
VDK_RECORD_OFFSET(StringPropertyObject, stored_version, 16);
VDK_RECORD_OFFSET(StringPropertyObject, text, 20);

// The class table of StringPropertyObject (slot 0 deleting destructor, slot 1 class record, slot
// 4 set the id).
inline constexpr uint32_t kStringPropertyObjectTable = 0x8200D7E8;

// The class's record (size 24, version 2, no factory; parent the registered object's record) and
// the image text naming the class.
inline constexpr vdk::GuestPtr<SoundClassRecord> kStringPropertyObjectClassRecord{0x8288B0AC};
inline constexpr uint32_t kStringPropertyObjectClassName = 0x8200D80C;

}  // namespace tavo::sound::framework
