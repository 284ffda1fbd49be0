// The connection manager's transport ports (connection_manager_socket_records.h): the PortSocket
// of a local UDP port, its construction and destruction, opening a port (socket made, bound to the
// IPv4 wildcard address, filed in the manager's socket table under the port actually bound, first
// receive posted) and closing every port at shutdown. Releasing one port is the manager's
// ReleaseTransportPort (its class slot, connection_manager_methods.h).
#pragma once

#include <cstdint>

#include "online/collections/id_tables.h"

namespace tavo::online::connections {

// Removes the entry of `port` from a socket table (the later entries one place forward): true when
// an entry went. The PortSocket itself is not touched.
inline bool EraseSocketEntry(uint32_t table, uint16_t port) {
  return collections::ShortIdTableErase(table, port) != 0;
}

// The datagram socket in the manager's socket wait set (its kind word and host the manager), then
// the handler, the manager, receive size 0, one user, no bound port, receive-pending 0, an empty
// receive record. Returns the socket.
uint32_t ConstructPortSocket(uint32_t socket, uint32_t wait_set, uint32_t handler,
                             uint32_t manager);
// The receive record's buffer released (state 0), then the datagram socket destroyed (closed,
// its operations given back to the wait set).
void DestroyPortSocket(uint32_t socket);

// Opens the local port `port` (0: the network layer chooses) for `handler`: true with the port
// bound written to the u16 at `bound_out` (when not 0), the socket filed in the table and its
// first receive posted with a buffer of the manager's maximum datagram size. False when the
// socket object cannot be had or the socket cannot be made (`bound_out` not written), or when the
// bind fails (`bound_out` = 0); the table is then unchanged and everything made is freed. The
// caller holds the master lock.
bool OpenTransportPort(uint32_t manager, uint16_t port, uint32_t bound_out, uint32_t handler);

// Under the master lock: the manager's ReleaseTransportPort on the first entry's port until the
// table is empty; false at the first release that fails (the rest left in place). A release that
// leaves the table as it was (a port whose socket still has users) is repeated; the loop ends,
// logged, after as many releases as the table's entries could have users (2^20), so a socket
// that never leaves cannot hold the shutdown.
bool CloseAllTransportPorts(uint32_t manager);

// The SharedSocket member's wants-registration byte = `enable`. Enabling registers its type-8
// stream on port 1 of the owning manager's stream port table (the member's registered byte and the
// manager's socket-registered flag = the result); disabling runs the member's stream
// unregistration (its entry, connection_manager_methods.h). Nothing is registered for a member
// without a manager.
void SetSharedSocketRegistration(uint32_t member, uint8_t enable);

}  // namespace tavo::online::connections
