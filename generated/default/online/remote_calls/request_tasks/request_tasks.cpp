// Request tasks: the issue functions, the folder's step slot, the ready-again callback and the
// session holder's start with its owner-settle task.
#include "online/remote_calls/request_tasks/request_tasks.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/request_steps.h"
#include "online/remote_calls/request_tasks/cached_object_fetch.h"
#include "online/remote_calls/request_tasks/request_task_completion.h"
#include "online/remote_calls/request_tasks/request_task_records.h"
#include "online/remote_calls/singleton_access.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/jobs/timed_operations.h"

namespace tavo::online::remote_calls {
namespace {

using core_runtime::AsyncState;
using vdk::guest::At;

// Six words of 4 bytes make the 24-byte block of IssueTaskWithParameterRecord; the count has to
// match that function's words[6], which the copy loop reads up to this bound.
constexpr uint32_t kParameterRecordWords = 6;
constexpr uint32_t kCallFailed = 3;

// Guards the three maker slots and the settle steps. It is held just for a copy or a swap, never
// while a maker or step runs, so a maker may itself call a setter without deadlock.
std::mutex makers_mutex;
// The slots are function-local statics, built at first use, so a setter may run during another
// unit's static initialisation. The reference is to be read or written through Installed and
// Install, which take the mutex.
ArgumentTaskMaker& ArgumentMaker() {
  static ArgumentTaskMaker maker;
  return maker;
}
ParameterTaskMaker& ParameterMaker() {
  static ParameterTaskMaker maker;
  return maker;
}
ConnectTaskMaker& ConnectMaker() {
  static ConnectTaskMaker maker;
  return maker;
}
OwnerSettleSteps& SettleSteps() {
  static OwnerSettleSteps steps;
  return steps;
}
template <typename T>
T Installed(T& slot) {
  // Returns a copy taken under the mutex: the caller goes on with its own maker even if another
  // thread replaces the slot meanwhile.
  const std::lock_guard held(makers_mutex);
  return slot;
}
template <typename T>
T Install(T& slot, T value) {
  // The old value is moved out to the caller, who can put it back later.
  const std::lock_guard held(makers_mutex);
  return std::exchange(slot, std::move(value));
}

uint32_t CallIdOf(uint32_t context) {
  return At<foundation::CallContextRecord>(context).call_id;
}

// Ends a caller that has begun but has no task to end it. The result lies in guest stack memory
// because MarkCallFailed takes a guest address.
void FailNotStarted(uint32_t caller) {
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), kRequestTaskNotStarted);
  connections::MarkCallFailed(caller, result.address());
}

bool TaskFinished(uint32_t task) {
  return At<core_runtime::AsyncOperationRecord>(task).state ==
         static_cast<uint32_t>(AsyncState::kFinished);
}

// Gives back one reference through the object's own release slot; whoever gave it back must not
// use the address afterwards.
void ReleaseTask(uint32_t task) {
  vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, task);
}

// --- The owner-settle task ----------------------------------------------------------------

uint32_t DeleteOwnerSettleTask(uint32_t task, uint32_t flags);

// The run slot is the folder's shared RunRequestTaskStep; what this class does differently lies in
// the step armed at construction and in its delete method.
constexpr auto kOwnerSettleSlots = core_runtime::AsyncOperationSlots(
    kRunRequestTaskStepEntry.kAddress, kDeleteOwnerSettleTaskEntry.kAddress);
constinit const foundation::FrameworkClass kOwnerSettleClass{"OwnerSettleTask",
                                                             kOwnerSettleSlots};

// Arms the first step before the task can be scheduled. That matters here: RunRequestTaskStep's
// branch for no armed step takes the call id from +88, where this record keeps its holder, with
// the call id at +92.
uint32_t ConstructOwnerSettleTask(uint32_t task, uint32_t call_id, uint32_t holder) {
  vdk::guest::Enter<"ConstructOwnerSettleTask">();
  core_runtime::TimedOperationInit(task, 0);
  auto& record = At<OwnerSettleTaskRecord>(task);
  // Set after the base initialisation, so that this class's slots are the ones in force.
  record.base.base.table = kOwnerSettleClass.Table();
  connections::ConstructCallContext(task + offsetof(OwnerSettleTaskRecord, call));
  // Stored as a plain address with no reference added, which is why the delete method gives
  // nothing back for the holder.
  record.holder = holder;
  record.call_id = call_id;
  ArmRequestStep(task, kOwnerSettleStepEntry.kAddress, kOwnerSettleDescriptor);
  return task;
}

