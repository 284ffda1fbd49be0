// The input module's records in guest memory: the input block with its source records and
// control table, the pad table the pad reader fills, the device table with the rumble effect
// records, the input device objects and the control program nodes. Every input file shares them.
//
// The device table lives at its known address. Globals whose addresses the image does not reveal
// (the pad table and the pad reader's words) are placed by this port (placed_globals.h) in the
// image's uninitialised data after the input block and the console's parse results that follow
// it (block +6880 to +7816), a range no other module is known to use.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/bits.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::script::input {

// ---- Pads ---------------------------------------------------------------------------------------

inline constexpr uint32_t kPadCount = 4;

// The console pad's button word.
enum PadButton : uint16_t {
  kPadDpadUp = 0x0001,
  kPadDpadDown = 0x0002,
  kPadDpadLeft = 0x0004,
  kPadDpadRight = 0x0008,
  kPadStart = 0x0010,
  kPadBack = 0x0020,
  kPadLeftThumb = 0x0040,
  kPadRightThumb = 0x0080,
  kPadLeftShoulder = 0x0100,
  kPadRightShoulder = 0x0200,
  kPadA = 0x1000,
  kPadB = 0x2000,
  kPadX = 0x4000,
  kPadY = 0x8000,
};

// The flag bytes of a pad record, in their order (+4 .. +19), and the held and press-edge words
// that follow the same order.
enum PadFlag : uint32_t {
  kFlagA,
  kFlagB,
  kFlagX,
  kFlagY,
  kFlagBack,
  kFlagStart,
  kFlagLeftShoulder,
  kFlagRightShoulder,
  kFlagLeftTrigger,
  kFlagRightTrigger,
  kFlagDpadUp,
  kFlagDpadDown,
  kFlagDpadLeft,
  kFlagDpadRight,
  kFlagLeftThumb,
  kFlagRightThumb,
  kPadFlagCount,
};

// One pad's record in the pad table (332 bytes): what the pad reader unpacks from the state.
struct PadRecord {
  vdk::be_u16 buttons;
  vdk::Pad<2> unused_2;
  vdk::be_u8 flags[kPadFlagCount];  // 0 or 1, in PadFlag order
  vdk::be_s16 left_x;               // the sticks after the dead zone
  vdk::be_s16 left_y;
  vdk::be_s16 right_x;
  vdk::be_s16 right_y;
  vdk::be_f32 normal_left_x;  // the same, scaled
  vdk::be_f32 normal_left_y;
  vdk::be_f32 normal_right_x;
  vdk::be_f32 normal_right_y;
  vdk::be_u16 previous_buttons;
  vdk::Pad<2> unused_46;
  vdk::be_u32 held[kPadFlagCount];
  vdk::be_u16 pressed;  // went down since the previous read
  vdk::Pad<2> unused_114;
  vdk::be_u32 press_edge[kPadFlagCount];
  vdk::Pad<120> unused_180;
  vdk::be_u8 capabilities[20];  // as the capability query returns them
  vdk::be_u32 enabled;          // 0: the reader skips the record
  vdk::Pad<8> unused_324;
};
VDK_RECORD_SIZE(PadRecord, 332);
VDK_RECORD_OFFSET(PadRecord, flags, 4);
VDK_RECORD_OFFSET(PadRecord, left_x, 20);
VDK_RECORD_OFFSET(PadRecord, normal_left_x, 28);
VDK_RECORD_OFFSET(PadRecord, previous_buttons, 44);
VDK_RECORD_OFFSET(PadRecord, held, 48);
VDK_RECORD_OFFSET(PadRecord, pressed, 112);
VDK_RECORD_OFFSET(PadRecord, press_edge, 116);
VDK_RECORD_OFFSET(PadRecord, capabilities, 300);
VDK_RECORD_OFFSET(PadRecord, enabled, 320);

struct PadTable {
  PadRecord pads[kPadCount];
};
VDK_RECORD_SIZE(PadTable, 1328);

// What PadReadMode holds.
enum PadReadMode : uint32_t {
  kReadPads = 0,
  kStartGate = 1,  // query the pads, wait for START to go down and up; the records keep still
};

