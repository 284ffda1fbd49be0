// The call context: construction and destruction, the state machine and its side effects in
// order, registration under a call id, result words and posted payload jobs.
#include "online/connections/calls/call_context.h"

#include <algorithm>
#include <array>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_lists.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/connections/core/framework_core.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/calls/call_payload_job.h"
#include "online/serialisation/crypto/message_signatures.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"
#include "online/foundation/text/c_string.h"

namespace tavo::online::connections {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, kCallContextSlotCount> kCallContextSlots{
    kCallContextDeleteEntry.kAddress,
    foundation::kRefCountedAddRefEntry.kAddress,
    foundation::kRefCountedReleaseEntry.kAddress,
    kCallContextSetResultWordEntry.kAddress,
    kCallContextStateChangeEntry.kAddress,
    kCallContextEndedOutsideEntry.kAddress,
    kCallContextEndedInsideEntry.kAddress};
constinit const foundation::FrameworkClass kCallContextClass{"CallContext", kCallContextSlots};

inline constexpr vdk::guest::Method<kCallStateChangeSlot,
                                    void(uint32_t, uint32_t, uint32_t, uint32_t)>
    kStateChangeHook;
inline constexpr vdk::guest::Method<kCallEndedOutsideSlot, void(uint32_t)> kEndedOutsideHook;
inline constexpr vdk::guest::Method<kCallEndedInsideSlot, void(uint32_t)> kEndedInsideHook;
inline constexpr vdk::guest::Method<foundation::kReleaseSlot, void(uint32_t)> kRelease;

// The most result words a context keeps: an index from a peer's data past it is refused rather
// than grown into a block the heap cannot serve.
constexpr uint32_t kMaxResultWords = 4096;
// The size of a posted payload job and the place of its last word.
constexpr uint32_t kPayloadJobSize = sizeof(serialisation::CallPayloadJobRecord);
constexpr uint32_t kPayloadTextCapacity = 1024;

CallContextRecord& Context(uint32_t record) {
  return At<CallContextRecord>(record);
}

uint32_t Callbacks(uint32_t record) {
  return record + offsetof(CallContextRecord, callbacks);
}

uint32_t ResultWords(uint32_t record) {
  return record + offsetof(CallContextRecord, result_words);
}

void StoreDefaultFailure(uint32_t record) {
  foundation::StoreResult(record + offsetof(CallContextRecord, result),
                          foundation::kResultFailure, foundation::kResultLineCode);
}

// Whether a result-word vector is empty or lies whole in guest memory in order (first, last,
// end): a damaged one is neither grown nor written through.
bool HoldsOwnStorage(const strings::Vector& words) {
  const uint32_t first = words.first;
  const uint32_t last = words.last;
  const uint32_t end = words.storage_end;
  if (first == 0) return last == 0 && end == 0;
  return first <= last && last <= end && vdk::guest::HoldsBytes(first, end - first);
}

bool IsEndState(uint32_t state) {
  return foundation::IsCallStateEnded(state);
}

// The default failure result in a frame of the caller's, for the changes that do not store one.
class DefaultFailure {
 public:
  DefaultFailure() {
    foundation::StoreResult(result_.address(), foundation::kResultFailure,
                            foundation::kResultLineCode);
  }
  uint32_t address() const { return result_.address(); }

 private:
  vdk::guest::StackLocal<foundation::FrameworkResult> result_;
};

}  // namespace

uint32_t CallContextTable() {
  return kCallContextClass.Table();
}

uint32_t ConstructCallContext(uint32_t record) {
  vdk::guest::Enter<"ConstructCallContext">();
  foundation::RefCountedInit(record);
  CallContextRecord& context = Context(record);
  context.base.table = CallContextTable();
  context.flags = 0;
  context.state = static_cast<uint32_t>(CallState::kIdle);
  collections::ContainerListInit(Callbacks(record));
  context.result_words.first = 0;
  context.result_words.last = 0;
  context.result_words.storage_end = 0;
  StoreDefaultFailure(record);
  context.call_id = 0;
  context.connection = 0;
  context.connection_tag = 0;
  context.request_method = 0;
  context.time_stamp = 0;
  return record;
}

