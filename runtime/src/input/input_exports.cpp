#include "vdkruntime/input/input_exports.h"

#include <vdk/guest/adapter.h>
#include <vdkruntime/input/input_system.h>
#include <vdkruntime/kernel/exports.h>

#include "../kernel/export_families.h"

namespace vdk::input {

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
  state->buttons = read.buttons;
  state->left_trigger = read.left_trigger;
  state->right_trigger = read.right_trigger;
  state->left_x = read.thumb_lx;
  state->left_y = read.thumb_ly;
  state->right_x = read.thumb_rx;
  state->right_y = read.thumb_ry;
  return kInputSuccess;
}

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
  capabilities->buttons = kPadButtonsReported;
  capabilities->left_trigger = 0xFF;
  capabilities->right_trigger = 0xFF;
  capabilities->left_x = 0x7FFF;
  capabilities->left_y = 0x7FFF;
  capabilities->right_x = 0x7FFF;
  capabilities->right_y = 0x7FFF;
  capabilities->left_motor = 0xFFFF;
  capabilities->right_motor = 0xFFFF;
  return kInputSuccess;
}

uint32_t XamInputSetState(uint32_t user_index, GuestPtr<VibrationRecord> vibration) {
  if (user_index >= kMaxUsers || !vibration) return kInputBadArguments;
  const CurrentInputSystem current;
  const Vibration speeds{vibration->left, vibration->right};
  if (current.get() == nullptr || !current.get()->SetVibration(user_index, speeds)) {
    return kInputNotConnected;
  }
  return kInputSuccess;
}

uint32_t XamInputGetKeystroke(uint32_t user_index, uint32_t /*flags*/,
                              GuestPtr<KeystrokeRecord> keystroke) {
  if ((user_index >= kMaxUsers && user_index != kAnyUser) || !keystroke) {
    return kInputBadArguments;
  }
  const CurrentInputSystem current;
  if (current.get() == nullptr) return kInputNotConnected;
  Keystroke next;
  if (!current.get()->NextKeystroke(&next)) return kInputNoKeystroke;
  keystroke->virtual_key = next.virtual_key;
  keystroke->unicode = next.unicode;
  keystroke->flags = next.flags;
  keystroke->user = 0;
  keystroke->hid_code = 0;
  return kInputSuccess;
}

}  // namespace vdk::input

VDK_DEFINE_EXPORT(XamInputGetState, vdk::input::XamInputGetState)
VDK_DEFINE_EXPORT(XamInputGetCapabilities, vdk::input::XamInputGetCapabilities)
VDK_DEFINE_EXPORT(XamInputSetState, vdk::input::XamInputSetState)
VDK_DEFINE_EXPORT(XamInputGetKeystroke, vdk::input::XamInputGetKeystroke)

namespace vdk::kernel {

std::vector<Export> InputExports() {
  return {
      VDK_EXPORT_ENTRY(XamInputGetState),
      VDK_EXPORT_ENTRY(XamInputGetCapabilities),
      VDK_EXPORT_ENTRY(XamInputSetState),
      VDK_EXPORT_ENTRY(XamInputGetKeystroke),
  };
}

}  // namespace vdk::kernel