// The pad reader's words that the image does not place (see the file comment). The pad status
// word and the input test flags are the device layer's (engine/memory/input_devices.h).
struct PadReaderGlobals {
  vdk::be_u32 read_mode;  // PadReadMode; other values: no pad is queried
  vdk::be_u32 start_latch;
  vdk::be_u32 pad_table;         // receives the table's address from InitPadInput
  vdk::be_u32 allowed_entries;   // bit k: device entry k may be used and activated
  vdk::be_u32 key_translation;   // address of the key translation table, 0 for none
  vdk::be_u32 active_pad_slots;  // ActivePadSlotMask: bit s set by OpenPadSlot
  vdk::be_u8 input_enabled;      // InputEnabled: PollInput updates controls while non-zero
  vdk::be_u8 selected_place;     // the device update runs for this place alone while the pad
                                 // assignment mask is non-zero
  vdk::Pad<38> reserved;
};
VDK_RECORD_SIZE(PadReaderGlobals, 64);
VDK_RECORD_OFFSET(PadReaderGlobals, allowed_entries, 12);
VDK_RECORD_OFFSET(PadReaderGlobals, input_enabled, 24);

// ---- Input devices ------------------------------------------------------------------------------

inline constexpr uint32_t kDeviceEntryCount = 20;
inline constexpr uint32_t kAxisCount = 8;

enum DeviceKind : uint16_t {
  kDeviceKind18 = 18,
  kKeyboardDevice = 19,
  kPadDevice = 20,
};

// One axis of a device description.
struct AxisRecord {
  vdk::be_s32 base;
  vdk::be_s32 maximum;
  vdk::be_s32 threshold;  // the direction bits' threshold
};
VDK_RECORD_SIZE(AxisRecord, 12);

// A device's description (108 bytes for a pad; a keyboard's is its first 12 bytes only).
struct DeviceDesc {
  vdk::Pad<4> unused_0;
  vdk::be_u32 axis_mask;  // bit i: axis i present
  vdk::be_u8 enabled;     // non-zero: takes part in rumble effect calls
  vdk::Pad<1> unused_9;
  vdk::be_u16 keyboard_word;  // a keyboard's word that InitInput tests
  AxisRecord axes[kAxisCount];
};
VDK_RECORD_SIZE(DeviceDesc, 108);
VDK_RECORD_OFFSET(DeviceDesc, axis_mask, 4);
VDK_RECORD_OFFSET(DeviceDesc, enabled, 8);
VDK_RECORD_OFFSET(DeviceDesc, keyboard_word, 10);
VDK_RECORD_OFFSET(DeviceDesc, axes, 12);
inline constexpr uint32_t kKeyboardDescSize = 12;

// The state flags byte of every device's state.
inline constexpr vdk::Lsb0Bit<uint8_t, 0> kDeviceActive;
inline constexpr vdk::Lsb0Bit<uint8_t, 1> kDeviceAttached;
inline constexpr vdk::Lsb0Bit<uint8_t, 2> kDeviceStateBit2;
inline constexpr vdk::Lsb0Bit<uint8_t, 4> kDeviceUpdated;  // the device update loop's switch

// A pad device's current state (44 bytes).
struct DeviceState {
  vdk::be_u8 flags;
  vdk::Pad<3> unused_1;
  vdk::be_u32 buttons;     // bits 0-15 the flag bytes, 16-19 START BACK and the thumbs, 20-23
                           // the d-pad
  vdk::be_u16 directions;  // DirectionBit
  vdk::Pad<2> unused_10;
  vdk::be_s32 x;             // left stick, scaled by 5/4 and clamped
  vdk::be_s32 y;             // minus the left stick's y, likewise
  vdk::be_s32 z;             // right stick x
  vdk::be_s32 pad_offset_a;  // pad number x 332
  vdk::be_s32 pad_offset_b;
  vdk::be_s32 w;  // minus the right stick's y
  vdk::Pad<8> unused_36;
};
VDK_RECORD_SIZE(DeviceState, 44);
VDK_RECORD_OFFSET(DeviceState, buttons, 4);
VDK_RECORD_OFFSET(DeviceState, directions, 8);
VDK_RECORD_OFFSET(DeviceState, x, 12);
VDK_RECORD_OFFSET(DeviceState, w, 32);