// Bit 0 of flags chooses whether the memory goes too: flags 1 destroys the call context and frees
// the block, flags 0 only destroys. The returned address is then just a value, not a usable task,
// if the block was freed.
uint32_t DeleteOwnerSettleTask(uint32_t task, uint32_t flags) {
  vdk::guest::Enter(kDeleteOwnerSettleTaskEntry);
  connections::DestroyCallContext(task + offsetof(OwnerSettleTaskRecord, call));
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(task);
  return task;
}
VDK_GUEST_FUNCTION(kDeleteOwnerSettleTaskEntry, DeleteOwnerSettleTask);

// A slot's task that is there and has not finished.
bool SlotRuns(uint32_t slot_word) {
  const uint32_t task = At<vdk::be_u32>(slot_word);
  // The order matters: the state is read only after the word is known to be non-zero and to point
  // at memory that holds an operation record.
  return task != 0 && vdk::guest::Holds<core_runtime::AsyncOperationRecord>(task) &&
         !TaskFinished(task);
}

// One pass over the holder's slots, repeated until nothing runs. With both the first and the retry
// task running and this step as settle_continue, pass one stops the first task, the next passes
// poll while the retry task runs, and the last arms session_start.
void OwnerSettleStep(uint32_t task) {
  vdk::guest::Enter(kOwnerSettleStepEntry);
  const uint32_t holder = At<OwnerSettleTaskRecord>(task).holder;
  // One copy for the whole pass, so the stop and the following step come from the same installed
  // set.
  const OwnerSettleSteps steps = Installed(SettleSteps());
  // Checked on every pass, since the task holds no reference that would keep the holder there
  // between passes.
  if (holder == 0 || !vdk::guest::Holds<SessionHolderRecord>(holder)) {
    core_runtime::AsyncOperationFinish(task);
    return;
  }
  const uint32_t first = holder + offsetof(SessionHolderRecord, first_slot);
  if (SlotRuns(first)) {
    // Its stop operation, then the settle continues on the next pass.
    const uint32_t running = At<vdk::be_u32>(first);
    if (steps.stop_task) {
      steps.stop_task(running);
    } else {
      // Taken out of the scheduler before it is finished. The slot word is not cleared; the
      // finished state is what makes SlotRuns answer false on the next pass.
      if (const uint32_t core = GetFrameworkCore(); core != 0) shared_objects::CancelJob(core, running);
      core_runtime::AsyncOperationFinish(running);
    }
    if (steps.settle_continue == 0) return core_runtime::AsyncOperationFinish(task);
    return ArmNextRequestStep(task, steps.settle_continue, kSettleContinueDescriptor);
  }
  // Unlike the first slot's task, the retry task is not stopped but waited for: the same step is
  // armed again to look later.
  if (SlotRuns(holder + offsetof(SessionHolderRecord, retry_slot)))
    return PollRequestStep(task, kOwnerSettleStepEntry.kAddress, kOwnerSettleDescriptor);
  if (steps.session_start == 0) return core_runtime::AsyncOperationFinish(task);
  ArmNextRequestStep(task, steps.session_start, kSessionStartDescriptor);
}
VDK_GUEST_FUNCTION(kOwnerSettleStepEntry, OwnerSettleStep);

// The holder's external start has ended: the owner-settle task started.
void ExternalStartEnded(uint32_t /*context*/, uint32_t argument_pointer) {
  // The ended context is not read, so the settle task starts whatever outcome it carries. The
  // argument is a pointer to a word holding the holder's address, not the holder itself.
  vdk::guest::Enter(kExternalStartEndedEntry);
  const uint32_t holder = At<vdk::be_u32>(argument_pointer);
  if (holder != 0) StartOwnerSettleTask(holder);
}
VDK_GUEST_FUNCTION(kExternalStartEndedEntry, ExternalStartEnded);

