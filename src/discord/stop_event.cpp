#include "discord/stop_event.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>

namespace tavo::discord {

std::optional<StopEvent> StopEvent::Create() {
  UniqueFd fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!fd) return std::nullopt;
  return StopEvent(std::move(fd));
}

void StopEvent::Signal() const {
  // The counter is never read back, so it stays non-zero and the descriptor stays readable.
  const uint64_t one = 1;
  while (::write(fd_.get(), &one, sizeof(one)) < 0 && errno == EINTR) {
  }
}

bool StopEvent::IsSignalled() const {
  return WaitFor(std::chrono::milliseconds(0));
}

bool StopEvent::WaitFor(std::chrono::milliseconds time) const {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + time;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd event{fd_.get(), POLLIN, 0};
    const int ready =
        ::poll(&event, 1, static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT_MAX)));
    if (ready >= 0) return ready > 0;
    // An event that cannot be waited on counts as signalled: the worker then ends instead of
    // spinning.
    if (errno != EINTR) return true;
  }
}

}  // namespace tavo::discord
