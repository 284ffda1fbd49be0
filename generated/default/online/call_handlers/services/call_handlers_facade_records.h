// The service facades and the second peer service endpoint as they lie in guest memory.
#pragma once

#include <vdk/guest/be.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"

namespace tavo::online::call_handlers {

// The two-protocol facade (TwoProtocolFacade): its class, then the protocol-18 client (the flag
// service's proxy) and the protocol-19 client (the name-list service's proxy), both owned.
struct TwoProtocolFacadeRecord {
  vdk::be_u32 table;
  client_proxies::ServiceProtocolClientRecord protocol18;
  client_proxies::ServiceProtocolClientRecord protocol19;
};
VDK_RECORD_SIZE(TwoProtocolFacadeRecord, 124);
VDK_RECORD_OFFSET(TwoProtocolFacadeRecord, protocol18, 4);
VDK_RECORD_OFFSET(TwoProtocolFacadeRecord, protocol19, 64);

// The protocol-11 facade (Protocol11Facade): its class, then the protocol-11 client (the
// address-exchange service's proxy), owned.
struct Protocol11FacadeRecord {
  vdk::be_u32 table;
  client_proxies::ServiceProtocolClientRecord protocol11;
};
VDK_RECORD_SIZE(Protocol11FacadeRecord, 64);
VDK_RECORD_OFFSET(Protocol11FacadeRecord, protocol11, 4);

// The second peer service endpoint (PeerServiceEndpointB, protocol 1): the peer client and one
// word of its own. The first (PeerServiceEndpoint) has the peer client's shape alone.
struct PeerServiceEndpointBRecord {
  client_proxies::PeerProtocolClientRecord base;
  vdk::be_u32 word;
};
VDK_RECORD_SIZE(PeerServiceEndpointBRecord, 72);
VDK_RECORD_OFFSET(PeerServiceEndpointBRecord, word, 68);

}  // namespace tavo::online::call_handlers
