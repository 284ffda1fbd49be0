// A top-level SDL window: listeners for its life and its input, full screen, and the presenter
// that paints it. Every operation runs on the UI thread of the window's context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <SDL.h>

#include "vdkruntime/ui/window_listener.h"

namespace vdk::ui {

class Presenter;
class SDLWindowedAppContext;
class WindowedAppContext;

// Window states 1 to 4 have a valid size; the others report 0 by 0.
enum class WindowState : uint8_t {
  kCreated = 0,  // not opened yet
  kOpening = 1,  // shown, not yet reported by SDL
  kWindowed = 2,
  kMaximized = 3,
  kFullscreen = 4,
  kMinimized = 5,
  kClosing = 6,
  kClosed = 7,
};

class Window {
 public:
  // A hidden window on the context (which must be an initialised SDL context); null, logged,
  // when SDL cannot make one.
  static std::unique_ptr<Window> Create(WindowedAppContext& context, std::string_view title,
                                        uint32_t width, uint32_t height);

  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  WindowedAppContext& app_context() const;
  SDL_Window* sdl_window() const { return sdl_window_; }
  uint32_t sdl_window_id() const { return sdl_window_id_; }

  WindowState state() const { return state_; }
  bool HasValidSize() const;
  // Opened and not yet closing.
  bool IsOpen() const;

  const std::string& title() const { return title_; }
  void SetTitle(std::string_view title);

  void AddListener(WindowListener* listener);
  void RemoveListener(WindowListener* listener);
  void AddInputListener(WindowInputListener* listener, uint32_t z_order);
  void RemoveInputListener(WindowInputListener* listener);

  bool IsFullscreen() const { return fullscreen_; }
  // Borderless full screen on the window's display; remembered when set before Open.
  void SetFullscreen(bool fullscreen);

  // Shows the window; false when it was opened before or SDL fails.
  bool Open();
  // Asks the listeners; when all agree: OnClosing, the window hides, OnClosed.
  void RequestClose();

  Presenter* presenter() const { return presenter_; }
  // The presenter paints the window from now on; null detaches the current one.
  void SetPresenter(Presenter* presenter);
  // Paints one frame through the presenter (the context does this every frame interval).
  void Paint();

  // Size of the drawable area in pixels; 0 by 0 when the state has no valid size.
  uint32_t GetActualPhysicalWidth() const;
  uint32_t GetActualPhysicalHeight() const;
  // DPI of the window's display; 0 when SDL does not know it.
  uint32_t GetDpi() const;
  static constexpr uint32_t kDefaultDpi = 96;
  uint32_t GetDefaultDpi() const { return kDefaultDpi; }

  // Passes one SDL keyboard or text event through the window's key handling, as if SDL had
  // delivered it: key down, key up and text input events reach the input listeners. A key event
  // with only the scancode set gets the key code of the current layout.
  void HandleKeyEvent(const SDL_Event& event);
  // Every SDL event addressed to this window (the context calls this).
  void HandleSDLEvent(const SDL_Event& event);

 private:
  Window(SDLWindowedAppContext& context, SDL_Window* sdl_window, std::string_view title);

  template <typename Notify>
  void NotifyListeners(Notify notify);
  template <typename Event, typename Notify>
  void NotifyInputListeners(Event& event, Notify notify);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void HandleMouseEvent(const SDL_Event& event);
  void UpdateShownState();

  SDLWindowedAppContext& context_;
  SDL_Window* sdl_window_;
  uint32_t sdl_window_id_;
  std::string title_;
  WindowState state_ = WindowState::kCreated;
  bool fullscreen_ = false;
  Presenter* presenter_ = nullptr;
  std::vector<WindowListener*> listeners_;
  std::vector<std::pair<uint32_t, WindowInputListener*>> input_listeners_;  // highest first
};

// The SDL window is the only kind; the name the SDL-specific operations are known by.
using WindowSDL = Window;

}  // namespace vdk::ui
