// The process-wide registry chain and its broadcasts.
#include "online/foundation/objects/global_registry.h"

#include <array>
#include <atomic>
#include <mutex>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// The position in this array is the slot number in the guest table, so the order has to agree with
// the slot constants used by the Method objects below.
constexpr std::array<uint32_t, 6> kRegistryEntrySlots{
    kRegistryEntryDeletingDestructorEntry.kAddress,
    kRegistryEntryOnFrameworkStartEntry.kAddress,
    kRegistryEntryOnFrameworkStopEntry.kAddress,
    kRegistryEntryOnInstanceCreatedEntry.kAddress,
    kRegistryEntryGetNextEntry.kAddress,
    kRegistryEntrySetNextEntry.kAddress};
constinit const FrameworkClass kRegistryEntryClass{"RegistryEntry", kRegistryEntrySlots};

// Calls through these go by the slot in the entry's own table, so an entry class that replaces a
// slot has its own function run, for links as well as for hooks.
inline constexpr vdk::guest::Method<kRegistryGetNextSlot, uint32_t(uint32_t)> kGetNext;
inline constexpr vdk::guest::Method<kRegistrySetNextSlot, void(uint32_t, uint32_t)> kSetNext;
inline constexpr vdk::guest::Method<kOnFrameworkStartSlot, void(uint32_t)> kOnStart;
inline constexpr vdk::guest::Method<kOnFrameworkStopSlot, void(uint32_t)> kOnStop;
inline constexpr vdk::guest::Method<kOnInstanceCreatedSlot, void(uint32_t, uint32_t)> kOnCreated;

// The chain's process-wide state (words of the framework's data on the console).
std::atomic<uint32_t> g_head{0};
// Kept beside the chain so that the count can be read without a walk. Every link or unlink under
// the mutex must adjust it.
std::atomic<uint32_t> g_count{0};
std::atomic<uint32_t> g_instance_count{1};
// Adding and removing entries: variables made on first use link themselves from any thread, and
// two appends that read the same tail would drop one of them. Recursive, since an entry's slots
// run inside.
std::recursive_mutex g_chain_mutex;

// Forgets the chain and restores the starting values. The entries themselves are not touched and
// keep their links.
void ResetRegistry() {
  g_head.store(0);
  g_count.store(0);
  g_instance_count.store(1);
}
// The variable exists for its initialiser, which registers the reset function during static
// initialisation.
[[maybe_unused]] const bool g_registered = OnFrameworkReset(&ResetRegistry);

// Calls `step` on every entry from the head; the next entry is read after the step returns, so
// an entry linked behind the current one by its hook is met in the same pass.
template <typename Step>
void ForEachEntry(Step step) {
  // Takes no chain lock: hooks run without g_chain_mutex held by this walk.
  for (uint32_t entry = g_head.load(); entry != 0;) {
    step(entry);
    entry = kGetNext(entry);
  }
}

uint32_t RegistryEntryDeletingDestructor(uint32_t entry, uint32_t flags) {
  vdk::guest::Enter<"RegistryEntryDeletingDestructor">();
  return strings::DeleteRestoringTable(entry, flags, RegistryEntryTable());
}
VDK_GUEST_FUNCTION(kRegistryEntryDeletingDestructorEntry, RegistryEntryDeletingDestructor);

// The three hooks do nothing by default, so an entry class needs to supply only those it reacts
// to.
void RegistryEntryOnFrameworkStart(uint32_t) {}
VDK_GUEST_FUNCTION(kRegistryEntryOnFrameworkStartEntry, RegistryEntryOnFrameworkStart);
void RegistryEntryOnFrameworkStop(uint32_t) {}
VDK_GUEST_FUNCTION(kRegistryEntryOnFrameworkStopEntry, RegistryEntryOnFrameworkStop);
void RegistryEntryOnInstanceCreated(uint32_t, uint32_t) {}
VDK_GUEST_FUNCTION(kRegistryEntryOnInstanceCreatedEntry, RegistryEntryOnInstanceCreated);

}  // namespace

uint32_t RegistryEntryTable() {
  return kRegistryEntryClass.Table();
}

// Clears the link as well as setting the table: GlobalRegistryAdd does not clear it, and a
// leftover link would pull other entries into the chain.
void RegistryEntryInit(uint32_t entry) {
  vdk::guest::Enter<"RegistryEntryInit">();
  RegistryEntryRecord& record = At<RegistryEntryRecord>(entry);
  record.table = RegistryEntryTable();
  record.next = 0;
}

// Restores the base table only. The entry is not unlinked and its link stays as it was; leaving
// the chain takes GlobalRegistryRemove.
void RegistryEntryReset(uint32_t entry) {
  vdk::guest::Enter<"RegistryEntryReset">();
  At<RegistryEntryRecord>(entry).table = RegistryEntryTable();
}

uint32_t RegistryEntryGetNext(uint32_t entry) {
  return At<RegistryEntryRecord>(entry).next;
}
VDK_GUEST_FUNCTION(kRegistryEntryGetNextEntry, RegistryEntryGetNext);

