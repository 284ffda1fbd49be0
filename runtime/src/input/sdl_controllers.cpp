/*
 * Keeps SDL game controllers in fixed slots for the guest's pad reads and rumble, and passes the
 * window's key events on as keystrokes. Watch only raises changed_ when a device comes or goes;
 * the next Read or Rumble sees the flag through Slot and runs Refresh, which closes and opens
 * controllers. Read, Rumble and the destructor take SDL's joystick lock first and mutex_ second,
 * and new code must keep that order or two threads can deadlock.
 */
#include "sdl_controllers.h"

#include "input_log.h"
#include "vdkruntime/input/sdl_keys.h"
#include "vdkruntime/logging.h"
#include "vdkruntime/ui/window.h"

namespace vdk::input {
namespace {

struct ButtonMapping {
  SDL_GameControllerButton sdl;
  uint16_t bit;
};

constexpr ButtonMapping kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, kDpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kDpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kDpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kDpadRight},
    {SDL_CONTROLLER_BUTTON_START, kStart},
    {SDL_CONTROLLER_BUTTON_BACK, kBack},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, kLeftThumb},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kRightThumb},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kLeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kRightShoulder},
    {SDL_CONTROLLER_BUTTON_GUIDE, kGuide},
    {SDL_CONTROLLER_BUTTON_A, kA},
    {SDL_CONTROLLER_BUTTON_B, kB},
    {SDL_CONTROLLER_BUTTON_X, kX},
    {SDL_CONTROLLER_BUTTON_Y, kY},
};

// SDL's triggers run 0..32767: the console's 0..255.
uint8_t Trigger(Sint16 value) {
  // Dropping seven bits maps 32767 to 255 and 128 to 1, while 127 still reads 0. Negative values
  // are cut to 0 before the shift, as they would otherwise wrap in the cast.
  return static_cast<uint8_t>(value <= 0 ? 0 : value >> 7);
}

// SDL's y grows downwards, the console's upwards.
int16_t InvertY(Sint16 value) {
  // Negating -32768 gives 32768, which does not fit in 16 bits, so that one value saturates to
  // 32767.
  return static_cast<int16_t>(value == -32768 ? 32767 : -value);
}

// A motor may run this long (SDL's bound) unless a new speed comes first; the guest sends one
// with every update, 0 to stop.
constexpr Uint32 kRumbleMilliseconds = 0xFFFF;

}  // namespace

std::unique_ptr<SdlControllers> SdlControllers::Start(InputSystem& owner) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    VDK_LOG_WARN(InputLog(), "SDL game controllers unavailable: {}", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<SdlControllers> controllers(new SdlControllers(owner));
  // SDL keeps this raw pointer, so the object must stay at its address until the destructor
  // removes the watch; moving the unique_ptr does not move the object.
  SDL_AddEventWatch(&SdlControllers::Watch, controllers.get());
  return controllers;
}

SdlControllers::~SdlControllers() {
  // The watch goes first, so that SDL stops handing out this pointer before the slots are torn
  // down.
  SDL_DelEventWatch(&SdlControllers::Watch, this);
  SDL_LockJoysticks();
  {
    std::lock_guard lock(mutex_);
    for (SDL_GameController*& controller : slots_) {
      if (controller != nullptr) SDL_GameControllerClose(controller);
      controller = nullptr;
    }
  }
  SDL_UnlockJoysticks();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int SdlControllers::Watch(void* self, SDL_Event* event) {
  auto& controllers = *static_cast<SdlControllers*>(self);
  switch (event->type) {
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      // The release store pairs with the exchange in Slot. The slots are not touched here, so this
      // path needs neither lock.
      controllers.changed_.store(true, std::memory_order_release);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const ui::Window* window = controllers.owner_.window();
      // Keys are dropped while the owner has no window, and when they were meant for another
      // window of the process.
      if (window == nullptr || window->sdl_window_id() != event->key.windowID) break;
      const Keystroke keystroke =
          KeystrokeFromSdl(event->key.keysym.sym, event->key.keysym.mod, event->type == SDL_KEYDOWN,
                           event->key.repeat != 0);
      // An empty keystroke stands for a key without a mapping or a release with nothing to report.
      if (keystroke != Keystroke{}) controllers.owner_.PushKeystroke(keystroke);
      break;
    }
    default:
      break;
  }
  return 0;
}

