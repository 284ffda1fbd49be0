// The maps keyed by 16-bit sequence numbers in wrap-around order (core_runtime::SequenceLessOf):
// ordered trees (strings_container_records.h) of SequenceMapElement {u16 key, u32 value}. The
// order is consistent only among keys less than 0x8000 apart, so a map answers meaningfully
// while its keys stay within such a window. Searches are bounded by the map's count; nodes are
// container storage (category 7), inserted and erased through collections/container_trees.h.
// Addresses are guest addresses; positions are node addresses, the head node the end.
// SequenceMapLowerBound is in key_orderings.h.
#pragma once

#include <cstdint>
#include <utility>

#include "online/strings/containers/key_orderings.h"
#include "online/strings/containers/sequence_map_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::strings {

// The node whose key is `key`, or the end. Alias: the second find of the console image.
uint32_t SequenceMapFind(uint32_t map, uint16_t key);
// The address of the value of `key`'s element, inserting {key, 0} first when it is absent; 0
// (nothing inserted, logged) when the map is damaged or at its largest count. A node the heap
// cannot serve ends the process (the container storage's rule).
uint32_t SequenceMapSubscript(uint32_t map, uint16_t key);
// {lower bound, upper bound} of `key`.
std::pair<uint32_t, uint32_t> SequenceMapEqualRange(uint32_t map, uint16_t key);
// The size of one node of a sequence map: the node's links, then the element.
inline constexpr uint32_t kSequenceMapNodeSize = 24;
static_assert(kSequenceMapNodeSize == kTreeElement + sizeof(SequenceMapElement));

}  // namespace tavo::online::strings
