// Localised id lists (the grouped id blocks of the sound index and the sound data files): copy,
// clear, fill, lookup, the two stored forms, and the sound language setting.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/objects/localized_id_lists_records.h"

namespace tavo::sound::objects {

// All four words 0.
inline constexpr vdk::guest::Entry<0x82169640, void(uint32_t list)> kSoundLocalizedIdListInit;
// Copy construction: both arrays copied into new blocks. A source that cannot be copied (no
// memory, or counts whose arrays would not fit in 32 bits) leaves the new list empty. Returns the
// new list.
inline constexpr vdk::guest::Entry<0x82169568, uint32_t(uint32_t list, uint32_t source)>
    kSoundLocalizedIdListCopy;
// Clear, then the copy above; returns the list.
inline constexpr vdk::guest::Entry<0x8216A140, uint32_t(uint32_t list, uint32_t source)>
    kSoundLocalizedIdListAssign;
// Frees both arrays and clears the four words; also the list's destructor.
inline constexpr vdk::guest::Entry<0x82169BB0, void(uint32_t list)> kSoundLocalizedIdListClear;
// The same clear at the entry the sound files and banks call. Also: ClearSoundDataBlock.
inline constexpr vdk::guest::Entry<0x82169CE8, void(uint32_t list)> kClearSoundDataBlock;
// Clear, then the counts and copies of the given arrays (empty when they cannot be copied).
inline constexpr vdk::guest::Entry<0x82169C18,
                                   void(uint32_t list, uint32_t common_count, uint32_t range_count,
                                        uint32_t ranges, uint32_t ids)>
    kSoundLocalizedIdListSet;
// The first range with the code: the address of its first id, its count in *count_out. No
// range: 0, count 0. The common ids are not part of the result.
inline constexpr vdk::guest::Entry<0x82169658,
                                   uint32_t(uint32_t list, uint32_t code, uint32_t count_out)>
    kSoundLocalizedIdListFind;
// The stored forms, chosen by the index's read version (kSoundIndexReadVersion) and the engine's
// write version (kSoundIndexWriteVersion). A list that cannot be read leaves the list empty and
// the stream failed. Also: SoundDataBlockWrite, SoundDataBlockRead, ReadSoundEntryDependencies.
inline constexpr vdk::guest::Entry<0x82169710, void(uint32_t list, uint32_t stream)>
    kSoundLocalizedIdListWrite;
inline constexpr vdk::guest::Entry<0x82169CF8, void(uint32_t list, uint32_t stream)>
    kSoundLocalizedIdListRead;

// The language setting's address (kSoundLanguageSetting), built on the first call.
inline constexpr vdk::guest::Entry<0x821694F8, uint32_t()> kGetSoundLanguageSetting;
// Stores kDefaultSoundLanguage.
inline constexpr vdk::guest::Entry<0x821694E8, void(uint32_t setting)> kSoundLanguageSettingInit;
inline constexpr vdk::guest::Entry<0x82169560, uint32_t(uint32_t setting)> kSoundLanguageSettingGet;
inline constexpr vdk::guest::Entry<0x82169558, void(uint32_t setting, uint32_t code)>
    kSoundLanguageSettingSet;

// ---- Host forms.

// How a stored list came in. Every failure leaves the list empty and marks the stream failed.
enum class SoundIdListReadStatus : uint8_t {
  kRead,
  kShortRead,    // the stream ended inside the list
  kRefused,      // counts the stream cannot hold, or that disagree with each other
  kOutOfMemory,  // SoundAlloc refused an array
};
// Reads a stored list in the form of `version` into an empty list.
SoundIdListReadStatus ReadSoundLocalizedIdList(vdk::GuestPtr<SoundLocalizedIdList> list,
                                               uint32_t stream, uint32_t version);
// Writes the list in the form of `version`.
void WriteSoundLocalizedIdList(vdk::GuestPtr<SoundLocalizedIdList> list, uint32_t stream,
                               uint32_t version);
// Copies the ranges' codes in order into `keys` (guest words) until *in_out_count of them are
// copied or the ranges run out, then stores the range count in *in_out_count (the full number,
// even when it exceeds the room given). Also: SoundDataBlockGroupKeys.
void SoundDataBlockGroupKeys(vdk::GuestPtr<SoundLocalizedIdList> list, uint32_t keys,
                             uint32_t in_out_count);

// The ids a list holds for one language: its common ids and the first range of the code.
struct SoundLanguageIds {
  uint32_t common;  // address of the first common id (the id array), 0 when there are none
  uint32_t common_count;
  uint32_t language;  // address of the language's first id, 0 when it has no range
  uint32_t language_count;
};
SoundLanguageIds SoundLocalizedIdsFor(vdk::GuestPtr<SoundLocalizedIdList> list, uint32_t code);
// The current sound language (the setting built on first use).
uint32_t CurrentSoundLanguage();

}  // namespace tavo::sound::objects
