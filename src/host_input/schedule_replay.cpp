// Schedule thread and the UI-thread delivery of its keys.
#include "host_input/schedule_replay.h"

#include <chrono>
#include <mutex>
#include <thread>

#include <vdkglue/app_log.h>
#include <vdkruntime/ui/app_context.h>

namespace tavo::host_input {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(5);

// Pointer and id change together under the mutex, so a reader never pairs one window with
// another's id.
struct KeyWindow {
  std::mutex mutex;
  vdk::ui::Window* window = nullptr;  // guarded by mutex
  uint32_t window_id = 0;             // guarded by mutex
};

KeyWindow& TheKeyWindow() {
  static KeyWindow key_window;
  return key_window;
}

}  // namespace

void SetScheduledKeyWindow(vdk::ui::Window* window) {
  KeyWindow& key_window = TheKeyWindow();
  std::lock_guard lock(key_window.mutex);
  key_window.window = window;
  // The id is taken now, while the window exists; a queued call later tests the id before it
  // touches the pointer.
  key_window.window_id = window != nullptr ? window->sdl_window_id() : 0;
}

void QueueScheduledKey(uint16_t scancode, bool down) {
  vdk::ui::Window* target = nullptr;
  uint32_t window_id = 0;
  {
    // The lock covers only the copy, so it is not held while the call is queued.
    KeyWindow& key_window = TheKeyWindow();
    std::lock_guard lock(key_window.mutex);
    target = key_window.window;
    window_id = key_window.window_id;
  }
  if (target == nullptr) return;
  // The planned time is left at 0 because MakeScheduledKeyEvent does not read it.
  const ScheduledKey key{0, scancode, down ? 1u : 0u};
  target->app_context().CallInUIThreadDeferred([target, window_id, key] {
    // A window destroyed while the call waited has taken its SDL window (and id) with it.
    if (SDL_GetWindowFromID(window_id) != nullptr) {
      target->HandleKeyEvent(MakeScheduledKeyEvent(key));
    }
  });
}

// Any nonzero down counts as a press. The key symbol and window id stay zero, so a handler can
// tell the key only by its scancode.
SDL_Event MakeScheduledKeyEvent(const ScheduledKey& key) {
  SDL_Event event{};
  const bool down = key.down != 0;
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = static_cast<SDL_Scancode>(key.scancode);
  return event;
}

// actual_ms was measured when the key was queued, so time spent waiting for the UI thread is not
// in it. The line is logged after the window has handled the event.
void DispatchScheduledKey(vdk::ui::Window& window, const ScheduledKey& key, int64_t actual_ms) {
  window.HandleKeyEvent(MakeScheduledKeyEvent(key));
  VDK_LOG_INFO(vdk::AppLog(),
               "M5 schedule planned_ms={} actual_ms={} scancode={} down={} dispatched=true",
               key.planned_ms, actual_ms, key.scancode, key.down);
}

void RunSchedule(std::stop_token stop, const std::string& path, bool follow,
                 vdk::ui::Window& window) {
  // Every due time counts from this one instant, so delays do not add up: a key planned at 250 ms
  // is due at start + 250 ms however late the one before it was. A key already overdue is queued
  // at once.
  const Clock::time_point start = Clock::now();
  vdk::ui::WindowedAppContext& context = window.app_context();
  vdk::ui::Window* target = &window;
  const uint32_t window_id = window.sdl_window_id();
  KeyScheduleReader reader(path, follow);
  while (!stop.stop_requested()) {
    ScheduledKey key{};
    const KeyScheduleReader::Status status = reader.Next(key);
    if (status == KeyScheduleReader::Status::kEnd) return;
    if (status == KeyScheduleReader::Status::kWait) {
      std::this_thread::sleep_for(kPollInterval);
      continue;
    }
    const Clock::time_point due = start + std::chrono::milliseconds(key.planned_ms);
    while (Clock::now() < due) {
      if (stop.stop_requested()) return;
      std::this_thread::sleep_for(kPollInterval);
    }
    // Covers a key that was already due, for which the loop above never ran, and a stop that
    // arrived during its last sleep.
    if (stop.stop_requested()) return;
    const int64_t actual_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // Captures copies only, since the call may run after this function has returned.
    context.CallInUIThreadDeferred([target, window_id, key, actual_ms] {
      // A window destroyed while the call waited has taken its SDL window (and id) with it.
      if (SDL_GetWindowFromID(window_id) != nullptr) DispatchScheduledKey(*target, key, actual_ms);
    });
  }
}

}  // namespace tavo::host_input
