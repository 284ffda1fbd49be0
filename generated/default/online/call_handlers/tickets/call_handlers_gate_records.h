// Records of the ticket gate (ticket_gate.h) as they lie in guest memory (big-endian, 32-bit
// guest pointers): the gate a stream has as its listener and its exchange endpoint.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"

namespace tavo::online::call_handlers {

// TicketGate (category 3, this layer's own layout): the listener of one stream.
//  - stream: the stream it listens on (not owned);
//  - host: the protocol host the accepted connections carry calls to (not owned);
//  - transport: the wrapping transport whose forwarding connections stand in front of them and
//    whose ticket server endpoint answers their ticket requests (not owned);
//  - endpoint: the exchange endpoint (TicketExchangeEndpointRecord), owned, served by the host.
struct TicketGateRecord {
  vdk::be_u32 table;
  vdk::be_u32 stream;
  vdk::be_u32 host;
  vdk::be_u32 transport;
  vdk::be_u32 endpoint;
};
VDK_RECORD_SIZE(TicketGateRecord, 20);

// The exchange endpoint: a peer endpoint of the exchange protocol (FrameworkNew; its class's slot 0
// the peer endpoint's deleting destructor), then the wrapping transport whose InstallRegistrations
// answers the requests (not owned).
struct TicketExchangeEndpointRecord {
  client_proxies::PeerProtocolClientRecord base;
  vdk::be_u32 transport;
};
VDK_RECORD_SIZE(TicketExchangeEndpointRecord, 72);
VDK_RECORD_OFFSET(TicketExchangeEndpointRecord, transport, 68);

}  // namespace tavo::online::call_handlers
