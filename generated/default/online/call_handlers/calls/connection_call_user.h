// The connection's call user: what carries remote calls over a transport connection. The
// connection's Data packets are reassembled into whole messages (serialisation's timed
// reassembly, the fragments of one message bounded in size, count and silence) and each message is
// routed by the user's protocol host (client_proxies::RouteReceivedMessageFromConnection), which
// answers a request on the same connection (its slot 23) and hands a reply to its proxy. When the
// connection closes (terminated, or the peer's Disconnect) the host is told (its slot 9: the calls
// sent on it fail with 0x80010004) and the user goes.
//
// A connection carries calls once a user is attached: its class becomes the user class (the
// connection's own slots, with its deleting destructor, close notice, data delivery and reassembly
// drop replaced) and its listener word names the user. A listening user, installed as a stream's
// listener, attaches a user to each connection the stream accepts. Attaching and detaching hold
// the master lock of the current framework core.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::call_handlers {

// The methods of the user's three classes: the run of subsystem 53 that the transport group
// takes, entries 0 to 10; 48 to 63 are the tests'.
inline constexpr vdk::own::Block kCallUserMethods = MethodRun(53, MethodGroup::kTransport);
inline constexpr uint32_t kFirstCallUserTestEntry = 48;

// The user's own class, in the listener's slot order: 0 delete (user, flags), 1 accept (user,
// stream, peer address, payload, connection) -> 1 when a user could be attached, 2 terminated
// and 3 peer disconnected (nothing: the connection's close notice does the work), 4 whether it
// owns the termination (0: the connection ends as it would without a listener).
uint32_t ConnectionCallUserTable();
// The listener slots 2 to 4 that do nothing (terminated, peer disconnected, owns the termination:
// 0), shared with the ticket gate's class.
inline constexpr vdk::guest::Entry<kCallUserMethods.Address(2), void(uint32_t, uint32_t, uint32_t)>
    kListenerTerminatedEntry;
inline constexpr vdk::guest::Entry<kCallUserMethods.Address(3), void(uint32_t, uint32_t)>
    kListenerPeerDisconnectedEntry;
inline constexpr vdk::guest::Entry<kCallUserMethods.Address(4), uint32_t(uint32_t)>
    kListenerOwnsTerminationEntry;
// The connection class of a carrying connection (the transport connection's slots, 0, 29, 34 and
// 35 replaced).
uint32_t CallCarryingConnectionTable();

// A user of `host` attached to `connection` (see above); 0, the connection unchanged, when its
// block is refused or the connection already has a listener. Returns the user.
uint32_t AttachConnectionCallUser(uint32_t connection, uint32_t host);
// The user of `connection` detached and freed (its unfinished message released), the connection's
// class and listener word as the transport made them. Nothing for a connection without one.
void DetachConnectionCallUser(uint32_t connection);
// The user carrying `connection`, 0 for none.
uint32_t ConnectionCallUserOf(uint32_t connection);

// A listening user of `host` made and installed as the listener of `stream` (a TransportStream):
// every connection the stream accepts from then on carries calls to `host`. 0 when the block is
// refused or the stream has a listener. Returns the listening user.
uint32_t ListenForCallConnections(uint32_t stream, uint32_t host);
// The stream's listening user removed and freed (nothing when its listener is not one).
void StopListeningForCallConnections(uint32_t stream);

// Slot 0 of the user's class: a carrying user detached from its connection first; with bit 0 of
// `flags` the block goes back. Returns the user.
uint32_t DeleteConnectionCallUser(uint32_t user, uint32_t flags);

}  // namespace tavo::online::call_handlers
