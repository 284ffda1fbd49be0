// The framework's socket: construction, opening, overlapped transfers and their bookkeeping.
#include "online/core_runtime/sockets/net_socket.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/net/exports.h>

#include "online/foundation/sockets/net_socket.h"
#include "online/foundation/sockets/operation.h"
#include "online/foundation/sockets/sockets_records.h"

namespace tavo::online::core_runtime {
namespace {

using foundation::NetAddressPort;
using foundation::NetSocket;
using foundation::SockAddr;
using foundation::SocketOperation;
using vdk::guest::At;

// Runs a socket from construction to destruction and carries its transfers along one of two paths,
// chosen by the socket's hook_context. With a context, a transfer is a call into the provider
// whose status is classified before returning. Without one, an overlapped Winsock call is started
// and its immediate result is settled as pending, finished or failed. Both paths share the
// SocketOperation record, which PrepareOperation fills before anything is started. A socket has to
// be initialised and then opened before it transfers, and GetSocketOperationResult reads an
// outcome afterwards.
constexpr uint32_t kCaller = 1;

// Context open modes.
constexpr uint32_t kModeDatagram = 0;
constexpr uint32_t kModeStream = 1;
constexpr uint32_t kModeVdp = 2;

struct HookLocals {
  NetAddressPort peer;
  vdk::be_u32 transferred;
};

// Both conditions must hold. A socket made with hook argument 5 opens as plain UDP or TCP even
// when the setting is on.
bool UsesVdp(const NetSocket& socket) {
  return foundation::GetUseVdp() != 0 && socket.hook_argument == 0;
}

// Fills the operation for a transfer of `kind`.
void PrepareOperation(uint32_t socket, uint32_t data, uint32_t length, uint32_t address,
                      uint32_t operation, uint8_t kind) {
  SocketOperation& op = At<SocketOperation>(operation);
  op.socket = socket;
  op.data = data;
  op.length = length;
  op.kind = kind;
  // With a data address of 0 the buffer descriptor keeps what it held, although op.data and
  // op.length take the new values.
  if (data != 0) {
    op.buffer.length = length;
    op.buffer.data = data;
  }
  op.address = address;
  // A reused operation must not show the count of its previous transfer.
  op.transferred = 0;
}

// A transfer through the socket's context: the status it answers, classified onto the operation.
int32_t HookTransfer(uint32_t socket, uint32_t context, uint32_t data, uint32_t length,
                     uint32_t address, uint32_t operation, bool receive) {
  vdk::guest::StackLocal<HookLocals> locals;
  const uint32_t peer = locals.address() + offsetof(HookLocals, peer);
  const uint32_t transferred = locals.address() + offsetof(HookLocals, transferred);
  // The provider takes a NetAddressPort rather than a SockAddr, so the two fields are copied
  // across. With no address a datagram call still passes the local, with nothing written to it
  // here.
  if (address != 0) {
    locals->peer.address = static_cast<uint32_t>(At<SockAddr>(address).address);
    locals->peer.port = static_cast<uint16_t>(At<SockAddr>(address).port);
  }
  // The mode stored by NetSocketOpen picks the call, not the presence of an address: a stream
  // socket's peer is not passed to the provider.
  const bool datagram = At<NetSocket>(socket).datagram != 0;
  uint32_t status = 0;
  if (datagram) {
    status = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        receive ? foundation::kContextReceiveFrom : foundation::kContextSendTo, context, data,
        length, peer, transferred);
  } else {
    status = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        receive ? foundation::kContextReceive : foundation::kContextSend, context, data, length,
        transferred);
  }
  // Stored before the status is classified, so the operation already has its count when
  // ClassifyHookStatus gets it.
  At<SocketOperation>(operation).transferred = static_cast<uint32_t>(locals->transferred);
  // After a datagram receive the caller's address names the sender. On a stream the provider never
  // saw the peer, so this writes back the values that came in. The family is not touched.
  if (receive && address != 0) {
    At<SockAddr>(address).address = static_cast<uint32_t>(locals->peer.address);
    At<SockAddr>(address).port = static_cast<uint16_t>(locals->peer.port);
  }
  return foundation::ClassifyHookStatus(socket, status, operation) != 0 ? 0 : -1;
}

// The error goes in before the status changes, so code that acts on a completed operation finds
// its result already stored.
void Complete(uint32_t operation, int32_t error) {
  At<SocketOperation>(operation).error = error;
  foundation::SocketOperationSetCompleted(operation);
}

}  // namespace

