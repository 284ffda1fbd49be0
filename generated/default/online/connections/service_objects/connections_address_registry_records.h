// The framework's default address registry as it lies in guest memory (big-endian fields, 32-bit
// guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/connection_manager/address_lists/connection_manager_address_records.h"

namespace tavo::online::connections {

// The default registry, which is also the framework's service object: its class, the service
// object's provider word (0: it supplies no network provider), then the registered addresses
// (endpoint addresses the list owns) under their own lock.
struct DefaultAddressRegistryRecord {
  vdk::be_u32 table;
  vdk::be_u32 provider;
  connection_manager::LockedAddressList addresses;
};
VDK_RECORD_OFFSET(DefaultAddressRegistryRecord, provider, 4);
VDK_RECORD_OFFSET(DefaultAddressRegistryRecord, addresses, 8);
VDK_RECORD_SIZE(DefaultAddressRegistryRecord, 20);

}  // namespace tavo::online::connections
