// The table of 30 text slots: taken when a text starts, found again by its owner key (the scene
// node of the text's object) while it is shown, given back when the owner lets it go.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_services_api.h"
#include "engine/objects/objects_services_records.h"

namespace tavo::engine::objects {

namespace {

void ClearSlotRecord(uint32_t slot, uint32_t first_word) {
  TextSlotRecord& record = kTextSlotRecords[slot];
  record.words[0] = first_word;
  for (uint32_t k = 1; k < 5; ++k)
    record.words[k] = 0;
}

}  // namespace

void ResetTextSlots() {
  vdk::guest::Enter(kResetTextSlots);
  for (uint32_t slot = 0; slot < kTextSlotCount; ++slot) {
    kTextSlotOwner[slot] = 0;
    kTextSlotFree[slot] = 1;
    ClearSlotRecord(slot, 1);
  }
}
VDK_GUEST_FUNCTION(kResetTextSlots, ResetTextSlots);

uint32_t AllocateTextSlot() {
  vdk::guest::Enter(kAllocateTextSlot);
  for (uint32_t slot = 0; slot < kTextSlotCount; ++slot) {
    if (kTextSlotFree[slot] != 0) {
      kTextSlotFree[slot] = 0;
      return slot;
    }
  }
  return kTextSlotCount;
}
VDK_GUEST_FUNCTION(kAllocateTextSlot, AllocateTextSlot);

uint32_t FindTextSlot(uint32_t owner) {
  vdk::guest::Enter(kFindTextSlot);
  for (uint32_t slot = 0; slot < kTextSlotCount; ++slot)
    if (kTextSlotOwner[slot] == owner) return slot;
  return kTextSlotCount;
}
VDK_GUEST_FUNCTION(kFindTextSlot, FindTextSlot);

void ReleaseTextSlot(uint32_t owner) {
  vdk::guest::Enter(kReleaseTextSlot);
  for (uint32_t slot = 0; slot < kTextSlotCount; ++slot) {
    if (kTextSlotOwner[slot] == owner) {
      kTextSlotOwner[slot] = 0;
      ClearSlotRecord(slot, 0);
      kTextSlotFree[slot] = 1;
      kTextSlotRecords[slot].words[0] = 1;
      return;
    }
  }
}
VDK_GUEST_FUNCTION(kReleaseTextSlot, ReleaseTextSlot);

}  // namespace tavo::engine::objects
