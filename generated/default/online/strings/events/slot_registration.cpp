// Signalling and polling a registration's slot event.
#include "online/strings/events/slot_registration.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/instances_records.h"
#include "online/core_runtime/instances/slot_event_table.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/state.h"

namespace tavo::online::strings {

using vdk::guest::At;

// Works a slot event table from the registration's side. EventObjectRegister creates a
// registration that stores its table in the first word and enters the registration's address in
// the table's key array; the other functions read that word back and pass table and address on, so
// the table can find the slot whose event to set, poll, reset or return. A registration therefore
// has to be readable memory with its table word filled before any of them is called.
void SlotSignal(uint32_t registration) {
  vdk::guest::Enter<"SlotSignal">();
  core_runtime::SlotTableSignal(At<core_runtime::SlotRegistration>(registration).table,
                                registration);
}

uint32_t SlotPoll(uint32_t registration) {
  vdk::guest::Enter<"SlotPoll">();
  return core_runtime::SlotTablePoll(At<core_runtime::SlotRegistration>(registration).table,
                                     registration);
}

uint32_t EventObjectRegister(uint32_t table, uint32_t context_a, uint32_t context_b) {
  vdk::guest::Enter<"EventObjectRegister">();
  using core_runtime::SlotEventTable;
  // The table's lock is re-entrant: the slot search of the reset below takes it again.
  core_runtime::FrameworkScopedLock lock(table +
                                         static_cast<uint32_t>(offsetof(SlotEventTable, lock)));
  SlotEventTable& record = At<SlotEventTable>(table);
  const uint32_t keys = record.keys;
  if (keys == 0) return 0;
  // A zero key marks a free slot. With keys {a, b, 0, d} and slot_count 4 the search stops at slot
  // 2, whose key lies at keys + 8; a full table ends at 4, which the test below catches.
  uint32_t slot = 0;
  while (slot < record.slot_count && At<vdk::be_u32>(keys + 4 * slot) != 0) ++slot;
  if (slot >= record.slot_count) {
    VDK_LOG_WARN(foundation::OnlineLog(), "event object {:#x} has no free slot", table);
    return 0;
  }
  const uint32_t registration = core_runtime::FrameworkAllocate(
      sizeof(core_runtime::SlotRegistration), core_runtime::AllocationCategory::kObject);
  // A refused block leaves the slot free; the counter still grows and the free slot's event
  // (the one a null key finds) is reset, as for a made registration.
  if (registration != 0) {
    auto& fresh = At<core_runtime::SlotRegistration>(registration);
    fresh.table = table;
    fresh.words[0] = context_a;
    fresh.words[1] = context_b;
    fresh.words[2] = 0;
  }
  // Stored under the same lock as the search, so two callers holding it in turn cannot claim one
  // slot.
  At<vdk::be_u32>(keys + 4 * slot) = registration;
  record.in_use = record.in_use + 1;
  // The key must be in place first, as the reset finds its slot by looking the registration up.
  core_runtime::SlotTableClearEvent(table, registration);
  return registration;
}

void EventRegistrationReset(uint32_t registration) {
  vdk::guest::Enter<"EventRegistrationReset">();
  core_runtime::SlotTableClearEvent(At<core_runtime::SlotRegistration>(registration).table,
                                    registration);
}

uint32_t EventRegistrationHandle(uint32_t registration) {
  vdk::guest::Enter<"EventRegistrationHandle">();
  return core_runtime::SlotTableGetEvent(At<core_runtime::SlotRegistration>(registration).table,
                                         registration);
}

void SlotSignalMember(uint32_t owner) {
  vdk::guest::Enter<"SlotSignalMember">();
  SlotSignal(At<vdk::be_u32>(owner + kOwnerRegistrationOffset));
}

}  // namespace tavo::online::strings
