// Registered statistics and their registry.
#include "online/serialisation/statistics/registered_statistics.h"

#include <atomic>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/collections/container_lists.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/text/c_string.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/registries/strings_registry_records.h"
#include "online/strings/timing/strings_timing_records.h"

namespace tavo::online::serialisation {
namespace {

using strings::LinkedList;
using RegisteredStatistic = RegisteredStatisticRecord;
using Registry = StatisticRegistryRecord;
using vdk::guest::At;

// The next serial number; read and advanced inside the registry's lock.
std::atomic<uint32_t> g_next_serial{kFirstStatisticSerial};

void ResetSerials() {
  g_next_serial.store(kFirstStatisticSerial);
}
[[maybe_unused]] const bool g_reset_registered = foundation::OnFrameworkReset(&ResetSerials);

// The byte after the untouched one that follows the name.
constexpr uint32_t kClearedByteOffset = offsetof(RegisteredStatistic, cleared) + 1;

uint32_t LockOf(uint32_t registry) {
  return registry + offsetof(Registry, lock);
}
uint32_t ListOf(uint32_t registry) {
  return registry + offsetof(Registry, records);
}
uint32_t ValueOf(uint32_t node) {
  return At<vdk::be_u32>(node + strings::kListElement);
}

// Appends a 32-bit value to the linked list at `list`; false when no node could be had.
bool AppendWord(uint32_t list, uint32_t value) {
  // The node is made with any four readable bytes (the list record's own) and then given the
  // value.
  const uint32_t node =
      collections::ContainerListInsert(list, At<LinkedList>(list).head, list, sizeof(vdk::be_u32));
  if (node == 0) return false;
  At<vdk::be_u32>(node + strings::kListElement) = value;
  return true;
}

// The registered record at a list node, when its bytes lie in guest memory.
bool Readable(uint32_t record) {
  return vdk::guest::Holds<RegisteredStatistic>(record);
}

// A list node's links and element lie in guest memory.
bool NodeReadable(uint32_t node) {
  return vdk::guest::HoldsBytes(node, strings::kListElement + sizeof(vdk::be_u32));
}

}  // namespace

uint32_t GetStatisticRegistry() {
  vdk::guest::Enter<"GetStatisticRegistry">();
  const uint32_t registry = strings::SampleStatisticsRegistry();
  if (registry == 0) return 0;
  if (At<LinkedList>(ListOf(registry)).head == 0) {
    const core_runtime::FrameworkScopedLock held(LockOf(registry));
    if (At<LinkedList>(ListOf(registry)).head == 0)
      collections::ContainerListInit(ListOf(registry));
  }
  return registry;
}

uint32_t RegisteredStatisticInit(uint32_t record, uint32_t name, uint32_t parameter) {
  vdk::guest::Enter<"RegisteredStatisticInit">();
  RegisteredStatistic& s = At<RegisteredStatistic>(record);
  s.sum_of_squares = 0;
  s.sum = 0;
  s.minimum = ~uint64_t{0};
  s.maximum = 0;
  s.last = 0;
  s.created = strings::CurrentTime();
  s.count = 0;
  s.period_ms = parameter;
  strings::DuplicateString(record + offsetof(RegisteredStatistic, name), name);
  At<uint8_t>(record + kClearedByteOffset) = 0;
  s.period_index = 0;
  s.id = 0;
  const uint32_t registry = GetStatisticRegistry();
  if (registry == 0) return record;
  // Listed and numbered in one critical section (the add enters the same lock again).
  const core_runtime::FrameworkScopedLock held(LockOf(registry));
  StatisticRegistryAdd(registry, record);
  s.id = g_next_serial.fetch_add(1);
  return record;
}

void RegisteredStatisticDestroy(uint32_t record) {
  vdk::guest::Enter<"RegisteredStatisticDestroy">();
  if (const uint32_t registry = GetStatisticRegistry(); registry != 0) {
    const core_runtime::FrameworkScopedLock held(LockOf(registry));
    const uint32_t list = ListOf(registry);
    // One entry found and erased per walk, each walk from the front: a walk that erased as it
    // went would count its visits against a size every erase lowers (missing later entries of
    // the record) and could meet an erased node again in a looping list. An erase the list
    // refuses (its links disagree) ends the removal.
    for (;;) {
      const uint32_t node =
          strings::FindNodeInList(list, [record](uint32_t visited) { return ValueOf(visited) == record; });
      if (node == 0) break;
      const strings::ListNode& links = At<strings::ListNode>(node);
      if (!NodeReadable(links.prev) || !NodeReadable(links.next)) break;
      const uint32_t before = At<LinkedList>(list).size;
      collections::ContainerListErase(list, node);
      if (At<LinkedList>(list).size == before) break;
    }
  }
  strings::StringDestroy(record + offsetof(RegisteredStatistic, name));
}

uint32_t StatisticRegistryInit(uint32_t registry) {
  vdk::guest::Enter<"StatisticRegistryInit">();
  core_runtime::CriticalSectionObjectInit(LockOf(registry), 0);
  collections::ContainerListInit(ListOf(registry));
  return registry;
}

void StatisticRegistryDestroy(uint32_t registry) {
  vdk::guest::Enter<"StatisticRegistryDestroy">();
  collections::ContainerListDestroy(ListOf(registry));
  core_runtime::CriticalSectionRelease(LockOf(registry));
}

bool StatisticRegistryAdd(uint32_t registry, uint32_t record) {
  vdk::guest::Enter<"StatisticRegistryAdd">();
  const core_runtime::FrameworkScopedLock held(LockOf(registry));
  const uint32_t list = ListOf(registry);
  if (At<LinkedList>(list).head == 0 && !collections::ContainerListInit(list)) return false;
  return AppendWord(list, record);
}

uint32_t ListStatisticSerials(uint32_t result) {
  vdk::guest::Enter<"ListStatisticSerials">();
  collections::ContainerListInit(result);
  const uint32_t registry = GetStatisticRegistry();
  if (registry == 0) return result;
  const core_runtime::FrameworkScopedLock held(LockOf(registry));
  strings::FindNodeInList(ListOf(registry), [result](uint32_t node) {
    const uint32_t record = ValueOf(node);
    return !Readable(record) || !AppendWord(result, At<RegisteredStatistic>(record).id);
  });
  return result;
}

uint32_t CollectRegisteredByName(uint32_t result, uint32_t name) {
  vdk::guest::Enter<"CollectRegisteredByName">();
  collections::ContainerListInit(result);
  const uint32_t registry = GetStatisticRegistry();
  if (registry == 0) return result;
  const uint32_t chars = name == 0 ? 0 : static_cast<uint32_t>(At<vdk::be_u32>(name));
  const core_runtime::FrameworkScopedLock held(LockOf(registry));
  strings::FindNodeInList(ListOf(registry), [result, chars](uint32_t node) {
    const uint32_t record = ValueOf(node);
    if (!Readable(record)) return true;
    if (!foundation::StringEquals(At<RegisteredStatistic>(record).name, chars)) return false;
    return !AppendWord(result, record);
  });
  return result;
}

uint32_t FindStatisticBySerial(uint32_t serial) {
  vdk::guest::Enter<"FindStatisticBySerial">();
  const uint32_t registry = GetStatisticRegistry();
  if (registry == 0) return 0;
  const core_runtime::FrameworkScopedLock held(LockOf(registry));
  const uint32_t found = strings::FindNodeInList(ListOf(registry), [serial](uint32_t node) {
    const uint32_t record = ValueOf(node);
    return Readable(record) && At<RegisteredStatistic>(record).id == serial;
  });
  return found == 0 ? 0 : ValueOf(found);
}

}  // namespace tavo::online::serialisation
