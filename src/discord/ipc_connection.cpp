#include "discord/ipc_connection.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <poll.h>
#include <sys/socket.h>

#include <vdkruntime/logging.h>

#include <vdkglue/app_log.h>

#include "os/little_endian.h"

namespace tavo::discord {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kTransferLimit{2000};
constexpr milliseconds kFinalTransferLimit{100};

}  // namespace

bool IpcConnection::WriteFrame(Opcode opcode, std::string_view payload, bool final) {
  std::string frame(kFrameHeaderSize, '\0');
  os::StoreLittleEndian(frame.data(), static_cast<uint32_t>(opcode), 4);
  os::StoreLittleEndian(frame.data() + 4, static_cast<uint32_t>(payload.size()), 4);
  frame.append(payload);
  const milliseconds limit = final ? kFinalTransferLimit : kTransferLimit;
  return Transfer(frame.data(), kFrameHeaderSize, Direction::kWrite, limit, !final) &&
         Transfer(frame.data() + kFrameHeaderSize, payload.size(), Direction::kWrite, limit,
                  !final);
}

std::optional<Frame> IpcConnection::ReadFrame(std::optional<milliseconds> header_limit) {
  char header[kFrameHeaderSize];
  if (!Transfer(header, sizeof(header), Direction::kRead, header_limit, true)) return std::nullopt;
  const uint32_t opcode = os::LoadLittleEndian32(header);
  const uint32_t length = os::LoadLittleEndian32(header + 4);
  if (length > kMaxPayloadLength) {
    // Debug level: presence logs nothing in a normal run, like the sockets it skips.
    VDK_LOG_DEBUG(vdk::AppLog(),
                 "TAVO discord frame_refused opcode={} length={} max_length={} connection=closed",
                 opcode, length, kMaxPayloadLength);
    return std::nullopt;
  }
  Frame frame{static_cast<Opcode>(opcode), std::string(length, '\0')};
  if (length > 0 &&
      !Transfer(frame.payload.data(), length, Direction::kRead, kTransferLimit, true)) {
    return std::nullopt;
  }
  return frame;
}

bool IpcConnection::Transfer(char* buffer, size_t count, Direction direction,
                             std::optional<milliseconds> limit, bool stop_may_cut) {
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> deadline;
  if (limit) deadline = Clock::now() + *limit;
  const short wanted = direction == Direction::kRead ? POLLIN : POLLOUT;

  while (count > 0) {
    int timeout = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<milliseconds>(*deadline - Clock::now());
      if (left.count() <= 0) return false;
      timeout = static_cast<int>(std::min<int64_t>(left.count(), INT_MAX));
    }
    pollfd waits[2] = {{socket_, wanted, 0}, {stop_.fd(), POLLIN, 0}};
    const int ready = ::poll(waits, stop_may_cut ? 2 : 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;  // a failed wait or the time ran out
    // The stop event ends a transfer before its next operation; bytes already sent are not
    // taken back, so a frame whose last bytes went out has been sent.
    if (stop_may_cut && waits[1].revents != 0) return false;
    if (waits[0].revents == 0 || (waits[0].revents & POLLNVAL) != 0) return false;

    // MSG_NOSIGNAL: a client that went away must not raise SIGPIPE in the game.
    const ssize_t moved = direction == Direction::kRead
                              ? ::recv(socket_, buffer, count, 0)
                              : ::send(socket_, buffer, count, MSG_NOSIGNAL);
    if (moved < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
    if (moved <= 0) return false;  // an error, or the peer closed the connection
    buffer += moved;
    count -= static_cast<size_t>(moved);
  }
  return true;
}

}  // namespace tavo::discord
