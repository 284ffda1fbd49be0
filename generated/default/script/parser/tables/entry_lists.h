// Slot lists and bucket arrays, the building blocks of every parser table; the two hashes; the
// walks that visit, release and compact a list; and the accessors of four-word entry records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "script/parser/parser_records.h"
#include "script/parser/tables/memory_blocks.h"

namespace tavo::script::parser {

// ---- Lists ---------------------------------------------------------------------------------

// A new slot at the top of the list (the array grows by 100 slots in block 0 when full; with
// clear the new slots are zeroed). A failed growth leaves the list as it was and raises.
uint32_t AddListSlot(vdk::GuestPtr<SlotList> list, bool clear);
void ClearSlotList(vdk::GuestPtr<SlotList> list);  // frees nothing
void ClearBucketArray(vdk::GuestPtr<BucketArray> array);
// The release walk on each bucket, in order (nodes own nothing).
void ReleaseBucketArray(vdk::GuestPtr<BucketArray> array);

// 0..49: the name's bytes (signed, A to Z lowered) folded by h = h * 33 + c.
uint32_t HashEntryName(uint32_t text);
// 0..49: (value >> 4) mod 50.
uint32_t HashEntryValue(uint32_t value);

// A node for entry in bucket b (the node in the record block); its slot index goes to *out. A
// bucket number past the array raises kBadBucketNumber.
vdk::GuestPtr<BucketNode> AddBucketNode(uint32_t b, vdk::GuestPtr<BucketArray> array,
                                        uint32_t entry, vdk::GuestPtr<vdk::be_u32> out);

// The slot of a list (no check of the index: callers pass one below the capacity).
inline vdk::GuestPtr<ListSlot> SlotAt(vdk::GuestPtr<SlotList> list, uint32_t index) {
  return list->slots.get() + static_cast<int32_t>(index);
}
// Bucket b of an array (no check of b: callers pass one below kBucketCount).
inline vdk::GuestPtr<SlotList> BucketAt(vdk::GuestPtr<BucketArray> array, uint32_t b) {
  return vdk::GuestPtr<SlotList>(array.address() + offsetof(BucketArray, buckets)) +
         static_cast<int32_t>(b);
}
// An item's recorded block (the ListItem byte at +4).
inline MemoryBlockId ItemBlock(uint32_t item) {
  return vdk::GuestPtr<ListItem>(item)->block;
}
// Releases slot index: state released, no item, and the count lowered when it was the top slot.
inline void ReleaseSlot(vdk::GuestPtr<SlotList> list, uint32_t index) {
  const vdk::GuestPtr<ListSlot> slot = SlotAt(list, index);
  slot->state = kSlotReleased;
  slot->item = 0;
  if (index + 1 == list->count) list->count = index;
}

// The live walk: visit(index, item) for every slot from 0 that is not released, stopping at the
// count (read again after each slot) or at the first slot that is neither released nor holds an
// item. visit may release the slot it is given; it returns true to stop the walk.
template <typename Visit>
void WalkLiveSlots(vdk::GuestPtr<SlotList> list, Visit&& visit) {
  for (uint32_t i = 0; i < list->count; ++i) {
    const vdk::GuestPtr<ListSlot> slot = SlotAt(list, i);
    if (slot->state == kSlotReleased) continue;
    const uint32_t item = slot->item;
    if (item == 0) return;
    if (visit(i, item)) return;
  }
}

// The release walk: every item is freed in its recorded block after free_owned(item) has freed
// what it owns, then the slot array; the list ends empty. A walk over the whole capacity (the
// level stack's records live above the count) passes whole_capacity.
template <typename FreeOwned>
void ReleaseSlotList(vdk::GuestPtr<SlotList> list, FreeOwned&& free_owned,
                     bool whole_capacity = false) {
  for (uint32_t i = 0; i < (whole_capacity ? list->capacity : list->count); ++i) {
    const vdk::GuestPtr<ListSlot> slot = SlotAt(list, i);
    const uint32_t item = slot->item;
    if (item == 0) continue;
    slot->state = kSlotReleased;
    SelectMemoryBlock(ItemBlock(item));
    free_owned(item);
    SelectMemoryBlock(ItemBlock(item));
    ParserFree(item);
    slot->item = 0;
    if (i + 1 == list->count) list->count = i;
  }
  if (list->slots) {
    SelectMemoryBlock(0);
    ParserFree(list->slots.get().address());
    list->slots = vdk::GuestPtr<ListSlot>();
  }
  list->count = 0;
  list->capacity = 0;
}
// For items that own nothing.
void ReleaseSlotList(vdk::GuestPtr<SlotList> list);

// The per-block release: every live item recorded in a block of first..last loses its slot; an
// item of a block that is set up is forgotten (its memory goes with the pool), any other is freed
// after free_owned(item).
template <typename FreeOwned>
void ReleaseSlotListBlocks(vdk::GuestPtr<SlotList> list, MemoryBlockId first, MemoryBlockId last,
                           FreeOwned&& free_owned) {
  WalkLiveSlots(list, [&](uint32_t index, uint32_t item) {
    const MemoryBlockId block = ItemBlock(item);
    if (block < first || block > last) return false;
    if (!IsMemoryBlockSetUp(block)) {
      SelectMemoryBlock(block);
      free_owned(item);
      SelectMemoryBlock(block);
      ParserFree(item);
    }
    ReleaseSlot(list, index);
    return false;
  });
}
void ReleaseSlotListBlocks(vdk::GuestPtr<SlotList> list, MemoryBlockId first, MemoryBlockId last);

// The compaction: released slots at the top are trimmed, the holes filled from the top (moved(item,
// from, to) tells the owner of each move), the items renumbered, and the slot array cut to the
// count in block 0 (freed when empty). A failed shrink raises with the list consistent.
void CompactSlotList(vdk::GuestPtr<SlotList> list,
                     void (*moved)(uint32_t item, uint32_t from, uint32_t to,
                                   void* owner) = nullptr,
                     void* owner = nullptr);
template <typename Moved>
void CompactSlotList(vdk::GuestPtr<SlotList> list, Moved&& moved) {
  CompactSlotList(
      list,
      [](uint32_t item, uint32_t from, uint32_t to, void* owner) {
        (*static_cast<std::remove_reference_t<Moved>*>(owner))(item, from, to);
      },
      &moved);
}

// ---- Entry records -------------------------------------------------------------------------

inline constexpr vdk::guest::Entry<0x822E2860, uint32_t(vdk::GuestPtr<EntryRecord> record)>
    kGetEntryWord0;
inline constexpr vdk::guest::Entry<0x822E2848, uint32_t(vdk::GuestPtr<EntryRecord> record)>
    kGetEntryWord1;
inline constexpr vdk::guest::Entry<0x822E2850, uint32_t(vdk::GuestPtr<EntryRecord> record)>
    kGetEntryWord2;
inline constexpr vdk::guest::Entry<0x822E2858, uint32_t(vdk::GuestPtr<EntryRecord> record)>
    kGetEntryWord3;
// Kind (the low byte) 0 reads word 1, 1 word 0, 2 word 2, 3 word 3; 4 and above give 0.
inline constexpr vdk::guest::Entry<0x822E2868,
                                   uint32_t(uint32_t kind, vdk::GuestPtr<EntryRecord> record)>
    kGetEntryWordByKind;

uint32_t GetEntryWord0(vdk::GuestPtr<EntryRecord> record);
uint32_t GetEntryWord1(vdk::GuestPtr<EntryRecord> record);
uint32_t GetEntryWord2(vdk::GuestPtr<EntryRecord> record);
uint32_t GetEntryWord3(vdk::GuestPtr<EntryRecord> record);
void SetEntryWord0(vdk::GuestPtr<EntryRecord> record, uint32_t value);
void SetEntryWord1(vdk::GuestPtr<EntryRecord> record, uint32_t value);
void SetEntryWord2(vdk::GuestPtr<EntryRecord> record, uint32_t value);
void SetEntryWord3(vdk::GuestPtr<EntryRecord> record, uint32_t value);
uint32_t GetEntryWordByKind(uint32_t kind, vdk::GuestPtr<EntryRecord> record);
// Kinds 4 and above store nothing.
void SetEntryWordByKind(uint32_t kind, vdk::GuestPtr<EntryRecord> record, uint32_t value);

}  // namespace tavo::script::parser
