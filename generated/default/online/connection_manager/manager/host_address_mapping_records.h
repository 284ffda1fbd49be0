// The connection manager's address-mapping member and the objects that map their endpoints
// through it, as they lie in guest memory (big-endian fields, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/foundation/sockets/sockets_records.h"
#include "online/serialisation/links/serialisation_links_records.h"
#include "online/shared_objects/shared_objects_member_records.h"

namespace tavo::online::connection_manager {

// The member the manager's class returns from slot 9 (category 3, one per manager, made with it
// and freed at its shutdown). It begins with the link layer's address mapping table (the port
// map: port -> socket address, and the second table: socket address -> 16-bit port; its owner
// word 0, relay 0), which the link layer reads through slot 9; the address map follows (socket
// address -> mapped socket address, unique by the first).
struct HostAddressMapping {
  serialisation::AddressMappingTableRecord ports;
  shared_objects::AddressPairTableRecord addresses;
};
VDK_RECORD_SIZE(HostAddressMapping, 36);
VDK_RECORD_OFFSET(HostAddressMapping, addresses, 24);

// An object that maps its endpoints to an address of its own: its class, its own socket address
// (32 bytes) and its mapping flag (what IsMappedAddress answers for an address not in the map).
struct AddressMappingClient {
  vdk::be_u32 table;
  foundation::SocketAddressBlock own_address;
  vdk::be_u8 mapping_flag;
  vdk::Pad<3> pad0;
};
VDK_RECORD_SIZE(AddressMappingClient, 40);
VDK_RECORD_OFFSET(AddressMappingClient, own_address, 4);
VDK_RECORD_OFFSET(AddressMappingClient, mapping_flag, 36);

}  // namespace tavo::online::connection_manager
