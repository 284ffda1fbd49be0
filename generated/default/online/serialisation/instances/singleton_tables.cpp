// The singleton tables of the framework's instances, the instances and the slot readers.
#include "online/serialisation/instances/singleton_tables.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/connections/core/connections_core_records.h"
#include "online/connections/core/framework_core.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/instances_records.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/objects/global_registry.h"
#include "online/foundation/objects/objects_records.h"
#include "online/remote_calls/remote_calls_root_records.h"
#include "online/serialisation/instances/per_thread_values.h"
#include "online/serialisation/instances/system_error.h"
#include "online/strings/instances/kind_settings.h"
#include "online/strings/instances/per_instance_variables.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/instances/strings_instance_records.h"

namespace tavo::online::serialisation {
namespace {

using core_runtime::AllocationCategory;
using core_runtime::GlobalSlotTable;
using core_runtime::InstanceSlotTable;
using core_runtime::kInstanceSlotCount;
using vdk::guest::At;

// Instance numbers are 16-bit (0xFFFF answers "not found"): a larger count is refused.
constexpr uint32_t kMaxInstanceCount = kInstanceNotFound;

// Checks nothing: callers make sure that the table is there and that the slot is below
// kInstanceSlotCount. The slots start the record in the global table and in an instance's table
// alike, so slot 3 is the word at table + 12 in both.
vdk::be_u32& SlotCell(uint32_t table, uint32_t slot) {
  return At<vdk::be_u32>(table + 4 * slot);
}

// Only the cells are emptied; the objects they named are neither released nor told.
void ClearTable(uint32_t table) {
  InstanceSlotTable& record = At<InstanceSlotTable>(table);
  for (auto& cell : record.slots)
    cell = 0;
  record.in_use = 0;
}

// A table address that lies wholly in guest memory, else 0.
uint32_t HeldTable(uint32_t table) {
  return vdk::guest::Holds<InstanceSlotTable>(table) ? table : 0;
}

// The instance's table, 0 for none (or for an entry naming memory that is not there).
uint32_t TableOf(uint32_t singleton_table, uint32_t instance) {
  // The entry is the address of the vector's element, not the table itself. It is 0 for a number
  // the vector does not cover, while a covered number without a table has an entry that holds 0.
  const uint32_t entry = core_runtime::InstanceTableEntry(singleton_table, instance);
  return entry == 0 ? 0 : HeldTable(At<vdk::be_u32>(entry));
}

// The hot path of every slot getter of an instance above 0 (LookupInstanceSlot's rule): no
// trace hook, one registry read.
[[gnu::always_inline]] inline uint32_t LookUpVectorSlot(uint32_t singleton_table, uint32_t slot,
                                                        uint32_t instance) {
  // Two kinds of miss are kept apart: an instance number outside the vector is reported as an
  // error, while an instance without a table, or a slot out of range, answers 0 silently.
  const uint32_t entry = core_runtime::InstanceTableEntry(singleton_table, instance);
  if (entry == 0) [[unlikely]] {
    ReportSystemError(kSystemErrorOutOfRange, 0);
    return 0;
  }
  const uint32_t table = HeldTable(At<vdk::be_u32>(entry));
  if (table == 0 || slot >= kInstanceSlotCount) return 0;
  return SlotCell(table, slot);
}

// GetSlotFromTable's rule on a table that is there.
[[gnu::always_inline]] inline uint32_t LookUpSlot(uint32_t singleton_table, uint32_t slot,
                                                  uint32_t instance) {
  // Instance 0 has its slots in the global table itself, so it works without a vector. Any other
  // number goes through the vector.
  if (instance != 0) return LookUpVectorSlot(singleton_table, slot, instance);
  return slot < kInstanceSlotCount ? static_cast<uint32_t>(SlotCell(singleton_table, slot)) : 0;
}

uint32_t GlobalLock() {
  return core_runtime::FrameworkGlobalLockAddress();
}

uint32_t SingletonTable() {
  return core_runtime::GlobalSlotTableAddress();
}

// Gives back the vector record at `vector` and its array; the tables of entries from
// `free_tables_from` on are freed too (they have no entry to be reached through any more). A
// vector record or array that does not lie in guest memory is not the framework's: nothing of it
// is walked or freed.
void ReleaseVector(uint32_t vector, uint32_t free_tables_from) {
  // Callers take the vector out of the global table's registry before they come here, so no lookup
  // starts from a record that is being freed.
  if (!vdk::guest::Holds<strings::Vector>(vector)) return;
  const strings::Vector& record = At<strings::Vector>(vector);
  const uint32_t first = record.first;
  // A vector without an array has first 0 and counts as empty. Otherwise the count is the byte
  // distance over 4: first 0x1000 and last 0x1010 give 4 entries.
  const uint32_t count = first == 0 ? 0 : strings::VectorElementCount(first, record.last, 4);
  // The size is computed in 64 bits because a damaged count could wrap: 0x40000000 * 4 is 0 in 32
  // bits and would make the range look empty.
  if (count != 0 && !vdk::guest::HoldsBytes(first, uint64_t{count} * 4)) return;
  // With 5 entries and free_tables_from 2, tables 2, 3 and 4 are freed; 0 and 1 belong to the new
  // vector by then. A value of 0 frees them all.
  for (uint32_t i = free_tables_from; i < count; ++i) {
    const uint32_t table = HeldTable(At<vdk::be_u32>(first + 4 * i));
    if (table == 0) continue;
    ClearTable(table);
    core_runtime::FrameworkRelease(table, AllocationCategory::kObject);
  }
  // The array goes first, since its address is known only from the record freed next.
  containers::ContainerVectorRelease(vector);
  core_runtime::FrameworkRelease(vector, AllocationCategory::kObject);
}

}  // namespace

// --- One table ------------------------------------------------------------------------------

bool RegisterSlot(uint32_t table, uint32_t object, uint32_t slot) {
  vdk::guest::Enter<"RegisterSlot">();
  if (slot >= kInstanceSlotCount) {
    ReportSystemError(kSystemErrorOutOfRange, 0);
    return false;
  }
  vdk::be_u32& cell = SlotCell(table, slot);
  // An occupied slot is refused even when it holds the same object, so a registration has to be
  // cleared before it can be replaced. Both failures leave the table as it was.
  if (cell != 0) {
    ReportSystemError(kSystemErrorSlotOccupied, 0);
    return false;
  }
  cell = object;
  return true;
}

// The object is not compared with the cell: whatever the slot holds is dropped, and clearing an
// empty slot succeeds too.
bool ClearSlot(uint32_t table, uint32_t /*object*/, uint32_t slot) {
  vdk::guest::Enter<"ClearSlot">();
  if (slot >= kInstanceSlotCount) {
    ReportSystemError(kSystemErrorOutOfRange, 0);
    return false;
  }
  SlotCell(table, slot) = 0;
  return true;
}

uint32_t ConstructInstanceSlotTable(uint32_t table, uint32_t object, uint32_t slot) {
  vdk::guest::Enter<"ConstructInstanceSlotTable">();
  ClearTable(table);
  // The table was just emptied, so the slot cannot be occupied and only a slot out of range fails.
  // The address is returned even then; in_use staying 0 is the sign of it.
  if (RegisterSlot(table, object, slot)) At<InstanceSlotTable>(table).in_use = 1;
  return table;
}

// --- The instance-table vector ----------------------------------------------------------------

void CreateInstanceTables(uint32_t singleton_table, uint32_t count) {
  vdk::guest::Enter<"CreateInstanceTables">();
  if (singleton_table == 0) return;
  GlobalSlotTable& global = At<GlobalSlotTable>(singleton_table);
  // The largest count, 0xFFFF, makes 0xFFFE the highest instance number, so no instance can be
  // mistaken for "not found". The test comes before any change, and a refused call leaves the
  // present vector in place.
  if (count > kMaxInstanceCount) {
    ReportSystemError(kSystemErrorOutOfRange, 0);
    return;
  }
  const uint32_t earlier = global.registry;
  // The old count and array address are found through the registry, so they must be read before it
  // is set to 0 below.
  const uint32_t old_count = core_runtime::InstanceTableCount(singleton_table);
  const uint32_t old_first =
      old_count == 0 ? 0 : core_runtime::InstanceTableEntry(singleton_table, 0);
  // The registry stays 0 until the new vector is complete, so it never names a vector that is half
  // filled or already freed.
  global.registry = 0;
  uint32_t vector = core_runtime::FrameworkAllocate(sizeof(strings::Vector),
                                                    AllocationCategory::kObject);
  if (vector != 0) {
    strings::Vector& record = At<strings::Vector>(vector);
    // The fresh record is made a valid empty vector before ContainerVectorReserve works on it.
    record.first = 0;
    record.last = 0;
    record.storage_end = 0;
    // A count of 0 skips the reservation and leaves a vector with no array. When the reservation
    // fails there is no vector at all, and the registry ends as 0.
    if (count != 0 && !containers::ContainerVectorReserve(vector, count, 4)) {
      core_runtime::FrameworkRelease(vector, AllocationCategory::kObject);
      vector = 0;
    } else if (count != 0) {
      const uint32_t first = record.first;
      // An entry of 0 means that the instance has no table yet. This function makes entries only,
      // never the tables behind them.
      for (uint32_t i = 0; i < count; ++i)
        At<vdk::be_u32>(first + 4 * i) = 0;
      // The entries become part of the vector only now, after they are zeroed; a count of 3 puts
      // last at first + 12.
      record.last = first + 4 * count;
    }
  }
  // An earlier vector's tables stay with their instance numbers; those past the new count are
  // freed with the earlier vector.
  uint32_t kept = 0;
  // Going from 4 entries to 2 keeps tables 0 and 1 and frees 2 and 3. Going from 2 to 4 keeps both
  // and leaves entries 2 and 3 at 0. Without a new vector kept stays 0, and every earlier table is
  // freed.
  if (earlier != 0) {
    if (vector != 0) {
      kept = old_count < count ? old_count : count;
      for (uint32_t i = 0; i < kept; ++i)
        At<vdk::be_u32>(At<strings::Vector>(vector).first + 4 * i) =
            static_cast<uint32_t>(At<vdk::be_u32>(old_first + 4 * i));
    }
    // Must follow the copy, because old_first points into the array that is released here.
    ReleaseVector(earlier, kept);
  }
  global.registry = vector;
}

bool FreeInstanceTable(uint32_t singleton_table, uint32_t instance) {
  vdk::guest::Enter<"FreeInstanceTable">();
  const uint32_t entry = core_runtime::InstanceTableEntry(singleton_table, instance);
  // This is an instance number the vector does not cover. A covered instance that merely has no
  // table passes, and the call succeeds without freeing anything.
  if (entry == 0) {
    ReportSystemError(kSystemErrorOutOfRange, 0);
    return false;
  }
  // A table outside guest memory is forgotten, not freed.
  const uint32_t table = HeldTable(At<vdk::be_u32>(entry));
  if (table != 0) {
    ClearTable(table);
    core_runtime::FrameworkRelease(table, AllocationCategory::kObject);
  }
  // The entry is zeroed but not removed, so the other instances keep their numbers. A stale
  // address here would be freed a second time when ReleaseVector walks the entries.
  At<vdk::be_u32>(entry) = 0;
  return true;
}

// What is compared is the word stored in the slot, which is the registration record's address and
// not the object that GetSlotObject reads out of that record.
uint32_t FindInstanceOfObject(uint32_t singleton_table, uint32_t object, uint32_t slot) {
  vdk::guest::Enter<"FindInstanceOfObject">();
  if (slot < kInstanceSlotCount && singleton_table != 0) {
    if (SlotCell(singleton_table, slot) == object) return 0;
    const uint32_t count = core_runtime::InstanceTableCount(singleton_table);
    // Starts at 1 because instance 0 was answered from the global table above; entry 0 of the
    // vector is not consulted. Instances without a table are skipped.
    for (uint32_t instance = 1; instance < count; ++instance) {
      const uint32_t table = TableOf(singleton_table, instance);
      if (table != 0 && SlotCell(table, slot) == object) return instance;
    }
  }
  // A bad slot, a missing global table and an object found nowhere all end here with the same
  // error.
  ReportSystemError(kSystemErrorNotFound, 0);
  return kInstanceNotFound;
}

bool RegisterInstanceSlot(uint32_t singleton_table, uint32_t object, uint32_t slot,
                          uint32_t instance) {
  vdk::guest::Enter<"RegisterInstanceSlot">();
  // Tested apart from the table so that the errors differ: a number outside the vector is out of
  // range, a covered number without a table is "no instance table".
  if (core_runtime::InstanceTableEntry(singleton_table, instance) == 0) {
    ReportSystemError(kSystemErrorOutOfRange, 0);
    return false;
  }
  const uint32_t table = TableOf(singleton_table, instance);
  if (table == 0) {
    ReportSystemError(kSystemErrorNoInstanceTable, 0);
    return false;
  }
  // RegisterSlot has already reported its own reason, so an occupied slot is reported twice: first
  // as occupied, then as out of range.
  if (!RegisterSlot(table, object, slot)) {
    ReportSystemError(kSystemErrorOutOfRange, 0);
    return false;
  }
  return true;
}

bool RegisterSlotObject(uint32_t singleton_table, uint32_t object, uint32_t slot,
                        uint32_t instance) {
  vdk::guest::Enter<"RegisterSlotObject">();
  // Instance 0 registers straight into the global table and so needs no vector; the other numbers
  // need an entry with a table already in it.
  if (instance == 0) return RegisterSlot(singleton_table, object, slot);
  return RegisterInstanceSlot(singleton_table, object, slot, instance);
}

bool ClearInstanceSlot(uint32_t singleton_table, uint32_t /*object*/, uint32_t slot,
                       uint32_t instance) {
  vdk::guest::Enter<"ClearInstanceSlot">();
  // The slot is tested here because the cell is written directly below, without the range test
  // that ClearSlot makes.
  if (core_runtime::InstanceTableEntry(singleton_table, instance) == 0 ||
      slot >= kInstanceSlotCount) {
    ReportSystemError(kSystemErrorOutOfRange, 0);
    return false;
  }
  const uint32_t table = TableOf(singleton_table, instance);
  if (table == 0) {
    ReportSystemError(kSystemErrorNoInstanceTable, 0);
    return false;
  }
  SlotCell(table, slot) = 0;
  return true;
}

bool ClearInstanceSlotEntry(uint32_t singleton_table, uint32_t object, uint32_t slot,
                            uint32_t instance) {
  vdk::guest::Enter<"ClearInstanceSlotEntry">();
  if (instance == 0) return ClearSlot(singleton_table, object, slot);
  return ClearInstanceSlot(singleton_table, object, slot, instance);
}

// --- The same under the global lock ---------------------------------------------------------

void CreateInstanceTables(uint32_t count) {
  vdk::guest::Enter<"CreateInstanceTables">();
  // The lock covers the whole exchange of the vector, from reading the old one to setting the new
  // one. The two-argument form takes no lock itself.
  const core_runtime::FrameworkScopedLock lock(GlobalLock());
  CreateInstanceTables(SingletonTable(), count);
}

bool DestroyInstanceTable(uint32_t instance) {
  vdk::guest::Enter<"DestroyInstanceTable">();
  const core_runtime::FrameworkScopedLock lock(GlobalLock());
  return FreeInstanceTable(SingletonTable(), instance);
}

uint32_t FindObjectInstance(uint32_t object, uint32_t slot) {
  vdk::guest::Enter<"FindObjectInstance">();
  const core_runtime::FrameworkScopedLock lock(GlobalLock());
  return FindInstanceOfObject(SingletonTable(), object, slot);
}

void DestroyInstanceTables() {
  vdk::guest::Enter<"DestroyInstanceTables">();
  const core_runtime::FrameworkScopedLock lock(GlobalLock());
  const uint32_t singleton_table = SingletonTable();
  if (singleton_table == 0) return;
  GlobalSlotTable& global = At<GlobalSlotTable>(singleton_table);
  const uint32_t vector = global.registry;
  if (vector == 0) return;
  // Taken out of the registry first, so that a second call finds no vector and returns early.
  global.registry = 0;
  // Tables still in the vector could not be reached or freed any more: they go with it.
  ReleaseVector(vector, 0);
}

// --- Instances ------------------------------------------------------------------------------

bool SetFrameworkInstanceCount(uint32_t count) {
  vdk::guest::Enter<"SetFrameworkInstanceCount">();
  strings::SetMultiInstanceMode(1);
  // The count includes instance 0: a count of 4 makes entries 0 to 3, and entry 0 goes unread by
  // GetSlotFromTable.
  CreateInstanceTables(count);
  foundation::SetInstanceCount(count);
  return true;
}

bool LeaveMultiInstanceMode() {
  vdk::guest::Enter<"LeaveMultiInstanceMode">();
  // The switch goes off before the tables are freed, so that per-instance values are already read
  // for instance 0 when the other instances disappear.
  strings::SetMultiInstanceMode(0);
  // Method 1 of a per-thread value is its shutdown notice, which leaves the threads' entries in
  // place. The object is 0 when it could not be made, and then there is nothing to notify.
  if (const uint32_t numbers = ThreadInstanceNumberObject(); numbers != 0)
    vdk::guest::CallMethod<void(uint32_t)>(1, numbers);
  DestroyInstanceTables();
  foundation::ReleaseAllInstances();
  return true;
}

void UseCoreInstance(uint32_t core) {
  vdk::guest::Enter<"UseCoreInstance">();
  // Without multi-instance mode, or without a core, the calling thread keeps the instance it has.
  if (strings::GetMultiInstanceMode() == 0 || core == 0) return;
  SetCurrentInstance(At<connections::FrameworkCore>(core).instance_number);
}

// --- Slot readers ---------------------------------------------------------------------------

uint32_t LookupInstanceSlot(uint32_t singleton_table, uint32_t slot, uint32_t instance) {
  // Goes through the vector for instance 0 as well, unlike GetSlotFromTable, which reads instance
  // 0 from the global table itself.
  return LookUpVectorSlot(singleton_table, slot, instance);
}

uint32_t GetSlotFromTable(uint32_t singleton_table, uint32_t slot, uint32_t instance) {
  // The null test belongs here, as LookUpSlot reads the table without checking it.
  return singleton_table == 0 ? 0 : LookUpSlot(singleton_table, slot, instance);
}

uint32_t GetInstanceSlot(uint32_t slot, uint32_t instance) {
  // Answers the raw slot word, a registration's address; GetSlotObject goes one step further to
  // the object.
  return GetSlotFromTable(SingletonTable(), slot, instance);
}

uint32_t GetSlotObject(uint32_t slot) {
  // Tested first, so a bad slot answers 0 for every instance without a lookup or an error report.
  if (slot >= kInstanceSlotCount) return 0;
  const uint32_t instance = GetCurrentInstanceNumber();
  const uint32_t singleton_table = SingletonTable();
  const uint32_t registration =
      singleton_table == 0 ? 0 : LookUpSlot(singleton_table, slot, instance);
  // A registration must lie wholly in guest memory.
  if (!vdk::guest::Holds<core_runtime::SlotSingleton>(registration)) return 0;
  return At<core_runtime::SlotSingleton>(registration).object;
}

void ReleaseFrameworkRoot() {
  vdk::guest::Enter<"ReleaseFrameworkRoot">();
  // Held from the lookup through the release call, so no other holder of the global lock can
  // change the registration in between.
  const core_runtime::FrameworkScopedLock lock(GlobalLock());
  const uint32_t root = GetSlotObject(kFrameworkRootSlot);
  if (root != 0) vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, root);
}

