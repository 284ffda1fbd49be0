// The request endpoint's record (request_endpoint.h).
#pragma once

#include <vdk/guest/be.h>
#include <cstdint>

#include "online/client_proxies/client_proxies_endpoint_records.h"

namespace tavo::online::remote_calls {

// The request endpoint (RequestEndpoint): the framework's protocol host (its endpoint maps, the
// connection being routed, the dispatch guard, the traffic map), then the shared server protocol
// (a RegistryServerProtocolRecord), the peer record (its words 2 and 3, at +8 and +12, are the
// peer's two address words) and the endpoint's own server protocol (a ServerProtocolRecord).
// None of the three is owned.
struct RequestEndpointRecord {
  client_proxies::FrameworkProtocolHostRecord host;
  vdk::be_u32 shared_server_protocol;
  vdk::be_u32 peer_link;
  vdk::be_u32 own_server_protocol;
};
VDK_RECORD_SIZE(RequestEndpointRecord, 100);
VDK_RECORD_OFFSET(RequestEndpointRecord, shared_server_protocol, 88);
VDK_RECORD_OFFSET(RequestEndpointRecord, peer_link, 92);
VDK_RECORD_OFFSET(RequestEndpointRecord, own_server_protocol, 96);
// The peer record's two address words.
inline constexpr uint32_t kPeerLinkFirstWordOffset = 8;
inline constexpr uint32_t kPeerLinkSecondWordOffset = 12;

}  // namespace tavo::online::remote_calls