void RegistryEntrySetNext(uint32_t entry, uint32_t next) {
  At<RegistryEntryRecord>(entry).next = next;
}
VDK_GUEST_FUNCTION(kRegistryEntrySetNextEntry, RegistryEntrySetNext);

// Appends at the tail, so broadcasts reach entries in the order they were added. The first
// argument is not used; the chain is process-wide. A null entry is ignored.
void GlobalRegistryAdd(uint32_t, uint32_t entry) {
  vdk::guest::Enter<"GlobalRegistryAdd">();
  if (entry == 0) return;
  std::lock_guard lock(g_chain_mutex);
  const uint32_t head = g_head.load();
  if (head == 0) {
    g_head.store(entry);
    g_count.store(1);
    return;
  }
  uint32_t last = head;
  // Walks to the tail and stops early if the entry is met on the way. In A, B, C, adding B stops
  // with last = B, while adding D ends with last = C.
  for (uint32_t next = kGetNext(last); next != 0; next = kGetNext(last)) {
    if (last == entry) break;
    last = next;
  }
  // Also catches an entry that is itself the tail, for which the loop ends without its break.
  // Linking it again would make it point to itself, and later walks would not end.
  if (last == entry) {
    VDK_LOG_ERROR(OnlineLog(), "registry entry {:#010x} is already in the chain: not added again",
                  entry);
    return;
  }
  kSetNext(last, entry);
  g_count.fetch_add(1);
}

// Unlinks the entry and clears its link, so it can be added again later. An entry that is not in
// the chain leaves both chain and count unchanged.
void GlobalRegistryRemove(uint32_t, uint32_t entry) {
  vdk::guest::Enter<"GlobalRegistryRemove">();
  std::lock_guard lock(g_chain_mutex);
  const uint32_t head = g_head.load();
  if (head == 0) return;
  if (head == entry) {
    // The successor must be read before the entry's link is cleared on the following line, or the
    // rest of the chain would be lost.
    g_head.store(kGetNext(entry));
    kSetNext(entry, 0);
    g_count.fetch_sub(1);
    return;
  }
  uint32_t previous = head;
  for (uint32_t current = kGetNext(head); current != 0;) {
    // Read ahead of the comparison because it serves both cases: the new link of the previous
    // entry on a match, the next step otherwise. Removing B from A, B, C links A to C.
    const uint32_t next = kGetNext(current);
    if (current == entry) {
      kSetNext(previous, next);
      kSetNext(entry, 0);
      g_count.fetch_sub(1);
      return;
    }
    previous = current;
    current = next;
  }
}

// Counts links from the head, index 0 being the head itself. An index at or past the end gives 0:
// with three entries, index 3 walks off the tail.
uint32_t GlobalRegistryAt(uint32_t index) {
  vdk::guest::Enter<"GlobalRegistryAt">();
  uint32_t entry = g_head.load();
  for (uint32_t step = 0; step < index && entry != 0; ++step) {
    entry = kGetNext(entry);
  }
  return entry;
}

// The inverse of GlobalRegistryAt for linked entries. Positions shift down when an earlier entry
// is removed, so a result holds only while the chain is unchanged.
uint32_t GlobalRegistryIndexOf(uint32_t entry) {
  vdk::guest::Enter<"GlobalRegistryIndexOf">();
  uint32_t position = 0;
  for (uint32_t current = g_head.load(); current != 0; current = kGetNext(current)) {
    if (current == entry) return position;
    ++position;
  }
  return kRegistryNotLinked;
}

uint32_t GlobalRegistryCount() {
  return g_count.load();
}

uint32_t GlobalRegistryHead() {
  return g_head.load();
}

void GlobalRegistryStartup(uint32_t, uint32_t instance_count) {
  vdk::guest::Enter<"GlobalRegistryStartup">();
  // Stored before the broadcast, so that start hooks asking for the instance count see the new
  // value.
  g_instance_count.store(instance_count);
  ForEachEntry([](uint32_t entry) { kOnStart(entry); });
}

void GlobalRegistryShutdown(uint32_t) {
  vdk::guest::Enter<"GlobalRegistryShutdown">();
  ForEachEntry([](uint32_t entry) { kOnStop(entry); });
  // Reset after the broadcast, so stop hooks can still read the count set at startup.
  g_instance_count.store(1);
}

// Reaches the entries linked at the time of the call; one added later is not told of earlier
// instances.
void GlobalRegistryInstanceCreated(uint32_t, uint32_t instance) {
  vdk::guest::Enter<"GlobalRegistryInstanceCreated">();
  ForEachEntry([instance](uint32_t entry) { kOnCreated(entry, instance); });
}

uint32_t GlobalRegistryInstanceCount() {
  return g_instance_count.load();
}

// Changes the count without any broadcast, unlike GlobalRegistryStartup.
void SetGlobalRegistryInstanceCount(uint32_t count) {
  g_instance_count.store(count);
}

}  // namespace tavo::online::foundation