uint32_t GetMasterLock() {
  vdk::guest::Enter<"GetMasterLock">();
  const uint32_t root = GetSlotObject(kFrameworkRootSlot);
  if (!vdk::guest::Holds<remote_calls::FrameworkRoot>(root)) return 0;
  const remote_calls::FrameworkRoot& record = At<remote_calls::FrameworkRoot>(root);
  // The count is compared as signed, so 0xFFFFFFFF reads as -1 and is refused just like 0. A root
  // without a live reference or a core gives no lock.
  if (static_cast<int32_t>(record.reference_count) <= 0 || record.core == 0) return 0;
  // A core outside guest memory has no lock to give.
  const uint32_t lock = connections::MasterLock(record.core);
  return vdk::guest::Holds<core_runtime::CriticalSectionObject>(lock) ? lock : 0;
}

// --- Per-instance records -------------------------------------------------------------------

uint32_t SetPerInstanceShort(uint32_t variable, uint32_t value) {
  vdk::guest::Enter<"SetPerInstanceShort">();
  const uint32_t place = strings::PerInstanceU16Place(variable, GetCurrentInstanceNumber());
  // The variable is returned on failure as well, so the report is the only sign that nothing was
  // stored.
  if (place == 0) {
    ReportSystemError(kSystemErrorOutOfRange, 0);
    return variable;
  }
  // `value` is a guest address, not the number itself; exactly two bytes are read from it.
  At<vdk::be_u16>(place) = static_cast<uint16_t>(At<vdk::be_u16>(value));
  return variable;
}

uint32_t GetIndexedInstanceEntry(uint32_t object) {
  vdk::guest::Enter<"GetIndexedInstanceEntry">();
  // The kind is the second word, bytes 4 to 7, so 8 bytes must be present before it is read.
  if (!vdk::guest::HoldsBytes(object, 8)) return 0;
  return strings::KindSettingsFor(At<vdk::be_u32>(object + 4), GetCurrentInstanceNumber());
}

}  // namespace tavo::online::serialisation
