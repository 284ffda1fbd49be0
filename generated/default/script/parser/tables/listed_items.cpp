// Bucket compaction with the entries' node indices kept in step, through one host index of the
// entries by (bucket, node index) built before the buckets move.
#include "script/parser/tables/listed_items.h"

#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "script/parser/tables/entry_lists.h"

namespace tavo::script::parser {

// The slot array lives in block 0 and the item in the record block, so the selection changes
// between the two allocations.
uint32_t AddListedItem(vdk::GuestPtr<SlotList> list, uint32_t size) {
  vdk::guest::Enter<"AddListedItem">();
  SelectMemoryBlock(0);
  const uint32_t index = AddListSlot(list, false);
  SlotAt(list, index)->item = 0;
  SlotAt(list, index)->state = kSlotReleased;
  const MemoryBlockId block = GetRecordMemoryBlock();
  SelectMemoryBlock(block);
  const uint32_t item = ParserAlloc(size);
  SlotAt(list, index)->item = item;
  SlotAt(list, index)->state = kSlotInUse;
  const vdk::GuestPtr<ListItem> head(item);
  head->slot_index = index;
  // FreeListedItem selects the block stored here, so an item is still freed correctly after the
  // record block has been changed.
  head->block = block;
  return item;
}

void FreeListedItem(vdk::GuestPtr<SlotList> list, uint32_t index, uint32_t item) {
  vdk::guest::Enter<"FreeListedItem">();
  // Releasing zeroes the slot's item, so a second call with the same arguments does nothing.
  if (item == 0 || index >= list->count || SlotAt(list, index)->item != item) return;
  SlotAt(list, index)->state = kSlotReleased;
  // The block number is read out of the item itself, so this has to come before the free.
  SelectMemoryBlock(ItemBlock(item));
  ParserFree(item);
  ReleaseSlot(list, index);
}

uint32_t AddNodeOrTakeBack(vdk::GuestPtr<BucketArray> array, uint32_t bucket,
                           vdk::GuestPtr<SlotList> list, uint32_t index, uint32_t entry) {
  vdk::guest::Enter<"AddNodeOrTakeBack">();
  const vdk::GuestPtr<SlotList> nodes =
      array.Field(&BucketArray::buckets).As<SlotList>() + static_cast<int32_t>(bucket);
  // AddListSlot appends at the count, so this is also the index a new slot gets; an unchanged
  // count after a failure means no slot was handed out.
  const uint32_t nodes_before = nodes->count;
  vdk::guest::StackLocal<vdk::be_u32> node_index;
  try {
    AddBucketNode(bucket, array, entry, node_index.ptr());
  } catch (...) {
    // A slot handed out for a node that could not be made holds nothing.
    if (nodes->count > nodes_before) {
      SlotAt(nodes, nodes_before)->item = 0;
      SlotAt(nodes, nodes_before)->state = kSlotReleased;
      ReleaseSlot(nodes, nodes_before);
    }
    FreeListedItem(list, index, entry);
    throw;
  }
  return *node_index;
}

// Indexing the entries by bucket and node index first turns each node move into one lookup instead
// of a pass over all entries.
void CompactBucketsKeepingNodeIndices(vdk::GuestPtr<BucketArray> array,
                                      vdk::GuestPtr<SlotList> entries, NodeIndexFields fields) {
  vdk::guest::Enter<"CompactBucketsKeepingNodeIndices">();
  using EntriesByNode = std::unordered_map<uint32_t, std::vector<uint32_t>>;
  std::array<EntriesByNode, kBucketCount> by_node;
  const uint32_t count = entries->count;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t entry = SlotAt(entries, i)->item;
    if (entry == 0) continue;
    const uint32_t bucket = vdk::guest::At<vdk::be_u32>(entry + fields.bucket_offset);
    // An out-of-range bucket number would index past by_node.
    if (bucket >= kBucketCount) continue;
    by_node[bucket][vdk::guest::At<vdk::be_u32>(entry + fields.node_index_offset)].push_back(entry);
  }
  for (uint32_t b = 0; b < kBucketCount; ++b) {
    EntriesByNode& index = by_node[b];
    const vdk::GuestPtr<SlotList> bucket =
        array.Field(&BucketArray::buckets).As<SlotList>() + static_cast<int32_t>(b);
    CompactSlotList(bucket, [&](uint32_t, uint32_t from, uint32_t to) {
      const auto moved = index.find(from);
      if (moved == index.end()) return;
      // The list is taken out before the erase, which destroys the map element that held it.
      std::vector<uint32_t> followers = std::move(moved->second);
      index.erase(moved);
      for (const uint32_t entry : followers) {
        vdk::guest::At<vdk::be_u32>(entry + fields.node_index_offset) = to;
      }
      // Refiled because a node can move twice: with five slots and holes at 1 and 3, the node in 4
      // goes to 3 and then to 1, and the second move finds its entries only under 3.
      std::vector<uint32_t>& at_to = index[to];
      at_to.insert(at_to.end(), followers.begin(), followers.end());
    });
  }
}

}  // namespace tavo::script::parser