void ReadyAgainCallback(uint32_t /*context*/, uint32_t argument_pointer) {
  vdk::guest::Enter(kReadyAgainCallbackEntry);
  const uint32_t task = At<vdk::be_u32>(argument_pointer);
  if (task != 0) core_runtime::AsyncOperationSetState(task, static_cast<uint32_t>(AsyncState::kReady));
}
VDK_GUEST_FUNCTION(kReadyAgainCallbackEntry, ReadyAgainCallback);

// Finishes the task and touches no caller, so the caller has to be ended elsewhere.
void FinishRequestTaskStep(uint32_t task) {
  vdk::guest::Enter(kFinishRequestTaskStepEntry);
  core_runtime::AsyncOperationFinish(task);
}
VDK_GUEST_FUNCTION(kFinishRequestTaskStepEntry, FinishRequestTaskStep);

}  // namespace

uint32_t RunRequestTaskStep(uint32_t task) {
  vdk::guest::Enter(kRunRequestTaskStepEntry);
  auto& timed = At<core_runtime::TimedOperationRecord>(task);
  // Word 0 of the armed record is the step's code address, word 1 the offset added to the task;
  // ArmRequestStep's records have offset 0, so the step gets the task itself.
  const uint32_t step = timed.callback_record[0];
  if (step == 0) {
    // Nothing to run: the caller would otherwise wait for an end that never comes.
    CompleteRequestCallWithCode(task, kCallFailed, kRequestTaskNotStarted);
    return 0;
  }
  vdk::guest::Call<void(uint32_t)>(step, task + timed.callback_record[1]);
  // Read after the step has run, so the task must still exist then. A step that finished the task
  // or changed its state otherwise is left as it stands; only one still Running yields.
  if (timed.base.state == static_cast<uint32_t>(AsyncState::kRunning))
    core_runtime::AsyncOperationYield(task);
  return 0;
}
VDK_GUEST_FUNCTION(kRunRequestTaskStepEntry, RunRequestTaskStep);

// The maker runs with the master lock held, so it must not take a lock that is ordered before it,
// such as the global lock.
bool IssueRequestTask(uint32_t caller, const RequestTaskMaker& make) {
  vdk::guest::Enter<"IssueRequestTask">();
  if (caller == 0 || !vdk::guest::Holds<foundation::CallContextRecord>(caller)) return false;
  const connections::MasterLockScope lock;
  if (!connections::BeginCall(caller)) return false;
  const uint32_t core = GetFrameworkCore();
  // The call id is read after BeginCall, so the task remembers the call just begun. An empty maker
  // counts as one that returned 0.
  const uint32_t task = make ? make(CallIdOf(caller)) : 0;
  // A task can exist here when the core is missing; its single reference was never handed to the
  // scheduler and is given back.
  if (task == 0 || core == 0) {
    // Nothing would end the caller otherwise: it would stay InProgress until cancelled.
    if (task != 0) ReleaseTask(task);
    FailNotStarted(caller);
    return false;
  }
  // The task's reference passes to the scheduler here, so the task is not touched afterwards.
  shared_objects::ScheduleJob(core, task, false);
  return true;
}

bool IssueCachedObjectFetch(uint32_t owner, uint32_t caller, uint32_t argument, uint32_t key,
                            uint32_t slot) {
  vdk::guest::Enter<"IssueCachedObjectFetch">();
  return IssueRequestTask(caller, [&](uint32_t call_id) -> uint32_t {
    // The caller has already begun at this point, so a missing owner ends it Failed rather than
    // leaving it untouched.
    if (owner == 0 || !vdk::guest::Holds<CachedObjectOwnerRecord>(owner)) return 0;
    // Done inside the maker so that a caller refused by BeginCall keeps its old tag.
    CopyProxyTagIntoCall(At<CachedObjectOwnerRecord>(owner).proxy, caller);
    return NewCachedObjectFetchTask(call_id, owner, argument, key, slot);
  });
}

