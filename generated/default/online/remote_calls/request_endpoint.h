// The request endpoint of the remote-call service (RequestEndpoint,
// remote_calls_request_records.h): a framework protocol host (client_proxies/hosts/protocol_host_tables.h)
// whose serving slot (host slot 2) is HandleIncomingRequest, so that a request finds its protocol
// object in the instance's protocol registry (FindProtocol) before the endpoint's own maps. Its
// receive entry (ReceiveFromConnection) and the routing of every received message
// (RouteReceivedMessage) are the framework host's (client_proxies/hosts/request_serving.h); its other
// slots are the framework host's too.
//
// A request: the registry's serving map names the protocol object of the id; without one the
// endpoint is asked (ResolveUnknownProtocol: its slot 10, the host's serving endpoint of the id).
// Protocol 1 served by nobody is left unread and unanswered; any other unserved id is answered
// status 0, 0x80010002 and the call id. A found object runs behind the endpoint's dispatch guard
// (DispatchUnderHostGuard) with the endpoint as its host for the length of the call, so that the
// outcome it records (RecordDispatchError) is the endpoint's current record's; an object that
// runs under the master lock is rebound and served under it (endpoints on other threads take
// turns), and its host link goes back after the call unless the call attached it elsewhere. The
// reply is the reply header, the status of that outcome, the call id and, on success only, the
// body.
// Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

// The class: the framework host's slots with HandleIncomingRequest at slot 2 (made once per
// framework generation).
uint32_t RequestEndpointTable();
// ConstructFrameworkProtocolHost(endpoint, reply_delegate), this class, the three words after the
// host 0. Returns the endpoint (sizeof(RequestEndpointRecord) bytes). Its deleting destructor is
// the framework host's (the three words own nothing).
uint32_t ConstructRequestEndpoint(uint32_t endpoint, uint32_t reply_delegate);

// Slot 2: serves the request (positioned after its protocol header) of protocol `id`, writing the
// reply into `reply` and setting the byte at `written` when it is to be sent (see above). Returns
// the protocol object that served it, or 0.
uint32_t HandleIncomingRequest(uint32_t endpoint, uint16_t id, uint32_t request, uint32_t reply,
                               uint32_t written, uint32_t connection);

// The peer record's two address words copied into the own server protocol's two key words, then
// the own protocol entered in the shared protocol's object set (AddServerProtocolObject). False,
// nothing changed, when the endpoint lacks either protocol; the set's answer otherwise.
bool AttachEndpointProtocol(uint32_t endpoint);
// The own protocol taken out of the shared protocol's object set (RemoveServerProtocolObject).
bool DetachEndpointProtocol(uint32_t endpoint);

}  // namespace tavo::online::remote_calls
