// Per-thread values: the class, its map of thread entries and the four process-wide objects.
#include "online/serialisation/instances/per_thread_values.h"

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/statistics/lists.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/framework/switches.h"
#include "online/foundation/objects/objects_records.h"
#include "online/online_methods.h"
#include "online/serialisation/instances/serialisation_thread_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::serialisation {
namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

// --- The class ------------------------------------------------------------------------------

constexpr vdk::own::Block kThreadValueMethods =
    MethodRun(48, MethodGroup::kCollectionsAndValues);
inline constexpr vdk::guest::Entry<kThreadValueMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kDeletePerThreadValueEntry;
inline constexpr vdk::guest::Entry<kThreadValueMethods.Address(1), void(uint32_t)>
    kPerThreadValueShutdownEntry;
inline constexpr vdk::guest::Entry<kThreadValueMethods.Address(2), void(uint32_t)>
    kForgetCurrentThreadEntry;
constexpr std::array<uint32_t, 3> kPerThreadValueSlots{kDeletePerThreadValueEntry.kAddress,
                                                       kPerThreadValueShutdownEntry.kAddress,
                                                       kForgetCurrentThreadEntry.kAddress};
constinit const foundation::FrameworkClass kPerThreadValueClass{"PerThreadValue",
                                                                kPerThreadValueSlots};

// --- The maps -------------------------------------------------------------------------------

// The entries of one object: thread id -> the guest block of its PerThreadEntry (category 7).
using EntryMap = std::map<uint32_t, uint32_t>;

// Every live per-thread value's map, by the object's guest address. The mutex is a leaf: nothing
// is called while it is held but the map itself, so a lookup may run under any framework lock
// (the lock order has no place for a lock that every lock holder may need).
std::mutex g_maps_mutex;
std::unordered_map<uint32_t, EntryMap>& Maps() {
  static auto* maps = new std::unordered_map<uint32_t, EntryMap>();
  return *maps;
}

using per_thread_detail::g_epoch;

// The calling thread's most recent lookups.
struct CachedCell {
  uint32_t object = 0;
  uint32_t thread = 0;
  uint64_t epoch = 0;
  uint32_t cell = 0;
};
constexpr uint32_t kCachedCells = 4;
thread_local std::array<CachedCell, kCachedCells> t_cells;
thread_local uint32_t t_next_cell = 0;

void ForgetCachedCells(uint32_t object) {
  for (CachedCell& cached : t_cells) {
    if (cached.object == object) cached = CachedCell{};
  }
  if (per_thread_detail::t_instance_cell.object == object)
    per_thread_detail::t_instance_cell = per_thread_detail::InstanceCell{};
}

void ResetPerThreadValues() {
  std::lock_guard guard(g_maps_mutex);
  Maps().clear();  // the guest memory they pointed into is gone
  g_epoch.fetch_add(1, std::memory_order_acq_rel);
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetPerThreadValues);

void CountEntries(uint32_t object, const EntryMap& entries) {
  At<PerThreadValueRecord>(object).entry_count = static_cast<uint32_t>(entries.size());
}

// The calling thread's entry block, made with `value` when it has none. 0 for an object without
// a map or when no block can be had.
uint32_t FindOrInsert(uint32_t object, uint32_t thread, uint32_t value) {
  {
    std::lock_guard guard(g_maps_mutex);
    const auto map = Maps().find(object);
    if (map == Maps().end()) return 0;
    const auto entry = map->second.find(thread);
    if (entry != map->second.end()) return entry->second;
  }
  // The block is taken outside the mutex: the allocator has hooks of its own.
  const uint32_t block = core_runtime::FrameworkAllocate(sizeof(PerThreadEntry),
                                                         AllocationCategory::kContainer);
  if (block == 0) return 0;
  At<PerThreadEntry>(block).thread_id = thread;
  At<PerThreadEntry>(block).value = value;
  std::lock_guard guard(g_maps_mutex);
  const auto map = Maps().find(object);
  if (map != Maps().end()) {
    const auto [entry, inserted] = map->second.emplace(thread, block);
    if (inserted) {
      CountEntries(object, map->second);
      return block;
    }
    // Only this thread inserts its own entry; kept for a map remade meanwhile.
    core_runtime::FrameworkRelease(block, AllocationCategory::kContainer);
    return entry->second;
  }
  core_runtime::FrameworkRelease(block, AllocationCategory::kContainer);
  return 0;
}

