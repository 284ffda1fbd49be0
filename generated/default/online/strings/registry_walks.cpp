// Registry walks and the observer broadcast.
#include "online/strings/registry_walks.h"

#include <mutex>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/core_runtime_list_records.h"
#include "online/core_runtime/core_runtime_meter_records.h"
#include "online/core_runtime/framework_allocator.h"
#include "online/core_runtime/framework_lock.h"
#include "online/core_runtime/intrusive_list.h"
#include "online/core_runtime/statistics_lock.h"
#include "online/foundation/c_string.h"
#include "online/foundation/foundation_state_machine_records.h"
#include "online/foundation/framework_state.h"
#include "online/strings/container_walks.h"
#include "online/strings/framework_clock.h"
#include "online/strings/strings_registry_records.h"
#include "online/strings/wait_timer.h"

namespace tavo::online::strings {
namespace {

using core_runtime::FrameworkLock;
using core_runtime::FrameworkLockingDisabled;
using core_runtime::FrameworkUnlock;
using foundation::CompositeLifecycleRecord;
using foundation::LifecycleObjectRecord;
using vdk::guest::At;

// Enters `lock` unless locking is disabled; Leave reads the switch again.
void Enter(uint32_t lock) {
  // With locking disabled nothing is entered, and the caller's walk runs without mutual exclusion.
  if (!FrameworkLockingDisabled()) FrameworkLock(lock);
}
// No scope object calls this, so a function that used Enter has to reach Leave on every path out.
void Leave(uint32_t lock) {
  if (!FrameworkLockingDisabled()) FrameworkUnlock(lock);
}

uint32_t ChildrenOf(uint32_t composite) {
  return composite + offsetof(CompositeLifecycleRecord, children);
}

// A block of guest memory made zero-filled on first use in a framework generation.
class GenerationBlock {
 public:
  // Allocates nothing; guest memory is taken by the first Get. The name is kept as a pointer and
  // must outlive the block, as the string literals used here do.
  GenerationBlock(const char* name, uint32_t size) : name_(name), size_(size) {}

  // The block; `init` runs once on a new block.
  template <typename Init>
  uint32_t Get(Init&& init) {
    // Held across allocation and `init`, so two threads arriving first cannot both make a block.
    // `init` must not call Get on the same block, since std::mutex is not recursive.
    std::lock_guard guard(mutex_);
    // A block made in generation 3 is returned for as long as the generation stays 3. At the first
    // call in generation 4 a new, zeroed block takes its place, so callers should fetch the
    // address anew and not keep it across generations.
    if (address_ == 0 || generation_ != foundation::FrameworkGeneration()) {
      generation_ = foundation::FrameworkGeneration();
      address_ = core_runtime::FrameworkAllocate(size_, core_runtime::AllocationCategory::kObject);
      // The address stays 0 after a failure, so the next call tries the allocation again.
      if (address_ == 0) {
        VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for the {}", name_);
        return 0;
      }
      // Comes before `init`, which can then set up only the parts where zero is not a valid start.
      vdk::crt::Memset(address_, 0, size_);
      init(address_);
    }
    return address_;
  }

