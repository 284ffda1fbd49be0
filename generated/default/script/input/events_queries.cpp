// Queries on the input event list, and the sequence-step operators of the control programs: the
// i-th of them inside an all-of tests the i-th newest event. An index past the list's entries
// names no event: queries answer 0 and operators fail (the step still moves on).
#include "script/input/controls_internal.h"
#include "script/input/events_api.h"

namespace tavo::script::input {

namespace {

const InputEvent* EventAt(uint32_t index) {
  const InputBlock& block = *kInputBlock;
  const int32_t count = block.event_count;
  if (block.events == 0 || count <= 0 || index >= static_cast<uint32_t>(count)) return nullptr;
  return &vdk::GuestPtr<InputEvent>(block.events)[index];
}

uint8_t SourceAt(int32_t index) {
  if (index < 0) return 0;
  const InputEvent* event = EventAt(static_cast<uint32_t>(index));
  return event == nullptr ? 0 : uint8_t{event->source};
}

bool HasEvent(int32_t index) {
  return index >= 0 && EventAt(static_cast<uint32_t>(index)) != nullptr;
}

// The event at the sequence step, which moves on one whatever the test gives.
const InputEvent* TakeSequenceStep() {
  const uint32_t step = kControlEvaluation->sequence_step;
  kControlEvaluation->sequence_step = step + 1;
  return EventAt(step);
}

bool Matches(const InputEvent* event, uint32_t source, uint8_t state, const ControlLeaf& code) {
  return event != nullptr && event->source == source && event->state == state &&
         event->code == code.value && InRange(event->hold, code);
}

uint32_t SequenceKeyEvent(uint32_t node, uint8_t state) {
  StartOperands(node);
  const ControlLeaf& key = Leaf(NextLeaf());
  return Matches(TakeSequenceStep(), kKeyboardSource, state, key);
}

uint32_t SequencePadEvent(uint32_t node, uint8_t state) {
  StartOperands(node);
  const uint32_t slot = Leaf(NextLeaf()).value;
  const ControlLeaf& code = Leaf(NextLeaf());
  return Matches(TakeSequenceStep(), slot + kFirstPadSlotSource, state, code);
}

}  // namespace

int32_t GetInputEventCount() {
  vdk::guest::Enter<"GetInputEventCount">();
  return kInputBlock->event_count;
}

uint32_t IsEventSourceNone(int32_t index) {
  vdk::guest::Enter<"IsEventSourceNone">();
  return HasEvent(index) && SourceAt(index) == 0;
}

uint32_t IsKeyboardEvent(int32_t index) {
  vdk::guest::Enter<"IsKeyboardEvent">();
  return SourceAt(index) == kKeyboardSource;
}

uint32_t IsPadEvent(int32_t index) {
  vdk::guest::Enter<"IsPadEvent">();
  return IsPadEventSource(SourceAt(index));
}

uint32_t OpSeqKeyEvent(uint32_t node) {
  vdk::guest::Enter<"OpSeqKeyEvent">();
  return SequenceKeyEvent(node, kEventReleasedEarlier);
}

uint32_t OpSeqKeyEventJustReleased(uint32_t node) {
  vdk::guest::Enter<"OpSeqKeyEventJustReleased">();
  return SequenceKeyEvent(node, kEventJustReleased);
}

uint32_t OpSeqPadEvent(uint32_t node) {
  vdk::guest::Enter<"OpSeqPadEvent">();
  return SequencePadEvent(node, kEventReleasedEarlier);
}

uint32_t OpSeqPadEventJustReleased(uint32_t node) {
  vdk::guest::Enter<"OpSeqPadEventJustReleased">();
  return SequencePadEvent(node, kEventJustReleased);
}

}  // namespace tavo::script::input
