// Xbox-compatible controllers through XInput, loaded at run time (xinput1_4.dll, else
// xinput9_1_0.dll, from the system folder only). Without either library no controller is seen.
#pragma once

#include <windows.h>

#include "input/pad_state.h"

namespace tavo::launcher {

// XInput's slots 0 to 3.
inline constexpr DWORD kXInputSlots = 4;

// Reads one slot; true with `state` filled (guide and touchpad 0) when a controller is there.
bool ReadXInputPad(DWORD slot, PadState& state);

// True when any slot has a controller.
bool AnyXInputPad();

}  // namespace tavo::launcher
