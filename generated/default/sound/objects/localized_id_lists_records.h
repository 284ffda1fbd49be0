// Localised id lists (the grouped id blocks of the sound index and the sound data files) and the
// sound language. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/ids/sound_ids_records.h"

namespace tavo::sound::objects {

// A list of 64-bit ids: `common_count` ids that hold for every language, then one run of ids per
// language range. Both arrays come from SoundAlloc and belong to the list; all four words 0 is
// the empty list. Also: SoundDataBlock, SoundEntryDependencies (looseCount, groupCount, groups,
// ids).
struct SoundLocalizedIdList {
  vdk::be_u32 common_count;
  vdk::be_u32 range_count;
  vdk::be_u32 ranges;  // SoundLanguageRange[range_count], or 0
  vdk::be_u32 ids;     // SoundId[common_count + the ranges' counts], or 0
};
VDK_RECORD_SIZE(SoundLocalizedIdList, 16);
VDK_RECORD_OFFSET(SoundLocalizedIdList, range_count, 4);
VDK_RECORD_OFFSET(SoundLocalizedIdList, ranges, 8);
VDK_RECORD_OFFSET(SoundLocalizedIdList, ids, 12);

// One language's run of ids in the list's id array. Also: SoundIdGroup (key, count, first).
struct SoundLanguageRange {
  vdk::be_u32 code;   // four characters, the first in the most significant byte
  vdk::be_u32 count;  // ids of this language
  vdk::be_u32 first;  // index in the id array of the first of them
};
VDK_RECORD_SIZE(SoundLanguageRange, 12);
VDK_RECORD_OFFSET(SoundLanguageRange, count, 4);
VDK_RECORD_OFFSET(SoundLanguageRange, first, 8);

// The current sound language: one word built on first use (guard bit 0), first "en  ".
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundLanguageSetting{0x82887F74};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundLanguageSettingGuard{0x82887F78};
inline constexpr uint32_t kDefaultSoundLanguage = 0x656E2020;

// The six language codes the sound API picks from by the game's language byte (image data).
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundLanguageCodes{0x82837790};
inline constexpr uint32_t kSoundLanguageCodeCount = 6;

// The reader's scratch for the older stored form, whose ids are gathered before they are copied
// to the list: 1,500 ids, built on the first read (guard bit 0).
inline constexpr uint32_t kSoundIdListScratchCapacity = 1500;
inline constexpr vdk::GuestPtr<framework::SoundId> kSoundIdListScratch{0x82887F80};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundIdListScratchGuard{0x8288AE60};
static_assert(0x82887F80 + kSoundIdListScratchCapacity * 8 == 0x8288AE60);

// Stored forms: a version below this one repeats each range's ids after its header; from it on
// all ids come first, once.
inline constexpr uint32_t kSoundIdListSharedIdsVersion = 3;

}  // namespace tavo::sound::objects
