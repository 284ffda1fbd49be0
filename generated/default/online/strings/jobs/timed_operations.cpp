// Arming timed operations, the stop step and the call jobs with deadlines.
#include "online/strings/jobs/timed_operations.h"

#include <array>

#include <vdk/guest/guest.h>

#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/async_records.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/machines/lifecycle.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/jobs/strings_async_records.h"

namespace tavo::online::strings {
namespace {

using vdk::guest::At;

// Arms timed operations, drives a target to its stopped state and constructs two kinds of call
// job. StopTargetStep either finishes by arming its operation or schedules a delay, while both job
// constructors go through InitJobBase before filling their own fields. The two job classes share
// one set of slots and differ only in name and identity.
constexpr auto kJobSlots = core_runtime::AsyncOperationSlots();
constinit const foundation::FrameworkClass kDeadlineCallJobClass{"DeadlineCallJob", kJobSlots};
constinit const foundation::FrameworkClass kBulkCallJobClass{"BulkCallJob", kJobSlots};

void InitJobBase(uint32_t job, uint32_t owner, uint32_t table) {
  core_runtime::AsyncOperationInit(job, owner);
  // Stored after the base initialization, so the job's own class is the identity that remains.
  At<core_runtime::AsyncOperationRecord>(job).table = table;
}

}  // namespace

void TimedOperationArm(uint32_t operation, uint32_t callback_record) {
  vdk::guest::Enter<"TimedOperationArm">();
  core_runtime::TimedOperationRecord& record = At<core_runtime::TimedOperationRecord>(operation);
  record.start_time = CurrentTime();
  // Copies four words, 16 bytes, so the operation does not depend on the caller's record
  // afterwards.
  for (uint32_t i = 0; i < 4; ++i)
    record.callback_record[i] = static_cast<uint32_t>(At<vdk::be_u32>(callback_record + 4 * i));
}

void StopTargetStep(uint32_t operation, uint32_t target, uint32_t callback_record) {
  vdk::guest::Enter<"StopTargetStep">();
  // The stop is requested on every run of the step, and the state is checked only after the
  // request, so a target that stops at once needs no delay.
  foundation::LifecycleStop(target);
  if (foundation::LifecycleIsStopped(target)) {
    TimedOperationArm(operation, callback_record);
    return;
  }
  core_runtime::AsyncOperationWaitDelay(operation, kStopStepRetryMs);
}

uint32_t DeadlineCallJobTable() {
  return kDeadlineCallJobClass.Table();
}

uint32_t BulkCallJobTable() {
  return kBulkCallJobClass.Table();
}

uint32_t CallJobInit(uint32_t job, uint32_t p1, uint32_t p2, uint32_t p3, int32_t timeout_ms,
                     uint32_t owner) {
  vdk::guest::Enter<"CallJobInit">();
  InitJobBase(job, owner, DeadlineCallJobTable());
  // The base record is the start of this larger one, so `job` must point to at least 80 bytes.
  DeadlineCallJobRecord& record = At<DeadlineCallJobRecord>(job);
  record.p1 = p1;
  record.p2 = p2;
  record.p3 = p3;
  record.deadline = MakeDeadlineValue(timeout_ms);
  return job;
}

uint32_t BulkCallJobInit(uint32_t job, uint32_t p1, uint32_t p2, int32_t timeout_ms,
                         uint32_t owner) {
  vdk::guest::Enter<"BulkCallJobInit">();
  InitJobBase(job, owner, BulkCallJobTable());
  // Needs 96 bytes at `job`. The payload is not touched here, so its creator must fill it.
  BulkCallJobRecord& record = At<BulkCallJobRecord>(job);
  record.p1 = p1;
  record.p2 = p2;
  record.deadline = MakeDeadlineValue(timeout_ms);
  record.final_word = 0;
  return job;
}

}  // namespace tavo::online::strings