// Takes the object's map out (it no longer exists for lookups); the blocks are the caller's.
EntryMap TakeMap(uint32_t object) {
  std::lock_guard guard(g_maps_mutex);
  EntryMap entries;
  const auto map = Maps().find(object);
  if (map == Maps().end()) return entries;
  entries.swap(map->second);
  Maps().erase(map);
  g_epoch.fetch_add(1, std::memory_order_acq_rel);
  return entries;
}

void ReleaseEntries(const EntryMap& entries) {
  for (const auto& [thread, block] : entries)
    core_runtime::FrameworkRelease(block, AllocationCategory::kContainer);
}

uint32_t DeletePerThreadValueMethod(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kDeletePerThreadValueEntry);
  return DeletePerThreadValue(object, flags);
}
VDK_GUEST_FUNCTION(kDeletePerThreadValueEntry, DeletePerThreadValueMethod);

// The tracked-object list's shutdown notice: a per-thread value keeps its entries until it is
// destroyed.
void PerThreadValueShutdown(uint32_t /*object*/) {
  vdk::guest::Enter(kPerThreadValueShutdownEntry);
}
VDK_GUEST_FUNCTION(kPerThreadValueShutdownEntry, PerThreadValueShutdown);

void ForgetCurrentThreadMethod(uint32_t object) {
  vdk::guest::Enter(kForgetCurrentThreadEntry);
  ForgetCurrentThread(object);
}
VDK_GUEST_FUNCTION(kForgetCurrentThreadEntry, ForgetCurrentThreadMethod);

// --- The process-wide objects ---------------------------------------------------------------

// One object made in guest memory once per framework generation. A thread that asks for it while
// it is making it (a system error reported during construction) gets 0.
class ProcessValue {
 public:
  uint32_t Get() {
    const uint32_t generation = foundation::FrameworkGeneration();
    const uint64_t built = built_.load(std::memory_order_acquire);
    if (static_cast<uint32_t>(built >> 32) == generation && static_cast<uint32_t>(built) != 0)
        [[likely]] {
      return static_cast<uint32_t>(built);
    }
    return Make(generation);
  }

  // The object made in this generation, 0 while there is none (never makes one).
  uint32_t Peek() const {
    const uint64_t built = built_.load(std::memory_order_acquire);
    return static_cast<uint32_t>(built >> 32) == foundation::FrameworkGeneration()
               ? static_cast<uint32_t>(built)
               : 0;
  }

  // Deletes the object made in this generation and forgets it.
  void Destroy() {
    std::lock_guard guard(mutex_);
    const uint64_t built = built_.exchange(0, std::memory_order_acq_rel);
    if (static_cast<uint32_t>(built >> 32) != foundation::FrameworkGeneration()) return;
    if (const uint32_t object = static_cast<uint32_t>(built); object != 0)
      DeletePerThreadValue(object, foundation::kDeleteStorage);
  }

 private:
  uint32_t Make(uint32_t generation) {
    static thread_local bool t_making = false;
    if (t_making) return 0;
    std::lock_guard guard(mutex_);
    const uint64_t built = built_.load(std::memory_order_acquire);
    if (static_cast<uint32_t>(built >> 32) == generation && static_cast<uint32_t>(built) != 0)
      return static_cast<uint32_t>(built);
    t_making = true;
    const uint32_t object = core_runtime::FrameworkAllocate(sizeof(PerThreadValueRecord),
                                                            AllocationCategory::kObject);
    if (object != 0) {
      const uint32_t zero = core_runtime::FrameworkAllocate(4, AllocationCategory::kObject);
      if (zero != 0) {
        At<vdk::be_u32>(zero) = 0;
        ConstructPerThreadValue(object, zero);
        core_runtime::FrameworkRelease(zero, AllocationCategory::kObject);
        built_.store((static_cast<uint64_t>(generation) << 32) | object,
                     std::memory_order_release);
      } else {
        core_runtime::FrameworkRelease(object, AllocationCategory::kObject);
      }
    }
    t_making = false;
    if (object == 0)
      VDK_LOG_ERROR(foundation::OnlineLog(), "no guest memory for a per-thread value");
    return static_cast<uint32_t>(built_.load(std::memory_order_acquire));
  }

