// The slot record's value lists, index chains and slot states: items by position, the list kept
// numbered 0 .. n - 1, insertion by index, the two-bit states and the active value of a slot.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/errors.h"
#include "engine/objects/zones/zones_internal.h"
#include "engine/scene/scene_records.h"

namespace tavo::engine::objects {

using zones::kKindCount;
using ItemPtr = vdk::GuestPtr<IndexedListItem>;

namespace zones {

namespace {

// The slot record keeps its per-kind words in the orders 0, 2, 1, 3 (lists, states) and 0, 2,
// 3, 1 (index chains).
constexpr uint32_t kListField[kKindCount] = {0, 2, 1, 3};
// Indexed by kind, this gives the word number, so it is the inverse of the order noted above: word
// 1 holds kind 2, hence kind 2 maps to 1 and kind 1 to 3. The list table is its own inverse.
constexpr uint32_t kChainField[kKindCount] = {0, 3, 1, 2};

}  // namespace

// Goes from the node to its owner object to the slot record. A null at any step gives a null
// record, which the lookups below test before they read.
vdk::GuestPtr<SlotRecord> SlotRecordOf(uint32_t node) {
  if (node == 0) return {};
  const vdk::GuestPtr<GameObject> object(vdk::GuestPtr<scene::SceneNode>(node)->owner);
  if (!object) return {};
  return vdk::GuestPtr<SlotRecord>(object->slot_record);
}

IndexedListPtr ValueList(uint8_t kind, uint32_t node) {
  const vdk::GuestPtr<SlotRecord> record = SlotRecordOf(node);
  // The kind is checked before it indexes the field table, which has kKindCount entries.
  if (kind >= kKindCount || !record) return {};
  return IndexedListPtr(record->entry_lists[kListField[kind]]);
}

// Takes the kind as a full word and does not narrow it, so 0x102 gives null here and not the chain
// of kind 2.
vdk::GuestPtr<IndexChain> ChainOf(uint32_t kind, uint32_t node) {
  const vdk::GuestPtr<SlotRecord> record = SlotRecordOf(node);
  if (kind >= kKindCount || !record) return {};
  return vdk::GuestPtr<IndexChain>(record->selected[kChainField[kind]]);
}

vdk::GuestPtr<vdk::be_u32> StateWord(uint8_t kind, uint32_t node) {
  const vdk::GuestPtr<SlotRecord> record = SlotRecordOf(node);
  if (kind >= kKindCount || !record) return {};
  // Points into the record itself, one 4-byte word per kind: kind 1 uses field 2 and so lies 8
  // bytes into states.
  return vdk::GuestPtr<vdk::be_u32>(record.Field(&SlotRecord::states).address() +
                                    4 * kListField[kind]);
}

// Finds the item by counting links and never looks at its index. Position and slot number agree
// only while the list is numbered 0 .. n - 1, which EnsureListIndices provides. A result of 0
// means either no item or a stored 0.
uint32_t ItemValueAt(IndexedListPtr list, uint32_t position) {
  if (!list) return 0;
  // The list's own count bounds the walk as well as its links.
  const int32_t count = list->count;
  // The sign is tested first, because a negative count would turn into a huge bound in the
  // unsigned comparison.
  if (count <= 0 || position >= static_cast<uint32_t>(count)) return 0;
  ItemPtr item(list->first);
  for (uint32_t k = 0; k < position && item; ++k)
    item = ItemPtr(item->next);
  return item ? static_cast<uint32_t>(item->value) : 0;
}

}  // namespace zones

namespace {

// The allocator call leaves next and value at 0, so only the index is set here.
ItemPtr NewItem(uint16_t index) {
  const ItemPtr item(kNewChannelNode());
  if (item) item->index = index;
  return item;
}

// Links a new item between previous (0: in front) and next; false when the allocator gives none.
bool InsertNew(IndexedListPtr list, ItemPtr previous, ItemPtr next, uint16_t index) {
  // The item is allocated before any link changes, so a failure leaves the list as it was.
  const ItemPtr item = NewItem(index);
  if (!item) return false;
  item->next = next.address();
  if (previous) {
    previous->next = item.address();
  } else {
    list->first = item.address();
  }
  // Without a next item the new one is the tail. In an empty list it becomes both first and last.
  if (!next) list->last = item.address();
  list->count += 1;
  return true;
}

}  // namespace

uint16_t GetItemIndex(uint32_t element) {
  vdk::guest::Enter(kGetItemIndex);
  return vdk::GuestPtr<IndexChainElement>(element)->index;
}
VDK_GUEST_FUNCTION(kGetItemIndex, GetItemIndex);

uint32_t zones::GetListItemValue(uint8_t kind, uint16_t position, uint32_t node) {
  vdk::guest::Enter(kGetListItemValue);
  return ItemValueAt(ValueList(kind, node), position);
}
VDK_GUEST_FUNCTION(kGetListItemValue, zones::GetListItemValue);

int32_t zones::GetSlotListCount(uint8_t kind, uint32_t node) {
  vdk::guest::Enter(kGetSlotListCount);
  const IndexedListPtr list = ValueList(kind, node);
  return list ? static_cast<int32_t>(list->count) : 0;
}
VDK_GUEST_FUNCTION(kGetSlotListCount, zones::GetSlotListCount);

uint32_t NewChannelNode() {
  vdk::guest::Enter(kNewChannelNode);
  const ItemPtr item(memory::kEngineAlloc(sizeof(IndexedListItem), 0));
  if (!item) return 0;
  item->next = 0;
  item->value = 0;
  item->index = 0;
  return item.address();
}
VDK_GUEST_FUNCTION(kNewChannelNode, NewChannelNode);

// Makes the list hold the indices 0 .. n - 1 by adding zero-valued items for the missing ones.
// Returns 0 when the count already was n and 1 when the filling path ran, even if an allocation
// failed on the way. Indices 2, 4 with n = 6: 1 and 0 go in front, 3 into the gap, 5 at the end.
uint32_t EnsureListIndices(uint32_t list_address, uint32_t n_word) {
  vdk::guest::Enter(kEnsureListIndices);
  const IndexedListPtr list(list_address);
  const int32_t n = static_cast<int32_t>(n_word);
  // With the right number of items nothing is added; each is renumbered by its position, so
  // indices 2, 4 with n = 2 become 0, 1.
  if (list->count == n) {
    ItemPtr item(list->first);
    for (uint32_t k = 0; item && k < kMaxZoneListWalk; ++k, item = ItemPtr(item->next))
      if (item->index != k) item->index = static_cast<uint16_t>(k);
    return 0;
  }
  // Indices are 16-bit: no list numbers more items than that.
  const int32_t wanted = n < 0 ? 0 : n > static_cast<int32_t>(kMaxZoneListWalk)
                                         ? static_cast<int32_t>(kMaxZoneListWalk)
                                         : n;
  if (list->count == 0 || !ItemPtr(list->first)) {
    for (int32_t k = 0; k < wanted; ++k)
      if (!InsertNew(list, ItemPtr(list->last), ItemPtr(), static_cast<uint16_t>(k))) break;
  } else {
    // One step budget is shared by the front, gap and tail loops, so it bounds their work
    // together.
    uint32_t steps = 0;
    while (ItemPtr(list->first)->index > 0 && steps++ < kMaxZoneListWalk) {
      const ItemPtr first(list->first);
      // Each new front item is one below the old first, so the loop ends once index 0 is in front.
      if (!InsertNew(list, ItemPtr(), first, static_cast<uint16_t>(first->index - 1))) break;
    }
    ItemPtr item(list->first);
    for (; ItemPtr(item->next) && steps++ < kMaxZoneListWalk; item = ItemPtr(item->next)) {
      const ItemPtr next(item->next);
      // Fills one gap from its lower side; item moves onto each new element, so the next index is
      // again item->index + 1.
      while (item->index + 1 < next->index && steps++ < kMaxZoneListWalk) {
        if (!InsertNew(list, item, next, static_cast<uint16_t>(item->index + 1))) break;
        item = ItemPtr(item->next);
      }
    }
    for (int32_t k = item->index + 1; k < wanted && steps++ < kMaxZoneListWalk; ++k) {
      if (!InsertNew(list, item, ItemPtr(), static_cast<uint16_t>(k))) break;
      item = ItemPtr(item->next);
    }
  }
  // Items are never removed, so indices beyond n - 1 leave too many: 2, 4 with n = 3 fills up to
  // five items and is reported.
  if (list->count > n) PrintObjectError(kErrorChannelListBroken);
  return 1;
}
VDK_GUEST_FUNCTION(kEnsureListIndices, EnsureListIndices);

// Links a caller-supplied item into a list sorted by index; the item itself becomes part of the
// list and is not copied. The three cases are the tail, the front and the middle.
void InsertListItemByIndex(uint32_t list_address, uint32_t item_address) {
  vdk::guest::Enter(kInsertListItemByIndex);
  const IndexedListPtr list(list_address);
  const ItemPtr item(item_address);
  const ItemPtr first(list->first), last(list->last);
  list->count += 1;
  // The comparison with last spares the walk for items that arrive in ascending order.
  if (!first || !last || item->index > last->index) {  // appended
    item->next = 0;
    if (!first) {
      list->first = item.address();
    } else if (last) {
      last->next = item.address();
    }
    list->last = item.address();
    return;
  }
  if (item->index < first->index) {
    item->next = first.address();
    list->first = item.address();
    return;
  }
  ItemPtr previous = first;
  ItemPtr next(first->next);
  // Stops at the first index not below the new one: 5 into 1, 4, 7 lands between 4 and 7. An equal
  // index is not refused; the new item goes ahead of its equal, or right behind it when that is
  // the first item.
  for (uint32_t k = 0; next && next->index < item->index && k < kMaxZoneListWalk; ++k) {
    previous = next;
    next = ItemPtr(next->next);
  }
  item->next = next.address();
  previous->next = item.address();
  // Reached with no next when the new index equals that of a single item, so last must move here
  // too.
  if (!next) list->last = item.address();
}
VDK_GUEST_FUNCTION(kInsertListItemByIndex, InsertListItemByIndex);

// Two bits per slot, lowest slot first: slot 2 of word 0x10 is (0x10 >> 4) & 3 = 1. A node without
// a slot record gives 3, which the readers treat as off, while an unset word or a kind out of
// range gives 0.
uint8_t zones::GetSlotState(uint8_t kind, uint32_t node, int16_t slot) {
  vdk::guest::Enter(kGetSlotState);
  if (!SlotRecordOf(node)) return 3;
  const vdk::GuestPtr<vdk::be_u32> cell = StateWord(kind, node);
  const uint32_t word = cell ? static_cast<uint32_t>(*cell) : 0;
  if (word == 0) return 0;
  const uint32_t s = static_cast<uint16_t>(slot);
  // A 32-bit word holds 16 states, and a shift by 32 or more is undefined. A negative slot becomes
  // a large number through the 16-bit cast and also ends here.
  if (s >= 16) return 0;
  return static_cast<uint8_t>((word >> (2 * s)) & 3);
}
VDK_GUEST_FUNCTION(kGetSlotState, zones::GetSlotState);

// A missing record or a kind out of range counts as "no states", so callers fall back to the index
// chain.
uint8_t zones::HasNoSlotStates(uint8_t kind, uint32_t node) {
  vdk::guest::Enter(kHasNoSlotStates);
  if (!SlotRecordOf(node)) return 1;
  const vdk::GuestPtr<vdk::be_u32> cell = StateWord(kind, node);
  return (!cell || *cell == 0) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kHasNoSlotStates, zones::HasNoSlotStates);

uint32_t GetChannelCurrentRecord(uint32_t kind, uint32_t node) {
  vdk::guest::Enter(kGetChannelCurrentRecord);
  return zones::ChainOf(kind, node).address();
}
VDK_GUEST_FUNCTION(kGetChannelCurrentRecord, GetChannelCurrentRecord);

// The value of a slot if it is active, else 0. State 1 switches the slot on by itself, state 0
// leaves the choice to the index chain, and 2 and 3 switch it off.
uint32_t zones::GetChannelEntryValue(uint32_t node, uint32_t kind, uint8_t slot) {
  vdk::guest::Enter(kGetChannelEntryValue);
  const uint8_t k = static_cast<uint8_t>(kind);
  switch (GetSlotState(k, node, slot)) {
    case 1:
      return ItemValueAt(ValueList(k, node), slot);
    case 0: {
      const vdk::GuestPtr<IndexChain> chain = ChainOf(k, node);
      if (!chain || chain->count <= 0) return 0;
      vdk::GuestPtr<IndexChainElement> e(chain->first);
      const uint32_t count = static_cast<uint32_t>(static_cast<int32_t>(chain->count));
      // Expects ascending indices and stops at the first one not below slot. With chain 1, 4, 6,
      // slot 4 is found, while slot 5 stops at 6 and gives 0.
      for (uint32_t n = 0; e && e->index < slot && n < count && n < kMaxZoneListWalk; ++n)
        e = vdk::GuestPtr<IndexChainElement>(e->next);
      return (e && e->index == slot) ? ItemValueAt(ValueList(k, node), slot) : 0;
    }
    default:
      return 0;
  }
}
VDK_GUEST_FUNCTION(kGetChannelEntryValue, zones::GetChannelEntryValue);

}  // namespace tavo::engine::objects