namespace {

// Steps 1 to 7 of a state change, under the master lock (the caller may hold it too): returns
// whether the new state is an end state, whose remaining steps RunEndSteps takes once the lock
// is left.
bool ChangeState(uint32_t record, uint32_t new_state, uint32_t result, bool store_result) {
  // The result is passed by value: its words are taken now.
  vdk::guest::StackLocal<foundation::FrameworkResult> given;
  *given = At<foundation::FrameworkResult>(result);
  MasterLockScope lock;
  CallContextRecord& context = Context(record);
  if (new_state == static_cast<uint32_t>(CallState::kIdle)) StoreDefaultFailure(record);
  if (context.state == static_cast<uint32_t>(CallState::kInProgress) && context.call_id != 0) {
    serialisation::UnregisterPendingCall(record);
  }
  kStateChangeHook(record, new_state, given.address(), store_result ? 1u : 0u);
  context.state = new_state;
  if (store_result) context.result = *given;
  const bool ended = IsEndState(new_state);
  if (ended) kEndedInsideHook(record);
  return ended;
}

// The completion callbacks, hook 5 and the release-on-end, in that order and with no master lock
// held.
void EndStepsOutsideLock(uint32_t record) {
  shared_objects::RunCompletionCallbacks(record);
  kEndedOutsideHook(record);
  if ((Context(record).flags & kCallReleaseOnEnd) != 0) kRelease(record);  // may destroy it
}

// The end steps at once, or, when the calling thread is inside a master-lock scope (a job run,
// a caller that holds the lock), when its outermost scope ends: the context is kept alive by a
// reference of its own until then.
void RunEndSteps(uint32_t record) {
  RunOutsideMasterLock(record, &EndStepsOutsideLock);
}

}  // namespace

void SetCallContextState(uint32_t record, uint32_t new_state, uint32_t result,
                         bool store_result) {
  vdk::guest::Enter<"SetCallContextState">();
  if (ChangeState(record, new_state, result, store_result)) RunEndSteps(record);
}

void MarkCallSucceeded(uint32_t record, uint32_t result) {
  vdk::guest::Enter<"MarkCallSucceeded">();
  SetCallContextState(record, static_cast<uint32_t>(CallState::kSucceeded), result, true);
}

void MarkCallFailed(uint32_t record, uint32_t result) {
  vdk::guest::Enter<"MarkCallFailed">();
  SetCallContextState(record, static_cast<uint32_t>(CallState::kFailed), result, true);
}

void MarkCallCompleted(uint32_t record, uint32_t result) {
  vdk::guest::Enter<"MarkCallCompleted">();
  const bool succeeded = (At<foundation::FrameworkResult>(result).code & 0x80000000u) == 0;
  SetCallContextState(record,
                      static_cast<uint32_t>(succeeded ? CallState::kSucceeded : CallState::kFailed),
                      result, true);
}

void SetCallContextStateDefault(uint32_t record, uint32_t new_state) {
  vdk::guest::Enter<"SetCallContextStateDefault">();
  const DefaultFailure failure;
  SetCallContextState(record, new_state, failure.address(), false);
}

bool ResetCallContext(uint32_t record) {
  vdk::guest::Enter<"ResetCallContext">();
  // The test and the change under one hold of the lock: no other thread starts the call between.
  MasterLockScope lock;
  const uint32_t state = Context(record).state;
  if (state == static_cast<uint32_t>(CallState::kInProgress)) {
    serialisation::ReportSystemError(serialisation::kSystemErrorWrongState, 0);
    return false;
  }
  if (state == static_cast<uint32_t>(CallState::kIdle)) return true;
  SetCallContextStateDefault(record, static_cast<uint32_t>(CallState::kIdle));
  Context(record).time_stamp = 0;
  shared_objects::ClearCompletionCallbacks(record);
  return true;
}

bool StartCallContext(uint32_t record) {
  vdk::guest::Enter<"StartCallContext">();
  MasterLockScope lock;
  const uint32_t state = Context(record).state;
  if (state == static_cast<uint32_t>(CallState::kInProgress)) return false;
  if (IsEndState(state)) ResetCallContext(record);
  SetCallContextStateDefault(record, static_cast<uint32_t>(CallState::kInProgress));
  return true;
}