void SdlControllers::Refresh() {
  // Closing comes before opening, so a slot freed here can be filled again in the same call. The
  // other controllers keep their slots: if slot 0 of two goes, slot 1 stays put and the next new
  // controller gets slot 0.
  for (size_t slot = 0; slot < slots_.size(); ++slot) {
    SDL_GameController*& controller = slots_[slot];
    if (controller != nullptr && SDL_GameControllerGetAttached(controller) != SDL_TRUE) {
      VDK_LOG_INFO(InputLog(), "Controller {} disconnected", slot);
      SDL_GameControllerClose(controller);
      controller = nullptr;
    }
  }
  const int count = SDL_NumJoysticks();
  for (int index = 0; index < count; ++index) {
    if (SDL_IsGameController(index) != SDL_TRUE) continue;
    // Device indexes shift as devices come and go; the instance id stays with a device while it is
    // connected, so it tells whether a slot already holds this one.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    bool open = false;
    SDL_GameController** free_slot = nullptr;
    for (SDL_GameController*& controller : slots_) {
      if (controller == nullptr) {
        if (free_slot == nullptr) free_slot = &controller;
      } else if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == id) {
        open = true;
      }
    }
    if (open) continue;
    // With every slot taken, further controllers stay unopened until a later device change brings
    // another refresh.
    if (free_slot == nullptr) break;
    if (SDL_GameController* controller = SDL_GameControllerOpen(index)) {
      *free_slot = controller;
      VDK_LOG_INFO(InputLog(), "Controller {} connected: {}", free_slot - slots_.data(),
                   SDL_GameControllerName(controller));
    }
  }
}

SDL_GameController* SdlControllers::Slot(uint32_t slot) {
  // The flag is cleared before the refresh, so a change reported meanwhile sets it again and is
  // not lost. It starts out true, which lets the first call find controllers that were already
  // plugged in.
  if (changed_.exchange(false, std::memory_order_acq_rel)) Refresh();
  return slot < slots_.size() ? slots_[slot] : nullptr;
}

bool SdlControllers::Read(uint32_t slot, GamepadState* state) {
  SDL_LockJoysticks();
  bool connected = false;
  {
    std::lock_guard lock(mutex_);
    if (SDL_GameController* controller = Slot(slot)) {
      connected = true;
      // Filled locally and copied out at the end, so the caller's state is left untouched when the
      // slot is empty.
      GamepadState read;
      for (const ButtonMapping& mapping : kButtons) {
        if (SDL_GameControllerGetButton(controller, mapping.sdl) != 0) read.buttons |= mapping.bit;
      }
      read.left_trigger =
          Trigger(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
      read.right_trigger =
          Trigger(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
      read.thumb_lx = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
      read.thumb_ly = InvertY(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
      read.thumb_rx = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
      read.thumb_ry = InvertY(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
      *state = read;
    }
  }
  SDL_UnlockJoysticks();
  return connected;
}

bool SdlControllers::Rumble(uint32_t slot, Vibration vibration) {
  SDL_LockJoysticks();
  bool connected = false;
  {
    std::lock_guard lock(mutex_);
    if (SDL_GameController* controller = Slot(slot)) {
      connected = true;
      // A controller without motors refuses; the speeds are kept all the same.
      SDL_GameControllerRumble(controller, vibration.left, vibration.right, kRumbleMilliseconds);
    }
  }
  SDL_UnlockJoysticks();
  return connected;
}

}  // namespace vdk::input
