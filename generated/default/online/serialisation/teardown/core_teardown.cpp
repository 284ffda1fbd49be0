// The framework core's destruction and waits, the string-holding objects' deleting destructors
// and the exit-time routines of the shared objects.
#include "online/serialisation/teardown/core_teardown.h"

#include <cstddef>
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_trees.h"
#include "online/collections/string_records.h"
#include "online/connections/core/connections_core_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_event_table.h"
#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/serialisation/statistics/registered_statistics.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/shared_objects/threads/wait_events.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/repeat_guard.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/timing/wait_timer.h"

namespace tavo::online::serialisation {
namespace {

using connections::FrameworkCore;
using core_runtime::AllocationCategory;
using core_runtime::IntrusiveList;
using vdk::guest::At;

// Both unlinking loops below erase with these link words, so a job must be threaded through the
// same pair in whichever list holds it.
constexpr auto kJobLinks = core_runtime::ListLinks::kWords3And4;

uint32_t CoreMember(uint32_t core, size_t offset) {
  return core + static_cast<uint32_t>(offset);
}

// Unlinks every element of the list from its head, at most as many as it counts (the elements
// are not released).
void UnlinkAll(uint32_t list) {
  // Read once, before the first erase. A bound reread on each pass would shrink as jobs leave, so
  // a list of 4 would stop after two. A fixed bound also ends the loop when damaged links form a
  // ring.
  const uint32_t bound = At<IntrusiveList>(list).count;
  for (uint32_t steps = 0; steps < bound; ++steps) {
    const uint32_t job = At<IntrusiveList>(list).head;
    if (job == At<IntrusiveList>(list).end) break;
    // The links are checked before the erase because erasing writes through them to the
    // neighbours.
    if (!shared_objects::JobLinkedSoundly(list, job)) {
      strings::ReportBrokenContainer(list);
      break;
    }
    core_runtime::IntrusiveListErase<kJobLinks>(list, job);
  }
  // The header is emptied even when the loop stopped early, so a damaged list still reads as empty
  // afterwards; jobs not reached keep their old link words.
  IntrusiveList& record = At<IntrusiveList>(list);
  record.head = 0;
  record.tail = 0;
  record.count = 0;
}

}  // namespace

void FrameworkCoreDestroy(uint32_t core) {
  vdk::guest::Enter<"FrameworkCoreDestroy">();
  FrameworkCore& record = At<FrameworkCore>(core);
  // Written before the first step, so whatever table the object carried on entry, calls made
  // through it during the teardown find the core's own.
  record.table = connections::FrameworkCoreTable();
  const uint32_t pool = record.pool;
  // The pool's threads are stopped before its method 0 deletes it, and both happen before the
  // lists and locks below are taken apart. The field is then zeroed so that the core no longer
  // names the deleted pool.
  if (pool != 0) {
    connections::StopThreadGroup(pool);
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, pool, 1u);
    record.pool = 0;
  }
  // The standing jobs hold one reference each, the list's.
  const uint32_t standing = CoreMember(core, connections::kCoreStandingJobs);
  const uint32_t bound = At<IntrusiveList>(standing).count;
  for (uint32_t steps = 0; steps < bound; ++steps) {
    const uint32_t job = At<IntrusiveList>(standing).head;
    if (job == 0) break;
    // Damaged links, or a link back to a job already released, end the releases.
    if (!shared_objects::JobLinkedSoundly(standing, job)) {
      strings::ReportBrokenContainer(standing);
      break;
    }
    // The links lie in the job itself, so it is unlinked while its reference still holds it; after
    // the release the job may be gone.
    core_runtime::IntrusiveListErase<kJobLinks>(standing, job);
    shared_objects::ReleaseJob(job);
  }
  const uint32_t wake_events = CoreMember(core, offsetof(FrameworkCore, wake_events));
  // A registration of 0 means none was taken. It is given back here because it belongs to the
  // wake-up event object, which is destroyed as the last step.
  if (record.wake_registration != 0)
    core_runtime::EventSlotRelease(wake_events, record.wake_registration);
  record.wake_registration = 0;
  RegisteredStatisticDestroy(CoreMember(core, offsetof(FrameworkCore, run_interval_stats)));
  // The gate is left with no owning thread and no nesting depth.
  record.run_gate.thread_id = 0;
  record.run_gate.depth = 0;
  RegisteredStatisticDestroy(CoreMember(core, offsetof(FrameworkCore, run_time_stats)));
  // The timed map's nodes and head go back; its jobs are not released.
  collections::ContainerTreeDestroy(CoreMember(core, connections::kCoreTimedJobs));
  UnlinkAll(CoreMember(core, connections::kCoreDeferredJobs));
  // After a full release pass this only clears the header. After a pass cut short by damaged
  // links, it detaches what can still be detached, without releasing those jobs.
  UnlinkAll(standing);
  UnlinkAll(CoreMember(core, connections::kCoreWaitingJobs));
  UnlinkAll(CoreMember(core, connections::kCoreReadyJobs));
  // Each lock's rank is put back while its section still exists, then the section is released. No
  // list is touched after this point.
  core_runtime::AssignLockRank(connections::SchedulerLock(core), core_runtime::LockRank::kObject);
  core_runtime::CriticalSectionRelease(connections::SchedulerLock(core));
  core_runtime::AssignLockRank(connections::MasterLock(core), core_runtime::LockRank::kObject);
  core_runtime::CriticalSectionRelease(connections::MasterLock(core));
  core_runtime::DestroyEventObject(wake_events);
}

