/*
 * Serves the guest's controller calls by translating between guest records and the current
 * InputSystem. Each call checks its arguments first, then takes a CurrentInputSystem, which keeps
 * the system alive until the call returns, and writes the guest's record only on success. Having
 * no input system is reported as not connected. The functions are then defined as exports and
 * listed in InputExports.
 */
#include "vdkruntime/input/input_exports.h"

#include <vdk/guest/adapter.h>
#include <vdk/guest/held.h>
#include <vdkruntime/input/input_system.h>
#include <vdkruntime/kernel/exports.h>

#include "../kernel/export_families.h"

namespace vdk::input {

namespace {

// The user keystrokes come from: the keyboard types for the first pad.
constexpr uint8_t kKeystrokeUser = 0;

// Shared by the state and capabilities calls, so both fill a pad record the same way.
InputGamepadRecord GamepadRecord(const GamepadState& state) {
  InputGamepadRecord record;
  record.buttons = state.buttons;
  record.left_trigger = state.left_trigger;
  record.right_trigger = state.right_trigger;
  record.left_x = state.thumb_lx;
  record.left_y = state.thumb_ly;
  record.right_x = state.thumb_rx;
  record.right_y = state.thumb_ry;
  return record;
}

}  // namespace

// Reads into host variables first, so the guest's record is untouched when the pad is not
// connected. The packet number comes from InputSystem::GetState, which raises it only when the
// pad's state changes, so a guest can compare packets instead of records.
uint32_t XamInputGetState(uint32_t user_index, uint32_t /*flags*/,
                          GuestPtr<InputStateRecord> state) {
  if (user_index >= kMaxUsers || !state) return kInputBadArguments;
  const CurrentInputSystem current;
  GamepadState read;
  uint32_t packet = 0;
  if (current.get() == nullptr || !current.get()->GetState(user_index, &read, &packet)) {
    return kInputNotConnected;
  }
  state->packet = packet;
  state->pad = GamepadRecord(read);
  return kInputSuccess;
}

// Only the connection is looked up; every connected pad gets the same answer, whether it is a real
// controller, the keyboard or a script.
uint32_t XamInputGetCapabilities(uint32_t user_index, uint32_t /*flags*/,
                                 GuestPtr<InputCapabilitiesRecord> capabilities) {
  if (user_index >= kMaxUsers || !capabilities) return kInputBadArguments;
  const CurrentInputSystem current;
  if (current.get() == nullptr || !current.get()->IsConnected(user_index)) {
    return kInputNotConnected;
  }
  capabilities->type = kDeviceTypeGamepad;
  capabilities->subtype = kDeviceTypeGamepad;
  capabilities->flags = 0;
  // Here the pad record describes what can be reported rather than what is pressed: the mask of
  // known buttons, and each trigger and stick axis at its highest value.
  capabilities->pad = GamepadRecord(GamepadState{.buttons = kPadButtonsReported,
                                                 .left_trigger = 0xFF,
                                                 .right_trigger = 0xFF,
                                                 .thumb_lx = 0x7FFF,
                                                 .thumb_ly = 0x7FFF,
                                                 .thumb_rx = 0x7FFF,
                                                 .thumb_ry = 0x7FFF});
  capabilities->left_motor = 0xFFFF;
  capabilities->right_motor = 0xFFFF;
  return kInputSuccess;
}

// A pad that takes no rumble can still succeed: SetVibration accepts the keyboard pad and scripted
// pads too.
uint32_t XamInputSetState(uint32_t user_index, GuestPtr<VibrationRecord> vibration) {
  if (user_index >= kMaxUsers || !vibration) return kInputBadArguments;
  const CurrentInputSystem current;
  const Vibration speeds{vibration->left, vibration->right};
  if (current.get() == nullptr || !current.get()->SetVibration(user_index, speeds)) {
    return kInputNotConnected;
  }
  return kInputSuccess;
}

// There is one keystroke queue for all users. A valid index or kAnyUser only passes the check and
// does not select anything; the answer names user 0 in each case.
uint32_t XamInputGetKeystroke(uint32_t user_index, uint32_t /*flags*/,
                              GuestPtr<KeystrokeRecord> keystroke) {
  if ((user_index >= kMaxUsers && user_index != kAnyUser) || !keystroke) {
    return kInputBadArguments;
  }
  const CurrentInputSystem current;
  if (current.get() == nullptr) return kInputNotConnected;
  Keystroke next;
  // Takes the keystroke off the queue, so each one is delivered once. An empty queue and an
  // inactive input both end here.
  if (!current.get()->NextKeystroke(&next)) return kInputNoKeystroke;
  keystroke->virtual_key = next.virtual_key;
  keystroke->unicode = next.unicode;
  keystroke->flags = next.flags;
  keystroke->user = kKeystrokeUser;
  keystroke->hid_code = 0;
  return kInputSuccess;
}

// Same as XamInputGetKeystroke, but the user index is read from guest memory and written back.
uint32_t XamInputGetKeystrokeEx(GuestPtr<be_u32> user_index, uint32_t flags,
                                GuestPtr<KeystrokeRecord> keystroke) {
  // The address is checked before the next line reads through it.
  if (!guest::Holds<be_u32>(user_index.address())) return kInputBadArguments;
  const uint32_t result = XamInputGetKeystroke(*user_index, flags, keystroke);
  // Tells a guest that asked for any user which one typed. On failure its word keeps the value it
  // passed in.
  if (result == kInputSuccess) *user_index = kKeystrokeUser;
  return result;
}

}  // namespace vdk::input

VDK_DEFINE_EXPORT(XamInputGetState, vdk::input::XamInputGetState)
VDK_DEFINE_EXPORT(XamInputGetCapabilities, vdk::input::XamInputGetCapabilities)
VDK_DEFINE_EXPORT(XamInputSetState, vdk::input::XamInputSetState)
VDK_DEFINE_EXPORT(XamInputGetKeystroke, vdk::input::XamInputGetKeystroke)
VDK_DEFINE_EXPORT(XamInputGetKeystrokeEx, vdk::input::XamInputGetKeystrokeEx)

namespace vdk::kernel {

// The table holds the same five functions as the definitions above; one left out here would be
// defined but not offered.
std::vector<Export> InputExports() {
  return {
      VDK_EXPORT_ENTRY(XamInputGetState),
      VDK_EXPORT_ENTRY(XamInputGetCapabilities),
      VDK_EXPORT_ENTRY(XamInputSetState),
      VDK_EXPORT_ENTRY(XamInputGetKeystroke),
      VDK_EXPORT_ENTRY(XamInputGetKeystrokeEx),
  };
}

}  // namespace vdk::kernel