 private:
  const char* name_;
  uint32_t size_;
  std::mutex mutex_;
  uint32_t address_ = 0;
  uint32_t generation_ = 0;
};

GenerationBlock& MeterRegistry() {
  // The language makes a local static once, on the first call, even when threads race. It holds
  // the bookkeeping; the list itself lies in guest memory.
  static GenerationBlock block("rate meter registry", sizeof(core_runtime::IntrusiveList));
  return block;
}

GenerationBlock& StatisticsRegistry() {
  static GenerationBlock block("sample statistics registry",
                               sizeof(SampleStatisticsRegistryRecord));
  return block;
}

}  // namespace

uint32_t FindChildInState(uint32_t composite, uint32_t state) {
  vdk::guest::Enter<"FindChildInState">();
  // The walk stops at the first child for which the lambda answers true.
  return FindInWordList(ChildrenOf(composite), [state](uint32_t child) {
    return At<LifecycleObjectRecord>(child).state == state;
  });
}

uint32_t FindChildByName(uint32_t composite, uint32_t name_ref) {
  vdk::guest::Enter<"FindChildByName">();
  // `name_ref` is the address of the word that holds the string, not the string itself.
  const uint32_t name = At<vdk::be_u32>(name_ref);
  return FindInWordList(ChildrenOf(composite), [name](uint32_t child) {
    // The child's name is the word before its state.
    const uint32_t child_name = At<vdk::be_u32>(child + offsetof(LifecycleObjectRecord, state) - 4);
    // Compares texts, so two separate string objects with the same characters match.
    return foundation::StringEquals(child_name, name);
  });
}

uint32_t FindFirstAccepting(uint32_t predicate_list, uint32_t argument) {
  vdk::guest::Enter<"FindFirstAccepting">();
  return FindInWordList(predicate_list + offsetof(PredicateListRecord, elements),
                        [argument](uint32_t element) {
                          // Runs the element's own method in the middle of the walk; a non-zero
                          // byte ends it with this element.
                          return vdk::guest::CallMethod<uint8_t(uint32_t, uint32_t)>(
                                     kElementPredicateSlot, element, argument) != 0;
                        });
}

uint32_t GetStaticRegistry() {
  vdk::guest::Enter<"GetStaticRegistry">();
  // No set-up is needed: in a zero-filled list head equals end and the count is 0, so a walk stops
  // at once.
  return MeterRegistry().Get([](uint32_t) {});
}

uint32_t FindRateMeterBySerial(uint32_t serial) {
  vdk::guest::Enter<"FindRateMeterBySerial">();
  const uint32_t lock = core_runtime::StatisticsLockAddress();
  if (lock == 0) return 0;
  Enter(lock);
  // Fetched with StatisticsLock already held, so the order is that lock first, then the block's
  // mutex.
  const uint32_t registry = GetStaticRegistry();
  uint32_t found = 0;
  if (registry != 0) {
    const core_runtime::IntrusiveList& list = At<core_runtime::IntrusiveList>(registry);
    uint32_t visited = 0;
    // Two bounds apply: the end marker and the count. With a count of 3 at most three meters are
    // examined, even if the links never reach the end marker.
    for (uint32_t meter = list.head; meter != list.end && visited < list.count; ++visited) {
      if (At<core_runtime::RateMeterRecord>(meter).serial == serial) {
        found = meter;
        // Leaves only the loop, so the shared exit below still releases the lock.
        break;
      }
      meter = core_runtime::IntrusiveListNext<core_runtime::ListLinks::kWords1And2>(meter);
    }
  }
  Leave(lock);
  return found;
}

void BroadcastToObservers(uint32_t subject, uint32_t argument) {
  vdk::guest::Enter<"BroadcastToObservers">();
  ForEachInTree(subject + offsetof(ObserverSubjectRecord, observers), [argument](uint32_t node) {
    const uint32_t observer = At<vdk::be_u32>(node + kTreeElement);
    // Called during the tree walk, and under the subject's lock when NotifyObserversLocked is the
    // caller.
    vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kObserverNotifySlot, observer, argument);
  });
}

void NotifyObserversLocked(uint32_t subject, uint32_t argument) {
  vdk::guest::Enter<"NotifyObserversLocked">();
  const uint32_t lock = subject + offsetof(ObserverSubjectRecord, lock);
  Enter(lock);
  BroadcastToObservers(subject, argument);
  Leave(lock);
}

uint32_t SampleStatisticsRegistry() {
  vdk::guest::Enter<"SampleStatisticsRegistry">();
  // Runs only for a new block. The lock object needs constructing, while the record list stays as
  // the zero fill left it.
  return StatisticsRegistry().Get([](uint32_t registry) {
    core_runtime::CriticalSectionObjectInit(
        registry + offsetof(SampleStatisticsRegistryRecord, lock), 0);
  });
}

void ResetAllSampleStatistics() {
  vdk::guest::Enter<"ResetAllSampleStatistics">();
  // Read ahead of Enter, so time spent waiting for the lock does not move the common reset time.
  const uint64_t now = CurrentTime();
  const uint32_t registry = SampleStatisticsRegistry();
  if (registry == 0) return;
  const uint32_t lock = registry + offsetof(SampleStatisticsRegistryRecord, lock);
  Enter(lock);
  FindInWordList(registry + offsetof(SampleStatisticsRegistryRecord, records),
                 [now](uint32_t record) {
                   SampleStatisticsReset(record, now);
                   // False keeps the walk going, so every record it reaches is reset.
                   return false;
                 });
  Leave(lock);
}

}  // namespace tavo::online::strings
