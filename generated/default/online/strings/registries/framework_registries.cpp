// The rate-meter, named-value and record registries.
#include "online/strings/registries/framework_registries.h"

#include <atomic>
#include <optional>
#include <unordered_set>

#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/statistics/lock.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/core_runtime/statistics/statistics_records.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/text/c_string.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/intrusive_list_ranges.h"
#include "online/strings/timing/rate_meter_adapters.h"
#include "online/strings/registries/strings_objects_records.h"

namespace tavo::online::strings {
namespace {

using core_runtime::AllocationCategory;
using core_runtime::IntrusiveList;
using core_runtime::RateMeterRecord;
using vdk::guest::At;

constexpr auto kLinks = ListLinks::kWords1And2;
static_assert(sizeof(RateMeterRecord) == kRateMeterSize);

constinit core_runtime::ProcessLockedRecord g_named_registry{"named value registry",
                                                             sizeof(IntrusiveList), 0, 0, 0};
constinit core_runtime::ProcessLockedRecord g_record_registry{
    "record registry", sizeof(RecordRegistryRecord), offsetof(RecordRegistryRecord, lock), 1, 0};

// The rate meters' id counter: 0 at start and after a framework reset.
std::atomic<uint32_t> g_rate_meter_ids{0};
void ResetRateMeterIds() {
  g_rate_meter_ids.store(0);
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetRateMeterIds);

// The characters of the FrameworkString at `string` (0 for a null string word address).
uint32_t CharsOf(uint32_t string) {
  return string != 0 ? static_cast<uint32_t>(At<vdk::be_u32>(string)) : 0u;
}

// Whether `element` is linked in `list`: its links are set, or it is the list's only element.
bool Listed(uint32_t list, uint32_t element) {
  const core_runtime::ListLinkPair& links = At<core_runtime::ListLinkPair>(element);
  return links.next != 0 || links.prev != 0 || At<IntrusiveList>(list).head == element;
}

// The registries' walk: IntrusiveListWalk, which also ends (0, logged) where the links come back to
// an entry already visited, however large the list's count.
template <typename Visit>
uint32_t WalkOnce(uint32_t list, Visit&& visit) {
  return core_runtime::IntrusiveListWalk<kLinks>(list, visit);
}

// Walks `list` for the first entry whose name word (at `name_offset`) equals the text at `chars`.
uint32_t FindByName(uint32_t list, uint32_t name_offset, uint32_t chars) {
  return WalkOnce(list, [&](uint32_t entry) {
    return foundation::StringEquals(At<vdk::be_u32>(entry + name_offset), chars);
  });
}

RecordRegistryRecord& Registry(uint32_t registry) {
  return At<RecordRegistryRecord>(registry);
}

// The record list's head node, made (linked to itself) when the list has none yet; 0 when no
// node could be had. The caller holds the registry's lock.
uint32_t RecordListHead(uint32_t registry) {
  LinkedList& list = Registry(registry).records;
  if (list.head != 0) return list.head;
  const uint32_t head =
      core_runtime::FrameworkAllocate(sizeof(RecordListNode), AllocationCategory::kContainer);
  if (head == 0) return 0;
  At<RecordListNode>(head) = RecordListNode{};
  At<ListNode>(head).next = head;
  At<ListNode>(head).prev = head;
  list.head = head;
  list.size = 0;
  return head;
}

// Takes `node` out of the record list and frees it. A node with a null link is left as it is
// (logged): unlinking it would write through address 0.
void EraseRecordNode(uint32_t registry, uint32_t node) {
  const uint32_t next = At<ListNode>(node).next;
  const uint32_t prev = At<ListNode>(node).prev;
  if (next == 0 || prev == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "record list node {:08X} has a null link: kept", node);
    return;
  }
  At<ListNode>(prev).next = next;
  At<ListNode>(next).prev = prev;
  LinkedList& list = Registry(registry).records;
  list.size = list.size - 1;
  core_runtime::FrameworkRelease(node, AllocationCategory::kContainer);
}

// The first node (front to back, at most as many as the list counts) that holds `record`;
// 0 when none does.
uint32_t FindRecordNode(uint32_t registry, uint32_t record) {
  return FindNodeInList(
      registry + offsetof(RecordRegistryRecord, records),
      [record](uint32_t node) { return At<RecordListNode>(node).record == record; });
}

}  // namespace

