// Input event tracking: the hold counters of every scanned key and pad control code, and the
// input event list, the most recent new presses (newest first) with their source, code, hold
// count and whether they are still held. The per-frame update keeps both; the sequence-step
// operators of the control programs test the list.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "script/input/input_records.h"

namespace tavo::script::input {

// One entry of the input event list (6 bytes).
struct InputEvent {
  vdk::be_u8 state;   // EventState
  vdk::be_u8 source;  // 1 the keyboard, s + 2 pad slot s, 0 an empty entry
  vdk::be_u8 hold;    // frames held after the press, at most 255
  vdk::Pad<1> unused_3;
  vdk::be_u16 code;  // a key code (translated for a pad-kind keyboard) or a pad control code
};
VDK_RECORD_SIZE(InputEvent, 6);
VDK_RECORD_OFFSET(InputEvent, code, 4);

enum EventState : uint8_t {
  kEventReleasedEarlier = 0,
  kEventJustReleased = 1,  // the release was seen this frame
  kEventHeld = 2,
};

// The event sources the pad tests take: pad slots 0..15 (an event of slot 16 is scanned and
// recorded, but aged and queried as none of them).
inline bool IsPadEventSource(uint8_t source) {
  return source >= kFirstPadSlotSource && source < kFirstPadSlotSource + kPadSlotCount - 1;
}

// The pad control codes whose held state the ageing step can test: the four directions, and
// the button codes from kFirstButtonCode, each with the button mask table's entry code - 12.
inline constexpr uint32_t kDirectionCodes = 4;
inline constexpr uint32_t kFirstButtonCode = 12;
inline constexpr uint32_t kLastAgedButtonCode = 43;

// Scans the keyboard, then (with no new key press) the pad slots for this frame's new press,
// updating the hold counters; records the press as the newest event and ages every event.
void UpdateInputEvents();
int32_t GetInputEventCount();
// Entry i's source is none, the keyboard, or a pad slot (sources 2..17). An index outside the
// list answers 0.
uint32_t IsEventSourceNone(int32_t index);
uint32_t IsKeyboardEvent(int32_t index);
uint32_t IsPadEvent(int32_t index);

// The sequence-step operators (reached through the control operator table): each tests the
// event the sequence step names against its operands and moves the step on, whatever the result.
// The key ones read a key code with its hold range; the pad ones a slot, then a code with its
// hold range. 1 for an event released earlier (or, for the JustReleased forms, this frame) with
// that source and code and a hold count in range.
uint32_t OpSeqKeyEvent(uint32_t node);
uint32_t OpSeqKeyEventJustReleased(uint32_t node);
uint32_t OpSeqPadEvent(uint32_t node);
uint32_t OpSeqPadEventJustReleased(uint32_t node);

}  // namespace tavo::script::input
