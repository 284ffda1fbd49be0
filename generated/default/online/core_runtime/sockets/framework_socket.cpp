// The core runtime's socket wrapper and the platform provider whose contexts are such sockets.
#include "online/core_runtime/sockets/framework_socket.h"

#include <array>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/net/exports.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/sockets/network_startup.h"
#include "online/core_runtime/sockets/sockets_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/sockets/operation.h"
#include "online/foundation/sockets/sockets_records.h"
#include "online/online_methods.h"

namespace tavo::online::core_runtime {
namespace {

using foundation::NetAddressPort;
using foundation::SockAddr;
using vdk::guest::At;

// The first argument of every NetDll call in these functions.
constexpr uint32_t kCaller = 1;

// The addresses the entries below are bound to: indexes 0 to 11 are the socket's methods and 12 to
// 15 the provider's.
inline constexpr vdk::own::Block kSocketMethods = MethodRun(43, MethodGroup::kSockets);

// The socket's methods, in slot order, then the provider's.
inline constexpr vdk::guest::Entry<kSocketMethods.Address(0), bool(uint32_t, uint32_t)> kOpenEntry;
inline constexpr vdk::guest::Entry<kSocketMethods.Address(1), bool(uint32_t)> kCloseEntry;
inline constexpr vdk::guest::Entry<kSocketMethods.Address(2), bool(uint32_t, uint32_t)> kBindEntry;
inline constexpr vdk::guest::Entry<kSocketMethods.Address(3),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kReceiveFromEntry;
inline constexpr vdk::guest::Entry<kSocketMethods.Address(4),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kSendToEntry;
inline constexpr vdk::guest::Entry<kSocketMethods.Address(5), uint32_t(uint32_t, uint32_t)>
    kConnectEntry;
inline constexpr vdk::guest::Entry<kSocketMethods.Address(6),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kReceiveEntry;
inline constexpr vdk::guest::Entry<kSocketMethods.Address(7),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kSendEntry;
inline constexpr vdk::guest::Entry<kSocketMethods.Address(8), bool(uint32_t, uint32_t)>
    kSetBroadcastEntry;
inline constexpr vdk::guest::Entry<kSocketMethods.Address(9), bool(uint32_t, uint32_t)>
    kSetNonBlockingEntry;
inline constexpr vdk::guest::Entry<kSocketMethods.Address(10), bool(uint32_t)> kSyncEntry;
inline constexpr vdk::guest::Entry<kSocketMethods.Address(11), uint32_t(uint32_t, uint32_t)>
    kDeletingDestructorEntry;
inline constexpr vdk::guest::Entry<kSocketMethods.Address(12), uint32_t(uint32_t, uint32_t)>
    kProviderDeletingDestructorEntry;
inline constexpr vdk::guest::Entry<kSocketMethods.Address(13), uint32_t(uint32_t, uint32_t)>
    kProviderCreateContextEntry;
inline constexpr vdk::guest::Entry<kSocketMethods.Address(14), void(uint32_t, uint32_t)>
    kProviderReleaseContextEntry;
inline constexpr vdk::guest::Entry<kSocketMethods.Address(15),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kProviderWaitEntry;

// The position in this array is the slot number a caller uses through the method table, so the
// order must stay that of the context's slots. A swapped pair would still compile when built from
// addresses alone, yet send calls to the wrong method.
constexpr std::array<uint32_t, 12> kSocketSlots{
    kOpenEntry.kAddress,           kCloseEntry.kAddress,  kBindEntry.kAddress,
    kReceiveFromEntry.kAddress,    kSendToEntry.kAddress, kConnectEntry.kAddress,
    kReceiveEntry.kAddress,        kSendEntry.kAddress,   kSetBroadcastEntry.kAddress,
    kSetNonBlockingEntry.kAddress, kSyncEntry.kAddress,   kDeletingDestructorEntry.kAddress};
constinit const foundation::FrameworkClass kFrameworkSocketClass{"FrameworkSocket", kSocketSlots};

// Slot order again matters: destroy, create context, release context, wait.
constexpr std::array<uint32_t, 4> kProviderSlots{
    kProviderDeletingDestructorEntry.kAddress, kProviderCreateContextEntry.kAddress,
    kProviderReleaseContextEntry.kAddress, kProviderWaitEntry.kAddress};
constinit const foundation::FrameworkClass kProviderClass{"FrameworkSocketProvider",
                                                          kProviderSlots};

// The guest address of the lock embedded in the socket object. It is valid for locking from
// FrameworkSocketInit until the deleting destructor releases it.
uint32_t LockOf(uint32_t socket) {
  return socket + offsetof(FrameworkSocketRecord, lock);
}

// Reads the handle without locking. The operations call it with the lock held, so a close on
// another thread cannot change the handle between this read and the platform call.
uint32_t HandleOf(uint32_t socket) {
  return At<FrameworkSocketRecord>(socket).handle;
}

// The status of a transfer that returned `r` (the error is read while the lock is held); a done
// transfer's byte count goes to `count` unless that is 0.
uint32_t SettleTransfer(int32_t r, uint32_t count) {
  // Only a negative return is a failure. A return of 0, such as an empty datagram or a stream its
  // peer has closed, is a done transfer with a count of 0.
  if (r < 0) {
    // The last error must be read before another network call can replace it, so this comes
    // straight after the transfer.
    return vdk::net::NetDll_WSAGetLastError(kCaller) == vdk::net::kWsaEwouldblock
               ? kTransferWouldBlock
               : kTransferFailed;
  }
  if (count != 0) At<vdk::be_u32>(count) = static_cast<uint32_t>(r);
  return kTransferDone;
}

// Kept in guest memory, because the platform calls take guest pointers to the address and, for
// recvfrom, to its length as well.
struct AddressLocals {
  SockAddr address;
  vdk::be_s32 length;
};

// The socket address of a peer: family 2, the pair's port and address, zeros.
void FillAddress(SockAddr& address, uint32_t peer) {
  // Clears the whole record first, so the bytes not set below reach the platform as zeros and not
  // as leftover stack contents.
  address = SockAddr{};
  address.family = foundation::kAddressFamilyInet;
  address.port = static_cast<uint16_t>(At<NetAddressPort>(peer).port);
  address.address = static_cast<uint32_t>(At<NetAddressPort>(peer).address);
}

vdk::GuestPtr<SockAddr> AddressPtr(const vdk::guest::StackLocal<AddressLocals>& locals) {
  return vdk::GuestPtr<SockAddr>(locals.address() + offsetof(AddressLocals, address));
}

// --- Method adapters ----------------------------------------------------------------------

bool OpenMethod(uint32_t socket, uint32_t kind) {
  return FrameworkSocketOpen(socket, kind);
}
VDK_GUEST_FUNCTION(kOpenEntry, OpenMethod);
bool CloseMethod(uint32_t socket) {
  return FrameworkSocketClose(socket);
}
VDK_GUEST_FUNCTION(kCloseEntry, CloseMethod);
bool BindMethod(uint32_t socket, uint32_t port) {
  // Keeps the low 16 bits of the guest's register: 0x10050 binds port 0x50.
  return FrameworkSocketBind(socket, static_cast<uint16_t>(port));
}
VDK_GUEST_FUNCTION(kBindEntry, BindMethod);
uint32_t ReceiveFromMethod(uint32_t socket, uint32_t buffer, uint32_t length, uint32_t from,
                           uint32_t received) {
  return FrameworkSocketReceiveFrom(socket, buffer, length, from, received);
}
VDK_GUEST_FUNCTION(kReceiveFromEntry, ReceiveFromMethod);
uint32_t SendToMethod(uint32_t socket, uint32_t buffer, uint32_t length, uint32_t to,
                      uint32_t sent) {
  return FrameworkSocketSendTo(socket, buffer, length, to, sent);
}
VDK_GUEST_FUNCTION(kSendToEntry, SendToMethod);
uint32_t ConnectMethod(uint32_t socket, uint32_t peer) {
  return FrameworkSocketConnect(socket, peer);
}
VDK_GUEST_FUNCTION(kConnectEntry, ConnectMethod);
uint32_t ReceiveMethod(uint32_t socket, uint32_t buffer, uint32_t length, uint32_t received) {
  return FrameworkSocketReceive(socket, buffer, length, received);
}
VDK_GUEST_FUNCTION(kReceiveEntry, ReceiveMethod);
uint32_t SendMethod(uint32_t socket, uint32_t buffer, uint32_t length, uint32_t sent) {
  return FrameworkSocketSend(socket, buffer, length, sent);
}
VDK_GUEST_FUNCTION(kSendEntry, SendMethod);
bool SetBroadcastMethod(uint32_t socket, uint32_t on) {
  // Only the low byte counts as the flag, so 0x100 arrives as 0 and turns the option off.
  return FrameworkSocketSetBroadcast(socket, static_cast<uint8_t>(on));
}
VDK_GUEST_FUNCTION(kSetBroadcastEntry, SetBroadcastMethod);
bool SetNonBlockingMethod(uint32_t socket, uint32_t on) {
  // The low byte is the flag here too, as for broadcast.
  return FrameworkSocketSetNonBlocking(socket, static_cast<uint8_t>(on));
}
VDK_GUEST_FUNCTION(kSetNonBlockingEntry, SetNonBlockingMethod);
bool SyncMethod(uint32_t socket) {
  return FrameworkSocketSync(socket);
}
VDK_GUEST_FUNCTION(kSyncEntry, SyncMethod);
// The function already has the slot's signature, so it is bound without an adapter.
VDK_GUEST_FUNCTION(kDeletingDestructorEntry, FrameworkSocketDeletingDestructor);

// A provider owns nothing beyond its own word, so destroying it is only setting the table and,
// with flag bit 0, freeing the storage. Contexts it created are not tracked and have to be
// released separately.
uint32_t ProviderDeletingDestructor(uint32_t provider, uint32_t flags) {
  vdk::guest::Enter<"FrameworkSocketProviderDeletingDestructor">();
  At<vdk::be_u32>(provider) = kProviderClass.Table();
  if ((flags & 1) != 0) FrameworkDelete(provider);
  return provider;
}
VDK_GUEST_FUNCTION(kProviderDeletingDestructorEntry, ProviderDeletingDestructor);

// Each call makes a new, still unopened socket object. Opening it is the caller's step, through
// slot 0, and a failed allocation comes back as 0.
uint32_t ProviderCreateContext(uint32_t /*provider*/, uint32_t /*hook_argument*/) {
  vdk::guest::Enter<"FrameworkSocketProviderCreateContext">();
  return CreateFrameworkSocket();
}
VDK_GUEST_FUNCTION(kProviderCreateContextEntry, ProviderCreateContext);

// Accepts 0, the value a failed creation gives. Flag 1 makes the destructor free the storage as
// well as close the handle, so the context must not be used afterwards.
void ProviderReleaseContext(uint32_t /*provider*/, uint32_t context) {
  vdk::guest::Enter<"FrameworkSocketProviderReleaseContext">();
  if (context != 0) FrameworkSocketDeletingDestructor(context, 1);
}
VDK_GUEST_FUNCTION(kProviderReleaseContextEntry, ProviderReleaseContext);

// Passes everything through unchanged. The sockets' own locks are not taken here, so a wait does
// not hold up sends, receives or a close on other threads.
uint32_t ProviderWait(uint32_t provider, uint32_t entries, uint32_t count, uint32_t timeout_ms) {
  return foundation::SelectWait(provider, entries, count, timeout_ms);
}
VDK_GUEST_FUNCTION(kProviderWaitEntry, ProviderWait);

}  // namespace

uint32_t FrameworkSocketInit(uint32_t socket) {
  vdk::guest::Enter<"FrameworkSocketInit">();
  At<FrameworkSocketRecord>(socket).table = kFrameworkSocketClass.Table();
  // A fresh allocation must be marked as having no handle, or the destructor would try to close
  // whatever value lay there.
  At<FrameworkSocketRecord>(socket).handle = foundation::kNoSocketHandle;
  CriticalSectionObjectInit(LockOf(socket), 0);
  return socket;
}

// The constructor runs only on storage that was really obtained; otherwise it would write through
// address 0.
uint32_t CreateFrameworkSocket() {
  vdk::guest::Enter<"CreateFrameworkSocket">();
  const uint32_t socket = FrameworkNew(sizeof(FrameworkSocketRecord), kNoSourceFile, 0);
  return socket != 0 ? FrameworkSocketInit(socket) : 0;
}

// The order is fixed: close first, since closing enters the lock, then release the lock, then free
// the storage that contains it. With flag bit 0 clear the storage stays with the caller. No other
// thread may still be using the socket.
uint32_t FrameworkSocketDeletingDestructor(uint32_t socket, uint32_t flags) {
  vdk::guest::Enter<"FrameworkSocketDeletingDestructor">();
  // Skips the platform call for a socket that was never opened or is already closed.
  if (HandleOf(socket) != foundation::kNoSocketHandle) FrameworkSocketClose(socket);
  CriticalSectionRelease(LockOf(socket));
  if ((flags & 1) != 0) FrameworkDelete(socket);
  return socket;
}

bool FrameworkSocketOpen(uint32_t socket, uint32_t kind) {
  vdk::guest::Enter<"FrameworkSocketOpen">();
  // Held to the end, so other threads see the socket only once its options are set. The two option
  // setters below take the same lock again, which works because it is recursive.
  FrameworkScopedLock lock(LockOf(socket));
  struct Shape {
    uint32_t type;
    uint32_t protocol;
  };
  // Indexed by the socket kind: 0 datagram, 1 stream, 2 the VDP kind. A new kind needs a row here
  // and a higher bound in the test below.
  constexpr Shape kShapes[3] = {{vdk::net::kSockDgram, vdk::net::kIpprotoUdp},
                                {vdk::net::kSockStream, vdk::net::kIpprotoTcp},
                                {vdk::net::kSockStream, vdk::net::kIpprotoVdp}};
  // Keeps an unknown kind from indexing past the table. Such a call leaves the handle as it was,
  // so on a new object the next test returns false.
  if (kind < 3) {
    At<FrameworkSocketRecord>(socket).handle = vdk::net::NetDll_socket(
        kCaller, vdk::net::kAfInet, kShapes[kind].type, kShapes[kind].protocol);
  }
  if (HandleOf(socket) == foundation::kNoSocketHandle) return false;
  // The results of both option calls are ignored: a socket that was created counts as open even if
  // an option was refused. Non-blocking mode also keeps the lock from being held while a transfer
  // waits for data.
  FrameworkSocketSetNonBlocking(socket, 1);
  if (kind == kSocketKindDatagram) FrameworkSocketSetBroadcast(socket, 1);
  return true;
}

// Waits for an operation in progress on another thread, then closes. Clearing the handle
// afterwards is what lets the destructor see that nothing is left to close.
bool FrameworkSocketClose(uint32_t socket) {
  vdk::guest::Enter<"FrameworkSocketClose">();
  FrameworkScopedLock lock(LockOf(socket));
  vdk::net::NetDll_closesocket(kCaller, HandleOf(socket));
  At<FrameworkSocketRecord>(socket).handle = foundation::kNoSocketHandle;
  return true;
}

bool FrameworkSocketBind(uint32_t socket, uint16_t port) {
  vdk::guest::Enter<"FrameworkSocketBind">();
  FrameworkScopedLock lock(LockOf(socket));
  vdk::guest::StackLocal<AddressLocals> locals;
  locals->address.family = foundation::kAddressFamilyInet;
  locals->address.port = port;
  // The wildcard address accepts traffic arriving on any local interface.
  locals->address.address = vdk::net::kInaddrAny;
  return vdk::net::NetDll_bind(kCaller, HandleOf(socket), AddressPtr(locals),
                               foundation::kSockAddrSize) == 0;
}

// The sender's address is received into stack locals and copied out only on success, so on failure
// or would-block neither `from` nor `received` is changed.
uint32_t FrameworkSocketReceiveFrom(uint32_t socket, uint32_t buffer, uint32_t length,
                                    uint32_t from, uint32_t received) {
  vdk::guest::Enter<"FrameworkSocketReceiveFrom">();
  FrameworkScopedLock lock(LockOf(socket));
  vdk::guest::StackLocal<AddressLocals> locals;
  locals->address.family = foundation::kAddressFamilyInet;
  // The length goes both ways: recvfrom reads it as the room available for the address, so it must
  // be set before the call.
  locals->length = static_cast<int32_t>(foundation::kSockAddrSize);
  const int32_t r = vdk::net::NetDll_recvfrom(
      kCaller, HandleOf(socket), buffer, static_cast<int32_t>(length), 0, AddressPtr(locals),
      vdk::GuestPtr<vdk::be_s32>(locals.address() + offsetof(AddressLocals, length)));
  const uint32_t status = SettleTransfer(r, received);
  // The status is tested before `from`, because the local address holds a sender only after a done
  // transfer.
  if (status == kTransferDone && from != 0) {
    At<NetAddressPort>(from).address = static_cast<uint32_t>(locals->address.address);
    At<NetAddressPort>(from).port = static_cast<uint16_t>(locals->address.port);
  }
  return status;
}

uint32_t FrameworkSocketSendTo(uint32_t socket, uint32_t buffer, uint32_t length, uint32_t to,
                               uint32_t sent) {
  vdk::guest::Enter<"FrameworkSocketSendTo">();
  FrameworkScopedLock lock(LockOf(socket));
  vdk::guest::StackLocal<AddressLocals> locals;
  // Reads the peer pair unconditionally, so unlike `sent`, `to` must point to a real pair.
  FillAddress(locals->address, to);
  const int32_t r =
      vdk::net::NetDll_sendto(kCaller, HandleOf(socket), buffer, static_cast<int32_t>(length), 0,
                              AddressPtr(locals), foundation::kSockAddrSize);
  // Called while the scoped lock is still alive, so the error it may read belongs to this send as
  // far as this socket's operations go.
  return SettleTransfer(r, sent);
}

uint32_t FrameworkSocketSend(uint32_t socket, uint32_t buffer, uint32_t length, uint32_t sent) {
  vdk::guest::Enter<"FrameworkSocketSend">();
  FrameworkScopedLock lock(LockOf(socket));
  const int32_t r =
      vdk::net::NetDll_send(kCaller, HandleOf(socket), buffer, static_cast<int32_t>(length), 0);
  // The count may be less than `length` on a stream. The rest is not retried here, so the caller
  // has to send on from that offset.
  return SettleTransfer(r, sent);
}

uint32_t FrameworkSocketReceive(uint32_t socket, uint32_t buffer, uint32_t length,
                                uint32_t received) {
  vdk::guest::Enter<"FrameworkSocketReceive">();
  FrameworkScopedLock lock(LockOf(socket));
  // Takes no peer address, unlike the receive-from operation, and so needs no stack locals.
  const int32_t r =
      vdk::net::NetDll_recv(kCaller, HandleOf(socket), buffer, static_cast<int32_t>(length), 0);
  // For a stream, status done with a count of 0 means the peer has closed its side. A caller that
  // passes 0 for `received` cannot tell this from data.
  return SettleTransfer(r, received);
}

// A socket from FrameworkSocketOpen is normally non-blocking, so a stream connect usually answers
// 3 here and completes later. That answer is not a failure, and the caller must wait for the
// outcome before it sends.
uint32_t FrameworkSocketConnect(uint32_t socket, uint32_t peer) {
  vdk::guest::Enter<"FrameworkSocketConnect">();
  FrameworkScopedLock lock(LockOf(socket));
  vdk::guest::StackLocal<AddressLocals> locals;
  FillAddress(locals->address, peer);
  if (vdk::net::NetDll_connect(kCaller, HandleOf(socket), AddressPtr(locals),
                               foundation::kSockAddrSize) >= 0) {
    return kTransferDone;
  }
  // The same error code means "try again" for a transfer but "under way" for a connect, so
  // SettleTransfer is not used and the code has its own status.
  return vdk::net::NetDll_WSAGetLastError(kCaller) == vdk::net::kWsaEwouldblock ? kConnectInProgress
                                                                                : kTransferFailed;
}

bool FrameworkSocketSetBroadcast(uint32_t socket, uint8_t on) {
  vdk::guest::Enter<"FrameworkSocketSetBroadcast">();
  FrameworkScopedLock lock(LockOf(socket));
  vdk::guest::StackLocal<vdk::be_u32> value;
  *value = on != 0 ? 1 : 0;
  // The option value is passed by guest address with its size, 4 bytes, which must match the word
  // declared above.
  return vdk::net::NetDll_setsockopt(kCaller, HandleOf(socket), vdk::net::kSolSocket,
                                     vdk::net::kSoBroadcast, value.address(),
                                     4) != vdk::net::kSocketError;
}

// The byte is stored as it is, without reducing it to 1 as the broadcast setter does; FIONBIO
// takes any non-zero value as on, so 2 works like 1.
bool FrameworkSocketSetNonBlocking(uint32_t socket, uint8_t on) {
  vdk::guest::Enter<"FrameworkSocketSetNonBlocking">();
  FrameworkScopedLock lock(LockOf(socket));
  vdk::guest::StackLocal<vdk::be_u32> value;
  *value = on;
  return vdk::net::NetDll_ioctlsocket(kCaller, HandleOf(socket), vdk::net::kFionbio, value.ptr()) ==
         0;
}

bool FrameworkSocketSync(uint32_t socket) {
  vdk::guest::Enter<"FrameworkSocketSync">();
  // Taking the lock is the whole effect. The scoped lock waits for the thread inside an operation
  // and lets go on return. Operations that start later are not held back.
  FrameworkScopedLock lock(LockOf(socket));
  return true;
}

// Involves no socket object and no lock.
bool FrameworkSocketStartup() {
  return NetworkStartup();
}

uint32_t CreateFrameworkSocketProvider() {
  vdk::guest::Enter<"CreateFrameworkSocketProvider">();
  // The 4 bytes are the table word alone; the object has no other state.
  const uint32_t provider = FrameworkNew(4, kNoSourceFile, 0);
  if (provider != 0) At<vdk::be_u32>(provider) = kProviderClass.Table();
  return provider;
}

// Calls the destructor directly and not through the table, with flag 1 so that the storage is
// freed. A provider of 0 is ignored, which makes the result of a failed creation acceptable here.
void DestroyFrameworkSocketProvider(uint32_t provider) {
  if (provider != 0) ProviderDeletingDestructor(provider, 1);
}

}  // namespace tavo::online::core_runtime
