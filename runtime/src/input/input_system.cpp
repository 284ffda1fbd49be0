#include "vdkruntime/input/input_system.h"

#include <utility>

#include <SDL.h>

#include "vdkruntime/logging.h"
#include "vdkruntime/ui/window.h"

namespace vdk::input {
namespace {

LogCategoryId InputLog() {
  static const LogCategoryId id = RegisterLogCategory("input");
  return id;
}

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

struct KeyMapping {
  SDL_Scancode key;
  uint16_t bit;
};

// The keyboard as controller 0: arrows are the pad, WASD the left stick, IJKL the right stick.
constexpr KeyMapping kKeys[] = {
    {SDL_SCANCODE_UP, kDpadUp},
    {SDL_SCANCODE_DOWN, kDpadDown},
    {SDL_SCANCODE_LEFT, kDpadLeft},
    {SDL_SCANCODE_RIGHT, kDpadRight},
    {SDL_SCANCODE_RETURN, kStart},
    {SDL_SCANCODE_BACKSPACE, kBack},
    {SDL_SCANCODE_SPACE, kA},
    {SDL_SCANCODE_LSHIFT, kB},
    {SDL_SCANCODE_E, kX},
    {SDL_SCANCODE_R, kY},
    {SDL_SCANCODE_Q, kLeftShoulder},
    {SDL_SCANCODE_TAB, kRightShoulder},
};

int16_t Axis(const Uint8* keys, SDL_Scancode negative, SDL_Scancode positive) {
  return static_cast<int16_t>((keys[positive] != 0 ? 32767 : 0) -
                              (keys[negative] != 0 ? 32767 : 0));
}

uint8_t Trigger(Sint16 value) {
  return static_cast<uint8_t>(value <= 0 ? 0 : value >> 7);
}

int16_t InvertY(Sint16 value) {
  return static_cast<int16_t>(value == -32768 ? 32767 : -value);  // SDL's y grows downwards
}

}  // namespace

InputSystem::InputSystem(bool keyboard_as_controller)
    : keyboard_as_controller_(keyboard_as_controller) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    VDK_LOG_WARN(InputLog(), "SDL game controllers unavailable: {}", SDL_GetError());
  } else {
    sdl_started_ = true;
  }
}

InputSystem::~InputSystem() {
  std::lock_guard lock(mutex_);
  for (SDL_GameController* controller : controllers_) {
    SDL_GameControllerClose(controller);
  }
  controllers_.clear();
  if (sdl_started_) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
}

void InputSystem::AttachWindow(ui::Window* window) {
  std::lock_guard lock(mutex_);
  window_ = window;
}

ui::Window* InputSystem::window() const {
  std::lock_guard lock(mutex_);
  return window_;
}

void InputSystem::SetActiveCallback(std::function<bool()> callback) {
  std::unique_lock lock(callback_mutex_);
  active_callback_ = std::move(callback);
}

bool InputSystem::IsActive() const {
  std::shared_lock lock(callback_mutex_);
  return !active_callback_ || active_callback_();
}

void InputSystem::RefreshControllers() {
  std::erase_if(controllers_, [](SDL_GameController* controller) {
    if (SDL_GameControllerGetAttached(controller) == SDL_TRUE) {
      return false;
    }
    SDL_GameControllerClose(controller);
    return true;
  });
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count && controllers_.size() < kMaxUsers; ++i) {
    if (SDL_IsGameController(i) != SDL_TRUE) {
      continue;
    }
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    bool open = false;
    for (SDL_GameController* controller : controllers_) {
      open = open || SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == id;
    }
    if (!open) {
      if (SDL_GameController* controller = SDL_GameControllerOpen(i)) {
        VDK_LOG_INFO(InputLog(), "Controller {} connected: {}", controllers_.size(),
                     SDL_GameControllerName(controller));
        controllers_.push_back(controller);
      }
    }
  }
}

bool InputSystem::ReadKeyboard(GamepadState* state) const {
  if (window_ == nullptr || SDL_GetKeyboardFocus() != window_->sdl_window()) {
    return true;  // connected, but the keyboard belongs to another window
  }
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  for (const KeyMapping& mapping : kKeys) {
    if (keys[mapping.key] != 0) {
      state->buttons |= mapping.bit;
    }
  }
  state->thumb_lx = Axis(keys, SDL_SCANCODE_A, SDL_SCANCODE_D);
  state->thumb_ly = Axis(keys, SDL_SCANCODE_S, SDL_SCANCODE_W);
  state->thumb_rx = Axis(keys, SDL_SCANCODE_J, SDL_SCANCODE_L);
  state->thumb_ry = Axis(keys, SDL_SCANCODE_K, SDL_SCANCODE_I);
  state->left_trigger = keys[SDL_SCANCODE_Z] != 0 ? 255 : 0;
  state->right_trigger = keys[SDL_SCANCODE_C] != 0 ? 255 : 0;
  return true;
}

bool InputSystem::GetState(uint32_t user_index, GamepadState* state) {
  if (state == nullptr || user_index >= kMaxUsers) {
    return false;
  }
  *state = GamepadState{};
  const bool active = IsActive();
  std::lock_guard lock(mutex_);
  if (sdl_started_) {
    RefreshControllers();
  }
  if (user_index < controllers_.size()) {
    SDL_GameController* controller = controllers_[user_index];
    if (!active) {
      return true;
    }
    for (const ButtonMapping& mapping : kButtons) {
      if (SDL_GameControllerGetButton(controller, mapping.sdl) != 0) {
        state->buttons |= mapping.bit;
      }
    }
    state->left_trigger =
        Trigger(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    state->right_trigger =
        Trigger(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    state->thumb_lx = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    state->thumb_ly = InvertY(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    state->thumb_rx = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
    state->thumb_ry = InvertY(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
    return true;
  }
  if (keyboard_as_controller_ && user_index == 0 && controllers_.empty()) {
    return !active || ReadKeyboard(state);
  }
  return false;
}

std::unique_ptr<InputSystem> CreateDefaultInputSystem(bool keyboard_as_controller) {
  return std::make_unique<InputSystem>(keyboard_as_controller);
}

}  // namespace vdk::input
