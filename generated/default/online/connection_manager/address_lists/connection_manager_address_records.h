// The address containers of the connection manager: the address group a candidate list is reduced
// to, the endpoint record that begins like it, and the locked address list. Address lists are
// linked lists (strings/strings_container_records.h) whose elements are EndpointAddressRecords
// the list owns.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connection_manager {

// The addresses of one peer: the peer id (0 until an address with a non-zero id is admitted) and
// owned copies in admission order.
struct AddressGroup {
  vdk::be_u32 peer_id;
  strings::LinkedList addresses;
};
VDK_RECORD_SIZE(AddressGroup, 12);
VDK_RECORD_OFFSET(AddressGroup, addresses, 4);

// An endpoint record: its leading two fields are an AddressGroup's (group id, address list), then
// the representative address, the selected entry (0xFFFFFFFF: none), a flag byte and a word.
struct EndpointRecord {
  vdk::be_u32 group_id;
  strings::LinkedList addresses;
  shared_objects::EndpointAddressRecord representative;
  vdk::be_u32 selection;
  uint8_t flag;
  uint8_t pad[3];
  vdk::be_u32 word;
};
VDK_RECORD_SIZE(EndpointRecord, 100);
VDK_RECORD_OFFSET(EndpointRecord, addresses, 4);
VDK_RECORD_OFFSET(EndpointRecord, representative, 12);
VDK_RECORD_OFFSET(EndpointRecord, selection, 88);
VDK_RECORD_OFFSET(EndpointRecord, flag, 92);
VDK_RECORD_OFFSET(EndpointRecord, word, 96);
inline constexpr uint32_t kNoSelection = 0xFFFFFFFF;

// A list of addresses under its own lock (the service host's address list): the lock's critical
// section word (category 8), then the list.
struct LockedAddressList {
  vdk::be_u32 lock;
  strings::LinkedList addresses;
};
VDK_RECORD_SIZE(LockedAddressList, 12);
VDK_RECORD_OFFSET(LockedAddressList, addresses, 4);

}  // namespace tavo::online::connection_manager
