// The protocol registry's own protocol objects as they lie in guest memory (big-endian, 32-bit
// guest pointers): the built-in server protocol with its object set, the registry user, and the
// protocol id table with its owner. The registry and its protocol table are
// remote_calls_root_records.h's.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/collections/collections_objects_records.h"
#include "online/connection_manager/service_host/service_host_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::remote_calls {

// The registry's built-in server protocol (also the thirty-method service's server protocol): a
// server protocol, then a set of 32-bit values (the addresses of the objects entered, not owned;
// 4-byte elements ordered unsigned). Made by registry_server_protocol.h.
struct RegistryServerProtocolRecord {
  client_proxies::ServerProtocolRecord base;
  strings::OrderedTree object_set;
};
VDK_RECORD_SIZE(RegistryServerProtocolRecord, 96);
VDK_RECORD_OFFSET(RegistryServerProtocolRecord, object_set, 88);

// The base of the service objects that hold the protocol registry: its class, the service's kind
// word, a counted object a derived class may hold (0: none; released by the destructor) and a
// flag byte. Made by protocol_registry_user.h.
struct ProtocolRegistryUserRecord {
  vdk::be_u32 table;
  vdk::be_u32 kind;
  vdk::be_u32 held;
  vdk::be_u8 flag;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(ProtocolRegistryUserRecord, 16);
VDK_RECORD_OFFSET(ProtocolRegistryUserRecord, held, 8);
VDK_RECORD_OFFSET(ProtocolRegistryUserRecord, flag, 12);

// The service facade: a registry user with one embedded service-call client; the dual facade: a
// registry user with two embedded service protocol clients (the primary, then the secondary).
struct ServiceFacadeRecord {
  ProtocolRegistryUserRecord user;
  client_proxies::ServiceProtocolClientRecord client;
};
VDK_RECORD_SIZE(ServiceFacadeRecord, 76);
VDK_RECORD_OFFSET(ServiceFacadeRecord, client, 16);
struct DualServiceFacadeRecord {
  ProtocolRegistryUserRecord user;
  client_proxies::ServiceProtocolClientRecord primary_client;
  client_proxies::ServiceProtocolClientRecord secondary_client;
};
VDK_RECORD_SIZE(DualServiceFacadeRecord, 136);
VDK_RECORD_OFFSET(DualServiceFacadeRecord, primary_client, 16);
VDK_RECORD_OFFSET(DualServiceFacadeRecord, secondary_client, 76);

// The counted limit member of a protocol id table: its class, two words 0, a count (1 from its
// constructor, 3 from the table's) and a word 0.
struct CountedLimitObjectRecord {
  vdk::be_u32 table;
  vdk::be_u32 first;
  vdk::be_u32 second;
  vdk::be_u32 count;
  vdk::be_u32 last;
};
VDK_RECORD_SIZE(CountedLimitObjectRecord, 20);
VDK_RECORD_OFFSET(CountedLimitObjectRecord, count, 12);

// A named object mapping 16-bit protocol ids to objects it does not own (EndpointMapElement nodes
// of the client proxies' layout), a word 0 and its counted limit member. Made by
// protocol_id_tables.h.
struct ProtocolIdTableRecord {
  collections::NamedObjectRecord base;
  strings::OrderedTree id_map;
  vdk::be_u32 zero;
  CountedLimitObjectRecord limit;
};
VDK_RECORD_SIZE(ProtocolIdTableRecord, 56);
VDK_RECORD_OFFSET(ProtocolIdTableRecord, id_map, 24);
VDK_RECORD_OFFSET(ProtocolIdTableRecord, zero, 32);
VDK_RECORD_OFFSET(ProtocolIdTableRecord, limit, 36);

// The owner of a protocol id table: a user of the instance's service object (its `second` word is
// the owned table, 0 when its block was refused; its value word the service object's link word),
// then a word 0.
struct ProtocolIdTableOwnerRecord {
  connection_manager::ServiceHostUser base;
  vdk::be_u32 extra;
};
VDK_RECORD_SIZE(ProtocolIdTableOwnerRecord, 24);
VDK_RECORD_OFFSET(ProtocolIdTableOwnerRecord, extra, 20);

}  // namespace tavo::online::remote_calls
