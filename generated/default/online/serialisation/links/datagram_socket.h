// The datagram socket object: the framework socket extended with the socket operation set it
// registers in, its send and receive operations (two entries of that set), a peer address and two
// queue pairs (condition_queues.h) bound to the two link condition blocks of the network host
// that owns it. The record is core_runtime::ConnectionSocketRecord (the send queue pair is its
// send delay line, on the host's first conditions; the receive pair on the second), which packet
// sending and the delay lines read. The socket object the socket teardown describes is this one.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::serialisation {

inline constexpr vdk::guest::Entry<MethodRun(48, MethodGroup::kSockets).Address(0),
                                   uint32_t(uint32_t, uint32_t)>
    kDeleteDatagramSocketEntry;

// The base socket with `owner` as its kind word (closed: state 3, no handle), both flags 0, the
// peer address family 2 and zero, the send pair on the host's first conditions and the receive
// pair on its second, the registry stored, then the send operation and the receive operation
// taken from the registry (each 0 when the registry is 0 or full: the socket is still built).
void ConstructDatagramSocket(uint32_t socket, uint32_t registry, uint32_t owner, uint32_t host);
// Closes the socket, releases the send then the receive operation (one still in flight gets up
// to 1,000 ms), destroys the receive pair then the send pair with the packets they still hold,
// then the base socket (closed again, the provider's per-socket context released). Alias:
// SocketObjectDestroy.
void DestroyDatagramSocket(uint32_t socket);
inline constexpr auto SocketObjectDestroy = &DestroyDatagramSocket;
// DestroyDatagramSocket, then the block freed (category 3) when bit 0 of `flags` is set.
uint32_t DeleteDatagramSocket(uint32_t socket, uint32_t flags);

}  // namespace tavo::online::serialisation
