// Localised id lists: copy, clear, fill and lookup; the ids of one language; the range keys; the
// sound language setting.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/log_once.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/objects/localized_id_lists_api.h"

namespace tavo::sound::objects {
namespace {

using vdk::GuestPtr;
using vdk::guest::At;
namespace fw = framework;

using ListPtr = GuestPtr<SoundLocalizedIdList>;

// Keeps lists of sound ids in which one block holds ids common to all languages followed by runs
// for single languages, and a second block of ranges says which run belongs to which code. Each
// list owns its two blocks: copying, assigning and setting duplicate the source arrays through one
// fill step, and clearing frees them. A fill that fails leaves the list empty, never half filled.
// Lookup turns a code into an address inside the id block plus a count. The current language lives
// in a single shared setting, which is given its default on first use.
void ClearWords(ListPtr list) {
  list->common_count = 0;
  list->range_count = 0;
  list->ranges = 0;
  list->ids = 0;
}

// A copy of `size` bytes from `source` in a new block; 0 when there is no memory.
uint32_t CopyBlock(uint32_t source, uint32_t size) {
  const uint32_t block = fw::kSoundAlloc(size);
  if (block == 0) {
    fw::ReportSoundAllocFailure("SoundLocalizedIdList copy", size);
    return 0;
  }
  // Both callers rule out a size of 0 and a product beyond 32 bits before they come here.
  fw::kSoundMemCopy(block, source, size);
  return block;
}

// Fills a cleared list with the counts and copies of the arrays. Counts whose arrays would not
// fit in 32 bits, or a failed allocation, leave the list empty.
void FillFrom(ListPtr list, uint32_t common_count, uint32_t range_count, uint32_t ranges,
              uint32_t ids) {
  list->common_count = common_count;
  list->range_count = range_count;
  if (range_count != 0) {
    // Above this limit the byte size would wrap in 32 bits and too little would be copied. A
    // nonzero count without an array is refused as well.
    if (range_count > 0xFFFFFFFFu / sizeof(SoundLanguageRange) || ranges == 0) {
      VDK_LOG_WARN_ONCE(fw::SoundLog(), "SoundLocalizedIdList: {} ranges cannot be copied",
                        range_count);
      ClearWords(list);
      return;
    }
    const uint32_t copy = CopyBlock(ranges, range_count * sizeof(SoundLanguageRange));
    if (copy == 0) {
      // Nothing has been allocated for the list yet, so zeroing the words is enough.
      ClearWords(list);
      return;
    }
    list->ranges = copy;
  }
  // The length of the id block is not passed in but summed from the counts: 2 common ids and
  // ranges of 3 and 4 make 9 ids, 72 bytes. The sum is 64 bits wide so that large counts cannot
  // wrap past the check below.
  uint64_t total = common_count;
  const GuestPtr<SoundLanguageRange> range_array(list->ranges);
  for (uint32_t r = 0; r < range_count; ++r)
    total += range_array[r].count;
  // No ids is a valid list: the ranges stay and the id address remains 0.
  if (total == 0) return;
  if (total > 0xFFFFFFFFu / sizeof(fw::SoundId) || ids == 0) {
    VDK_LOG_WARN_ONCE(fw::SoundLog(), "SoundLocalizedIdList: {} ids cannot be copied", total);
    // The list owns its copy of the ranges by now, so it must be cleared with a free; ClearWords
    // alone would leak that block.
    kSoundLocalizedIdListClear(list.address());
    return;
  }
  const uint32_t copy = CopyBlock(ids, static_cast<uint32_t>(total) * sizeof(fw::SoundId));
  if (copy == 0) {
    kSoundLocalizedIdListClear(list.address());
    return;
  }
  list->ids = copy;
}

}  // namespace

void SoundLocalizedIdListInit(uint32_t list) {
  vdk::guest::Enter(kSoundLocalizedIdListInit);
  ClearWords(ListPtr(list));
}
VDK_GUEST_FUNCTION(kSoundLocalizedIdListInit, SoundLocalizedIdListInit);

// Treats the target as raw memory and overwrites its words without freeing. A list that already
// owns arrays has to go through SoundLocalizedIdListAssign instead.
uint32_t SoundLocalizedIdListCopy(uint32_t list, uint32_t source) {
  vdk::guest::Enter(kSoundLocalizedIdListCopy);
  const ListPtr from(source);
  ClearWords(ListPtr(list));
  FillFrom(ListPtr(list), from->common_count, from->range_count, from->ranges, from->ids);
  return list;
}
VDK_GUEST_FUNCTION(kSoundLocalizedIdListCopy, SoundLocalizedIdListCopy);

uint32_t SoundLocalizedIdListAssign(uint32_t list, uint32_t source) {
  vdk::guest::Enter(kSoundLocalizedIdListAssign);
  if (list == source) return list;  // clearing first would free the arrays to be copied
  // The old contents go before the copy is made, so running out of memory leaves the list empty
  // rather than unchanged.
  kSoundLocalizedIdListClear(list);
  const ListPtr from(source);
  FillFrom(ListPtr(list), from->common_count, from->range_count, from->ranges, from->ids);
  return list;
}
VDK_GUEST_FUNCTION(kSoundLocalizedIdListAssign, SoundLocalizedIdListAssign);

void SoundLocalizedIdListClear(uint32_t list) {
  vdk::guest::Enter(kSoundLocalizedIdListClear);
  const ListPtr l(list);
  if (l->ranges != 0) fw::kSoundFree(l->ranges);
  if (l->ids != 0) fw::kSoundFree(l->ids);
  // Zeroing the words makes a second clear harmless. The list record itself is not freed.
  ClearWords(l);
}
VDK_GUEST_FUNCTION(kSoundLocalizedIdListClear, SoundLocalizedIdListClear);

void ClearSoundDataBlock(uint32_t list) {
  vdk::guest::Enter(kClearSoundDataBlock);
  kSoundLocalizedIdListClear(list);
}
VDK_GUEST_FUNCTION(kClearSoundDataBlock, ClearSoundDataBlock);

void SoundLocalizedIdListSet(uint32_t list, uint32_t common_count, uint32_t range_count,
                             uint32_t ranges, uint32_t ids) {
  vdk::guest::Enter(kSoundLocalizedIdListSet);
  // The clear comes first, so `ranges` and `ids` must not point into this list's own arrays.
  kSoundLocalizedIdListClear(list);
  FillFrom(ListPtr(list), common_count, range_count, ranges, ids);
}
VDK_GUEST_FUNCTION(kSoundLocalizedIdListSet, SoundLocalizedIdListSet);

// Searches in order, and the first range with the code wins. The count cell is written on each
// path, so callers should go by the count rather than by the returned address.
uint32_t SoundLocalizedIdListFind(uint32_t list, uint32_t code, uint32_t count_out) {
  vdk::guest::Enter(kSoundLocalizedIdListFind);
  const ListPtr l(list);
  const uint32_t range_count = l->range_count;
  const GuestPtr<SoundLanguageRange> ranges(l->ranges);
  if (ranges.address() != 0) {
    for (uint32_t r = 0; r < range_count; ++r) {
      if (ranges[r].code != code) continue;
      At<vdk::be_u32>(count_out) = ranges[r].count;
      // `first` counts ids from the start of the whole block, common ids included: with 2 common
      // ids the first run begins at 2, which is 16 bytes in.
      return l->ids + ranges[r].first * uint32_t{sizeof(fw::SoundId)};
    }
  }
  At<vdk::be_u32>(count_out) = 0;
  return 0;
}
VDK_GUEST_FUNCTION(kSoundLocalizedIdListFind, SoundLocalizedIdListFind);

SoundLanguageIds SoundLocalizedIdsFor(GuestPtr<SoundLocalizedIdList> list, uint32_t code) {
  vdk::guest::StackLocal<vdk::be_u32> count;
  const uint32_t language = kSoundLocalizedIdListFind(list.address(), code, count.address());
  const uint32_t common_count = list->common_count;
  // The common ids open the block, so their address is the block's own, given as 0 when there are
  // none. The language part is 0 with count 0 for an unknown code.
  return {common_count != 0 ? uint32_t{list->ids} : 0u, common_count, language, *count};
}

// The cell holds the room on entry and the full number of ranges on return: with room for 2 and 5
// ranges, two codes are written and the cell reads 5. Room 0 just asks for the number.
void SoundDataBlockGroupKeys(GuestPtr<SoundLocalizedIdList> list, uint32_t keys,
                             uint32_t in_out_count) {
  vdk::guest::Enter<"SoundDataBlockGroupKeys">();
  const uint32_t room = At<vdk::be_u32>(in_out_count);
  const uint32_t range_count = list->range_count;
  const GuestPtr<SoundLanguageRange> ranges(list->ranges);
  for (uint32_t r = 0; r < range_count && r < room && ranges.address() != 0; ++r)
    At<vdk::be_u32>(keys + 4 * r) = ranges[r].code;
  At<vdk::be_u32>(in_out_count) = range_count;
}

void SoundLanguageSettingInit(uint32_t setting) {
  vdk::guest::Enter(kSoundLanguageSettingInit);
  At<vdk::be_u32>(setting) = kDefaultSoundLanguage;
}
VDK_GUEST_FUNCTION(kSoundLanguageSettingInit, SoundLanguageSettingInit);

uint32_t GetSoundLanguageSetting() {
  vdk::guest::Enter(kGetSoundLanguageSetting);
  const uint32_t guard = *kSoundLanguageSettingGuard;
  // Bit 0 of the guard records that the default has been stored; the other bits are kept. Without
  // this test each call would undo a language chosen through SoundLanguageSettingSet.
  if ((guard & 1) == 0) {
    *kSoundLanguageSettingGuard = guard | 1;
    kSoundLanguageSettingInit(kSoundLanguageSetting.address());
  }
  return kSoundLanguageSetting.address();
}
VDK_GUEST_FUNCTION(kGetSoundLanguageSetting, GetSoundLanguageSetting);

uint32_t SoundLanguageSettingGet(uint32_t setting) {
  vdk::guest::Enter(kSoundLanguageSettingGet);
  return At<vdk::be_u32>(setting);
}
VDK_GUEST_FUNCTION(kSoundLanguageSettingGet, SoundLanguageSettingGet);

// Stores the code unchecked. One that no list has a range for simply finds no language ids,
// leaving the common ones.
void SoundLanguageSettingSet(uint32_t setting, uint32_t code) {
  vdk::guest::Enter(kSoundLanguageSettingSet);
  At<vdk::be_u32>(setting) = code;
}
VDK_GUEST_FUNCTION(kSoundLanguageSettingSet, SoundLanguageSettingSet);

uint32_t CurrentSoundLanguage() {
  // Fetching the setting through its getter makes sure the default is in place even when this is
  // the first use.
  return kSoundLanguageSettingGet(kGetSoundLanguageSetting());
}

}  // namespace tavo::sound::objects
