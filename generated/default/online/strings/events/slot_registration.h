// The registered object's side of a slot event table (core_runtime/instances/slot_event_table.h,
// the framework's event object): a registration's first word is its table, its own address its
// key. One thread signals the registration's event, the registration's thread polls it. A
// registration its table does not hold acts on slot 0's event.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// Sets the event of the registration's slot; the platform's result is not returned.
void SlotSignal(uint32_t registration);
// True (1) when the event of the registration's slot is signalled now; does not wait. Slot
// events reset themselves, so a poll that answers 1 also clears the event.
uint32_t SlotPoll(uint32_t registration);
inline constexpr auto EventRegistrationSignal = &SlotSignal;
inline constexpr auto EventRegistrationPoll = &SlotPoll;

// Registers on the table: under its lock, a new 16-byte registration (category 3) {table,
// context_a, context_b, 0} goes to the first free slot, the table's registration counter grows by
// one and the slot's event is reset. The registration; 0 with nothing changed when the table has
// no free slot or no key array; 0 (the slot left free, the counter and reset done) when no block
// can be had.
uint32_t EventObjectRegister(uint32_t table, uint32_t context_a, uint32_t context_b);
// Resets the event of the registration's slot.
void EventRegistrationReset(uint32_t registration);
// The event handle of the registration's slot (0 when the table has no events).
uint32_t EventRegistrationHandle(uint32_t registration);

// The word of an owner object that holds its registration: the first after its class identity.
inline constexpr uint32_t kOwnerRegistrationOffset = 4;
// SlotSignal on the registration `owner` keeps at kOwnerRegistrationOffset.
void SlotSignalMember(uint32_t owner);

}  // namespace tavo::online::strings
