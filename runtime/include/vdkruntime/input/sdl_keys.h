// The keyboard's SDL key events as console keystrokes.
#pragma once

#include <cstdint>

#include <SDL_keycode.h>

#include "vdkruntime/input/input_system.h"

namespace vdk::input {

// The keystroke of an SDL key event: the console's virtual key for the key (0 for a key it has
// none for) and the character it types (0 for none; letters follow shift, symbols are
// unshifted). A key with neither gives a keystroke of all zeros, which is not queued.
Keystroke KeystrokeFromSdl(SDL_Keycode key, uint16_t modifiers, bool down, bool repeat);

}  // namespace vdk::input
