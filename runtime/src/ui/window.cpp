/*
 * Wraps one SDL window: SDL events come in, listener calls go out, and state_ follows the window
 * from creation through the shown states to closed. HandleSDLEvent routes an event to the window,
 * key or mouse handler. Window events reach the WindowListener objects, while input goes to the
 * WindowInputListener objects in order until one marks it handled. Create has to run on the UI
 * thread and yields a hidden window, which Open shows once. RequestClose is the way to the closed
 * state, and the SDL window itself lives until the destructor.
 */
#include "vdkruntime/ui/window.h"

#include <algorithm>
#include <cmath>

#include "ui_log.h"
#include "vdkruntime/ui/app_context.h"
#include "vdkruntime/ui/presenter.h"

namespace vdk::ui {

std::unique_ptr<Window> Window::Create(WindowedAppContext& context, std::string_view title,
                                       uint32_t width, uint32_t height) {
  // The cast gives null for a context of another kind, so is_initialized is asked only of an SDL
  // context.
  auto* sdl_context = dynamic_cast<SDLWindowedAppContext*>(&context);
  if (sdl_context == nullptr || !sdl_context->is_initialized()) {
    VDK_LOG_ERROR(UiLog(), "Window::Create needs an initialised SDL UI context");
    return nullptr;
  }
  if (!context.IsInUIThread()) {
    VDK_LOG_ERROR(UiLog(), "Window::Create called outside the UI thread");
    return nullptr;
  }
  // A string_view need not end in a null character, which SDL_CreateWindow requires, hence the
  // copy.
  const std::string title_text(title);
  // Created hidden so that nothing appears before Open. With the high-DPI flag, width and height
  // are window units, and the pixel size may be larger.
  SDL_Window* sdl_window =
      SDL_CreateWindow(title_text.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       static_cast<int>(width), static_cast<int>(height),
                       SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (sdl_window == nullptr) {
    VDK_LOG_ERROR(UiLog(), "SDL_CreateWindow failed: {}", SDL_GetError());
    return nullptr;
  }
  // From here the Window owns sdl_window and destroys it in its destructor.
  return std::unique_ptr<Window>(new Window(*sdl_context, sdl_window, title));
}

// Registers with the context last, once the window id and title are set.
Window::Window(SDLWindowedAppContext& context, SDL_Window* sdl_window, std::string_view title)
    : context_(context),
      sdl_window_(sdl_window),
      sdl_window_id_(SDL_GetWindowID(sdl_window)),
      title_(title) {
  context_.RegisterWindow(this);
}

// The order matters: the presenter lets go of the SDL window and the context drops its entry while
// that window still exists.
Window::~Window() {
  SetPresenter(nullptr);
  context_.UnregisterWindow(this);
  SDL_DestroyWindow(sdl_window_);
}

WindowedAppContext& Window::app_context() const {
  return context_;
}

// Tests the number behind the enumerator, so reordering WindowState changes the answer.
bool Window::HasValidSize() const {
  const auto value = static_cast<uint8_t>(state_);
  return value >= 1 && value <= 4;
}

// kOpening and kMinimized count as open.
bool Window::IsOpen() const {
  return state_ != WindowState::kCreated && state_ != WindowState::kClosing &&
         state_ != WindowState::kClosed;
}

void Window::SetTitle(std::string_view title) {
  title_ = title;
  SDL_SetWindowTitle(sdl_window_, title_.c_str());
}

// Null and already added listeners are ignored, so a listener is called once per notification. The
// list holds plain pointers and never deletes them.
void Window::AddListener(WindowListener* listener) {
  if (listener != nullptr &&
      std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
    listeners_.push_back(listener);
  }
}

void Window::RemoveListener(WindowListener* listener) {
  std::erase(listeners_, listener);
}

void Window::AddInputListener(WindowInputListener* listener, uint32_t z_order) {
  if (listener == nullptr) {
    return;
  }
  // Adding a listener again moves it to the new order value instead of listing it twice.
  RemoveInputListener(listener);
  // Highest order value first; equal values keep the order they were added in.
  auto it = std::find_if(input_listeners_.begin(), input_listeners_.end(),
                         [z_order](const auto& entry) { return entry.first < z_order; });
  // With values 10, 5, 5 in the list, a new 7 goes before the first 5, while a new 5 finds nothing
  // lower and goes to the end.
  input_listeners_.insert(it, {z_order, listener});
}

void Window::RemoveInputListener(WindowInputListener* listener) {
  std::erase_if(input_listeners_,
                [listener](const auto& entry) { return entry.second == listener; });
}

template <typename Notify>
void Window::NotifyListeners(Notify notify) {
  // Iterates over a copy because a callback may add or remove listeners, which would invalidate
  // iterators into listeners_. One removed meanwhile is skipped by the check below; one added
  // meanwhile waits for the next notification.
  const std::vector<WindowListener*> listeners = listeners_;
  for (WindowListener* listener : listeners) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
      notify(*listener);
    }
  }
}

