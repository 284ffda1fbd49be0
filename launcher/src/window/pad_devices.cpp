/*
 * Reduces streams of controller readings to single newly pressed inputs for a running capture.
 * XInput slots are polled and HID reports arrive as raw input, but both become a PadState for
 * ProcessPadState, which compares it with the device's last one in padCapture.devices and hands at
 * most one name to ApplyPadInput. That call can end the capture and empty the device map, so the
 * loops check padCaptureRow before each further reading.
 */
#include "window/pad_devices.h"

#include <vector>

#include "app_state.h"
#include "input/hid_pads.h"
#include "input/xinput_pads.h"
#include "localized_text.h"
#include "window/pad_capture.h"

namespace tavo::launcher {
namespace {

constexpr int kStatusChars = 512;

// An empty result means that no controller was found; callers test for that.
std::wstring FindConnectedPads() {
  std::vector<std::wstring> kinds;
  if (AnyXInputPad()) kinds.push_back(LocalizeText(L"Xbox-compatible controller"));
  const HidPadsFound hid = FindHidPads();
  if (hid.dualSense) kinds.emplace_back(L"DualSense");
  if (hid.dualShock4) kinds.emplace_back(L"DualShock 4");
  std::wstring joined;
  for (const std::wstring& kind : kinds)
    joined += (joined.empty() ? L"" : L", ") + kind;
  return joined;
}

// Updates an armed flag and tells whether the stick fires: it must have come back near its centre
// since it last fired.
bool StickFires(bool& armed, int32_t x, int32_t y) {
  // A stick held out fires once, and one trembling around the outer limit does not fire again
  // until it has been back near the centre.
  if (StickNearCentre(x, y)) armed = true;
  if (!armed || !StickPushedOut(x, y)) return false;
  armed = false;
  return true;
}

// True just for the reading that crosses the limit; a trigger that stays pulled does not count
// again.
bool Rose(uint8_t now, uint8_t before) {
  return now >= kTriggerPulled && before < kTriggerPulled;
}

}  // namespace

void DetectControllers() {
  SettingsAppState& state = g_app_state;
  PadCaptureDetails& capture = state.padCapture;
  capture.connectedPads = state.uiTestRunning ? capture.simulatedPads : FindConnectedPads();
  const std::wstring text =
      capture.connectedPads.empty()
          ? LocalizeText(L"No controller found. Connect one to change its buttons.")
          : ExpandPlaceholders(L"Connected: {pads}", {{L"pads", capture.connectedPads}});
  HWND label = state.window.padStatus;
  wchar_t current[kStatusChars] = {};
  GetWindowTextW(label, current, kStatusChars);
  // Detection repeats during a capture, so an unchanged text is not written and the label is not
  // repainted for nothing.
  if (text != current) SetWindowTextW(label, text.c_str());
}

void ProcessPadState(const std::wstring& device_key, const PadState& reading) {
  SettingsAppState& state = g_app_state;
  if (state.padCaptureRow < 0) return;
  auto& devices = state.padCapture.devices;
  const auto found = devices.find(device_key);
  if (found == devices.end()) {
    // A stick already pushed out in the baseline starts unarmed and must return to the centre
    // before it can fire.
    devices[device_key] = {reading, StickNearCentre(reading.leftX, reading.leftY),
                           StickNearCentre(reading.rightX, reading.rightY)};
    return;
  }
  PadDeviceEntry& device = found->second;
  // Copied before it is replaced. The new reading is stored before ApplyPadInput runs, because
  // that may clear the map and leave `device` dangling.
  const PadState previous = device.last;
  device.last = reading;
  // Both sticks are updated before any return, so their armed flags stay right even when a button
  // wins this reading.
  const bool left_fired = StickFires(device.leftArmed, reading.leftX, reading.leftY);
  const bool right_fired = StickFires(device.rightArmed, reading.rightX, reading.rightY);

  // Bits set now but not before: 0x0003 after 0x0001 gives 0x0002.
  const uint16_t newly = reading.buttons & static_cast<uint16_t>(~previous.buttons);
  for (const TextTriple& button : state.model.padButtons) {
    const uint16_t bit = PadButtonBit(button.id);
    if (button.text == L"button" && bit != 0 && (newly & bit) != 0) {
      ApplyPadInput(button.id);
      return;
    }
  }
  // One input per reading: buttons come first, then guide, touchpad, triggers and sticks, so a
  // pulled trigger wins over a stick moved with it.
  const wchar_t* name = nullptr;
  if (reading.guide == 1 && previous.guide == 0) {
    name = L"guide";
  } else if (reading.touchpad == 1 && previous.touchpad == 0) {
    name = L"touchpad";
  } else if (Rose(reading.leftTrigger, previous.leftTrigger)) {
    name = L"left_trigger";
  } else if (Rose(reading.rightTrigger, previous.rightTrigger)) {
    name = L"right_trigger";
  } else if (left_fired) {
    name = L"left_stick";
  } else if (right_fired) {
    name = L"right_stick";
  }
  if (name != nullptr) ApplyPadInput(name);
}

void PollXInputPads() {
  for (DWORD slot = 0; slot < kXInputSlots && g_app_state.padCaptureRow >= 0; ++slot) {
    PadState reading;
    // The prefix x keeps slot keys apart from the h keys of raw input devices in the same map.
    if (ReadXInputPad(slot, reading)) ProcessPadState(L"x" + std::to_wstring(slot), reading);
  }
}

void HandleRawInput(HRAWINPUT input) {
  SettingsAppState& state = g_app_state;
  if (state.padCaptureRow < 0) return;
  if (GetForegroundWindow() != state.window.mainWindow) {
    EndPadCapture(LocalizeText(L"Controller not changed: the window lost focus."), false);
    return;
  }
  RawPadReports reports;
  if (!ReadRawPadReports(input, reports)) return;
  const std::wstring device_key =
      L"h" + std::to_wstring(reinterpret_cast<uintptr_t>(reports.device));
  // One message can carry several reports, and an earlier one may already have ended the capture.
  for (size_t i = 0; i < reports.reportCount && state.padCaptureRow >= 0; ++i) {
    PadState reading;
    if (ParsePadReport(reports.family, reports.Report(i), reports.reportSize, reading))
      ProcessPadState(device_key, reading);
  }
}

}  // namespace tavo::launcher
