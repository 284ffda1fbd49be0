// Forwarders of the service's objects and the named value table's deleting destructor.
//
// - ForwardMemberQuery: a registry user's query answered by its held object (the member object),
//   whose query operation fills a FrameworkResult slot.
// - ForwardWithCallTag: a TaggedForwarderRecord passes a call on to its inner object after taking
//   the call's 64-bit tag.
// - ForwardToTaskStep: a timed task's armed step run on the task's behalf.
// - InitInstanceEntry: the calling thread's entry of a per-instance variable, set up on first use.
// - DeleteServiceRecord: the deleting destructor of a NamedValueTableRecord.
//
// Every object handed in may be hostile: an object, member or class that is not there answers
// the documented failure and calls nothing. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

// The held object's slot that answers the member query: (result slot, member) -> nothing. Slots
// 0 to 3 are the counted object's own (destructor, references).
inline constexpr uint32_t kMemberQuerySlot = 4;
// The inner object's slot that takes a tagged call (see InnerTaggedCall).
inline constexpr uint32_t kInnerTaggedCallSlot = 1;

// The result slot (a FrameworkResult) filled by the query of the object's held object (a
// ProtocolRegistryUserRecord's `held`): the held object's kMemberQuerySlot with (result, member).
// An object of 0, one without a held object, or a held object whose class has no such slot: the
// slot gets the unset failure {0x80010001}. Returns `result` (0 does nothing and returns 0).
uint32_t ForwardMemberQuery(uint32_t result, uint32_t object);

// The call's 64-bit tag copied into the forwarder's tag, then InnerTaggedCall on the inner object
// with (call, a2, a3, a4, address of the forwarder's field, a5, a6, a7); its answer. A forwarder
// or call of 0 changes nothing and answers 0.
uint32_t ForwardWithCallTag(uint32_t object, uint32_t call, uint32_t a2, uint32_t a3, uint32_t a4,
                            uint32_t a5, uint32_t a6, uint32_t a7);
// The inner object's kInnerTaggedCallSlot with (inner, call, a2, a3, a4, field, a5, a6, a7): 1
// when the inner object sent the call. An inner object of 0 or one whose class has no such slot
// answers 0 (nothing sent).
uint32_t InnerTaggedCall(uint32_t inner, uint32_t call, uint32_t a2, uint32_t a3, uint32_t a4,
                         uint32_t field, uint32_t a5, uint32_t a6, uint32_t a7);

// TaskStepTarget with the same argument.
void ForwardToTaskStep(uint32_t task);
// The step the timed task has armed (its callback record's first word, the step's entry) called
// with the task; no step armed: the task is finished (a task with nothing left to run would
// otherwise stay scheduled). A task of 0 does nothing.
void TaskStepTarget(uint32_t task);

// The calling thread's instance's entry of the 32-bit per-instance variable `variable`
// (GetPerInstanceEntry: the inline value for instance 0, which is every thread's while the
// multi-instance switch is clear; else the instance's element), set up on its first use
// (protocol_types/instances/instance_entry_setup.h). Its address; 0 for a variable of 0 or an instance
// past an array that is already there (nothing reported).
uint32_t InitInstanceEntry(uint32_t variable);

// ServiceRecordTeardown, then with bit 0 of `flags` the block goes back. Returns the record.
uint32_t DeleteServiceRecord(uint32_t record, uint32_t flags);
// The named value table's teardown: every name, value list and node of its map given back (the
// head too), the usable flag cleared. A record of 0 does nothing.
void ServiceRecordTeardown(uint32_t record);

}  // namespace tavo::online::remote_calls
