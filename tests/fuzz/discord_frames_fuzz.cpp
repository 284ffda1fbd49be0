// The Discord client's side of the IPC socket: frames as the peer may send them (any opcode, any
// length field, cut anywhere) and the JSON payloads whose event the presence reads.
#include <cerrno>
#include <chrono>
#include <optional>
#include <string_view>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

#include "discord/ipc_connection.h"
#include "discord/ipc_payloads.h"
#include "discord/stop_event.h"
#include "fuzz_quiet.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavo::discord;
  using tavo::fuzz::FuzzCheck;
  tavo::fuzz::QuietLogs();

  EventOf(std::string_view(reinterpret_cast<const char*>(data), size));

  int ends[2];
  FuzzCheck(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) == 0,
            "socketpair");
  // The peer writes everything and hangs up; a blocking end of its own, so it never spins.
  std::thread peer([&] {
    for (size_t done = 0; done < size;) {
      const ssize_t wrote = send(ends[1], data + done, size - done, MSG_NOSIGNAL);
      if (wrote > 0) {
        done += static_cast<size_t>(wrote);
      } else if (errno != EAGAIN && errno != EINTR) {
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    }
    shutdown(ends[1], SHUT_WR);
  });
  const std::optional<StopEvent> stop = StopEvent::Create();
  FuzzCheck(stop.has_value(), "stop event");
  IpcConnection connection(ends[0], *stop);
  size_t read = 0;
  while (std::optional<Frame> frame = connection.ReadFrame(std::chrono::milliseconds(2000))) {
    FuzzCheck(frame->payload.size() <= kMaxPayloadLength, "payload bound");
    read += kFrameHeaderSize + frame->payload.size();
    FuzzCheck(read <= size, "no more read than sent");
    EventOf(frame->payload);
  }
  close(ends[0]);  // a peer still writing now fails at once
  peer.join();
  close(ends[1]);
  return 0;
}
