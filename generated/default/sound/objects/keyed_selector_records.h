// SoundKeyedSelector: the stored object that picks, by a 32-bit key, which other stored object
// makes the playing instance. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/classes/class_records_records.h"
#include "sound/framework/ids/id_refs_records.h"
#include "sound/framework/objects/string_property_object_records.h"

namespace tavo::sound::objects {

// One (key, target) pair; the reference keeps the target's id record alive.
struct SoundKeyedSelectorEntry {
  framework::SoundIdRef target;
  vdk::be_u32 key;
};
VDK_RECORD_SIZE(SoundKeyedSelectorEntry, 8);
VDK_RECORD_OFFSET(SoundKeyedSelectorEntry, key, 4);

// The selector (44 bytes). entry_count and stored_word are left unset by the constructor.
struct SoundKeyedSelector {
  framework::StringPropertyObject named;  // id +4, registered byte +12, version +16, name +20
  vdk::be_u32 entry_count;
  vdk::be_u32 stored_word;    // carried in the stored form, used by nothing else
  vdk::be_u32 default_index;  // entry used when no key matches or the keyed target is not loaded
  vdk::be_f32 message_value;  // sent to every new instance with message 6
  vdk::be_u32 entries;        // SoundKeyedSelectorEntry[entry_count], or 0
};
VDK_RECORD_SIZE(SoundKeyedSelector, 44);
VDK_RECORD_OFFSET(SoundKeyedSelector, entry_count, 24);
VDK_RECORD_OFFSET(SoundKeyedSelector, stored_word, 28);
VDK_RECORD_OFFSET(SoundKeyedSelector, default_index, 32);
VDK_RECORD_OFFSET(SoundKeyedSelector, message_value, 36);
VDK_RECORD_OFFSET(SoundKeyedSelector, entries, 40);

inline constexpr uint32_t kSoundKeyedSelectorTable = 0x8200BDC0;
// The class record (44 bytes, version 1, parent the string property object) and its name text.
inline constexpr vdk::GuestPtr<framework::SoundClassRecord> kSoundKeyedSelectorClass{0x82887CC0};
inline constexpr uint32_t kSoundKeyedSelectorClassName = 0x8200BEA0;
inline constexpr uint32_t kSoundKeyedSelectorVersion = 1;

}  // namespace tavo::sound::objects
