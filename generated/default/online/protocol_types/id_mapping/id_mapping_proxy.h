// The client side of the id-mapping service (protocol 81; id_mapping_service.h serves it): the
// proxy class IdMappingProxy (also IdQueryClient), its reply dispatcher and the four reply
// readers, the four request builders and the four call wrappers.
//
// The proxy has the service protocol client's shape (client_proxies_endpoint_records.h, 60
// bytes) and a table of its own: the endpoint base's slots with slot 0 the service client's
// deleting destructor (also DeleteIdMappingProxy), slot 21 CreateIdMappingProxy and slot 22
// DispatchIdMappingReply (also DispatchIdQueryReply).
//
// Methods (request parameter after the method number; reply value after 0x8000 | n):
//   1 MapLongIdsToShortIds (also MapIdsToWords)    UInt64List -> UInt64ToUInt32Map
//   2 MapShortIdsToLongIds (also MapWordsToIds)    UInt32List -> UInt32ToUInt64Map
//   3 QueryIdFlagA (also MapIdsToFlagsA)           UInt64List -> UInt64ToBoolMap
//   4 QueryIdFlagB (also MapIdsToFlagsB)           UInt64List -> UInt64ToBoolMap
// A request of method 1 for the ids 5 and 3 on call id 7 is D1, 07 00 00 00, 01 00 00 00,
// 02 00 00 00, then the two ids as u64 in list order. Containers: id_mapping_containers.h.
// Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

inline constexpr uint16_t kIdMappingProtocolId = 81;
inline constexpr uint32_t kMapLongIdsToShortIdsMethod = 1;
inline constexpr uint32_t kMapShortIdsToLongIdsMethod = 2;
inline constexpr uint32_t kQueryIdFlagAMethod = 3;
inline constexpr uint32_t kQueryIdFlagBMethod = 4;

// --- The proxy class ----------------------------------------------------------------------------

uint32_t IdMappingProxyTable();
// The service protocol client (flags 1, target 0) with the proxy's table; for an id other than 0
// the protocol id set and a second instance (constructed with id 0) registered under it in the
// framework's protocol registry (client_proxies::RegisterSecondProxyInstance), so replies of the
// protocol find a reader. Returns the proxy. Also ConstructIdQueryClient.
uint32_t ConstructIdMappingProxy(uint32_t proxy, uint32_t id);
inline uint32_t ConstructIdQueryClient(uint32_t proxy, uint32_t id) {
  return ConstructIdMappingProxy(proxy, id);
}
// Slot 21: a new proxy (FrameworkNew) constructed with id 0, or 0 when no block can be had.
uint32_t CreateIdMappingProxy(uint32_t proxy);

// --- Replies ------------------------------------------------------------------------------------

// Slot 22 (also DispatchIdQueryReply): reads the reply number (only its low 16 bits count);
// 0x8001 to 0x8004 run that method's reader with (reply, call); any other number is reported
// (logged, the framework's assertion stop) and nothing more of the reply is read, the call's
// out-parameter untouched.
void DispatchIdMappingReply(uint32_t proxy, uint32_t reply, uint32_t call);
// The result field read into the call's out-parameter 0 (the reader empties it first), or into a
// temporary map that is then destroyed when none was registered, so the reply is read whole.
void ReadMapLongIdsToShortIdsReply(uint32_t reply, uint32_t call);
void ReadMapShortIdsToLongIdsReply(uint32_t reply, uint32_t call);
void ReadQueryIdFlagAReply(uint32_t reply, uint32_t call);
void ReadQueryIdFlagBReply(uint32_t reply, uint32_t call);

// --- Requests -----------------------------------------------------------------------------------

// Request builders: under the master lock, BeginCall and the call id, the method number, the
// parameter and (for a `result` other than 0) the result map registered as out-parameter 0, into
// `message`, whose protocol header the caller has written. False (nothing written) when the call
// did not start.
bool BuildMapLongIdsToShortIdsRequest(uint32_t call, uint32_t message, uint32_t ids,
                                      uint32_t result);
bool BuildMapShortIdsToLongIdsRequest(uint32_t call, uint32_t message, uint32_t ids,
                                      uint32_t result);
bool BuildQueryIdFlagARequest(uint32_t call, uint32_t message, uint32_t ids, uint32_t result);
bool BuildQueryIdFlagBRequest(uint32_t call, uint32_t message, uint32_t ids, uint32_t result);

// Call wrappers (client_proxies::RunCallWrapper): the whole call from the protocol header to
// SendCallRequest; false when the call did not start (nothing sent), else SendCallRequest's
// answer. `result` must stay alive until the call has ended. CallMapLongIdsToShortIds is also
// SendMapIdsToWords.
bool CallMapLongIdsToShortIds(uint32_t proxy, uint32_t call, uint32_t ids, uint32_t result);
bool CallMapShortIdsToLongIds(uint32_t proxy, uint32_t call, uint32_t ids, uint32_t result);
bool CallQueryIdFlagA(uint32_t proxy, uint32_t call, uint32_t ids, uint32_t result);
bool CallQueryIdFlagB(uint32_t proxy, uint32_t call, uint32_t ids, uint32_t result);
inline bool SendMapIdsToWords(uint32_t proxy, uint32_t call, uint32_t ids, uint32_t result) {
  return CallMapLongIdsToShortIds(proxy, call, ids, result);
}

}  // namespace tavo::online::protocol_types
