/*
 * Supplies the steps that the socket calls share: finding the socket, checking and converting
 * guest memory, translating host errors and waiting. An overlapped-capable call, for instance,
 * resolves its handle with LookupSocket, turns the guest's buffers into host pieces with
 * ReadBuffers, tries the transfer and, if it must block, sleeps in WaitReady before trying again.
 * LookupSocket and Fail set the thread's error themselves; ReadAddress, WriteAddress,
 * CheckDestination, ReadBuffers and WaitReady only hand a code back, which the caller has to
 * report. Deadline measures time-outs on the installed time source rather than on the host's
 * clock.
 */
#include <cerrno>
#include <typeinfo>

#include <poll.h>
#include <unistd.h>

#include <vdk/ppc/memory.h>
#include <vdkruntime/net/options.h>

#include "../kernel/wait_scope.h"
#include "net_internal.h"

namespace vdk::net {

namespace {

// The helpers here store a value on failure only, so after a successful call it still holds the
// previous error.
thread_local uint32_t tls_last_error = 0;

// Guest addresses from here on are the physical view.
constexpr uint64_t kPhysicalViewStart = 0xE0000000;

}  // namespace

// The host may give a closed descriptor's number to a new socket at once. Closing with the last
// reference keeps a pending transfer or poll from touching that stranger.
Socket::~Socket() {
  ::close(fd_);
}

uint32_t LastError() {
  return tls_last_error;
}

void SetLastError(uint32_t error) {
  tls_last_error = error;
}

int32_t Fail(uint32_t error) {
  SetLastError(error);
  return kSocketError;
}

std::shared_ptr<Socket> LookupSocket(uint32_t handle) {
  if (!WinsockStarted()) {
    SetLastError(kWsaNotInitialised);
    return nullptr;
  }
  std::shared_ptr<kernel::KernelObject> object = kernel::HandleTable::Get().LookupObject(handle);
  // Socket is final: a comparison of types instead of a cast through the hierarchy, and the
  // object's own reference kept.
  if (!object || typeid(*object) != typeid(Socket) ||
      static_cast<Socket&>(*object).closed.load()) {
    SetLastError(kWsaEnotsock);
    return nullptr;
  }
  // Taken before the move below empties `object`. The aliasing constructor then hands over the
  // existing reference instead of creating a second owner.
  Socket* socket = static_cast<Socket*>(object.get());
  return std::shared_ptr<Socket>(std::move(object), socket);
}

uint32_t ErrorFromErrno(int error, bool datagram) {
  switch (error) {
    // A connect under way on the non-blocking descriptor (EINPROGRESS) is reported like any other
    // call that would block.
    case EAGAIN:
    case EINPROGRESS:
      return kWsaEwouldblock;
    case EALREADY:
      return kWsaEalready;
    case EINTR:
      return kWsaEintr;
    case EACCES:
    case EPERM:
      return kWsaEacces;
    case EFAULT:
      return kWsaEfault;
    case EINVAL:
      return kWsaEinval;
    case EMFILE:
    case ENFILE:
      return kWsaEmfile;
    case ENOTSOCK:
    case EBADF:
      return kWsaEnotsock;
    case EDESTADDRREQ:
      return kWsaEdestaddrreq;
    case EMSGSIZE:
      return kWsaEmsgsize;
    case EPROTOTYPE:
      return kWsaEprototype;
    case ENOPROTOOPT:
      return kWsaEnoprotoopt;
    case EPROTONOSUPPORT:
      return kWsaEprotonosupport;
    case EOPNOTSUPP:
      return kWsaEopnotsupp;
    case EAFNOSUPPORT:
      return kWsaEafnosupport;
    case EADDRINUSE:
      return kWsaEaddrinuse;
    case EADDRNOTAVAIL:
      return kWsaEaddrnotavail;
    case ENETDOWN:
      return kWsaEnetdown;
    case ENETUNREACH:
      return kWsaEnetunreach;
    case ECONNABORTED:
      return kWsaEconnaborted;
    case ECONNRESET:
      return kWsaEconnreset;
    case EPIPE:
      return kWsaEshutdown;
    case ENOBUFS:
    case ENOMEM:
      return kWsaEnobufs;
    case EISCONN:
      return kWsaEisconn;
    case ENOTCONN:
      return kWsaEnotconn;
    case ETIMEDOUT:
      return kWsaEtimedout;
    case ECONNREFUSED:
      // A datagram socket learns of a closed port from the peer's reply: the console reports a
      // reset there.
      return datagram ? kWsaEconnreset : kWsaEconnrefused;
    case EHOSTUNREACH:
      return kWsaEhostunreach;
    // An errno without a case still becomes an error, so a failure cannot pass for 0, which means
    // success.
    default:
      return kWsaEinval;
  }
}

uint32_t ReadAddress(GuestPtr<SockAddrIn> address, int32_t length, sockaddr_in& out) {
  // The cast keeps the comparison signed: a length of -1 is refused instead of turning into a huge
  // unsigned one.
  if (!address || length < static_cast<int32_t>(sizeof(SockAddrIn))) return kWsaEfault;
  if (address->family != kAfInet) return kWsaEafnosupport;
  out = {};
  out.sin_family = AF_INET;
  out.sin_port = htons(address->port);
  out.sin_addr.s_addr = htonl(address->address);
  return 0;
}

void StoreAddress(const sockaddr_in& address, SockAddrIn& record) {
  // Clears the whole record first, so the bytes not set below reach the guest as zero.
  record = SockAddrIn{};
  record.family = static_cast<uint16_t>(kAfInet);
  record.port = ntohs(address.sin_port);
  record.address = ntohl(address.sin_addr.s_addr);
}

uint32_t WriteAddress(const sockaddr_in& address, GuestPtr<SockAddrIn> out,
                      GuestPtr<be_s32> length) {
  if (!out || !length || *length < static_cast<int32_t>(sizeof(SockAddrIn))) return kWsaEfault;
  StoreAddress(address, *out);
  *length = static_cast<int32_t>(sizeof(SockAddrIn));
  return 0;
}

uint32_t CheckDestination(const sockaddr_in& address) {
  return MayReachNow(ntohl(address.sin_addr.s_addr)) ? 0 : kWsaEnetunreach;
}

uint8_t* GuestRange(uint8_t* base, uint32_t address, uint32_t length) {
  // Summed in 64 bits: 0xFFFFFFF0 + 0x20 gives 0x100000010 and is refused, where a 32-bit sum
  // would wrap to 0x10 and pass.
  const uint64_t end = uint64_t{address} + length;
  if (end > (uint64_t{1} << 32)) return nullptr;
  // A range may end exactly at the boundary: 0xDFFFFFF0 with length 0x10 is accepted, with 0x11 it
  // is not.
  if (address < kPhysicalViewStart && end > kPhysicalViewStart) return nullptr;
  return mem::Host(base, address);
}

bool ReadGuestText(uint32_t address, uint32_t max_length, std::string& out) {
  out.clear();
  if (address == 0) return false;
  // Runs one past max_length to find the terminator. With a maximum of 3, "abc" ends at i = 3 and
  // succeeds; "abcd" still has a character there and fails, leaving "abc" in `out`.
  for (uint32_t i = 0; i <= max_length; ++i) {
    const uint8_t* host = GuestRange(guest::Base(), address + i, 1);
    if (host == nullptr) return false;
    if (*host == 0) return true;
    if (i == max_length) return false;
    out.push_back(static_cast<char>(*host));
  }
  return false;
}

std::optional<std::vector<iovec>> ReadBuffers(uint8_t* base, GuestPtr<WsaBuf> buffers,
                                              uint32_t count, uint32_t* error) {
  if (count == 0 || count > kMaxWsaBufs) {
    *error = kWsaEinval;
    return std::nullopt;
  }
  if (!buffers) {
    *error = kWsaEfault;
    return std::nullopt;
  }
  std::vector<iovec> pieces;
  pieces.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const WsaBuf descriptor = buffers[static_cast<int32_t>(i)];
    const uint32_t length = descriptor.length;
    // An empty descriptor keeps its place as a zero-length piece, and its data address is not
    // looked at.
    uint8_t* host = length == 0 ? nullptr : GuestRange(base, descriptor.data, length);
    if (length != 0 && (descriptor.data == 0 || host == nullptr || length > 0x7FFFFFFF)) {
      *error = kWsaEfault;
      return std::nullopt;
    }
    pieces.push_back(iovec{host, length});
  }
  return pieces;
}