  std::mutex mutex_;
  std::atomic<uint64_t> built_{0};
};

constinit ProcessValue g_thread_instance;
constinit ProcessValue g_framework_thread;
constinit ProcessValue g_error_code;
constinit ProcessValue g_error_detail;

}  // namespace

uint32_t PerThreadValueTable() {
  return kPerThreadValueClass.Table();
}

void ConstructPerThreadValue(uint32_t object, uint32_t default_value) {
  vdk::guest::Enter<"ConstructPerThreadValue">();
  core_runtime::TrackedObjectInit(object);
  PerThreadValueRecord& record = At<PerThreadValueRecord>(object);
  record.table = PerThreadValueTable();
  const uint32_t value = At<vdk::be_u32>(default_value);
  record.default_value = value;
  core_runtime::CriticalSectionObjectInit(
      object + static_cast<uint32_t>(offsetof(PerThreadValueRecord, lock)), 0);
  record.entries_head = 0;
  record.entry_count = 0;
  {
    // A second construction without a destruction drops the earlier entries.
    const EntryMap earlier = TakeMap(object);
    ReleaseEntries(earlier);
    std::lock_guard guard(g_maps_mutex);
    Maps()[object];
  }
  FindOrInsert(object, foundation::FrameworkCurrentThreadId(), value);
}

void DestroyPerThreadValue(uint32_t object) {
  vdk::guest::Enter<"DestroyPerThreadValue">();
  PerThreadValueRecord& record = At<PerThreadValueRecord>(object);
  record.table = PerThreadValueTable();
  const EntryMap entries = TakeMap(object);
  ReleaseEntries(entries);
  record.entry_count = 0;
  ForgetCachedCells(object);
  core_runtime::CriticalSectionRelease(object +
                                       static_cast<uint32_t>(offsetof(PerThreadValueRecord, lock)));
  core_runtime::TrackedObjectDestroy(object);
}

uint32_t DeletePerThreadValue(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"DeletePerThreadValue">();
  DestroyPerThreadValue(object);
  if ((flags & foundation::kDeleteStorage) != 0)
    core_runtime::FrameworkRelease(object, AllocationCategory::kObject);
  return object;
}

void ForgetCurrentThread(uint32_t object) {
  vdk::guest::Enter<"ForgetCurrentThread">();
  const uint32_t thread = foundation::FrameworkCurrentThreadId();
  ForgetCachedCells(object);
  uint32_t block = 0;
  {
    std::lock_guard guard(g_maps_mutex);
    const auto map = Maps().find(object);
    if (map == Maps().end()) return;
    const auto entry = map->second.find(thread);
    if (entry == map->second.end()) return;
    block = entry->second;
    map->second.erase(entry);
    CountEntries(object, map->second);
  }
  core_runtime::FrameworkRelease(block, AllocationCategory::kContainer);
}

uint32_t GetPerThreadValue(uint32_t object) {
  if (object == 0) return 0;
  const uint32_t thread = foundation::FrameworkCurrentThreadId();
  const uint64_t epoch = g_epoch.load(std::memory_order_acquire);
  for (const CachedCell& cached : t_cells) {
    if (cached.object == object && cached.thread == thread && cached.epoch == epoch)
      return cached.cell;
  }
  vdk::guest::Enter<"GetPerThreadValue">();
  if (!vdk::guest::Holds<PerThreadValueRecord>(object)) return 0;
  const uint32_t block =
      FindOrInsert(object, thread, At<PerThreadValueRecord>(object).default_value);
  if (block == 0) return 0;
  const uint32_t cell = block + static_cast<uint32_t>(offsetof(PerThreadEntry, value));
  t_cells[t_next_cell] = CachedCell{object, thread, epoch, cell};
  t_next_cell = (t_next_cell + 1) % kCachedCells;
  return cell;
}

