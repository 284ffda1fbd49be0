/*
 * Presence runs on one worker thread that looks for a client socket, serves one connection at a
 * time and waits before looking again. The stop event ties the two threads together: Start creates
 * it before the worker, the worker's waits and transfers watch it, and Stop signals it, joins the
 * worker and only then destroys it.
 */
#include "discord/discord_presence.h"

#include <chrono>
#include <ctime>
#include <filesystem>

#include <unistd.h>

#include "discord/ipc_connection.h"
#include "discord/ipc_payloads.h"
#include "discord/ipc_socket.h"

namespace tavo {
namespace {

using discord::Frame;
using discord::IpcConnection;
using discord::Opcode;

constexpr std::chrono::milliseconds kReadyWait{3000};
constexpr int kSocketNumbers = 10;

// Handles one frame of an announced connection; false when the connection should end.
bool ServeFrame(IpcConnection& connection, const Frame& frame) {
  switch (frame.opcode) {
    case Opcode::kFrame: {
      const std::optional<std::string> event = discord::EventOf(frame.payload);
      // A payload without an event ends the connection just as an "ERROR" event does.
      return event && *event != "ERROR";
    }
    case Opcode::kPing:
      return connection.WriteFrame(Opcode::kPong, frame.payload, false);
    case Opcode::kPong:
      return true;
    default:  // kClose, and opcodes a client never sends
      return false;
  }
}

uint32_t ProcessId() {
  return static_cast<uint32_t>(::getpid());
}

}  // namespace

DiscordPresence::~DiscordPresence() {
  Stop();
}

void DiscordPresence::Start() {
  // The event doubles as the running flag. It stays set when the worker has ended by an exception,
  // so a new Start takes effect only after Stop.
  if (stop_event_) return;
  stop_event_ = discord::StopEvent::Create();
  if (!stop_event_) return;
  start_time_ = static_cast<int64_t>(std::time(nullptr));
  try {
    worker_ = std::thread([this] {
      try {
        Run();
      } catch (...) {
        // Presence ends for the rest of the run; the game goes on.
      }
    });
  } catch (...) {
    // Without a worker the flag must be cleared, or later calls to Start would do nothing.
    stop_event_.reset();
  }
}

void DiscordPresence::Stop() {
  if (!stop_event_) return;
  stop_event_->Signal();
  // The join must precede the reset, because Run and the connection hold references to the event.
  if (worker_.joinable()) worker_.join();
  stop_event_.reset();
}

void DiscordPresence::Run() {
  const discord::StopEvent& stop = *stop_event_;
  while (!stop.IsSignalled()) {
    const std::filesystem::path folder = discord::IpcRuntimeDirectory();
    for (int number = 0; number < kSocketNumbers; ++number) {
      if (stop.IsSignalled()) return;
      const os::UniqueFd socket = discord::ConnectToOwnSocket(
          folder / (socket_name_prefix_ + static_cast<char>('0' + number)));
      if (!socket) continue;
      RunConnection(socket.get());
      // After one served connection the scan ends, however it went, and the wait below comes
      // before the next attempt at number 0.
      break;
    }
    if (stop.WaitFor(std::chrono::milliseconds(reconnect_wait_ms_))) return;
  }
}

void DiscordPresence::RunConnection(int socket) {
  IpcConnection connection(socket, *stop_event_);
  if (!connection.WriteFrame(Opcode::kHandshake, discord::BuildHandshake(), false)) return;
  const std::optional<Frame> ready = connection.ReadFrame(kReadyWait);
  // An absent event compares unequal to "READY", so it is refused too.
  if (!ready || ready->opcode != Opcode::kFrame || discord::EventOf(ready->payload) != "READY") {
    return;
  }
  if (!connection.WriteFrame(
          Opcode::kFrame, discord::BuildActivityCommand(false, start_time_, ProcessId()), false)) {
    return;
  }
  while (const std::optional<Frame> frame = connection.ReadFrame(std::nullopt)) {
    if (!ServeFrame(connection, *frame)) break;
  }
  // The loop also ends when the client leaves, and then there is nobody to tell. The last argument
  // is true here because the event is already signalled and would cut an ordinary transfer before
  // its first byte.
  if (stop_event_->IsSignalled()) {
    // Shutting down: take the game off the player's profile; the outcome does not matter.
    connection.WriteFrame(Opcode::kFrame,
                          discord::BuildActivityCommand(true, start_time_, ProcessId()), true);
  }
}

}  // namespace tavo
