// Request tasks: how a client operation of the upper request layer is carried out. The operation
// begins its caller's CallContext under the master lock, makes a task (request_task_records.h:
// a timed operation remembering the caller's call id, never a pointer to it), hands it to the job
// scheduler and returns; the task's steps run on the scheduler's thread and the task completes
// its caller by call id, leaving alone a caller that has gone. A step is armed with a record
// {step entry, 0, descriptor, 0} (request_steps.h); each step of this folder has a descriptor
// 0x5407yy of its own.
//
// The issue functions share one sequence (IssueRequestTask): a caller that cannot begin (already
// in progress, or no live framework root) is refused with false and nothing is made; a caller
// that has begun and then gets no task ends Failed with 0x8001000D, and the answer is false.
//
// The task classes made by other families (argument, parameter and connect tasks) come from
// installable makers; none installed counts as no task. Addresses are guest addresses.
#pragma once

#include <cstdint>
#include <functional>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::remote_calls {

inline constexpr vdk::own::Block kRequestTaskMethods = MethodRun(54, MethodGroup::kText);
// Entries 48..63 of the run are left to tests' doubles.
inline constexpr uint32_t kFirstRequestTaskTestEntry = 48;

// The step descriptor of step `index` of this folder.
inline constexpr uint32_t RequestTaskStepDescriptor(uint32_t index) {
  return 0x54070000u | index;
}

// What a caller that began and then got no task (or could not be scheduled) ends with.
inline constexpr uint32_t kRequestTaskNotStarted = 0x8001000D;

// --- Issue functions ---------------------------------------------------------------------------

// The task for a begun caller: (the caller's call id) -> a constructed task holding one reference
// (handed to the scheduler), or 0 when none can be made.
using RequestTaskMaker = std::function<uint32_t(uint32_t call_id)>;

// The shared sequence: under the master lock (none taken while locking is switched off) BeginCall;
// refused: false, `make` not called. Begun: `make(call id)`; a task is scheduled (to the back) and
// the answer is true; no task: the caller Failed with 0x8001000D, false.
bool IssueRequestTask(uint32_t caller, const RequestTaskMaker& make);

// The cached object fetch of `owner` (CachedObjectOwnerRecord): the proxy's 64-bit tag copied into
// the caller's tag, then a CachedObjectFetchTask(call id, owner, argument, key, slot).
bool IssueCachedObjectFetch(uint32_t owner, uint32_t caller, uint32_t argument, uint32_t key,
                            uint32_t slot);

// The makers of other families' tasks; each setter returns the previous maker (empty: none).
using ArgumentTaskMaker = std::function<uint32_t(uint32_t call_id, uint32_t service,
                                                 const uint32_t (&words)[10])>;
using ParameterTaskMaker =
    std::function<uint32_t(uint32_t call_id, uint32_t service, uint32_t record)>;
using ConnectTaskMaker = std::function<uint32_t(uint32_t call_id, const uint32_t (&words)[12])>;
ArgumentTaskMaker SetArgumentTaskMaker(ArgumentTaskMaker maker);
ParameterTaskMaker SetParameterTaskMaker(ParameterTaskMaker maker);
ConnectTaskMaker SetConnectTaskMaker(ConnectTaskMaker maker);

// The argument task with (call id, service, {a2, a3, a4, a5, a1, 0, 0, 0, 0, 0}).
bool IssueTaskWithArguments(uint32_t service, uint32_t caller, uint32_t a1, uint32_t a2,
                            uint32_t a3, uint32_t a4, uint32_t a5);
// The six words packed into a parameter record (ParameterRecord, a block of six words the task
// owns from then on; given back when no task takes it), then the parameter task with (call id,
// service, record).
bool IssueTaskWithParameterRecord(uint32_t service, uint32_t caller, const uint32_t (&words)[6]);
// The connect task with (call id, {w1..w7, 3, 0, 0, w8, w9}). Refused (false, the caller left
// alone) without a live root with a core; else under the global lock, then the master lock.
bool IssueConnectTask(uint32_t caller, const uint32_t (&words)[9]);

// A connect description: the first string (a C-string pointer), the address field, a 16-bit
// field, the second string, the fields F1 and F2 and three words.
struct ConnectDescription {
  static constexpr uint32_t kFirstString = 0;
  static constexpr uint32_t kAddress = 4;
  static constexpr uint32_t kNumber = 8;
  static constexpr uint32_t kSecondString = 12;
  static constexpr uint32_t kF1 = 16;
  static constexpr uint32_t kF2 = 20;
  static constexpr uint32_t kW1 = 24;
  static constexpr uint32_t kW2 = 28;
  static constexpr uint32_t kW3 = 32;
  static constexpr uint32_t kSize = 36;
};
// IssueConnectTask(caller, {copy of the second string, &address, number, &F1, copy of the first
// string, W1, &F2, W2, W3}); both copies given back afterwards (a task keeps its own).
bool IssueConnectTaskFromRecord(uint32_t record, uint32_t caller);

// --- The session holder's start -----------------------------------------------------------------