ArgumentTaskMaker SetArgumentTaskMaker(ArgumentTaskMaker maker) {
  return Install(ArgumentMaker(), std::move(maker));
}
ParameterTaskMaker SetParameterTaskMaker(ParameterTaskMaker maker) {
  return Install(ParameterMaker(), std::move(maker));
}
ConnectTaskMaker SetConnectTaskMaker(ConnectTaskMaker maker) {
  return Install(ConnectMaker(), std::move(maker));
}
// The three members are swapped together, so no settle pass sees a mix of old and new steps.
OwnerSettleSteps SetOwnerSettleSteps(OwnerSettleSteps steps) {
  return Install(SettleSteps(), steps);
}

bool IssueTaskWithArguments(uint32_t service, uint32_t caller, uint32_t a1, uint32_t a2,
                            uint32_t a3, uint32_t a4, uint32_t a5) {
  vdk::guest::Enter<"IssueTaskWithArguments">();
  const ArgumentTaskMaker maker = Installed(ArgumentMaker());
  return IssueRequestTask(caller, [&](uint32_t call_id) -> uint32_t {
    if (!maker) return 0;
    // The first argument moves to fifth place: a1 to a5 of 10, 20, 30, 40, 50 give {20, 30, 40,
    // 50, 10, 0, 0, 0, 0, 0}.
    const uint32_t words[10] = {a2, a3, a4, a5, a1, 0, 0, 0, 0, 0};
    return maker(call_id, service, words);
  });
}

bool IssueTaskWithParameterRecord(uint32_t service, uint32_t caller, const uint32_t (&words)[6]) {
  vdk::guest::Enter<"IssueTaskWithParameterRecord">();
  const ParameterTaskMaker maker = Installed(ParameterMaker());
  return IssueRequestTask(caller, [&](uint32_t call_id) -> uint32_t {
    if (!maker) return 0;
    const uint32_t record = core_runtime::FrameworkNew(kParameterRecordWords * 4,
                                                       core_runtime::kNoSourceFile, 0);
    if (record == 0) return 0;
    // Written through be_u32, so the words lie in guest byte order at +0, +4 and so on up to +20.
    for (uint32_t i = 0; i < kParameterRecordWords; ++i) At<vdk::be_u32>(record + 4 * i) = words[i];
    const uint32_t task = maker(call_id, service, record);
    // The record belongs to the task once the maker returns one; without a task it is still ours
    // to free.
    if (task == 0) core_runtime::FrameworkDelete(record);
    return task;
  });
}

bool IssueConnectTask(uint32_t caller, const uint32_t (&words)[9]) {
  vdk::guest::Enter<"IssueConnectTask">();
  // Tested before the caller begins, so it stays untouched; in IssueRequestTask a missing core
  // would end it Failed.
  if (GetFrameworkCore() == 0) return false;
  // The global lock before the master lock (IssueRequestTask takes the master lock).
  const core_runtime::FrameworkScopedLock global(core_runtime::FrameworkGlobalLockAddress());
  const ConnectTaskMaker maker = Installed(ConnectMaker());
  return IssueRequestTask(caller, [&](uint32_t call_id) -> uint32_t {
    if (!maker) return 0;
    // Three fixed words are put in after the seventh: words 11 to 19 give {11, 12, 13, 14, 15, 16,
    // 17, 3, 0, 0, 18, 19}.
    const uint32_t given[12] = {words[0], words[1], words[2], words[3], words[4], words[5],
                                words[6], 3,        0,        0,        words[7], words[8]};
    return maker(call_id, given);
  });
}

