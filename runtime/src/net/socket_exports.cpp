// Winsock start-up, sockets, addresses, transfers and options.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vdk/guest/adapter.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/options.h>

#include "net_internal.h"

namespace vdk::net {

namespace {

// Serves the guest's Winsock calls on host sockets. A call on a socket turns the guest handle into
// a shared Socket, checks guest pointers and addresses, makes the host call and reports failure
// through the last error. Host descriptors are opened non-blocking; the guest's blocking mode is
// only a flag on the Socket, and calls that must block alternate between one attempt and
// WaitReady. The reachability policy is applied before a bind, a connect or an addressed send, and
// to peers once they are accepted. Start-up is a user count changed under the mutex below, and
// socket creation checks it directly.
std::mutex& StartupMutex() {
  static std::mutex mutex;
  return mutex;
}
// Changed under StartupMutex; read without it by every call that checks start-up.
std::atomic<uint32_t> winsock_users{0};

// The one receive flag that Receive accepts; a call with any other bit set fails.
constexpr uint32_t kMsgPeek = 2;
// Version 2.2, with the major number in the low byte and the minor in the high byte.
constexpr uint16_t kWinsockVersion = 0x0202;

// The guest's byte range as one host piece; nothing (kWsaEfault) when it is not in guest memory.
std::optional<iovec> OnePiece(uint32_t buffer, int32_t length) {
  // Tested before the cast to unsigned, where a length of -1 would turn into 4294967295.
  if (length < 0) return std::nullopt;
  // An empty transfer succeeds without a look at the buffer, so a null address is accepted here
  // when the length is zero.
  if (length == 0) return iovec{nullptr, 0};
  uint8_t* host =
      buffer == 0 ? nullptr : GuestRange(guest::Base(), buffer, static_cast<uint32_t>(length));
  if (host == nullptr) return std::nullopt;
  return iovec{host, static_cast<size_t>(length)};
}

// A receive on the socket, waiting while it is blocking: the bytes, or kSocketError.
int32_t Receive(Socket& socket, uint32_t buffer, int32_t length, uint32_t flags,
                GuestPtr<SockAddrIn> from, GuestPtr<be_s32> from_length) {
  if ((flags & ~kMsgPeek) != 0) return Fail(kWsaEopnotsupp);
  // Checked before anything is received: a failure after the receive would already have taken the
  // data off the queue.
  if (from && (!from_length || *from_length < static_cast<int32_t>(sizeof(SockAddrIn)))) {
    return Fail(kWsaEfault);
  }
  std::optional<iovec> piece = OnePiece(buffer, length);
  if (!piece) return Fail(kWsaEfault);
  // Each round makes one attempt that does not wait. A wake-up from WaitReady promises no data,
  // since another thread may have taken it or the datagram may have been dropped for its sender,
  // so the attempt is repeated.
  for (;;) {
    sockaddr_in sender{};
    bool sender_known = false;
    uint32_t error = 0;
    const int64_t received =
        ReceiveOnce(socket, {&*piece, 1}, (flags & kMsgPeek) != 0, &sender, &sender_known, &error);
    // The sender is written even when the attempt also reports an error, because a cut datagram
    // still has a known source.
    if (received >= 0 && from && sender_known) WriteAddress(sender, from, from_length);
    // The error decides, not the count. A 1500-byte datagram read into 1000 bytes yields 1000
    // together with kWsaEmsgsize: the guest's buffer is filled, yet the call fails.
    if (error == 0) return static_cast<int32_t>(received);
    // The mode is read again in each round, so a switch to non-blocking takes effect at the next
    // attempt that would block.
    if (error != kWsaEwouldblock || socket.nonblocking.load()) return Fail(error);
    if (const uint32_t wait = WaitReady(socket, POLLIN); wait != 0) return Fail(wait);
  }
}

// Sends the guest's bytes, waiting for room while the socket is blocking. A null destination means
// the connected peer. The host's count is returned as it is, so a stream send that took only part
// of the bytes reports that part and the guest has to send the rest.
int32_t Send(Socket& socket, uint32_t buffer, int32_t length, const sockaddr_in* to) {
  std::optional<iovec> piece = OnePiece(buffer, length);
  if (!piece) return Fail(kWsaEfault);
  for (;;) {
    uint32_t error = 0;
    const int64_t sent = SendOnce(socket, {&*piece, 1}, to, &error);
    if (error == 0) return static_cast<int32_t>(sent);
    if (error != kWsaEwouldblock || socket.nonblocking.load()) return Fail(error);
    if (const uint32_t wait = WaitReady(socket, POLLOUT); wait != 0) return Fail(wait);
  }
}

// The host level and name of a guest option; false when the layer does not serve it.
bool HostOption(uint32_t level, uint32_t name, int& host_level, int& host_name) {
  if (level == kSolSocket) {
    host_level = SOL_SOCKET;
    switch (name) {
      case kSoBroadcast:
        host_name = SO_BROADCAST;
        return true;
      case kSoSndbuf:
        host_name = SO_SNDBUF;
        return true;
      case kSoRcvbuf:
        host_name = SO_RCVBUF;
        return true;
      // The error and the type are mapped for reading; NetDll_setsockopt refuses both.
      case kSoError:
        host_name = SO_ERROR;
        return true;
      case kSoType:
        host_name = SO_TYPE;
        return true;
      default:
        return false;
    }
  }
  if (level == kIpprotoTcp && name == kTcpNodelay) {
    host_level = IPPROTO_TCP;
    host_name = TCP_NODELAY;
    return true;
  }
  return false;
}

}  // namespace

// Reads the count without the mutex, so another thread's start-up or cleanup can make the answer
// out of date at once.
bool WinsockStarted() {
  return winsock_users.load(std::memory_order_acquire) > 0;
}

// Adds one user and returns any error directly instead of through the last error. Each success
// needs its own cleanup before the layer counts as stopped.
uint32_t NetDll_WSAStartup(uint32_t /*caller*/, uint32_t /*version*/, uint32_t data) {
  std::lock_guard lock(StartupMutex());
  // One more user would wrap the count to 0, and the layer would look stopped while in use.
  if (winsock_users == UINT32_MAX) return kWsaEnobufs;
  ++winsock_users;
  // The data block is optional. Both of its version fields get 2.2, whatever version the guest
  // asked for.
  if (data != 0) {
    // The start of the data block: the version in use and the highest one served.
    guest::At<be_u16>(data) = kWinsockVersion;
    guest::At<be_u16>(data + 2) = kWinsockVersion;
  }
  return 0;
}

int32_t NetDll_WSACleanup(uint32_t /*caller*/) {
  std::lock_guard lock(StartupMutex());
  // Without this test the unsigned count would wrap from 0 to its maximum and the layer would look
  // started.
  if (winsock_users == 0) return Fail(kWsaNotInitialised);
  --winsock_users;
  return 0;
}

// Works without start-up, so the guest can still read the kWsaNotInitialised that a call made too
// early has left.
uint32_t NetDll_WSAGetLastError(uint32_t /*caller*/) {
  return LastError();
}

uint32_t NetDll_socket(uint32_t /*caller*/, uint32_t family, uint32_t type, uint32_t protocol) {
  if (!WinsockStarted()) {
    SetLastError(kWsaNotInitialised);
    return kInvalidSocket;
  }
  if (family != kAfInet) {
    SetLastError(kWsaEafnosupport);
    return kInvalidSocket;
  }
  int host_type = 0;
  int host_protocol = 0;
  // A VDP socket is carried by plain UDP for both guest types. One opened as a stream is therefore
  // a datagram socket in every later check of datagram().
  if (protocol == kIpprotoVdp && (type == kSockDgram || type == kSockStream)) {
    host_type = SOCK_DGRAM;
    host_protocol = IPPROTO_UDP;
  } else if (type == kSockDgram && (protocol == 0 || protocol == kIpprotoUdp)) {
    // Protocol 0 selects the usual protocol of the type, here UDP and in the next branch TCP.
    host_type = SOCK_DGRAM;
    host_protocol = IPPROTO_UDP;
  } else if (type == kSockStream && (protocol == 0 || protocol == kIpprotoTcp)) {
    host_type = SOCK_STREAM;
    host_protocol = IPPROTO_TCP;
  } else {
    // The error tells which argument was at fault: a stream socket with the UDP protocol is a
    // known type with a wrong protocol, while any other type is itself unsupported.
    SetLastError(type == kSockDgram || type == kSockStream ? kWsaEprotonosupport
                                                           : kWsaEsocktnosupport);
    return kInvalidSocket;
  }
  // The descriptor never blocks in the host, whatever mode the guest wants, so that blocking calls
  // wait in WaitReady. The close-on-exec flag keeps it out of programs the process may start.
  const int fd = ::socket(AF_INET, host_type | SOCK_NONBLOCK | SOCK_CLOEXEC, host_protocol);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno, host_type == SOCK_DGRAM));
    return kInvalidSocket;
  }
  const uint32_t handle =
      kernel::HandleTable::Get().Insert(std::make_shared<Socket>(fd, host_type == SOCK_DGRAM));
  if (handle == 0) {
    SetLastError(kWsaEmfile);
    return kInvalidSocket;
  }
  return handle;
}