uint32_t NetSocketInit(uint32_t socket, uint32_t hook_argument) {
  vdk::guest::Enter<"NetSocketInit">();
  NetSocket& record = At<NetSocket>(socket);
  record.state = foundation::kSocketStateClosed;
  record.local_address = foundation::SocketAddressBlock{};
  record.local_address.address.family = foundation::kAddressFamilyInet;
  record.datagram = 1;
  record.hook_argument = hook_argument;
  // NetSocketOpen stores a handle only for a socket without a context; with one the field keeps
  // this value.
  record.handle = foundation::kNoSocketHandle;
  record.limit = foundation::kSocketDefaultLimit;
  record.vdp = 0;
  record.hook_context = 0;
  // Later methods test the stored context, not the provider. A socket made without a provider
  // therefore keeps using the platform after one is installed, as long as its context stays 0.
  if (const uint32_t provider = foundation::GetNetworkProvider(); provider != 0) {
    const uint32_t context = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(
        foundation::kProviderCreateContext, provider, hook_argument);
    At<NetSocket>(socket).hook_context = context;
  }
  return socket;
}

void NetSocketDestroy(uint32_t socket) {
  vdk::guest::Enter<"NetSocketDestroy">();
  // Closed before the context is released, so the close still runs with the context in place.
  foundation::SocketClose(socket);
  if (const uint32_t provider = foundation::GetNetworkProvider(); provider != 0) {
    vdk::guest::CallMethod<void(uint32_t, uint32_t)>(foundation::kProviderReleaseContext, provider,
                                                     At<NetSocket>(socket).hook_context);
  }
}

uint32_t NetSocketOpen(uint32_t socket, uint8_t datagram) {
  vdk::guest::Enter<"NetSocketOpen">();
  // Stored first because HookTransfer later reads it to choose between the datagram and stream
  // calls.
  At<NetSocket>(socket).datagram = datagram;
  const bool vdp = UsesVdp(At<NetSocket>(socket));
  bool opened = false;
  if (const uint32_t context = At<NetSocket>(socket).hook_context; context != 0) {
    // VDP takes precedence over the datagram flag: when it applies, flags 0 and 1 both give mode
    // 2. Otherwise flag 1 gives mode 0 and flag 0 gives mode 1.
    const uint32_t mode = vdp ? kModeVdp : datagram != 0 ? kModeDatagram : kModeStream;
    // Only the low byte of the answer counts: 0x100 reads as a failure, 0x101 as a success.
    opened = (vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(foundation::kContextOpen,
                                                                   context, mode) &
              0xFF) != 0;
  } else {
    const uint32_t type = datagram != 0 ? vdk::net::kSockDgram : vdk::net::kSockStream;
    uint32_t protocol = datagram != 0 ? vdk::net::kIpprotoUdp : vdk::net::kIpprotoTcp;
    // VDP replaces the protocol only; the socket type still follows the datagram flag.
    if (vdp) {
      protocol = vdk::net::kIpprotoVdp;
      At<NetSocket>(socket).vdp = 1;
    }
    const uint32_t handle = vdk::net::NetDll_socket(kCaller, vdk::net::kAfInet, type, protocol);
    At<NetSocket>(socket).handle = handle;
    opened = handle != vdk::net::kInvalidSocket;
    if (opened) {
      foundation::SocketSetNonBlocking(socket, 1);
      if (datagram != 0 && !vdp) foundation::SocketSetBroadcast(socket, 1);
    }
  }
  // A failed open keeps the earlier state, but the datagram flag and, on the platform path, the
  // handle have already been overwritten.
  if (!opened) return 0;
  At<NetSocket>(socket).state = foundation::kSocketStateOpen;
  return 1;
}

int32_t NetSocketSendTo(uint32_t socket, uint32_t data, uint32_t length, uint32_t address,
                        uint32_t operation) {
  vdk::guest::Enter<"NetSocketSendTo">();
  PrepareOperation(socket, data, length, address, operation, foundation::kOperationSend);
  if (const uint32_t context = At<NetSocket>(socket).hook_context; context != 0) {
    return HookTransfer(socket, context, data, length, address, operation, false);
  }
  // Set before the call, since the transfer may finish at once and a later store could overwrite
  // its completion.
  At<SocketOperation>(operation).status = foundation::kOperationPending;
  // The buffer descriptor, the count and the overlapped block all lie inside the operation, so the
  // record must stay allocated until the transfer has ended.
  const int32_t r = vdk::net::NetDll_WSASendTo(
      kCaller, At<NetSocket>(socket).handle,
      vdk::GuestPtr<vdk::net::WsaBuf>(operation + offsetof(SocketOperation, buffer)), 1,
      vdk::GuestPtr<vdk::be_u32>(operation + offsetof(SocketOperation, transferred)), 0,
      vdk::GuestPtr<SockAddr>(address), foundation::kSockAddrSize,
      vdk::GuestPtr<vdk::net::WsaOverlapped>(operation + offsetof(SocketOperation, overlapped)), 0);
  return SettleSocketOperation(socket, r, kPendingCode, operation) != 0 ? 0 : -1;
}

