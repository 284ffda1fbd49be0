// Lookups and insertion of the sequence-keyed maps.
#include "online/strings/containers/sequence_map.h"

#include <cstddef>

#include <vdk/guest/guest.h>

#include "online/collections/container_trees.h"
#include "online/core_runtime/numbers/sequence_order.h"
#include "online/foundation/framework/state.h"
#include "online/strings/containers/ordered_tree_search.h"
#include "online/strings/containers/sequence_map_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::strings {
namespace {

using core_runtime::SequenceLessOf;
using vdk::guest::At;

uint16_t KeyOf(uint32_t element) {
  return At<SequenceMapElement>(element).key;
}

// The key is captured by value because the closure is used after this function's parameter is
// gone.
auto ElementBefore(uint16_t key) {
  return [key](uint32_t element) { return SequenceLessOf(KeyOf(element), key); };
}

// The mirror of ElementBefore with the arguments swapped. Both must use the same order, since a
// search takes two keys as equal when neither comes before the other. The order wraps, so 0xFFFF
// comes before 0x0001.
auto KeyBefore(uint16_t key) {
  return [key](uint32_t element) { return SequenceLessOf(key, KeyOf(element)); };
}

}  // namespace

uint32_t SequenceMapFind(uint32_t map, uint16_t key) {
  vdk::guest::Enter<"SequenceMapFind">();
  return TreeFind(map, ElementBefore(key), KeyBefore(key));
}

uint32_t SequenceMapSubscript(uint32_t map, uint16_t key) {
  vdk::guest::Enter<"SequenceMapSubscript">();
  const uint32_t found = SequenceMapFind(map, key);
  if (found != TreeEnd(map)) {
    // The element starts 16 bytes into the 24-byte node and the value 4 bytes into the element, so
    // the address returned is the node's plus 20.
    return TreeElement(found) + static_cast<uint32_t>(offsetof(SequenceMapElement, value));
  }
  // A new node holding {0, 0} at the place of the key (after the search above found none equal),
  // then keyed. A tree whose descent runs past its count is damaged: nothing is inserted.
  const collections::TreeInsertPoint point =
      collections::ContainerTreeFindInsertPoint(map, KeyBefore(key));
  const uint32_t node =
      point.parent == 0 ? 0
                        : collections::ContainerTreeInsertAt(map, point.parent, point.left, 0,
                                                             sizeof(SequenceMapElement));
  // Covers both ways of having no node: no insert point was found, or the insertion itself gave 0.
  if (node == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "sequence map {:#x}: key {:#x} not inserted", map, key);
    return 0;
  }
  // The node was linked at this key's place while its own key was still 0, so the map is out of
  // order until this write. No search of the map may come between the two.
  At<SequenceMapElement>(TreeElement(node)).key = key;
  return TreeElement(node) + static_cast<uint32_t>(offsetof(SequenceMapElement, value));
}

std::pair<uint32_t, uint32_t> SequenceMapEqualRange(uint32_t map, uint16_t key) {
  vdk::guest::Enter<"SequenceMapEqualRange">();
  return TreeEqualRange(map, ElementBefore(key), KeyBefore(key));
}

}  // namespace tavo::online::strings
