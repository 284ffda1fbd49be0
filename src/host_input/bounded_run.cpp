// The bounded-exit thread and its run length.
#include "host_input/bounded_run.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include <SDL.h>

#include <vdkglue/app_log.h>
#include <vdkruntime/ui/app_context.h>

namespace tavo::host_input {

std::optional<int> ParseRunSeconds(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
    ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int64_t value = 0;
  // Past kMaxRunSeconds the exact value no longer matters; stopping there keeps it from
  // overflowing.
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && value <= kMaxRunSeconds; ++at) {
    value = value * 10 + (text[at] - '0');
  }
  if (negative) value = -value;
  if (value < kMinRunSeconds || value > kMaxRunSeconds) return std::nullopt;
  return static_cast<int>(value);
}

void RunBoundedExit(std::stop_token stop, vdk::ui::Window& window, int seconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  while (!stop.stop_requested() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (stop.stop_requested()) return;
  vdk::ui::Window* target = &window;
  const uint32_t window_id = window.sdl_window_id();
  window.app_context().CallInUIThreadDeferred([target, window_id] {
    VDK_LOG_INFO(vdk::AppLog(), "M6 bounded_exit request_close=true");
    // A window destroyed while the call waited has taken its SDL window (and id) with it.
    if (SDL_GetWindowFromID(window_id) != nullptr && target->IsOpen()) target->RequestClose();
  });
}

}  // namespace tavo::host_input
