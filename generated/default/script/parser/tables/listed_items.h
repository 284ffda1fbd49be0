// Items of the tables whose entries are listed in a slot list and hashed by a node in a bucket
// array: freeing a listed item, adding an entry's node with the entry taken back when the node
// cannot be made, and the bucket compaction that keeps each entry's node index in step.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "script/parser/parser_records.h"

namespace tavo::script::parser {

// A new item of size bytes (not cleared) in the record block, listed in a new slot of list with
// its slot index and block written. The slot reads as released until the item is in it, so a
// failed allocation leaves the list consistent. Returns the item's address.
uint32_t AddListedItem(vdk::GuestPtr<SlotList> list, uint32_t size);

// Frees item (in the block it records) and releases slot index of list, when that slot holds it.
void FreeListedItem(vdk::GuestPtr<SlotList> list, uint32_t index, uint32_t item);

// AddBucketNode for entry, which is listed at slot index of list; returns the node's slot index.
// When the node cannot be made, the bucket is left without the slot it handed out and the entry
// is taken out of list and freed before the error goes on.
uint32_t AddNodeOrTakeBack(vdk::GuestPtr<BucketArray> array, uint32_t bucket,
                           vdk::GuestPtr<SlotList> list, uint32_t index, uint32_t entry);

// Where an entry record keeps its bucket number and its node index (two big-endian words).
struct NodeIndexFields {
  uint32_t bucket_offset;
  uint32_t node_index_offset;
};

// Compacts each of the fifty buckets of array (the slot list compaction); whenever a node moves
// from slot `from` to slot `to` of bucket b, every entry listed in entries (slots below its count
// holding an entry) whose bucket is b and whose node index is `from` gets node index `to`.
void CompactBucketsKeepingNodeIndices(vdk::GuestPtr<BucketArray> array,
                                      vdk::GuestPtr<SlotList> entries, NodeIndexFields fields);

}  // namespace tavo::script::parser
