// Message routing, request serving and reply delivery of the framework's protocol host
// (protocol_host_tables.h): a received request goes to the serving endpoint of its protocol,
// whose dispatcher runs the method and fills a reply that goes back on the same connection; a
// received reply goes to the client endpoint (proxy) of its protocol, which completes the pending
// call it matches and fills its out-parameters; a call to an endpoint of the same host takes the
// same pieces without a connection.
//
// One request path serves every host: RouteReceivedMessage reaches the host's operations through
// its class (slots 2, 3, 10 and 11), so a host class that binds its own (the 30-method service's
// request endpoint among them) routes through the same body.
//
// Locks (one rule for every request dispatch): an endpoint without kEndpointSecondSendPath runs
// its dispatcher under the master lock of the current framework core (taken by
// RunIncomingRequest, recursive), one with it runs without taking it. The routing of a request
// takes no lock of its own around the dispatch; the reply path holds the master lock across the
// client endpoint's lookup, the reader and the call's end. Lock order: the master lock is taken
// before any object lock, so the thread that routes or dispatches holds no lock of a higher rank
// (scheduler, object, HTTP or allocator locks): checked where a dispatch starts, with the
// framework's lock-order checking (sanitizer builds and the framework tests), which reports and
// aborts.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// The framework's dispatch meters: requests dispatched under the master lock, without it, those
// that took more than kSlowRequestMs from their start and those whose dispatcher alone did.
enum class DispatchMeter : uint32_t { kLocked = 0, kUnlocked = 1, kSlowRequest = 2, kSlowDispatch = 3 };
inline constexpr uint32_t kDispatchMeterCount = 4;
inline constexpr int64_t kSlowRequestMs = 500;
// The guest address of one of the four meters (rate meter records made once per framework
// generation).
uint32_t DispatchMeterAddress(DispatchMeter meter);

// The endpoint's three meters (calls, request bytes, reply bytes: PeerProtocolClientRecord's owned
// words), those it lacks made (SetUpPeerClientMembers).
void EnsureEndpointMeters(uint32_t endpoint);

// Runs one request on the serving endpoint E (a peer-shaped endpoint): counts the call, pushes a
// caller record (the connection's two registration words and its peer's IPv4 address; without a
// connection E's own words and 0), binds E to the connection, runs E's dispatcher (slot 22 with
// request, reply, written, connection) under the master lock unless E has
// kEndpointSecondSendPath, counts slow runs, unbinds E again unless it is bound to local delivery,
// pops the caller record, clears *written for an endpoint that never answers
// (kEndpointSetUpByService) and, for an endpoint with kEndpointForwardNotifications and a
// connection, counts the request's and the reply's payload bytes. `written` is the address of a
// byte. Also ServeOnEndpoint (the host's dispatch of one request).
void RunIncomingRequest(uint32_t endpoint, uint32_t request, uint32_t reply, uint32_t written,
                        uint32_t connection);
inline void ServeOnEndpoint(uint32_t endpoint, uint32_t request, uint32_t reply, uint32_t written,
                            uint32_t connection) {
  RunIncomingRequest(endpoint, request, reply, written, connection);
}

// RunIncomingRequest between the enter and leave operations of the host's dispatch guard (its
// slots 1 and 2), the arguments passed through unchanged: the guard is held for the whole run of
// the call, the service's work and the writing of the reply body included.
void DispatchUnderHostGuard(uint32_t host, uint32_t endpoint, uint32_t request, uint32_t reply,
                            uint32_t written, uint32_t connection);

// The request after its protocol header: reads the call id, runs it on `endpoint` behind the
// host's dispatch guard (DispatchUnderHostGuard) or, with no endpoint, records 0x80010002 as the
// current incoming call's outcome and answers; when *written is set writes WriteReply (status,
// call id, body) into `out`, without a protocol header. Also ServeRequestOnEndpoint and
// HandleEndpointRequest.
void HostHandleRequest(uint32_t host, uint32_t endpoint, uint32_t request, uint32_t out,
                       uint32_t written, uint32_t connection);
inline void ServeRequestOnEndpoint(uint32_t host, uint32_t endpoint, uint32_t request,
                                   uint32_t out, uint32_t written, uint32_t connection) {
  HostHandleRequest(host, endpoint, request, out, written, connection);
}
inline void HandleEndpointRequest(uint32_t host, uint32_t endpoint, uint32_t request, uint32_t out,
                                  uint32_t written, uint32_t connection) {
  HostHandleRequest(host, endpoint, request, out, written, connection);
}

