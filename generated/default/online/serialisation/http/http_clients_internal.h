// Helpers of the HTTP clients and the transfer registry: maps of 32-bit keys to 32-bit values
// (ordered trees of {key, value}) and vectors of 32-bit words, all in guest memory and walked
// with bounds.
#pragma once

#include <cstdint>
#include <optional>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/collections/container_trees.h"
#include "online/serialisation/http/serialisation_http_records.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::serialisation::detail {

struct WordPair {
  vdk::be_u32 key;
  vdk::be_u32 value;
};
static_assert(sizeof(WordPair) == 8);

inline uint32_t KeyOf(uint32_t element) {
  return vdk::guest::At<WordPair>(element).key;
}

// The node of the key, 0 when absent (or the map has no head).
inline uint32_t MapFindNode(uint32_t tree, uint32_t key) {
  if (vdk::guest::At<strings::OrderedTree>(tree).head == 0) return 0;
  const uint32_t node = strings::TreeFind(
      tree, [key](uint32_t element) { return KeyOf(element) < key; },
      [key](uint32_t element) { return key < KeyOf(element); });
  return node == strings::TreeEnd(tree) ? 0 : node;
}

inline std::optional<uint32_t> MapFind(uint32_t tree, uint32_t key) {
  const uint32_t node = MapFindNode(tree, key);
  if (node == 0) return std::nullopt;
  return static_cast<uint32_t>(vdk::guest::At<WordPair>(strings::TreeElement(node)).value);
}

// Enters or replaces the key's value; false when refused.
inline bool MapSet(uint32_t tree, uint32_t key, uint32_t value) {
  if (const uint32_t node = MapFindNode(tree, key); node != 0) {
    vdk::guest::At<WordPair>(strings::TreeElement(node)).value = value;
    return true;
  }
  const auto result = collections::ContainerTreeEmplaceUnique(
      tree, sizeof(WordPair), [key](uint32_t element) { return key < KeyOf(element); },
      [key](uint32_t element) { return KeyOf(element) < key; },
      [key, value](uint32_t element) {
        vdk::guest::At<WordPair>(element).key = key;
        vdk::guest::At<WordPair>(element).value = value;
      });
  return result.node != 0;
}

inline void MapErase(uint32_t tree, uint32_t key) {
  if (const uint32_t node = MapFindNode(tree, key); node != 0)
    collections::ContainerTreeErase(tree, node);
}

// The smallest key's node, 0 for an empty map.
inline uint32_t MapFirstNode(uint32_t tree) {
  const uint32_t head = vdk::guest::At<strings::OrderedTree>(tree).head;
  if (head == 0 || vdk::guest::At<strings::OrderedTree>(tree).size == 0) return 0;
  const uint32_t first = vdk::guest::At<strings::TreeNode>(head).left;
  return first == head ? 0 : first;
}

// The most words a vector walk reads.
inline constexpr uint32_t kWordVectorWalkMax = 1u << 20;

// The vector's whole words (0 for a reversed or unreadable range), at most kWordVectorWalkMax.
inline uint32_t WordCount(uint32_t vector) {
  const WordVector& v = vdk::guest::At<WordVector>(vector);
  const uint32_t first = v.first;
  const uint32_t last = v.last;
  if (first == 0 || last < first) return 0;
  uint32_t count = (last - first) / 4;
  if (count > kWordVectorWalkMax) count = kWordVectorWalkMax;
  if (!vdk::guest::HoldsBytes(first, uint64_t{count} * 4)) return 0;
  return count;
}

inline uint32_t WordAt(uint32_t vector, uint32_t index) {
  return vdk::guest::At<vdk::be_u32>(vdk::guest::At<WordVector>(vector).first + 4 * index);
}

// Removes the word at the index, the later words moving down one place.
inline void EraseWordAt(uint32_t vector, uint32_t index) {
  const uint32_t count = WordCount(vector);
  if (index >= count) return;
  const uint32_t first = vdk::guest::At<WordVector>(vector).first;
  for (uint32_t i = index; i + 1 < count; ++i)
    vdk::guest::At<vdk::be_u32>(first + 4 * i) = vdk::guest::At<vdk::be_u32>(first + 4 * (i + 1));
  vdk::guest::At<WordVector>(vector).last = first + 4 * (count - 1);
}

// The request record at index i of the client's records, 0 when it is not readable.
inline uint32_t RecordAt(uint32_t client, uint32_t index) {
  const uint32_t record = WordAt(client + offsetof(HttpClientRecord, records), index);
  return vdk::guest::Holds<HttpRequestRecordEntry>(record) ? record : 0;
}

}  // namespace tavo::online::serialisation::detail
