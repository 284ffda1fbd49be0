// The section entry table: entries owned by a slot list and found through fifty buckets of nodes
// hashed by the section's full name.
#include "script/parser/sections/entry_table.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "script/parser/recovery/errors.h"
#include "script/parser/sections/section_records.h"
#include "script/parser/tables/entry_lists.h"
#include "script/parser/tables/listed_items.h"
#include "script/parser/tables/memory_blocks.h"
#include "script/parser/tables/text_match.h"

namespace tavo::script::parser {
namespace {

using vdk::GuestPtr;

// The bucket's slot list, with the number reduced to the table's range: with fifty buckets, 53
// picks bucket 3. Callers may therefore pass a hash or a stored bucket number.
GuestPtr<SlotList> EntryBucket(uint32_t bucket) {
  return kSectionEntryBuckets.Field(&BucketArray::buckets).As<SlotList>() +
         static_cast<int32_t>(bucket % kBucketCount);
}

uint32_t FullNameOf(GuestPtr<SectionEntry> entry) {
  return entry.Field(&SectionEntry::full_name).address();
}

// Copies a zero-terminated text into a field of size bytes, cut to fit and always terminated.
void CopyText(uint32_t destination, uint32_t source, uint32_t size) {
  // One byte is kept back for the terminator: a field of 8 bytes takes at most 7 characters, and
  // the zero then goes to index 7.
  const uint32_t length = vdk::crt::Strnlen(source, size - 1);
  vdk::crt::Memcpy(destination, source, length);
  vdk::guest::At<vdk::be_u8>(destination + length) = 0;
}

}  // namespace

void InitSectionEntryTable() {
  vdk::guest::Enter<"InitSectionEntryTable">();
  ClearSlotList(kSectionEntryList);
  ClearBucketArray(kSectionEntryBuckets);
}

// Entry links are left alone: the script file group, which owns the section records, is reset
// before this table.
void ResetSectionEntryTable() {
  vdk::guest::Enter<"ResetSectionEntryTable">();
  // The list owns the entries while the buckets own the nodes that point to them, so both have to
  // be released.
  ReleaseSlotList(kSectionEntryList);
  ReleaseBucketArray(kSectionEntryBuckets);
}

void CompactSectionEntryTable() {
  vdk::guest::Enter<"CompactSectionEntryTable">();
  CompactSlotList(kSectionEntryList);
  // The two offsets show where an entry keeps its bucket and node index. These must still match
  // after nodes have moved, because DeleteSectionEntry uses them to reach the node without a
  // search.
  CompactBucketsKeepingNodeIndices(
      kSectionEntryBuckets, kSectionEntryList,
      {offsetof(SectionEntry, bucket), offsetof(SectionEntry, node_index)});
}

void ReleaseSectionEntryBlocks(MemoryBlockId first, MemoryBlockId last) {
  vdk::guest::Enter<"ReleaseSectionEntryBlocks">();
  const GuestPtr<SlotList> list = kSectionEntryList;
  WalkLiveSlots(list, [&](uint32_t index, uint32_t item) {
    const MemoryBlockId block = ItemBlock(item);
    // Both ends belong to the range: first 3 and last 5 release blocks 3, 4 and 5. Returning false
    // lets the walk go on to the next entry.
    if (block < first || block > last) return false;
    SlotAt(list, index)->state = kSlotReleased;
    // Unlinking reads the name stored in the entry, so it has to come before the memory is given
    // back.
    UnlinkSectionEntry(GuestPtr<SectionEntry>(item));
    // An entry is freed singly only when its block is not set up; otherwise its slot is released
    // and the memory is left to the block.
    if (!IsMemoryBlockSetUp(block)) {
      SelectMemoryBlock(block);
      ParserFree(item);
    }
    ReleaseSlot(list, index);
    return false;
  });
  // The nodes sit in slot lists of their own, which the walk above does not touch, so each bucket
  // is released for the same range of blocks.
  for (uint32_t b = 0; b < kBucketCount; ++b)
    ReleaseSlotListBlocks(EntryBucket(b), first, last);
}

// The entry is taken out again when its node cannot be made, so that a failed allocation leaves
// the table consistent.
GuestPtr<SectionEntry> CreateSectionEntry(GuestPtr<ParseLevel> level, uint32_t bucket) {
  vdk::guest::Enter<"CreateSectionEntry">();
  const GuestPtr<SlotList> list = kSectionEntryList;
  const GuestPtr<SectionEntry> entry(AddListedItem(list, sizeof(SectionEntry)));
  const uint32_t index = entry->item.slot_index;
  // The node is made before any field is filled, so a failure has only the bare entry to take
  // back. The returned index is stored in the entry below.
  const uint32_t node_index =
      AddNodeOrTakeBack(kSectionEntryBuckets, bucket % kBucketCount, list, index, entry.address());
  const GuestPtr<LineParts> line = level.Field(&ParseLevel::line);
  CopyText(FullNameOf(entry), line.Field(&LineParts::section_name).address(), kSectionNameSize);
  CopyText(entry.Field(&SectionEntry::type_text).address(), line.Field(&LineParts::word).address(),
           kLineWordSize);
  CopyText(entry.Field(&SectionEntry::qualifier).address(),
           line.Field(&LineParts::qualifier).address(), kLineQualifierSize);
  // The header and the arguments are copied at their full size, not as zero-ended texts, so bytes
  // after a zero are kept too.
  vdk::crt::Memcpy(entry.Field(&SectionEntry::header_field).address(),
                   line.Field(&LineParts::header).address(), kLineHeaderSize);
  vdk::crt::Memcpy(entry.Field(&SectionEntry::arguments).address(),
                   line.Field(&LineParts::arguments).address(), kLineArgumentsSize);
  for (uint32_t v = 0; v < kSectionEntryValueCount; ++v)
    entry->values[v] = 0.0;
  entry->line = level->line_number;
  // Stored in reduced form, so it names the same bucket that received the node.
  entry->bucket = bucket % kBucketCount;
  entry->node_index = node_index;
  return entry;
}

GuestPtr<SectionEntry> FindSectionEntry(uint32_t name, uint32_t line, uint32_t bucket) {
  vdk::guest::Enter<"FindSectionEntry">();
  GuestPtr<SectionEntry> found;
  WalkLiveSlots(EntryBucket(bucket), [&](uint32_t, uint32_t node) {
    const GuestPtr<SectionEntry> entry(GuestPtr<BucketNode>(node)->entry);
    if (line != 0 && entry->line != line) return false;
    if (!NamesEqualIgnoringCase(FullNameOf(entry), name)) return false;
    found = entry;
    return true;
  });
  return found;
}

// Records of one full name hash alike, so only the bucket of the entry's name is visited in each
// file.
void UnlinkSectionEntry(GuestPtr<SectionEntry> entry) {
  vdk::guest::Enter<"UnlinkSectionEntry">();
  const uint32_t name = FullNameOf(entry);
  const uint32_t bucket = HashEntryName(name);
  WalkLiveSlots(kScriptFileList, [&](uint32_t, uint32_t item) {
    const GuestPtr<ScriptFile> file(item);
    const GuestPtr<SlotList> records =
        file.Field(&ScriptFile::section_buckets).Field(&BucketArray::buckets).As<SlotList>() +
        static_cast<int32_t>(bucket);
    WalkLiveSlots(records, [&](uint32_t, uint32_t node) {
      const GuestPtr<SectionRecord> record(GuestPtr<BucketNode>(node)->entry);
      const uint32_t record_name = record->full_name;
      // Records without a name are passed over. The match goes by name alone, ignoring case, and
      // the walk does not stop at the first hit, so all matching records in the bucket lose their
      // link and none keeps the address of an entry about to be freed.
      if (record_name != 0 && NamesEqualIgnoringCase(record_name, name)) record->entry_link = 0;
      return false;
    });
    return false;
  });
}

void DeleteSectionEntry(GuestPtr<SectionEntry> entry) {
  vdk::guest::Enter<"DeleteSectionEntry">();
  // The links are cleared while the entry's name can still be read; the entry itself is freed
  // last, since its bucket, node index and slot index are all read from it.
  UnlinkSectionEntry(entry);
  const GuestPtr<SlotList> bucket = EntryBucket(entry->bucket);
  const uint32_t node_index = entry->node_index;
  // An index at or beyond the bucket's count has no node to free, and SlotAt is not asked for it.
  if (node_index < bucket->count) {
    FreeListedItem(bucket, node_index, SlotAt(bucket, node_index)->item);
  }
  FreeListedItem(kSectionEntryList, entry->item.slot_index, entry.address());
}

GuestPtr<SectionEntry> LookupSectionEntry(uint32_t name, uint32_t line) {
  vdk::guest::Enter<"LookupSectionEntry">();
  // The bucket is worked out from the name here, so a caller needs only the name and the line. An
  // error during the search gives a null entry.
  return RunRecoverable(GuestPtr<SectionEntry>(),
                        [&] { return FindSectionEntry(name, line, HashEntryName(name)); });
}

void DeleteSectionEntries(uint32_t pattern, uint8_t mode) {
  vdk::guest::Enter<"DeleteSectionEntries">();
  RunRecoverable([&] {
    WalkLiveSlots(kSectionEntryList, [&](uint32_t, uint32_t item) {
      const GuestPtr<SectionEntry> entry(item);
      // Each entry the pattern and mode select is removed together with its node and its record
      // links. Returning false keeps the walk going, so one call can delete several entries.
      if (NameMatchSelects(FullNameOf(entry), pattern, mode)) DeleteSectionEntry(entry);
      return false;
    });
  });
}

}  // namespace tavo::script::parser
