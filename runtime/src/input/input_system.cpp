/*
 * Combines scripted pads, SDL controllers and the keyboard into one view of each pad, and queues
 * keystrokes for the guest. Systems register themselves on construction, and CurrentInputSystem
 * gives the exports the newest one under a shared lock. A read asks the script first, then the SDL
 * controller, then the keyboard for pad 0. Three locks are involved: the registry's guards
 * lifetime, mutex_ guards the pads, window and keystrokes, and callback_mutex_ guards the active
 * callback.
 */
#include "vdkruntime/input/input_system.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <SDL.h>

#include "input_log.h"
#include "sdl_controllers.h"
#include "vdkruntime/ui/window.h"

namespace vdk::input {
namespace {

// The live input systems in the order they were made; the exports serve the last.
struct Registry {
  // Shared by calls that use a system, exclusive for adding or removing one.
  std::shared_mutex mutex;
  std::vector<InputSystem*> systems;
};

// Never destroyed: a guest thread may still read the pads while the process exits.
Registry& Systems() {
  static Registry* registry = new Registry();
  return *registry;
}

// Keys are scancodes, which index the array SDL_GetKeyboardState returns.
struct KeyMapping {
  SDL_Scancode key;
  uint16_t bit;
};

// The keyboard as pad 0: arrows are the pad, WASD the left stick, IJKL the right stick.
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

// Opposite keys held together cancel out: 32767 - 32767 is 0. The result stays within -32767 to
// 32767, so the cast loses nothing.
int16_t Axis(const Uint8* keys, SDL_Scancode negative, SDL_Scancode positive) {
  return static_cast<int16_t>((keys[positive] != 0 ? 32767 : 0) -
                              (keys[negative] != 0 ? 32767 : 0));
}

}  // namespace

// The shared lock is held for the object's whole life and released in the destructor, so the
// system found cannot finish being destroyed meanwhile. A thread holding one must not create or
// destroy an InputSystem, which would wait for this same lock.
CurrentInputSystem::CurrentInputSystem() {
  Systems().mutex.lock_shared();
  const std::vector<InputSystem*>& systems = Systems().systems;
  system_ = systems.empty() ? nullptr : systems.back();
}

CurrentInputSystem::~CurrentInputSystem() {
  Systems().mutex.unlock_shared();
}

InputSystem::InputSystem(InputOptions options) : options_(options) {
  // Done before registering, so no export call finds this system while sdl_ is still being set.
  if (options_.sdl_controllers) sdl_ = SdlControllers::Start(*this);
  std::unique_lock lock(Systems().mutex);
  Systems().systems.push_back(this);
}

// Leaves the registry first. The exclusive lock waits for export calls in progress, and later ones
// no longer find this system, so sdl_ can then be released without a call still reading it.
// Exports fall back to the system registered before, if one remains.
InputSystem::~InputSystem() {
  {
    std::unique_lock lock(Systems().mutex);
    std::erase(Systems().systems, this);
  }
  sdl_.reset();
}

// Stores a plain pointer and does not own the window; pass null before the window goes away.
void InputSystem::AttachWindow(ui::Window* window) {
  std::lock_guard lock(mutex_);
  window_ = window;
}

ui::Window* InputSystem::window() const {
  std::lock_guard lock(mutex_);
  return window_;
}

// Waits for callbacks that are running, so the old one is no longer in use on return. A callback
// must not call this itself, as IsActive runs it under the shared lock.
void InputSystem::SetActiveCallback(std::function<bool()> callback) {
  std::unique_lock lock(callback_mutex_);
  active_callback_ = std::move(callback);
}

// With no callback set, input counts as active.
bool InputSystem::IsActive() const {
  std::shared_lock lock(callback_mutex_);
  return !active_callback_ || active_callback_();
}

// Buttons are added with OR, so state should come in neutral. Without focus it is left as it came.
bool InputSystem::ReadKeyboardPad(GamepadState* state) const {
  const ui::Window* window = this->window();
  if (window == nullptr || SDL_GetKeyboardFocus() != window->sdl_window()) {
    return true;  // connected, but the keyboard belongs to another window
  }
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  for (const KeyMapping& mapping : kKeys) {
    if (keys[mapping.key] != 0) state->buttons |= mapping.bit;
  }
  state->thumb_lx = Axis(keys, SDL_SCANCODE_A, SDL_SCANCODE_D);
  state->thumb_ly = Axis(keys, SDL_SCANCODE_S, SDL_SCANCODE_W);
  state->thumb_rx = Axis(keys, SDL_SCANCODE_J, SDL_SCANCODE_L);
  state->thumb_ry = Axis(keys, SDL_SCANCODE_K, SDL_SCANCODE_I);
  state->left_trigger = keys[SDL_SCANCODE_Z] != 0 ? 255 : 0;
  state->right_trigger = keys[SDL_SCANCODE_C] != 0 ? 255 : 0;
  return true;
}

// The outer optional says whether a script is in charge, the inner one whether the scripted pad is
// connected. The caller must have checked user_index. The lock ends before the live sources are
// read, because ReadKeyboardPad calls window(), which takes mutex_ itself.
bool InputSystem::ReadLive(uint32_t user_index, GamepadState* state) {
  {
    std::lock_guard lock(mutex_);
    const Pad& pad = pads_[user_index];
    if (pad.script.has_value()) {
      if (!pad.script->has_value()) return false;
      *state = **pad.script;
      return true;
    }
  }
  if (sdl_ && sdl_->Read(user_index, state)) return true;
  if (options_.keyboard_as_controller && user_index == 0) return ReadKeyboardPad(state);
  return false;
}

// On failure state is made neutral, while the pad's packet and last state stay as they were. An
// inactive pad is still connected but reads as neutral, so losing activity with a button held
// counts as a change.
bool InputSystem::GetState(uint32_t user_index, GamepadState* state, uint32_t* packet) {
  if (state == nullptr || user_index >= kMaxUsers) return false;
  GamepadState read;
  if (!ReadLive(user_index, &read)) {
    *state = GamepadState{};
    return false;
  }
  if (!IsActive()) read = GamepadState{};
  *state = read;
  std::lock_guard lock(mutex_);
  Pad& pad = pads_[user_index];
  // Holding a button through many reads raises packet once; releasing it raises it once more.
  if (read != pad.last) {
    pad.last = read;
    ++pad.packet;
  }
  if (packet != nullptr) *packet = pad.packet;
  return true;
}

// Reads the live state and drops it, so asking does not move the packet number. Activity plays no
// part.
bool InputSystem::IsConnected(uint32_t user_index) {
  GamepadState state;
  return user_index < kMaxUsers && ReadLive(user_index, &state);
}

bool InputSystem::SetVibration(uint32_t user_index, Vibration vibration) {
  if (user_index >= kMaxUsers) return false;
  bool scripted = false;
  {
    std::lock_guard lock(mutex_);
    Pad& pad = pads_[user_index];
    // Recorded before the connection is known, so vibration() returns the last request even when
    // this call returns false.
    pad.vibration = vibration;
    if (pad.script.has_value()) {
      if (!pad.script->has_value()) return false;
      scripted = true;
    }
  }
  // A scripted pad accepts the speeds without passing them to a real controller.
  if (scripted) return true;
  if (sdl_ && sdl_->Rumble(user_index, vibration)) return true;
  return options_.keyboard_as_controller && user_index == 0;
}

Vibration InputSystem::vibration(uint32_t user_index) const {
  std::lock_guard lock(mutex_);
  return user_index < kMaxUsers ? pads_[user_index].vibration : Vibration{};
}

bool InputSystem::NextKeystroke(Keystroke* keystroke) {
  if (keystroke == nullptr) return false;
  // Asked before taking mutex_, so the callback does not run under that lock.
  const bool active = IsActive();
  std::lock_guard lock(mutex_);
  if (!active) {
    keystrokes_.clear();  // the keys went to whatever holds the input meanwhile
    return false;
  }
  if (keystrokes_.empty()) return false;
  *keystroke = keystrokes_.front();
  keystrokes_.pop_front();
  return true;
}

void InputSystem::PushKeystroke(const Keystroke& keystroke) {
  std::lock_guard lock(mutex_);
  // When the queue is full the oldest keystroke makes room for the newest.
  if (keystrokes_.size() == kMaxQueuedKeystrokes) keystrokes_.pop_front();
  keystrokes_.push_back(keystroke);
}

// Replaces live input for this pad until ReleaseScript. An index out of range is ignored, as in
// the two calls below.
void InputSystem::ScriptState(uint32_t user_index, const GamepadState& state) {
  std::lock_guard lock(mutex_);
  if (user_index < kMaxUsers) pads_[user_index].script.emplace(state);
}

void InputSystem::ScriptDisconnect(uint32_t user_index) {
  std::lock_guard lock(mutex_);
  // emplace sets the outer optional and leaves the inner one empty, meaning scripted as
  // disconnected. Assigning std::nullopt would clear the outer one and return the pad to live
  // input.
  if (user_index < kMaxUsers) pads_[user_index].script.emplace(std::nullopt);
}

void InputSystem::ReleaseScript(uint32_t user_index) {
  std::lock_guard lock(mutex_);
  if (user_index < kMaxUsers) pads_[user_index].script.reset();
}

std::unique_ptr<InputSystem> CreateDefaultInputSystem(bool keyboard_as_controller) {
  return std::make_unique<InputSystem>(keyboard_as_controller);
}

}  // namespace vdk::input
