// The script segment lists (the point-pair slot table): five lists of point pairs whose storage
// comes from the engine allocator. The scripts' entries (resize, add, intensity, release) and the
// layer switch are declared in behaviours_api.h.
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

}  // namespace tavo::effects::behaviours
