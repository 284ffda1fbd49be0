// Identified and registered objects and the sound resource base. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/classes/class_records_records.h"
#include "sound/framework/ids/sound_ids_records.h"

namespace tavo::sound::framework {

// The root of the data objects: its method table only (its class record says size 0).
struct IdentifiedObjectRoot {
  vdk::be_u32 table;
};
VDK_RECORD_SIZE(IdentifiedObjectRoot, 4);

// An object with a 64-bit id (also: SoundIdObject).
struct IdentifiedObject {
  IdentifiedObjectRoot root;
  SoundId id;
};
VDK_RECORD_SIZE(IdentifiedObject, 12);
VDK_RECORD_OFFSET(IdentifiedObject, id, 4);

// An identified object that the id registry names as its id's target while it lives (also:
// SoundRegisteredObject).
struct RegisteredSoundObject {
  IdentifiedObject identified;
  vdk::be_u8 flag;  // 0 after construction
  vdk::Pad<3> unused_13;
};
VDK_RECORD_SIZE(RegisteredSoundObject, 16);
VDK_RECORD_OFFSET(RegisteredSoundObject, flag, 12);

// The base of the sound objects that carry data.
struct SoundResource {
  RegisteredSoundObject registered;
  vdk::be_f32 level;        // 0.0 after construction
  vdk::be_u32 data_offset;  // 0
  vdk::be_u32 data_size;    // 0
  vdk::be_u32 owned;        // an object deleted with the resource, or 0
  vdk::be_u32 sample_word;  // left as it was by construction
  vdk::be_u8 data_flags;    // 1
  vdk::Pad<3> unused_37;
};
VDK_RECORD_SIZE(SoundResource, 40);
VDK_RECORD_OFFSET(SoundResource, level, 16);
VDK_RECORD_OFFSET(SoundResource, data_offset, 20);
VDK_RECORD_OFFSET(SoundResource, data_size, 24);
VDK_RECORD_OFFSET(SoundResource, owned, 28);
VDK_RECORD_OFFSET(SoundResource, sample_word, 32);
VDK_RECORD_OFFSET(SoundResource, data_flags, 36);

// Method tables of the image.
inline constexpr uint32_t kIdentifiedObjectRootTable = 0x8200D930;
inline constexpr uint32_t kIdentifiedObjectTable = 0x8200D8D8;
inline constexpr uint32_t kRegisteredSoundObjectTable = 0x8200C0FC;
inline constexpr uint32_t kSoundResourceTable = 0x8200D834;

// The classes' records and the image texts of their names.
inline constexpr vdk::GuestPtr<SoundClassRecord> kIdentifiedObjectRootClass{0x8288B148};
inline constexpr vdk::GuestPtr<SoundClassRecord> kIdentifiedObjectClass{0x8288B118};
inline constexpr vdk::GuestPtr<SoundClassRecord> kRegisteredSoundObjectClass{0x82887DCC};
inline constexpr vdk::GuestPtr<SoundClassRecord> kSoundResourceClass{0x8288B0E8};
// The record that follows the registered object's in the image (the loaded wave class's).
inline constexpr vdk::GuestPtr<SoundClassRecord> kSoundLoadedWaveClass{0x82887DFC};
inline constexpr uint32_t kIdentifiedObjectRootClassName = 0x8200D938;
inline constexpr uint32_t kIdentifiedObjectClassName = 0x8200D928;
inline constexpr uint32_t kRegisteredSoundObjectClassName = 0x8200C190;
inline constexpr uint32_t kSoundResourceClassName = 0x8200D8C8;

}  // namespace tavo::sound::framework