enum DirectionBit : uint16_t {
  kDirectionXNegative = 0x0001,
  kDirectionXPositive = 0x0002,
  kDirectionYNegative = 0x0004,
  kDirectionYPositive = 0x0008,
  kDirectionZPositive = 0x0010,
  kDirectionZNegative = 0x0020,
};

// The keyboard device's state (556 bytes): two key arrays, the previous update's and the
// current one, and the character typed last.
inline constexpr uint32_t kKeyCount = 256;
struct KeyboardState {
  vdk::be_u8 flags;
  vdk::be_u8 keys[2][kKeyCount];  // non-zero: key down
  vdk::Pad<1> unused_513;
  vdk::be_s16 current;  // which of the two arrays is current (0 or 1)
  vdk::Pad<2> unused_516;
  vdk::be_u16 typed;  // the character typed last in the low byte
  vdk::Pad<36> unused_520;
};
VDK_RECORD_SIZE(KeyboardState, 556);
VDK_RECORD_OFFSET(KeyboardState, keys, 1);
VDK_RECORD_OFFSET(KeyboardState, current, 514);
VDK_RECORD_OFFSET(KeyboardState, typed, 518);

// One entry of a pad device's history ring (12 bytes).
struct HistoryEntry {
  vdk::be_u32 buttons;
  vdk::be_u16 directions;
  vdk::Pad<2> unused_6;
  vdk::be_u32 stamp;
};
VDK_RECORD_SIZE(HistoryEntry, 12);

// An input device object (32 bytes), made by the device layer.
struct InputDevice {
  vdk::be_u16 kind;  // DeviceKind
  vdk::Pad<2> unused_2;
  vdk::be_u32 desc;   // DeviceDesc
  vdk::be_u32 state;  // DeviceState, KeyboardState
  vdk::be_u32 stamp;  // copied into every history entry
  vdk::be_u16 history_size;
  vdk::be_u16 history_newest;
  vdk::be_u16 history_fill;
  vdk::Pad<2> unused_22;
  vdk::be_u32 history;         // HistoryEntry ring
  vdk::be_u32 update_routine;  // called as update(device, place)
};
VDK_RECORD_SIZE(InputDevice, 32);
VDK_RECORD_OFFSET(InputDevice, desc, 4);
VDK_RECORD_OFFSET(InputDevice, stamp, 12);
VDK_RECORD_OFFSET(InputDevice, history_size, 16);
VDK_RECORD_OFFSET(InputDevice, history, 24);
VDK_RECORD_OFFSET(InputDevice, update_routine, 28);

// A rumble envelope (40 bytes). Times are the caller's clock; all bits set marks a start not yet
// made or an end that never comes.
struct EffectRecord {
  vdk::be_u32 hold_until;  // effect slots only
  vdk::be_u32 start;       // 0: free (records)
  vdk::be_u32 end;         // 0: silent
  vdk::be_u8 initial_level;
  vdk::Pad<3> unused_13;
  vdk::be_u32 attack;
  vdk::be_u8 sustain_level;
  vdk::Pad<3> unused_21;
  vdk::be_s32 sustain;  // negative: endless
  vdk::be_u8 final_level;
  vdk::Pad<3> unused_29;
  vdk::be_u32 release;
  vdk::be_u8 phase_mask;
  vdk::Pad<3> unused_37;
};
VDK_RECORD_SIZE(EffectRecord, 40);
VDK_RECORD_OFFSET(EffectRecord, initial_level, 12);
VDK_RECORD_OFFSET(EffectRecord, attack, 16);
VDK_RECORD_OFFSET(EffectRecord, sustain, 24);
VDK_RECORD_OFFSET(EffectRecord, release, 32);
VDK_RECORD_OFFSET(EffectRecord, phase_mask, 36);

inline constexpr uint32_t kEffectSlotCount = 3;
inline constexpr uint32_t kEffectRecordCount = 20;

// One entry of the device table (1504 bytes); entries 0-3 are pads 0-3.
struct DeviceEntry {
  vdk::Pad<580> unused_0;
  EffectRecord slots[kEffectSlotCount];
  EffectRecord records[kEffectRecordCount];
  vdk::be_u32 device;  // the attached InputDevice, 0: free
};
VDK_RECORD_SIZE(DeviceEntry, 1504);
VDK_RECORD_OFFSET(DeviceEntry, slots, 580);
VDK_RECORD_OFFSET(DeviceEntry, records, 700);
VDK_RECORD_OFFSET(DeviceEntry, device, 1500);

