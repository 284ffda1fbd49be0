// FrameworkSocket (sockets_records.h): the core runtime's socket wrapper, each
// operation one platform call under the object's own lock (skipped while framework locking is
// disabled; the lock is recursive), and the platform provider whose contexts are such sockets.
//
// Its method table has the per-socket context's slots (foundation/sockets/net_socket.h), so the provider
// hands the sockets out as contexts: 0 open (kind), 1 close, 2 bind (port), 3 receive-from,
// 4 send-to, 5 connect, 6 receive, 7 send, 8 broadcast, 9 non-blocking, 10 sync, 11 the deleting
// destructor.
//
// Transfer status: 0 done (the count stored when asked for), 1 failed, 2 would block
// (WSAEWOULDBLOCK); connect answers 3 for would block.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

inline constexpr uint32_t kTransferDone = 0;
inline constexpr uint32_t kTransferFailed = 1;
inline constexpr uint32_t kTransferWouldBlock = 2;
inline constexpr uint32_t kConnectInProgress = 3;

// Socket kinds of FrameworkSocketOpen: UDP, TCP, and the console's protocol 254 over a stream
// type (a plain UDP socket on the host).
inline constexpr uint32_t kSocketKindDatagram = 0;
inline constexpr uint32_t kSocketKindStream = 1;
inline constexpr uint32_t kSocketKindVdp = 2;

// The class table, no handle, the lock built (tag 0). Returns the socket.
uint32_t FrameworkSocketInit(uint32_t socket);
// A new socket object (28 bytes, category 3), 0 when the allocation fails.
uint32_t CreateFrameworkSocket();
// Closes the handle (when there is one), releases the lock and, with flag bit 0, the storage.
uint32_t FrameworkSocketDeletingDestructor(uint32_t socket, uint32_t flags);

// Creates the platform socket of the kind (other kinds create nothing), then non-blocking and,
// for kind 0, broadcast: true when the object holds a valid socket.
bool FrameworkSocketOpen(uint32_t socket, uint32_t kind);
// closesocket (its result ignored) and no handle; true.
bool FrameworkSocketClose(uint32_t socket);
// Binds to `port` on every local address: true when bind returned 0.
bool FrameworkSocketBind(uint32_t socket, uint16_t port);
// One datagram of at most `length` bytes; `from` (a NetAddressPort) and `received` may be 0.
uint32_t FrameworkSocketReceiveFrom(uint32_t socket, uint32_t buffer, uint32_t length,
                                    uint32_t from, uint32_t received);
// One datagram to the NetAddressPort `to`; `sent` may be 0.
uint32_t FrameworkSocketSendTo(uint32_t socket, uint32_t buffer, uint32_t length, uint32_t to,
                               uint32_t sent);
// On a connected socket; `sent` / `received` may be 0 (nothing is written on failure).
uint32_t FrameworkSocketSend(uint32_t socket, uint32_t buffer, uint32_t length, uint32_t sent);
uint32_t FrameworkSocketReceive(uint32_t socket, uint32_t buffer, uint32_t length,
                                uint32_t received);
// Connects to the NetAddressPort `peer`: 0, 1 or 3.
uint32_t FrameworkSocketConnect(uint32_t socket, uint32_t peer);
// The broadcast option, 1 for any non-zero byte: true unless the platform refused.
bool FrameworkSocketSetBroadcast(uint32_t socket, uint8_t on);
// FIONBIO with the flag: true when ioctlsocket returned 0.
bool FrameworkSocketSetNonBlocking(uint32_t socket, uint8_t on);
// Enters and leaves the lock: returns once no other thread is inside an operation; true.
bool FrameworkSocketSync(uint32_t socket);
// NetworkStartup's result.
bool FrameworkSocketStartup();

// The platform provider: contexts are new FrameworkSockets (slot 1, the hook argument ignored),
// released with their deleting destructor (slot 2); its wait (slot 3) is the select wait. A
// provider object is one word (its table); 0 when the allocation fails.
uint32_t CreateFrameworkSocketProvider();
void DestroyFrameworkSocketProvider(uint32_t provider);

}  // namespace tavo::online::core_runtime
