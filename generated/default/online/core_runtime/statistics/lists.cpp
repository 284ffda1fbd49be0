// The named-statistic and tracked-object lists and the locked counter.
#include "online/core_runtime/statistics/lists.h"

#include <array>
#include <atomic>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/online_methods.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/intrusive_list_identity.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

// The two process-wide lists, each with its lock object after the list record.
constinit ProcessLockedRecord g_named_statistics{"named statistic list", sizeof(LockedProcessList),
                                                 offsetof(LockedProcessList, lock), 1,
                                                 kProcessLockTag};
constinit ProcessLockedRecord g_tracked_objects{"tracked object list", sizeof(LockedProcessList),
                                                offsetof(LockedProcessList, lock), 1, 0};

ProcessLockedRecord& NamedStatistics() {
  return g_named_statistics;
}

ProcessLockedRecord& TrackedObjects() {
  return g_tracked_objects;
}

// Gates appending, removing and notifying. GetTrackedObjectList and EnableTracking turn it on; the
// teardown and a framework reset turn it off.
std::atomic<bool> g_tracking_enabled{false};
// Set by the exit-time teardown: the list is not made again in this framework generation, so
// tracked objects made or destroyed afterwards are neither linked nor unlinked.
std::atomic<bool> g_tracking_torn_down{false};

// The tracked-object base class's methods, at addresses of our own.
constexpr vdk::own::Block kListMethods = MethodRun(43, MethodGroup::kAllocationAndLocks);
inline constexpr vdk::guest::Entry<kListMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kTrackedObjectDeletingDestructorEntry;
inline constexpr vdk::guest::Entry<kListMethods.Address(1), void(uint32_t)>
    kTrackedObjectOnTrackingShutdownEntry;
inline constexpr vdk::guest::Entry<kListMethods.Address(2), void(uint32_t)>
    kTrackedObjectOnThreadFinishedEntry;
// The order is the contract: NotifyTracked calls a method by its slot number, so swapping the last
// two would send thread-exit notifications to the shutdown method and the reverse.
constexpr std::array<uint32_t, 3> kTrackedObjectSlots{
    kTrackedObjectDeletingDestructorEntry.kAddress, kTrackedObjectOnTrackingShutdownEntry.kAddress,
    kTrackedObjectOnThreadFinishedEntry.kAddress};
constinit const foundation::FrameworkClass kTrackedObjectClass{"TrackedObject",
                                                               kTrackedObjectSlots};


void TrackedObjectOnTrackingShutdown(uint32_t /*object*/) {
  vdk::guest::Enter(kTrackedObjectOnTrackingShutdownEntry);
}
VDK_GUEST_FUNCTION(kTrackedObjectOnTrackingShutdownEntry, TrackedObjectOnTrackingShutdown);

void TrackedObjectOnThreadFinished(uint32_t /*object*/) {
  vdk::guest::Enter(kTrackedObjectOnThreadFinishedEntry);
}
VDK_GUEST_FUNCTION(kTrackedObjectOnThreadFinishedEntry, TrackedObjectOnThreadFinished);

// Both flags go back together. If the torn-down flag stayed set, GetTrackedObjectList and
// EnableTracking could never turn tracking on again in the next generation.
void ResetTracking() {
  g_tracking_enabled.store(false);
  g_tracking_torn_down.store(false);
}
// Exists for its initializer, which registers the reset hook during static initialization; the
// value itself is not read.
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetTracking);

// Plain address arithmetic without a null test: a list of 0 would give a small non-zero address
// that looks like a lock, so a caller that may hold 0 tests the list first.
uint32_t LockOfList(uint32_t list) {
  return list + offsetof(LockedProcessList, lock);
}

// Calls visit(entry) for each entry (bounded by the list's count, and ended at an entry met
// before: links that loop).
template <ListLinks kLinks, typename Visit>
void WalkList(uint32_t list, Visit visit) {
  IntrusiveListWalk<kLinks>(list, [&visit](uint32_t entry) {
    visit(entry);
    // False keeps the walk going. A true answer marks the entry as found, which is how
    // NamedStatisticDestroy uses the same walk as a search.
    return false;
  });
}

// The switch is read before the lock is touched, because after the teardown the lock's critical
// section has been released. The lock is then held across the calls, and each object answers
// through its own method table, so a derived class's override in that slot is what runs.
void NotifyTracked(uint32_t list, uint32_t slot) {
  if (!g_tracking_enabled.load()) return;
  FrameworkScopedLock lock(LockOfList(list));
  WalkList<ListLinks::kWords2And3>(
      list, [slot](uint32_t object) { vdk::guest::CallMethod<void(uint32_t)>(slot, object); });
}

}  // namespace

uint32_t NamedStatisticListAddress() {
  vdk::guest::Enter<"NamedStatisticListAddress">();
  return NamedStatistics().Address();
}

