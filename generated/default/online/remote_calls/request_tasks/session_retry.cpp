// Completion of the session-bound tasks with one more run of the holder's session sub-task before
// a failure is reported, and their reply checks.
#include "online/remote_calls/request_tasks/session_retry.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/request_steps.h"
#include "online/remote_calls/request_tasks/request_task_records.h"
#include "online/remote_calls/request_tasks/request_tasks.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

// Two task families share one set of routines here, told apart by a Family table of byte offsets
// into the task's guest record. A reply check either arms the task's next step or passes a result
// to Complete, which stores it in the task first. For a stored failure Complete may start the
// session sub-task and leave the task waiting; the family's retry method then enters Complete
// again with the stored result. Otherwise the caller's places are filled under the master lock and
// the async operation is finished. The installed services are shared by both families, so they sit
// behind a mutex and are copied out before use.
constexpr uint32_t kSucceeded = 2;

// Guards the object behind Services(); hold it for any use of that reference.
std::mutex services_mutex;
SessionRetryServices& Services() {
  static SessionRetryServices services;
  return services;
}
SessionRetryServices Installed() {
  // The copy is made while the lock is held and the lock is released on return, so the callables
  // run without it. A callable may therefore install new services without deadlocking, and a copy
  // in use outlives a replacement.
  const std::lock_guard held(services_mutex);
  return Services();
}

// Where a family keeps what the completion reads.
struct Family {
  // The members from here to retries are byte offsets from the task's guest address.
  uint32_t out_slot;
  uint32_t retry_call;
  uint32_t request_call;
  uint32_t reply_result;
  uint32_t final_result;
  uint32_t holder;
  uint32_t caller_result;
  uint32_t abort;
  uint32_t retries;  // a word of the family's own: the sub-task runs this task has asked for
  // This and the descriptor are not offsets: they are handed to WaitForRequestCall as they stand.
  uint32_t retry_step;
  uint32_t retry_descriptor;
  // Selects the family's next step and its descriptor in CheckReply.
  bool second;
};
template <typename Record>
constexpr Family FamilyOf(uint32_t retries, uint32_t retry_step, uint32_t retry_descriptor,
                          bool second) {
  // The values are matched to Family by position and nearly all are uint32_t, so two swapped lines
  // would still compile. Keep this order in step with the struct.
  return {offsetof(Record, out_slot),
          offsetof(Record, core.retry_call),
          offsetof(Record, core.request_call),
          offsetof(Record, core.reply_result),
          offsetof(Record, core.final_result),
          offsetof(Record, core.holder),
          offsetof(Record, core.caller_result),
          offsetof(Record, abort),
          retries,
          retry_step,
          retry_descriptor,
          second};
}
constexpr Family kFirst = FamilyOf<SessionTaskRecordFirst>(
    offsetof(SessionTaskRecordFirst, retries), kRetryMethodFirstFamilyEntry.kAddress,
    kRetryFirstFamilyDescriptor, false);
// This family counts its sub-task runs in the record's spare word, so nothing else may store
// there.
constexpr Family kSecond = FamilyOf<SessionTaskRecordSecond>(
    offsetof(SessionTaskRecordSecond, spare), kRetryMethodSecondFamilyEntry.kAddress,
    kRetrySecondFamilyDescriptor, true);
// Complete reads the call id at a single offset for both families, so the two records must keep it
// in the same place.
static_assert(offsetof(SessionTaskRecordFirst, task.call_id) ==
              offsetof(SessionTaskRecordSecond, call_id));

uint32_t Word(uint32_t task, uint32_t offset) { return At<vdk::be_u32>(task + offset); }

// Zero stands for no holder, for an address that cannot hold the record and for a holder without a
// session; the code here treats all three alike.
uint32_t HolderSession(uint32_t holder) {
  if (holder == 0 || !vdk::guest::Holds<SessionHolderRecord>(holder)) return 0;
  return At<SessionHolderRecord>(holder).session;
}

// The failure re-evaluated after one more run of the session sub-task: true when the task now
// waits for it.
bool WaitForSessionRetry(uint32_t task, const Family& family) {
  const uint32_t holder = Word(task, family.holder);
  const uint32_t session = HolderSession(holder);
  if (session == 0) return false;
  const SessionRetryServices services = Installed();
  if (!services.start_subtask) return false;
  // A session whose sub-task keeps it in place after every failure would be run again forever.
  auto& retries = At<vdk::be_u32>(task + family.retries);
  // The count starts at 0, so runs one to eight pass with the word at 0 to 7, and the ninth
  // request finds 8 and lets the failure be reported.
  if (retries >= kMostSessionRetries) return false;
  // Counted before the start, so a refused start uses up a run as well.
  retries = retries + 1;
  const uint32_t retry = task + family.retry_call;
  // One retry context inside the task serves all its runs, so it is reset before the sub-task is
  // given it again.
  connections::ResetCallContext(retry);
  if (!services.start_subtask(holder, retry, session)) return false;
  // The retry method runs when the sub-task has ended its context.
  return WaitForRequestCall(task, retry, family.retry_step, family.retry_descriptor) !=
         RequestCallWait::kNotStarted;
}

