// The endpoint address record as it lies in guest memory (big-endian, 32-bit guest pointers): a
// peer's address held both as text and as parsed fields. The connection layer owns its parse and
// its other operations; the text fields are the ones collections' text setter writes
// (collections_socket_records.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/collections/collections_socket_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::shared_objects {

// An ordered map of the address in its 20-byte place: the tree {head node, count} (nodes with
// their element at +16: a FrameworkString key word, then the value word), then three words
// the map's operations do not use.
struct AddressParameterMap {
  strings::OrderedTree tree;
  vdk::Pad<12> reserved;
};
VDK_RECORD_SIZE(AddressParameterMap, 20);

// An element of the address's maps: the key's characters (a FrameworkString) and the value (a
// 32-bit number in the value map, a FrameworkString's characters in the two parameter maps).
struct AddressParameterElement {
  vdk::be_u32 key;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(AddressParameterElement, 8);

struct EndpointAddressRecord {
  vdk::be_u32 socket_block;        // a 128-byte socket-address block (category 3), or 0
  vdk::be_u32 kind;                // the scheme kind: 0 none, 1 to 3 the known schemes
  AddressParameterMap values;      // key -> 32-bit number
  AddressParameterMap parameters;  // key -> text: the main part's parameters
  AddressParameterMap extra;       // key -> text: the parameters after the section marker
  // The text, the parsed byte, the text-current byte (0: rebuild the text before use; the text
  // setter's has_text) and the valid byte.
  collections::EndpointTextFields text;
};
VDK_RECORD_SIZE(EndpointAddressRecord, 76);
VDK_RECORD_OFFSET(EndpointAddressRecord, values, 8);
VDK_RECORD_OFFSET(EndpointAddressRecord, parameters, 28);
VDK_RECORD_OFFSET(EndpointAddressRecord, extra, 48);
static_assert(offsetof(EndpointAddressRecord, text) == collections::kEndpointTextOffset);

}  // namespace tavo::online::shared_objects
