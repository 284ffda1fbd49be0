// Slot singletons: registration into and removal from the instance singleton tables.
#include "online/connections/framework_objects/slot_singletons.h"

#include <array>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/connections/framework_objects/connections_small_methods.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/instances_records.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/serialisation/instances/system_error.h"

namespace tavo::online::connections {
namespace {

using core_runtime::kInstanceSlotCount;
using core_runtime::SlotSingleton;
using vdk::guest::At;

// Each class has a single slot, its own deleting destructor, so a deletion through the class word
// runs the destruction that fits the record's variant.
constexpr std::array<uint32_t, 1> kBaseSlots{kDeleteSlotSingletonEntry.kAddress};
constexpr std::array<uint32_t, 1> kInstanceSlots{kDeleteInstanceSlotSingletonEntry.kAddress};
constexpr std::array<uint32_t, 1> kDefaultSlots{kDeleteDefaultSlotSingletonEntry.kAddress};
constinit const foundation::FrameworkClass kBaseClass{"SlotSingleton", kBaseSlots};
constinit const foundation::FrameworkClass kInstanceClass{"InstanceSlotSingleton",
                                                          kInstanceSlots};
constinit const foundation::FrameworkClass kDefaultClass{"DefaultSlotSingleton", kDefaultSlots};

// The cell of slot `slot` (below 12) in instance `instance`'s table, 0 when the instance has no
// table. The caller holds the global lock.
uint32_t SlotCellOf(uint32_t global_table, uint32_t slot, uint32_t instance) {
  // Instance 0 keeps its cells in the global table itself, one 4-byte word a slot: slot 3 is at
  // global_table + 12. Other instances go through their entry to a table of their own.
  if (instance == 0) return global_table + 4 * slot;
  const uint32_t entry = core_runtime::InstanceTableEntry(global_table, instance);
  if (entry == 0) return 0;
  const uint32_t table = At<vdk::be_u32>(entry);
  // The entry's word is checked against guest memory before a cell address is made from it, so a
  // missing or bad table gives 0 and not an address that the caller would read.
  if (!vdk::guest::Holds<core_runtime::InstanceSlotTable>(table)) return 0;
  return table + 4 * slot;
}

// A variant's construction: the base's, then the variant's table; its destruction: the variant's
// table restored, then the base's.
uint32_t ConstructVariant(uint32_t registration, uint32_t slot, uint32_t instance, uint32_t table) {
  // The base construction writes the base's table, so the variant's has to be written afterwards
  // or it would be lost. It is written whether or not the registration succeeded; the registered
  // byte tells which.
  ConstructSlotSingleton(registration, slot, instance);
  At<SlotSingleton>(registration).table = table;
  return registration;
}

void DestroyVariant(uint32_t registration, uint32_t table) {
  // This table holds only until DestroySlotSingleton stores the base's, so a destroyed variant
  // ends as a base record.
  At<SlotSingleton>(registration).table = table;
  DestroySlotSingleton(registration);
}

// The class's own destruction is passed in and runs before the free, since it still reads the
// record's slot and instance.
uint32_t DeleteWith(void (*destroy)(uint32_t), uint32_t registration, uint32_t flags) {
  destroy(registration);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(registration);
  return registration;
}

}  // namespace

uint32_t SlotSingletonTable() {
  return kBaseClass.Table();
}

uint32_t InstanceSlotSingletonTable() {
  return kInstanceClass.Table();
}

uint32_t DefaultSlotSingletonTable() {
  return kDefaultClass.Table();
}

uint32_t ConstructSlotSingleton(uint32_t registration, uint32_t slot, uint32_t instance) {
  vdk::guest::Enter<"ConstructSlotSingleton">();
  SlotSingleton& record = At<SlotSingleton>(registration);
  record.table = SlotSingletonTable();
  // Cleared before the first possible return, so a missing global table or a refused slot leaves a
  // record that destruction will ignore.
  record.registered = 0;
  const core_runtime::FrameworkScopedLock lock(core_runtime::FrameworkGlobalLockAddress());
  const uint32_t global_table = core_runtime::GlobalSlotTableAddress();
  if (global_table == 0) return registration;
  // The record's words are filled under the same lock as the table entry, so a thread that takes
  // this lock sees both or neither. The object stays 0 until the owner stores it.
  if (serialisation::RegisterSlotObject(global_table, registration, slot, instance)) {
    record.slot = slot;
    record.instance = instance;
    record.object = 0;
    record.registered = 1;
  }
  return registration;
}

void DestroySlotSingleton(uint32_t registration) {
  vdk::guest::Enter<"DestroySlotSingleton">();
  SlotSingleton& record = At<SlotSingleton>(registration);
  record.table = SlotSingletonTable();
  const core_runtime::FrameworkScopedLock lock(core_runtime::FrameworkGlobalLockAddress());
  // An unregistered record may never have had its slot and instance written, so this test must
  // come before either is used.
  if (record.registered == 0) return;
  const uint32_t slot = record.slot;
  const uint32_t instance = record.instance;
  // The range is checked before a cell address is formed: with twelve cells, slot 12 would give
  // offset 48, the first byte past the table.
  if (slot >= kInstanceSlotCount) {
    serialisation::ReportSystemError(serialisation::kSystemErrorOutOfRange, 0);
    return;
  }
  const uint32_t global_table = core_runtime::GlobalSlotTableAddress();
  if (global_table == 0) return;
  // Only this record's own registration is taken out: a record whose words were copied into
  // another, or that claims a slot it lost, leaves the slot's holder registered.
  const uint32_t cell = SlotCellOf(global_table, slot, instance);
  // Without a table there is no cell to compare, so the return here also keeps the read below from
  // using address 0.
  if (instance != 0 && cell == 0) {
    serialisation::ClearInstanceSlot(global_table, registration, slot, instance);  // reports
    return;
  }
  // If record A is registered and its words are copied to B, destroying B finds A's address in the
  // cell and returns; destroying A finds its own address and empties the cell. A second
  // destruction of A also stops here, although its registered byte is still 1.
  if (At<vdk::be_u32>(cell) != registration) return;
  serialisation::ClearInstanceSlotEntry(global_table, registration, slot, instance);
}

uint32_t ConstructInstanceSlotSingleton(uint32_t registration, uint32_t slot) {
  vdk::guest::Enter<"ConstructInstanceSlotSingleton">();
  // The calling thread's instance matters only now: it is kept in the record, and destruction
  // reads it from there, so a record may be destroyed on a thread of another instance.
  return ConstructVariant(registration, slot, serialisation::GetCurrentInstanceNumber(),
                          InstanceSlotSingletonTable());
}

void DestroyInstanceSlotSingleton(uint32_t registration) {
  vdk::guest::Enter<"DestroyInstanceSlotSingleton">();
  DestroyVariant(registration, InstanceSlotSingletonTable());
}

uint32_t ConstructDefaultSlotSingleton(uint32_t registration, uint32_t slot) {
  vdk::guest::Enter<"ConstructDefaultSlotSingleton">();
  // Instance 0 is fixed here, so the cell is in the global table whichever thread makes the
  // record.
  return ConstructVariant(registration, slot, 0, DefaultSlotSingletonTable());
}

void DestroyDefaultSlotSingleton(uint32_t registration) {
  vdk::guest::Enter<"DestroyDefaultSlotSingleton">();
  DestroyVariant(registration, DefaultSlotSingletonTable());
}

uint32_t DeleteSlotSingleton(uint32_t registration, uint32_t flags) {
  vdk::guest::Enter(kDeleteSlotSingletonEntry);
  // The base passes its own destruction, with no variant table to restore first.
  return DeleteWith(&DestroySlotSingleton, registration, flags);
}
VDK_GUEST_FUNCTION(kDeleteSlotSingletonEntry, DeleteSlotSingleton);

uint32_t DeleteInstanceSlotSingleton(uint32_t registration, uint32_t flags) {
  vdk::guest::Enter(kDeleteInstanceSlotSingletonEntry);
  return DeleteWith(&DestroyInstanceSlotSingleton, registration, flags);
}
VDK_GUEST_FUNCTION(kDeleteInstanceSlotSingletonEntry, DeleteInstanceSlotSingleton);

uint32_t DeleteDefaultSlotSingleton(uint32_t registration, uint32_t flags) {
  vdk::guest::Enter(kDeleteDefaultSlotSingletonEntry);
  return DeleteWith(&DestroyDefaultSlotSingleton, registration, flags);
}
VDK_GUEST_FUNCTION(kDeleteDefaultSlotSingletonEntry, DeleteDefaultSlotSingleton);

}  // namespace tavo::online::connections
