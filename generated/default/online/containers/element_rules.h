// What the framework's element types bring into its standard containers: string-holding pairs
// copy their strings deeply (a null string stays null, any other gets a block of its own,
// category 9), string-list nodes copy their string, a list of counted references gives its
// reference back when an element is erased, and address-keyed records copy the first 32 bytes
// of each 128-byte address block and order by the socket-address key (signed) and, where they
// have one, the kind byte. Records: containers_element_records.h.
#pragma once

#include <cstdint>

#include "online/core_runtime/numbers/sequence_order.h"
#include "online/foundation/sockets/address_block_order.h"
#include "online/strings/containers/address_maps.h"
#include "online/strings/containers/intrusive_list_ranges.h"

namespace tavo::online::containers {

// Builds the pair in `pair`: first = a deep copy of the characters of the string at
// `source_string` (a FrameworkString word), second = `source_word`. Returns the pair.
uint32_t ConstructStringWordPair(uint32_t pair, uint32_t source_string, uint32_t source_word);
// Builds the pair (collections::StringPair) from two FrameworkString words, each deep-copied,
// first then second.
uint32_t ConstructStringPair(uint32_t pair, uint32_t source_first, uint32_t source_second);
// Copy construction from a pair of the same type.
uint32_t CopyStringWordPair(uint32_t pair, uint32_t source);
uint32_t CopyStringPair(uint32_t pair, uint32_t source);

// A list node from container storage (ContainerAllocate, category 7): its links from the
// arguments and a deep copy of the string at `source_string`.
uint32_t CreateStringListNode(uint32_t next, uint32_t prev, uint32_t source_string);

// Erases the element at `position` of a list of counted references ({sentinel, size}; nodes
// {next, prev, object}): unlinked, its object released (RefCounted slot 2), the node freed
// (category 7), the size one less; returns the following position. At the sentinel nothing
// changes and the first element's position is returned. A position, sentinel or neighbour that
// names no readable node changes nothing either; the result is then the sentinel. An element whose
// object's method table cannot be read is unlinked and freed without a release call.
uint32_t ReferenceListErase(uint32_t list, uint32_t position);

// The order of the address-and-kind map's entries.
inline constexpr auto AddressKindLess = strings::SocketAddressKindLess;
// The order of the address-keyed maps and of the address pair entries' first address.
inline bool SocketAddressOrder(uint32_t a, uint32_t b) {
  return strings::SocketAddressLess(a, b);
}
// The order of the sequence-number maps: a number orders before those up to 32767 steps ahead.
inline constexpr auto SequenceNumberLess = &core_runtime::SequenceLessOf;

// Copies of address-keyed records: the first 32 bytes of each address block and every other
// field. An address pair entry is strings::AddressTranslationElement (its copy is
// strings::AddressMappingEntryCopy).
void CopyAddressKindEntry(uint32_t place, uint32_t source);
inline constexpr auto CopyAddressPairEntry = &strings::AddressMappingEntryCopy;

// Emptying an intrusive list held as a member is strings::IntrusiveListClear.

}  // namespace tavo::online::containers
