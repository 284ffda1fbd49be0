// Job scheduler queries and the held-job list.
#include "online/strings/jobs/job_queries.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/collections/collections_storage_records.h"
#include "online/core_runtime/async/async_records.h"
#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/containers/intrusive_list_identity.h"
#include "online/strings/jobs/strings_async_records.h"

namespace tavo::online::strings {
namespace {

using core_runtime::ListLinks;
using vdk::guest::At;

constexpr ListLinks kJobLinks = ListLinks::kWords3And4;

uint32_t Field(uint32_t scheduler, uint32_t offset) {
  return scheduler + offset;
}

uint32_t LockOf(uint32_t scheduler) {
  return Field(scheduler, offsetof(JobSchedulerQueues, lock));
}

// The three searched lists, in the order the queries walk them after the ready list.
constexpr uint32_t kReady = offsetof(JobSchedulerQueues, ready);
constexpr uint32_t kWaiting = offsetof(JobSchedulerQueues, waiting);
constexpr uint32_t kHeld = offsetof(JobSchedulerQueues, held);
constexpr uint32_t kFourth = offsetof(JobSchedulerQueues, fourth);
constexpr uint32_t kDeadlineQueue = offsetof(JobSchedulerQueues, deadline_queue);

// A deadline-queue entry may name no job: it has no owner to compare.
bool OwnedBy(uint32_t job, uint32_t owner) {
  return job != 0 && At<core_runtime::AsyncOperationRecord>(job).owner == owner;
}

// Calls visit(job) for each entry of the deadline queue in order until a visit returns true.
template <typename Visit>
bool AnyInDeadlineQueue(uint32_t scheduler, Visit&& visit) {
  return FindInTree(Field(scheduler, kDeadlineQueue), [&](uint32_t node) {
           return visit(At<collections::DeadlineQueueElement>(node + kTreeElement).job);
         }) != 0;
}

template <typename Visit>
bool AnyInList(uint32_t scheduler, uint32_t offset, Visit&& visit) {
  return core_runtime::IntrusiveListWalk<kJobLinks>(Field(scheduler, offset), visit) != 0;
}

}  // namespace

bool IsJobQueued(uint32_t scheduler, uint32_t job) {
  vdk::guest::Enter<"IsJobQueued">();
  const core_runtime::FrameworkScopedLock lock(LockOf(scheduler));
  const auto is_job = [job](uint32_t each) { return each == job; };
  if (AnyInDeadlineQueue(scheduler, is_job)) return true;
  for (const uint32_t list : {kReady, kWaiting, kFourth}) {
    if (AnyInList(scheduler, list, is_job)) return true;
  }
  return false;
}

uint32_t CountJobsOfOwner(uint32_t scheduler, uint32_t owner) {
  vdk::guest::Enter<"CountJobsOfOwner">();
  const core_runtime::FrameworkScopedLock lock(LockOf(scheduler));
  uint32_t count = 0;
  const auto count_owned = [&count, owner](uint32_t job) {
    if (OwnedBy(job, owner)) ++count;
    return false;
  };
  AnyInList(scheduler, kReady, count_owned);
  AnyInList(scheduler, kWaiting, count_owned);
  AnyInDeadlineQueue(scheduler, count_owned);
  AnyInList(scheduler, kFourth, count_owned);
  return count;
}

void HoldJob(uint32_t scheduler, uint32_t job) {
  vdk::guest::Enter<"HoldJob">();
  // A job alone in one of the scheduler's lists has null links but is that list's head: linking
  // it into the held list through the same links would join the two lists.
  for (const uint32_t list : {kReady, kWaiting, kFourth}) {
    if (At<core_runtime::IntrusiveList>(Field(scheduler, list)).head == job && job != 0) {
      VDK_LOG_ERROR(foundation::OnlineLog(), "scheduler {:#010x}: job {:#010x} is queued, not held",
                    scheduler, job);
      return;
    }
  }
  IntrusiveListAppendUnlinked<kJobLinks>(Field(scheduler, kHeld), job);
}

void ReleaseHeldJob(uint32_t scheduler, uint32_t job) {
  vdk::guest::Enter<"ReleaseHeldJob">();
  const uint32_t held = Field(scheduler, kHeld);
  const uint32_t found = core_runtime::IntrusiveListWalk<kJobLinks>(
      held, [job](uint32_t each) { return each == job; });
  if (found == 0) return;
  core_runtime::IntrusiveListErase<kJobLinks>(held, found);
  vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, found);
}

}  // namespace tavo::online::strings
