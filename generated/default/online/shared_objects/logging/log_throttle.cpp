// The throttle of log lines for events a stranger can cause at will.
#include "online/shared_objects/logging/log_throttle.h"

namespace tavo::online::shared_objects {

uint64_t EventLogThrottle::Count(uint64_t now_ms) {
  const std::lock_guard<std::mutex> lock(mutex_);
  ++unreported_;
  // A clock that went backwards (a reset framework clock) starts a new interval.
  if (logged_ && now_ms >= last_line_ms_ && now_ms - last_line_ms_ < interval_ms_) return 0;
  logged_ = true;
  last_line_ms_ = now_ms;
  const uint64_t events = unreported_;
  unreported_ = 0;
  return events;
}

}  // namespace tavo::online::shared_objects
