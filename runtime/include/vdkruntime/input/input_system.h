// Controller input for the guest: SDL game controllers, and optionally the keyboard as the first
// controller. While the active callback answers false the guest sees neutral controllers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

struct _SDL_GameController;

namespace vdk::ui {
class Window;
}

namespace vdk::input {

// The console controller's state: button bits as below, triggers 0-255, sticks -32768..32767.
struct GamepadState {
  uint16_t buttons = 0;
  uint8_t left_trigger = 0;
  uint8_t right_trigger = 0;
  int16_t thumb_lx = 0;
  int16_t thumb_ly = 0;
  int16_t thumb_rx = 0;
  int16_t thumb_ry = 0;
};

enum GamepadButton : uint16_t {
  kDpadUp = 0x0001,
  kDpadDown = 0x0002,
  kDpadLeft = 0x0004,
  kDpadRight = 0x0008,
  kStart = 0x0010,
  kBack = 0x0020,
  kLeftThumb = 0x0040,
  kRightThumb = 0x0080,
  kLeftShoulder = 0x0100,
  kRightShoulder = 0x0200,
  kGuide = 0x0400,
  kA = 0x1000,
  kB = 0x2000,
  kX = 0x4000,
  kY = 0x8000,
};

inline constexpr uint32_t kMaxUsers = 4;

class InputSystem {
 public:
  explicit InputSystem(bool keyboard_as_controller);
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;
  ~InputSystem();

  // The window whose keyboard focus the keyboard mapping follows; null detaches.
  void AttachWindow(ui::Window* window);
  ui::Window* window() const;
  // Asked on every state read; empty means always active. Replacing the callback waits for the
  // calls of the old one that are running, so its owner may go once this returns.
  void SetActiveCallback(std::function<bool()> callback);
  bool IsActive() const;

  // The state of controller user_index (0-3); false when none is connected there. Any thread.
  bool GetState(uint32_t user_index, GamepadState* state);

 private:
  void RefreshControllers();
  bool ReadKeyboard(GamepadState* state) const;

  const bool keyboard_as_controller_;
  bool sdl_started_ = false;
  mutable std::mutex mutex_;
  ui::Window* window_ = nullptr;
  // Readers share it while they call the callback; a replacement takes it alone.
  mutable std::shared_mutex callback_mutex_;
  std::function<bool()> active_callback_;
  std::vector<_SDL_GameController*> controllers_;
};

// The input system of the runtime configuration's default factory. With keyboard_as_controller
// the keyboard drives controller 0 when no game controller is connected there.
std::unique_ptr<InputSystem> CreateDefaultInputSystem(bool keyboard_as_controller);

}  // namespace vdk::input
