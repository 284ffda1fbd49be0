// What the zone files share: the slot record of a node's object and its per-kind fields.
#pragma once

#include <cstdint>

#include "engine/objects/objects_records.h"
#include "engine/objects/objects_zones_api.h"

namespace tavo::engine::objects::zones {

inline constexpr uint32_t kKindCount = 4;

// The slot record (kind 5) of the node's object, null without a node, object or record.
vdk::GuestPtr<SlotRecord> SlotRecordOf(uint32_t node);
// The kind's value list, index chain record and state word cell; null for kind 4 and above or
// without a slot record.
IndexedListPtr ValueList(uint8_t kind, uint32_t node);
vdk::GuestPtr<IndexChain> ChainOf(uint32_t kind, uint32_t node);
vdk::GuestPtr<vdk::be_u32> StateWord(uint8_t kind, uint32_t node);

// The value of the item at the position, 0 when the list does not hold it.
uint32_t ItemValueAt(IndexedListPtr list, uint32_t position);

uint8_t GetSlotState(uint8_t kind, uint32_t node, int16_t slot);
uint8_t HasNoSlotStates(uint8_t kind, uint32_t node);
int32_t GetSlotListCount(uint8_t kind, uint32_t node);
uint32_t GetListItemValue(uint8_t kind, uint16_t position, uint32_t node);
uint32_t GetChannelEntryValue(uint32_t node, uint32_t kind, uint8_t slot);

// Calls visit(zone) for each active zone of the kind in slot order (the active-zone walk) until
// it returns true; returns whether one did. Defined below.

}  // namespace tavo::engine::objects::zones

namespace tavo::engine::objects::zones {

template <typename Visit>
bool ForEachActiveZone(uint8_t kind, uint32_t node, Visit&& visit) {
  const vdk::GuestPtr<IndexChain> chain = ChainOf(kind, node);
  using ElementPtr = vdk::GuestPtr<IndexChainElement>;
  if (HasNoSlotStates(kind, node) == 1) {
    ElementPtr e(chain ? static_cast<uint32_t>(chain->first) : 0);
    for (uint32_t k = 0; e && k < kMaxZoneListWalk; ++k) {
      const uint32_t zone = GetListItemValue(kind, e->index, node);
      if (zone != 0 && visit(zone)) return true;
      if (e->next == e.address()) break;  // an element linked to itself ends the chain
      e = ElementPtr(e->next);
    }
    return false;
  }
  ElementPtr current(chain ? static_cast<uint32_t>(chain->first) : 0);
  uint32_t current_index = current ? static_cast<uint32_t>(current->index) : 0xFFFF;
  for (uint32_t s = 0; s < kMaxZoneListWalk; ++s) {
    const int32_t count = GetSlotListCount(kind, node);  // read again on every pass
    if (static_cast<int32_t>(s) >= count) break;
    const uint8_t state = GetSlotState(kind, node, static_cast<int16_t>(s));
    if (state == 1 || (state == 0 && s == current_index)) {
      const uint32_t zone = GetListItemValue(kind, static_cast<uint16_t>(s), node);
      if (zone != 0 && visit(zone)) return true;
    }
    if (current && current_index < s + 1) {
      current = current->next == current.address() ? ElementPtr() : ElementPtr(current->next);
      current_index = current ? static_cast<uint32_t>(current->index) : 0xFFFF;
    }
  }
  return false;
}

}  // namespace tavo::engine::objects::zones
