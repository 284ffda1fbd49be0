// The script entries of an instance: one per entry record, found by name through the script's
// name index.
#include <vdk/guest/guest.h>
#include <vdkruntime/log_once.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/script/instance/entry_table_api.h"
#include "sound/script/compiled_script/script_header_api.h"
#include "sound/script/compiled_script/sound_script_api.h"

namespace tavo::sound::script {
namespace {

using vdk::GuestPtr;
using vdk::guest::At;
namespace fw = framework;

// Turns the entry records of a script's data block into an array of ScriptEntry objects and finds
// them by name through the tree in the script's header. The tree yields a record index, which is
// also the index into the array, so both must keep record order. A table is constructed, built
// once, searched or listed, and then destructed. The entries point into the data block instead of
// copying from it, so the block and its header must outlive the table. Counts taken from the
// script are cut to what fits before they are used as array bounds.
constexpr fw::SoundTreeDescriptor kNameIndex{fw::SoundTreeKeyKind::kName, 24};

// Fills the method tables in guest memory that entries and entry tables point to. It runs on each
// table construction and writes the same values again, so it must have run before a slot of an
// entry is called.
void WriteEntryTables() {
  const uint32_t entry[kScriptEntrySlots] = {
      kScriptEntryRunLocked.kAddress, kScriptEntryHold.kAddress, kScriptEntryRelease.kAddress,
      kScriptEntryBaseDelete.kAddress, kScriptEntryGetHost.kAddress};
  const uint32_t base[kScriptEntrySlots] = {
      kScriptEntryBaseNoOp.kAddress, kScriptEntryBaseNoOp.kAddress, kScriptEntryBaseNoOp.kAddress,
      kScriptEntryBaseDelete.kAddress, kScriptEntryGetHost.kAddress};
  for (uint32_t i = 0; i < kScriptEntrySlots; ++i) {
    At<vdk::be_u32>(kScriptEntryTableOfEntry + 4 * i) = entry[i];
    At<vdk::be_u32>(kScriptEntryBaseTable + 4 * i) = base[i];
  }
  At<vdk::be_u32>(kScriptEntryTableTable) = kFindScriptEntryByName.kAddress;
  At<vdk::be_u32>(kScriptEntryTableTable + 4) = kAppendScriptEntriesToList.kAddress;
}

GuestPtr<SoundScriptHeader> TableHeader(GuestPtr<ScriptEntryTable> table) {
  return GuestPtr<SoundScriptHeader>(table->header);
}

// Entry records that lie inside section 4 of the script's data block.
uint32_t FittingRecords(GuestPtr<SoundScriptHeader> header) {
  const uint32_t data_size = ScriptOfHeader(header.address())->data_size;
  // The section is checked against the data block before its size is used; a section reaching
  // outside counts as no records at all. The division below rounds down, so a partial record at
  // the end is not counted.
  if (!ScriptSectionInside(header, kSectionEntries, data_size)) return 0;
  return header->sections[kSectionEntries].size / sizeof(ScriptEntryRecord);
}

GuestPtr<ScriptEntry> EntryAt(GuestPtr<ScriptEntryTable> table, uint32_t index) {
  return GuestPtr<ScriptEntry>(table->entries + sizeof(ScriptEntry) * index);
}

// Entries the table walks: those built, as far as the name index counts.
uint32_t WalkedEntries(GuestPtr<ScriptEntryTable> table) {
  if (table->header == 0) return 0;
  const uint32_t named = TableHeader(table)->name_index.count;
  const uint32_t built = ScriptEntryCount(table);
  // The smaller count keeps the walk inside the array: 5 names with 3 entries built walks 3.
  return named < built ? named : built;
}

}  // namespace

// With entries and header both 0, lookups and counts answer 0 until BuildScriptEntries has run.
void ScriptEntryTableConstruct(GuestPtr<ScriptEntryTable> table) {
  vdk::guest::Enter<"ScriptEntryTableConstruct">();
  WriteEntryTables();
  table->table = kScriptEntryTableTable;
  table->entries = 0;
  table->header = 0;
}

// The array's length is not stored. It is worked out again from the header with the same limits
// that BuildScriptEntries applied, so changing the header or section sizes after building would
// make this disagree with the array.
uint32_t ScriptEntryCount(GuestPtr<ScriptEntryTable> table) {
  if (table->entries == 0 || table->header == 0) return 0;
  const GuestPtr<SoundScriptHeader> header = TableHeader(table);
  const uint32_t fitting = FittingRecords(header);
  const uint32_t count = header->entry_count;
  return count < fitting ? count : fitting;
}

// The result is 1 on every path, including a failed allocation, so it says nothing about success;
// ScriptEntryCount tells whether entries exist. Build a table only once, because the array address
// is overwritten without freeing an earlier array.
uint32_t BuildScriptEntries(GuestPtr<ScriptEntryTable> table, GuestPtr<SoundScriptHeader> header,
                            uint32_t data, uint32_t instance) {
  vdk::guest::Enter<"BuildScriptEntries">();
  // Recorded before the early returns, so a table without entries still has its header; lookups
  // then reach the name index but end in 0.
  table->header = header.address();
  if (!ScriptSectionPresent(header, kSectionEntries) || header->entry_count == 0) return 1;
  // Records past the end of section 4 (or of the data block) get no entry.
  uint32_t count = header->entry_count;
  const uint32_t fitting = FittingRecords(header);
  // With 10 records declared and 8 fitting, 8 entries are built and the last two records are
  // ignored.
  if (count > fitting) {
    VDK_LOG_WARN_ONCE(fw::SoundLog(),
                      "SoundScript: {} entry records declared, {} fit in their section", count,
                      fitting);
    count = fitting;
  }
  // The cut may have left nothing, and this avoids asking for an array of zero bytes.
  if (count == 0) return 1;
  const uint32_t entries = fw::kSoundAlloc(sizeof(ScriptEntry) * count);
  if (entries == 0) {
    fw::ReportSoundAllocFailure("BuildScriptEntries", sizeof(ScriptEntry) * count);
    return 1;
  }
  table->entries = entries;
  // Section offsets count from the start of the data block, while a record's name offset counts
  // from the start of the string pool.
  const uint32_t records = data + header->sections[kSectionEntries].offset;
  const uint32_t pool = data + header->sections[kSectionStringPool].offset;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t record = records + sizeof(ScriptEntryRecord) * i;
    ScriptEntryConstruct(EntryAt(table, i), record, instance,
                         pool + At<ScriptEntryRecord>(record).name_offset);
  }
  return 1;
}

