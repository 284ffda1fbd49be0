// SoundTargetLink: the stored object that names another stored object by id and carries four
// values and a word for whoever follows it. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/classes/class_records_records.h"
#include "sound/framework/ids/id_refs_records.h"
#include "sound/framework/objects/string_property_object_records.h"

namespace tavo::sound::objects {

// The link (52 bytes). Also: ParameterisedSoundRef (settings, refWord, target).
struct SoundTargetLink {
  framework::StringPropertyObject named;  // id +4, registered byte +12, version +16, name +20
  vdk::be_f32 values[4];                  // 1.0 after construction
  vdk::be_u32 unused_word;                // 0 after construction, never stored
  vdk::be_u32 stored_word;                // carried in the stored form
  framework::SoundIdRef target;           // the null record after construction
};
VDK_RECORD_SIZE(SoundTargetLink, 52);
VDK_RECORD_OFFSET(SoundTargetLink, values, 24);
VDK_RECORD_OFFSET(SoundTargetLink, unused_word, 40);
VDK_RECORD_OFFSET(SoundTargetLink, stored_word, 44);
VDK_RECORD_OFFSET(SoundTargetLink, target, 48);

inline constexpr uint32_t kSoundTargetLinkTable = 0x8200C758;
// The class record (52 bytes, version 2, parent the string property object) and its name text.
inline constexpr vdk::GuestPtr<framework::SoundClassRecord> kSoundTargetLinkClass{0x82887EE0};
inline constexpr uint32_t kSoundTargetLinkClassName = 0x8200C878;
inline constexpr uint32_t kSoundTargetLinkVersion = 2;
// From this stored version on the stored form carries the name.
inline constexpr uint32_t kSoundTargetLinkNamedVersion = 2;

}  // namespace tavo::sound::objects