struct DeviceTable {
  DeviceEntry entries[kDeviceEntryCount];
};
VDK_RECORD_SIZE(DeviceTable, 30080);

// ---- The input block ----------------------------------------------------------------------------

inline constexpr uint32_t kSourceCount = 19;
inline constexpr uint32_t kKeyboardSource = 1;
inline constexpr uint32_t kFirstPadSlotSource = 2;  // pad slot s is source s + 2
inline constexpr uint32_t kPadSlotCount = 17;
inline constexpr uint32_t kPadControlCodes = 76;
inline constexpr uint32_t kControlPairCount = 16;

enum SourceKind : uint8_t {
  kSourceClosed = 0,
  kSourceSuspended = 1,
  kSourceActive = 2,
};

// A source's pad settings (32 bytes).
struct PadSettings {
  vdk::be_u32 vector[3];
  vdk::be_u16 short_a;
  vdk::be_u16 short_b;
  vdk::be_f32 float_a;
  vdk::be_f32 float_b;
  vdk::be_f32 float_c;
  vdk::be_u32 word_e;
};
VDK_RECORD_SIZE(PadSettings, 32);

// One input source (292 bytes): 1 the keyboard, s + 2 pad slot s.
struct InputSourceRecord {
  vdk::be_u8 kind;  // SourceKind
  vdk::Pad<3> unused_1;
  vdk::be_u32 device;                          // InputDevice, 0: none
  vdk::be_u8 hold_counters[kPadControlCodes];  // record n: pad slot n's, by control code
  vdk::be_s8 pair_a[2];
  vdk::be_s8 pair_b[2];
  vdk::be_s8 pair_c[2];
  vdk::Pad<2> unused_90;
  vdk::be_u32 word_a;
  vdk::be_u32 word_b;
  vdk::be_u32 word_c;
  vdk::be_u32 word_d;
  vdk::be_u32 values[5];  // V1..V5
  vdk::be_u8 byte_setting;
  vdk::Pad<3> unused_129;
  vdk::be_u32 primary_controls[kControlPairCount];    // ControlRecord addresses
  vdk::be_u32 secondary_controls[kControlPairCount];  // ControlRecord addresses
  PadSettings settings;
};
VDK_RECORD_SIZE(InputSourceRecord, 292);
VDK_RECORD_OFFSET(InputSourceRecord, device, 4);
VDK_RECORD_OFFSET(InputSourceRecord, hold_counters, 8);
VDK_RECORD_OFFSET(InputSourceRecord, pair_a, 84);
VDK_RECORD_OFFSET(InputSourceRecord, word_a, 92);
VDK_RECORD_OFFSET(InputSourceRecord, values, 108);
VDK_RECORD_OFFSET(InputSourceRecord, byte_setting, 128);
VDK_RECORD_OFFSET(InputSourceRecord, primary_controls, 132);
VDK_RECORD_OFFSET(InputSourceRecord, secondary_controls, 196);
VDK_RECORD_OFFSET(InputSourceRecord, settings, 260);

// One named control (28 bytes) of the control table.
struct ControlRecord {
  vdk::be_u32 binding_kind;  // 3: a binding of two parts
  vdk::be_u32 program;       // first ControlNode, 0: none
  vdk::be_u32 alternative_name;
  vdk::be_u32 name;
  vdk::be_s32 state;   // n > 0 down n frames, -1 the first frame up, < -1 up, 0 neither
  vdk::be_f32 value;   // analog value
  vdk::be_u8 enabled;  // 1: evaluated by the per-frame update
  vdk::Pad<3> unused_25;
};
VDK_RECORD_SIZE(ControlRecord, 28);
VDK_RECORD_OFFSET(ControlRecord, state, 16);
VDK_RECORD_OFFSET(ControlRecord, value, 20);
VDK_RECORD_OFFSET(ControlRecord, enabled, 24);

