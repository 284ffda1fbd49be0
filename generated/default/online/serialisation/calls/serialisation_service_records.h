// Records of the framework's remote-call service object as its hooks read them (big-endian,
// 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/connection_manager/service_host/service_host_records.h"

namespace tavo::online::serialisation {

// The service object in slot 1 is the instance's service host: one record, defined with its
// owner (connection_manager/service_host/service_host_records.h).
using ServiceObjectRecord = connection_manager::ServiceHost;

// The settings component: its class and the time-out in milliseconds (30000 as constructed).
struct ServiceSettingsRecord {
  vdk::be_u32 table;
  vdk::be_u32 timeout;
};
VDK_RECORD_SIZE(ServiceSettingsRecord, 8);
inline constexpr uint32_t kDefaultServiceTimeout = 30000;

// A request naming the network host it goes through in its fourth word (0: the default host).
struct ServiceRequestView {
  vdk::be_u32 words[3];
  vdk::be_u32 network_host;
};
VDK_RECORD_SIZE(ServiceRequestView, 16);

// The network host's slot answering its address mapping table.
inline constexpr uint32_t kNetworkHostMappingTableSlot = 9;

}  // namespace tavo::online::serialisation
