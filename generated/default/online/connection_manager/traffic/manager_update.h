// The connection manager's update pass: the packets queued for sending (packet_dispatch.h's
// SendTransportPacket into the pending list of outgoing packet groups) built into datagrams and
// sent to remote destinations through the SharedSocket, or delivered to the manager's own
// PortSocket when self-addressed (through the address translator first, when one is installed);
// in forced-receive mode the loopback datagrams go through each PortSocket's receive queue,
// which the pass drains one datagram per socket.
//
// The pass swaps the pending and work lists under the master lock and flushes the work list
// without it (the whole pass under it when the manager flushes at once), so other threads keep
// queuing. A flush that stops early (a socket whose last datagram the receive pass has not taken,
// a datagram that cannot be built or a loopback delivery refused) puts the unsent groups back in
// front of what was queued meanwhile, each later packet joining an unsent group it may share a
// datagram with.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// The header allowance of a remote datagram: 29 bytes with the alternative-header setting on,
// 31 with it off (the default; a framework reset restores it).
inline constexpr uint32_t kAlternativeHeaderAllowance = 29;
inline constexpr uint32_t kHeaderAllowance = 31;
bool AlternativeHeaderSetting();
void SetAlternativeHeaderSetting(bool on);

// The payload limit of a remote datagram: the SharedSocket's maximum datagram size less the
// header allowance (0 when it is not larger).
uint32_t RemoteDatagramPayload(uint32_t shared_socket);

// One pass (see above).
void FrameworkUpdate(uint32_t manager);

// True when the SharedSocket is open, its local-address source (a PortSocket) is known and the
// destination (a 16-byte socket address) differs from that socket's bound address in IPv4
// address or port.
bool IsRemoteDestination(uint32_t shared_socket, uint32_t destination);
// Sends the datagram (taking over the caller's reference) to the destination through the
// manager's socket of `socket_key` (the SharedSocket's own socket when the key has none), counted
// in the SharedSocket's packets-sent (1) and bits-sent ((size + 28) x 8) meters.
void SendDatagram(uint32_t shared_socket, uint32_t datagram, uint32_t destination,
                  uint16_t socket_key);
// A datagram handed to a PortSocket as if received from `source` (a 32-byte socket-address
// block): when it holds bytes (size cut to capacity), it becomes the socket's received datagram
// (a reference of the receive record's; one held before is released), HandleSocketDatagram runs
// and the socket's receive-pending byte is set; true when that handled it. False for a missing
// or empty datagram.
bool DeliverLoopbackDatagram(uint32_t socket, uint32_t datagram, uint32_t source);
// A datagram received on a PortSocket handed to its manager's intake (HandleReceivedDatagram).
bool HandleSocketDatagram(uint32_t socket, uint32_t datagram, uint32_t source);

}  // namespace tavo::online::connection_manager
