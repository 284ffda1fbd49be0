/*
 * Runs the UI thread's loop and lets other threads hand it work. Functions go into a queue under a
 * mutex and a custom SDL event wakes the loop, which runs the queue, dispatches SDL events to the
 * window they name and repaints at a fixed interval while a window is presenting. Functions are
 * run with the mutex released, so they may queue more. Initialize must succeed before the loop
 * runs, and the loop must run on the thread that built the context.
 */
#include "vdkruntime/ui/app_context.h"

#include <algorithm>
#include <utility>

#include "ui_log.h"
#include "vdkruntime/ui/window.h"

namespace vdk::ui {

// The constructing thread becomes the UI thread for the context's whole life.
WindowedAppContext::WindowedAppContext() : ui_thread_id_(std::this_thread::get_id()) {}

WindowedAppContext::~WindowedAppContext() = default;

bool WindowedAppContext::Enqueue(std::function<void()> function) {
  {
    std::lock_guard lock(queue_mutex_);
    if (!accepting_) {
      return false;
    }
    queue_.push_back(std::move(function));
  }
  // Sent after the lock is released, so the woken thread need not wait for the mutex.
  NotifyUILoopOfPendingFunctions();
  return true;
}

bool WindowedAppContext::CallInUIThread(std::function<void()> function) {
  if (!function) {
    return false;
  }
  // On the UI thread the function runs at once, ahead of those already queued; use
  // CallInUIThreadDeferred to keep the order. The lock covers only the accepting_ check, as the
  // function may enqueue and the mutex is not recursive.
  if (IsInUIThread()) {
    {
      std::lock_guard lock(queue_mutex_);
      if (!accepting_) {
        return false;
      }
    }
    function();
    return true;
  }
  return Enqueue(std::move(function));
}

bool WindowedAppContext::CallInUIThreadDeferred(std::function<void()> function) {
  if (!function) {
    return false;
  }
  return Enqueue(std::move(function));
}

void WindowedAppContext::QuitFromUIThread(int exit_code) {
  if (!IsInUIThread()) {
    Enqueue([this, exit_code] { QuitFromUIThread(exit_code); });
    return;
  }
  // The first quit sets the exit code; later ones are ignored.
  if (!has_quit_) {
    has_quit_ = true;
    exit_code_ = exit_code;
  }
}

void WindowedAppContext::ExecuteQueuedFunctions() {
  size_t count;
  {
    std::lock_guard lock(queue_mutex_);
    // Only what is queued now runs in this pass. If one of three functions queues a fourth, that
    // one waits for the next pass, so a function that requeues itself can't starve event handling.
    count = queue_.size();
  }
  for (size_t i = 0; i < count && !has_quit_; ++i) {
    std::function<void()> function;
    {
      std::lock_guard lock(queue_mutex_);
      // A function run by this loop may itself have drained the queue, which leaves fewer entries
      // than count.
      if (queue_.empty()) {
        return;
      }
      function = std::move(queue_.front());
      queue_.pop_front();
    }
    function();
  }
}

// Unlike ExecuteQueuedFunctions, this runs until the queue is empty, including functions added
// meanwhile, and does not stop for a quit.
void WindowedAppContext::ExecutePendingFunctionsFromUIThread(bool is_final) {
  if (!IsInUIThread()) {
    VDK_LOG_ERROR(UiLog(), "ExecutePendingFunctionsFromUIThread called outside the UI thread");
    return;
  }
  while (true) {
    std::function<void()> function;
    {
      std::lock_guard lock(queue_mutex_);
      if (queue_.empty()) {
        if (is_final) {
          // Set under the same lock that saw the queue empty, so no function can be accepted in
          // between and then never run.
          accepting_ = false;
        }
        return;
      }
      function = std::move(queue_.front());
      queue_.pop_front();
    }
    function();
  }
}

SDLWindowedAppContext::SDLWindowedAppContext() = default;

SDLWindowedAppContext::~SDLWindowedAppContext() {
  if (initialized_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
}

bool SDLWindowedAppContext::Initialize() {
  if (initialized_) {
    return true;
  }
  // SDL_QUIT then comes only from outside (a signal, the session), never from closing the last
  // window: a window's close goes through its listeners.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    VDK_LOG_ERROR(UiLog(), "SDL video initialisation failed: {}", SDL_GetError());
    return false;
  }
  wake_event_type_ = SDL_RegisterEvents(1);
  if (wake_event_type_ == static_cast<uint32_t>(-1)) {
    VDK_LOG_ERROR(UiLog(), "No SDL user event left for the UI thread's wake-up");
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  // Must be set before the wake-up below, which does nothing while this is false.
  initialized_ = true;
  VDK_LOG_DEBUG(UiLog(), "UI context on SDL video driver {}", SDL_GetCurrentVideoDriver());
  // Calls queued before Initialize need a wake-up of their own.
  NotifyUILoopOfPendingFunctions();
  return true;
}

void SDLWindowedAppContext::NotifyUILoopOfPendingFunctions() {
  if (!initialized_) {
    return;
  }
  SDL_Event event{};
  event.type = wake_event_type_;
  SDL_PushEvent(&event);
}

void SDLWindowedAppContext::RegisterWindow(Window* window) {
  windows_.push_back(window);
}

void SDLWindowedAppContext::UnregisterWindow(Window* window) {
  std::erase(windows_, window);
}

bool SDLWindowedAppContext::AnyWindowPresenting() const {
  return std::any_of(windows_.begin(), windows_.end(), [](const Window* window) {
    return window->presenter() != nullptr && window->IsOpen();
  });
}

void SDLWindowedAppContext::PaintWindows() {
  // Painting may unregister windows, so the loop walks a copy and looks each pointer up in the
  // live list before using it.
  const std::vector<Window*> windows = windows_;
  for (Window* window : windows) {
    if (std::find(windows_.begin(), windows_.end(), window) != windows_.end()) {
      window->Paint();
    }
  }
}

void SDLWindowedAppContext::DispatchEvent(const SDL_Event& event) {
  if (event.type == wake_event_type_) {
    return;  // the queue runs at the top of the loop
  }
  if (event.type == SDL_QUIT) {
    // A quit from outside (a signal, the session): close every window the normal way; with no
    // window left the loop ends.
    bool any_open = false;
    const std::vector<Window*> windows = windows_;
    for (Window* window : windows) {
      if (std::find(windows_.begin(), windows_.end(), window) != windows_.end() &&
          window->IsOpen()) {
        any_open = true;
        window->RequestClose();
      }
    }
    if (!any_open) {
      QuitFromUIThread();
    }
    return;
  }
  uint32_t window_id = 0;
  switch (event.type) {
    case SDL_WINDOWEVENT:
      window_id = event.window.windowID;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      window_id = event.key.windowID;
      break;
    case SDL_TEXTINPUT:
      window_id = event.text.windowID;
      break;
    case SDL_MOUSEMOTION:
      window_id = event.motion.windowID;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      window_id = event.button.windowID;
      break;
    case SDL_MOUSEWHEEL:
      window_id = event.wheel.windowID;
      break;
    default:
      return;
  }
  for (Window* window : windows_) {
    if (window->sdl_window_id() == window_id) {
      // Return straight after the call: the handler may change windows_, which would invalidate
      // this loop's iterators.
      window->HandleSDLEvent(event);
      return;
    }
  }
}

int SDLWindowedAppContext::RunMainMessageLoop() {
  if (!initialized_) {
    VDK_LOG_ERROR(UiLog(), "RunMainMessageLoop without an initialised UI context");
    return 1;
  }
  if (!IsInUIThread()) {
    VDK_LOG_ERROR(UiLog(), "RunMainMessageLoop called outside the UI thread");
    return 1;
  }
  while (!HasQuitFromUIThread()) {
    ExecuteQueuedFunctions();
    // A queued function may have quit; without this check the loop could block in the wait below
    // with no event to end it.
    if (HasQuitFromUIThread()) {
      break;
    }
    // -1 waits until an event arrives. While a window presents, the wait ends when the next paint
    // is due: last paint at 1000, interval 16 and now 1010 give a timeout of 6.
    int timeout = -1;
    if (AnyWindowPresenting()) {
      const uint64_t now = SDL_GetTicks64();
      const uint64_t due = last_paint_ms_ + kFrameIntervalMs;
      timeout = now >= due ? 0 : static_cast<int>(due - now);
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout) != 0) {
      DispatchEvent(event);
      while (!HasQuitFromUIThread() && SDL_PollEvent(&event) != 0) {
        DispatchEvent(event);
      }
    }
    if (!HasQuitFromUIThread() && AnyWindowPresenting()) {
      const uint64_t now = SDL_GetTicks64();
      if (now >= last_paint_ms_ + kFrameIntervalMs) {
        // Stamped before painting, so the time spent painting counts towards the interval.
        last_paint_ms_ = now;
        PaintWindows();
      }
    }
  }
  return exit_code();
}

}  // namespace vdk::ui
