// Registry walks and the observer broadcast.
#include "online/strings/registries/registry_walks.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/lists/lists_records.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/statistics/lock.h"
#include "online/core_runtime/statistics/statistics_records.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/text/c_string.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/registries/strings_registry_records.h"
#include "online/strings/timing/wait_timer.h"

namespace tavo::online::strings {
namespace {

using foundation::CompositeLifecycleRecord;
using foundation::LifecycleObjectRecord;
using vdk::guest::At;

// Only adds the offset of the child list inside the record. Nothing is read, so a composite of 0
// is not caught here.
uint32_t ChildrenOf(uint32_t composite) {
  return composite + offsetof(CompositeLifecycleRecord, children);
}

// The process-wide registries, made zero-filled on first use in a framework generation: the rate
// meters' list, and the sample statistics' lock object and list.
constinit core_runtime::ProcessLockedRecord g_meter_registry{
    "rate meter registry", sizeof(core_runtime::IntrusiveList), 0, 0, 0};
// This record carries its own lock object, so the lock's offset is passed along. The meter
// registry above has none and is guarded by StatisticsLock instead.
constinit core_runtime::ProcessLockedRecord g_statistics_registry{
    "sample statistics registry", sizeof(SampleStatisticsRegistryRecord),
    offsetof(SampleStatisticsRegistryRecord, lock), 1, 0};

}  // namespace

// Reads each child's stored state word and does not ask its state method, so a child that is
// itself a composite is judged by its own word, not by its children's. The match is exact
// equality, not a bit test.
uint32_t FindChildInState(uint32_t composite, uint32_t state) {
  vdk::guest::Enter<"FindChildInState">();
  return FindInWordList(ChildrenOf(composite), [state](uint32_t child) {
    return At<LifecycleObjectRecord>(child).state == state;
  });
}

uint32_t FindChildByName(uint32_t composite, uint32_t name_ref) {
  vdk::guest::Enter<"FindChildByName">();
  // The reference is followed once, before the walk, so `name_ref` must be readable even when the
  // composite has no children.
  const uint32_t name = At<vdk::be_u32>(name_ref);
  return FindInWordList(ChildrenOf(composite), [name](uint32_t child) {
    // The child's name is the word before its state.
    const uint32_t child_name = At<vdk::be_u32>(child + offsetof(LifecycleObjectRecord, state) - 4);
    return foundation::StringEquals(child_name, name);
  });
}

uint32_t FindFirstAccepting(uint32_t predicate_list, uint32_t argument) {
  vdk::guest::Enter<"FindFirstAccepting">();
  // The list starts after the record's leading word, at offset 4.
  return FindInWordList(predicate_list + offsetof(PredicateListRecord, elements),
                        [argument](uint32_t element) {
                          // The answer is a byte and not a strict bool: 2 accepts just as 1 does.
                          return vdk::guest::CallMethod<uint8_t(uint32_t, uint32_t)>(
                                     kElementPredicateSlot, element, argument) != 0;
                        });
}

uint32_t GetStaticRegistry() {
  vdk::guest::Enter<"GetStaticRegistry">();
  return g_meter_registry.Address();
}

// A result of 0 covers three cases the caller cannot tell apart: no lock address, no registry, or
// no meter with this serial.
uint32_t FindRateMeterBySerial(uint32_t serial) {
  vdk::guest::Enter<"FindRateMeterBySerial">();
  const uint32_t lock = core_runtime::StatisticsLockAddress();
  if (lock == 0) return 0;
  // Held until the function returns, so the early return for a missing registry releases it too.
  core_runtime::FrameworkScopedLock held(lock);
  const uint32_t registry = GetStaticRegistry();
  if (registry == 0) return 0;
  // The link kind must match the words the meters are chained through; another kind would follow
  // unrelated fields as links.
  return core_runtime::IntrusiveListWalk<core_runtime::ListLinks::kWords1And2>(
      registry, [serial](uint32_t meter) {
        return At<core_runtime::RateMeterRecord>(meter).serial == serial;
      });
}

void BroadcastToObservers(uint32_t subject, uint32_t argument) {
  vdk::guest::Enter<"BroadcastToObservers">();
  ForEachInTree(subject + offsetof(ObserverSubjectRecord, observers), [argument](uint32_t node) {
    // The walk hands over tree nodes, not observers; the observer pointer is the element stored
    // inside the node.
    const uint32_t observer = At<vdk::be_u32>(node + kTreeElement);
    vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kObserverNotifySlot, observer, argument);
  });
}

void NotifyObserversLocked(uint32_t subject, uint32_t argument) {
  vdk::guest::Enter<"NotifyObserversLocked">();
  // Taken before the observer tree is read and kept through every notification, so a slow observer
  // keeps the subject locked for that long.
  core_runtime::FrameworkScopedLock held(subject + offsetof(ObserverSubjectRecord, lock));
  BroadcastToObservers(subject, argument);
}

uint32_t SampleStatisticsRegistry() {
  vdk::guest::Enter<"SampleStatisticsRegistry">();
  return g_statistics_registry.Address();
}

void ResetAllSampleStatistics() {
  vdk::guest::Enter<"ResetAllSampleStatistics">();
  // One reading serves all records, so they restart from the same moment. If the lock is then
  // waited on for 5 ms, that moment lies 5 ms before the first reset.
  const uint64_t now = CurrentTime();
  const uint32_t registry = SampleStatisticsRegistry();
  // Must come before the lock address is formed, which would otherwise be an offset from 0.
  if (registry == 0) return;
  core_runtime::FrameworkScopedLock held(registry + offsetof(SampleStatisticsRegistryRecord, lock));
  FindInWordList(registry + offsetof(SampleStatisticsRegistryRecord, records),
                 [now](uint32_t record) {
                   SampleStatisticsReset(record, now);
                   // Never reports a match, which turns the search into a visit of the whole list;
                   // its result is dropped.
                   return false;
                 });
}

}  // namespace tavo::online::strings
