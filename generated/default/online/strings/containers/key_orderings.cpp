// Searches under the framework's key orders: the sequence-keyed maps and the sorted arrays.
#include "online/strings/containers/key_orderings.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/numbers/sequence_order.h"
#include "online/strings/containers/lookup_element_records.h"
#include "online/strings/containers/ordered_tree_search.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::strings {
namespace {

using vdk::guest::At;

constexpr uint32_t kSortedEntrySize = sizeof(SortedIdEntry);

// Invariant: entries before `first` are below the key, and the answer lies within `count` entries
// from `first`. With keys 2, 5, 9 and 5 sought: count 3 probes 5, not below, leaving count 1; that
// probes 2, below, so `first` moves to the entry of 5 and count 0 ends the loop.
template <typename KeyAt>
uint32_t SortedArrayLowerBound(uint32_t first, uint32_t last, uint32_t key, KeyAt key_at) {
  uint32_t count = VectorElementCount(first, last, kSortedEntrySize);
  while (count > 0) {
    const uint32_t half = count / 2;
    const uint32_t middle = first + half * kSortedEntrySize;
    if (key_at(middle) < key) {
      first = middle + kSortedEntrySize;
      // The probed entry is dropped along with the half before it. Without the extra 1, a count of
      // 1 (half 0) would never shrink.
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

}  // namespace

uint32_t SequenceMapLowerBound(uint32_t tree, uint16_t key) {
  vdk::guest::Enter<"SequenceMapLowerBound">();
  return TreeLowerBound(tree, [key](uint32_t element) {
    return core_runtime::SequenceLessOf(At<vdk::be_u16>(element), key);
  });
}

uint32_t SortedArrayLowerBound16(uint32_t first, uint32_t last, uint16_t key) {
  vdk::guest::Enter<"SortedArrayLowerBound16">();
  return SortedArrayLowerBound(first, last, key,
                               [](uint32_t entry) -> uint32_t { return At<vdk::be_u16>(entry); });
}

uint32_t SortedArrayLowerBound8(uint32_t first, uint32_t last, uint8_t key) {
  vdk::guest::Enter<"SortedArrayLowerBound8">();
  // Only the entry's first byte is read as the key, not the low byte of a 16-bit one.
  return SortedArrayLowerBound(first, last, key,
                               [](uint32_t entry) -> uint32_t { return At<vdk::be_u8>(entry); });
}

}  // namespace tavo::online::strings
