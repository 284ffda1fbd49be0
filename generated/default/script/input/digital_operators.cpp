// The operators that test one key or one pad control: newly pressed, newly released, or down
// (or up) with its hold counter in a range. Every operand is read before any test, so the cursor
// ends after the operands whatever the result; a key outside 0..255, a slot outside 0..16 or a
// slot that is not active gives 0.
#include "script/input/controls_api.h"
#include "script/input/controls_internal.h"
#include "script/input/events_api.h"

namespace tavo::script::input {

namespace {

enum class Test { kJustPressed, kJustReleased, kHeldFor, kUpFor };

// ---- Keys ---------------------------------------------------------------------------------------

uint32_t TestKey(uint32_t node, Test test) {
  StartOperands(node);
  const uint32_t leaf = NextLeaf();
  const int32_t key = static_cast<int16_t>(Leaf(leaf).value);
  const KeyboardState* keyboard = Keyboard();
  if (keyboard == nullptr || !IsKeyCode(key)) return 0;
  const KeyBytes bytes = ReadKey(*keyboard, key);
  const uint8_t counter = kInputBlock->key_hold_counters[static_cast<uint32_t>(key)];
  switch (test) {
    case Test::kJustPressed:
      return bytes.down && !bytes.was_down;
    case Test::kJustReleased:
      return !bytes.down && bytes.was_down;
    case Test::kHeldFor:
      return bytes.down && InRange(counter, Leaf(leaf));
    case Test::kUpFor:
      return !bytes.down && InRange(counter, Leaf(leaf));
  }
  return 0;
}

// ---- Pad controls -------------------------------------------------------------------------------

// Codes 0..3 are direction bits; the button codes are 12..43 for the pad operators and 44..75 for
// the mask operators, both over the first 32 button masks.
constexpr uint32_t kFirstMaskCode = kFirstButtonCode + kTestedButtonMasks;

struct PadControl {
  enum Kind { kNone, kDirection, kButton } kind;
  uint32_t bits;  // the direction bit or the button mask
};

PadControl ControlOf(uint32_t code, bool mask_operator) {
  const uint32_t first = mask_operator ? kFirstMaskCode : kFirstButtonCode;
  if (!mask_operator && code < kDirectionCodes)
    return {PadControl::kDirection, DirectionBitOf(code)};
  if (code - first < kTestedButtonMasks)
    return {PadControl::kButton, kButtonMaskTable[code - first]};
  return {PadControl::kNone, 0};
}

bool IsDown(uint32_t device, const PadControl& control) {
  const DeviceState& state = StateOf(device);
  if (control.kind == PadControl::kDirection) return (state.directions & control.bits) != 0;
  return IsMaskDown(state.buttons, control.bits);
}

bool WasDown(uint32_t device, const PadControl& control) {
  if (control.kind == PadControl::kDirection) return (PastDirections(device) & control.bits) != 0;
  return IsMaskDown(PastButtons(device), control.bits);
}

uint32_t TestPad(uint32_t node, Test test, bool mask_operator) {
  StartOperands(node);
  const int32_t slot = static_cast<int16_t>(Leaf(NextLeaf()).value);
  const uint32_t leaf = NextLeaf();
  const uint32_t code = Leaf(leaf).value;
  const uint32_t device = ActivePadSlotDevice(slot);
  if (device == 0) return 0;
  const PadControl control = ControlOf(code, mask_operator);
  if (control.kind == PadControl::kNone) return 0;
  switch (test) {
    // The history is read only when the test of the current state has passed.
    case Test::kJustPressed:
      return IsDown(device, control) && !WasDown(device, control);
    case Test::kJustReleased:
      return !IsDown(device, control) && WasDown(device, control);
    case Test::kHeldFor:
      return IsDown(device, control) && InRange(PadHoldCounter(slot, code), Leaf(leaf));
    case Test::kUpFor:
      return !IsDown(device, control) && InRange(PadHoldCounter(slot, code), Leaf(leaf));
  }
  return 0;
}

}  // namespace

uint32_t OpKeyJustPressed(uint32_t node) {
  vdk::guest::Enter<"OpKeyJustPressed">();
  return TestKey(node, Test::kJustPressed);
}

uint32_t OpKeyJustReleased(uint32_t node) {
  vdk::guest::Enter<"OpKeyJustReleased">();
  return TestKey(node, Test::kJustReleased);
}

uint32_t OpKeyHeldFor(uint32_t node) {
  vdk::guest::Enter<"OpKeyHeldFor">();
  return TestKey(node, Test::kHeldFor);
}

uint32_t OpKeyUpFor(uint32_t node) {
  vdk::guest::Enter<"OpKeyUpFor">();
  return TestKey(node, Test::kUpFor);
}

uint32_t OpPadJustPressed(uint32_t node) {
  vdk::guest::Enter<"OpPadJustPressed">();
  return TestPad(node, Test::kJustPressed, false);
}

uint32_t OpPadJustReleased(uint32_t node) {
  vdk::guest::Enter<"OpPadJustReleased">();
  return TestPad(node, Test::kJustReleased, false);
}

uint32_t OpPadHeldFor(uint32_t node) {
  vdk::guest::Enter<"OpPadHeldFor">();
  return TestPad(node, Test::kHeldFor, false);
}

uint32_t OpPadUpFor(uint32_t node) {
  vdk::guest::Enter<"OpPadUpFor">();
  return TestPad(node, Test::kUpFor, false);
}

uint32_t OpPadMaskJustPressed(uint32_t node) {
  vdk::guest::Enter<"OpPadMaskJustPressed">();
  return TestPad(node, Test::kJustPressed, true);
}

uint32_t OpPadMaskJustReleased(uint32_t node) {
  vdk::guest::Enter<"OpPadMaskJustReleased">();
  return TestPad(node, Test::kJustReleased, true);
}

uint32_t OpPadMaskHeldFor(uint32_t node) {
  vdk::guest::Enter<"OpPadMaskHeldFor">();
  return TestPad(node, Test::kHeldFor, true);
}

uint32_t OpPadMaskUpFor(uint32_t node) {
  vdk::guest::Enter<"OpPadMaskUpFor">();
  return TestPad(node, Test::kUpFor, true);
}

}  // namespace tavo::script::input
