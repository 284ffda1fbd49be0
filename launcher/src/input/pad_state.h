// One controller reading in XInput's button layout, the names of the XInput buttons, the stick and
// trigger thresholds of the controller capture, and the decoding of DualSense and DualShock 4 HID
// input reports into such a reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavo::launcher {

struct PadState {
  uint16_t buttons = 0;  // XINPUT_GAMEPAD_* bits; 0x0400 and 0x0800 are never set
  uint8_t leftTrigger = 0;
  uint8_t rightTrigger = 0;
  int32_t leftX = 0;  // sticks from -32768 to 32768, up and right positive
  int32_t leftY = 0;
  int32_t rightX = 0;
  int32_t rightY = 0;
  uint8_t guide = 0;     // 0 or 1
  uint8_t touchpad = 0;  // 0 or 1

  friend bool operator==(const PadState&, const PadState&) = default;
};

// The XInput buttons that a reading can hold: only these bits reach PadState::buttons.
inline constexpr uint16_t kXInputButtonMask = 0xF3FF;

// The XInput bit of one of the 14 digital pad input names ("a", "dpad_up", ...); 0 for any other
// name (triggers, sticks, guide and touchpad have no bit).
uint16_t PadButtonBit(const std::wstring& name);

// A stick is near its centre inside a quarter of full deflection and pushed out from half of it.
bool StickNearCentre(int32_t x, int32_t y);
bool StickPushedOut(int32_t x, int32_t y);
// A trigger counts as pulled from 128 on.
inline constexpr uint8_t kTriggerPulled = 128;

// The HID controller families whose input reports are decoded.
enum class PadFamily : int {
  kNone = 0,
  kDualSense = 1,
  kDualShock4 = 2,
};

// Decodes one HID input report (starting with its report id) of the family into `state`. Only the
// report ids and lengths of the known USB and Bluetooth layouts are decoded; everything else, a
// null or short report included, returns false without reading the bytes. Never reads past
// `length` bytes.
bool ParsePadReport(PadFamily family, const uint8_t* bytes, size_t length, PadState& state);

}  // namespace tavo::launcher
