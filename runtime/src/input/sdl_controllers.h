// The SDL side of the input system: game controllers in four stable slots, opened and closed as
// SDL reports them plugged in and out, and the keyboard's key events turned into keystrokes.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <SDL.h>

#include "vdkruntime/input/input_system.h"

namespace vdk::input {

class SdlControllers {
 public:
  // Starts SDL's game controller subsystem and watches its events; null (logged) when SDL
  // cannot. Key events go to the owner's keystroke queue.
  static std::unique_ptr<SdlControllers> Start(InputSystem& owner);
  ~SdlControllers();
  SdlControllers(const SdlControllers&) = delete;
  SdlControllers& operator=(const SdlControllers&) = delete;

  // The controller in the slot; false when the slot is empty.
  bool Read(uint32_t slot, GamepadState* state);
  bool Rumble(uint32_t slot, Vibration vibration);

 private:
  explicit SdlControllers(InputSystem& owner) : owner_(owner) {}

  // SDL's event watch: runs on the thread that pumps SDL's events.
  static int Watch(void* self, SDL_Event* event);
  // Closes the slots whose controller went and opens new controllers in the lowest free slots.
  // With the joystick lock and mutex_ held.
  void Refresh();
  // The slot's controller with the joystick lock held, refreshing first when SDL reported a
  // change; null for an empty slot.
  SDL_GameController* Slot(uint32_t slot);

  InputSystem& owner_;
  std::atomic<bool> changed_{true};  // set by the watch; the next read refreshes
  std::mutex mutex_;                 // taken after SDL's joystick lock
  std::array<SDL_GameController*, kMaxUsers> slots_{};
};

}  // namespace vdk::input
