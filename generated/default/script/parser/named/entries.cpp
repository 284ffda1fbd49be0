// Named-entry tables: lookups by name and by value, creating, binding and deleting entries, and
// the table's compaction. An entry, its name copy and its bucket nodes live in the entry's block;
// the slot arrays live in block 0.
#include "script/parser/named/entries.h"

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "script/parser/named/entry_build.h"
#include "script/parser/recovery/errors.h"
#include "script/parser/tables/entry_lists.h"
#include "script/parser/tables/memory_blocks.h"
#include "script/parser/tables/text_match.h"

namespace tavo::script::parser {
namespace {

using vdk::GuestPtr;

// The entry of the first node of the bucket, by the live walk, that matches.
template <typename Matches>
NamedEntryPtr FirstInBucket(GuestPtr<SlotList> bucket, Matches&& matches) {
  // The callback returns true to end the walk, so when several live nodes match, the earliest one
  // wins; found stays null when none does.
  NamedEntryPtr found;
  WalkLiveSlots(bucket, [&](uint32_t, uint32_t node) {
    const NamedEntryPtr entry(GuestPtr<BucketNode>(node)->entry);
    if (!matches(entry)) return false;
    found = entry;
    return true;
  });
  return found;
}

// Compacts each bucket of the array; a node moved down takes its entry's node index with it.
void CompactBuckets(GuestPtr<BucketArray> array, vdk::be_u32 NamedEntry::*node_index) {
  // node_index selects which of the entry's two stored indexes is corrected, so it must belong to
  // the same kind of bucket as the array. A stale index would make a later ReleaseNodeSlot free
  // another entry's node.
  for (uint32_t b = 0; b < kBucketCount; ++b) {
    CompactSlotList(BucketAt(array, b), [&](uint32_t node, uint32_t, uint32_t to) {
      const NamedEntryPtr entry(GuestPtr<BucketNode>(node)->entry);
      (*entry).*node_index = to;
    });
  }
}

}  // namespace

// ---- Shared steps (entry_build.h) ---------------------------------------------------------

void ReleaseNodeSlot(GuestPtr<SlotList> bucket, uint32_t index) {
  // An index past the end of the bucket is ignored, so nothing is freed or released for it.
  if (index >= bucket->count) return;
  const GuestPtr<ListSlot> slot = SlotAt(bucket, index);
  // The slot leaves the in-use state before its node is freed, so it is not marked live while it
  // still refers to freed memory.
  slot->state = kSlotReleased;
  const uint32_t node = slot->item;
  // The node is freed from the block it was allocated in, worked out from the node itself, so
  // callers need not select a block first. A slot without a node is just released.
  if (node != 0) {
    SelectMemoryBlock(ItemBlock(node));
    ParserFree(node);
  }
  ReleaseSlot(bucket, index);
}

NamedEntryPtr LookUpNamedEntry(NamedEntryTablePtr table, uint32_t name) {
  if (!table || name == 0) return NamedEntryPtr();  // no table or no name: nothing found
  // Only one bucket is searched, so HashEntryName has to give names that differ only in case the
  // same bucket; otherwise the comparison below would never see them.
  const GuestPtr<SlotList> bucket =
      BucketAt(table.Field(&NamedEntryTable::name_buckets), HashEntryName(name));
  return FirstInBucket(
      bucket, [&](NamedEntryPtr entry) { return NamesEqualIgnoringCase(entry->name, name); });
}

void LinkValueNode(NamedEntryTablePtr table, NamedEntryPtr entry, uint32_t b) {
  // The entry claims a bucket only once its node is in place. If adding the node fails, Undo and
  // DeleteNamedEntry find kNoValueBucket and do not release a slot through an outdated
  // value_node_index.
  entry->value_bucket = kNoValueBucket;
  AddBucketNode(b, table.Field(&NamedEntryTable::value_buckets), entry.address(),
                entry.Field(&NamedEntry::value_node_index));
  entry->value_bucket = b;
}

void NamedEntryBuild::HoldName(uint32_t name, MemoryBlockId block) {
  // Keeps a name that no entry owns yet, with its block, so that Undo can free it if the build
  // fails before SetName hands it over.
  held_name_ = name;
  held_name_block_ = block;
}

NamedEntryPtr NamedEntryBuild::Allocate() {
  const GuestPtr<SlotList> entries = table_.Field(&NamedEntryTable::entries);
  // The slot array belongs to block 0, so that block is selected before AddListSlot, and the
  // entry's own block only afterwards.
  SelectMemoryBlock(0);
  index_ = AddListSlot(entries, false);
  // From here until LinkName completes, Undo has a slot to give back. If the allocation below
  // fails, entry_ is still null and Undo releases the slot alone.
  slot_added_ = true;
  const GuestPtr<ListSlot> slot = SlotAt(entries, index_);
  slot->item = 0;  // skipped by every walk until the entry is there
  slot->state = kSlotReleased;
  const MemoryBlockId block = GetRecordMemoryBlock();
  SelectMemoryBlock(block);
  entry_ = NamedEntryPtr(ParserAlloc(sizeof(NamedEntry)));
  vdk::crt::Memset(entry_.address(), 0, sizeof(NamedEntry));
  entry_->item.slot_index = index_;
  entry_->item.block = block;
  // The zero fill left 0 here, which is a valid bucket number; without this line Undo would
  // release a node in bucket 0 that this entry never had.
  entry_->value_bucket = kNoValueBucket;
  slot->item = entry_.address();
  slot->state = kSlotInUse;
  return entry_;
}

void NamedEntryBuild::SetName(uint32_t name) {
  entry_->name = name;
  // Ownership passes from the build to the entry. Clearing the held name keeps Undo from freeing
  // the same text twice.
  if (name == held_name_) held_name_ = 0;
}

// Has to be the last step of a build: Undo takes back a value node, the name, the entry and the
// slot, but has no step for a name node. Clearing slot_added_ turns Undo into a no-op for the
// finished entry.
NamedEntryPtr NamedEntryBuild::LinkName(uint32_t b) {
  entry_->name_bucket = b;
  AddBucketNode(b, table_.Field(&NamedEntryTable::name_buckets), entry_.address(),
                entry_.Field(&NamedEntry::name_node_index));
  slot_added_ = false;  // complete: nothing to take back
  return entry_;
}

void NamedEntryBuild::Undo() {
  if (held_name_ != 0) {
    SelectMemoryBlock(held_name_block_);
    ParserFree(held_name_);
    held_name_ = 0;
  }
  if (!slot_added_) return;
  if (entry_) {
    // The value node goes first, since its bucket and index are stored in the entry that is freed
    // below.
    const uint32_t value_bucket = entry_->value_bucket;
    if (value_bucket < kBucketCount) {
      ReleaseNodeSlot(BucketAt(table_.Field(&NamedEntryTable::value_buckets), value_bucket),
                      entry_->value_node_index);
    }
    const MemoryBlockId block = entry_->item.block;
    if (entry_->name != 0) {
      SelectMemoryBlock(block);
      ParserFree(entry_->name);
    }
    SelectMemoryBlock(block);
    ParserFree(entry_.address());
  }
  ReleaseSlot(table_.Field(&NamedEntryTable::entries), index_);
  slot_added_ = false;
}

// ---- Lookups ------------------------------------------------------------------------------------

NamedEntryPtr FindNamedEntry(NamedEntryTablePtr table, uint32_t name) {
  vdk::guest::Enter(kFindNamedEntry);
  return RunRecoverable(NamedEntryPtr(), [&] { return LookUpNamedEntry(table, name); });
}
VDK_GUEST_FUNCTION(kFindNamedEntry, FindNamedEntry);

// Finds only entries that have a value node, so one created without kValueHashed stays invisible
// here until SetNamedEntryValue binds it. Entries may share a value; the first live match is
// returned.
NamedEntryPtr FindEntryByValue(NamedEntryTablePtr table, uint32_t value) {
  vdk::guest::Enter<"FindEntryByValue">();
  return RunRecoverable(NamedEntryPtr(), [&] {
    if (!table) return NamedEntryPtr();
    const GuestPtr<SlotList> bucket =
        BucketAt(table.Field(&NamedEntryTable::value_buckets), HashEntryValue(value));
    return FirstInBucket(bucket, [&](NamedEntryPtr entry) { return entry->value == value; });
  });
}

// ---- Creating, binding, deleting ----------------------------------------------------------------

NamedEntryPtr CreateNamedEntry(NamedEntryTablePtr table, uint32_t name, uint32_t value,
                               uint32_t value_hashed) {
  vdk::guest::Enter<"CreateNamedEntry">();
  return RunRecoverable(NamedEntryPtr(), [&] {
    // Allocate takes the entry's block from the current record block, so this scope must be open
    // before the build starts.
    const RecordBlockScope record_block(GetNamedEntryMemoryBlock());
    NamedEntryBuild build(table);
    return build.Run([&] {
      const NamedEntryPtr entry = build.Allocate();
      entry->value_hashed = value_hashed;
      entry->value = value;
      if (value_hashed == kValueHashed) build.LinkValue(HashEntryValue(value));
      // Linking the value node may have left another block selected, and the name copy must come
      // from the entry's block, where Undo and DeleteNamedEntry free it.
      SelectMemoryBlock(entry->item.block);
      // The count includes the terminating zero: "abc" gives 4, and the copy below moves all four
      // bytes.
      const uint32_t length = vdk::crt::Strlen(name) + 1;
      // The entry owns the copy before it is filled, so a failure in a later step still frees it.
      build.SetName(ParserAlloc(length));
      vdk::crt::Memcpy(entry->name, name, length);
      return build.LinkName(HashEntryName(name));
    });
  });
}

NamedEntryPtr FindOrCreateNamedEntry(NamedEntryTablePtr table, uint32_t name) {
  vdk::guest::Enter<"FindOrCreateNamedEntry">();
  return RunRecoverable(NamedEntryPtr(), [&] {
    const NamedEntryPtr entry = FindNamedEntry(table, name);
    if (entry) return entry;
    // The new entry holds a placeholder until SetNamedEntryValue gives it a value.
    return CreateNamedEntry(table, name, kPlaceholderValue, 0);
  });
}

NamedEntryPtr SetNamedEntryValue(NamedEntryTablePtr table, uint32_t name, uint32_t value) {
  vdk::guest::Enter(kAddNamedEntry);
  // A null result alone could also mean that rebinding failed; the flag limits creation to names
  // the lookup did not find.
  bool missing = false;
  const NamedEntryPtr bound = RunRecoverable(NamedEntryPtr(), [&] {
    const NamedEntryPtr entry = FindNamedEntry(table, name);
    if (!entry) {
      missing = true;
      return entry;
    }
    // The old node sits in the bucket of the old value. Changing 5 to 9 releases the node in
    // HashEntryValue(5) and then links a new one in HashEntryValue(9); a node left behind would
    // keep the entry in the wrong bucket.
    const uint32_t old_bucket = entry->value_bucket;
    if (old_bucket < kBucketCount) {
      ReleaseNodeSlot(BucketAt(table.Field(&NamedEntryTable::value_buckets), old_bucket),
                      entry->value_node_index);
    }
    entry->value_bucket = kNoValueBucket;
    // The replacement node is allocated under the entry's own block, keeping the entry and its
    // nodes together.
    const RecordBlockScope record_block(entry->item.block);
    entry->value = value;
    entry->value_hashed = kValueHashed;
    LinkValueNode(table, entry, HashEntryValue(value));
    return entry;
  });
  // A missing name is made by a creation that runs as an operation of its own.
  if (missing) return CreateNamedEntry(table, name, value, kValueHashed);
  return bound;
}
VDK_GUEST_FUNCTION(kAddNamedEntry, SetNamedEntryValue);

void DeleteNamedEntry(NamedEntryTablePtr table, NamedEntryPtr entry) {
  vdk::guest::Enter<"DeleteNamedEntry">();
  RunRecoverable([&] {
    const GuestPtr<SlotList> entries = table.Field(&NamedEntryTable::entries);
    const uint32_t index = entry->item.slot_index;
    // An entry its slot does not hold (deleted already, or of another table) is left alone.
    if (index >= entries->count || SlotAt(entries, index)->item != entry.address()) return;
    // Both nodes are released while the entry is still readable, because it holds their buckets
    // and indexes. An entry with no value node skips the second release.
    const uint32_t name_bucket = entry->name_bucket;
    if (name_bucket < kBucketCount) {
      ReleaseNodeSlot(BucketAt(table.Field(&NamedEntryTable::name_buckets), name_bucket),
                      entry->name_node_index);
    }
    const uint32_t value_bucket = entry->value_bucket;
    if (value_bucket < kBucketCount) {
      ReleaseNodeSlot(BucketAt(table.Field(&NamedEntryTable::value_buckets), value_bucket),
                      entry->value_node_index);
    }
    SlotAt(entries, index)->state = kSlotReleased;
    // Copied out because the block is needed to free the entry itself.
    const MemoryBlockId block = entry->item.block;
    if (entry->name != 0) {
      SelectMemoryBlock(block);
      ParserFree(entry->name);
      entry->name = 0;
    }
    SelectMemoryBlock(block);
    ParserFree(entry.address());
    // Uses the local index, as the entry that stored it is already freed.
    ReleaseSlot(entries, index);
  });
}

// ---- Compaction ---------------------------------------------------------------------------------

// Corrections go through the moved node's entry pointer; the entry is the one that records the
// node's old slot in a consistent table.
void CompactNamedEntryTable(NamedEntryTablePtr table) {
  vdk::guest::Enter<"CompactNamedEntryTable">();
  // Slots change position here, so a slot or node index saved before the call may no longer refer
  // to the same item.
  CompactSlotList(table.Field(&NamedEntryTable::entries));
  CompactBuckets(table.Field(&NamedEntryTable::value_buckets), &NamedEntry::value_node_index);
  CompactBuckets(table.Field(&NamedEntryTable::name_buckets), &NamedEntry::name_node_index);
}

}  // namespace tavo::script::parser
