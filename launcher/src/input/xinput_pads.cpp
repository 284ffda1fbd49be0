/*
 * Polls XInput slots through a function pointer looked up at run time, and copies a reading into
 * the PadState form that the HID decoder also fills.
 */
#include "input/xinput_pads.h"

#include <xinput.h>

namespace tavo::launcher {
namespace {

using GetStateFunction = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

// XInputGetState, resolved on first use; the library stays loaded for the life of the process.
GetStateFunction LoadXInput() {
  HMODULE library = LoadLibraryExW(L"xinput1_4.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library == nullptr)
    library = LoadLibraryExW(L"xinput9_1_0.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library == nullptr) return nullptr;
  return reinterpret_cast<GetStateFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "XInputGetState")));
}

GetStateFunction XInputGetStateFunction() {
  // Initialized once, failure included: a null result is kept, and the libraries are not tried
  // again.
  static const GetStateFunction get_state = LoadXInput();
  return get_state;
}

}  // namespace

bool ReadXInputPad(DWORD slot, PadState& state) {
  const GetStateFunction get_state = XInputGetStateFunction();
  if (get_state == nullptr) return false;
  XINPUT_STATE reading = {};
  if (get_state(slot, &reading) != ERROR_SUCCESS) return false;
  const XINPUT_GAMEPAD& pad = reading.Gamepad;
  // Reached only after a successful read, so a failed one leaves the caller's state as it was.
  state = PadState();
  state.buttons = static_cast<uint16_t>(pad.wButtons & kXInputButtonMask);
  state.leftTrigger = pad.bLeftTrigger;
  state.rightTrigger = pad.bRightTrigger;
  state.leftX = pad.sThumbLX;
  state.leftY = pad.sThumbLY;
  state.rightX = pad.sThumbRX;
  state.rightY = pad.sThumbRY;
  return true;
}

bool AnyXInputPad() {
  PadState state;
  bool found = false;
  // The read stands left of ||, so every slot is polled even after one was found.
  for (DWORD slot = 0; slot < kXInputSlots; ++slot)
    found = ReadXInputPad(slot, state) || found;
  return found;
}

}  // namespace tavo::launcher
