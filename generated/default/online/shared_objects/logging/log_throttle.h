// The throttle of log lines for events a stranger can cause at will (a peer's datagrams, a
// hostile message): the first of a run is logged at once, the rest counted and logged as one
// line with their count once the interval since the last line has passed, so that a flood
// cannot fill the log.
#pragma once

#include <cstdint>
#include <mutex>

namespace tavo::online::shared_objects {

class EventLogThrottle {
 public:
  explicit constexpr EventLogThrottle(uint64_t interval_ms) : interval_ms_(interval_ms) {}
  EventLogThrottle(const EventLogThrottle&) = delete;
  EventLogThrottle& operator=(const EventLogThrottle&) = delete;

  // Counts one event at framework time now_ms. The events to report in a line now (this one
  // and those counted since the last line), or 0 while the interval since the last line has not
  // passed (the event is counted for the next line). Safe from any thread.
  uint64_t Count(uint64_t now_ms);

 private:
  const uint64_t interval_ms_;
  std::mutex mutex_;
  bool logged_ = false;
  uint64_t last_line_ms_ = 0;
  uint64_t unreported_ = 0;
};

// The throttle's interval for the framework's hostile-input lines.
inline constexpr uint64_t kHostileInputLogIntervalMs = 10'000;

}  // namespace tavo::online::shared_objects