// BeginCall(caller) (false when refused), the caller recorded in the holder (SessionHolderRecord);
// with the external-start flag: the holder's own context reset, a callback at its end that starts
// the owner-settle task, the external start called with (that context, its argument): true.
// Without it: StartOwnerSettleTask's answer.
bool BeginSessionCall(uint32_t holder, uint32_t caller);
// Under the master lock: false while the start slot holds an unfinished task; else a finished one
// released, an owner-settle task made with the recorded caller's call id, kept in the start slot
// with a reference and scheduled: true. No task: false.
bool StartOwnerSettleTask(uint32_t holder);

// The steps the owner-settle task hands on to (its class's continuation and session start, made
// by the session family) and the stop of the holder's first task: installable. A step of 0
// finishes the task instead; without a stop the first task is taken out of the scheduler and
// finished.
struct OwnerSettleSteps {
  uint32_t settle_continue = 0;  // code address of the step armed after stopping the first task
  uint32_t session_start = 0;    // code address of the step armed when nothing runs any more
  std::function<void(uint32_t task)> stop_task;
};
OwnerSettleSteps SetOwnerSettleSteps(OwnerSettleSteps steps);

// --- Entries of the run ---------------------------------------------------------------------

inline constexpr vdk::guest::Entry<kRequestTaskMethods.Address(0), void(uint32_t)>
    kAbortRequestCallEntry;
inline constexpr vdk::guest::Entry<kRequestTaskMethods.Address(1), void(uint32_t)>
    kCachedObjectFetchStepEntry;
inline constexpr vdk::guest::Entry<kRequestTaskMethods.Address(2), void(uint32_t)>
    kCachedObjectDecodeStepEntry;
// The task classes' step slot: runs the armed step.
inline constexpr vdk::guest::Entry<kRequestTaskMethods.Address(3), uint32_t(uint32_t)>
    kRunRequestTaskStepEntry;
inline constexpr vdk::guest::Entry<kRequestTaskMethods.Address(4), uint32_t(uint32_t, uint32_t)>
    kDeleteCachedObjectFetchTaskEntry;
// The completion callback (context, argument pointer): the task at *argument made Ready.
inline constexpr vdk::guest::Entry<kRequestTaskMethods.Address(5), void(uint32_t, uint32_t)>
    kReadyAgainCallbackEntry;
inline constexpr vdk::guest::Entry<kRequestTaskMethods.Address(6), void(uint32_t)>
    kRetryMethodFirstFamilyEntry;
inline constexpr vdk::guest::Entry<kRequestTaskMethods.Address(7), void(uint32_t)>
    kRetryMethodSecondFamilyEntry;
inline constexpr vdk::guest::Entry<kRequestTaskMethods.Address(8), void(uint32_t)>
    kOwnerSettleStepEntry;
inline constexpr vdk::guest::Entry<kRequestTaskMethods.Address(9), uint32_t(uint32_t, uint32_t)>
    kDeleteOwnerSettleTaskEntry;
// The holder's external start ended (context, argument pointer = &holder).
inline constexpr vdk::guest::Entry<kRequestTaskMethods.Address(10), void(uint32_t, uint32_t)>
    kExternalStartEndedEntry;
inline constexpr vdk::guest::Entry<kRequestTaskMethods.Address(11), void(uint32_t)>
    kCheckSessionReplyStepEntry;
inline constexpr vdk::guest::Entry<kRequestTaskMethods.Address(12), void(uint32_t)>
    kCheckSessionReplyStepBEntry;
inline constexpr vdk::guest::Entry<kRequestTaskMethods.Address(13), void(uint32_t)>
    kFinishRequestTaskStepEntry;

// Descriptors of the steps above (by entry index).
inline constexpr uint32_t kAbortRequestCallDescriptor = RequestTaskStepDescriptor(0);
inline constexpr uint32_t kCachedObjectFetchDescriptor = RequestTaskStepDescriptor(1);
inline constexpr uint32_t kCachedObjectDecodeDescriptor = RequestTaskStepDescriptor(2);
inline constexpr uint32_t kRetryFirstFamilyDescriptor = RequestTaskStepDescriptor(6);
inline constexpr uint32_t kRetrySecondFamilyDescriptor = RequestTaskStepDescriptor(7);
inline constexpr uint32_t kOwnerSettleDescriptor = RequestTaskStepDescriptor(8);
inline constexpr uint32_t kCheckSessionReplyDescriptor = RequestTaskStepDescriptor(11);
inline constexpr uint32_t kCheckSessionReplyBDescriptor = RequestTaskStepDescriptor(12);
inline constexpr uint32_t kFinishRequestTaskDescriptor = RequestTaskStepDescriptor(13);
inline constexpr uint32_t kSettleContinueDescriptor = RequestTaskStepDescriptor(14);
inline constexpr uint32_t kSessionStartDescriptor = RequestTaskStepDescriptor(15);

// The step slot of the folder's classes: the armed step called with the task; a step that left
// the task Running yields. A task with none armed is finished and its caller (by the call id at
// +88) ends Failed with 0x8001000D.
uint32_t RunRequestTaskStep(uint32_t task);

}  // namespace tavo::online::remote_calls
