// The teardown of the transport's objects that share packets: a connection (its packets leave its
// stream's resend list before anything else goes, so the network thread never meets a packet of
// a dead connection there) and a transport stream (every connection it holds is terminated before
// its tables go).
//
// Lock discipline of DestroyTransportConnection: its callers hold the master lock (the receive
// pass, the resend scan, the table's operations). The steps that touch the stream's resend list
// run inside a master-lock scope of the destructor's own; the releases after them (the windows,
// the meters, the address) need no lock, as nothing else reaches the connection any more. The
// scope is the destructor's, entered and left once: the caller's hold is never given up on its
// behalf, so a caller's scope stays balanced (the lock is recursive; a nested scope takes nothing
// more).
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// In order: the connection's own class back; under the master lock the ping and Syn packets out
// of the stream's resend list and released, the stream's notices naming the connection taken out
// of its notification list, every packet of the reliable send window out of the resend list;
// then the send window's packets released and the receive window emptied, both windows deleted, the reference word released, the meters destroyed, the pending connect
// request's payload released and the request cleared, and the addressed-endpoint base torn down
// (DestroyAddressedEndpoint: the registrations back to the stream, the peer address destroyed).
// Also the body of the connection's deleting destructor (transport_connections.h).
void DestroyTransportConnection(uint32_t connection);

// The stream's port closed: when its port byte (the stream byte) is set and its manager's stream
// port table holds the stream under (type << 4) | port, that entry is removed (a stream that goes
// must not stay reachable from the dispatch) and the port byte cleared; then, under the stream's
// lock, every connection of its table is set to state 4 (dead).
void CloseStreamPort(uint32_t stream);

// In order: the stream's own class back; its port-table entry removed (as CloseStreamPort does);
// its closing byte 1; every connection of its table terminated (the connection's
// TerminateConnection, reason 1, in table order, over the table as it stood, each while the
// table still holds it); when its port byte was set, the connections left marked dead (state 4:
// after the terminations, so each established or active connection's listener hears of its end
// once); its notifications drained (DrainStreamNotifications); the notification list's head, the
// keyed maps and their key list, the owned-object holder (the object it owns deleted), the
// connections left (deleted) and the table's storage, the resend list's nodes given back; the
// ServiceHostUser base released (the service host reference the construction took).
void DestroyTransportStream(uint32_t stream);
// Slot 0 of the stream's class: DestroyTransportStream, then with bit 0 of `flags` the block
// freed (category 3). Returns the stream.
uint32_t DeleteTransportStream(uint32_t stream, uint32_t flags);

// The manager's SharedSocket member's destructor (the manager's entry for it): when the member is
// registered and bound to a manager, its registered byte becomes 0 when the manager's stream port
// table still holds its type-8 stream under (8 << 4) | 1 and 1 when it does not (as the
// unregistration reads it); then its type-8 stream's body goes (the keyed table, the base class
// back). Its own containers and meters are the manager's teardown's.
void DestroySharedSocketMember(uint32_t member);

}  // namespace tavo::online::connection_manager
