/*
 * Plays the server end of the presence protocol over a Unix stream socket, so that tests can
 * exchange frames with the real client code. The server binds and listens in its constructor, and
 * each accepted connection then owns its own descriptor. Sockets are non-blocking, and reads,
 * writes and accepts first wait in poll, which bounds a silent peer. Problems are reported as test
 * failures, not exceptions, so callers check listening() or the returned optional before going on.
 */
#include "shell/discord_fake_server.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "discord/ipc_connection.h"
#include "os/little_endian.h"

namespace tavo::test {
namespace {

using os::LoadLittleEndian32;

int WaitMilliseconds() {
  return static_cast<int>(std::chrono::milliseconds(kWait).count());
}

// Also true when poll reports an error or a hang-up, which it does unasked; the recv or send that
// follows then tells what happened.
bool WaitFor(int fd, short events) {
  pollfd wait{fd, events, 0};
  int ready;
  do {
    ready = ::poll(&wait, 1, WaitMilliseconds());
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

}  // namespace

// A frame is two little-endian 32-bit numbers, opcode and payload length, and then the payload.
// Opcode 1 with "{}" travels as 01 00 00 00 02 00 00 00 and two more bytes.
std::optional<IpcFrame> FakeDiscordConnection::ReadFrame() {
  char header[8];
  const size_t got = ReadExactly(header, sizeof(header));
  // Either the peer closed between frames, or the wait ran out and ReadExactly has already added
  // the failure.
  if (got == 0) return std::nullopt;
  if (got != sizeof(header)) {
    ADD_FAILURE() << "frame header cut short after " << got << " bytes";
    return std::nullopt;
  }
  IpcFrame frame{LoadLittleEndian32(header), std::string(LoadLittleEndian32(header + 4), '\0')};
  if (!frame.payload.empty() &&
      ReadExactly(frame.payload.data(), frame.payload.size()) != frame.payload.size()) {
    ADD_FAILURE() << "payload of " << frame.payload.size() << " bytes cut short";
    return std::nullopt;
  }
  return frame;
}

void FakeDiscordConnection::WriteFrame(uint32_t opcode, std::string_view payload) {
  WriteHeader(opcode, static_cast<uint32_t>(payload.size()));
  WriteAll(payload);
}

void FakeDiscordConnection::WriteHeader(uint32_t opcode, uint32_t length) {
  char header[8];
  os::StoreLittleEndian(header, opcode, 4);
  os::StoreLittleEndian(header + 4, length, 4);
  WriteAll(std::string_view(header, sizeof(header)));
}

// A stream keeps no message boundaries, so one recv may return only part. If a header arrives as 3
// and then 5 bytes, done goes from 0 to 3 to 8.
size_t FakeDiscordConnection::ReadExactly(char* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    if (!WaitFor(socket_.get(), POLLIN)) {
      ADD_FAILURE() << "no data from the presence client within " << kWait.count() << " s";
      return done;
    }
    const ssize_t got = ::recv(socket_.get(), buffer + done, count - done, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Zero means the peer closed, a negative value an error. Neither adds a failure here, since a
    // close may be just what the test expects.
    if (got <= 0) return done;
    done += static_cast<size_t>(got);
  }
  return done;
}

void FakeDiscordConnection::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    if (!WaitFor(socket_.get(), POLLOUT)) {
      ADD_FAILURE() << "the presence client does not read";
      return;
    }
    // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and end the test process;
    // this way it is an ordinary error.
    const ssize_t sent = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (sent <= 0) {
      ADD_FAILURE() << "send failed: " << std::strerror(errno);
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
}

FakeDiscordServer::FakeDiscordServer(const std::filesystem::path& path,
                                     std::optional<uid_t> listening_user) {
  os::UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  // A length equal to the array is refused too, because the terminating zero copied below must
  // fit.
  if (!listener || text.size() >= sizeof(address.sun_path)) {
    ADD_FAILURE() << "cannot create a socket for " << text;
    return;
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    ADD_FAILURE() << "bind " << text << ": " << std::strerror(errno);
    return;
  }
  if (!listening_user) {
    if (::listen(listener.get(), 8) != 0) {
      ADD_FAILURE() << "listen " << text << ": " << std::strerror(errno);
      return;
    }
  } else {
    // The kernel records the listener's credentials at listen(); the socket outlives the child.
    const pid_t child = ::fork();
    // The user id changes in the child alone. It leaves through _exit, so the exit handlers and
    // buffered output copied from the test process are not run or flushed a second time.
    if (child == 0) {
      const bool ok = ::setuid(*listening_user) == 0 && ::listen(listener.get(), 8) == 0;
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    // Waiting for the child also guarantees that the socket is listening before the constructor
    // returns.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      ADD_FAILURE() << "cannot listen at " << text << " as user " << *listening_user;
      return;
    }
  }
  // Reached only on success; after an early return listener_ stays empty and listening() is false.
  listener_ = std::move(listener);
}

std::optional<FakeDiscordConnection> FakeDiscordServer::Accept() {
  if (!WaitFor(listener_.get(), POLLIN)) {
    ADD_FAILURE() << "the presence client did not connect within " << kWait.count() << " s";
    return std::nullopt;
  }
  // On Linux an accepted socket does not inherit the listener's non-blocking mode, so the flags
  // are given again.
  os::UniqueFd socket(
      ::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
  if (!socket) {
    ADD_FAILURE() << "accept: " << std::strerror(errno);
    return std::nullopt;
  }
  return FakeDiscordConnection(std::move(socket));
}

bool FakeDiscordServer::HasPendingConnection() const {
  pollfd wait{listener_.get(), POLLIN, 0};
  // A zero time-out asks without waiting, and the connection stays queued for Accept.
  return ::poll(&wait, 1, 0) > 0;
}

}  // namespace tavo::test
