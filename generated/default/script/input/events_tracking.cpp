// The per-frame event update: hold counters of every scanned key and pad control code, at most
// one new press recorded as the newest event, and the ageing of every event in the list.
//
// Codes from the image's scan tables index the key arrays and the counters only when they fit
// them: a key code of 256 or more, or a pad code past the counters, is scanned without a counter.
// A source without a device (no keyboard, a slot whose device went) presses nothing and
// releases what it held.
#include <optional>

#include "script/input/controls_internal.h"
#include "script/input/events_api.h"
#include "script/input/input_api.h"

namespace tavo::script::input {

namespace {

constexpr uint8_t kMaxHold = 255;

struct NewPress {
  uint8_t source;
  uint16_t code;
};

// 0 on a change between down and up, then one more frame in the current state (at most 255).
void CountHold(vdk::be_u8& counter, bool changed) {
  uint8_t frames = changed ? 0 : uint8_t{counter};
  if (frames != kMaxHold) ++frames;
  counter = frames;
}

void CountHeldFrame(InputEvent& event) {
  if (event.hold != kMaxHold) event.hold = static_cast<uint8_t>(event.hold + 1);
}

uint8_t SourceOfSlot(uint32_t slot) {
  return static_cast<uint8_t>(slot + kFirstPadSlotSource);
}

// The last key of the scan table newly pressed this frame; every scanned key's counter counted.
std::optional<NewPress> ScanKeys(InputBlock& block) {
  std::optional<NewPress> pending;
  const KeyboardState* keyboard = Keyboard();
  if (keyboard == nullptr) return pending;
  for (uint32_t i = 0; i < kMaxScanEntries; ++i) {
    const uint16_t key = kKeyScanTable[i].code;
    if (key == kTableEnd) break;
    if (!IsKeyCode(key)) continue;
    const KeyBytes bytes = ReadKey(*keyboard, key);
    if (bytes.down && !bytes.was_down) {
      const uint16_t code =
          block.current_source_kind != 1 ? TranslateKeyCode(static_cast<int16_t>(key)) : key;
      pending = NewPress{kKeyboardSource, code};
    }
    CountHold(block.key_hold_counters[key], bytes.down != bytes.was_down);
  }
  return pending;
}

// The slot's new press, if any: the last new direction of codes 0..3, else the first button of
// the mask table newly down (the scan stops there). Counters of the slot (row `slot` of the
// counters) counted up to that point.
std::optional<NewPress> ScanPadSlot(InputBlock& block, uint32_t slot, uint32_t device) {
  std::optional<NewPress> pending;
  vdk::be_u8* counters = block.sources[slot].hold_counters;
  const uint16_t before = PastDirections(device);
  const uint16_t now = StateOf(device).directions;
  const auto pressed = static_cast<uint16_t>(now & ~before);
  const auto released = static_cast<uint16_t>(before & ~now);
  for (uint32_t code = 0; code < kDirectionCodes; ++code) {
    const uint16_t bit = DirectionBitOf(code);
    if ((pressed & bit) != 0) pending = NewPress{SourceOfSlot(slot), static_cast<uint16_t>(code)};
    CountHold(counters[code], ((pressed | released) & bit) != 0);
  }
  if (pending) return pending;
  const uint32_t buttons = StateOf(device).buttons;
  const uint32_t past = PastButtons(device);
  for (uint32_t k = 0; k < kButtonMaskCount; ++k) {
    const uint32_t mask = kButtonMaskTable[k];
    const uint16_t code = kButtonCodeList[k].code;
    const bool down = IsMaskDown(buttons, mask);
    const bool was_down = IsMaskDown(past, mask);
    if (code < kPadControlCodes) CountHold(counters[code], down != was_down);
    if (down && !was_down) return NewPress{SourceOfSlot(slot), code};
  }
  return pending;
}

std::optional<NewPress> ScanPads(InputBlock& block) {
  for (uint32_t slot = 0; slot < kPadSlotCount; ++slot) {
    const InputSourceRecord& source = block.sources[SourceOfSlot(slot)];
    if (source.kind != kSourceActive || source.device == 0) continue;
    if (vdk::guest::At<InputDevice>(source.device).kind != kPadDevice) continue;
    if (std::optional<NewPress> pending = ScanPadSlot(block, slot, source.device)) return pending;
  }
  return std::nullopt;
}

// The newest event pushes the others down one; the oldest is dropped.
void Record(vdk::GuestPtr<InputEvent> events, int32_t count, const NewPress& press) {
  for (int32_t i = count - 1; i >= 1; --i)
    events[i] = events[i - 1];
  events[0].state = kEventHeld;
  events[0].source = press.source;
  events[0].hold = 0;
  events[0].code = press.code;
}

// Whether the control code is still down on the pad source's device (a source without a device
// holds nothing).
bool IsPadCodeDown(const InputBlock& block, uint8_t source, uint16_t code) {
  const uint32_t device = block.sources[source].device;
  if (device == 0) return false;
  const DeviceState& state = StateOf(device);
  if (code < kDirectionCodes) return (state.directions & DirectionBitOf(code)) != 0;
  if (code >= kFirstButtonCode && code <= kLastAgedButtonCode) {
    return IsMaskDown(state.buttons, kButtonMaskTable[code - kFirstButtonCode]);
  }
  return false;
}

bool IsKeyDown(uint16_t key) {
  const KeyboardState* keyboard = Keyboard();
  return keyboard != nullptr && IsKeyCode(key) && ReadKey(*keyboard, key).down;
}

void Age(const InputBlock& block, InputEvent& event) {
  const uint8_t source = event.source;
  const uint8_t state = event.state;
  const bool pad = IsPadEventSource(source);
  if (state == kEventHeld && (source == kKeyboardSource || pad)) {
    const bool down = pad ? IsPadCodeDown(block, source, event.code) : IsKeyDown(event.code);
    if (down) {
      CountHeldFrame(event);
    } else {
      event.state = kEventJustReleased;
    }
    return;
  }
  if (state == kEventHeld) {
    event.state = kEventJustReleased;
  } else if (state == kEventJustReleased) {
    event.state = kEventReleasedEarlier;
  }
}

}  // namespace

void UpdateInputEvents() {
  vdk::guest::Enter<"UpdateInputEvents">();
  InputBlock& block = *kInputBlock;
  std::optional<NewPress> pending = ScanKeys(block);
  if (!pending && block.state == kInputPadsOpen) pending = ScanPads(block);
  const int32_t count = block.event_count;
  if (block.events == 0 || count <= 0) return;
  const vdk::GuestPtr<InputEvent> events(block.events);
  if (pending) Record(events, count, *pending);
  for (int32_t i = 0; i < count; ++i)
    Age(block, events[i]);
}

}  // namespace tavo::script::input