bool BeginCall(uint32_t record) {
  vdk::guest::Enter<"BeginCall">();
  MasterLockScope lock;
  // A begun call is one a reply can find: without a live root there is no pending-call table to
  // register it in, so it is not started (its state, result and callbacks stay as they were)
  // rather than left InProgress under call id 0, which a caller would write into its request.
  if (remote_calls::GetPendingCallTable() == 0) {
    VDK_LOG_WARN(foundation::OnlineLog(), "call {:#x} not begun: no live framework root", record);
    return false;
  }
  if (!StartCallContext(record)) return false;
  Context(record).request_method = 0;
  serialisation::RegisterPendingCall(record);
  if (Context(record).call_id != 0) return true;
  // The table gave no id (none free, or the insertion refused): the start is taken back, so the
  // call does not wait InProgress for a reply nobody can match to it.
  VDK_LOG_WARN(foundation::OnlineLog(), "call {:#x} not begun: no call id", record);
  SetCallContextStateDefault(record, static_cast<uint32_t>(CallState::kIdle));
  return false;
}

namespace {

// The test and change of RequestCallState under the master lock: whether it answers true, and in
// `ended` whether the change ended the call (its end steps then follow outside the lock).
bool RequestStateLocked(uint32_t record, uint32_t requested, bool& ended) {
  ended = false;
  MasterLockScope lock;
  const CallContextRecord& context = Context(record);
  const uint32_t state = context.state;
  if (IsEndState(state)) return true;
  if ((context.flags & kCallStateLocked) != 0 || !IsCallStateTransitionAllowed(state, requested)) {
    return false;
  }
  const DefaultFailure failure;
  ended = ChangeState(record, requested, failure.address(), false);
  return true;
}

}  // namespace

bool RequestCallState(uint32_t record, uint32_t requested) {
  vdk::guest::Enter<"RequestCallState">();
  bool ended = false;
  const bool answer = RequestStateLocked(record, requested, ended);
  if (ended) RunEndSteps(record);
  return answer;
}

void DestroyCallContext(uint32_t record) {
  vdk::guest::Enter<"DestroyCallContext">();
  CallContextRecord& context = Context(record);
  context.base.table = CallContextTable();
  // The record is going: its cancellation must not release it once more, and end steps still
  // deferred for it (ended inside a master-lock scope that has not ended) never run on it.
  context.flags = context.flags & ~kCallReleaseOnEnd;
  TakeBackDeferredWork(record);
  if (remote_calls::GetFrameworkCore() != 0) {
    bool ended = false;
    {
      MasterLockScope lock;
      if (context.state == static_cast<uint32_t>(CallState::kInProgress)) {
        RequestStateLocked(record, static_cast<uint32_t>(CallState::kCancelled), ended);
      }
      if (context.call_id != 0) serialisation::UnregisterPendingCall(record);
    }
    // The cancel's callbacks and hook 5 run now that the master lock is left. A record destroyed
    // inside a caller's master-lock scope cannot wait for its end: its callbacks are dropped
    // (logged) rather than run under the lock.
    if (ended) {
      if (InsideMasterLockScope()) {
        VDK_LOG_WARN(foundation::OnlineLog(),
                     "call {:#x} destroyed under the master lock: its callbacks do not run",
                     record);
      } else {
        EndStepsOutsideLock(record);
      }
    }
  }
  context.time_stamp = 0;
  containers::ContainerVectorRelease(ResultWords(record));
  shared_objects::ClearCompletionCallbacks(record);
  collections::ContainerListDestroy(Callbacks(record));
  context.base.count = 0;
  foundation::RefCountedDestroy(record);
}

uint32_t DeleteCallContext(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kCallContextDeleteEntry);
  DestroyCallContext(record);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(record);
  return record;
}
VDK_GUEST_FUNCTION(kCallContextDeleteEntry, DeleteCallContext);

void SetCallResultWord(uint32_t record, uint32_t index, uint32_t value_pointer) {
  vdk::guest::Enter(kCallContextSetResultWordEntry);
  if (index >= kMaxResultWords) {
    VDK_LOG_WARN(foundation::OnlineLog(), "call {:#x}: result word {} refused", record, index);
    return;
  }
  const uint32_t vector = ResultWords(record);
  const strings::Vector& words = At<strings::Vector>(vector);
  if (!HoldsOwnStorage(words)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "call {:#x}: result words in storage it does not hold",
                 record);
    return;
  }
  uint32_t count = strings::VectorElementCount(words.first, words.last, 4);
  if (count <= index) {
    if (!containers::ContainerVectorReserve(vector, index + 1, 4)) return;
    for (; count <= index; ++count) {
      if (!containers::ContainerVectorPushBack32(vector, 0)) return;
    }
  }
  At<vdk::be_u32>(At<strings::Vector>(vector).first + index * 4) =
      At<vdk::be_u32>(value_pointer);
}
VDK_GUEST_FUNCTION(kCallContextSetResultWordEntry, SetCallResultWord);

