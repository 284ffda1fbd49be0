// A stand-in for the Discord desktop client in tests: a listening Unix socket and the connections
// it accepts, speaking the client's frames. Every wait is bounded by kWait, so a misbehaving
// presence client fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "os/unique_fd.h"

namespace tavo::test {

inline constexpr std::chrono::seconds kWait{10};

struct IpcFrame {
  uint32_t opcode;
  std::string payload;
  friend bool operator==(const IpcFrame&, const IpcFrame&) = default;
  friend std::ostream& operator<<(std::ostream& out, const IpcFrame& frame) {
    return out << "{opcode " << frame.opcode << ", payload '" << frame.payload << "'}";
  }
};

class FakeDiscordConnection {
 public:
  explicit FakeDiscordConnection(os::UniqueFd socket) : socket_(std::move(socket)) {}

  // The next frame; nothing when the peer closed the connection before sending one. A time-out or
  // a frame cut short adds a test failure and gives nothing as well.
  std::optional<IpcFrame> ReadFrame();
  void WriteFrame(uint32_t opcode, std::string_view payload);
  // A frame header alone, announcing a payload of the given length.
  void WriteHeader(uint32_t opcode, uint32_t length);

 private:
  // Reads exactly the count; 0 when the peer closed before the first byte, otherwise the bytes
  // read (short of the count on a time-out or a close in between).
  size_t ReadExactly(char* buffer, size_t count);
  void WriteAll(std::string_view bytes);

  os::UniqueFd socket_;
};

class FakeDiscordServer {
 public:
  // Listens at the path. With a user given, listen() runs in a child process under that user id,
  // so that the connection's peer credentials name that user while the socket file stays the
  // caller's (needs root).
  explicit FakeDiscordServer(const std::filesystem::path& path,
                             std::optional<uid_t> listening_user = std::nullopt);

  bool listening() const { return static_cast<bool>(listener_); }
  // The next connection, waiting up to kWait; nothing (and a test failure) when none comes.
  std::optional<FakeDiscordConnection> Accept();
  // True when a connection waits to be accepted now.
  bool HasPendingConnection() const;

 private:
  os::UniqueFd listener_;
};

}  // namespace tavo::test
