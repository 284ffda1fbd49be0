// OnlineCallsTest's planting of the framework root and its call contexts.
#include "game/online_calls_fixture.h"

#include <cstdint>

#include <vdk/guest/guest.h>

#include "online/connections/calls/connections_call_records.h"
#include "online/connections/core/connections_core_records.h"
#include "online/serialisation/calls/serialisation_pending_records.h"

// Builds the object graph the call tests run on, and hands out call contexts. The core is
// constructed first because the pending-call table is constructed with its address, and the root's
// fields are filled before its registration at +8 goes into slot 3. The core and table addresses
// are written to the caller's variables even when the slot is refused, so the result must be
// checked.
bool OnlineCallsTest::PlantFrameworkRoot(uint32_t root, uint32_t& core, uint32_t& table) {
  namespace on = tavo::online;
  using vdk::guest::At;
  core = on::core_runtime::FrameworkAllocate(sizeof(on::connections::FrameworkCore),
                                             on::core_runtime::AllocationCategory::kObject);
  on::connections::ConstructFrameworkCore(core, on::connections::kRootMasterLockArgument, 0);
  table = on::core_runtime::FrameworkAllocate(sizeof(on::serialisation::PendingCallTableRecord),
                                              on::core_runtime::AllocationCategory::kObject);
  on::serialisation::ConstructPendingCallTable(table, core);
  At<vdk::be_u32>(root + 0) = 0;          // no class: the tests never release the root
  At<vdk::be_u32>(root + 4) = 1;          // reference count
  At<vdk::be_u32>(root + 8 + 0) = 0;      // registration: class
  At<vdk::be_u32>(root + 8 + 4) = 0;      // instance
  At<vdk::be_u32>(root + 8 + 8) = 3;      // slot
  // Points the registration back at the record that contains it, so the slot leads to the root and
  // from there to the core and table.
  At<vdk::be_u32>(root + 8 + 12) = root;  // its object: the root
  At<uint8_t>(root + 8 + 16) = 1;         // registered
  At<vdk::be_u32>(root + 28) = core;
  At<vdk::be_u32>(root + 32) = table;
  At<vdk::be_u32>(root + 36) = 0;         // no auxiliary object
  return on::serialisation::RegisterSlot(on::core_runtime::GlobalSlotTableAddress(), root + 8, 3);
}

uint32_t OnlineCallsTest::NewContext() {
  namespace on = tavo::online;
  const uint32_t record = on::core_runtime::FrameworkAllocate(
      sizeof(on::connections::CallContextRecord), on::core_runtime::AllocationCategory::kObject);
  // The allocation is only raw storage until this runs. The caller owns the record and ends it
  // with DestroyCallContext.
  on::connections::ConstructCallContext(record);
  return record;
}
