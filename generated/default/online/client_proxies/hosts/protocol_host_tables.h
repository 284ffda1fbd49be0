// The framework's protocol host (FrameworkProtocolHostRecord; also EndpointMapHost): its
// construction and destruction, its class, its two endpoint maps (registration, removal, the
// lookup that clones a missing endpoint from the reply delegate, the bulk copy of the delegate's
// endpoints), the notification of its endpoints when a connection goes (which also fails every
// call still waiting on it) and the small operations of its send path. Message routing and
// request serving are request_serving.h's.
//
// The maps hold plain pointers (no reference) and are read and changed under the master lock of
// the current framework core; without a live framework root there is no lock to take and the
// operations run unlocked. A walk that calls endpoints (the connection-loss notices, the delegate
// copy) works from a snapshot of the map taken under the lock and calls only an endpoint that the
// map still names when its turn comes, so an endpoint that registers or removes endpoints while it
// is told changes no walk.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/hosts/protocol_host_accessors.h"

namespace tavo::online::client_proxies {

// The class identity of the framework's protocol host (the host base's slots 0 to 13 filled in)
// and of its dispatch guard.
uint32_t FrameworkProtocolHostTable();
uint32_t DispatchGuardTable();
uint32_t DispatchGuardBaseTable();

// Builds the host in `host` (88 bytes): the host base (ConstructProtocolHost), this class, both
// endpoint maps and the traffic map empty, no current connection, `reply_delegate` kept (also the
// owner), the dispatch guard built in mode 1 and then set to mode 3. Returns the host. Also
// `ConstructEndpointMapHost`(host, owner).
uint32_t ConstructFrameworkProtocolHost(uint32_t host, uint32_t reply_delegate);
inline constexpr auto ConstructEndpointMapHost = &ConstructFrameworkProtocolHost;
// The host's class back and the base's bounded wait for the final call (WaitForHostFinalCall);
// then the guard back to its base class, both endpoint maps emptied and their heads freed (the
// endpoints are not touched) and the traffic map's statistics destroyed, all of them left behind
// (logged) while a call is still under dispatch; then the host base's teardown after the wait.
// Also `DestroyEndpointMapHost`.
void DestroyFrameworkProtocolHost(uint32_t host);
inline constexpr auto DestroyEndpointMapHost = &DestroyFrameworkProtocolHost;
// Slot 0: the destructor, then with bit 0 of flags the block goes back (kept, logged, while a
// call is still under dispatch: ReleaseHostStorage). Returns the host.
uint32_t DeleteFrameworkProtocolHost(uint32_t host, uint32_t flags);

// EndpointMapForKind and HasNoReplyDelegate are protocol_host_accessors.h's.

// The endpoint `map` holds under `id`, or 0.
uint32_t EndpointMapFind(uint32_t map, uint16_t id);
// Enters {id, endpoint} unless the map holds `id` (or is damaged): whether it was entered.
bool EndpointMapInsert(uint32_t map, uint16_t id, uint32_t endpoint);
// The map's entries in ascending id, read in one walk bounded by its count.
std::vector<std::pair<uint16_t, uint32_t>> EndpointMapSnapshot(uint32_t map);

// Slot 4 (also 52.102's AttachEndpoint target, RegisterEndpointWithId): under the master lock the
// endpoint's host becomes this host, then it is entered under its protocol id in the map of its
// kind (slot 18). False when that map already holds the id: the map keeps its entry, the endpoint
// keeps its host.
bool AddHostEndpoint(uint32_t host, uint32_t endpoint);
// Under the master lock: the entry of the endpoint's protocol id erased from the map of its kind,
// whatever endpoint it names; true when one was erased. Slot 5 is its void form
// (`UnregisterMappedEndpoint`).
bool RemoveHostEndpoint(uint32_t host, uint32_t endpoint);
void UnregisterMappedEndpoint(uint32_t host, uint32_t endpoint);
// Under the master lock: the entry of `id` erased from kind_one_endpoints; true when one was.
bool RemoveSecondMapEntry(uint32_t host, uint16_t id);

// Slot 6: the endpoint of `id` in the map of `kind`; when absent, the reply delegate's own slot 6
// (one host up) and a clone (slot 21) of what it answers, given the source's protocol id when its
// own is 0 and registered here through slot 4 (the clone is returned even when that registration
// is refused). 0 without a delegate, a source or a clone. Under the master lock. A chain of hosts
// is followed at most kMaxHostChain hosts up (a delegate cycle ends there).
uint32_t FindOrCloneHostEndpoint(uint32_t host, uint16_t id, uint32_t kind);
inline constexpr uint32_t kMaxHostChain = 64;
// Clones every kind-1 endpoint of the reply delegate whose id this host lacks (ascending id), as
// FindOrCloneHostEndpoint clones one. True.
bool CopyDelegateEndpoints(uint32_t host);

// Slot 10: the serving endpoint of `id` (other_endpoints first, then kind_one_endpoints), or 0.
// Under the master lock.
uint32_t FindServingEndpoint(uint32_t host, uint16_t id);

// Slot 9 (also `HostConnectionClosed`(host, connection)): when both registration words of the
// connection are non-zero, each endpoint of other_endpoints, then of kind_one_endpoints, in
// ascending id, is told (slot 20 with the connection and `argument`) under the master lock, with a
// caller record {the two words, the peer's IPv4 address, no name} pushed around the call. Then, in
// every case and when a live root exists, every call of the root's pending-call table still in
// progress that was sent on the connection or carries its second registration word fails with
// {0x80010004}.
void HostConnectionLost(uint32_t host, uint32_t connection, uint32_t argument);
inline void HostConnectionClosed(uint32_t host, uint32_t connection) {
  HostConnectionLost(host, connection, 0);
}

// Under the master lock the endpoint's host becomes this host when it has none; then the host's
// slot 13 with the same arguments. Returns `result`.
uint32_t ClaimEndpointAndForward(uint32_t result, uint32_t host, uint32_t a, uint32_t b,
                                 uint32_t endpoint, uint32_t d);
// A PostedJob (posted_jobs.h) bound to (host, argument, target) queued at the back of the
// current framework core's job queue (the queue keeps its reference); nothing without a core or
// when the job's block is refused.
void PostHostJob(uint32_t host, uint32_t argument, uint32_t target);
// The send path's lock check: true at once for an endpoint with kEndpointSecondSendPath, else
// whether the calling thread may send, which the framework always grants (true).
bool CheckSendLock(uint32_t endpoint);

// The IPv4 address of a connection's peer (the peer address's socket block), 0 for no connection.
uint32_t ConnectionPeerAddress(uint32_t connection);
// The connection's first and second registration words (0 for no connection); those of the
// forwarding connection in front of it when it has one (call_handlers::RegistrationHolder).
uint32_t ConnectionRegistration1(uint32_t connection);
uint32_t ConnectionRegistration2(uint32_t connection);

}  // namespace tavo::online::client_proxies