bool IssueConnectTaskFromRecord(uint32_t record, uint32_t caller) {
  vdk::guest::Enter<"IssueConnectTaskFromRecord">();
  if (record == 0 || !vdk::guest::HoldsBytes(record, ConnectDescription::kSize)) return false;
  using D = ConnectDescription;
  // A string that yields no copy is passed on as 0 rather than refused.
  const uint32_t first = strings::DuplicateCStringOrNull(At<vdk::be_u32>(record + D::kFirstString));
  const uint32_t second =
      strings::DuplicateCStringOrNull(At<vdk::be_u32>(record + D::kSecondString));
  // The second string leads and the first comes fifth. The address field, F1 and F2 are passed as
  // addresses inside the record, so the record must stay in place during the call; the number is
  // widened, bytes 1F 90 giving 8080.
  const uint32_t words[9] = {second,
                             record + D::kAddress,
                             static_cast<uint32_t>(At<vdk::be_u16>(record + D::kNumber)),
                             record + D::kF1,
                             first,
                             At<vdk::be_u32>(record + D::kW1),
                             record + D::kF2,
                             At<vdk::be_u32>(record + D::kW2),
                             At<vdk::be_u32>(record + D::kW3)};
  const bool issued = IssueConnectTask(caller, words);
  // Freed whether or not a task was issued, so a maker that needs the strings later must copy them
  // before it returns.
  if (first != 0) strings::FreeStringBuffer(first);
  if (second != 0) strings::FreeStringBuffer(second);
  return issued;
}

bool BeginSessionCall(uint32_t holder, uint32_t caller) {
  vdk::guest::Enter<"BeginSessionCall">();
  if (holder == 0 || !vdk::guest::Holds<SessionHolderRecord>(holder) || caller == 0) return false;
  if (!connections::BeginCall(caller)) return false;
  auto& h = At<SessionHolderRecord>(holder);
  // Recorded before either route, because StartOwnerSettleTask takes the call id from the holder.
  h.caller = caller;
  // Both the flag and a function are needed; a set flag with a start of 0 takes the direct route.
  if (h.external_flag != 0 && h.external_start != 0) {
    const uint32_t own = holder + offsetof(SessionHolderRecord, external_call);
    // Reset, then callback, then start: a start that ends at once still finds the callback in
    // place.
    connections::ResetCallContext(own);
    vdk::guest::StackLocal<vdk::be_u32> argument;
    *argument = holder;
    shared_objects::AddCompletionCallback(own, kExternalStartEndedEntry.kAddress,
                                          argument.address(), true);
    vdk::guest::Call<void(uint32_t, uint32_t)>(h.external_start, own, h.external_argument);
    // True means only that the start was handed on; the caller is still in progress.
    return true;
  }
  if (StartOwnerSettleTask(holder)) return true;
  // Begun and nothing to end it: the caller would stay InProgress.
  FailNotStarted(caller);
  return false;
}

bool StartOwnerSettleTask(uint32_t holder) {
  vdk::guest::Enter<"StartOwnerSettleTask">();
  if (holder == 0 || !vdk::guest::Holds<SessionHolderRecord>(holder)) return false;
  const connections::MasterLockScope lock;
  const uint32_t core = GetFrameworkCore();
  auto& h = At<SessionHolderRecord>(holder);
  const uint32_t slot = holder + offsetof(SessionHolderRecord, start_slot);
  // A start task still running is left alone, and BeginSessionCall then fails its new caller.
  if (SlotRuns(slot) || core == 0) return false;
  if (const uint32_t old = h.start_slot; old != 0) {
    // Cleared before the release, so the slot never names a task whose reference is already given
    // back, also when the allocation below fails.
    h.start_slot = 0;
    ReleaseTask(old);
  }
  const uint32_t caller = h.caller;
  // A caller that is gone gives call id 0, and the task is made all the same.
  const uint32_t call_id =
      caller != 0 && vdk::guest::Holds<foundation::CallContextRecord>(caller) ? CallIdOf(caller) : 0;
  const uint32_t task =
      core_runtime::FrameworkNew(sizeof(OwnerSettleTaskRecord), core_runtime::kNoSourceFile, 0);
  if (task == 0) return false;
  ConstructOwnerSettleTask(task, call_id, holder);
  // The holder's reference, then the scheduler's (the one the task was made with).
  vdk::guest::CallMethod<void(uint32_t)>(foundation::kAddRefSlot, task);
  // Of the two references, the slot's outlasts the scheduler's, so a later start can still read
  // whether this task has finished.
  h.start_slot = task;
  shared_objects::ScheduleJob(core, task, false);
  return true;
}

}  // namespace tavo::online::remote_calls
