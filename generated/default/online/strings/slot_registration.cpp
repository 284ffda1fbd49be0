// Signalling and polling a registration's slot event.
#include "online/strings/slot_registration.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/instances/instances_records.h"
#include "online/core_runtime/instances/slot_event_table.h"

namespace tavo::online::strings {

using vdk::guest::At;

// The table is read out of the registration itself, so that word must be set before the first
// signal. The registration's address goes along as the key.
void SlotSignal(uint32_t registration) {
  vdk::guest::Enter<"SlotSignal">();
  core_runtime::SlotTableSignal(At<core_runtime::SlotRegistration>(registration).table,
                                registration);
}

uint32_t SlotPoll(uint32_t registration) {
  vdk::guest::Enter<"SlotPoll">();
  // The poll can consume the event, so a caller must act on a 1.
  return core_runtime::SlotTablePoll(At<core_runtime::SlotRegistration>(registration).table,
                                     registration);
}

void SlotSignalMember(uint32_t owner) {
  vdk::guest::Enter<"SlotSignalMember">();
  // Follows the pointer stored in the owner; the registration is not embedded there.
  SlotSignal(At<vdk::be_u32>(owner + kOwnerRegistrationOffset));
}

}  // namespace tavo::online::strings
