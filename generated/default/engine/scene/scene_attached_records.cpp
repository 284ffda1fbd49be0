// Visits of the records scripts attach to scene nodes (the script built-ins' path slot table):
// the drawing walks ask whether a node has active records and have them drawn.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/scene/scene_attached_api.h"
#include "script/builtins/paths/slot_records.h"

namespace tavo::engine::scene {

namespace {

// The attached-record drawing pass of the drawing walks.
inline constexpr Entry<0x822F7FB0, void(uint32_t context, uint32_t record, uint32_t key)>
    kDrawAttachedRecord;

}  // namespace

// The record count is the script built-ins' word: it is read as at most the table's capacity.
uint8_t ForEachAttachedRecord(uint32_t context, uint32_t key, uint32_t mask, uint32_t callback) {
  vdk::guest::Enter(kForEachAttachedRecord);
  namespace paths = script::builtins;
  const uint32_t stated = *paths::kPathSlotCount;
  const uint32_t count = stated < paths::kPathSlotCapacity ? stated : paths::kPathSlotCapacity;
  uint8_t answered = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const vdk::GuestPtr<paths::PathSlot> record = paths::kPathSlotTable + static_cast<int32_t>(i);
    if (record->owner != key || record->point_count == 0) continue;
    if ((record->mask & 1u) != 0 && (mask & kAttachedSpecialWalkBit) == 0) continue;
    const uint8_t taken = vdk::guest::Call<uint8_t(uint32_t, uint32_t, uint32_t)>(
        callback, record.address(), context, key);
    if (taken != 0) answered = 1;
  }
  return answered;
}
VDK_GUEST_FUNCTION(kForEachAttachedRecord, ForEachAttachedRecord);

uint8_t DrawAttachedRecordCallback(uint32_t record, uint32_t context, uint32_t key) {
  vdk::guest::Enter(kDrawAttachedRecordCallback);
  kDrawAttachedRecord(context, record, key);
  return 1;
}
VDK_GUEST_FUNCTION(kDrawAttachedRecordCallback, DrawAttachedRecordCallback);

uint8_t AcceptAttachedRecord() {
  vdk::guest::Enter(kAcceptAttachedRecord);
  return 1;
}
VDK_GUEST_FUNCTION(kAcceptAttachedRecord, AcceptAttachedRecord);

uint8_t DrawNodeAttachedRecords(uint32_t context, uint32_t node, uint32_t mask) {
  vdk::guest::Enter(kDrawNodeAttachedRecords);
  return kForEachAttachedRecord(context, node, mask, kDrawAttachedRecordCallback.kAddress) == 1
             ? 1
             : 0;
}
VDK_GUEST_FUNCTION(kDrawNodeAttachedRecords, DrawNodeAttachedRecords);

uint8_t HasActiveAttachedRecord(uint32_t context, uint32_t node, uint32_t mask) {
  vdk::guest::Enter(kHasActiveAttachedRecord);
  return kForEachAttachedRecord(context, node, mask, kAcceptAttachedRecord.kAddress) == 1 ? 1
                                                                                          : 0;
}
VDK_GUEST_FUNCTION(kHasActiveAttachedRecord, HasActiveAttachedRecord);

}  // namespace tavo::engine::scene
