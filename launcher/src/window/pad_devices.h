// Controller input for the Settings window: which controllers are connected (shown on the
// Controller tab), and during a controller capture the readings of XInput slots and of DualSense
// and DualShock 4 HID reports, each compared with the same device's previous reading so that the
// first newly pressed input reaches the capture. In UI test mode the controllers are simulated.
#pragma once

#include <string>

#include <windows.h>

#include "input/pad_state.h"

namespace tavo::launcher {

// Finds the connected controllers (the simulated ones in UI test mode) and writes the Controller
// tab's status text when it changed.
void DetectControllers();

// One reading of the device `device_key` during a capture: the first reading of a device is only
// its baseline; later ones hand the first newly pressed input to the capture.
void ProcessPadState(const std::wstring& device_key, const PadState& state);

// Reads XInput slots 0 to 3 into the capture; stops as soon as the capture has ended.
void PollXInputPads();

// WM_INPUT during a capture: ends it when another window is in front, else decodes the reports of
// a supported controller into the capture. Input that cannot be read or decoded is ignored.
void HandleRawInput(HRAWINPUT input);

}  // namespace tavo::launcher
