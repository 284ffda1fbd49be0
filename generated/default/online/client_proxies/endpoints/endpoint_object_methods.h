// The methods of three endpoint classes beyond the endpoint base (protocol_endpoints.h): the
// serving peer endpoint (a peer protocol client with flags 1 and a table of its own), the service
// protocol client's destruction (its counted target released) and the serving protocol object's
// member notification (ServerProtocolRecord, client_proxies_endpoint_records.h). Addresses are
// guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// --- The serving peer endpoint --------------------------------------------------------------

// The endpoint base's slots with slot 0 DeleteServingPeerEndpoint.
uint32_t ServingPeerEndpointTable();
// ConstructPeerProtocolClient with flags 1 (the three owned objects 0), then the class's table.
// Returns the endpoint.
uint32_t ConstructServingPeerEndpoint(uint32_t endpoint);
// The peer client's destructor (DestroyPeerProtocolClient: each owned object destroyed, freed and
// cleared, then the endpoint base's).
void DestroyServingPeerEndpoint(uint32_t endpoint);
// Slot 0: the destructor, then FrameworkDelete on bit 0 of `flags`. Returns the endpoint.
uint32_t DeleteServingPeerEndpoint(uint32_t endpoint, uint32_t flags);

// --- The service protocol client ------------------------------------------------------------

// The class's table; a target that is set released (its slot 2) and cleared; then the endpoint
// base's destructor (its table, NamedObjectDestroy).
void DestroyServiceProtocolClient(uint32_t client);
// Slot 0: the destructor, then FrameworkDelete on bit 0 of `flags`. Returns the client.
uint32_t DeleteServiceProtocolClient(uint32_t client, uint32_t flags);

// --- The serving protocol object ------------------------------------------------------------

// When the protocol's key pair is (`first`, `second`): every member, in the set's order, gets its
// slot 1 with `argument` (the member first). The members are taken before the first call, so a
// member that leaves or joins the set during the calls changes nothing of this walk; the walk
// meets at most the set's count of members along sound links.
void NotifyServerProtocolMembers(uint32_t protocol, uint32_t first, uint32_t second,
                                 uint32_t argument);

}  // namespace tavo::online::client_proxies