void CallContextStateChangeHook(uint32_t /*record*/, uint32_t /*new_state*/, uint32_t /*result*/,
                                uint32_t /*store_result*/) {
  vdk::guest::Enter(kCallContextStateChangeEntry);
}
VDK_GUEST_FUNCTION(kCallContextStateChangeEntry, CallContextStateChangeHook);

void CallContextEndedHook(uint32_t /*record*/) {
  vdk::guest::Enter<"CallContextEndedHook">();
}
VDK_GUEST_FUNCTION(kCallContextEndedOutsideEntry, CallContextEndedHook);
VDK_GUEST_FUNCTION(kCallContextEndedInsideEntry, CallContextEndedHook);

bool PostCallPayload(uint32_t record, uint32_t flag_record, uint32_t payload, uint32_t word_a,
                     uint32_t word_b, uint32_t word_c, uint32_t kind) {
  vdk::guest::Enter<"PostCallPayload">();
  {
    MasterLockScope lock;
    if (!BeginCall(record)) return false;
    const uint32_t core = lock.core() != 0 ? lock.core() : remote_calls::GetFrameworkCore();
    const uint32_t job =
        core == 0 ? 0
                  : core_runtime::FrameworkAllocate(kPayloadJobSize,
                                                    core_runtime::AllocationCategory::kObject);
    if (job != 0) {
      vdk::guest::StackLocal<foundation::PooledBufferView> copy;
      shared_objects::PooledBufferCopy(copy.address(), payload);
      serialisation::CallPayloadJobInit(job, kind, Context(record).call_id, flag_record,
                                        copy.address(), word_a, word_b);
      At<serialisation::CallPayloadJobRecord>(job).final_word = word_c;
      shared_objects::ScheduleJob(core, job, false);
      serialisation::WipeAndDestroyBuffer(copy.address());
      return true;
    }
  }
  // No job can carry the call (no core, or no block): it fails at once, outside the lock, rather
  // than stay registered until a deadline that may never come.
  VDK_LOG_WARN(foundation::OnlineLog(), "call {:#x}: no payload job could be posted", record);
  vdk::guest::StackLocal<foundation::FrameworkResult> failure;
  foundation::StoreResult(failure.address(), foundation::kResultFailure,
                          foundation::kResultLineCode);
  SetCallContextState(record, static_cast<uint32_t>(CallState::kFailed), failure.address(), true);
  return false;
}

bool PostCallPayloadText(uint32_t record, uint32_t flag_record, uint32_t text, uint32_t word_a,
                         uint32_t word_b, uint32_t word_c, uint32_t kind) {
  vdk::guest::Enter<"PostCallPayloadText">();
  vdk::guest::StackLocal<foundation::PooledBufferView> buffer;
  shared_objects::PooledBufferCreate(buffer.address(), kPayloadTextCapacity);
  if (const uint32_t length = foundation::HeldTextLength(text); length != 0) {
    shared_objects::PooledBufferWrite(buffer.address(), text, length,
                                      shared_objects::kPooledBufferAppend);
  }
  const bool posted =
      PostCallPayload(record, flag_record, buffer.address(), word_a, word_b, word_c, kind);
  // The text may be a secret (a posted derivation's password): wiped before its storage goes.
  serialisation::WipeAndDestroyBuffer(buffer.address());
  return posted;
}

void BindCallToConnection(uint32_t record, uint32_t connection, uint32_t protocol) {
  vdk::guest::Enter<"BindCallToConnection">();
  MasterLockScope lock;
  // The context keeps the connection's second registration word beside the connection (the two
  // words a lost connection's sweep compares); the protocol is the pending entry's only.
  const uint32_t registration =
      vdk::guest::Holds<connection_manager::TransportConnection>(connection)
          ? At<connection_manager::TransportConnection>(connection).registration2.get()
          : 0;
  foundation::CallContextBindConnection(record, connection, registration);
  const CallContextRecord& context = Context(record);
  if (context.call_id != 0) {
    serialisation::BindPendingCall(remote_calls::GetPendingCallTable(), context.call_id,
                                   connection, protocol);
  }
}

}  // namespace tavo::online::connections
