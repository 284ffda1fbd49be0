// The registered object's side of a slot event table (core_runtime/instances/slot_event_table.h): a
// registration's first word is its table, its own address its key. One thread signals the
// registration's event, the registration's thread polls it. A registration its table does not
// hold acts on slot 0's event.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// Sets the event of the registration's slot; the platform's result is not returned.
void SlotSignal(uint32_t registration);
// True (1) when the event of the registration's slot is signalled now; does not wait. Slot
// events reset themselves, so a poll that answers 1 also clears the event.
uint32_t SlotPoll(uint32_t registration);

// The word of an owner object that holds its registration: the first after its class identity.
inline constexpr uint32_t kOwnerRegistrationOffset = 4;
// SlotSignal on the registration `owner` keeps at kOwnerRegistrationOffset.
void SlotSignalMember(uint32_t owner);

}  // namespace tavo::online::strings
