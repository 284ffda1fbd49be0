// Posted jobs and their task.
#include "online/client_proxies/jobs/posted_jobs.h"

#include <array>
#include <atomic>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/client_proxies/jobs/client_proxies_job_records.h"
#include "online/client_proxies/small_object_methods.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/time/performance_clock.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

std::atomic<bool> g_detach_suppressed{false};
void ResetDetachSwitch() {
  g_detach_suppressed.store(false);
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetDetachSwitch);

constexpr auto kJobOperationSlots =
    core_runtime::AsyncOperationSlots(core_runtime::kAsyncOperationStepEntry.kAddress,
                                      kDeleteJobOperationEntry.kAddress);
constexpr auto kPostedJobSlots = core_runtime::AsyncOperationSlots(
    core_runtime::kAsyncOperationStepEntry.kAddress, kDeletePostedJobEntry.kAddress);
constexpr std::array<uint32_t, 1> kJobTaskBaseSlots{kDeleteJobTaskBaseEntry.kAddress};
constexpr std::array<uint32_t, 4> kJobTaskSlots{kDeleteJobTaskEntry.kAddress,
                                                kJobTaskKindEntry.kAddress,
                                                kJobTaskNameEntry.kAddress,
                                                kJobTaskNothingEntry.kAddress};
constinit const foundation::FrameworkClass kJobOperationClass{"JobOperation", kJobOperationSlots};
constinit const foundation::FrameworkClass kPostedJobClass{"PostedJob", kPostedJobSlots};
constinit const foundation::FrameworkClass kJobTaskBaseClass{"JobTaskBase", kJobTaskBaseSlots};
constinit const foundation::FrameworkClass kJobTaskClass{"JobTask", kJobTaskSlots};
constinit const foundation::FrameworkConstantText kJobTaskNameText{kJobTaskName};

// The holder's held object is told only when there is a holder with a held object to tell.
bool HasHeldObject(uint32_t holder) {
  return holder != 0 && vdk::guest::HoldsBytes(holder, foundation::kHolderHeldOffset + 4) &&
         At<vdk::be_u32>(holder + foundation::kHolderHeldOffset) != 0;
}

// Steps 5 and 6 of both destructors: the detach, then the bare reference-counted base.
void DetachAndResetJob(uint32_t job) {
  const uint32_t holder = At<JobOperationRecord>(job).holder;
  if (!JobDetachSuppressed() && HasHeldObject(holder)) foundation::DetachFromHeld(holder);
  foundation::RefCountedInitZero(job);
}

}  // namespace

bool JobDetachSuppressed() {
  return g_detach_suppressed.load();
}

void SetJobDetachSuppressed(bool suppressed) {
  g_detach_suppressed.store(suppressed);
}

uint32_t JobOperationTable() {
  return kJobOperationClass.Table();
}

uint32_t PostedJobTable() {
  return kPostedJobClass.Table();
}

uint32_t JobTaskBaseTable() {
  return kJobTaskBaseClass.Table();
}

uint32_t JobTaskTable() {
  return kJobTaskClass.Table();
}

uint32_t ConstructJobOperation(uint32_t job, uint32_t owner, uint32_t host, uint32_t holder) {
  vdk::guest::Enter<"ConstructJobOperation">();
  core_runtime::AsyncOperationInit(job, owner);
  JobOperationRecord& operation = At<JobOperationRecord>(job);
  operation.base.table = JobOperationTable();
  operation.host = host;
  operation.holder = holder;
  operation.start_time = 0;
  operation.reserved = 0;
  if (!JobDetachSuppressed()) {
    if (HasHeldObject(holder)) foundation::AttachToHeld(holder);
    At<JobOperationRecord>(job).start_time = foundation::ClockMicroseconds();
  }
  return job;
}

void DestroyJobOperation(uint32_t job) {
  vdk::guest::Enter<"DestroyJobOperation">();
  At<JobOperationRecord>(job).base.table = JobOperationTable();
  DetachAndResetJob(job);
}