// --- Start-up and teardown ------------------------------------------------------------------

void BuildFrameworkRegistries() {
  vdk::guest::Enter<"BuildFrameworkRegistries">();
  // The lock that guards the rate meters first, then the registries.
  core_runtime::StatisticsLockAddress();
  GetStaticRegistry();
  GetNamedRegistry();
  GetRecordRegistry();
}

void DestroyFrameworkRegistries() {
  vdk::guest::Enter<"DestroyFrameworkRegistries">();
  // Each list cleared (its entries' links nulled), then left empty even when its count had been
  // forged beyond the entries it links.
  for (const uint32_t list : {GetStaticRegistry(), GetNamedRegistry()}) {
    if (list == 0) continue;
    IntrusiveListClear<kLinks>(list);
    At<IntrusiveList>(list) = IntrusiveList{};
  }
  const uint32_t registry = GetRecordRegistry();
  if (registry == 0) return;
  core_runtime::FrameworkScopedLock held(registry + offsetof(RecordRegistryRecord, lock));
  LinkedList& list = Registry(registry).records;
  const uint32_t head = list.head;
  if (head == 0) return;
  // The nodes are freed front to back, at most as many as the list counts, and each once: a
  // link that leads back to a node already freed ends the walk.
  std::unordered_set<uint32_t> freed;
  uint32_t node = At<ListNode>(head).next;
  for (uint32_t left = list.size; node != head && node != 0 && left != 0; --left) {
    if (!freed.insert(node).second) break;
    const uint32_t next = At<ListNode>(node).next;
    core_runtime::FrameworkRelease(node, AllocationCategory::kContainer);
    node = next;
  }
  core_runtime::FrameworkRelease(head, AllocationCategory::kContainer);
  list.head = 0;
  list.size = 0;
}

// --- Rate meters ----------------------------------------------------------------------------

void RegisterRateMeter(uint32_t meter) {
  vdk::guest::Enter<"RegisterRateMeter">();
  const bool is_static = At<RateMeterRecord>(meter).skip_lock_on_registration != 0;
  std::optional<core_runtime::FrameworkScopedLock> held;
  if (!is_static) held.emplace(core_runtime::StatisticsLockAddress());
  const uint32_t registry = GetStaticRegistry();
  if (registry == 0) return;
  if (Listed(registry, meter)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "rate meter {:08X} registered twice: refused", meter);
    return;
  }
  core_runtime::IntrusiveListAppend<kLinks>(registry, meter);
  At<RateMeterRecord>(meter).serial = g_rate_meter_ids.fetch_add(1);
}

uint32_t FindRateMeterByName(uint32_t string) {
  vdk::guest::Enter<"FindRateMeterByName">();
  const uint32_t chars = CharsOf(string);
  core_runtime::FrameworkScopedLock held(core_runtime::StatisticsLockAddress());
  const uint32_t registry = GetStaticRegistry();
  if (registry == 0) return 0;
  return FindByName(registry, offsetof(RateMeterRecord, name), chars);
}

void ResetAllRateMeters() {
  vdk::guest::Enter<"ResetAllRateMeters">();
  core_runtime::FrameworkScopedLock held(core_runtime::StatisticsLockAddress());
  const uint32_t registry = GetStaticRegistry();
  if (registry == 0) return;
  WalkOnce(registry, [](uint32_t meter) {
    core_runtime::RateMeterRestart(meter, CurrentTime(), 0);
    return false;
  });
}

uint32_t RateMeterArrayStatistic(uint32_t stats, int32_t index, uint32_t kind) {
  vdk::guest::Enter<"RateMeterArrayStatistic">();
  if (kind >= 6 || index < 0 || static_cast<uint32_t>(index) >= kTrafficStatsMeterCount) return 0;
  return RateMeterStatistic(stats + static_cast<uint32_t>(index) * kRateMeterSize, kind);
}

// --- Named values ---------------------------------------------------------------------------