uint32_t FindScriptEntryByName(uint32_t table_address, uint32_t name) {
  vdk::guest::Enter(kFindScriptEntryByName);
  const GuestPtr<ScriptEntryTable> table(table_address);
  if (table->header == 0) return 0;
  const GuestPtr<fw::SoundTree> index = TableHeader(table).Field(&SoundScriptHeader::name_index);
  // The tree takes the address of a key, and the key is itself a text address, so the name needs a
  // guest word to live in.
  vdk::guest::StackLocal<vdk::be_u32> key;
  *key = name;
  const uint32_t node = fw::SoundTreeFind(index, kNameIndex, key.address());
  if (node == fw::SoundTreeEnd(index)) return 0;
  // The element holds the name word first and the record index after it.
  const uint32_t found = At<vdk::be_u32>(fw::SoundTreeElement(node) + 4);
  // The index comes from the script, so it is checked against the entries built: with 8 entries,
  // index 9 finds nothing.
  return found < ScriptEntryCount(table) ? EntryAt(table, found).address() : 0;
}
VDK_GUEST_FUNCTION(kFindScriptEntryByName, FindScriptEntryByName);

void AppendScriptEntriesToList(uint32_t table_address, uint32_t list_address) {
  vdk::guest::Enter(kAppendScriptEntriesToList);
  const GuestPtr<ScriptEntryTable> table(table_address);
  const GuestPtr<ScriptEntryList> list(list_address);
  const uint32_t head = list->head;
  if (head == 0) return;
  const uint32_t count = WalkedEntries(table);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t node = fw::kSoundAlloc(sizeof(ScriptEntryListNode));
    if (node == 0) {
      // Nodes linked so far stay in the list, and its count already includes them.
      fw::ReportSoundAllocFailure("AppendScriptEntriesToList", sizeof(ScriptEntryListNode));
      return;
    }
    auto& head_node = At<ScriptEntryListNode>(head);
    // New nodes go in just before the head, which is the tail of the circle, so record order is
    // kept. In an empty list the head is its own previous node, and the same steps then set both
    // of its links. The old tail must be read before the head's link is changed.
    const uint32_t last = head_node.previous;
    auto& fresh = At<ScriptEntryListNode>(node);
    fresh.next = head;
    fresh.previous = last;
    fresh.entry = EntryAt(table, i).address();
    At<ScriptEntryListNode>(last).next = node;
    head_node.previous = node;
    list->count = list->count + 1;
  }
}
VDK_GUEST_FUNCTION(kAppendScriptEntriesToList, AppendScriptEntriesToList);