uint32_t ConstructPostedJob(uint32_t job, uint32_t host, uint32_t argument, uint32_t target) {
  vdk::guest::Enter<"ConstructPostedJob">();
  ConstructJobOperation(job, 0, host, argument);
  ConstructJobTask(job + offsetof(PostedJobRecord, task), 0);
  PostedJobRecord& posted = At<PostedJobRecord>(job);
  posted.base.base.table = PostedJobTable();
  posted.target = target;
  if (target != 0) foundation::RefCountedAddRefCall(target);
  return job;
}

uint32_t ConstructJobTask(uint32_t task, uint32_t argument) {
  vdk::guest::Enter<"ConstructJobTask">();
  JobTaskRecord& record = At<JobTaskRecord>(task);
  record.table = JobTaskBaseTable();
  record.flag_a = 0;
  record.flag_b = 0;
  record.word = 0;
  record.argument = argument;
  record.table = JobTaskTable();
  record.task_word = 0;
  record.task_byte = 0;
  record.task_words[0] = 0;
  record.task_words[1] = 0;
  foundation::StoreResult(task + offsetof(JobTaskRecord, result), foundation::kResultFailure);
  return task;
}

void DestroyJobTask(uint32_t task) {
  vdk::guest::Enter<"DestroyJobTask">();
  At<JobTaskRecord>(task).table = JobTaskBaseTable();
}

uint32_t DeleteJobTask(uint32_t task, uint32_t flags) {
  vdk::guest::Enter(kDeleteJobTaskEntry);
  DestroyJobTask(task);
  return strings::DeletePlainObject(task, flags);
}
VDK_GUEST_FUNCTION(kDeleteJobTaskEntry, DeleteJobTask);

uint32_t DeleteJobTaskBase(uint32_t task, uint32_t flags) {
  vdk::guest::Enter(kDeleteJobTaskBaseEntry);
  return strings::DeleteRestoringTable(task, flags, JobTaskBaseTable());
}
VDK_GUEST_FUNCTION(kDeleteJobTaskBaseEntry, DeleteJobTaskBase);

uint32_t JobTaskKind(uint32_t /*task*/) {
  vdk::guest::Enter(kJobTaskKindEntry);
  return kJobTaskKind;
}
VDK_GUEST_FUNCTION(kJobTaskKindEntry, JobTaskKind);

uint32_t JobTaskName(uint32_t /*task*/) {
  vdk::guest::Enter(kJobTaskNameEntry);
  return kJobTaskNameText.Address();
}
VDK_GUEST_FUNCTION(kJobTaskNameEntry, JobTaskName);

void JobTaskNothing(uint32_t /*task*/) {
  vdk::guest::Enter(kJobTaskNothingEntry);
}
VDK_GUEST_FUNCTION(kJobTaskNothingEntry, JobTaskNothing);

void DestroyPostedJob(uint32_t job) {
  vdk::guest::Enter<"DestroyPostedJob">();
  At<PostedJobRecord>(job).base.base.table = PostedJobTable();
  if (const uint32_t target = At<PostedJobRecord>(job).target; target != 0) {
    foundation::RefCountedReleaseCall(target);
    At<PostedJobRecord>(job).target = 0;
  }
  DestroyJobTask(job + offsetof(PostedJobRecord, task));
  DestroyJobOperation(job);
}

uint32_t DeletePostedJob(uint32_t job, uint32_t flags) {
  vdk::guest::Enter(kDeletePostedJobEntry);
  DestroyPostedJob(job);
  return strings::DeletePlainObject(job, flags);
}
VDK_GUEST_FUNCTION(kDeletePostedJobEntry, DeletePostedJob);

uint32_t DeleteJobOperation(uint32_t job, uint32_t flags) {
  vdk::guest::Enter(kDeleteJobOperationEntry);
  DestroyJobOperation(job);
  return strings::DeletePlainObject(job, flags);
}
VDK_GUEST_FUNCTION(kDeleteJobOperationEntry, DeleteJobOperation);

}  // namespace tavo::online::client_proxies
