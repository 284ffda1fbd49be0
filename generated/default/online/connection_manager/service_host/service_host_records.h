// Records of the per-instance service host and its users, as they lie in guest memory
// (big-endian fields, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/connection_manager/address_lists/connection_manager_address_records.h"
#include "online/connections/stream_tables/connections_window_records.h"
#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/cipher/cipher_records.h"
#include "online/core_runtime/instances/instances_records.h"

namespace tavo::online::connection_manager {

// The instance's service host (category 3), registered in slot 1 and shared by reference
// counting: its class and count, its lock, its slot registration, the instance's known endpoint
// addresses under their own lock, the connection manager (owned), the listener pointer and the
// default listener it names (a class identity and no data), the address probe service (owned),
// the message cipher, the optional secondary transform (owned) and the settings component.
// It is also the remote-call service object the lower layers reach through slot 1 (also
// `RemoteCallServiceObject`, serialisation::ServiceObjectRecord): its default network host is
// the manager (whose first part is the NetworkHost), its listener group's one handler is the
// listener pointer (naming the default listener while none is installed) and its member is the
// default listener.
struct ServiceHost {
  vdk::be_u32 table;
  vdk::be_u32 count;
  core_runtime::CriticalSectionHolder lock;
  core_runtime::SlotSingleton registration;
  LockedAddressList addresses;
  vdk::be_u32 manager;
  vdk::be_u32 listener;
  vdk::be_u32 default_listener;
  vdk::be_u32 probe_service;
  core_runtime::KeyedCipherRecord cipher;
  vdk::Pad<8> cipher_tail;  // the whole cipher object is serialisation::kKeyedCipherObjectSize
  vdk::be_u32 secondary_transform;
  vdk::be_u32 settings;  // the settings component (0: none built)
};
VDK_RECORD_OFFSET(ServiceHost, count, 4);
VDK_RECORD_OFFSET(ServiceHost, lock, 8);
VDK_RECORD_OFFSET(ServiceHost, registration, 12);
VDK_RECORD_OFFSET(ServiceHost, addresses, 32);
VDK_RECORD_OFFSET(ServiceHost, manager, 44);
VDK_RECORD_OFFSET(ServiceHost, listener, 48);
VDK_RECORD_OFFSET(ServiceHost, default_listener, 52);
VDK_RECORD_OFFSET(ServiceHost, probe_service, 56);
VDK_RECORD_OFFSET(ServiceHost, cipher, 60);
VDK_RECORD_OFFSET(ServiceHost, secondary_transform, 620);
VDK_RECORD_OFFSET(ServiceHost, settings, 624);
VDK_RECORD_SIZE(ServiceHost, 628);

// The base of every client of the service host: its class, the id word, a second word (0), the
// value word and a flag byte. The host it holds a reference to is the slot-1 object.
struct ServiceHostUser {
  vdk::be_u32 table;
  vdk::be_u32 id;
  vdk::be_u32 second;
  vdk::be_u32 value;
  vdk::be_u8 flag;
  vdk::Pad<3> pad;
};
VDK_RECORD_OFFSET(ServiceHostUser, value, 12);
VDK_RECORD_OFFSET(ServiceHostUser, flag, 16);
VDK_RECORD_SIZE(ServiceHostUser, 20);

// A service host client: the user part under the client's class, its registrations (the primary
// and ordered registries with the registration order), a 64-bit zero, a byte, three words, the
// creating thread's instance number and a 16-bit word.
struct ServiceHostClient {
  ServiceHostUser user;
  connections::RegistrationPair registrations;
  vdk::be_u64 wide;
  vdk::be_u8 byte;
  vdk::Pad<3> pad0;
  vdk::be_u32 words[3];
  vdk::be_u32 instance;
  vdk::be_u16 half;
  vdk::Pad<2> pad1;
};
VDK_RECORD_OFFSET(ServiceHostClient, registrations, 20);
VDK_RECORD_OFFSET(ServiceHostClient, wide, 48);
VDK_RECORD_OFFSET(ServiceHostClient, instance, 72);
VDK_RECORD_SIZE(ServiceHostClient, 80);

// The platform hooks object: its class and the socket-wait hook it installs (0: none).
struct PlatformHooksRecord {
  vdk::be_u32 table;
  vdk::be_u32 wait_hook;
};
VDK_RECORD_SIZE(PlatformHooksRecord, 8);

}  // namespace tavo::online::connection_manager
