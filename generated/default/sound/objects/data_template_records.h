// SoundDataTemplate: a stored block of sound data with its format block, its 16-bit table and
// references to other objects; its header record and its instances. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/tree/ordered_containers_records.h"
#include "sound/framework/objects/sound_object_records.h"
#include "sound/framework/objects/string_property_object_records.h"

namespace tavo::sound::objects {

inline constexpr uint32_t kSoundDataFormatWords = 24;
inline constexpr uint32_t kSoundDataOffsetWord = 16;  // -1: no data block
inline constexpr uint32_t kSoundDataLengthWord = 17;
inline constexpr uint32_t kSoundNoDataOffset = 0xFFFFFFFFu;

// The header record the template embeds at +32 (248 bytes): the format block of 24 words, kept
// as read and written; of its words only the data offset (16) and length (17) are read here.
// The map is filled by the readers of the data block.
struct SoundDataHeader {
  vdk::be_u32 format[kSoundDataFormatWords];
  vdk::be_u32 table_count;  // 16-bit values in the template's table
  framework::SoundOrderedContainer map;
  vdk::Pad<132> unused_116;
};
VDK_RECORD_SIZE(SoundDataHeader, 248);
VDK_RECORD_OFFSET(SoundDataHeader, table_count, 96);
VDK_RECORD_OFFSET(SoundDataHeader, map, 100);

// The data template (300 bytes). `references` is a list of SoundIdRef handles in insertion order
// (duplicates kept, one reference held by each). also: SoundDataResource
struct SoundDataTemplate {
  framework::StringPropertyObject named;  // id +4, registered byte +12, version +16, name +20
  vdk::be_u8 has_data;                    // 1 once a read loaded a data block
  vdk::Pad<3> unused_25;
  vdk::be_u32 table;  // table_count 16-bit values (kSoundAlloc), or 0
  SoundDataHeader header;
  framework::SoundList references;
  vdk::be_u32 data;  // the data block (kSoundAlloc) of the data size, or 0
  vdk::be_u32 mode;  // stored word; its low three bits are the mode
};
VDK_RECORD_SIZE(SoundDataTemplate, 300);
VDK_RECORD_OFFSET(SoundDataTemplate, has_data, 24);
VDK_RECORD_OFFSET(SoundDataTemplate, table, 28);
VDK_RECORD_OFFSET(SoundDataTemplate, header, 32);
VDK_RECORD_OFFSET(SoundDataTemplate, references, 280);
VDK_RECORD_OFFSET(SoundDataTemplate, data, 292);
VDK_RECORD_OFFSET(SoundDataTemplate, mode, 296);

inline constexpr uint32_t kSoundDataTemplateTable = 0x8200CB20;
// The class's record: 300 bytes, version 9, parent the string property object.
inline constexpr vdk::GuestPtr<framework::SoundClassRecord> kSoundDataTemplateClass{0x82887F40};
inline constexpr uint32_t kSoundDataTemplateVersion = 9;
// The class's name text in the image.
inline constexpr uint32_t kSoundDataTemplateClassName = 0x8200B6C0;

// An instance of a data template (76 bytes): the playback object root, owner the template.
struct SoundDataInstance {
  framework::SoundObject root;
  vdk::Pad<64> unused_12;
};
VDK_RECORD_SIZE(SoundDataInstance, 76);
inline constexpr uint32_t kSoundDataInstanceTable = 0x8200E398;

}  // namespace tavo::sound::objects
