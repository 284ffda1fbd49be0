// Bucket compaction with the entries' node indices kept in step, through one
// host index of the entries by (bucket, node index) built before the buckets
// move.
#include "script/parser/node_index_compaction.h"

#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

#include <vdk/guest/guest.h>

#include "script/parser/entry_lists.h"

namespace tavo::script::parser {

// Groups the entry addresses by bucket and recorded node slot in one pass, then compacts the
// buckets in turn, using the move callback to rewrite the stored indices, so a move needs no
// rescan of the entries.
void CompactBucketsKeepingNodeIndices(vdk::GuestPtr<BucketArray> array,
                                      vdk::GuestPtr<SlotList> entries,
                                      NodeIndexFields fields) {
  vdk::guest::Enter<"CompactBucketsKeepingNodeIndices">();
  using EntriesByNode = std::unordered_map<uint32_t, std::vector<uint32_t>>;
  std::array<EntriesByNode, kBucketCount> by_node;
  const uint32_t count = entries->count;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t entry = SlotAt(entries, i)->item;
    if (entry == 0)
      continue;
    const uint32_t bucket =
        vdk::guest::At<vdk::be_u32>(entry + fields.bucket_offset);
    // An entry in no value bucket carries kNoValueBucket, equal to kBucketCount, and has no node
    // to follow; skipping it also keeps the by_node subscript in range.
    if (bucket >= kBucketCount)
      continue;
    by_node[bucket]
           [vdk::guest::At<vdk::be_u32>(entry + fields.node_index_offset)]
               .push_back(entry);
  }
  for (uint32_t b = 0; b < kBucketCount; ++b) {
    EntriesByNode &index = by_node[b];
    const vdk::GuestPtr<SlotList> bucket =
        array.Field(&BucketArray::buckets).As<SlotList>() +
        static_cast<int32_t>(b);
    CompactSlotList(bucket, [&](uint32_t, uint32_t from, uint32_t to) {
      const auto moved = index.find(from);
      if (moved == index.end())
        return;
      // Taken out before the erase, which destroys the mapped vector.
      std::vector<uint32_t> followers = std::move(moved->second);
      index.erase(moved);
      for (const uint32_t entry : followers) {
        vdk::guest::At<vdk::be_u32>(entry + fields.node_index_offset) = to;
      }
      // Refiled under the new slot: after a move from 5 to 2, a later move from 2 still finds
      // these entries.
      std::vector<uint32_t> &at_to = index[to];
      at_to.insert(at_to.end(), followers.begin(), followers.end());
    });
  }
}

} // namespace tavo::script::parser