template <typename Event, typename Notify>
void Window::NotifyInputListeners(Event& event, Notify notify) {
  const auto listeners = input_listeners_;
  for (const auto& entry : listeners) {
    // Tested before each call, so a listener that handles the event hides it from those with lower
    // order values.
    if (event.is_handled()) {
      return;
    }
    // Compares the pointer only: a listener re-added with another order value during this event
    // still gets it at its old place.
    const bool still_listening =
        std::any_of(input_listeners_.begin(), input_listeners_.end(),
                    [&entry](const auto& current) { return current.second == entry.second; });
    if (still_listening) {
      notify(*entry.second, event);
    }
  }
}

void Window::SetFullscreen(bool fullscreen) {
  if (fullscreen == fullscreen_) {
    return;
  }
  // On failure fullscreen_ keeps its old value and no listener is told.
  if (SDL_SetWindowFullscreen(sdl_window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    VDK_LOG_WARN(UiLog(), "Could not {} full screen: {}", fullscreen ? "enter" : "leave",
                 SDL_GetError());
    return;
  }
  fullscreen_ = fullscreen;
  // UpdateShownState reads fullscreen_, so the flag is set first. A window not yet open only
  // stores it, and Open then picks the state. A minimized one stays kMinimized until a later
  // window event refreshes it.
  if (IsOpen() && state_ != WindowState::kMinimized) {
    UpdateShownState();
  }
  UIEvent e(this);
  NotifyListeners([&e](WindowListener& listener) { listener.OnFullscreenChanged(e); });
}

// Works only from kCreated: a second call, or one after closing, returns false.
bool Window::Open() {
  if (state_ != WindowState::kCreated) {
    return false;
  }
  state_ = WindowState::kOpening;
  SDL_ShowWindow(sdl_window_);
  UpdateShownState();
  UIEvent e(this);
  NotifyListeners([&e](WindowListener& listener) { listener.OnOpened(e); });
  // An OnOpened listener may already have closed the window; then the first resize is not sent,
  // but the result is still true.
  if (IsOpen()) {
    UIEvent resize(this);
    NotifyListeners([&resize](WindowListener& listener) { listener.OnResize(resize); });
  }
  return true;
}

// Minimized wins over full screen, which wins over maximized. A full screen window with the
// minimized flag therefore becomes kMinimized and returns to kFullscreen on restore.
void Window::UpdateShownState() {
  const uint32_t flags = SDL_GetWindowFlags(sdl_window_);
  if ((flags & SDL_WINDOW_MINIMIZED) != 0) {
    state_ = WindowState::kMinimized;
  } else if (fullscreen_) {
    state_ = WindowState::kFullscreen;
  } else if ((flags & SDL_WINDOW_MAXIMIZED) != 0) {
    state_ = WindowState::kMaximized;
  } else {
    state_ = WindowState::kWindowed;
  }
}

void Window::RequestClose() {
  if (!IsOpen()) {
    return;
  }
  UIEvent request(this);
  bool allowed = true;
  // After the first refusal the remaining listeners are no longer asked.
  NotifyListeners([&](WindowListener& listener) {
    if (allowed && !listener.OnCloseRequested(request)) {
      allowed = false;
    }
  });
  // IsOpen is asked again because a listener may have closed the window through a nested
  // RequestClose, and closing must not be announced twice.
  if (!allowed || !IsOpen()) {
    return;
  }
  // Set before OnClosing so that a RequestClose from inside that callback returns at once.
  state_ = WindowState::kClosing;
  UIEvent closing(this);
  NotifyListeners([&closing](WindowListener& listener) { listener.OnClosing(closing); });
  SDL_HideWindow(sdl_window_);
  state_ = WindowState::kClosed;
  UIEvent closed(this);
  NotifyListeners([&closed](WindowListener& listener) { listener.OnClosed(closed); });
}

// The old presenter is detached before the new one is attached. Null just detaches, and the same
// pointer again does nothing.
void Window::SetPresenter(Presenter* presenter) {
  if (presenter == presenter_) {
    return;
  }
  if (presenter_ != nullptr) {
    presenter_->AttachWindow(nullptr);
  }
  presenter_ = presenter;
  if (presenter_ != nullptr && !presenter_->AttachWindow(sdl_window_)) {
    VDK_LOG_ERROR(UiLog(), "The presenter cannot present to window '{}'", title_);
  }
}

void Window::Paint() {
  if (presenter_ != nullptr && IsOpen() && state_ != WindowState::kMinimized) {
    presenter_->Paint();
  }
}

// Gives pixels, not window units: a window 1280 units wide on a display with two pixels per unit
// reports 2560. The result is 0 while HasValidSize is false.
uint32_t Window::GetActualPhysicalWidth() const {
  if (!HasValidSize()) {
    return 0;
  }
  int width = 0;
  int height = 0;
  SDL_GetWindowSizeInPixels(sdl_window_, &width, &height);
  return static_cast<uint32_t>(std::max(width, 0));
}

uint32_t Window::GetActualPhysicalHeight() const {
  if (!HasValidSize()) {
    return 0;
  }
  int width = 0;
  int height = 0;
  SDL_GetWindowSizeInPixels(sdl_window_, &width, &height);
  return static_cast<uint32_t>(std::max(height, 0));
}

// Returns the diagonal DPI rounded to the nearest integer, or 0 when it is unknown. Writing the
// test as !(diagonal > 0) also rejects NaN.
uint32_t Window::GetDpi() const {
  const int display = SDL_GetWindowDisplayIndex(sdl_window_);
  float diagonal = 0;
  if (display < 0 || SDL_GetDisplayDPI(display, &diagonal, nullptr, nullptr) != 0 ||
      !(diagonal > 0)) {
    return 0;
  }
  return static_cast<uint32_t>(std::lround(diagonal));
}

void Window::HandleKeyEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Scancode scancode = event.key.keysym.scancode;
      // When the event carries no key code, it is derived from the scancode with the current
      // keyboard layout.
      const SDL_Keycode key_code =
          event.key.keysym.sym != 0 ? event.key.keysym.sym : SDL_GetKeyFromScancode(scancode);
      KeyEvent e(this, scancode, key_code, event.key.keysym.mod, event.key.repeat != 0, &event);
      if (event.type == SDL_KEYDOWN) {
        NotifyInputListeners(e, [](WindowInputListener& l, KeyEvent& k) { l.OnKeyDown(k); });
      } else {
        NotifyInputListeners(e, [](WindowInputListener& l, KeyEvent& k) { l.OnKeyUp(k); });
      }
      break;
    }
    case SDL_TEXTINPUT: {
      // Text input has no key of its own; the typed text is in the SDL event passed along.
      KeyEvent e(this, SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0, false, &event);
      NotifyInputListeners(e, [](WindowInputListener& l, KeyEvent& k) { l.OnKeyChar(k); });
      break;
    }
    default:
      break;
  }
}

