// The script segment lists (the point-pair slot table): five lists of point pairs whose storage
// comes from the engine allocator, the scripts' entries (resize, add, intensity, release) and the
// layer switch.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::behaviours {

// Creates the table of five empty lists (80 bytes from the engine's second channel) and sets the
// ready flag; nothing more when the allocation fails. Also CreateSegmentListTable.
inline constexpr vdk::guest::Entry<0x821968A8, void()> kCreatePointPairSlotTable;
inline constexpr auto kCreateSegmentListTable = kCreatePointPairSlotTable;
// Frees every list's storage and the table, then clears the table word, the layer switch and the
// ready word (the level set-up runs it). Also ReleasePointPairSlotTable, FreeSegmentSets.
inline constexpr vdk::guest::Entry<0x82196BB8, void()> kResetSegmentLists;
inline constexpr auto kReleasePointPairSlotTable = kResetSegmentLists;

// The largest storage a list may ask for: a capacity whose 32-byte segments would not fit in
// 32 bits is refused (the list gets no storage and accepts no segment).
inline constexpr uint64_t kSegmentStorageLimit = 0xFFFFFFFFull;

// ---- The scripts' entries: five numbered lists of point pairs (set 0 to 4), drawn while the
// switch word 0x8288B484 is set. A set number of 5 or more, or a capacity of 0, is a broken
// contract of the caller.

// Frees the set's old element array and makes room for capacity segments: count 0, level 1.0.
// Also known as AllocateSegmentSet, AllocatePointPairSlot.
inline constexpr vdk::guest::Entry<0x82196A80, void(uint32_t set, uint32_t capacity)>
    kResizeSegmentList;
inline constexpr auto kAllocatePointPairSlot = kResizeSegmentList;
// Appends the pair (a, b) while the set has room. Also known as AppendSegment, AppendPointPair.
inline constexpr vdk::guest::Entry<0x82196B30, void(uint32_t set, uint32_t a, uint32_t b)>
    kAddSegment;
inline constexpr auto kAppendPointPair = kAddSegment;
// The set's level, clamped to 0.0 .. 1.0. Also known as SetSegmentSetParameter.
inline constexpr vdk::guest::Entry<0x82196A38, void(uint32_t set, float level)>
    kSetSegmentListIntensity;
inline constexpr auto kSetPointPairSlotLevel = kSetSegmentListIntensity;
// Frees the set's element array; capacity and count 0. Also known as ReleaseSegmentSet,
// FreeSegmentList.
inline constexpr vdk::guest::Entry<0x82196990, void(uint32_t set)> kReleasePointPairSlot;
inline constexpr auto kFreeSegmentList = kReleasePointPairSlot;
// Stores on in the switch word (the first argument is not used). Also known as
// SetSegmentDrawingWord, SetPointPairMaterial.
inline constexpr vdk::guest::Entry<0x82196A28, void(uint32_t unused, uint32_t on)>
    kSetEffectLayerEnabled;
inline constexpr auto kSetPointPairMaterial = kSetEffectLayerEnabled;

// The number of segment lists.
inline constexpr uint32_t kSegmentListCount = 5;

}  // namespace tavo::effects::behaviours
