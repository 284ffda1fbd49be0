// What the controls' files share: views of records at an address, the operand cursor, and the
// bounded look-ups of sources, keys and pad controls that the operators, the bindings and the
// per-frame update use. Every index that comes from program data or a caller is checked here,
// so that no operand reads past the source records, the key arrays or the counters.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/input/controls_records.h"
#include "script/input/input_records.h"

namespace tavo::script::input {

inline ControlRecord& Record(uint32_t address) {
  return vdk::guest::At<ControlRecord>(address);
}
inline ControlNode& Node(uint32_t address) {
  return vdk::guest::At<ControlNode>(address);
}
inline ControlLeaf& Leaf(uint32_t address) {
  return vdk::guest::At<ControlLeaf>(address);
}
inline uint32_t LeafWord(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

// ---- The operand cursor (control_programs.cpp) --------------------------------------------------

// Points the cursor at the node's first operand and returns that address.
uint32_t StartOperands(uint32_t node);
// The leaf at the cursor; the cursor moves on to the next operand.
uint32_t NextLeaf();
// Evaluates the sub-expression at the cursor, which ends after it.
uint32_t EvaluateOperand();

// ---- Sources ------------------------------------------------------------------------------------

inline InputSourceRecord& Source(uint32_t index) {
  return kInputBlock->sources[index];
}
inline bool IsPadSlot(int32_t slot) {
  return slot >= 0 && slot < static_cast<int32_t>(kPadSlotCount);
}
// Pad slot s's source record (s + 2); the slot must be one (IsPadSlot).
inline InputSourceRecord& PadSlotSource(int32_t slot) {
  return Source(static_cast<uint32_t>(slot) + kFirstPadSlotSource);
}
// The device of an active pad slot, 0 when the slot is not one, not active or has no device.
uint32_t ActivePadSlotDevice(int32_t slot);
// Pad slot s's hold counter of a control code (row s of the counters, in source record s).
inline uint8_t PadHoldCounter(int32_t slot, uint32_t code) {
  return Source(static_cast<uint32_t>(slot)).hold_counters[code];
}

// ---- Keys ---------------------------------------------------------------------------------------

inline bool IsKeyCode(int32_t key) {
  return key >= 0 && key < static_cast<int32_t>(kKeyCount);
}
// The keyboard's state (source 1's device), or null when no keyboard device is attached.
KeyboardState* Keyboard();
// A key's byte in the current and in the previous array (the key must be one: IsKeyCode).
struct KeyBytes {
  bool down;
  bool was_down;
};
KeyBytes ReadKey(const KeyboardState& keyboard, int32_t key);
// Down now and up before; false without a keyboard.
bool IsKeyNewlyPressed(int32_t key);

// ---- Pad controls -------------------------------------------------------------------------------

inline DeviceState& StateOf(uint32_t device) {
  return vdk::guest::At<DeviceState>(vdk::guest::At<InputDevice>(device).state);
}
inline bool IsMaskDown(uint32_t buttons, uint32_t mask) {
  return (buttons & mask) == mask;
}
// The direction bit of codes 0..3; 0 for any other code.
uint16_t DirectionBitOf(uint32_t code);
// The device's button mask and direction bits one update back (through the history readers).
uint32_t PastButtons(uint32_t device);
uint16_t PastDirections(uint32_t device);
// The mask is down now and was not one update back (the history read only when down now).
bool IsButtonNewlyPressed(uint32_t device, uint32_t mask);

// The low <= counter <= high test of the range operators (unsigned bytes).
inline bool InRange(uint8_t counter, const ControlLeaf& range) {
  return range.low <= counter && counter <= range.high;
}

}  // namespace tavo::script::input
