// The bounded look-ups the controls share: a pad slot's active device, the keyboard's key arrays
// and a pad control's state now and one update back.
#include "engine/helpers/helpers_api.h"
#include "script/input/controls_internal.h"

namespace tavo::script::input {

uint32_t ActivePadSlotDevice(int32_t slot) {
  if (!IsPadSlot(slot)) return 0;
  const InputSourceRecord& source = PadSlotSource(slot);
  if (source.kind != kSourceActive) return 0;
  return source.device;
}

KeyboardState* Keyboard() {
  const uint32_t device = Source(kKeyboardSource).device;
  if (device == 0) return nullptr;
  const uint32_t state = vdk::guest::At<InputDevice>(device).state;
  if (state == 0) return nullptr;
  return &vdk::guest::At<KeyboardState>(state);
}

KeyBytes ReadKey(const KeyboardState& keyboard, int32_t key) {
  // The selector is 0 or 1; any other value reads as 1 so that no key lies outside the arrays.
  const uint32_t current = keyboard.current == 0 ? 0 : 1;
  return {keyboard.keys[current][key] != 0, keyboard.keys[1 - current][key] != 0};
}

bool IsKeyNewlyPressed(int32_t key) {
  const KeyboardState* keyboard = Keyboard();
  if (keyboard == nullptr || !IsKeyCode(key)) return false;
  const KeyBytes bytes = ReadKey(*keyboard, key);
  return bytes.down && !bytes.was_down;
}

uint16_t DirectionBitOf(uint32_t code) {
  static constexpr uint16_t kBits[] = {kDirectionYNegative, kDirectionYPositive,
                                       kDirectionXNegative, kDirectionXPositive};
  return code < 4 ? kBits[code] : 0;
}

uint32_t PastButtons(uint32_t device) {
  return engine::helpers::kGetPadHistoryWord(device, 1);
}

uint16_t PastDirections(uint32_t device) {
  return engine::helpers::kGetPadHistoryShort(device, 1);
}

bool IsButtonNewlyPressed(uint32_t device, uint32_t mask) {
  return IsMaskDown(StateOf(device).buttons, mask) && !IsMaskDown(PastButtons(device), mask);
}

}  // namespace tavo::script::input
