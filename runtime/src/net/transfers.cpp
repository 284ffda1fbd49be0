#include <cerrno>

#include <sys/socket.h>

#include "net_internal.h"

namespace vdk::net {

namespace {

// One receive into the pieces: the bytes stored (or -1 with errno), the sender's address and
// length, and whether a datagram was cut to the buffers. A single piece goes through recvfrom,
// which the kernel serves without copying in a message header and an iovec array; on a datagram
// socket MSG_TRUNC makes it answer the datagram's full length, so a cut is still seen.
ssize_t ReceiveInto(const Socket& socket, std::span<iovec> pieces, int flags, sockaddr_in& sender,
                    socklen_t& sender_length, bool& cut) {
  if (pieces.size() == 1) {
    const size_t capacity = pieces[0].iov_len;
    const ssize_t received =
        ::recvfrom(socket.fd(), pieces[0].iov_base, capacity,
                   flags | (socket.datagram() ? MSG_TRUNC : 0),
                   reinterpret_cast<sockaddr*>(&sender), &sender_length);
    cut = socket.datagram() && received > static_cast<ssize_t>(capacity);
    return cut ? static_cast<ssize_t>(capacity) : received;
  }
  msghdr message{};
  message.msg_name = &sender;
  message.msg_namelen = sender_length;
  message.msg_iov = pieces.data();
  message.msg_iovlen = pieces.size();
  const ssize_t received = ::recvmsg(socket.fd(), &message, flags);
  sender_length = message.msg_namelen;
  cut = (message.msg_flags & MSG_TRUNC) != 0;
  return received;
}

}  // namespace

int64_t ReceiveOnce(const Socket& socket, std::span<iovec> pieces, bool peek, sockaddr_in* from,
                    bool* from_known, uint32_t* error) {
  for (;;) {
    sockaddr_in sender{};
    socklen_t sender_length = sizeof sender;
    bool cut = false;
    const ssize_t received = ReceiveInto(socket, pieces, MSG_DONTWAIT | (peek ? MSG_PEEK : 0),
                                         sender, sender_length, cut);
    if (received < 0) {
      *error = ErrorFromErrno(errno, socket.datagram());
      return -1;
    }
    *from_known = sender_length >= sizeof sender && sender.sin_family == AF_INET;
    if (socket.datagram() && *from_known && CheckDestination(sender) != 0) {
      // A datagram from an address the layer may not reach never arrives.
      if (peek) ::recv(socket.fd(), nullptr, 0, MSG_DONTWAIT);
      continue;
    }
    *error = socket.datagram() && cut ? kWsaEmsgsize : 0;
    if (*from_known && from != nullptr) *from = sender;
    return received;
  }
}

bool DropUnreachableDatagrams(const Socket& socket) {
  for (uint32_t dropped = 0; dropped < kMaxDroppedPerCall; ++dropped) {
    sockaddr_in sender{};
    msghdr message{};
    message.msg_name = &sender;
    message.msg_namelen = sizeof sender;
    // No buffer: only the sender of the datagram at the head of the queue.
    if (::recvmsg(socket.fd(), &message, MSG_DONTWAIT | MSG_PEEK) < 0) return true;
    const bool known = message.msg_namelen >= sizeof sender && sender.sin_family == AF_INET;
    if (!known || CheckDestination(sender) == 0) return true;
    ::recv(socket.fd(), nullptr, 0, MSG_DONTWAIT);
  }
  return false;
}

int64_t SendOnce(const Socket& socket, std::span<iovec> pieces, const sockaddr_in* to,
                 uint32_t* error) {
  const sockaddr_in* destination = to != nullptr && socket.datagram() ? to : nullptr;
  const socklen_t destination_length = destination != nullptr ? sizeof *destination : 0;
  constexpr int kFlags = MSG_DONTWAIT | MSG_NOSIGNAL;
  ssize_t sent = 0;
  if (pieces.size() == 1) {
    // As the receive: one piece needs no message header.
    sent = ::sendto(socket.fd(), pieces[0].iov_base, pieces[0].iov_len, kFlags,
                    reinterpret_cast<const sockaddr*>(destination), destination_length);
  } else {
    sockaddr_in copy = destination != nullptr ? *destination : sockaddr_in{};
    msghdr message{};
    message.msg_name = destination != nullptr ? &copy : nullptr;
    message.msg_namelen = destination_length;
    message.msg_iov = pieces.data();
    message.msg_iovlen = pieces.size();
    sent = ::sendmsg(socket.fd(), &message, kFlags);
  }
  if (sent < 0) {
    *error = ErrorFromErrno(errno, socket.datagram());
    return -1;
  }
  *error = 0;
  return sent;
}

}  // namespace vdk::net
