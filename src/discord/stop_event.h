// The presence worker's stop signal: a manual-reset event that poll can wait on together with a
// socket. Once signalled it stays signalled; one thread signals, any thread may wait.
#pragma once

#include <chrono>
#include <optional>

#include "os/unique_fd.h"

namespace tavo::discord {

using os::UniqueFd;

class StopEvent {
 public:
  // A new event, not signalled; nothing when the system refuses one.
  static std::optional<StopEvent> Create();

  void Signal() const;
  bool IsSignalled() const;
  // Waits until the event is signalled or the time has passed; true when signalled.
  bool WaitFor(std::chrono::milliseconds time) const;

  // Readable exactly while signalled.
  int fd() const { return fd_.get(); }

 private:
  explicit StopEvent(UniqueFd fd) : fd_(std::move(fd)) {}

  UniqueFd fd_;
};

}  // namespace tavo::discord
