// The console's input service: pad state, capabilities, motor speeds and keystrokes, served by
// the current input system (input_system.h). Each export is a guest function `__imp__` + name over
// the typed core here, which guest code calls directly. Records are big-endian in guest memory.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdk/ppc/context.h>

namespace vdk::input {

// Results.
inline constexpr uint32_t kInputSuccess = 0;
inline constexpr uint32_t kInputBadArguments = 0xA0;   // a user beyond 3, no record
inline constexpr uint32_t kInputNotConnected = 0x48F;  // no pad (or keyboard) there
inline constexpr uint32_t kInputNoKeystroke = 0x10D2;  // the keystroke queue is empty
// The user index that asks for the keystrokes of any user.
inline constexpr uint32_t kAnyUser = 0xFF;

// A pad's fields (12 bytes): buttons, triggers and sticks; in a capabilities record the bits and
// ranges the pad reports.
struct InputGamepadRecord {
  be_u16 buttons;
  be_u8 left_trigger;
  be_u8 right_trigger;
  be_s16 left_x;
  be_s16 left_y;
  be_s16 right_x;
  be_s16 right_y;
};
VDK_RECORD_SIZE(InputGamepadRecord, 12);
VDK_RECORD_OFFSET(InputGamepadRecord, left_x, 4);

// A pad's state (16 bytes): the packet number changes whenever the pad's fields do.
struct InputStateRecord {
  be_u32 packet;
  InputGamepadRecord pad;
};
VDK_RECORD_SIZE(InputStateRecord, 16);

// What a pad has (20 bytes): its kind, the pad fields it reports, its motors' ranges.
struct InputCapabilitiesRecord {
  be_u8 type;     // 1: a game pad
  be_u8 subtype;  // 1: a game pad
  be_u16 flags;
  InputGamepadRecord pad;
  be_u16 left_motor;
  be_u16 right_motor;
};
VDK_RECORD_SIZE(InputCapabilitiesRecord, 20);
VDK_RECORD_OFFSET(InputCapabilitiesRecord, pad, 4);
VDK_RECORD_OFFSET(InputCapabilitiesRecord, left_motor, 16);

inline constexpr uint8_t kDeviceTypeGamepad = 1;
inline constexpr uint16_t kPadButtonsReported = 0xF3FF;  // every button but the guide button

// Motor speeds (4 bytes).
struct VibrationRecord {
  be_u16 left;
  be_u16 right;
};
VDK_RECORD_SIZE(VibrationRecord, 4);

// One keystroke (8 bytes).
struct KeystrokeRecord {
  be_u16 virtual_key;
  be_u16 unicode;
  be_u16 flags;  // KeystrokeFlag
  be_u8 user;
  be_u8 hid_code;
};
VDK_RECORD_SIZE(KeystrokeRecord, 8);

// The pad's state into the record: kInputSuccess, or kInputNotConnected with the record left as
// it was (a caller that reuses its record must clear it). flags are not used.
uint32_t XamInputGetState(uint32_t user_index, uint32_t flags, GuestPtr<InputStateRecord> state);
// The pad's capabilities into the record; kInputNotConnected leaves it as it was.
uint32_t XamInputGetCapabilities(uint32_t user_index, uint32_t flags,
                                 GuestPtr<InputCapabilitiesRecord> capabilities);
// Sets the pad's motor speeds: kInputSuccess, or kInputNotConnected.
uint32_t XamInputSetState(uint32_t user_index, GuestPtr<VibrationRecord> vibration);
// The oldest keystroke not read yet: kInputSuccess, kInputNoKeystroke when there is none (the
// record is left as it was), kInputNotConnected without an input system.
uint32_t XamInputGetKeystroke(uint32_t user_index, uint32_t flags,
                              GuestPtr<KeystrokeRecord> keystroke);
// The same with the user index in a cell: 0-3 or kAnyUser in; on success the cell receives the
// user whose keystroke it is. kInputBadArguments for a null cell or record or another index.
uint32_t XamInputGetKeystrokeEx(GuestPtr<be_u32> user_index, uint32_t flags,
                                GuestPtr<KeystrokeRecord> keystroke);

}  // namespace vdk::input

void __imp__XamInputGetState(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XamInputGetCapabilities(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XamInputSetState(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XamInputGetKeystroke(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XamInputGetKeystrokeEx(vdk::PPCContext& ctx, uint8_t* base);
