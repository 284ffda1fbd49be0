// The framework's global lock, the static slot table and the instance registry's operations.
#include "online/core_runtime/instances/slot_tables.h"

#include <atomic>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/instances_records.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/state.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

// The global lock: one lock object of a process-wide record.
constinit ProcessLockedRecord g_global_lock{"framework's global lock",
                                            sizeof(CriticalSectionObject), 0, 1, kProcessLockTag};
constinit foundation::GenerationAddress g_global_slot_table;

uint32_t MakeGlobalSlotTable() {
  const uint32_t table = FrameworkAllocate(sizeof(GlobalSlotTable), AllocationCategory::kObject);
  if (table == 0) {
    VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for the instance slot table");
    return 0;
  }
  GlobalSlotTable& record = At<GlobalSlotTable>(table);
  for (auto& slot : record.instance0.slots)
    slot = 0;
  record.instance0.in_use = 1;
  record.unused = 0;
  record.registry = 0;
  return table;
}

// The registry's entries: its first element and count (0 for no registry, a reversed vector, or a
// vector record or element array that does not lie wholly in guest memory).
struct RegistryView {
  uint32_t first = 0;
  uint32_t count = 0;
};

RegistryView Registry(uint32_t global_table) {
  if (global_table == 0) return {};
  const uint32_t registry = At<GlobalSlotTable>(global_table).registry;
  if (!vdk::guest::Holds<InstanceTableRegistry>(registry)) return {};
  const InstanceTableRegistry& vector = At<InstanceTableRegistry>(registry);
  const uint32_t first = vector.first;
  if (first == 0) return {};  // no array, whatever the other words say
  const uint32_t count = strings::VectorElementCount(first, vector.last, 4);
  if (count != 0 && !vdk::guest::HoldsBytes(first, uint64_t{count} * 4)) return {};
  return {first, count};
}

// The generation and address the global lock was last ranked for.
std::atomic<uint64_t> g_ranked_lock{0};

}  // namespace

uint32_t FrameworkGlobalLockAddress() {
  const uint32_t lock = g_global_lock.Address();
  const uint64_t ranked = (static_cast<uint64_t>(foundation::FrameworkGeneration()) << 32) | lock;
  if (lock != 0 && g_ranked_lock.load(std::memory_order_acquire) != ranked) [[unlikely]] {
    AssignLockRank(lock, LockRank::kGlobal);
    g_ranked_lock.store(ranked, std::memory_order_release);
  }
  return lock;
}

uint32_t InstanceTableCount(uint32_t global_table) {
  return Registry(global_table).count;
}

uint32_t InstanceTableEntry(uint32_t global_table, uint32_t instance) {
  const RegistryView registry = Registry(global_table);
  if (instance >= registry.count) return 0;
  return registry.first + 4 * instance;
}

uint32_t GlobalSlotTableAddress() {
  return g_global_slot_table.Get(MakeGlobalSlotTable);
}

uint32_t AllocateInstanceTable(uint32_t global_table) {
  vdk::guest::Enter<"AllocateInstanceTable">();
  const RegistryView registry = Registry(global_table);
  if (registry.count <= 1) return 1;
  uint32_t free_entry = 0;
  for (uint32_t i = 1; i < registry.count; ++i) {
    if (At<vdk::be_u32>(registry.first + 4 * i) == 0) {
      free_entry = i;
      break;
    }
  }
  if (free_entry == 0) return registry.count;
  const uint32_t table = FrameworkAllocate(sizeof(InstanceSlotTable), AllocationCategory::kObject);
  if (table != 0) {
    InstanceSlotTable& record = At<InstanceSlotTable>(table);
    for (auto& slot : record.slots)
      slot = 0;
    record.in_use = 1;
  }
  At<vdk::be_u32>(registry.first + 4 * free_entry) = table;
  return free_entry;
}

uint32_t IsInstanceRegistered(uint32_t instance) {
  vdk::guest::Enter<"IsInstanceRegistered">();
  const FrameworkScopedLock scope(FrameworkGlobalLockAddress());
  if (instance == 0) return 1;
  const RegistryView registry = Registry(GlobalSlotTableAddress());
  if (instance >= registry.count) return 0;
  return At<vdk::be_u32>(registry.first + 4 * instance) != 0 ? 1 : 0;
}

uint32_t GetMaxInstanceNumber() {
  vdk::guest::Enter<"GetMaxInstanceNumber">();
  const FrameworkScopedLock scope(FrameworkGlobalLockAddress());
  const uint32_t global_table = GlobalSlotTableAddress();
  const uint32_t count = Registry(global_table).count;
  return count == 0 ? 0 : count - 1;  // an empty registry holds no number either
}

void SlotSingletonSetObject(uint32_t registration, uint32_t object) {
  vdk::guest::Enter<"SlotSingletonSetObject">();
  const FrameworkScopedLock scope(FrameworkGlobalLockAddress());
  At<SlotSingleton>(registration).object = object;
}

}  // namespace tavo::online::core_runtime
