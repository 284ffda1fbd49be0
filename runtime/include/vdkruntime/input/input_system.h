// Controller input for the guest: four console pads fed by SDL game controllers (hot-plugged,
// each keeping its slot while it stays connected), optionally the keyboard as the first pad, and
// a scripted source for tests, which takes precedence for the pads it scripts; the keyboard's
// keystrokes for the console's keyboard service. While the active callback answers false the
// guest sees neutral pads and no keystrokes.
//
// The console input exports (input_exports.h) serve the input system made last that still lives.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

namespace vdk::ui {
class Window;
}

namespace vdk::input {

// The console pad's state: button bits as below, triggers 0-255, sticks -32768..32767 (y up).
struct GamepadState {
  uint16_t buttons = 0;
  uint8_t left_trigger = 0;
  uint8_t right_trigger = 0;
  int16_t thumb_lx = 0;
  int16_t thumb_ly = 0;
  int16_t thumb_rx = 0;
  int16_t thumb_ry = 0;

  bool operator==(const GamepadState&) const = default;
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

// The two motor speeds of a pad (0-65535; left the low-frequency motor).
struct Vibration {
  uint16_t left = 0;
  uint16_t right = 0;

  bool operator==(const Vibration&) const = default;
};

// One key event of the keyboard: a virtual key code (the console's key numbering: letters and
// digits as their upper-case ASCII codes, 0x08 backspace, 0x0D return, 0x1B escape, 0x25-0x28
// the arrows, 0x70 up the function keys), the character it typed (0 for none) and its kind.
struct Keystroke {
  uint16_t virtual_key = 0;
  uint16_t unicode = 0;
  uint16_t flags = 0;  // KeystrokeFlag

  bool operator==(const Keystroke&) const = default;
};

enum KeystrokeFlag : uint16_t {
  kKeyDown = 0x0001,
  kKeyUp = 0x0002,
  kKeyRepeat = 0x0004,
};

inline constexpr uint32_t kMaxUsers = 4;
// Keystrokes kept until the guest reads them; older ones are dropped beyond this.
inline constexpr size_t kMaxQueuedKeystrokes = 64;

struct InputOptions {
  bool sdl_controllers = true;  // SDL's game controller subsystem (and the keyboard's events)
  bool keyboard_as_controller = false;  // the keyboard drives pad 0 while no controller is there
};

class SdlControllers;

class InputSystem {
 public:
  explicit InputSystem(InputOptions options);
  explicit InputSystem(bool keyboard_as_controller)
      : InputSystem(InputOptions{.keyboard_as_controller = keyboard_as_controller}) {}
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;
  ~InputSystem();

  // The window whose keyboard focus the keyboard follows; null detaches.
  void AttachWindow(ui::Window* window);
  ui::Window* window() const;
  // Asked on every state read; empty means always active. Replacing the callback waits for the
  // calls of the old one that are running, so its owner may go once this returns.
  void SetActiveCallback(std::function<bool()> callback);
  bool IsActive() const;

  // The state of pad user_index (0-3); false when no pad is connected there. Any thread. The
  // packet number, when asked for, changes whenever the pad's state does.
  bool GetState(uint32_t user_index, GamepadState* state, uint32_t* packet = nullptr);
  // Whether a pad is connected there.
  bool IsConnected(uint32_t user_index);
  // Sets the motor speeds of the pad; false when no pad is connected there.
  bool SetVibration(uint32_t user_index, Vibration vibration);
  // The motor speeds last set on the pad (kept for a pad that is not connected too).
  Vibration vibration(uint32_t user_index) const;
  // Takes the oldest keystroke not read yet; false when there is none.
  bool NextKeystroke(Keystroke* keystroke);
  // Queues a keystroke as the keyboard would (dropping the oldest beyond the bound).
  void PushKeystroke(const Keystroke& keystroke);

  // The scripted source: from now on pad user_index is connected with this state, whatever the
  // devices hold, until ScriptDisconnect or ReleaseScript.
  void ScriptState(uint32_t user_index, const GamepadState& state);
  // Pad user_index reads as not connected until ScriptState or ReleaseScript.
  void ScriptDisconnect(uint32_t user_index);
  // Pad user_index follows the devices again.
  void ReleaseScript(uint32_t user_index);

 private:
  struct Pad {
    std::optional<std::optional<GamepadState>> script;  // outer: scripted; inner: connected
    Vibration vibration;
    GamepadState last;  // the state last read, for the packet number
    uint32_t packet = 0;
  };

  bool ReadLive(uint32_t user_index, GamepadState* state);

  bool ReadKeyboardPad(GamepadState* state) const;

  const InputOptions options_;
  std::unique_ptr<SdlControllers> sdl_;
  mutable std::mutex mutex_;
  ui::Window* window_ = nullptr;
  std::array<Pad, kMaxUsers> pads_{};
  std::deque<Keystroke> keystrokes_;
  // Readers share it while they call the callback; a replacement takes it alone.
  mutable std::shared_mutex callback_mutex_;
  std::function<bool()> active_callback_;
};

// The input system of the runtime configuration's default factory. With keyboard_as_controller
// the keyboard drives controller 0 when no game controller is connected there.
std::unique_ptr<InputSystem> CreateDefaultInputSystem(bool keyboard_as_controller);

// The input system the console input exports serve: the one made last that still lives, or
// null. It cannot go away while this object holds it (its destructor waits), so hold it briefly.
class CurrentInputSystem {
 public:
  CurrentInputSystem();
  ~CurrentInputSystem();
  CurrentInputSystem(const CurrentInputSystem&) = delete;
  CurrentInputSystem& operator=(const CurrentInputSystem&) = delete;

  InputSystem* get() const { return system_; }

 private:
  InputSystem* system_;
};

}  // namespace vdk::input
