// Function threads' start and the process-wide priority shuffler.
#include "online/connections/core/priority_shuffler.h"

#include <array>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/collections/secret_strings.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/threads/priority_randomiser.h"
#include "online/core_runtime/threads/threads_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/shared_objects/threads/shared_objects_thread_records.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::connections {
namespace {

using core_runtime::AllocationCategory;
using core_runtime::PriorityRandomiserRecord;
using shared_objects::FunctionThread;
using vdk::guest::At;

// Slot order is the call contract: slot 0 deletes the object, slot 1 is the function thread's own
// Run. The shuffler adds no Run, because its work is reached through the body address stored in
// the record.
constexpr std::array<uint32_t, 2> kShufflerSlots{kPriorityShufflerDeleteEntry.kAddress,
                                                 shared_objects::kFunctionThreadRunEntry.kAddress};
constinit const foundation::FrameworkClass kShufflerClass{"PriorityShuffler", kShufflerSlots};

uint32_t LockOf(uint32_t shuffler) {
  return shuffler + static_cast<uint32_t>(offsetof(PriorityRandomiserRecord, lock));
}

}  // namespace

bool StartFunctionThread(uint32_t thread, uint32_t argument, uint32_t entry, uint32_t extra,
                         uint8_t flag) {
  vdk::guest::Enter<"StartFunctionThread">();
  FunctionThread& binding = At<FunctionThread>(thread);
  // The names cross here: the parameter argument goes to context and extra goes to the binding's
  // argument, so the thread calls entry(argument, extra). All four fields are set before the
  // start, since the new thread may read them at once.
  binding.context = argument;
  binding.function = entry;
  binding.argument = extra;
  binding.flag = flag;
  return shared_objects::ThreadObjectStart(thread);
}

uint32_t PriorityShufflerTable() {
  return kShufflerClass.Table();
}

uint32_t ShuffleThreadPriorities(uint32_t shuffler, uint32_t /*extra*/) {
  vdk::guest::Enter(kShuffleThreadPrioritiesEntry);
  // The thread's work lasts as long as this call; DestroyPriorityShuffler ends it with the stop
  // byte and a wake, then joins.
  core_runtime::PriorityRandomiserRun(shuffler);
  return 0;
}
VDK_GUEST_FUNCTION(kShuffleThreadPrioritiesEntry, ShuffleThreadPriorities);

void ConstructPriorityShuffler(uint32_t shuffler) {
  vdk::guest::Enter<"ConstructPriorityShuffler">();
  {
    vdk::guest::StackLocal<vdk::be_u32> name;
    collections::StringFromHostText(name.address(), kPriorityShufflerName);
    shared_objects::FunctionThreadInit(shuffler, name.address(), 0);
    strings::StringDestroy(name.address());
  }
  PriorityRandomiserRecord& record = At<PriorityRandomiserRecord>(shuffler);
  // Set after the base's init, so the record ends up with the shuffler's class whatever table the
  // init left.
  record.thread.table = kShufflerClass.Table();
  core_runtime::CriticalSectionObjectInit(LockOf(shuffler), core_runtime::kProcessLockTag);
  // The body gets the record's own address as its first parameter and the extra word 0 as its
  // second.
  record.thread.argument = shuffler;
  record.stop_requested = 0;
  record.count = 0;
  record.thread.extra = 0;
  record.thread.body = kShuffleThreadPrioritiesEntry.kAddress;
  record.thread.flag = 1;
  // Started last: the new thread may use the lock, the count and the stop byte before this
  // constructor returns.
  shared_objects::ThreadObjectStart(shuffler);
}

void GetPriorityShuffler() {
  vdk::guest::Enter<"GetPriorityShuffler">();
  // Spares an allocation and a thread start when one is already published; the publish below makes
  // the binding decision.
  if (core_runtime::PriorityRandomiserInstance() != 0) return;
  const uint32_t shuffler =
      core_runtime::FrameworkAllocate(sizeof(PriorityRandomiserRecord), AllocationCategory::kObject);
  if (shuffler == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "priority shuffler: no memory");
    return;
  }
  ConstructPriorityShuffler(shuffler);
  // Callers on two threads may both have found none: the first published stays, a later one is
  // stopped and freed instead of being left running unreachable.
  if (!core_runtime::PublishPriorityRandomiserInstance(shuffler))
    DeletePriorityShufflerObject(shuffler, 1);
}

bool DestroyPriorityShuffler(uint32_t shuffler) {
  vdk::guest::Enter<"DestroyPriorityShuffler">();
  const uint32_t started =
      shuffler + static_cast<uint32_t>(offsetof(shared_objects::ThreadObject, start_requested));
  // A shuffler whose start was never requested has no thread to stop, so the wake and both joins
  // are skipped.
  if (shared_objects::LoadThreadByte(started) != 0) {
    // Stop byte first, then the wake: a body woken before the byte was set could find 0 and go
    // back to waiting.
    At<PriorityRandomiserRecord>(shuffler).stop_requested = 1;
    core_runtime::WakePriorityRandomiser();
    // The second join runs only when the first one fails; success in either goes on to the
    // teardown.
    if (!shared_objects::JoinThread(shuffler, kShufflerJoinMs) &&
        !shared_objects::JoinThread(shuffler, 0xFFFFFFFF)) {
      VDK_LOG_ERROR(foundation::OnlineLog(),
                    "priority shuffler {:#x}: its thread did not end; the object is kept",
                    shuffler);
      return false;
    }
  }
  // The lock goes only after the join, when the body can no longer take it, and before the base,
  // in the reverse order of construction.
  core_runtime::CriticalSectionRelease(LockOf(shuffler));
  At<PriorityRandomiserRecord>(shuffler).thread.table = kShufflerClass.Table();
  shared_objects::ThreadObjectDestroy(shuffler);
  return true;
}

uint32_t DeletePriorityShufflerObject(uint32_t shuffler, uint32_t flags) {
  vdk::guest::Enter(kPriorityShufflerDeleteEntry);
  // With flags 1 the block is freed and the returned address must not be used as an object; with
  // flags 0 only the contents are destroyed.
  if (DestroyPriorityShuffler(shuffler) && (flags & 1) != 0)
    core_runtime::FrameworkRelease(shuffler, AllocationCategory::kObject);
  return shuffler;
}
VDK_GUEST_FUNCTION(kPriorityShufflerDeleteEntry, DeletePriorityShufflerObject);

void DeletePriorityShuffler() {
  vdk::guest::Enter<"DeletePriorityShuffler">();
  const uint32_t shuffler = core_runtime::PriorityRandomiserInstance();
  core_runtime::SetPriorityRandomiserInstance(0);
  // With no shuffler published this does nothing. After the clear, GetPriorityShuffler can make a
  // new one.
  if (shuffler != 0) DeletePriorityShufflerObject(shuffler, 1);
}

}  // namespace tavo::online::connections
