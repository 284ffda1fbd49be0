// Hierarchical state machines: events, dispatch and transitions (records in
// machines_records.h). A state is a handler at a guest code address; states nest
// through the enclosing state each handler names. A transition exits the states up to the least
// common ancestor of source and target, enters the states down to the target and follows the
// target's initial transitions down to a leaf. RecordTransition performs a transition once and
// records its handler calls, so that later runs replay them (core_runtime/machines/state_machine_engine.h).
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// --- Events ---------------------------------------------------------------------------------

// The method tables of the event classes and of the machine base.
uint32_t EventTable();
uint32_t SignalEventTable();
uint32_t ValueEventTable();
uint32_t StateMachineTable();

// The base event: table and re-dispatch byte 0; the copy takes the other's byte.
void EventInit(uint32_t event);
void EventCopyInit(uint32_t event, uint32_t other);
void EventClearByte(uint32_t event);
uint8_t EventGetByte(uint32_t event);
// The destructor body of every event class: the base table back.
void EventDestroy(uint32_t event);
// Slot 0 of the event classes: EventDestroy, then FrameworkDelete when bit 0 of flags is set.
uint32_t EventDeletingDestructor(uint32_t event, uint32_t flags);

void SignalEventInit(uint32_t event, uint16_t signal);
uint16_t SignalEventGetSignal(uint32_t event);

// The value event: bytes 0, the first word 0, the second word = `value`; the copy takes all four.
void ValueEventInit(uint32_t event, uint32_t value);
void ValueEventCopyInit(uint32_t event, uint32_t other);

// Slot 0 of the machine base: its table back, then FrameworkDelete when bit 0 of flags is set.
uint32_t StateMachineDeletingDestructor(uint32_t machine, uint32_t flags);

// --- Dispatch and transitions ---------------------------------------------------------------

// The top state's handler (the guest address of kStateMachineTopStateEntry): 0 for every event.
uint32_t StateMachineTopState(uint32_t machine, uint32_t event);
uint32_t StateMachineTopStateAddress();

// Calls `handler` with a temporary signal event on the guest stack; returns its answer.
uint32_t TriggerState(uint32_t machine, uint32_t handler, uint16_t signal);

// Offers the event to the current state and then to its enclosing states until one handles it,
// keeping the machine's source state on the handler that runs; again while a handler has set the
// event's re-dispatch byte.
void DispatchEvent(uint32_t machine, uint32_t event);

// Leaves the states from the current one up to the source state (each exit action, or the
// enclosing state when the exit action is handled). The first step of every transition.
void StateMachineExitToSource(uint32_t machine);

// The transition from the source state to `target`, with its first step (the engine's one-off
// transition).
void TransitionTo(uint32_t machine, uint32_t target);

// The same transition without its first step, recording its handled calls into the
// TransitionRecord at `record`. A transition of more than seven handled calls is performed but
// leaves the record unfilled (it is searched again next time). Also known as
// StateMachineRecordTransition.
void RecordTransition(uint32_t machine, uint32_t record, uint32_t target);

}  // namespace tavo::online::foundation
