// The serving side of the id-mapping service (protocol 81; its client is id_mapping_proxy.h): the
// serving endpoint's class, its incoming-call dispatcher and the four method handlers.
//
// The serving endpoint is a serving peer endpoint (client_proxies/endpoints/endpoint_object_methods.h: the
// peer client's shape, 68 bytes, flags 1) with a table of its own: the endpoint base's slots with
// slot 0 the serving peer endpoint's deleting destructor, slot 21 CreateIdMappingService, slot 22
// DispatchIdMappingCall (also DispatchIdQuery) and the service operations of methods 1 to 4 in
// slots 23 to 26 (service, parameter container, result map): MapLongIdsToShortIds,
// MapShortIdsToLongIds, QueryIdFlagA, QueryIdFlagB (also MapIdsToWords, MapWordsToIds,
// MapIdsToFlagsA, MapIdsToFlagsB). This class's own operations add nothing to the map; a server
// installs a table whose slots 23 to 26 are its own. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

// The service object's slot of method n (1 to 4): 22 + n.
inline constexpr uint32_t kIdMappingServiceSlotCount = 27;

uint32_t IdMappingServiceTable();
// ConstructServingPeerEndpoint, the service's table and protocol id 81. Returns the endpoint.
uint32_t ConstructIdMappingService(uint32_t endpoint);
// Slot 21: a new serving endpoint (FrameworkNew) constructed as above, or 0.
uint32_t CreateIdMappingService(uint32_t endpoint);

// Slot 22 (also DispatchIdQuery): reads the method number (only its low 16 bits count); 1 to 4
// run that method's handler with (request, reply, service) and set the byte at `reply_flag` to 1;
// any other number records {0x80010002} as the outcome of the incoming call and writes nothing.
void DispatchIdMappingCall(uint32_t service, uint32_t request, uint32_t reply,
                           uint32_t reply_flag, uint32_t connection);

// Method n's handler: the parameter container read from the request (whatever of it reads), an
// empty result map, the service's slot 22 + n with (parameter, result), the reply number
// 0x8000 | n and the map written into the reply, both containers destroyed. The stream's error
// flag and the operation's outcome are not looked at: the reply is written all the same.
void HandleMapLongIdsToShortIds(uint32_t request, uint32_t reply, uint32_t service);
void HandleMapShortIdsToLongIds(uint32_t request, uint32_t reply, uint32_t service);
void HandleQueryIdFlagA(uint32_t request, uint32_t reply, uint32_t service);
// Also HandleMapIdsToFlagsB.
void HandleQueryIdFlagB(uint32_t request, uint32_t reply, uint32_t service);
inline void HandleMapIdsToFlagsB(uint32_t request, uint32_t reply, uint32_t service) {
  HandleQueryIdFlagB(request, reply, service);
}

}  // namespace tavo::online::protocol_types