uint32_t WaitReady(const Socket& socket, short events) {
  kernel::BlockingWaitScope waiting;
  for (;;) {
    if (socket.closed.load()) return kWsaEintr;
    pollfd entry{socket.fd(), events, 0};
    const int ready = ::poll(&entry, 1, kBlockingSliceMs);
    // poll also counts errors and hang-ups as ready; the caller's next attempt then gets the
    // actual error. A slice that runs out or an interrupted poll goes round again, as this wait
    // has no time-out.
    if (ready > 0) return 0;
    if (ready < 0 && errno != EINTR) return ErrorFromErrno(errno, socket.datagram());
  }
}

}  // namespace vdk::net

namespace vdk::net {

Deadline::Deadline(std::optional<uint64_t> timeout_ms) : time_(CurrentTimeSource()) {
  // The end is an absolute time on the source held in time_, so installing another source later
  // does not mix two clocks.
  if (timeout_ms) end_ms_ = time_->NowMilliseconds() + *timeout_ms;
}

bool Deadline::Passed() const {
  return end_ms_ && time_->NowMilliseconds() >= *end_ms_;
}

std::optional<std::chrono::milliseconds> Deadline::NextSlice() const {
  if (!end_ms_) return std::nullopt;
  const uint64_t now = time_->NowMilliseconds();
  // Checked before the subtraction below, which is unsigned and would wrap once the end is behind.
  if (now >= *end_ms_) return std::chrono::milliseconds(0);
  return time_->SleepSlice(*end_ms_ - now);
}

}  // namespace vdk::net