uint32_t ReadPerThreadWord(uint32_t object) {
  const uint32_t cell = GetPerThreadValue(object);
  return cell == 0 ? 0 : static_cast<uint32_t>(At<vdk::be_u32>(cell));
}

uint32_t SetPerThreadValue(uint32_t object, uint32_t value) {
  vdk::guest::Enter<"SetPerThreadValue">();
  StorePerThreadWord(object, At<vdk::be_u32>(value));
  return object;
}

void StorePerThreadWord(uint32_t object, uint32_t value) {
  const uint32_t cell = GetPerThreadValue(object);
  if (cell != 0) At<vdk::be_u32>(cell) = value;
}

uint32_t ThreadInstanceNumberObject() {
  return g_thread_instance.Get();
}
uint32_t LookUpThreadInstanceCell() {
  // Read before the lookup: a destruction or reset meanwhile leaves a cell that is never used.
  const uint64_t epoch = g_epoch.load(std::memory_order_acquire);
  const uint32_t generation = foundation::FrameworkGeneration();
  const uint32_t object = ThreadInstanceNumberObject();
  const uint32_t cell = GetPerThreadValue(object);
  if (cell != 0) {
    per_thread_detail::t_instance_cell = per_thread_detail::InstanceCell{
        object, foundation::FrameworkCurrentThreadId(), generation, cell, epoch};
  }
  return cell;
}

uint32_t CurrentFrameworkThreadObject() {
  return g_framework_thread.Get();
}
uint32_t LastSystemErrorCodeObject() {
  return g_error_code.Get();
}
uint32_t LastSystemErrorDetailObject() {
  return g_error_detail.Get();
}

void BuildPerThreadValues() {
  vdk::guest::Enter<"BuildPerThreadValues">();
  ThreadInstanceNumberObject();
  CurrentFrameworkThreadObject();
  LastSystemErrorCodeObject();
  LastSystemErrorDetailObject();
}

void DestroyPerThreadValues() {
  vdk::guest::Enter<"DestroyPerThreadValues">();
  g_error_detail.Destroy();
  g_error_code.Destroy();
  g_framework_thread.Destroy();
  g_thread_instance.Destroy();
}

void ForgetCurrentThreadValues() {
  vdk::guest::Enter<"ForgetCurrentThreadValues">();
  // Objects not made yet hold no entry to drop.
  for (const uint32_t object : {g_thread_instance.Peek(), g_framework_thread.Peek(),
                                g_error_code.Peek(), g_error_detail.Peek()}) {
    if (object != 0) ForgetCurrentThread(object);
  }
}

uint32_t GetCurrentFrameworkThread() {
  vdk::guest::Enter<"GetCurrentFrameworkThread">();
  return ReadPerThreadWord(CurrentFrameworkThreadObject());
}

void SetCurrentFrameworkThread(uint32_t thread) {
  vdk::guest::Enter<"SetCurrentFrameworkThread">();
  StorePerThreadWord(CurrentFrameworkThreadObject(), thread);
}

uint32_t GetCurrentThreadName() {
  vdk::guest::Enter<"GetCurrentThreadName">();
  const uint32_t thread = GetCurrentFrameworkThread();
  // The name is the FrameworkString after the class identity; a thread object outside guest
  // memory has none.
  if (!vdk::guest::HoldsBytes(thread, 8)) return 0;
  return At<strings::FrameworkString>(thread + 4).chars;
}

uint32_t GetLastSystemErrorCodeSlot() {
  vdk::guest::Enter<"GetLastSystemErrorCodeSlot">();
  GetPerThreadValue(LastSystemErrorDetailObject());
  return GetPerThreadValue(LastSystemErrorCodeObject());
}

}  // namespace tavo::online::serialisation