bool WaitForSchedulerWork(uint32_t core, uint32_t timeout_ms) {
  vdk::guest::Enter<"WaitForSchedulerWork">();
  {
    // The scheduler lock covers only the look at the earliest timed job. It is dropped before the
    // wait, so other threads can take it while this one sleeps.
    core_runtime::FrameworkScopedLock lock(connections::SchedulerLock(core));
    const uint32_t node = shared_objects::EarliestTimedNode(core);
    if (node != 0) {
      const uint64_t deadline =
          At<connections::TimedJobElement>(node + strings::kTreeElement).deadline;
      const uint64_t now = strings::CurrentTime();
      // Milliseconds left until the deadline: 0 stands for no deadline, a passed one gives 0 and
      // so no waiting, and a distance too large for 32 bits becomes no limit. With now at 1000, a
      // deadline of 1250 gives 250 and one of 900 gives 0.
      const uint32_t until = deadline == 0     ? 0xFFFFFFFFu
                             : deadline <= now ? 0u
                             : deadline - now >= 0xFFFFFFFFull
                                 ? 0xFFFFFFFFu
                                 : static_cast<uint32_t>(deadline - now);
      // The deadline can only shorten the caller's timeout: 250 replaces 500 or 0xFFFFFFFF, but
      // leaves 100 alone.
      if (until < timeout_ms) timeout_ms = until;
    }
  }
  // The wait needs an address for this output; its value is not read here.
  vdk::guest::StackLocal<vdk::be_u32> entry;
  return EventObjectWaitAlias(CoreMember(core, offsetof(FrameworkCore, wake_events)), timeout_ms,
                              entry.address());
}

void LockedListWaitUntilEmpty(uint32_t list) {
  vdk::guest::Enter<"LockedListWaitUntilEmpty">();
  constexpr uint32_t kStepMs = 100;
  constexpr int32_t kWindowMs = 30000;
  // The count is guest data that may never drop: past ten windows the wait gives up.
  constexpr uint32_t kMostSteps = 10 * (kWindowMs / kStepMs);
  // The list: its lock object, then a linked list {head node, count}.
  const uint32_t count = list + sizeof(core_runtime::CriticalSectionObject) +
                         static_cast<uint32_t>(offsetof(strings::LinkedList, size));
  // Every way out of the loop is a break, so the timer is always destroyed at the end.
  vdk::guest::StackLocal<strings::WaitTimer> timer;
  strings::WaitTimerInit(timer.address(), kStepMs, kWindowMs);
  bool reported = false;
  for (uint32_t steps = 0;; ++steps) {
    {
      // Held for the count alone and released before the step below, since whoever empties the
      // list may need the same lock.
      core_runtime::FrameworkScopedLock lock(list);
      if (At<vdk::be_u32>(count) == 0) break;
    }
    // Tested after the count, so a list that empties during the last step still ends the wait
    // normally. The limit is 10 * (30000 / 100) = 3000 steps, or 300000 ms.
    if (steps == kMostSteps) {
      VDK_LOG_ERROR(foundation::OnlineLog(), "locked list {:#x}: not empty after {} ms; given up",
                    list, uint64_t{kMostSteps} * kStepMs);
      ReportSystemError(kSystemErrorWaitExpired, 0);
      break;
    }
    strings::WaitTimerStep(timer.address());
    // The flag keeps the warning to a single line however many more steps follow.
    if (timer->expired != 0 && !reported) {
      VDK_LOG_WARN(foundation::OnlineLog(),
                   "locked list {:#x}: still not empty after {} ms; waiting on", list, kWindowMs);
      reported = true;
    }
  }
  strings::WaitTimerDestroy(timer.address());
}

