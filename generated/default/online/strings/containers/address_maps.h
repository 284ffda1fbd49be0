// The address-keyed maps of the connection, message and update layers: the orders of socket
// addresses (alone, and with a kind byte), the lookups of the address-and-kind map, the
// address-to-short-id map and the address mapping map, the construction of mapping entries, and
// the test whether an address is remapped. Element layouts: strings_address_records.h.
//
// Socket-address order: (IPv4 address << 32 | port) compared as a signed 64-bit number, so every
// address from 128.0.0.0 up orders before the lower ones; the family and every other byte take no
// part. Lookups read only; none allocates.
#pragma once

#include <cstdint>

#include "online/foundation/sockets/address_block_order.h"
#include "online/strings/containers/container_lookups.h"

namespace tavo::online::strings {

// a before b in the socket-address order (blocks at guest addresses a and b).
inline bool SocketAddressLess(uint32_t a, uint32_t b) {
  return foundation::AddressBlockKey(a) < foundation::AddressBlockKey(b);
}
// {address, kind} keys: by address, then by the kind byte after the 128-byte block (unsigned).
inline constexpr auto SocketAddressKindLess = &foundation::AddressBlockLess;

// The node of the element whose key is {address, kind} of `key` (an AddressKindEntry's leading
// block and kind), or the map's end position.
uint32_t AddressKindMapFind(uint32_t map, uint32_t key);
// The value stored for the first 32 bytes of `address` with `kind`; 0 when the key is absent.
uint32_t AddressKindMapGet(uint32_t map, uint32_t address, uint8_t kind);

// When the address is a key of the owner's address-to-short-id map: its short id written to
// `out` (a u16) and 1; otherwise 0, `out` untouched.
uint32_t AddressShortMapGet(uint32_t owner, uint32_t address, uint32_t out);

// Copies 32 bytes of the key address and of the value's mapped address, and the stamp, into the
// entry; nothing else of it is written. Returns the entry.
uint32_t AddressMappingEntryInit(uint32_t entry, uint32_t key_address, uint32_t value);
// The same copy of `entry` into `place` when `place` is not 0.
void AddressMappingEntryCopy(uint32_t place, uint32_t entry);

// The address mapping map's lookup: TranslateAddress (container_lookups.h), which also stamps the
// entry found with the owner's current stamp.
inline constexpr auto LookUpAddressMapping = &TranslateAddress;

// With the owner's mapping switch on: the address is a key of its map whose mapped address has
// another IPv4 address or port (the lookup stamps the entry). False with the switch off, without
// looking at the map.
bool IsAddressRemapped(uint32_t owner, uint32_t address);

}  // namespace tavo::online::strings
