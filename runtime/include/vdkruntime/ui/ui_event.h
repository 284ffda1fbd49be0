// Events that a window passes to its listeners.
#pragma once

#include <cstdint>

#include <SDL.h>

namespace vdk::ui {

class Window;

class UIEvent {
 public:
  explicit UIEvent(Window* target = nullptr) : target_(target) {}
  Window* target() const { return target_; }

 private:
  Window* target_;
};

// A key press, release or typed text. The SDL event it came from travels with it so that a
// listener such as the ImGui drawer can hand it on unchanged.
class KeyEvent : public UIEvent {
 public:
  KeyEvent(Window* target, SDL_Scancode scancode, SDL_Keycode key_code, uint16_t modifiers,
           bool repeat, const SDL_Event* sdl_event)
      : UIEvent(target),
        scancode_(scancode),
        key_code_(key_code),
        modifiers_(modifiers),
        repeat_(repeat),
        sdl_event_(sdl_event) {}

  SDL_Scancode scancode() const { return scancode_; }
  SDL_Keycode key_code() const { return key_code_; }
  uint16_t modifiers() const { return modifiers_; }
  bool is_repeat() const { return repeat_; }
  bool is_shift_pressed() const { return (modifiers_ & KMOD_SHIFT) != 0; }
  bool is_ctrl_pressed() const { return (modifiers_ & KMOD_CTRL) != 0; }
  bool is_alt_pressed() const { return (modifiers_ & KMOD_ALT) != 0; }
  const SDL_Event* sdl_event() const { return sdl_event_; }

  // A handled event goes to no further listener.
  bool is_handled() const { return handled_; }
  void set_handled(bool handled) { handled_ = handled; }

 private:
  SDL_Scancode scancode_;
  SDL_Keycode key_code_;
  uint16_t modifiers_;
  bool repeat_;
  const SDL_Event* sdl_event_;
  bool handled_ = false;
};

class MouseEvent : public UIEvent {
 public:
  enum class Button : uint8_t { kNone, kLeft, kMiddle, kRight, kX1, kX2 };

  MouseEvent(Window* target, Button button, int32_t x, int32_t y, float scroll_x, float scroll_y,
             const SDL_Event* sdl_event)
      : UIEvent(target),
        button_(button),
        x_(x),
        y_(y),
        scroll_x_(scroll_x),
        scroll_y_(scroll_y),
        sdl_event_(sdl_event) {}

  Button button() const { return button_; }
  int32_t x() const { return x_; }
  int32_t y() const { return y_; }
  float scroll_x() const { return scroll_x_; }
  float scroll_y() const { return scroll_y_; }
  const SDL_Event* sdl_event() const { return sdl_event_; }

  bool is_handled() const { return handled_; }
  void set_handled(bool handled) { handled_ = handled; }

 private:
  Button button_;
  int32_t x_;
  int32_t y_;
  float scroll_x_;
  float scroll_y_;
  const SDL_Event* sdl_event_;
  bool handled_ = false;
};

}  // namespace vdk::ui
