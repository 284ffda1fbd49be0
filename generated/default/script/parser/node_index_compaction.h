// Compaction of a bucket array whose entries record the slot of their own node: as nodes move
// down into released slots, the node index stored in each entry follows its node.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "script/parser/parser_records.h"

namespace tavo::script::parser {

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
