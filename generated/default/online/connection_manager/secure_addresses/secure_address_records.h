// The records of secure-address resolution and of the QoS lookup job, as they lie in guest memory
// (big-endian fields, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/async/async_records.h"

namespace tavo::online::connection_manager {

// The object that resolves secure addresses: its class, then the fixed socket-address block
// (family AF_INET, port, IPv4 address, zero fill) an address with a port parameter takes.
struct SecureAddressResolver {
  vdk::be_u32 table;
  vdk::be_u8 block[32];
};
VDK_RECORD_SIZE(SecureAddressResolver, 36);
VDK_RECORD_OFFSET(SecureAddressResolver, block, 4);

// The most endpoints one QoS lookup job probes.
inline constexpr uint32_t kQosJobMaxEndpoints = 32;
inline constexpr uint32_t kQosSecureAddressSize = 36;
inline constexpr uint32_t kQosKeyIdSize = 8;
inline constexpr uint32_t kQosKeySize = 16;

// A QoS lookup job: a timed operation, the call it serves, its endpoint list (a strings::LinkedList
// of EndpointRecords), its deadline (framework milliseconds, 0 none), a completion word, then
// the probe's arguments: one slot of secure address, key id and key per endpoint in list order,
// the three arrays of pointers to those slots, and the console's result record (0 until the
// lookup starts).
struct QosLookupJob {
  core_runtime::TimedOperationRecord base;
  vdk::be_u32 call_id;
  vdk::be_u32 endpoints;
  vdk::be_u64 deadline;
  vdk::be_u32 completion_word;
  vdk::Pad<4> pad0;
  vdk::be_u8 secure_addresses[kQosJobMaxEndpoints][kQosSecureAddressSize];
  vdk::be_u8 key_ids[kQosJobMaxEndpoints][kQosKeyIdSize];
  vdk::be_u8 keys[kQosJobMaxEndpoints][kQosKeySize];
  vdk::be_u32 secure_address_pointers[kQosJobMaxEndpoints];
  vdk::be_u32 key_id_pointers[kQosJobMaxEndpoints];
  vdk::be_u32 key_pointers[kQosJobMaxEndpoints];
  vdk::be_u32 result;
  vdk::Pad<4> pad1;
};
VDK_RECORD_OFFSET(QosLookupJob, call_id, 88);
VDK_RECORD_OFFSET(QosLookupJob, endpoints, 92);
VDK_RECORD_OFFSET(QosLookupJob, deadline, 96);
VDK_RECORD_OFFSET(QosLookupJob, completion_word, 104);
VDK_RECORD_OFFSET(QosLookupJob, secure_addresses, 112);
VDK_RECORD_OFFSET(QosLookupJob, key_ids, 1264);
VDK_RECORD_OFFSET(QosLookupJob, keys, 1520);
VDK_RECORD_OFFSET(QosLookupJob, secure_address_pointers, 2032);
VDK_RECORD_OFFSET(QosLookupJob, key_id_pointers, 2160);
VDK_RECORD_OFFSET(QosLookupJob, key_pointers, 2288);
VDK_RECORD_OFFSET(QosLookupJob, result, 2416);
VDK_RECORD_SIZE(QosLookupJob, 2424);

}  // namespace tavo::online::connection_manager
