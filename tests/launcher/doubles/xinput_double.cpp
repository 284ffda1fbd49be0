// A stand-in for xinput1_4.dll. Under Wine the real library loads and reports no controller;
// wine-setup.sh installs this one in the test prefixes' system folder instead (with a DLL override
// that prefers it), so a test can drive the Settings app's real XInput poll. It reports no
// controller until the test process sets a slot's state through TavoXInputDoubleSetState, which
// the test finds in the same loaded module.
#include <windows.h>
#include <xinput.h>

namespace {

XINPUT_STATE g_states[XUSER_MAX_COUNT] = {};
bool g_connected[XUSER_MAX_COUNT] = {};
LONG g_reads = 0;

}  // namespace

extern "C" {

__declspec(dllexport) DWORD WINAPI XInputGetState(DWORD slot, XINPUT_STATE* state) {
  InterlockedIncrement(&g_reads);
  if (slot >= XUSER_MAX_COUNT || state == nullptr) return ERROR_BAD_ARGUMENTS;
  if (!g_connected[slot]) return ERROR_DEVICE_NOT_CONNECTED;
  *state = g_states[slot];
  return ERROR_SUCCESS;
}

__declspec(dllexport) DWORD WINAPI XInputSetState(DWORD slot, XINPUT_VIBRATION* /*vibration*/) {
  return slot < XUSER_MAX_COUNT && g_connected[slot] ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;
}

__declspec(dllexport) DWORD WINAPI
    XInputGetCapabilities(DWORD slot, DWORD /*flags*/, XINPUT_CAPABILITIES* capabilities) {
  if (slot >= XUSER_MAX_COUNT || capabilities == nullptr) return ERROR_BAD_ARGUMENTS;
  if (!g_connected[slot]) return ERROR_DEVICE_NOT_CONNECTED;
  *capabilities = {};
  capabilities->Type = XINPUT_DEVTYPE_GAMEPAD;
  capabilities->SubType = XINPUT_DEVSUBTYPE_GAMEPAD;
  return ERROR_SUCCESS;
}

__declspec(dllexport) void WINAPI XInputEnable(BOOL /*enable*/) {}

// The test's control: a slot's reading, or (null) no controller in that slot.
__declspec(dllexport) void TavoXInputDoubleSetState(DWORD slot, const XINPUT_STATE* state) {
  if (slot >= XUSER_MAX_COUNT) return;
  g_connected[slot] = state != nullptr;
  g_states[slot] = state != nullptr ? *state : XINPUT_STATE{};
}

// How many times XInputGetState was called.
__declspec(dllexport) LONG TavoXInputDoubleReads() {
  return g_reads;
}

}  // extern "C"