// One node of a control program (12 bytes), in prefix order: an operator node followed by its
// operands. A leaf operand is read by the operator that owns it.
struct ControlNode {
  vdk::be_u8 tag;
  vdk::be_u8 op;  // index into the image's ControlOpTable
  vdk::Pad<7> unused_2;
  vdk::be_u8 low;  // hold-count range of a leaf operand
  vdk::be_u8 high;
  vdk::Pad<1> unused_11;
};
VDK_RECORD_SIZE(ControlNode, 12);
VDK_RECORD_OFFSET(ControlNode, op, 1);
VDK_RECORD_OFFSET(ControlNode, low, 9);
VDK_RECORD_OFFSET(ControlNode, high, 10);

enum InputState : uint8_t {
  kInputNotSetUp = 0,
  kInputSetUp = 1,
  kInputPadsOpen = 2,  // only then does the per-frame update run the devices
};

// The input block (6880 bytes).
inline constexpr uint32_t kConsoleStateOffset = 5845;
inline constexpr uint32_t kConsoleStateSize = 1031;
struct InputBlock {
  vdk::be_u8 state;  // InputState
  vdk::Pad<3> unused_1;
  InputSourceRecord sources[kSourceCount];
  vdk::be_u8 key_hold_counters[kKeyCount];
  vdk::be_u8 current_source_kind;  // 1: keyboard, 2: pad
  vdk::be_u8 cleared_5809[9];
  vdk::Pad<2> unused_5818;
  vdk::be_u32 control_count;
  vdk::be_u32 controls;  // ControlRecord array
  vdk::be_u32 command_count;
  vdk::be_u32 commands;  // ConsoleCommand array (16 bytes each)
  vdk::be_s16 event_count;
  vdk::Pad<2> unused_5838;
  vdk::be_u32 events;  // the input event list
  vdk::be_u8 controls_active;
  vdk::be_u8 console[kConsoleStateSize];  // the text console's state
  vdk::be_u32 key_table;
};
VDK_RECORD_SIZE(InputBlock, 6880);
VDK_RECORD_OFFSET(InputBlock, sources, 4);
VDK_RECORD_OFFSET(InputBlock, key_hold_counters, 5552);
VDK_RECORD_OFFSET(InputBlock, current_source_kind, 5808);
VDK_RECORD_OFFSET(InputBlock, control_count, 5820);
VDK_RECORD_OFFSET(InputBlock, commands, 5832);
VDK_RECORD_OFFSET(InputBlock, event_count, 5836);
VDK_RECORD_OFFSET(InputBlock, events, 5840);
VDK_RECORD_OFFSET(InputBlock, controls_active, 5844);
VDK_RECORD_OFFSET(InputBlock, console, kConsoleStateOffset);
VDK_RECORD_OFFSET(InputBlock, key_table, 6876);

// ---- Where they live ----------------------------------------------------------------------------

inline constexpr vdk::GuestPtr<InputBlock> kInputBlock{0x82C8C7A0};
// The input module's error module number.
inline constexpr vdk::GuestPtr<vdk::be_u8> kInputModule{0x8283DD84};
// Bit k: pad k needs attention (the pad reader reads it as its connected-pad mask).
inline constexpr vdk::GuestPtr<vdk::be_u32> kConnectedPadMask{0x82B3C6E0};
// Cleared at the start of every read, counts the pads read.
inline constexpr vdk::GuestPtr<vdk::be_u32> kPadsReadCount{0x82B3C6E8};
// The pad assignment mask: non-zero while one pad is assigned to the player.
inline constexpr vdk::GuestPtr<vdk::be_u8> kPadAssignmentMask{0x82B3C6F0};
// The pad word scripts read back (their system command 8890).
inline constexpr vdk::GuestPtr<vdk::be_u32> kScriptPadWord{0x82B3C6EC};

// Placed by this port past the console's parse results (see the file comment).
inline constexpr vdk::GuestPtr<PadReaderGlobals> kPadReader{placed::kPadReader.first};
inline constexpr vdk::GuestPtr<PadTable> kPadTable{placed::kPadTable.first};
static_assert(sizeof(PadReaderGlobals) <= placed::kPadReader.size);
static_assert(sizeof(PadTable) <= placed::kPadTable.size);
// 20 tables of 1504 bytes, one per device.
inline constexpr vdk::GuestPtr<DeviceTable> kDeviceTable{0x82C60840};

}  // namespace tavo::script::input