// Positions are in SDL window coordinates, which on a high-DPI display can differ from the pixels
// of GetActualPhysicalWidth. Unlisted buttons are still delivered, as kNone.
void Window::HandleMouseEvent(const SDL_Event& event) {
  auto button_of = [](uint8_t sdl_button) {
    switch (sdl_button) {
      case SDL_BUTTON_LEFT:
        return MouseEvent::Button::kLeft;
      case SDL_BUTTON_MIDDLE:
        return MouseEvent::Button::kMiddle;
      case SDL_BUTTON_RIGHT:
        return MouseEvent::Button::kRight;
      case SDL_BUTTON_X1:
        return MouseEvent::Button::kX1;
      case SDL_BUTTON_X2:
        return MouseEvent::Button::kX2;
      default:
        return MouseEvent::Button::kNone;
    }
  };
  switch (event.type) {
    case SDL_MOUSEMOTION: {
      MouseEvent e(this, MouseEvent::Button::kNone, event.motion.x, event.motion.y, 0, 0, &event);
      NotifyInputListeners(e, [](WindowInputListener& l, MouseEvent& m) { l.OnMouseMove(m); });
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      MouseEvent e(this, button_of(event.button.button), event.button.x, event.button.y, 0, 0,
                   &event);
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        NotifyInputListeners(e, [](WindowInputListener& l, MouseEvent& m) { l.OnMouseDown(m); });
      } else {
        NotifyInputListeners(e, [](WindowInputListener& l, MouseEvent& m) { l.OnMouseUp(m); });
      }
      break;
    }
    case SDL_MOUSEWHEEL: {
      int x = 0;
      int y = 0;
      // The position for a wheel event is the cursor position SDL holds at this moment. The
      // precise deltas keep fractions of a notch from smooth scrolling.
      SDL_GetMouseState(&x, &y);
      MouseEvent e(this, MouseEvent::Button::kNone, x, y, event.wheel.preciseX,
                   event.wheel.preciseY, &event);
      NotifyInputListeners(e, [](WindowInputListener& l, MouseEvent& m) { l.OnMouseWheel(m); });
      break;
    }
    default:
      break;
  }
}

void Window::HandleWindowEvent(const SDL_WindowEvent& event) {
  UIEvent e(this);
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      RequestClose();
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_MINIMIZED:
      // Without this check an event arriving after the close would let UpdateShownState turn
      // kClosed back into an open state.
      if (IsOpen()) {
        UpdateShownState();
        NotifyListeners([&e](WindowListener& listener) { listener.OnResize(e); });
      }
      break;
    // SDL sends this for every size change, ahead of any SDL_WINDOWEVENT_RESIZED, so the latter is
    // left to the default case and listeners hear of a resize once.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (IsOpen()) {
        NotifyListeners([&e](WindowListener& listener) { listener.OnResize(e); });
      }
      break;
    // Display and focus changes are passed on in every state, unlike the size events above.
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      NotifyListeners([&e](WindowListener& listener) { listener.OnDpiChanged(e); });
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      NotifyListeners([&e](WindowListener& listener) { listener.OnGotFocus(e); });
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      NotifyListeners([&e](WindowListener& listener) { listener.OnLostFocus(e); });
      break;
    default:
      break;
  }
}

// Does not compare the event's window id with this window, so the caller has to pick the right
// Window.
void Window::HandleSDLEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      HandleKeyEvent(event);
      break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      HandleMouseEvent(event);
      break;
    default:
      break;
  }
}

}  // namespace vdk::ui
