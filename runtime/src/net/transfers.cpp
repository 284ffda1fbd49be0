#include <cerrno>

#include <sys/socket.h>

#include "net_internal.h"

namespace vdk::net {

int64_t ReceiveOnce(const Socket& socket, std::span<iovec> pieces, bool peek, sockaddr_in* from,
                    bool* from_known, uint32_t* error) {
  for (;;) {
    sockaddr_in sender{};
    msghdr message{};
    message.msg_name = &sender;
    message.msg_namelen = sizeof sender;
    message.msg_iov = pieces.data();
    message.msg_iovlen = pieces.size();
    const ssize_t received = ::recvmsg(socket.fd(), &message, MSG_DONTWAIT | (peek ? MSG_PEEK : 0));
    if (received < 0) {
      *error = ErrorFromErrno(errno, socket.datagram());
      return -1;
    }
    *from_known = message.msg_namelen >= sizeof sender && sender.sin_family == AF_INET;
    if (socket.datagram() && *from_known && CheckDestination(sender) != 0) {
      // A datagram from an address the layer may not reach never arrives.
      if (peek) ::recv(socket.fd(), nullptr, 0, MSG_DONTWAIT);
      continue;
    }
    *error = socket.datagram() && (message.msg_flags & MSG_TRUNC) != 0 ? kWsaEmsgsize : 0;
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
  sockaddr_in destination{};
  msghdr message{};
  if (to != nullptr && socket.datagram()) {
    destination = *to;
    message.msg_name = &destination;
    message.msg_namelen = sizeof destination;
  }
  message.msg_iov = pieces.data();
  message.msg_iovlen = pieces.size();
  const ssize_t sent = ::sendmsg(socket.fd(), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
  if (sent < 0) {
    *error = ErrorFromErrno(errno, socket.datagram());
    return -1;
  }
  *error = 0;
  return sent;
}

}  // namespace vdk::net