uint32_t NamedStatisticLockAddress() {
  vdk::guest::Enter<"NamedStatisticLockAddress">();
  const uint32_t list = NamedStatistics().Address();
  return list == 0 ? 0 : LockOfList(list);
}

void NamedStatisticInit(uint32_t entry, uint32_t name) {
  vdk::guest::Enter<"NamedStatisticInit">();
  NamedStatistic& statistic = At<NamedStatistic>(entry);
  statistic.next = 0;
  statistic.prev = 0;
  strings::DuplicateString(entry + offsetof(NamedStatistic, name), name);
  // The extremes start at the opposite ends of the unsigned range so that the first sample
  // replaces both. Samples 7 and then 3 leave minimum 3, maximum 7, sum 10 and samples 2.
  statistic.minimum = 0xFFFFFFFFu;
  statistic.maximum = 0;
  statistic.sum = 0;
  statistic.samples = 0;
  // The entry is linked last, when its name and numbers are complete, so a walk under the lock
  // never meets a half-filled record. Without a list the entry still works as a statistic; it is
  // just not reached by the reset and report walks.
  const uint32_t list = NamedStatistics().Address();
  if (list == 0) return;
  FrameworkScopedLock lock(LockOfList(list));
  IntrusiveListPushBack<ListLinks::kWords1And2>(list, entry);
}

void NamedStatisticDestroy(uint32_t entry) {
  vdk::guest::Enter<"NamedStatisticDestroy">();
  if (const uint32_t list = NamedStatistics().Address(); list != 0) {
    FrameworkScopedLock lock(LockOfList(list));
    // Found by a walk of the list: a record that is not on it (its links stale or never set)
    // unlinks nothing.
    const auto is_entry = [entry](uint32_t listed) { return listed == entry; };
    if (IntrusiveListWalk<ListLinks::kWords1And2>(list, is_entry) != 0)
      IntrusiveListErase<ListLinks::kWords1And2>(list, entry);
  }
  // The name is freed after the entry has left the list, so a walk cannot reach an entry whose
  // name is gone. This also runs when there is no list, since the entry owns its copy either way.
  strings::StringDestroy(entry + offsetof(NamedStatistic, name));
}

void RecordStatisticSample(uint32_t entry, uint32_t value) {
  vdk::guest::Enter<"RecordStatisticSample">();
  NamedStatistic& statistic = At<NamedStatistic>(entry);
  statistic.sum = statistic.sum + value;
  statistic.samples = statistic.samples + 1;
  // Two independent tests, not an else: a first sample of 5 must both lower the minimum from
  // 0xFFFFFFFF and raise the maximum from 0.
  if (value < statistic.minimum) statistic.minimum = value;
  if (value > statistic.maximum) statistic.maximum = value;
}

void ResetNamedStatistics() {
  vdk::guest::Enter<"ResetNamedStatistics">();
  const uint32_t list = NamedStatistics().Address();
  if (list == 0) return;
  FrameworkScopedLock lock(LockOfList(list));
  // Only the numbers are reset; links and name stay, so the entries remain listed and go on
  // collecting samples.
  WalkList<ListLinks::kWords1And2>(list, [](uint32_t entry) {
    NamedStatistic& statistic = At<NamedStatistic>(entry);
    statistic.minimum = 0xFFFFFFFFu;
    statistic.maximum = 0;
    statistic.sum = 0;
    statistic.samples = 0;
  });
}

void ReportNamedStatistics() {
  vdk::guest::Enter<"ReportNamedStatistics">();
  const uint32_t list = NamedStatistics().Address();
  if (list == 0) return;
  FrameworkScopedLock lock(LockOfList(list));
  WalkList<ListLinks::kWords1And2>(list, [](uint32_t) {});
}

// Asking for the address has a side effect: it turns tracking on. After the teardown the address
// is still returned but the switch stays off, so appends and removals with it return early.
uint32_t GetTrackedObjectList() {
  vdk::guest::Enter<"GetTrackedObjectList">();
  const uint32_t list = TrackedObjects().Address();
  if (list != 0 && !g_tracking_torn_down.load()) g_tracking_enabled.store(true);
  return list;
}

void EnableTracking() {
  // After the exit-time teardown the switch stays off: the torn-down list's lock is gone.
  if (!g_tracking_torn_down.load()) g_tracking_enabled.store(true);
}

uint32_t TrackedObjectDeletingDestructor(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kTrackedObjectDeletingDestructorEntry);
  // The object is unlinked before its memory can go back, since removal works on links stored
  // inside it. With flags 1 it is destroyed and freed; with flags 0 only destroyed, and the
  // storage stays with its owner.
  TrackedObjectDestroy(object);
  if ((flags & 1) != 0) FrameworkDelete(object);
  // The address is returned even when the object was just freed, so after a call with bit 0 set it
  // must not be dereferenced.
  return object;
}
VDK_GUEST_FUNCTION(kTrackedObjectDeletingDestructorEntry, TrackedObjectDeletingDestructor);

