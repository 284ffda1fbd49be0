// The address mapping table (serialisation_links_records.h): peers reached through a relay have
// virtual addresses, the fixed host's IPv4 address with a port that names the peer; the table
// translates both ways between such a port and the peer's real socket address. Two ordered maps
// (nodes category 7): port -> real address, ordered by the port; real address -> port, ordered by
// the IPv4 address, then the port, both unsigned (no other byte of the address takes part).
// Entries are only added or overwritten. Addresses are guest addresses; an address record is a
// 32-byte socket-address block.
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// Both maps empty, owner and relay flag as given. False when a map gets no head node.
bool AddressMappingTableInit(uint32_t table, uint32_t owner, uint8_t relay);
// port map[port] = the 32 bytes of `real`; address map[real] = port. Nothing more (logged) when a
// map refuses a node.
void RegisterMappedAddress(uint32_t table, uint16_t port, uint32_t real);
// RegisterMappedAddress, then the virtual record gets the fixed host's IPv4 address and `port`
// (its other fields as the caller set them).
void RegisterVirtualAddress(uint32_t table, uint16_t port, uint32_t real, uint32_t virtual_record);
// Frees both maps (the address map first); the other fields stay.
void DestroyAddressMappingTable(uint32_t table);
// The real address registered for `port` copied to `out` (32 bytes); false, `out` untouched,
// when the port has none.
bool LookupAddressByPort(uint32_t table, uint16_t port, uint32_t out);
// The port registered for the IPv4 address and port of `address` written to `out` (a u16);
// false, `out` untouched, when there is none.
bool LookupPortByAddress(uint32_t table, uint32_t address, uint32_t out);

}  // namespace tavo::online::serialisation
