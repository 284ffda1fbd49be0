// SoundClassRecord: the run-time record that names, sizes, versions and creates each class.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "sound/framework/classes/class_records_records.h"

namespace tavo::sound::framework {

// Fills the record (size, name at +20 and +28, itself at +24, version, factory, auxiliary word,
// parent) and links it into the class registry unless a record of that name is already there;
// returns the record. Also: SoundClassEntryRegister.
inline constexpr vdk::guest::Entry<
    0x82172690, uint32_t(uint32_t record, uint32_t name, uint32_t object_size, uint32_t version,
                         uint32_t parent, uint32_t factory, uint32_t auxiliary)>
    kRegisterSoundClass;
// 1 when the record's class name equals the text (byte for byte, case-sensitive), else 0.
// Also: SoundClassEntryNameIs.
inline constexpr vdk::guest::Entry<0x82172530, uint32_t(uint32_t record, uint32_t name)>
    kSoundClassNameEquals;
// 1 when the record or one of its ancestors has the name, else 0. Also: SoundClassEntryIsKindOf.
inline constexpr vdk::guest::Entry<0x82172598, uint32_t(uint32_t record, uint32_t name)>
    kSoundClassIsKindOfName;
// The record's factory called with the record: a new object, or 0 (no memory, or an abstract
// class). Also: SoundClassEntryCreate.
inline constexpr vdk::guest::Entry<0x82172620, uint32_t(uint32_t record)> kSoundClassCreateInstance;

// The record's static destructor: records are never unlinked, so it does nothing.
void SoundClassRecordDestruct(uint32_t record);
// 1 when `base` is the record itself or one of its ancestors; 0 for record 0.
uint32_t SoundClassIsKindOf(uint32_t record, uint32_t base);
// 1 when the record has no factory.
uint32_t SoundClassIsAbstract(uint32_t record);
// 1 when the two records are the same record; SoundClassRecordDiffers is its negation.
uint32_t SoundClassRecordEquals(uint32_t a, uint32_t b);
uint32_t SoundClassRecordDiffers(uint32_t a, uint32_t b);

}  // namespace tavo::sound::framework
