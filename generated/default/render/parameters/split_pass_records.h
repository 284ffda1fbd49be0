// The split pass's records and globals: the four lists of draw records, one per split. The split
// render set is the renderer's cascaded shadow map (render/resources/device_objects_records.h),
// each split one of its cascades, and a record's bounding box a PointBounds of that header.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::parameters {

inline constexpr uint32_t kSplitCount = 4;

// A growable array of draw record addresses: first element, one past the last, end of storage
// (a block of the runtime's guest allocation, 0 while none was needed).
struct SplitRecordList {
  vdk::be_u32 first;
  vdk::be_u32 last;
  vdk::be_u32 storage_end;
  vdk::be_u32 spare;
};
VDK_RECORD_SIZE(SplitRecordList, 16);

// Empty at start (zero words); emptied after every pass, their storage kept for the next.
struct SplitRecordLists {
  SplitRecordList list[kSplitCount];
};
VDK_RECORD_SIZE(SplitRecordLists, 64);
inline constexpr vdk::GuestPtr<SplitRecordLists> kSplitRecordLists{
    placed::kSplitRecordLists.first};
static_assert(sizeof(SplitRecordLists) <= placed::kSplitRecordLists.size);

}  // namespace tavo::render::parameters
