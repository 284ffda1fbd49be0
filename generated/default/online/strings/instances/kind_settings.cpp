// Framework instance creation and the kind-settings records and table.
#include "online/strings/instances/kind_settings.h"

#include <atomic>
#include <mutex>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/global_registry.h"
#include "online/strings/instances/strings_instance_records.h"

namespace tavo::online::strings {
namespace {

using vdk::guest::At;

// Creates framework instances and holds a table of settings records, one per kind, in a single
// guest block. The table is built by BuildKindSettingsTable or by the first lookup that finds
// none, and its address is published in an atomic, so lookups take no mutex once it exists.
// Building and destroying are serialised by g_table_mutex. Record addresses point into the block
// and are no longer valid after DestroyKindSettingsTable.
static_assert(sizeof(InstanceSettingsEntry) == kKindSettingsSize);
static_assert(sizeof(PerInstanceEntryRecord) == kKindSettingsRecordSize);

std::mutex g_table_mutex;
std::atomic<uint32_t> g_table{0};

void ForgetTable() {
  // Drops only the address, with nothing released or unlinked; the next lookup builds a new table.
  g_table.store(0);
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ForgetTable);

uint32_t RecordAt(uint32_t table, uint32_t kind) {
  // No range check here, so callers must keep `kind` below 16. Kind 3 lies 3 * 192 = 576 bytes
  // into the table.
  return table + kind * kKindSettingsRecordSize;
}

}  // namespace

uint32_t CreateFrameworkInstance() {
  vdk::guest::Enter<"CreateFrameworkInstance">();
  // Held until the return, so taking the number and telling the registry entries happen as one
  // step under the global lock.
  const core_runtime::FrameworkScopedLock lock(core_runtime::FrameworkGlobalLockAddress());
  const uint32_t number =
      core_runtime::AllocateInstanceTable(core_runtime::GlobalSlotTableAddress());
  // The table allocator answers a number that names no table when it made none.
  if (number == 0 || number >= kNoFrameworkInstance ||
      core_runtime::IsInstanceRegistered(number) == 0) {
    return kNoFrameworkInstance;
  }
  foundation::GlobalRegistryInstanceCreated(0, number);
  return number;
}

void KindSettingsFillDefaults(uint32_t block) {
  // Must come first: it zeroes the fields not set below, such as flags 0 and 2, and would erase
  // the class pointer if it ran later.
  vdk::crt::Memset(block, 0, kKindSettingsSize);
  InstanceSettingsEntry& entry = At<InstanceSettingsEntry>(block);
  entry.member_table = InstanceSettingsMemberTable();
  entry.values10[0] = kKindDefaultCountA;
  entry.values10[1] = kKindDefaultIntervalA;
  entry.values10[2] = kKindDefaultIntervalB;
  entry.values10[3] = kKindDefaultCountB;
  entry.floats14[0] = kKindDefaultFactorA;
  entry.floats14[1] = kKindDefaultFactorB;
  entry.values16[0] = kKindDefaultValueC;
  entry.values16[1] = kKindDefaultValueD;
  entry.values16[2] = kKindDefaultValueE;
  entry.flags19[1] = 1;  // flag B
  entry.flags19[3] = 1;  // flag D
}

void KindSettingsAssign(uint32_t destination, uint32_t source) {
  vdk::guest::Enter<"KindSettingsAssign">();
  if (destination == source) return;
  // Saved because the copy covers all 88 bytes, including the class pointer, which is then put
  // back.
  const uint32_t table = At<InstanceSettingsEntry>(destination).member_table;
  vdk::crt::Memmove(destination, source, kKindSettingsSize);
  At<InstanceSettingsEntry>(destination).member_table = table;
}

void KindSettingsDefaults(uint32_t record) {
  vdk::guest::Enter<"KindSettingsDefaults">();
  // A guest stack block, since the record constructor takes a guest address; it can end with this
  // call because the record keeps copies.
  vdk::guest::StackLocal<InstanceSettingsEntry> block;
  KindSettingsFillDefaults(block.address());
  KindSettingsRecordInit(record, block.address());
}

void KindSettingsRecordDestroy(uint32_t record) {
  vdk::guest::Enter<"KindSettingsRecordDestroy">();
  // Unlinked before its array is released, so a walk of the chain does not reach a record without
  // its array. The record's own memory belongs to the table.
  foundation::GlobalRegistryRemove(0, record);
  PerInstanceEntryReleaseInstances(record);
}

void BuildKindSettingsTable() {
  vdk::guest::Enter<"BuildKindSettingsTable">();
  const std::lock_guard lock(g_table_mutex);
  // Checked under the mutex because two threads can both find no table in KindSettingsRecordOf;
  // the second one leaves here.
  if (g_table.load() != 0) return;
  const uint32_t table = core_runtime::FrameworkAllocate(
      kKindSettingsKinds * kKindSettingsRecordSize, core_runtime::AllocationCategory::kObject);
  if (table == 0) {
    VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for the kind-settings table");
    return;
  }
  // Runs with g_table_mutex held and the address still 0, so record construction must not look up
  // a kind: that would come back here and lock the mutex twice.
  for (uint32_t kind = 0; kind < kKindSettingsKinds; ++kind)
    KindSettingsDefaults(RecordAt(table, kind));
  // Published only after all 16 records are built, so a lookup without the mutex cannot see a
  // partly built table.
  g_table.store(table);
}

void DestroyKindSettingsTable() {
  vdk::guest::Enter<"DestroyKindSettingsTable">();
  const std::lock_guard lock(g_table_mutex);
  const uint32_t table = g_table.exchange(0);
  if (table == 0) return;
  // The decrement sits in the test so the unsigned counter runs from 15 down to 0 and stops
  // without wrapping into the body.
  for (uint32_t kind = kKindSettingsKinds; kind-- > 0;)
    KindSettingsRecordDestroy(RecordAt(table, kind));
  core_runtime::FrameworkRelease(table, core_runtime::AllocationCategory::kObject);
}

uint32_t KindSettingsRecordOf(uint32_t kind) {
  if (kind >= kKindSettingsKinds) return 0;
  if (g_table.load() == 0) BuildKindSettingsTable();
  // Read again because the build may have failed; the address is then still 0 and a later lookup
  // retries.
  const uint32_t table = g_table.load();
  return table == 0 ? 0 : RecordAt(table, kind);
}

uint32_t KindSettingsFor(uint32_t kind, uint32_t instance) {
  const uint32_t record = KindSettingsRecordOf(kind);
  return record == 0 ? 0 : PerInstanceEntryFor(record, instance);
}

}  // namespace tavo::online::strings
