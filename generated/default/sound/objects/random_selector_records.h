// SoundRandomSelector: the stored object that plays one of several other stored objects, chosen
// at random by weight and never the same one twice in a row. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/classes/class_records_records.h"
#include "sound/framework/ids/id_refs_records.h"
#include "sound/framework/objects/string_property_object_records.h"

namespace tavo::sound::objects {

// One choice: its weight and a reference to the target's id record. Also: WeightedEntry.
struct SoundRandomSelectorEntry {
  vdk::be_f32 weight;
  framework::SoundIdRef target;
};
VDK_RECORD_SIZE(SoundRandomSelectorEntry, 8);
VDK_RECORD_OFFSET(SoundRandomSelectorEntry, target, 4);

// The selector (48 bytes). Also: WeightedChoiceList (entryCount, floatB, floatA, entries,
// lastTarget).
struct SoundRandomSelector {
  framework::StringPropertyObject named;  // id +4, registered byte +12, version +16, name +20
  vdk::be_u32 entry_count;
  vdk::be_f32 stored_value;   // carried in the stored form, used by nothing else
  vdk::be_f32 message_value;  // sent to every new instance with message 6
  vdk::be_u32 entries;        // SoundRandomSelectorEntry[entry_count], or 0
  vdk::be_u32 last_index;     // entry_count - 1 - the index chosen last
  vdk::be_u32 last_target;    // the target chosen last, 0 when the last pick found none
};
VDK_RECORD_SIZE(SoundRandomSelector, 48);
VDK_RECORD_OFFSET(SoundRandomSelector, entry_count, 24);
VDK_RECORD_OFFSET(SoundRandomSelector, stored_value, 28);
VDK_RECORD_OFFSET(SoundRandomSelector, message_value, 32);
VDK_RECORD_OFFSET(SoundRandomSelector, entries, 36);
VDK_RECORD_OFFSET(SoundRandomSelector, last_index, 40);
VDK_RECORD_OFFSET(SoundRandomSelector, last_target, 44);

inline constexpr uint32_t kSoundRandomSelectorTable = 0x8200C62C;
// The class record (48 bytes, version 1, parent the string property object) and its name text
// (the same text names the selector's playback descriptor).
inline constexpr vdk::GuestPtr<framework::SoundClassRecord> kSoundRandomSelectorClass{0x82887EB0};
inline constexpr uint32_t kSoundRandomSelectorClassName = 0x8200B748;
inline constexpr uint32_t kSoundRandomSelectorVersion = 1;

// The roll is 0 to this; only the first kSoundRandomSelectorRolledEntries entries take part.
inline constexpr uint32_t kSoundRandomSelectorRollRange = 1000;
inline constexpr uint32_t kSoundRandomSelectorRolledEntries = 20;

}  // namespace tavo::sound::objects
