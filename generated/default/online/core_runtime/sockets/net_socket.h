// The framework's socket (foundation::NetSocket): construction, opening, overlapped sends and
// receives described by SocketOperation records, and their bookkeeping. With a network provider
// installed (foundation/sockets/net_socket.h) every operation goes to the socket's context instead.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// The Winsock code of a transfer still in flight, handed to SettleSocketOperation.
inline constexpr uint32_t kPendingCode = 997;

// State 3, local address family 2, datagram 1, the hook argument, no handle, limit 1000, VDP 0,
// the provider's context for the argument (0 without a provider). Returns the socket.
uint32_t NetSocketInit(uint32_t socket, uint32_t hook_argument);
// SocketClose, then with a provider its slot 2 on the context (0 or not).
void NetSocketDestroy(uint32_t socket);
// Opens a datagram (UDP) or stream (TCP) socket, or one of the console's protocol 254 when the
// platform-protocol setting is on and the hook argument is 0; non-blocking, and broadcast for a
// datagram socket that is not VDP. 1 with state 0, else 0 (the state unchanged). A handle the
// socket already had is not closed.
uint32_t NetSocketOpen(uint32_t socket, uint8_t datagram);
// Start an overlapped transfer described by `operation`: 0 started or completed, -1 failed (the
// error in the operation).
int32_t NetSocketSendTo(uint32_t socket, uint32_t data, uint32_t length, uint32_t address,
                        uint32_t operation);
int32_t NetSocketReceiveFrom(uint32_t socket, uint32_t data, uint32_t capacity, uint32_t address,
                             uint32_t operation);
// After a platform start returning `result`: -1 with the pending code leaves the operation
// pending (1); -1 with another error completes it with that error (0); else completes it (1).
uint32_t SettleSocketOperation(uint32_t socket, int32_t result, uint32_t pending_code,
                               uint32_t operation);
// The operation's error: with a context its error field; else 0 when the platform reports the
// transfer finished (the count stored in the operation), or the Winsock error (996 in flight).
uint32_t GetSocketOperationResult(uint32_t socket, uint32_t operation);

}  // namespace tavo::online::core_runtime
