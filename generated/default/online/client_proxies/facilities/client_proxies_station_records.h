// Records of the protocol layer's process-wide facilities as they lie in guest memory
// (big-endian, 32-bit guest pointers): the service station and its counted subclass. The buffer
// store is the hash result cache's record (connection_manager/hashing/hash_cache_records.h), the message
// monitor a bare class identity.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/connection_manager/service_host/service_host_records.h"
#include "online/connections/service_objects/connections_service_object_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::client_proxies {

// ServiceStation: how one framework instance offers its services on the network.
//  - worker: owned; slot 1 deactivates it, slot 2 shuts it down (a FrameworkResult by value).
//  - first_owned, second_owned: owned objects or 0, deleted at teardown (first, then after the
//    transport, second).
//  - transport: owned object or 0; its lifecycle object lies at the embedding offset
//    (foundation::kEmbeddedLifecycleOffset).
//  - active: 1 while the station's id is registered with its owner.
//  - owner: the object the id is registered with (slot 1 register, slot 2 unregister (owner, id)).
//  - settings_slot: the kind-settings entry of the station (its first byte the name-sum byte).
//  - registered_id: the id registered with the owner.
// Also `ServiceEndpointCore`, whose names for the same fields are, in order: channel (the
// worker), word1 (the first owned object: the channel attached last), slot (the second owned
// object, the derived class's), group (the transport: a ServiceChannelGroupRecord), flag (active),
// serviceContext (the owner), instanceIndex (the settings slot) and word2 (the registered id).
struct ServiceStationRecord {
  vdk::be_u32 table;
  vdk::be_u32 worker;
  vdk::be_u32 first_owned;
  vdk::be_u32 second_owned;
  vdk::be_u32 transport;
  vdk::be_u8 active;
  vdk::Pad<3> pad1;
  vdk::be_u32 owner;
  vdk::be_u32 settings_slot;
  vdk::be_u16 registered_id;
  vdk::Pad<2> pad2;
};
VDK_RECORD_SIZE(ServiceStationRecord, 36);
VDK_RECORD_OFFSET(ServiceStationRecord, transport, 16);
VDK_RECORD_OFFSET(ServiceStationRecord, active, 20);
VDK_RECORD_OFFSET(ServiceStationRecord, owner, 24);
VDK_RECORD_OFFSET(ServiceStationRecord, settings_slot, 28);
VDK_RECORD_OFFSET(ServiceStationRecord, registered_id, 32);

// The remote-call service layer's station: one more field, a reference-counted object (one
// reference held, 0 when none).
struct CountedServiceStationRecord {
  ServiceStationRecord base;
  vdk::be_u32 counted;
};
VDK_RECORD_SIZE(CountedServiceStationRecord, 40);
VDK_RECORD_OFFSET(CountedServiceStationRecord, counted, 36);

// The station's channel object (its worker): a service host user (its id the station's settings
// slot, its value the service context) and the group it was last attached to (0: none).
struct ServiceChannelRecord {
  connection_manager::ServiceHostUser user;
  vdk::be_u32 group;
};
VDK_RECORD_SIZE(ServiceChannelRecord, 24);
VDK_RECORD_OFFSET(ServiceChannelRecord, group, 20);

// The station's channel group (its transport): the lifecycle service object, then the two
// attachment words (the argument and the channel of the last attachment) and the list of the
// channels attached to it (not owned: the station owns its channels).
struct ServiceChannelGroupRecord {
  connections::LifecycleServiceObject base;
  vdk::be_u32 attachment[2];
  strings::LinkedList channels;
};
VDK_RECORD_SIZE(ServiceChannelGroupRecord, 104);
VDK_RECORD_OFFSET(ServiceChannelGroupRecord, attachment, 88);
VDK_RECORD_OFFSET(ServiceChannelGroupRecord, channels, 96);

// The worker's and the owner's slots the station calls.
inline constexpr uint32_t kStationWorkerDeactivateSlot = 1;  // (worker)
inline constexpr uint32_t kStationWorkerShutdownSlot = 2;    // (out result, worker) -> out
inline constexpr uint32_t kStationOwnerRegisterSlot = 1;     // (owner, id) -> bool
inline constexpr uint32_t kStationOwnerUnregisterSlot = 2;   // (owner, id)

}  // namespace tavo::online::client_proxies
