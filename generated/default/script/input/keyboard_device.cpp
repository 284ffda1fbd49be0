// The keyboard device's update: the key arrays and the typed character kept current from the
// console's keystrokes.
#include <vdkruntime/input/input_exports.h>
#include <vdkruntime/input/input_system.h>

#include "script/input/input_api.h"

namespace tavo::script::input {

uint32_t UpdateKeyboardDevice(vdk::GuestPtr<InputDevice> device, uint32_t /*place*/) {
  vdk::guest::Enter<"UpdateKeyboardDevice">();
  KeyboardState& keyboard = vdk::guest::At<KeyboardState>(device->state);
  if (!kDeviceActive.Get(keyboard.flags)) return 0;
  // The current array becomes the previous one; the new current one starts as a copy of it.
  const int16_t previous = keyboard.current == 0 ? 0 : 1;
  const int16_t current = static_cast<int16_t>(1 - previous);
  for (uint32_t key = 0; key < kKeyCount; ++key) {
    keyboard.keys[current][key] = keyboard.keys[previous][key];
  }
  keyboard.current = current;
  keyboard.typed = 0;  // a character counts in the update that typed it only
  // One press per update, so that a key pressed and released between two updates is seen down
  // once; later keystrokes wait in the queue (bounded) for the next update.
  const vdk::guest::StackLocal<vdk::input::KeystrokeRecord> stroke;
  for (size_t read = 0; read < vdk::input::kMaxQueuedKeystrokes; ++read) {
    if (vdk::input::XamInputGetKeystroke(vdk::input::kAnyUser, 0, stroke.ptr()) !=
        vdk::input::kInputSuccess) {
      break;
    }
    const uint16_t key = stroke->virtual_key;
    const uint16_t flags = stroke->flags;
    const bool down = (flags & vdk::input::kKeyDown) != 0;
    if (key != 0 && key < kKeyCount) keyboard.keys[current][key] = down ? 1 : 0;
    if (down && stroke->unicode != 0 && stroke->unicode < 0x100) keyboard.typed = stroke->unicode;
    if (down && (flags & vdk::input::kKeyRepeat) == 0) break;
  }
  return 1;
}

}  // namespace tavo::script::input
