// Address texts: the endpoint address's text form built from its parsed fields, read and compared;
// a socket address as short text; the description of a network record; the removal of a
// sequence-ordered container's entries of one object and of a two-way index's entry.
//
// The endpoint address text (what travels in messages and the connection layer parses back):
//   <scheme>://address=<a.b.c.d>;port=<n>;<key>=<text>;...;<key>=<n>;...#<key>=<text>;...
// the scheme prefix for kinds 1 to 3 only (core_runtime/sockets/address_scheme.h), the address
// item when the IPv4 address is not 0, the port item when the port is not 0, the main parameters
// then the value map's numbers (signed decimal), each in its map's key order, items joined by
// ';', and after '#' the extra parameters when there are any. At most 1,023 characters: a longer
// text is cut there.
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// The fixed texts of the address text.
inline constexpr char kAddressKey[] = "address";
inline constexpr char kPortKey[] = "port";
inline constexpr char kAddressJoiner[] = "=";
inline constexpr char kAddressItemSeparator[] = ";";
inline constexpr char kAddressSectionMarker[] = "#";
inline constexpr uint32_t kAddressTextCapacity = 1024;

// Renders the address's text from its kind, socket-address block and maps, stores it as the
// address's text (collections::SetOptionalString), then sets parsed, text current and valid to 1.
// Maps are walked within their counts; an address without a socket-address block renders no
// address or port item. Alias: EndpointAddressBuildText.
void BuildEndpointAddressText(uint32_t address);
inline void EndpointAddressBuildText(uint32_t address) {
  BuildEndpointAddressText(address);
}
// The address's text, built first when its text-current byte is 0.
uint32_t GetEndpointAddressText(uint32_t address);
// 1 when the two texts (each built first when stale) are byte for byte equal / differ, else 0.
uint32_t EndpointAddressEquals(uint32_t a, uint32_t b);
uint32_t EndpointAddressDiffers(uint32_t a, uint32_t b);

// The text of the IPv4 socket address at `address` (family, port, four address bytes) into
// `out`: the dotted address, ':' and the port in decimal, NUL-terminated (at most 22 characters
// and the NUL).
void SocketAddressToText(uint32_t address, uint32_t out);
inline constexpr char kAddressPortSeparator[] = ":";
inline constexpr uint32_t kSocketAddressTextSize = 23;

// Erases every entry of the sequence-ordered multimap at `container` (a sequence map,
// strings/containers/sequence_map.h) under the object's 16-bit sequence number (at +24, its seventh word),
// then gives up one reference of the object (its Release), also when no entry had the number.
inline constexpr uint32_t kSequencedObjectNumberOffset = 24;
void RemoveSequencedEntries(uint32_t container, uint32_t object);

// The two-way index: an ordered map keyed by an unsigned 32-bit key at +0 and, in its 20-byte
// place at +20, a map keyed by 128-byte socket-address blocks (the socket-address order) whose
// elements carry that 32-bit key right after their key block. Finds `key` (a 128-byte block) in
// the second map: absent, 0 and nothing changes; else every element of the first map under the
// key it carries is erased, then the found element itself, and 1.
inline constexpr uint32_t kIndexAddressMapOffset = 20;
uint32_t RemoveIndexedEntry(uint32_t index, uint32_t key);

// Appends the labelled description of the network record at `record` to the TextBuilder at
// `builder`: its 60 bytes are value A, counts A to C, the peer's socket-address block (or 0), the
// kind and state bytes (named for kinds 0 to 2 and states 0 to 3, the number always follows), two
// bytes, value B, four words not read, value C, count D, values D and E. Values are written in
// the builder's prefixed form, counts as integers; the peer's text follows its pointer when the
// pointer is not 0.
void AppendNetworkRecordText(uint32_t builder, uint32_t record);

}  // namespace tavo::online::shared_objects
