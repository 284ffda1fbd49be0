// The peer service endpoint classes: two serving endpoints with the peer client's shape
// (client_proxies/endpoints/protocol_endpoints.h: three owned rate meters) and classes of their own, and the
// destructor bodies of three protocol client classes without members of their own.
//
// PeerServiceEndpoint: the endpoint base's slots with slot 0 its deleting destructor and slots 3
// and 4 the peer service class's type identity (class_type_identity.h: PeerServiceType).
// PeerServiceEndpointB (PeerServiceEndpointBRecord): the endpoint base's slots with slot 0 its
// deleting destructor, one word of its own, and protocol id 1.
//
// Addresses are guest addresses.
#pragma once

#include <cstdint>

#include "online/client_proxies/endpoints/endpoint_object_methods.h"

namespace tavo::online::call_handlers {

// The endpoint this class serves.
inline constexpr uint16_t kPeerServiceEndpointBProtocolId = 1;

uint32_t PeerServiceEndpointTable();
// ConstructPeerProtocolClient with flags 1, then the class's table. Returns the endpoint.
uint32_t ConstructPeerServiceEndpoint(uint32_t endpoint);
// DestroyPeerProtocolClient (the class has no members of its own).
void DestroyPeerServiceEndpoint(uint32_t endpoint);
// Slot 0: the destructor, then FrameworkDelete on bit 0 of `flags`. Returns the endpoint.
uint32_t DeletePeerServiceEndpoint(uint32_t endpoint, uint32_t flags);

uint32_t PeerServiceEndpointBTable();
// ConstructPeerProtocolClient with flags 1, its word 0, the class's table, protocol id 1.
uint32_t ConstructPeerServiceEndpointB(uint32_t endpoint);
// The class's table back, then DestroyPeerProtocolClient.
void DestroyPeerServiceEndpointB(uint32_t endpoint);
uint32_t DeletePeerServiceEndpointB(uint32_t endpoint, uint32_t flags);

// The destructor bodies of the three protocol client classes without members of their own: the
// service protocol client's (its target released, the endpoint base destroyed).
inline void DestroyServiceProtocolA(uint32_t client) {
  client_proxies::DestroyServiceProtocolClient(client);
}
inline void DestroyServiceProtocolB(uint32_t client) {
  client_proxies::DestroyServiceProtocolClient(client);
}
inline void DestroyServiceProtocolC(uint32_t client) {
  client_proxies::DestroyServiceProtocolClient(client);
}

}  // namespace tavo::online::call_handlers
