// The hierarchical state machine engine: construction, start, the containment test and the
// recorded transition, which replays its record once filled. The records, the events, dispatch
// and the transitions themselves are the foundation's (foundation/machines/state_machine.h).
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// The machine's table, the top state as its current state, `initial` (the initial pseudo-state)
// as its source state.
void StateMachineInit(uint32_t machine, uint32_t initial);

// Runs the initial pseudo-state (which makes the top-level initial transition), then enters the
// current state and follows initial transitions down to the first state that takes none.
void StateMachineStart(uint32_t machine);

// 1 when `state` is the current state or encloses it, else 0.
uint32_t StateMachineIsIn(uint32_t machine, uint32_t state);

// The transition from the source state to `target`: the states up to the source are left, then
// the TransitionRecord at `record` is replayed when it is filled, else the transition is found,
// performed and recorded.
void StateMachineTransitionRecorded(uint32_t machine, uint32_t record, uint32_t target);

}  // namespace tavo::online::core_runtime
