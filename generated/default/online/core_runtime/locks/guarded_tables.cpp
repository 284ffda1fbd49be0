// Locked operations on shared state: the value table's removal, the live-instance count and the
// placement of an object's worker thread.
#include "online/core_runtime/locks/guarded_tables.h"

#include <atomic>

#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/exports_threads.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/members/members_records.h"
#include "online/foundation/framework/state.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

std::atomic<uint32_t> g_value_table{0};

// The live-instance count and its lock, made once per framework generation: the lock word is the
// first word of a lock object laid after the count, so the lock is ready before any thread can
// see the record.
constinit ProcessLockedRecord g_live_instances{
    "live instance count", offsetof(LiveInstanceCounter, lock) + sizeof(CriticalSectionObject),
    offsetof(LiveInstanceCounter, lock), 1, kProcessLockTag};

void ResetGuardedTables() {
  g_value_table = 0;
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetGuardedTables);

// The counter record with its lock (0 when guest memory refused it, logged by its making).
uint32_t LiveCounter() {
  return g_live_instances.Address();
}

}  // namespace

void SetValueTable(uint32_t part) {
  g_value_table = part;
}

uint32_t GetValueTable() {
  return g_value_table;
}

void GlobalSlotTableRemove(uint32_t value) {
  vdk::guest::Enter<"GlobalSlotTableRemove">();
  const uint32_t part = g_value_table;
  if (part == 0) return;
  const uint32_t lock = part + offsetof(ValueTablePart, lock);
  FrameworkScopedLock scoped(lock);
  ValueTablePart& table = At<ValueTablePart>(part);
  // A count past the slots (a damaged table) is read as full.
  uint32_t count = table.count;
  if (count > kValueTableSlots) count = kValueTableSlots;
  uint32_t index = 0;
  while (index < count && table.values[index] != value)
    ++index;
  if (index == count) return;
  for (uint32_t i = index; i + 1 < count; ++i) {
    table.values[i] = static_cast<uint32_t>(table.values[i + 1]);
  }
  table.count = table.count - 1u;
}

void CountLiveInstance(uint32_t object, uint32_t word) {
  vdk::guest::Enter<"CountLiveInstance">();
  At<vdk::be_u32>(object + kLiveInstanceWordOffset) = word;
  const uint32_t counter = LiveCounter();
  if (counter == 0) return;
  FrameworkScopedLock scoped(counter + offsetof(LiveInstanceCounter, lock));
  LiveInstanceCounter& record = At<LiveInstanceCounter>(counter);
  record.count = record.count + 1u;
}

uint32_t LiveInstanceCount() {
  const uint32_t counter = LiveCounter();
  if (counter == 0) return 0;
  FrameworkScopedLock scoped(counter + offsetof(LiveInstanceCounter, lock));
  return At<LiveInstanceCounter>(counter).count;
}

void SetWorkerProcessor(uint32_t object, uint32_t processor) {
  vdk::guest::Enter<"SetWorkerProcessor">();
  // object word 4 -> word 7 -> word 0 -> word 3 -> the handle in word 0.
  constexpr uint32_t kChain[] = {16, 28, 0, 12};
  uint32_t link = object;
  for (const uint32_t offset : kChain) {
    link = At<vdk::be_u32>(link + offset);
    if (link == 0) return;
  }
  vdk::kernel::XSetThreadProcessor(At<vdk::be_u32>(link), processor);
}

}  // namespace tavo::online::core_runtime
