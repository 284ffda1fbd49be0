// The UI thread: a queue of calls that run on it and the SDL message loop that drives the windows.
// The thread that constructs the context is the UI thread for the context's whole life.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <SDL.h>

namespace vdk::ui {

class Window;

class WindowedAppContext {
 public:
  WindowedAppContext(const WindowedAppContext&) = delete;
  WindowedAppContext& operator=(const WindowedAppContext&) = delete;
  virtual ~WindowedAppContext();

  std::thread::id ui_thread_id() const { return ui_thread_id_; }
  bool IsInUIThread() const { return std::this_thread::get_id() == ui_thread_id_; }

  // Runs the function on the UI thread: at once when called there, otherwise queued behind the
  // calls already waiting and the loop is woken. Returns at once in both cases; false (and the
  // function is dropped) once the queue was closed by a final ExecutePendingFunctionsFromUIThread.
  bool CallInUIThread(std::function<void()> function);

  // Always queues, even from the UI thread: the function runs on a later turn of the loop (or in
  // ExecutePendingFunctionsFromUIThread), in the order the calls were queued.
  bool CallInUIThreadDeferred(std::function<void()> function);

  // Ends the message loop after the call that is running now; queued calls stay queued. The loop
  // returns the exit code (0 unless given). From another thread the quit is queued as a call.
  void QuitFromUIThread(int exit_code = 0);
  bool HasQuitFromUIThread() const { return has_quit_; }

  // Runs every queued call on the UI thread, including calls queued by those calls. With
  // is_final the queue is closed afterwards: later calls are refused.
  void ExecutePendingFunctionsFromUIThread(bool is_final = false);

 protected:
  WindowedAppContext();

  // Runs the calls queued before this point (not the ones they queue), stopping early on a quit.
  void ExecuteQueuedFunctions();
  int exit_code() const { return exit_code_; }

  // Wakes the loop so that it runs the queue; called with a call newly queued.
  virtual void NotifyUILoopOfPendingFunctions() = 0;

 private:
  bool Enqueue(std::function<void()> function);

  const std::thread::id ui_thread_id_;
  std::mutex queue_mutex_;
  std::deque<std::function<void()>> queue_;
  bool accepting_ = true;
  bool has_quit_ = false;
  int exit_code_ = 0;
};

// The context on SDL2: SDL's video and event subsystems, woken from other threads by a user event.
class SDLWindowedAppContext final : public WindowedAppContext {
 public:
  SDLWindowedAppContext();
  ~SDLWindowedAppContext() override;

  // Starts SDL's video and event subsystems; false (logged) when SDL cannot, for example with no
  // display. Call once, on the UI thread, before anything else.
  bool Initialize();
  bool is_initialized() const { return initialized_; }

  // Pumps SDL events, runs the queued calls, dispatches events to the windows and paints the
  // windows that have a presenter, until QuitFromUIThread. Returns the quit's exit code, or 1 when
  // the context was not initialised.
  int RunMainMessageLoop();

  // Windows register themselves here to receive their SDL events (Window does this).
  void RegisterWindow(Window* window);
  void UnregisterWindow(Window* window);

  // Interval between painted frames of windows with a presenter.
  static constexpr uint32_t kFrameIntervalMs = 16;

 protected:
  void NotifyUILoopOfPendingFunctions() override;

 private:
  void DispatchEvent(const SDL_Event& event);
  bool AnyWindowPresenting() const;
  void PaintWindows();

  bool initialized_ = false;
  uint32_t wake_event_type_ = 0;
  std::vector<Window*> windows_;
  uint64_t last_paint_ms_ = 0;
};

}  // namespace vdk::ui