void Complete(uint32_t task, uint32_t result, const Family& family) {
  // The result is stored before anything else because the incoming address may be a stack local
  // that is gone when the retry method runs; that method reads this copy.
  const uint32_t final_result = task + family.final_result;
  foundation::CopyResult(final_result, result);
  // Returning here leaves the caller pending and the task unfinished; the retry method carries on
  // from the stored failure.
  if (!foundation::ResultSucceeded(final_result) && WaitForSessionRetry(task, family)) return;
  const uint32_t call_id = Word(task, offsetof(RequestTaskRecord, call_id));
  {
    // Finding the caller, writing its slots and marking it happen under one hold of the lock,
    // which ends before the task is finished.
    const connections::MasterLockScope lock;
    // With no pending caller the slot addresses are not touched either, since they were the
    // caller's.
    if (const uint32_t caller = FindPendingCallContext(call_id); caller != 0) {
      if (const uint32_t slot = Word(task, family.caller_result);
          slot != 0 && vdk::guest::Holds<foundation::FrameworkResult>(slot))
        foundation::CopyResult(slot, final_result);
      if (foundation::ResultSucceeded(final_result)) {
        // Written on success alone, and before the call is marked; after a failure the out slot
        // keeps its old content.
        if (const uint32_t out = Word(task, family.out_slot);
            out != 0 && vdk::guest::Holds<vdk::be_u32>(out))
          At<vdk::be_u32>(out) = HolderSession(Word(task, family.holder));
        connections::MarkCallSucceeded(caller, final_result);
      } else {
        connections::MarkCallFailed(caller, final_result);
      }
    }
  }
  core_runtime::AsyncOperationFinish(task);
}

void CompleteWithCode(uint32_t task, uint32_t code, const Family& family) {
  // The local lasts only for this call, which is enough because Complete copies it into the task
  // first.
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  Complete(task, result.address(), family);
}

void CheckReply(uint32_t task, const Family& family) {
  // Tested before the reply, so an abort wins over a good reply. Its code is a failure like others
  // and can still lead to a sub-task run while the holder has a session.
  if (At<vdk::be_u8>(task + family.abort) != 0)
    return CompleteWithCode(task, kSessionGoneCode, family);
  const uint32_t reply_result = task + family.reply_result;
  const uint32_t state = At<foundation::CallContextRecord>(task + family.request_call).state;
  if (state != kSucceeded || !foundation::ResultSucceeded(reply_result))
    return Complete(task, reply_result, family);
  const SessionRetryServices services = Installed();
  const uint32_t next = family.second ? services.second_next_step : services.first_next_step;
  const uint32_t holder = Word(task, family.holder);
  const uint32_t session = HolderSession(holder);
  const uint32_t handler = services.session_handler ? services.session_handler(holder) : 0;
  if (session != 0 && vdk::guest::Holds<HeldSessionRecord>(session)) {
    if (handler != 0 && vdk::guest::Holds<SessionHandlerRecord>(handler))
      At<HeldSessionRecord>(session).first_marker = At<SessionHandlerRecord>(handler).marker;
    // The word lies at bytes 4 to 7 of the sub-record, hence the test for 8 bytes; a missing or
    // short sub-record gives 0 and the refresh still runs.
    const uint32_t sub_record = At<HeldSessionRecord>(session).sub_record;
    const uint32_t word = sub_record != 0 && vdk::guest::HoldsBytes(sub_record, 8)
                              ? static_cast<uint32_t>(At<vdk::be_u32>(sub_record + 4))
                              : 0;
    if (services.refresh_session) services.refresh_session(word, session);
  }
  if (next == 0) return Complete(task, reply_result, family);
  // Nothing is reported yet: the caller stays pending until a later step completes the task.
  ArmNextRequestStep(task, next,
                     family.second ? kCheckSessionReplyBDescriptor : kCheckSessionReplyDescriptor);
}

}  // namespace

SessionRetryServices SetSessionRetryServices(SessionRetryServices services) {
  const std::lock_guard held(services_mutex);
  // The previous set goes back to the caller, who can reinstall it later. Work that already took a
  // copy continues with the old set.
  return std::exchange(Services(), std::move(services));
}

void CompleteWithSessionRetry(uint32_t task, uint32_t result) {
  vdk::guest::Enter<"CompleteWithSessionRetry">();
  Complete(task, result, kFirst);
}

void CompleteWithSessionRetryB(uint32_t task, uint32_t result) {
  vdk::guest::Enter<"CompleteWithSessionRetryB">();
  Complete(task, result, kSecond);
}

// Passes the stored result on unchanged, so a failure meets the session test again: it is reported
// if the session has gone, and otherwise asks for another run within the limit. The local copy
// keeps Complete's source apart from its destination, which is the same field of the task.
void RetryMethodFirstFamily(uint32_t task) {
  vdk::guest::Enter(kRetryMethodFirstFamilyEntry);
  vdk::guest::StackLocal<foundation::FrameworkResult> stored;
  foundation::CopyResult(stored.address(), task + kFirst.final_result);
  Complete(task, stored.address(), kFirst);
}
// The entry's address is the retry step held in kFirst, through which the waiting task comes back.
VDK_GUEST_FUNCTION(kRetryMethodFirstFamilyEntry, RetryMethodFirstFamily);

void RetryMethodSecondFamily(uint32_t task) {
  vdk::guest::Enter(kRetryMethodSecondFamilyEntry);
  vdk::guest::StackLocal<foundation::FrameworkResult> stored;
  foundation::CopyResult(stored.address(), task + kSecond.final_result);
  Complete(task, stored.address(), kSecond);
}
VDK_GUEST_FUNCTION(kRetryMethodSecondFamilyEntry, RetryMethodSecondFamily);

void CheckSessionReplyStep(uint32_t task) {
  vdk::guest::Enter(kCheckSessionReplyStepEntry);
  CheckReply(task, kFirst);
}
VDK_GUEST_FUNCTION(kCheckSessionReplyStepEntry, CheckSessionReplyStep);

void CheckSessionReplyStepB(uint32_t task) {
  vdk::guest::Enter(kCheckSessionReplyStepBEntry);
  CheckReply(task, kSecond);
}
VDK_GUEST_FUNCTION(kCheckSessionReplyStepBEntry, CheckSessionReplyStepB);

}  // namespace tavo::online::remote_calls