void ScriptEntryTableDestruct(GuestPtr<ScriptEntryTable> table) {
  vdk::guest::Enter<"ScriptEntryTableDestruct">();
  table->table = kScriptEntryTableTable;
  // Taken while the array address is still set, since the count is 0 without it.
  const uint32_t count = WalkedEntries(table);
  // Flags 0 destroys each entry without freeing it; the entries share one allocation, which is
  // freed once below.
  for (uint32_t i = 0; i < count; ++i)
    kScriptEntryDeleteSlot(EntryAt(table, i).address(), 0);
  if (table->entries != 0) fw::kSoundFree(table->entries);
  // Makes the count 0, so a second destruct neither walks nor frees the array again.
  table->entries = 0;
}

void ScriptEntryTableBaseDestruct(GuestPtr<ScriptEntryTable> table) {
  vdk::guest::Enter<"ScriptEntryTableBaseDestruct">();
  table->table = kScriptEntryTableTable;
}

void ScriptEntryBaseConstruct(GuestPtr<ScriptEntry> entry, uint32_t host) {
  vdk::guest::Enter<"ScriptEntryBaseConstruct">();
  entry->table = kScriptEntryBaseTable;
  entry->host = host;
}

void ScriptEntryConstruct(GuestPtr<ScriptEntry> entry, uint32_t record, uint32_t host,
                          uint32_t name) {
  vdk::guest::Enter<"ScriptEntryConstruct">();
  ScriptEntryBaseConstruct(entry, host);
  // Replaces the base table set just before, which turns slots 0 to 2 from empty operations into
  // run, hold and release.
  entry->table = kScriptEntryTableOfEntry;
  entry->record = record;
  entry->name = name;
}

void ScriptEntryBaseDestruct(GuestPtr<ScriptEntry> entry) {
  vdk::guest::Enter<"ScriptEntryBaseDestruct">();
  entry->table = kScriptEntryBaseTable;
}

// Bit 0 of the flags asks for the memory to be freed as well, which suits only an entry with its
// own allocation. The returned address is then just a number and must not be read through.
uint32_t ScriptEntryBaseDelete(uint32_t entry, uint32_t flags) {
  vdk::guest::Enter(kScriptEntryBaseDelete);
  ScriptEntryBaseDestruct(GuestPtr<ScriptEntry>(entry));
  if ((flags & 1) != 0) fw::kSoundFree(entry);
  return entry;
}
VDK_GUEST_FUNCTION(kScriptEntryBaseDelete, ScriptEntryBaseDelete);

void ScriptEntryGetHost(uint32_t place, uint32_t entry) {
  vdk::guest::Enter(kScriptEntryGetHost);
  At<vdk::be_u32>(place) = At<ScriptEntry>(entry).host;
}
VDK_GUEST_FUNCTION(kScriptEntryGetHost, ScriptEntryGetHost);

void ScriptEntryBaseNoOp(uint32_t entry) {
  vdk::guest::Enter(kScriptEntryBaseNoOp);
  (void)entry;
}
VDK_GUEST_FUNCTION(kScriptEntryBaseNoOp, ScriptEntryBaseNoOp);

}  // namespace tavo::sound::script
