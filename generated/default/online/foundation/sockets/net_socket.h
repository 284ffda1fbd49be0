// The framework socket's platform operations (NetSocket, sockets_records.h) and the
// replaceable network provider.
//
// The provider is a process-wide object (0: the platform's sockets). When one is installed, each
// socket gets a per-socket context from it at construction, and closing, binding, transfers and
// waits go to that context instead of the platform. Provider slots: 1 create a context (hook
// argument) -> context, 2 release a context, 3 wait (entries, count, time-out ms) -> byte.
// Context slots: 0 open (mode 0 datagram, 1 stream, 2 the console's datagram protocol) -> byte,
// 1 close, 2 bind (port) -> byte, 3 receive-from (data, capacity, NetAddressPort, count out),
// 4 send-to (same), 6 receive (data, capacity, count out), 7 send (same) -> status 0 done,
// 1 failed, 2/3 pending, 4+ failed untouched. The core runtime's FrameworkSocket has these slots.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// Provider slots and context slots.
inline constexpr uint32_t kProviderCreateContext = 1;
inline constexpr uint32_t kProviderReleaseContext = 2;
inline constexpr uint32_t kProviderWait = 3;
inline constexpr uint32_t kContextOpen = 0;
inline constexpr uint32_t kContextClose = 1;
inline constexpr uint32_t kContextBind = 2;
inline constexpr uint32_t kContextReceiveFrom = 3;
inline constexpr uint32_t kContextSendTo = 4;
inline constexpr uint32_t kContextReceive = 6;
inline constexpr uint32_t kContextSend = 7;

// The ports tried, in rising order, when a provider socket binds to port 0.
inline constexpr uint16_t kFirstProviderPort = 9104;
inline constexpr uint16_t kLastProviderPort = 9199;

// The installed provider (0 for none). Aliases: GetSocketHook, SetSocketHook.
uint32_t GetNetworkProvider();
void SetNetworkProvider(uint32_t provider);
// The platform-protocol setting: sockets with hook argument 0 open with the console's datagram
// protocol while it is set.
uint8_t GetUseVdp();
void SetUseVdp(uint8_t on);

uint32_t SocketGetHandle(uint32_t socket);
uint32_t SocketGetKind(uint32_t socket);
uint8_t SocketGetFlag(uint32_t socket);
uint32_t SocketGetProviderSocket(uint32_t socket);
void SocketSetLimit(uint32_t socket, uint32_t limit);

// Nothing when closed (state 3); else closes through the context's slot 1 or the platform, then
// state 3 and no handle. The context itself stays.
void SocketClose(uint32_t socket);
// Binds to the block's address (`block`: a 32-byte socket-address block): through the context
// with the block's port, or ports 9104 to 9199 for port 0; else the platform bind and
// getsockname, which writes the address bound into the block. 1 bound (state 1, the block kept
// as the local address), 0 with the socket unchanged.
uint32_t SocketBind(uint32_t socket, uint32_t block);
// FIONBIO with the byte: 1 when set; 0 with a context (which has no such mode). Alias:
// SetSocketNonBlocking.
uint32_t SocketSetNonBlocking(uint32_t socket, uint8_t on);
// The socket-level options: 1 unless the platform refused; 1 at once with a context. Alias of the
// broadcast setter: EnableSocketBroadcast.
uint32_t SocketSetSendBufferSize(uint32_t socket, uint32_t bytes);
uint32_t SocketSetReceiveBufferSize(uint32_t socket, uint32_t bytes);
uint32_t SocketSetBroadcast(uint32_t socket, uint8_t on);

// A context status onto an operation: 0 -> error 0, completed, kind 0, 1; 1 -> error -1,
// completed, kind 0, 0; 2 or 3 -> pending, 1; 4 and above -> 0, the operation untouched. The
// same step as SocketOperationApplyStart (operation.h), which it calls.
uint32_t ClassifyHookStatus(uint32_t socket, uint32_t status, uint32_t operation);

}  // namespace tavo::online::foundation