uint32_t TrackedObjectTable() {
  return kTrackedObjectClass.Table();
}

uint32_t TrackedObjectInit(uint32_t object) {
  vdk::guest::Enter<"TrackedObjectInit">();
  TrackedObject& tracked = At<TrackedObject>(object);
  // The table and the cleared links must be in place before the append: once the object is listed,
  // a notification may call through its table.
  tracked.table = TrackedObjectTable();
  tracked.next = 0;
  tracked.prev = 0;
  // The argument is evaluated first, so the first tracked object turns tracking on before
  // InstanceListAppend tests the switch.
  InstanceListAppend(GetTrackedObjectList(), object);
  return object;
}

void TrackedObjectDestroy(uint32_t object) {
  vdk::guest::Enter<"TrackedObjectDestroy">();
  // By now the derived part has been destroyed. Putting the base table back means that a
  // notification arriving before the unlinking reaches the empty base methods and not a derived
  // override.
  At<TrackedObject>(object).table = TrackedObjectTable();
  InstanceListRemove(GetTrackedObjectList(), object);
}

void InstanceListAppend(uint32_t list, uint32_t object) {
  vdk::guest::Enter<"InstanceListAppend">();
  // Tested before the lock is entered, for the teardown releases that lock. An object made while
  // tracking is off stays unlinked and is not added later when tracking comes on.
  if (!g_tracking_enabled.load() || list == 0) return;
  FrameworkScopedLock lock(LockOfList(list));
  // An object linked already (here or in another list) is refused rather than linked twice.
  strings::IntrusiveListAppendUnlinked<ListLinks::kWords2And3>(list, object);
}

void InstanceListRemove(uint32_t list, uint32_t object) {
  vdk::guest::Enter<"InstanceListRemove">();
  if (!g_tracking_enabled.load() || list == 0) return;
  FrameworkScopedLock lock(LockOfList(list));
  // Found by a walk of this list: an object linked into another list is left alone.
  strings::IntrusiveListRemoveValue<ListLinks::kWords2And3>(list, object);
}

bool TrackingEnabled() {
  return g_tracking_enabled.load();
}

void NotifyTrackedObjectsShutdown(uint32_t list) {
  vdk::guest::Enter<"NotifyTrackedObjectsShutdown">();
  NotifyTracked(list, kTrackedObjectOnTrackingShutdownSlot);
}

void NotifyTrackedObjectsThreadFinished(uint32_t list) {
  vdk::guest::Enter<"NotifyTrackedObjectsThreadFinished">();
  NotifyTracked(list, kTrackedObjectOnThreadFinishedSlot);
}

void TrackedObjectListTeardown(uint32_t list) {
  vdk::guest::Enter<"TrackedObjectListTeardown">();
  // Must come first: the walk needs the lock and does nothing once the switch is off.
  NotifyTrackedObjectsShutdown(list);
  // Set before the switch is cleared, so that a GetTrackedObjectList call falling between the two
  // stores does not turn tracking on again.
  g_tracking_torn_down.store(true);
  g_tracking_enabled.store(false);
  // Released only after the switch is off, because append, remove and notify test the switch
  // before they enter this lock.
  CriticalSectionRelease(LockOfList(list));
  IntrusiveList& head = At<IntrusiveList>(list);
  // Only the list record is emptied. The objects keep their old link values, and their later
  // destruction does not follow them, since removal returns early with tracking off.
  head.head = 0;
  head.tail = 0;
  head.count = 0;
}

// Read and write happen under one hold of the lock, so concurrent callers get distinct old values.
// A counter of 0 returns 0 and becomes 1; 0xFFFFFFFF wraps to 0.
uint32_t LockedCounterIncrement(uint32_t counter) {
  vdk::guest::Enter<"LockedCounterIncrement">();
  FrameworkScopedLock lock(counter + offsetof(LockedCounter, lock));
  LockedCounter& record = At<LockedCounter>(counter);
  const uint32_t old = record.value;
  record.value = old + 1;
  return old;
}

uint32_t LockedCounterDecrement(uint32_t counter) {
  vdk::guest::Enter<"LockedCounterDecrement">();
  FrameworkScopedLock lock(counter + offsetof(LockedCounter, lock));
  LockedCounter& record = At<LockedCounter>(counter);
  // The old value tells a caller whether it was the last: a return of 1 means the counter has just
  // reached 0. Decrementing 0 returns 0 and leaves 0xFFFFFFFF.
  const uint32_t old = record.value;
  record.value = old - 1;
  return old;
}

}  // namespace tavo::online::core_runtime
