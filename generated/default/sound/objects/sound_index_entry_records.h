// The sound index entry: one indexed data object (its id, its name, where its stored bytes are,
// and the ids it needs per language). Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/ids/sound_ids_records.h"
#include "sound/framework/strings/sound_string_records.h"
#include "sound/objects/localized_id_lists_records.h"

namespace tavo::sound::objects {

// One entry of the sound index / of a sound data file's table. Stored: name, id, data_offset,
// data_size, preload (as a word), and from format version 2 on the related ids. extra_flag and
// extra_string are the holder's own (copied and assigned, never stored).
// Also: SoundResourceEntry (id, dataOffset, preload, dataSize, dependencies, typeName, filePath),
// also: valueA (+8), storedFlag (+12), extraFlag (+13), valueB (+16), relatedIds (+20).
struct SoundIndexEntry {
  framework::SoundId id;
  vdk::be_u32 data_offset;
  vdk::be_u8 preload;
  vdk::be_u8 extra_flag;
  vdk::Pad<2> unused_14;
  vdk::be_u32 data_size;
  SoundLocalizedIdList related_ids;
  framework::SoundString name;
  framework::SoundString extra_string;
};
VDK_RECORD_SIZE(SoundIndexEntry, 44);
VDK_RECORD_OFFSET(SoundIndexEntry, data_offset, 8);
VDK_RECORD_OFFSET(SoundIndexEntry, preload, 12);
VDK_RECORD_OFFSET(SoundIndexEntry, extra_flag, 13);
VDK_RECORD_OFFSET(SoundIndexEntry, data_size, 16);
VDK_RECORD_OFFSET(SoundIndexEntry, related_ids, 20);
VDK_RECORD_OFFSET(SoundIndexEntry, name, 36);
VDK_RECORD_OFFSET(SoundIndexEntry, extra_string, 40);

// Format version of the index / data file being read: its loader stores the version word here
// before it reads the entries. The related ids are read only from version 2 on.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundIndexReadVersion{0x8288AE64};
// Format version the engine writes (image data); the related ids are written from version 2 on.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundIndexWriteVersion{0x828379C8};
// The first format version whose entries carry their related ids.
inline constexpr uint32_t kSoundIndexRelatedIdsVersion = 2;

}  // namespace tavo::sound::objects