int32_t NetSocketReceiveFrom(uint32_t socket, uint32_t data, uint32_t capacity, uint32_t address,
                             uint32_t operation) {
  vdk::guest::Enter<"NetSocketReceiveFrom">();
  PrepareOperation(socket, data, capacity, address, operation, foundation::kOperationReceive);
  if (const uint32_t context = At<NetSocket>(socket).hook_context; context != 0) {
    return HookTransfer(socket, context, data, capacity, address, operation, true);
  }
  At<SocketOperation>(operation).status = foundation::kOperationPending;
  // The flags word is input as well as output for WSARecvFrom, so a value left by an earlier
  // receive must not be passed in.
  At<SocketOperation>(operation).flags = 0;
  // Also input and output: the platform reads the room available and writes the size used. It lies
  // in the socket because it has to outlive this call while the receive is pending.
  At<NetSocket>(socket).address_length = static_cast<int32_t>(foundation::kSockAddrSize);
  const int32_t r = vdk::net::NetDll_WSARecvFrom(
      kCaller, At<NetSocket>(socket).handle,
      vdk::GuestPtr<vdk::net::WsaBuf>(operation + offsetof(SocketOperation, buffer)), 1,
      vdk::GuestPtr<vdk::be_u32>(operation + offsetof(SocketOperation, transferred)),
      vdk::GuestPtr<vdk::be_u32>(operation + offsetof(SocketOperation, flags)),
      vdk::GuestPtr<SockAddr>(address),
      vdk::GuestPtr<vdk::be_s32>(socket + offsetof(NetSocket, address_length)),
      vdk::GuestPtr<vdk::net::WsaOverlapped>(operation + offsetof(SocketOperation, overlapped)), 0);
  // A real failure is completed here because its event is reset too, so that a signal left on it
  // does not end a later wait. Success and a pending receive go on to SettleSocketOperation.
  if (r == vdk::net::kSocketError &&
      vdk::net::NetDll_WSAGetLastError(kCaller) != vdk::net::kWsaIoPending) {
    // Fetched before the event is reset, as that call could replace the thread's last error.
    const uint32_t error = vdk::net::NetDll_WSAGetLastError(kCaller);
    vdk::net::NetDll_WSAResetEvent(kCaller, At<SocketOperation>(operation).overlapped.event);
    Complete(operation, static_cast<int32_t>(error));
    return -1;
  }
  return SettleSocketOperation(socket, r, kPendingCode, operation) != 0 ? 0 : -1;
}

uint32_t SettleSocketOperation(uint32_t /*socket*/, int32_t result, uint32_t pending_code,
                               uint32_t operation) {
  vdk::guest::Enter<"SettleSocketOperation">();
  if (result == vdk::net::kSocketError) {
    const uint32_t error = vdk::net::NetDll_WSAGetLastError(kCaller);
    // The operation is left untouched for a later wait to complete. For example, result -1 with
    // error 997 returns 1 here, while -1 with 10054 stores 10054 and returns 0.
    if (error == pending_code) return 1;
    Complete(operation, static_cast<int32_t>(error));
    return 0;
  }
  Complete(operation, 0);
  return 1;
}

uint32_t GetSocketOperationResult(uint32_t socket, uint32_t operation) {
  vdk::guest::Enter<"GetSocketOperationResult">();
  // A provider transfer has no overlapped call to ask about; its result is already in the record.
  if (At<NetSocket>(socket).hook_context != 0) {
    return static_cast<uint32_t>(static_cast<int32_t>(At<SocketOperation>(operation).error));
  }
  vdk::guest::StackLocal<vdk::be_u32> flags;
  // The 0 after the count asks the platform not to wait, so a transfer in flight answers at once
  // with an error. Winsock requires the flags word, but its value is dropped.
  if (vdk::net::NetDll_WSAGetOverlappedResult(
          kCaller, At<NetSocket>(socket).handle,
          vdk::GuestPtr<vdk::net::WsaOverlapped>(operation + offsetof(SocketOperation, overlapped)),
          vdk::GuestPtr<vdk::be_u32>(operation + offsetof(SocketOperation, transferred)), 0,
          flags.ptr()) != 0) {
    return 0;
  }
  return vdk::net::NetDll_WSAGetLastError(kCaller);
}

}  // namespace tavo::online::core_runtime