// Slot 2: AnswerRequestOnEndpoint with the serving endpoint of `id` (the host's slot 10).
uint32_t ServeRequest(uint32_t host, uint16_t id, uint32_t request, uint32_t reply,
                      uint32_t written, uint32_t connection);
// A request for protocol `id` that `endpoint` (0: none) is to serve: for protocol 1 without an
// endpoint it is left unread and unanswered (*written 0, 0 returned); otherwise
// HostHandleRequest, with the reply's protocol header in front when *written is set (an unserved
// protocol: status 0, 0x80010002, the call id). Returns the endpoint. The request serving of
// every host class (ServeRequest; the 30-method service's request endpoint,
// remote_calls/request_endpoint.h) ends here.
uint32_t AnswerRequestOnEndpoint(uint32_t host, uint16_t id, uint32_t endpoint, uint32_t request,
                                 uint32_t reply, uint32_t written, uint32_t connection);

// Routes one received message (a PooledBuffer starting with its length header) that came on
// `connection` (0 for none): a request is served under `record` (an IncomingCallRecord), between
// the call observer's request-start and request-end notices (call_observer_hook.h), and its
// reply, when one is due and not deferred, sent back on the connection (its slot 23 with the
// finished buffer and the reliable option); a reply is handed, under the master lock, to slot 3
// of the reply delegate, or of this host without one. A message whose header does not read is
// dropped. The traffic map counts both directions. The request's steps under their other names:
// the record's scope is AdvanceGenerationAndClearResult and the registry's NotifyObjectRemoved
// before the call, NotifyObjectAdded after the reply went (IncomingCallScope); the observer's
// notices are CallMonitorEnter and CallMonitorLeave(connection); the deferred reply is the
// record's replyWithheld; serving is the host's slot 2 (the request endpoint's
// HandleIncomingRequest). A reply is sent only on a connection (local routing has none to answer
// on).
void RouteReceivedMessage(uint32_t host, uint32_t record, uint32_t connection, uint32_t buffer);
// RouteReceivedMessage with the host's current connection set to `connection` meanwhile. Also
// ReceiveFromConnection (the request endpoint's receive entry).
void RouteReceivedMessageFromConnection(uint32_t host, uint32_t record, uint32_t connection,
                                        uint32_t buffer);
inline void ReceiveFromConnection(uint32_t host, uint32_t record, uint32_t connection,
                                  uint32_t buffer) {
  RouteReceivedMessageFromConnection(host, record, connection, buffer);
}

// Slot 3: the client endpoint of `id` in the protocol registry, given the reply
// (HandleProxyReply). Returns it, or 0 (the reply dropped).
uint32_t DeliverReplyByProtocolId(uint32_t host, uint16_t id, uint32_t reply, uint32_t connection);

// A reply for a client endpoint (also HandleIncomingReply): the proxy's current call set from
// the connection (SetCurrentCall), the status and call id read, and the pending call matched by
// (call id, connection, the proxy's protocol id); a reply that matches none is not read further.
// Success: the proxy's reply reader (slot 22 with the message and the call) fills the
// out-parameters, then the call ends Succeeded {0x00010001}, or, when reading set the message's
// error flag, Failed with the default failure {0x80010001}; a reader that ended the call itself
// keeps the outcome it gave. Failure: the call ends Failed with the code the reply carried.
void HandleProxyReply(uint32_t proxy, uint32_t reply, uint32_t connection);
inline void HandleIncomingReply(uint32_t proxy, uint32_t reply, uint32_t connection) {
  HandleProxyReply(proxy, reply, connection);
}

// Slot 11: serves `request` (positioned after its protocol header) on `endpoint` for `proxy` of
// the same process under an incoming-call record of its own, and hands the reply, when one is
// written, to HandleProxyReply under the master lock. The FrameworkResult at `result` becomes the
// served call's outcome. Returns `result`.
uint32_t DeliverLocalCall(uint32_t result, uint32_t host, uint32_t request, uint32_t proxy,
                          uint32_t endpoint, uint32_t connection);

}  // namespace tavo::online::client_proxies
