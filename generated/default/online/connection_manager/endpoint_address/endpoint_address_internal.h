// The endpoint address's maps as its two topic files use them: find, store, erase, copy and
// clear by a host key over the record's three ordered maps (elements {key characters, value}).
// Text values and keys are wiped when freed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <vdk/guest/guest.h>

#include "online/connection_manager/endpoint_address/address_grammar.h"
#include "online/shared_objects/network/shared_objects_address_records.h"

namespace tavo::online::connection_manager::address_maps {

using shared_objects::EndpointAddressRecord;

inline uint32_t ValueMap(uint32_t address) {
  return address + static_cast<uint32_t>(offsetof(EndpointAddressRecord, values));
}
inline uint32_t MainMap(uint32_t address) {
  return address + static_cast<uint32_t>(offsetof(EndpointAddressRecord, parameters));
}
inline uint32_t ExtraMap(uint32_t address) {
  return address + static_cast<uint32_t>(offsetof(EndpointAddressRecord, extra));
}
inline uint32_t TextMap(uint32_t address, uint32_t part) {
  return part == 0 ? MainMap(address) : ExtraMap(address);
}
inline EndpointAddressRecord& Record(uint32_t address) {
  return vdk::guest::At<EndpointAddressRecord>(address);
}
inline void MarkTextStale(uint32_t address) {
  Record(address).text.has_text = 0;
}

// The characters of a FrameworkString word (or any C text) as host text: at most `limit` of them
// (the longest parsed address text) and only within guest memory; a null text is empty.
std::string GuestText(uint32_t chars, uint32_t limit = kLongestParsedAddressText);

// The node holding `key`, or 0 when absent (or the map has no head).
uint32_t Find(uint32_t map, std::string_view key);
// The element's value word of the node.
uint32_t NodeValue(uint32_t node);
// Text maps: stores a copy of `value` under `key`; the old value is wiped and freed.
void StoreText(uint32_t map, std::string_view key, std::string_view value);
// Text maps: as StoreText from guest characters; nothing when they are the very characters
// already stored.
void StoreTextChars(uint32_t map, std::string_view key, uint32_t chars);
// The value map: stores the number under `key`.
void StoreNumber(uint32_t map, std::string_view key, uint32_t value);
// Removes the key's element (its strings wiped and freed): whether one went.
bool Erase(uint32_t map, std::string_view key, bool text_values);
// Every element's strings wiped and freed and every node released; the map stays usable.
void Clear(uint32_t map, bool text_values);
// Clear, then the head node given back.
void Destroy(uint32_t map, bool text_values);
// The map's contents replaced by copies of the source map's elements.
void Assign(uint32_t map, uint32_t source, bool text_values);
// The number of elements.
uint32_t Count(uint32_t map);

}  // namespace tavo::online::connection_manager::address_maps
