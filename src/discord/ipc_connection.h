// Frames on a connected IPC socket. Both directions use the same frame: an opcode and the
// payload's length in bytes (unsigned 32-bit little-endian each), then the JSON payload in UTF-8.
// Every wait is bounded by a time limit or gives way to the stop event, or both.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "discord/stop_event.h"

namespace tavo::discord {

enum class Opcode : uint32_t {
  kHandshake = 0,  // sent
  kFrame = 1,      // sent and received
  kClose = 2,      // received
  kPing = 3,       // received
  kPong = 4,       // sent in answer to a ping; ignored when received
};

inline constexpr size_t kFrameHeaderSize = 8;
// Longest payload accepted from the peer; a longer one ends the connection.
inline constexpr uint32_t kMaxPayloadLength = 65536;


struct Frame {
  Opcode opcode;  // any value the peer sent, named or not
  std::string payload;
};

class IpcConnection {
 public:
  // Uses the socket (non-blocking, owned by the caller) and the stop event.
  IpcConnection(int socket, const StopEvent& stop) : socket_(socket), stop_(stop) {}

  // Sends the header, then the payload. An ordinary frame allows 2000 ms for each and gives way to
  // the stop event; a final frame, sent while stopping, allows 100 ms for each and ignores it.
  bool WriteFrame(Opcode opcode, std::string_view payload, bool final);

  // Receives one frame, giving way to the stop event: the header within the limit (none: wait as
  // long as it takes), the payload within 2000 ms. A payload longer than kMaxPayloadLength is
  // refused with a warning before any of it is read.
  std::optional<Frame> ReadFrame(std::optional<std::chrono::milliseconds> header_limit);

 private:
  enum class Direction { kRead, kWrite };

  // Moves every byte within the limit; false when the peer closed, an error or the time ran out,
  // or (when the stop event may cut it short) the stop event was signalled before the last bytes
  // moved.
  bool Transfer(char* buffer, size_t count, Direction direction,
                std::optional<std::chrono::milliseconds> limit, bool stop_may_cut);

  int socket_;
  const StopEvent& stop_;
};

}  // namespace tavo::discord