// Marks the socket closed before aborting its transfers, so code that tests the flag during the
// abort already sees it set. The handle goes last, and the shared pointer keeps the Socket alive
// until calls still using it have returned.
int32_t NetDll_closesocket(uint32_t /*caller*/, uint32_t handle) {
  std::shared_ptr<Socket> socket = LookupSocket(handle);
  if (!socket) return kSocketError;
  socket->closed.store(true);
  AbortTransfers(*socket);
  kernel::HandleTable::Get().Close(handle);
  return 0;
}

int32_t NetDll_bind(uint32_t /*caller*/, uint32_t handle, GuestPtr<SockAddrIn> name,
                    int32_t length) {
  std::shared_ptr<Socket> socket = LookupSocket(handle);
  if (!socket) return kSocketError;
  sockaddr_in address{};
  if (const uint32_t error = ReadAddress(name, length, address); error != 0) return Fail(error);
  const ReachabilityPolicy reach = CurrentNetworkOptions().reach;
  const uint32_t local = ntohl(address.sin_addr.s_addr);
  if (local == kInaddrAny) {
    // Listening on every interface only when the layer may reach beyond this machine.
    if (!reach.ReachesBeyondLoopback()) address.sin_addr.s_addr = htonl(kInaddrLoopback);
  } else if (!reach.MayReach(local)) {
    // A specific address outside the policy is refused as if this machine did not have it, before
    // the host sees it.
    return Fail(kWsaEaddrnotavail);
  }
  if (::bind(socket->fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return Fail(ErrorFromErrno(errno, socket->datagram()));
  }
  return 0;
}

// Reports the address the host really bound. After a bind to any address under a loopback-only
// policy, the guest reads back 127.0.0.1.
int32_t NetDll_getsockname(uint32_t /*caller*/, uint32_t handle, GuestPtr<SockAddrIn> name,
                           GuestPtr<be_s32> length) {
  std::shared_ptr<Socket> socket = LookupSocket(handle);
  if (!socket) return kSocketError;
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (::getsockname(socket->fd(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return Fail(ErrorFromErrno(errno, socket->datagram()));
  }
  if (const uint32_t error = WriteAddress(address, name, length); error != 0) return Fail(error);
  return 0;
}

int32_t NetDll_connect(uint32_t /*caller*/, uint32_t handle, GuestPtr<SockAddrIn> name,
                       int32_t length) {
  std::shared_ptr<Socket> socket = LookupSocket(handle);
  if (!socket) return kSocketError;
  sockaddr_in address{};
  if (const uint32_t error = ReadAddress(name, length, address); error != 0) return Fail(error);
  if (const uint32_t error = CheckDestination(address); error != 0) return Fail(error);
  // Marks the attempt and learns in one atomic step whether an earlier one was made. Datagram
  // sockets skip the mark, because they may be connected repeatedly to change their peer.
  const bool started_before = !socket->datagram() && socket->connect_started.exchange(true);
  if (::connect(socket->fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    // The host reports a connection that completed since the last call once; the console
    // reports it as connected already.
    return started_before ? Fail(kWsaEisconn) : 0;
  }
  const uint32_t error = ErrorFromErrno(errno, socket->datagram());
  // A non-blocking caller gets the would-block error now, while the host goes on connecting.
  if (error != kWsaEwouldblock || socket->nonblocking.load()) return Fail(error);
  // A blocking socket waits for the outcome.
  if (const uint32_t wait = WaitReady(*socket, POLLOUT); wait != 0) return Fail(wait);
  // Becoming writable only says that the attempt has ended. SO_ERROR tells how: 0 means connected,
  // anything else is the host error to translate.
  int outcome = 0;
  socklen_t size = sizeof outcome;
  ::getsockopt(socket->fd(), SOL_SOCKET, SO_ERROR, &outcome, &size);
  return outcome == 0 ? 0 : Fail(ErrorFromErrno(outcome, socket->datagram()));
}

int32_t NetDll_listen(uint32_t /*caller*/, uint32_t handle, int32_t backlog) {
  std::shared_ptr<Socket> socket = LookupSocket(handle);
  if (!socket) return kSocketError;
  // This also refuses VDP sockets that the guest opened as streams, since they are UDP underneath.
  if (socket->datagram()) return Fail(kWsaEopnotsupp);
  // A backlog of 0 or less becomes 1, and one above SOMAXCONN is cut to it.
  if (::listen(socket->fd(), std::clamp(backlog, 1, SOMAXCONN)) != 0) {
    return Fail(ErrorFromErrno(errno, false));
  }
  return 0;
}

uint32_t NetDll_accept(uint32_t /*caller*/, uint32_t handle, GuestPtr<SockAddrIn> address,
                       GuestPtr<be_s32> length) {
  std::shared_ptr<Socket> socket = LookupSocket(handle);
  if (!socket) return kInvalidSocket;
  // Checked before accepting, so a bad pointer does not cost the guest a waiting connection.
  if (address && (!length || *length < static_cast<int32_t>(sizeof(SockAddrIn)))) {
    SetLastError(kWsaEfault);
    return kInvalidSocket;
  }
  for (;;) {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    // Linux does not pass the listener's non-blocking flag on to an accepted descriptor, so it is
    // asked for again here.
    const int fd = ::accept4(socket->fd(), reinterpret_cast<sockaddr*>(&peer), &size,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0 && CheckDestination(peer) != 0) {
      // A peer the layer may not reach is turned away.
      ::close(fd);
      continue;
    }
    if (fd >= 0) {
      auto accepted = std::make_shared<Socket>(fd, false);
      // The new socket keeps the listener's blocking mode, as on the console.
      accepted->nonblocking.store(socket->nonblocking.load());
      const uint32_t accepted_handle = kernel::HandleTable::Get().Insert(std::move(accepted));
      if (accepted_handle == 0) {
        SetLastError(kWsaEmfile);
        return kInvalidSocket;
      }
      // Written only once the connection has a handle, so a failed call leaves the guest's address
      // buffer untouched.
      if (address) WriteAddress(peer, address, length);
      return accepted_handle;
    }
    // Reached only when accept4 failed. The peer check above is skipped for a negative descriptor,
    // so errno still belongs to accept4.
    const uint32_t error = ErrorFromErrno(errno, false);
    if (error != kWsaEwouldblock || socket->nonblocking.load()) {
      SetLastError(error);
      return kInvalidSocket;
    }
    if (const uint32_t wait = WaitReady(*socket, POLLIN); wait != 0) {
      SetLastError(wait);
      return kInvalidSocket;
    }
  }
}

// Goes to the connected peer, whose address NetDll_connect checked. The guest's flags are ignored.
int32_t NetDll_send(uint32_t /*caller*/, uint32_t handle, uint32_t buffer, int32_t length,
                    uint32_t /*flags*/) {
  std::shared_ptr<Socket> socket = LookupSocket(handle);
  if (!socket) return kSocketError;
  return Send(*socket, buffer, length, nullptr);
}

int32_t NetDll_sendto(uint32_t /*caller*/, uint32_t handle, uint32_t buffer, int32_t length,
                      uint32_t /*flags*/, GuestPtr<SockAddrIn> to, int32_t to_length) {
  std::shared_ptr<Socket> socket = LookupSocket(handle);
  if (!socket) return kSocketError;
  // Without an address, or on a stream, this is a plain send; a stream's address is not even read,
  // so a malformed one causes no error.
  if (!socket->datagram() || !to) return Send(*socket, buffer, length, nullptr);
  sockaddr_in address{};
  if (const uint32_t error = ReadAddress(to, to_length, address); error != 0) return Fail(error);
  if (const uint32_t error = CheckDestination(address); error != 0) return Fail(error);
  return Send(*socket, buffer, length, &address);
}

// The empty pointers tell Receive that the caller does not want the sender.
int32_t NetDll_recv(uint32_t /*caller*/, uint32_t handle, uint32_t buffer, int32_t length,
                    uint32_t flags) {
  std::shared_ptr<Socket> socket = LookupSocket(handle);
  if (!socket) return kSocketError;
  return Receive(*socket, buffer, length, flags, GuestPtr<SockAddrIn>(), GuestPtr<be_s32>());
}

int32_t NetDll_recvfrom(uint32_t /*caller*/, uint32_t handle, uint32_t buffer, int32_t length,
                        uint32_t flags, GuestPtr<SockAddrIn> from, GuestPtr<be_s32> from_length) {
  std::shared_ptr<Socket> socket = LookupSocket(handle);
  if (!socket) return kSocketError;
  return Receive(*socket, buffer, length, flags, from, from_length);
}

int32_t NetDll_ioctlsocket(uint32_t /*caller*/, uint32_t handle, uint32_t command,
                           GuestPtr<be_u32> argument) {
  std::shared_ptr<Socket> socket = LookupSocket(handle);
  if (!socket) return kSocketError;
  if (!argument) return Fail(kWsaEfault);
  // Only the flag changes; the host descriptor stays non-blocking in both modes.
  if (command == kFionbio) {
    socket->nonblocking.store(*argument != 0);
    return 0;
  }
  if (command == kFionread) {
    // Only what a receive would deliver: datagrams it would drop are dropped now.
    if (socket->datagram() && !DropUnreachableDatagrams(*socket)) {
      *argument = 0;
      // The drop limit was reached with no deliverable datagram found. Reporting 0 keeps the call
      // short, and the next call carries on with the rest of the queue.
      return 0;
    }
    // For a stream the host gives all the readable bytes, for a datagram socket the size of the
    // next datagram only.
    int waiting = 0;
    if (::ioctl(socket->fd(), FIONREAD, &waiting) != 0) {
      return Fail(ErrorFromErrno(errno, socket->datagram()));
    }
    *argument = static_cast<uint32_t>(std::max(waiting, 0));
    return 0;
  }
  return Fail(kWsaEinval);
}

int32_t NetDll_setsockopt(uint32_t /*caller*/, uint32_t handle, uint32_t level, uint32_t name,
                          uint32_t value, int32_t length) {
  std::shared_ptr<Socket> socket = LookupSocket(handle);
  if (!socket) return kSocketError;
  int host_level = 0;
  int host_name = 0;
  if (!HostOption(level, name, host_level, host_name) || host_name == SO_ERROR ||
      host_name == SO_TYPE) {
    return Fail(kWsaEnoprotoopt);
  }
  // Options are 32-bit values, so fewer than 4 bytes are refused and bytes beyond the fourth are
  // ignored.
  if (value == 0 || length < 4 || GuestRange(guest::Base(), value, 4) == nullptr) {
    return Fail(kWsaEfault);
  }
  int host_value = static_cast<int>(static_cast<uint32_t>(guest::At<be_u32>(value)));
  // Switches are reduced to 0 or 1. The name is compared without its level, which works because no
  // socket-level name from HostOption shares the number of TCP_NODELAY; a newly mapped option must
  // keep that true.
  if (host_name == SO_BROADCAST || host_name == TCP_NODELAY) host_value = host_value != 0;
  if (::setsockopt(socket->fd(), host_level, host_name, &host_value, sizeof host_value) != 0) {
    return Fail(ErrorFromErrno(errno, socket->datagram()));
  }
  return 0;
}

int32_t NetDll_getsockopt(uint32_t /*caller*/, uint32_t handle, uint32_t level, uint32_t name,
                          uint32_t value, GuestPtr<be_s32> length) {
  std::shared_ptr<Socket> socket = LookupSocket(handle);
  if (!socket) return kSocketError;
  int host_level = 0;
  int host_name = 0;
  if (!HostOption(level, name, host_level, host_name)) return Fail(kWsaEnoprotoopt);
  if (value == 0 || !length || *length < 4 || GuestRange(guest::Base(), value, 4) == nullptr) {
    return Fail(kWsaEfault);
  }
  int host_value = 0;
  socklen_t size = sizeof host_value;
  if (::getsockopt(socket->fd(), host_level, host_name, &host_value, &size) != 0) {
    return Fail(ErrorFromErrno(errno, socket->datagram()));
  }
  // Buffer sizes pass through unchanged only after halving: a guest that set 8192 makes the host
  // report 16384 and reads 8192 back.
  uint32_t guest_value = static_cast<uint32_t>(host_value);
  if (host_name == SO_ERROR) {
    // The guest gets a Winsock code, not a host errno. Reading the pending error also clears it in
    // the host.
    guest_value = host_value == 0 ? 0 : ErrorFromErrno(host_value, socket->datagram());
  } else if (host_name == SO_TYPE) {
    guest_value = host_value == SOCK_DGRAM ? kSockDgram : kSockStream;
  } else if (host_name == SO_SNDBUF || host_name == SO_RCVBUF) {
    // The host reports twice the size asked for (its bookkeeping share).
    guest_value = static_cast<uint32_t>(host_value / 2);
  }
  guest::At<be_u32>(value) = guest_value;
  *length = 4;
  return 0;
}

uint32_t NetDll_inet_addr(uint32_t /*caller*/, uint32_t text) {
  std::string copy;
  if (!ReadGuestText(text, kDnsMaxNameLength, copy) || copy.empty()) return kInaddrNone;
  in_addr address{};
  // The host parser also takes short forms: "10.1" means 10.0.0.1.
  if (::inet_aton(copy.c_str(), &address) == 0) return kInaddrNone;
  return ntohl(address.s_addr);
}

}  // namespace vdk::net

// These stand outside the namespace, so each function is named in full.
VDK_DEFINE_EXPORT(NetDll_WSAStartup, vdk::net::NetDll_WSAStartup)
VDK_DEFINE_EXPORT(NetDll_WSACleanup, vdk::net::NetDll_WSACleanup)
VDK_DEFINE_EXPORT(NetDll_WSAGetLastError, vdk::net::NetDll_WSAGetLastError)
VDK_DEFINE_EXPORT(NetDll_socket, vdk::net::NetDll_socket)
VDK_DEFINE_EXPORT(NetDll_closesocket, vdk::net::NetDll_closesocket)
VDK_DEFINE_EXPORT(NetDll_bind, vdk::net::NetDll_bind)
VDK_DEFINE_EXPORT(NetDll_getsockname, vdk::net::NetDll_getsockname)
VDK_DEFINE_EXPORT(NetDll_connect, vdk::net::NetDll_connect)
VDK_DEFINE_EXPORT(NetDll_listen, vdk::net::NetDll_listen)
VDK_DEFINE_EXPORT(NetDll_accept, vdk::net::NetDll_accept)
VDK_DEFINE_EXPORT(NetDll_send, vdk::net::NetDll_send)
VDK_DEFINE_EXPORT(NetDll_sendto, vdk::net::NetDll_sendto)
VDK_DEFINE_EXPORT(NetDll_recv, vdk::net::NetDll_recv)
VDK_DEFINE_EXPORT(NetDll_recvfrom, vdk::net::NetDll_recvfrom)
VDK_DEFINE_EXPORT(NetDll_ioctlsocket, vdk::net::NetDll_ioctlsocket)
VDK_DEFINE_EXPORT(NetDll_setsockopt, vdk::net::NetDll_setsockopt)
VDK_DEFINE_EXPORT(NetDll_getsockopt, vdk::net::NetDll_getsockopt)
VDK_DEFINE_EXPORT(NetDll_inet_addr, vdk::net::NetDll_inet_addr)