uint32_t GetNamedRegistry() {
  vdk::guest::Enter<"GetNamedRegistry">();
  return g_named_registry.Address();
}

uint32_t NamedValueInit(uint32_t entry, uint32_t name, uint32_t value) {
  vdk::guest::Enter<"NamedValueInit">();
  NamedValueRecord& record = At<NamedValueRecord>(entry);
  record.word1 = 0;
  record.word2 = 0;
  DuplicateString(entry + offsetof(NamedValueRecord, name), name);
  record.stored_value = value;
  record.frozen = 0;
  const uint32_t registry = GetNamedRegistry();
  if (registry != 0) core_runtime::IntrusiveListAppend<kLinks>(registry, entry);
  return entry;
}

void NamedValueDestroy(uint32_t entry) {
  vdk::guest::Enter<"NamedValueDestroy">();
  if (const uint32_t registry = GetNamedRegistry(); registry != 0) {
    const uint32_t found = WalkOnce(registry, [entry](uint32_t each) { return each == entry; });
    if (found != 0) core_runtime::IntrusiveListErase<kLinks>(registry, found);
  }
  StringDestroy(entry + offsetof(NamedValueRecord, name));
}

uint32_t FindRegisteredByName(uint32_t string) {
  vdk::guest::Enter<"FindRegisteredByName">();
  const uint32_t registry = GetNamedRegistry();
  if (registry == 0) return 0;
  return FindByName(registry, offsetof(NamedValueRecord, name), CharsOf(string));
}

// --- Record registry ------------------------------------------------------------------------

uint32_t GetRecordRegistry() {
  vdk::guest::Enter<"GetRecordRegistry">();
  return g_record_registry.Address();
}

uint32_t RegisterRecord(uint32_t record) {
  vdk::guest::Enter<"RegisterRecord">();
  const uint32_t registry = GetRecordRegistry();
  if (registry == 0) return 0;
  core_runtime::FrameworkScopedLock held(registry + offsetof(RecordRegistryRecord, lock));
  const uint32_t head = RecordListHead(registry);
  const uint32_t node = head != 0 ? core_runtime::FrameworkAllocate(sizeof(RecordListNode),
                                                                    AllocationCategory::kContainer)
                                  : 0u;
  if (node == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "no framework memory to register record {:08X}", record);
    At<RegisteredRecordView>(record).id = 0;
    return 0;
  }
  const uint32_t last = At<ListNode>(head).prev;
  if (last == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "record list has a null tail link: {:08X} not added",
                  record);
    core_runtime::FrameworkRelease(node, AllocationCategory::kContainer);
    At<RegisteredRecordView>(record).id = 0;
    return 0;
  }
  RecordListNode& fields = At<RecordListNode>(node);
  fields.links.next = head;
  fields.links.prev = last;
  fields.record = record;
  At<ListNode>(last).next = node;
  At<ListNode>(head).prev = node;
  RecordRegistryRecord& registry_fields = Registry(registry);
  registry_fields.records.size = registry_fields.records.size + 1;
  const uint32_t id = registry_fields.counter + 1;
  registry_fields.counter = id;
  At<RegisteredRecordView>(record).id = id;
  return id;
}

void UnregisterRecord(uint32_t record) {
  vdk::guest::Enter<"UnregisterRecord">();
  const uint32_t registry = GetRecordRegistry();
  if (registry == 0) return;
  core_runtime::FrameworkScopedLock held(registry + offsetof(RecordRegistryRecord, lock));
  if (const uint32_t node = FindRecordNode(registry, record); node != 0) {
    EraseRecordNode(registry, node);
  }
}

uint32_t FindRegisteredRecordById(uint32_t id) {
  vdk::guest::Enter<"FindRegisteredRecordById">();
  const uint32_t registry = GetRecordRegistry();
  if (registry == 0) return 0;
  core_runtime::FrameworkScopedLock held(registry + offsetof(RecordRegistryRecord, lock));
  // In list order, at most as many nodes as the list counts, never round a loop of links.
  return FindInWordList(registry + offsetof(RecordRegistryRecord, records), [id](uint32_t record) {
    return record != 0 && At<RegisteredRecordView>(record).id == id;
  });
}

}  // namespace tavo::online::strings
