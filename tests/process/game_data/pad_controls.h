// The pad controls of the end-to-end runs: the console image's control table holds controls whose
// programs are pad button bindings of pad slot 0. Each level script binds one of them (the pad's
// A; the title level's the pad's Start) to pad slot 0's control pair 0 (the pair its "control
// just pressed" test of player 0, control 0 reads) with the pad slot table procedure before it
// tests the pair; the front end's menu input reads its controls by record number.
#pragma once

#include <cstdint>
#include <iterator>
#include <vector>

namespace tavo::test::game_data {

// The control table: 58 records of 28 bytes from its address. Record 0 is the pad's A (the
// levels' control), record 1 the pad's Start (the title level's control), record 2 the pad's X
// (the third level's change into the next level), records 42 to 57 the front end's menu
// controls (the menu input reads them by number); the records between hold nothing and are not
// evaluated. After the records: each bound record's program (three 12-byte nodes, 48 bytes kept)
// and name (16 bytes kept), in record order. The table lies in a stretch of the image's
// read-only data no known datum lies in.
inline constexpr uint32_t kControlTableAddress = 0x82070000;
inline constexpr uint32_t kControlCount = 58;
inline constexpr uint32_t kControlRecordBytes = 28;
inline constexpr uint32_t kControlProgramsAt = 0x0680;  // from the table's address
inline constexpr uint32_t kControlProgramBytes = 48;
inline constexpr uint32_t kControlNameBytes = 16;
inline constexpr uint32_t ControlRecordAddress(uint32_t control) {
  return kControlTableAddress + control * kControlRecordBytes;
}
inline constexpr uint32_t kPadAControl = ControlRecordAddress(0);
inline constexpr uint32_t kPadStartControl = ControlRecordAddress(1);
inline constexpr uint32_t kPadXControl = ControlRecordAddress(2);

// A bound record: a binding of two operands (kind 3), state -2 (reset: the first frame down
// makes it 1), evaluated every frame (enabled 1).
inline constexpr uint32_t kPadAKind = 3;
inline constexpr int32_t kPadAResetState = -2;
// Its program: the pad button binding (tag 0xF0, operator 0x1A: the pad hold test), pad slot 0,
// the button's control code held for 0 to 255 frames (any). Control code 12 + k is bit k of the
// pad device's buttons: the pad record's flags in their order (A, B, X, Y, Back, Start, the
// shoulders, the triggers, then the pad's up, down, left and right).
inline constexpr uint16_t kPadABindingTag = 0xF01A;
inline constexpr uint16_t kPadASlot = 0;
inline constexpr uint8_t kPadAHoldLow = 0;
inline constexpr uint8_t kPadAHoldHigh = 255;
inline constexpr uint16_t kPadACode = 12;
inline constexpr uint16_t kPadBCode = 13;
inline constexpr uint16_t kPadXCode = 14;
inline constexpr uint16_t kPadStartCode = 17;
inline constexpr uint16_t kPadUpCode = 22;
inline constexpr uint16_t kPadDownCode = 23;
inline constexpr uint16_t kPadLeftCode = 24;
inline constexpr uint16_t kPadRightCode = 25;

struct BoundControl {
  uint32_t control;  // record number
  uint16_t code;     // the pad button's control code
  const char* name;
};
// The bound records. The menu input's accept (43) is the pad's A, back (54) its B, up, down,
// left and right (44 to 47) the pad's directions; the menu's other controls (42, 48 to 53, 55 to
// 57: close, page turns, jump, find, filter, message) are left unbound, so nothing the run
// presses closes the front end or turns a page by accident.
inline constexpr BoundControl kBoundControls[] = {
    {0, kPadACode, "pad_a"},          {1, kPadStartCode, "pad_start"},
    {2, kPadXCode, "pad_x"},
    {43, kPadACode, "menu_accept"},   {44, kPadUpCode, "menu_up"},
    {45, kPadDownCode, "menu_down"},  {46, kPadLeftCode, "menu_left"},
    {47, kPadRightCode, "menu_right"}, {54, kPadBCode, "menu_back"},
};
inline constexpr uint32_t kControlTableBytes =
    kControlProgramsAt +
    static_cast<uint32_t>(std::size(kBoundControls)) * (kControlProgramBytes + kControlNameBytes);
static_assert(kControlCount * kControlRecordBytes <= kControlProgramsAt);

// The pad slot table procedure (slot, entry, primary, secondary) at a procedure number of the
// image's own (its handler serves any number).
inline constexpr uint32_t kScriptProcSetPadSlotTableEntry = 878;
inline constexpr uint32_t kSetPadSlotTableEntryHandler = 0x8223D948;

// The kControlTableBytes bytes from kControlTableAddress: the records, the programs, the names.
std::vector<uint8_t> PadControlTableBytes();

}  // namespace tavo::test::game_data
