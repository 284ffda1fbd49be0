// The five script segment lists: created on first use, each list's storage from the engine
// allocator's second channel. A list index of 5 or more raises the debug trap and touches
// nothing; so does any call while the table could not be made.
#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/behaviours/behaviours_records.h"
#include "effects/behaviours/segments/segments_api.h"
#include "engine/memory/memory_api.h"
#include "image_constants.h"

namespace tavo::effects::behaviours {
namespace {

using vdk::be_u32;
using vdk::GuestPtr;

constexpr uint32_t kSecondChannel = 1;
constexpr uint32_t kTableBytes = kSegmentListCount * sizeof(SegmentList);

// The list of index, or a null pointer when the index is out of range (trap raised) or there is
// no table.
GuestPtr<SegmentList> ListAt(uint32_t index) {
  if (index >= kSegmentListCount) {
    vdk::guest::Trap(vdk::trap::kDebugBreak);
    return GuestPtr<SegmentList>{0};
  }
  const uint32_t table = *kSegmentListTable;
  if (table == 0) return GuestPtr<SegmentList>{0};
  return GuestPtr<SegmentList>{table} + index;
}

// An empty list: no storage, intensity 0.0.
void Empty(GuestPtr<SegmentList> list) {
  list->capacity = 0;
  list->count = 0;
  vdk::guest::At<be_u32>(list.Field(&SegmentList::intensity).address()) =
      vdk::guest::At<be_u32>(image::kZero.address());
  list->storage = 0;
}

}  // namespace

void CreatePointPairSlotTable() {
  vdk::guest::Enter(kCreatePointPairSlotTable);
  const uint32_t table = engine::memory::kEngineAlloc(kTableBytes, kSecondChannel);
  *kSegmentListTable = table;
  if (table == 0) return;
  for (uint32_t i = 0; i < kSegmentListCount; ++i)
    Empty(GuestPtr<SegmentList>{table} + i);
  *kSegmentListsReady = 1;
}
VDK_GUEST_FUNCTION(kCreatePointPairSlotTable, CreatePointPairSlotTable);

void ReleasePointPairSlot(uint32_t index) {
  vdk::guest::Enter(kReleasePointPairSlot);
  const GuestPtr<SegmentList> list = ListAt(index);
  if (list.address() == 0 || list->storage == 0) return;
  engine::memory::kEngineFree(list.Field(&SegmentList::storage).As<be_u32>(), kSecondChannel);
  Empty(list);
}
VDK_GUEST_FUNCTION(kReleasePointPairSlot, ReleasePointPairSlot);

void SetSegmentListIntensity(uint32_t index, float value) {
  vdk::guest::Enter(kSetSegmentListIntensity);
  const GuestPtr<SegmentList> list = ListAt(index);
  if (list.address() == 0) return;
  float level = value;
  if (*image::kZero > value) {
    level = *image::kZero;
  } else if (*image::kOne < value) {
    level = *image::kOne;
  }
  list->intensity = level;
}
VDK_GUEST_FUNCTION(kSetSegmentListIntensity, SetSegmentListIntensity);

void ResizeSegmentList(uint32_t index, uint32_t capacity) {
  vdk::guest::Enter(kResizeSegmentList);
  if (index >= kSegmentListCount) {
    vdk::guest::Trap(vdk::trap::kDebugBreak);
    return;
  }
  // A list of capacity 0 is a broken contract of the caller: reported, and the list accepts none.
  if (capacity == 0) vdk::guest::Trap(vdk::trap::kDebugBreak);
  if (*kSegmentListsReady == 0) CreatePointPairSlotTable();
  const GuestPtr<SegmentList> list = ListAt(index);
  if (list.address() == 0) return;
  if (list->storage != 0) ReleasePointPairSlot(index);
  const uint64_t bytes = uint64_t{capacity} * sizeof(Segment);
  const uint32_t storage =
      bytes <= kSegmentStorageLimit
          ? engine::memory::kEngineAlloc(static_cast<uint32_t>(bytes), kSecondChannel)
          : 0;
  list->storage = storage;
  // Without storage the list holds nothing, whatever was asked.
  list->capacity = storage != 0 ? capacity : 0;
  list->count = 0;
  vdk::guest::At<be_u32>(list.Field(&SegmentList::intensity).address()) =
      vdk::guest::At<be_u32>(image::kOne.address());
}
VDK_GUEST_FUNCTION(kResizeSegmentList, ResizeSegmentList);

void AddSegment(uint32_t index, uint32_t a, uint32_t b) {
  vdk::guest::Enter(kAddSegment);
  const GuestPtr<SegmentList> list = ListAt(index);
  if (list.address() == 0) return;
  const uint32_t count = list->count;
  if (!(count < list->capacity) || list->storage == 0) return;
  const GuestPtr<Segment> segment = GuestPtr<Segment>{list->storage} + count;
  const uint32_t one = vdk::guest::At<be_u32>(image::kOne.address());
  segment->a = vdk::guest::At<Vector3>(a);
  vdk::guest::At<be_u32>(segment.Field(&Segment::a_w).address()) = one;
  segment->b = vdk::guest::At<Vector3>(b);
  vdk::guest::At<be_u32>(segment.Field(&Segment::b_w).address()) = one;
  list->count = count + 1;
}
VDK_GUEST_FUNCTION(kAddSegment, AddSegment);

void ResetSegmentLists() {
  vdk::guest::Enter(kResetSegmentLists);
  if (*kSegmentListTable != 0) {
    for (uint32_t i = 0; i < kSegmentListCount; ++i)
      ReleasePointPairSlot(i);
    engine::memory::kEngineFree(kSegmentListTable, kSecondChannel);
  }
  *kSegmentListTable = 0;
  *kEffectLayerEnabled = 0;
  vdk::guest::At<be_u32>(kSegmentListsReady.address()) = 0;
}
VDK_GUEST_FUNCTION(kResetSegmentLists, ResetSegmentLists);

}  // namespace tavo::effects::behaviours
