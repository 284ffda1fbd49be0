// Records of the framework's remote-call service object as its hooks read them (big-endian,
// 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/instances/instances_records.h"

namespace tavo::online::serialisation {

// The service object in slot 1: its class (slot 2 Release), its reference count, its slot
// registration, the listener group, the default network host (slot 9 its address mapping table),
// the settings component and the member whose address GetServiceMember answers.
struct ServiceObjectRecord {
  vdk::be_u32 table;
  vdk::be_u32 reference_count;
  core_runtime::SlotSingleton registration;
  vdk::be_u32 listener_group;
  vdk::be_u32 default_network_host;
  vdk::be_u32 settings;
  vdk::be_u32 member;
};
VDK_RECORD_SIZE(ServiceObjectRecord, 44);
VDK_RECORD_OFFSET(ServiceObjectRecord, listener_group, 28);
VDK_RECORD_OFFSET(ServiceObjectRecord, default_network_host, 32);
VDK_RECORD_OFFSET(ServiceObjectRecord, settings, 36);
VDK_RECORD_OFFSET(ServiceObjectRecord, member, 40);

// The listener group: its class and the one installed handler (0 for none).
struct ListenerGroupRecord {
  vdk::be_u32 table;
  vdk::be_u32 handler;
};
VDK_RECORD_SIZE(ListenerGroupRecord, 8);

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
