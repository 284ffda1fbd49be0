// The table registry of the named entry tables the game owns.
#include "script/parser/tables/registry.h"

#include <optional>

#include "script/parser/named/entries.h"
#include "script/parser/named/named_entry_records.h"
#include "script/parser/recovery/errors.h"
#include "script/parser/tables/entry_lists.h"
#include "script/parser/tables/memory_blocks.h"

namespace tavo::script::parser {

namespace {

// The registry slot of a registered table.
std::optional<uint32_t> RegistrySlotOf(vdk::GuestPtr<NamedEntryTable> table) {
  // The optional keeps a match in slot 0 apart from no match, which a bare index could not do. It
  // stays empty when no live slot holds the table's address.
  std::optional<uint32_t> found;
  WalkLiveSlots(kTableRegistry, [&](uint32_t index, uint32_t item) {
    if (item != table.address()) return false;
    found = index;
    return true;
  });
  return found;
}

// What an entry owns: its name copy (freed in the block the caller selected).
void FreeEntryName(uint32_t entry) {
  // The name field is zeroed after the copy is freed, so a second call for the same entry finds 0
  // and frees nothing.
  NamedEntry& record = vdk::guest::At<NamedEntry>(entry);
  if (record.name == 0) return;
  ParserFree(record.name);
  record.name = 0;
}

vdk::GuestPtr<SlotList> EntriesOf(vdk::GuestPtr<NamedEntryTable> table) {
  return table.Field(&NamedEntryTable::entries);
}
vdk::GuestPtr<BucketArray> ValueBucketsOf(vdk::GuestPtr<NamedEntryTable> table) {
  return table.Field(&NamedEntryTable::value_buckets);
}
vdk::GuestPtr<BucketArray> NameBucketsOf(vdk::GuestPtr<NamedEntryTable> table) {
  return table.Field(&NamedEntryTable::name_buckets);
}

}  // namespace

// The answer is 1 or 0 rather than the slot itself, because 0 is a valid slot number. When the
// table is not registered, the word at slot_index is left as it was.
uint32_t FindRegisteredTable(vdk::GuestPtr<NamedEntryTable> table,
                             vdk::GuestPtr<vdk::be_u32> slot_index) {
  vdk::guest::Enter<"FindRegisteredTable">();
  const std::optional<uint32_t> slot = RegistrySlotOf(table);
  if (!slot) return 0;
  if (slot_index) *slot_index = *slot;
  return 1;
}

// The registry stores the table's address, not a copy, so a registered table must stay where it is
// until it is released.
void RegisterNamedEntryTable(vdk::GuestPtr<NamedEntryTable> table) {
  vdk::guest::Enter(kInitNamedEntryTable);
  RunRecoverable([&] {
    // Leaving here keeps the entries of a table already registered; clearing its lists below would
    // lose them without freeing them.
    if (RegistrySlotOf(table)) return;
    // ResetTableRegistry frees the registry's slot array from block 0, so the same block has to be
    // selected before a slot is added.
    SelectMemoryBlock(0);
    const uint32_t i = AddListSlot(kTableRegistry, false);
    const vdk::GuestPtr<ListSlot> slot = SlotAt(kTableRegistry, i);
    slot->item = table.address();
    slot->state = kSlotInUse;
    table->registry_index = i;
    ClearSlotList(EntriesOf(table));
    ClearBucketArray(ValueBucketsOf(table));
    ClearBucketArray(NameBucketsOf(table));
  });
}
VDK_GUEST_FUNCTION(kInitNamedEntryTable, RegisterNamedEntryTable);

// Works for an unregistered table too: only the slot release is skipped, and the lists are still
// released. ResetTableRegistry relies on this.
void ReleaseNamedEntryTable(vdk::GuestPtr<NamedEntryTable> table) {
  vdk::guest::Enter<"ReleaseNamedEntryTable">();
  RunRecoverable([&] {
    if (const std::optional<uint32_t> slot = RegistrySlotOf(table))
      ReleaseSlot(kTableRegistry, *slot);
    // Names belong to the entries, so only this list gets the freeing callback; the two bucket
    // arrays below are released without one.
    ReleaseSlotList(EntriesOf(table), FreeEntryName);
    ReleaseBucketArray(ValueBucketsOf(table));
    ReleaseBucketArray(NameBucketsOf(table));
  });
}

void InitTableRegistry() {
  vdk::guest::Enter<"InitTableRegistry">();
  ClearSlotList(kTableRegistry);
}

void ResetTableRegistry() {
  vdk::guest::Enter<"ResetTableRegistry">();
  SlotList& registry = *kTableRegistry;
  // A plain index loop, since the body changes the state of the slots it visits. Slots whose item
  // is 0 have no table to release and are passed over.
  for (uint32_t i = 0; i < registry.count; ++i) {
    const vdk::GuestPtr<ListSlot> slot = SlotAt(kTableRegistry, i);
    const vdk::GuestPtr<NamedEntryTable> table(slot->item);
    if (!table) continue;
    // Released first, so that the release no longer finds the table registered.
    slot->state = kSlotReleased;
    ReleaseNamedEntryTable(table);
    // ReleaseNamedEntryTable did not find this slot, as it was already marked released, so the
    // slot is given back here.
    ReleaseSlot(kTableRegistry, i);
  }
  if (registry.slots) {
    // Selected again because releasing the tables may have left another block selected. The array
    // goes last, after the loop has stopped reading slots from it.
    SelectMemoryBlock(0);
    ParserFree(registry.slots.get().address());
  }
  ClearSlotList(kTableRegistry);
}

void CompactTableRegistry() {
  vdk::guest::Enter<"CompactTableRegistry">();
  // The renumbering writes each table's registry index (the table's first
  // word).
  CompactSlotList(kTableRegistry);
  // Returning false carries the walk on, so each live table has its own lists compacted after the
  // registry's.
  WalkLiveSlots(kTableRegistry, [](uint32_t, uint32_t table) {
    CompactNamedEntryTable(vdk::GuestPtr<NamedEntryTable>(table));
    return false;
  });
}

// The tables stay registered: the range is applied to their entries and bucket lists, and no
// registry slot is released here.
void ReleaseRegistryBlocks(MemoryBlockId first, MemoryBlockId last) {
  vdk::guest::Enter<"ReleaseRegistryBlocks">();
  WalkLiveSlots(kTableRegistry, [&](uint32_t, uint32_t item) {
    const vdk::GuestPtr<NamedEntryTable> table(item);
    ReleaseSlotListBlocks(EntriesOf(table), first, last, FreeEntryName);
    for (uint32_t b = 0; b < kBucketCount; ++b)
      ReleaseSlotListBlocks(BucketAt(ValueBucketsOf(table), b), first, last);
    for (uint32_t b = 0; b < kBucketCount; ++b)
      ReleaseSlotListBlocks(BucketAt(NameBucketsOf(table), b), first, last);
    return false;
  });
}

}  // namespace tavo::script::parser
