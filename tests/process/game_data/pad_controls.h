// The pad control of the end-to-end runs: the console image's control table holds one control
// whose program is the pad button binding of pad slot 0's A, and each level script binds it to
// pad slot 0's control pair 0 (the pair its "control just pressed" test of player 0, control 0
// reads) with the pad slot table procedure before it tests the pair.
#pragma once

#include <cstdint>
#include <vector>

namespace tavo::test::game_data {

// The control table and its one record (28 bytes), the record's program (three 12-byte nodes)
// and its name, in a stretch of the image's read-only data no known datum lies in.
inline constexpr uint32_t kControlTableAddress = 0x82070000;
inline constexpr uint32_t kControlCount = 1;
inline constexpr uint32_t kPadAControl = kControlTableAddress;
inline constexpr uint32_t kPadAProgram = kControlTableAddress + 0x20;
inline constexpr uint32_t kPadAName = kControlTableAddress + 0x50;
inline constexpr char kPadANameText[] = "pad_a";
inline constexpr uint32_t kControlTableBytes = 0x60;

// The record: a binding of two operands (kind 3), state -2 (reset: the first frame down makes it
// 1), evaluated every frame (enabled 1).
inline constexpr uint32_t kPadAKind = 3;
inline constexpr int32_t kPadAResetState = -2;
// The program: the pad button binding (tag 0xF0, operator 0x1A: the pad hold test), pad slot 0,
// control code 12 (the first button mask, the pad's A) held for 0 to 255 frames (any).
inline constexpr uint16_t kPadABindingTag = 0xF01A;
inline constexpr uint16_t kPadASlot = 0;
inline constexpr uint16_t kPadACode = 12;
inline constexpr uint8_t kPadAHoldLow = 0;
inline constexpr uint8_t kPadAHoldHigh = 255;

// The pad slot table procedure (slot, entry, primary, secondary) at a procedure number of the
// image's own (its handler serves any number).
inline constexpr uint32_t kScriptProcSetPadSlotTableEntry = 878;
inline constexpr uint32_t kSetPadSlotTableEntryHandler = 0x8223D948;

// The kControlTableBytes bytes from kControlTableAddress: the record, the program, the name.
std::vector<uint8_t> PadControlTableBytes();

}  // namespace tavo::test::game_data
