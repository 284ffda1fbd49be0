// Local call delivery: a request of a proxy marked for an endpoint of the same process (its
// explicit target, protocol_endpoints.h) is handed to that endpoint's host at once, without a
// connection. The sending path (SendCallRequest) calls it; it takes no lock itself and runs in the
// caller's thread under the caller's lock, and the local endpoint runs the request within it, so a
// local call can have ended before the sending path returns.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// The proxy's host finds the serving endpoint of the proxy's protocol id (host slot 10); none:
// the call context ends Failed {0x80010002}, false. Otherwise the request is finished
// (FinishMessage), read back as an incoming message over its buffer (its own reference), its
// compact protocol header skipped, and handed to the endpoint's host (slot 11: the incoming
// message, the proxy, the endpoint, connection 0). A success answers true (the local side ends
// the call through the reply path); a failure ends a call still in progress Failed with it (a
// call already ended keeps its state) and answers false. The incoming message is released on
// every path; the request keeps its caller's reference.
bool DeliverCallLocally(uint32_t proxy, uint32_t call, uint32_t request);

}  // namespace tavo::online::client_proxies
