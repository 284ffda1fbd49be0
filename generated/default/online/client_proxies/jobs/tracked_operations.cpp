// The tracked operation and the repeating-call operation.
#include "online/client_proxies/jobs/tracked_operations.h"

#include <cstddef>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/jobs/client_proxies_job_records.h"
#include "online/client_proxies/jobs/posted_jobs.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/time/performance_clock.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

constexpr auto kRepeatingCallSlots = core_runtime::AsyncOperationSlots(
    kPollRepeatingCallEntry.kAddress, kDeleteRepeatingCallOperationEntry.kAddress);
constinit const foundation::FrameworkClass kRepeatingCallClass{"RepeatingCallOperation",
                                                               kRepeatingCallSlots};

}  // namespace

uint32_t TrackedOperationInit(uint32_t op, uint32_t target, uint32_t holder) {
  vdk::guest::Enter<"TrackedOperationInit">();
  return ConstructJobOperation(op, kTrackedOperationOwner, target, holder);
}

void TrackedOperationDestroy(uint32_t op) {
  vdk::guest::Enter<"TrackedOperationDestroy">();
  DestroyJobOperation(op);
}

uint32_t GetTrackedTarget(uint32_t op) {
  return At<JobOperationRecord>(op).host;
}

uint32_t GetTrackedHolder(uint32_t op) {
  return At<JobOperationRecord>(op).holder;
}

uint64_t MicrosecondsSinceStart(uint32_t op) {
  vdk::guest::Enter<"MicrosecondsSinceStart">();
  return foundation::ClockMicroseconds() - At<JobOperationRecord>(op).start_time;
}

void MarkTrackedTime(uint32_t op) {
  vdk::guest::Enter<"MarkTrackedTime">();
  At<JobOperationRecord>(op).reserved = foundation::ClockMicroseconds();
}

uint32_t RepeatingCallOperationTable() {
  return kRepeatingCallClass.Table();
}

uint32_t ConstructRepeatingCallOperation(uint32_t op, uint32_t target, uint32_t holder,
                                         uint32_t repeat, uint32_t interval, uint32_t extra) {
  vdk::guest::Enter<"ConstructRepeatingCallOperation">();
  TrackedOperationInit(op, target, holder);
  RepeatingCallOperationRecord& record = At<RepeatingCallOperationRecord>(op);
  record.base.base.table = RepeatingCallOperationTable();
  for (auto& word : record.argument_block) word = 0;
  record.repeat = repeat != 0 ? 1 : 0;
  record.interval = interval;
  record.extra_argument = extra;
  return op;
}

uint32_t DeleteRepeatingCallOperation(uint32_t op, uint32_t flags) {
  vdk::guest::Enter(kDeleteRepeatingCallOperationEntry);
  TrackedOperationDestroy(op);
  return strings::DeletePlainObject(op, flags);
}
VDK_GUEST_FUNCTION(kDeleteRepeatingCallOperationEntry, DeleteRepeatingCallOperation);

uint32_t PollRepeatingCall(uint32_t op) {
  vdk::guest::Enter(kPollRepeatingCallEntry);
  const RepeatingCallOperationRecord& record = At<RepeatingCallOperationRecord>(op);
  const uint32_t target = record.base.host;
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kRepeatingCallTargetSlot, target, op + offsetof(RepeatingCallOperationRecord, argument_block),
      static_cast<uint32_t>(record.base.holder), static_cast<uint32_t>(record.extra_argument));
  if (At<RepeatingCallOperationRecord>(op).repeat != 0) {
    core_runtime::AsyncOperationWaitDelay(op, At<RepeatingCallOperationRecord>(op).interval);
  } else {
    core_runtime::AsyncOperationFinish(op);
  }
  return 0;
}
VDK_GUEST_FUNCTION(kPollRepeatingCallEntry, PollRepeatingCall);

}  // namespace tavo::online::client_proxies
