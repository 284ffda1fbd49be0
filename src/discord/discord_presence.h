// Shows the running game as the player's activity in the Discord desktop client, when one runs on
// the same machine for the same user. A worker thread of its own finds the client's IPC socket,
// announces the activity once per connection, answers the client's pings, clears the activity
// when presence stops, and tries again every 15 seconds while there is no client. Nothing is
// reported to the user; without a client there is simply no presence.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "discord/stop_event.h"

namespace tavo {

class DiscordPresence {
 public:
  DiscordPresence() = default;
  // Stops presence when it still runs.
  ~DiscordPresence();
  DiscordPresence(const DiscordPresence&) = delete;
  DiscordPresence& operator=(const DiscordPresence&) = delete;

  // Starts presence; does nothing when it runs already. Never blocks; when the stop event or the
  // worker cannot be created, presence stays off.
  void Start();
  // Ends presence and waits for the worker, which gives up any wait or transfer at once (an
  // announced connection first sends the clear command, at most 100 ms per transfer). Does
  // nothing when presence is not running. Start and Stop belong to one thread.
  void Stop();

 private:
  // The worker loop: scans discord-ipc-0 to discord-ipc-9, serves the first that opens, then
  // waits the reconnect wait; until the stop event is signalled.
  void Run();
  // One connection: handshake, the client's READY, the announcement, then the client's frames.
  void RunConnection(int socket);

  std::optional<discord::StopEvent> stop_event_;  // nothing while presence is not running
  std::thread worker_;
  const std::string socket_name_prefix_ = "discord-ipc-";
  const int32_t reconnect_wait_ms_ = 15000;
  int64_t start_time_ = 0;  // seconds since 1970-01-01 UTC, taken by Start
};

}  // namespace tavo
