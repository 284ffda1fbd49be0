// The connector behind a peer endpoint's transport: the connection manager's stream through which
// an open-link connects, closes and releases its connections, and the transport's binding (its
// service client and second service object) that the link's calls go out through.
//
// The transport itself (a protocol id table owner, session_transport.h) has no room for either,
// so the connector keeps a small table of its own keyed by (instance, transport):
//
//   configured     the local port, the byte and the word CreateSessionTransport hands over;
//   binding        the TransportBinding attached to the transport (owned: retired at shut-down,
//                  deleted by ReleaseRetiredLinkBindings);
//   stream         a type-2 stream made on the instance's connection manager at the first
//                  connect and bound to the configured byte as its stream port (0: any free one);
//                  owned: deleted at shut-down, which deletes every connection it still holds;
//   relays         one call context of the connector's own per connect or close under way.
//
// The instance's connection manager and protocol host come from whoever runs the manager (the
// game's online glue, a test): SetLinkConnectorSetup. Without one, the instance's service host's
// manager; without that too, no connect starts (an open-link then ends 0x8001000D at its connect).
//
// A connect or a close ends the caller's CallContext through a relay: the connection holds the
// relay, never the caller, and the relay's end completes the caller looked up by its call id
// under the master lock; a caller that has gone is left alone. Ended relays are given back at the
// next start made outside a master-lock scope and at shut-down (ReleaseRetiredLinkBindings for a
// shut-down inside one).
//
// Addresses are guest addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"
#include "online/remote_calls/endpoint_links/session_transport.h"
#include "online/remote_calls/peer_links/open_link_operations.h"
#include "online/remote_calls/peer_links/peer_endpoint_neighbours.h"

