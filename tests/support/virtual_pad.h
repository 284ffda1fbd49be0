// A virtual SDL game controller for tests: SDL 2's virtual joystick with a game controller's
// buttons and axes, attached while the object lives. Its state reaches SDL's game controller layer
// (and so the input system) once Update() has run SDL's joystick update, as the event pump does.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

namespace tavo::test {

class VirtualPad {
 public:
  VirtualPad() {
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    EXPECT_GE(index_, 0) << SDL_GetError();
    if (index_ >= 0) id_ = SDL_JoystickGetDeviceInstanceID(index_);
    // SDL keeps a virtual joystick's values only while it is open.
    if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
    EXPECT_NE(joystick_, nullptr) << SDL_GetError();
  }
  ~VirtualPad() { Detach(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool attached() const { return joystick_ != nullptr; }

  void Button(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
  }
  void Axis(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_JoystickSetVirtualAxis(joystick_, axis, value);
  }
  // Lets SDL take the values in (the event pump's joystick update).
  static void Update() { SDL_JoystickUpdate(); }

  void Detach() {
    if (joystick_ == nullptr) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
    }
  }

 private:
  int index_ = -1;
  SDL_JoystickID id_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

}  // namespace tavo::test
