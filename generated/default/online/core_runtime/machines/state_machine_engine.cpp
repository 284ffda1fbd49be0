// The state machine engine: start, containment and the replay of recorded transitions.
#include "online/core_runtime/machines/state_machine_engine.h"

#include <vdk/guest/guest.h>

#include "online/foundation/machines/machines_records.h"
#include "online/foundation/machines/state_machine.h"

namespace tavo::online::core_runtime {
namespace {

using foundation::kSignalEmpty;
using foundation::kSignalEntry;
using foundation::kSignalInit;
using foundation::StateMachineRecord;
using foundation::TransitionRecord;
using foundation::TriggerState;
using vdk::guest::At;

}  // namespace

// Brings a machine to its starting state, tests containment, and performs recorded transitions by
// sending reserved signals to state handlers. StateMachineInit must come before StateMachineStart,
// which takes its first handler from source_state. The record's current_state carries the result
// between steps: the start loop reads it again after a handler has moved it, and a replay writes
// it last.
void StateMachineInit(uint32_t machine, uint32_t initial) {
  vdk::guest::Enter<"StateMachineInit">();
  StateMachineRecord& record = At<StateMachineRecord>(machine);
  record.table = foundation::StateMachineTable();
  record.current_state = foundation::StateMachineTopStateAddress();
  record.source_state = initial;
}

void StateMachineStart(uint32_t machine) {
  vdk::guest::Enter<"StateMachineStart">();
  StateMachineRecord& record = At<StateMachineRecord>(machine);
  TriggerState(machine, record.source_state, kSignalEmpty);
  uint32_t s = record.current_state;
  TriggerState(machine, s, kSignalEntry);
  // A zero answer means the handler took an initial transition, so current_state now names a
  // deeper state that must be entered in turn. A nonzero answer ends the descent.
  while (TriggerState(machine, s, kSignalInit) == 0) {
    s = record.current_state;
    TriggerState(machine, s, kSignalEntry);
  }
}

uint32_t StateMachineIsIn(uint32_t machine, uint32_t state) {
  vdk::guest::Enter<"StateMachineIsIn">();
  // The empty signal makes a handler return its enclosing state, so the walk goes outwards until
  // it meets 0.
  for (uint32_t s = At<StateMachineRecord>(machine).current_state; s != 0;
       s = TriggerState(machine, s, kSignalEmpty)) {
    if (s == state) return 1;
  }
  return 0;
}

void StateMachineTransitionRecorded(uint32_t machine, uint32_t record, uint32_t target) {
  vdk::guest::Enter<"StateMachineTransitionRecorded">();
  foundation::StateMachineExitToSource(machine);
  const TransitionRecord& recorded = At<TransitionRecord>(record);
  if (recorded.actions == 0) {
    foundation::RecordTransition(machine, record, target);
    return;
  }
  // One call per recorded action, then the state the record ends in. A filled record holds at
  // most seven calls; the chain is never read past its eight slots.
  uint32_t actions = recorded.actions >> 1;
  uint32_t k = 0;
  // The lowest two bits are the signal for the next chain entry. With actions 0x1D, the shift
  // leaves 14: chain[0] gets signal 2, chain[1] gets signal 3, and chain[2] becomes the current
  // state.
  while (actions != 0 && k < foundation::kMaxRecordedCalls) {
    TriggerState(machine, recorded.chain[k], static_cast<uint16_t>(actions & 3));
    ++k;
    actions = (actions >> 2) & 0x3FFF;
  }
  At<StateMachineRecord>(machine).current_state = recorded.chain[k];
}

}  // namespace tavo::online::core_runtime