namespace tavo::online::remote_calls {

inline constexpr vdk::own::Block kLinkConnectorMethods = MethodRun(54, MethodGroup::kDiagnostics);
// A relay's completion callback: (relay, address of the caller's call id word).
inline constexpr vdk::guest::Entry<kLinkConnectorMethods.Address(0), void(uint32_t, uint32_t)>
    kRelayLinkCallEndedEntry;
// The timed service client's slot 5: (client, link) its data protocol client sends on the link's
// primary connection to the instance's host.
inline constexpr vdk::guest::Entry<kLinkConnectorMethods.Address(1), void(uint32_t, uint32_t)>
    kBindTimedClientToLinkEntry;
// The binding callback handed to AttachLinkBinding: (binding, connection) the new connection
// carries calls to the instance's protocol host.
inline constexpr vdk::guest::Entry<kLinkConnectorMethods.Address(2), void(uint32_t, uint32_t)>
    kLinkBindingCallbackEntry;

// The time-out of a connection close.
inline constexpr uint32_t kLinkCloseTimeoutMs = 5000;
// The stream type of a link transport's stream.
inline constexpr uint32_t kLinkStreamType = 2;
// The release's result: it ends at once.
inline constexpr uint32_t kLinkReleaseDone = 0x00010001;

// The current instance's connection manager, its protocol host (connections carry calls to it)
// and the socket key connections are opened with (the manager's local port). Replaced whole;
// forgotten with the framework's state. Without one naming a manager, the instance's service host
// (its slot-1 object, when it is one) gives the manager when that holds a local port (one without
// a socket never updates: a connect on it would never end); the key is then its first port
// unless installed, the host stays as installed (0: none).
struct LinkConnectorSetup {
  uint32_t manager = 0;
  uint32_t host = 0;
  uint16_t socket_key = 0;
};
void SetLinkConnectorSetup(const LinkConnectorSetup& setup);
LinkConnectorSetup GetLinkConnectorSetup();

// --- The transport's neighbours (SessionTransportNeighbours) -------------------------------------

// The transport's entry made (an entry left by a transport that was deleted at the same address
// shut down first) with the port, byte and word.
void ConfigureLinkTransport(uint32_t transport, uint16_t port, uint8_t byte, uint32_t word);
// The binding kept in the transport's entry (made when there is none), with its callback. A
// binding already kept is deleted first. A transport or binding of 0: nothing.
void AttachLinkBinding(uint32_t transport, uint32_t binding, uint32_t callback);
// The binding callback: the connection carries calls to the instance's host.
void LinkBindingCallback(uint32_t binding, uint32_t connection);

// The transport's binding, stream (0 before the first connect) and the reply word it was told.
uint32_t LinkTransportBinding(uint32_t transport);
uint32_t LinkTransportStream(uint32_t transport);
uint32_t LinkTransportReplyWord(uint32_t transport);

// --- The connector (PeerLinkNeighbours, PeerEndpointNeighbours) ----------------------------------

// StartEndpointConnect: the transport's stream (made on first use) opens a connection to
// `address` (a parsed EndpointAddress), the binding callback runs on it, the caller is begun and
// the connect started with a relay that ends the caller: Succeeded once established, Failed with
// the connector's code (0x80050008 when the handshake gives up, or the code the connect answered
// at once). The connection goes to `connection_out`, 0 to `reference_out` (the stream keeps the
// connection while the connect runs). False, nothing begun or stored, without a transport entry,
// a caller, an address or a connection, without a manager while the stream is not made yet, or
// when the caller is already InProgress. Begun and then without a relay: the caller Failed
// 0x8001000D, the connection handed back, nothing stored, false.
bool StartEndpointConnect(uint32_t transport, uint32_t call, uint32_t address, uint32_t timeout_ms,
                          uint32_t connection_out, uint32_t reference_out);
// StartConnectionClose: under the master lock the caller begun and a Disconnect of `connection`
// sent (kLinkCloseTimeoutMs) with a relay that ends the caller when it is acknowledged or given
// up; a connection already closed ends the caller Succeeded at once; the connection's user
// given back and its call user detached. False, nothing begun, for a connection the transport's
// stream does not hold or a caller already InProgress.
// Begun and then without a relay: the caller Failed 0x8001000D, false.
bool StartConnectionClose(uint32_t transport, uint32_t call, uint32_t connection);
// StartConnectionRelease: under the master lock the caller begun, the connection's call user
// detached and its user given back (it leaves the stream once idle), the caller Succeeded with
// 0x00010001 at once. False, nothing begun, as for the close.
bool StartConnectionRelease(uint32_t transport, uint32_t call, uint32_t connection);
// A connection a connect made and the link did not take (the connect failed) handed back: its
// call user detached and its user given back, so that it leaves the stream once idle. Nothing
// for a connection the transport's stream does not hold (one that went with a shut-down).
void HandBackLinkConnection(uint32_t transport, uint32_t connection);
// The transport's connector shut down: a Disconnect sent on each established connection (not
// waited for: the peer learns of the end at once), its stream deleted (which deletes them), its relays given back (a caller still waiting on one ends Failed: the connection's teardown
// ends its connect or disconnect, else 0x80010004),
// its binding retired, its entry forgotten. Nothing for a transport without an entry. Also run
// by the default transport's deleting destructor, so a transport deleted without its shut-down
// leaves nothing behind.
void ShutDownLinkTransport(uint32_t transport);
// The shut-down runs inside job steps, under the master lock, where the binding's registry users
// cannot go (they take the global lock) and where a relay's completion callbacks wait for the
// lock's outermost scope to end: the binding, and the relays of a shut-down inside such a scope,
// are given back later, here, by the next transport's configuration (CreateSessionTransport runs
// without the master lock) or by the instance's owner before it lets the framework go. Inside a
// master-lock scope it does nothing. The number of bindings deleted.
uint32_t ReleaseRetiredLinkBindings();

// GetLinkServiceClient: the endpoint's link's transport's binding's service client, bound to the
// link (slot 5) and holding it; 0 when any of them is missing.
uint32_t GetLinkServiceClient(uint32_t endpoint);
// GetLinkSecondService: the binding's second service object, its protocol client sending on the
// link's secondary connection (the primary one while there is none); 0 when missing.
uint32_t GetLinkSecondService(uint32_t endpoint);
// The binding's identity word (0 without a binding), and the binding told the server's reply word.
uint32_t LinkBindingIdentity(uint32_t transport);
void TellLinkBinding(uint32_t transport, uint32_t reply_word);

// The timed service client's slot 5.
void BindTimedClientToLink(uint32_t client, uint32_t link);
// A relay's end: the caller found by its call id completed with the relay's result.
void RelayLinkCallEnded(uint32_t relay, uint32_t call_id_word);

// The number of relays the transport's connector keeps (ended ones not yet given back).
uint32_t LinkTransportRelayCount(uint32_t transport);

// --- The sets installed by default (and again by a framework reset) -----------------------------

// configure_transport, attach_binding and the binding callback of this connector.
SessionTransportNeighbours DefaultSessionTransportNeighbours();
// link_service_client, link_second_service, the release, the close and the shut-down of this
// connector (create_transport left null: CreateSessionTransport).
PeerEndpointNeighbours DefaultPeerEndpointNeighbours();
// The open-link's connect and its failed connection's hand-back, the binding's identity and
// notice, the endpoint's address-options object (its embedded holder) and its link notice
// (nothing to do: the endpoint keeps no state for it) filled into `n`.
void AddLinkConnectorNeighbours(PeerLinkNeighbours& n);

}  // namespace tavo::online::remote_calls
