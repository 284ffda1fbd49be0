// DualSense and DualShock 4 controllers through Raw Input: which HID devices they are, which are
// connected, the registration for their input while a capture runs, and the reports of one
// WM_INPUT message, checked against the sizes the buffer really has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <windows.h>

#include "input/pad_state.h"

namespace tavo::launcher {

// The family of a HID device: Sony's vendor id with a DualSense or DualShock 4 product id, on the
// generic-desktop usage page as a joystick or game pad. kNone for every other device and when its
// description cannot be read.
PadFamily HidPadFamily(HANDLE device);

struct HidPadsFound {
  bool dualSense = false;
  bool dualShock4 = false;
};
// The families of the connected HID controllers; none when the device list cannot be read.
HidPadsFound FindHidPads();

// Registers `target` for game pad and joystick input, and removes that registration.
void RegisterPadRawInput(HWND target);
void UnregisterPadRawInput();

// The HID reports of one WM_INPUT message from a supported controller.
struct RawPadReports {
  PadFamily family = PadFamily::kNone;
  HANDLE device = nullptr;
  size_t reportSize = 0;
  size_t reportCount = 0;
  std::vector<uint8_t> data;  // the whole RAWINPUT block

  // Report i (below reportCount), reportSize bytes long.
  const uint8_t* Report(size_t i) const;
};

// The largest WM_INPUT block that is read; a larger one is ignored.
inline constexpr UINT kMaximumRawInputBytes = 64 * 1024;

// Reads the WM_INPUT data of `input`. False, with nothing to decode, when it cannot be read, is
// larger than kMaximumRawInputBytes, is not HID input, claims more reports than its block holds,
// or comes from a device that is no supported controller.
bool ReadRawPadReports(HRAWINPUT input, RawPadReports& reports);

}  // namespace tavo::launcher
