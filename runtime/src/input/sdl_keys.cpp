/*
 * Turns one SDL key event into a keystroke. The key first gets its virtual key and character, by
 * range for letters, digits and F1 to F12 and from the table otherwise; only then does press or
 * release decide the flags and whether the character is kept.
 */
#include "vdkruntime/input/sdl_keys.h"

namespace vdk::input {
namespace {

struct KeyMapping {
  SDL_Keycode sdl;
  uint16_t virtual_key;
  uint16_t unicode;
};

// Left and right modifiers share one virtual key, and a 0 in the last column marks a key that
// types no character.
constexpr KeyMapping kKeys[] = {
    {SDLK_BACKSPACE, 0x08, 0x08}, {SDLK_TAB, 0x09, 0x09},    {SDLK_RETURN, 0x0D, 0x0D},
    {SDLK_KP_ENTER, 0x0D, 0x0D},  {SDLK_ESCAPE, 0x1B, 0x1B}, {SDLK_SPACE, 0x20, 0x20},
    {SDLK_PAGEUP, 0x21, 0},       {SDLK_PAGEDOWN, 0x22, 0},  {SDLK_END, 0x23, 0},
    {SDLK_HOME, 0x24, 0},         {SDLK_LEFT, 0x25, 0},      {SDLK_UP, 0x26, 0},
    {SDLK_RIGHT, 0x27, 0},        {SDLK_DOWN, 0x28, 0},      {SDLK_INSERT, 0x2D, 0},
    {SDLK_DELETE, 0x2E, 0},       {SDLK_LSHIFT, 0x10, 0},    {SDLK_RSHIFT, 0x10, 0},
    {SDLK_LCTRL, 0x11, 0},        {SDLK_RCTRL, 0x11, 0},     {SDLK_LALT, 0x12, 0},
    {SDLK_RALT, 0x12, 0},
};

}  // namespace

Keystroke KeystrokeFromSdl(SDL_Keycode key, uint16_t modifiers, bool down, bool repeat) {
  Keystroke keystroke;
  if (key >= SDLK_a && key <= SDLK_z) {
    keystroke.virtual_key = static_cast<uint16_t>('A' + (key - SDLK_a));
    // Shift and Caps Lock cancel each other out: A with both active types 'a'. The virtual key is
    // the capital letter in either case.
    const bool upper = ((modifiers & KMOD_SHIFT) != 0) != ((modifiers & KMOD_CAPS) != 0);
    keystroke.unicode = static_cast<uint16_t>((upper ? 'A' : 'a') + (key - SDLK_a));
  } else if (key >= SDLK_0 && key <= SDLK_9) {
    keystroke.virtual_key = static_cast<uint16_t>(key);
    keystroke.unicode = static_cast<uint16_t>(key);
  } else if (key >= SDLK_F1 && key <= SDLK_F12) {
    // F1 gives 0x70 and F12 gives 0x7B; the character stays 0.
    keystroke.virtual_key = static_cast<uint16_t>(0x70 + (key - SDLK_F1));
  } else {
    for (const KeyMapping& mapping : kKeys) {
      if (mapping.sdl == key) {
        keystroke.virtual_key = mapping.virtual_key;
        keystroke.unicode = mapping.unicode;
      }
    }
    // Other printable keys type their own character.
    if (keystroke.virtual_key == 0 && key > 0x20 && key < 0x7F) {
      keystroke.unicode = static_cast<uint16_t>(key);
    }
  }
  if (keystroke.virtual_key == 0 && keystroke.unicode == 0) return Keystroke{};
  if (!down) {
    if (keystroke.virtual_key == 0) return Keystroke{};  // a character key's release says nothing
    keystroke.unicode = 0;                               // a release types nothing
  }
  // The repeat flag counts for presses alone.
  keystroke.flags = down ? (repeat ? kKeyDown | kKeyRepeat : kKeyDown) : kKeyUp;
  return keystroke;
}

}  // namespace vdk::input