// --- Deleting destructors -------------------------------------------------------------------

uint32_t StringPairObjectDeletingDestroy(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"StringPairObjectDeletingDestroy">();
  // The object: its table, then the two strings.
  collections::StringPairDestroy(object + 4);
  // Only bit 0 decides: flags of 1 or 3 free the storage, 0 or 2 leave it to the caller. Once
  // freed, the returned address is no longer usable as an object.
  if ((flags & 1) != 0) core_runtime::FrameworkRelease(object, AllocationCategory::kObject);
  return object;
}

uint32_t StringObjectDeletingDestroy(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"StringObjectDeletingDestroy">();
  // The object: its table, then the string; the destructor puts back the base interface's table.
  collections::SingleStringRecordDestroy(object + 4);
  // This writes into the object, so it has to come before the release.
  At<vdk::be_u32>(object) = shared_objects::LockInterfaceTable();
  if ((flags & 1) != 0) core_runtime::FrameworkRelease(object, AllocationCategory::kObject);
  return object;
}

// --- Exit-time routines ---------------------------------------------------------------------

void StartupObjectRelease() {
  vdk::guest::Enter<"StartupObjectRelease">();
  // Freed and forgotten: a slot left naming a freed block would be freed again by a later
  // release.
  strings::ReleaseStartTimeRecord();
}

uint32_t BitStreamDumpText(uint32_t stream, uint32_t out) {
  vdk::guest::Enter<"BitStreamDumpText">();
  // The text: the string's own characters, then one '0' or '1' per bit, most significant first,
  // at most as many bits as the stream's bytes hold.
  constexpr uint32_t kMostBits = 1u << 16;
  const foundation::BitStreamRecord& bits = At<foundation::BitStreamRecord>(stream);
  std::string text;
  // The string's first word is the address of its characters, 0 when it has none. They are copied
  // to the host first, so the bits are appended to them.
  const uint32_t existing = At<vdk::be_u32>(out);
  if (existing != 0) {
    for (uint32_t i = 0; i < 0x10000 && vdk::guest::HoldsBytes(existing + i, 1); ++i) {
      const char c = static_cast<char>(At<vdk::be_u8>(existing + i));
      if (c == 0) break;
      text.push_back(c);
    }
  }
  uint32_t data = 0;
  uint32_t bytes = 0;
  const uint32_t buffer = bits.buffer;
  if (buffer != 0 && vdk::guest::Holds<foundation::PooledBufferView>(buffer)) {
    const foundation::PooledBufferView& view = At<foundation::PooledBufferView>(buffer);
    data = view.data;
    // The smaller of the two, so a size larger than the storage does not widen the read.
    bytes = view.capacity < view.size ? view.capacity : view.size;
  }
  uint64_t count = bits.bit_limit;
  // Computed in 64 bits because bytes * 8 passes 32 bits from 0x20000000 bytes on.
  if (count > uint64_t{bytes} * 8) count = uint64_t{bytes} * 8;
  if (count > kMostBits) count = kMostBits;
  // The bit count is rounded up to whole bytes: 10 bits need 2. When those bytes are not readable
  // no bits are added, and the existing text is assigned back alone.
  if (data == 0 || !vdk::guest::HoldsBytes(data, static_cast<uint32_t>((count + 7) / 8))) count = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t byte = At<vdk::be_u8>(data + i / 8);
    // Bit 0 is the byte's top bit: 0xA0 with a count of 3 gives 101.
    text.push_back(((byte >> (7 - i % 8)) & 1) != 0 ? '1' : '0');
  }
  const uint32_t size = static_cast<uint32_t>(text.size()) + 1;
  const uint32_t copy = core_runtime::FrameworkAllocate(size, AllocationCategory::kText);
  // Without storage the string keeps its earlier text.
  if (copy == 0) return out;
  for (uint32_t i = 0; i < size; ++i)
    At<vdk::be_u8>(copy + i) = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
  strings::StringAssignCStr(out, copy);
  core_runtime::FrameworkRelease(copy, AllocationCategory::kText);
  return out;
}

}  // namespace tavo::online::serialisation
