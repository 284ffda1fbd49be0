// The fallback call operation: construction, teardown and its four steps.
#include "online/call_handlers/client/fallback_call_operation.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <utility>

#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/client/call_handlers_fallback_records.h"
#include "online/call_handlers/client/request_records.h"
#include "online/call_handlers/services/service_facade_methods.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/remote_calls_service_client_records.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/jobs/timed_operations.h"

namespace tavo::online::call_handlers {
namespace {

using core_runtime::AsyncState;
using foundation::CallState;
using vdk::guest::At;
using vdk::guest::StackLocal;

// Carries one remote call, with at most one second attempt, as a chain of steps on a single job
// operation. RunFallbackCallStep runs the armed step, which either finishes the operation, waits
// for a call with the following step armed, or arms the following step directly. The primary call
// goes out through a starter function shared by the operations and guarded by a mutex; the second
// attempt goes through the sender object the operation owns. The fallback_used byte bounds the
// loop: once set, the repeated primary call's result is reported whatever it is. A sender can be
// set only after construction, which zeroes that field.
constexpr auto FallbackSlots() {
  return core_runtime::AsyncOperationSlotsWith<kFallbackFinishSlot>(
      kRunFallbackCallStepEntry.kAddress, kDeleteFallbackCallOperationEntry.kAddress,
      kFinishFallbackCallEntry.kAddress);
}
// The constinit class below needs a constant initializer, so the slot table is computed at compile
// time from the entries' fixed addresses.
constexpr auto kFallbackSlots = FallbackSlots();
constinit const foundation::FrameworkClass kFallbackClass{"FallbackCallOperation",
                                                          kFallbackSlots};

std::mutex starter_mutex;
// A function-local static is built on first use, so code that runs during static initialization
// does not meet an unconstructed function object. Callers hold starter_mutex while they use the
// reference.
FallbackPrimaryRequestStarter& Starter() {
  static FallbackPrimaryRequestStarter starter;
  return starter;
}
// After a framework reset the starter is empty, and primary requests fail with 0x8001000D until
// one is installed again.
void ResetStarter() {
  const std::lock_guard held(starter_mutex);
  Starter() = nullptr;
}
// Exists for its initializer, which registers the reset callback at start-up; the value itself is
// not read.
[[maybe_unused]] const bool kStarterReset = foundation::OnFrameworkReset(&ResetStarter);

FallbackCallOperationRecord& Op(uint32_t operation) {
  return At<FallbackCallOperationRecord>(operation);
}
// Gives a member's guest address, for functions that take addresses where Op gives a reference.
uint32_t Field(uint32_t operation, size_t offset) {
  return operation + static_cast<uint32_t>(offset);
}
uint32_t PrimaryCall(uint32_t operation) {
  return Field(operation, offsetof(FallbackCallOperationRecord, primary_call));
}
uint32_t FallbackCall(uint32_t operation) {
  return Field(operation, offsetof(FallbackCallOperationRecord, fallback_call));
}
uint32_t Text(uint32_t operation, size_t offset) { return Field(operation, offset); }

uint32_t StateOf(uint32_t call) { return At<foundation::CallContextRecord>(call).state; }
// The address points into the call itself, so what it holds is lost once the call is reset or
// destroyed.
uint32_t ResultOf(uint32_t call) {
  return call + static_cast<uint32_t>(offsetof(foundation::CallContextRecord, result));
}
// Success and failure both count as ended. Idle does not, so a caller must handle a call that
// never began separately, as WaitFor does.
bool Ended(uint32_t call) {
  const uint32_t state = StateOf(call);
  return state != static_cast<uint32_t>(CallState::kIdle) &&
         state != static_cast<uint32_t>(CallState::kInProgress);
}

// The step record {step, 0, descriptor, 0} armed (start time now).
void Arm(uint32_t operation, uint32_t step) {
  StackLocal<std::array<vdk::be_u32, 4>> record;
  (*record)[0] = step;
  (*record)[1] = 0;
  (*record)[2] = kFallbackStepDescriptor;
  (*record)[3] = 0;
  strings::TimedOperationArm(operation, record.address());
}

// FinishWithResult (slot 10) with a copy of the result record at `result`.
void FinishWith(uint32_t operation, uint32_t result) {
  // The finishing method gets a copy on this frame, so a derived class that resets or destroys the
  // calls while finishing does not change the result it is reading.
  StackLocal<foundation::FrameworkResult> copy;
  foundation::CopyResult(copy.address(), result);
  // Dispatched through the operation's table, so a derived class's slot 10 is reached in place of
  // FinishFallbackCall.
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kFallbackFinishSlot, operation,
                                                   copy.address());
}
void FinishWithCode(uint32_t operation, uint32_t code) {
  StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  FinishWith(operation, result.address());
}

// Waits for `call` with `step` armed for its end: a call still in progress gets a completion
// delegate that makes the operation Ready; one that already ended makes it Ready now (a delegate
// on an ended call would never run and would keep its reference on the operation). A call
// reported started but still Idle would never end: the operation finishes with 0x8001000D.
void WaitFor(uint32_t operation, uint32_t call, uint32_t step) {
  // Must come before the wait: Ended is false for Idle, so an idle call would otherwise fall
  // through to a delegate that has nothing to run it.
  if (StateOf(call) == static_cast<uint32_t>(CallState::kIdle)) {
    FinishWithCode(operation, kFallbackCallNotStarted);
    return;
  }
  // The next step is armed before the operation can become Ready. In the other order a quick
  // wake-up could run the old step again, for example StartPrimaryCall, and issue the request
  // twice.
  Arm(operation, step);
  if (Ended(call)) {
    core_runtime::AsyncOperationMarkReady(operation);
    return;
  }
  // The wait begins before the delegate is attached, so a call that ends right after the
  // attachment finds the operation already waiting and its Ready is not overwritten.
  core_runtime::AsyncOperationWaitCompletion(operation);
  shared_objects::AddCompletionMethod(operation, call, 0);
}

bool IssuePrimaryRequest(uint32_t operation) {
  // The starter is copied under the lock and called outside it, so a starter may install another
  // one without deadlock, and a replacement does not destroy the function while it runs.
  FallbackPrimaryRequestStarter starter;
  {
    const std::lock_guard held(starter_mutex);
    starter = Starter();
  }
  if (!starter) return false;
  const FallbackCallOperationRecord& op = Op(operation);
  // Skips two entries to reach the third (index 2), the destination.
  const uint32_t destination = Field(operation, offsetof(FallbackCallOperationRecord, addresses) +
                                                    2 * sizeof(RequestAddressEntry));
  // Filled by position. The words share one type, so two swapped lines would still compile; the
  // order must follow the struct's declaration.
  const FallbackPrimaryRequest request{
      operation,
      op.client,
      PrimaryCall(operation),
      Text(operation, offsetof(FallbackCallOperationRecord, first_text)),
      op.result_word,
      op.first_request_word,
      op.second_request_word,
      destination + static_cast<uint32_t>(offsetof(RequestAddressEntry, text_a)),
      At<RequestAddressEntry>(destination).number};
  return starter(request);
}

}  // namespace

uint32_t FallbackCallOperationTable() {
  return kFallbackClass.Table();
}

uint32_t ConstructFallbackCallOperation(uint32_t operation, uint32_t owner_word, uint32_t client,
                                        uint32_t address_record, uint32_t first_text,
                                        uint32_t second_text, uint32_t third_text,
                                        uint32_t parameter, uint32_t result_word,
                                        uint32_t first_request_word,
                                        uint32_t second_request_word) {
  vdk::guest::Enter<"ConstructFallbackCallOperation">();
  core_runtime::TimedOperationInit(operation, 2);
  FallbackCallOperationRecord& op = Op(operation);
  op.owner_word = owner_word;
  // Set after the base part's initialization, so that this class's table is the one that stays.
  op.base.base.table = FallbackCallOperationTable();
  // The operation owns copies of the texts, so the caller may destroy its own once this returns.
  strings::StringCopy(Text(operation, offsetof(FallbackCallOperationRecord, first_text)),
                      first_text);
  strings::StringCopy(Text(operation, offsetof(FallbackCallOperationRecord, second_text)),
                      second_text);
  strings::StringCopy(Text(operation, offsetof(FallbackCallOperationRecord, third_text)),
                      third_text);
  op.parameter = parameter;
  op.result_word = result_word;
  op.first_request_word = first_request_word;
  op.second_request_word = second_request_word;
  connections::ConstructCallContext(PrimaryCall(operation));
  client_proxies::ConstructClientCall(FallbackCall(operation), 0);
  // Zeroed so that the first SetFallbackSender finds no earlier object to delete; a sender stored
  // before this line would be lost.
  op.fallback_sender = 0;
  op.fallback_used = 0;
  ConstructRequestAddressCopy(Field(operation, offsetof(FallbackCallOperationRecord, addresses)),
                              address_record);
  op.client = client;
  // The caller reads 0 if the operation ends before a result is written. A null pointer means the
  // caller wants no result word.
  if (result_word != 0) At<vdk::be_u32>(result_word) = 0;
  op.base.base.flag_a = 1;
  op.base.final_word = 4;
  // The signed cast turns a stored 0xFFFFFFFF into -1, which means no time limit, the same value
  // used when there is no client.
  const int32_t timeout =
      client != 0 ? static_cast<int32_t>(At<remote_calls::ServiceClientRecord>(client).call_timeout_ms)
                  : -1;
  // The deadline is a point in time fixed at construction, so time spent queued before the first
  // step counts against it.
  op.deadline = strings::MakeDeadlineValue(timeout);
  return operation;
}

void DestroyFallbackCallOperation(uint32_t operation) {
  vdk::guest::Enter<"DestroyFallbackCallOperation">();
  FallbackCallOperationRecord& op = Op(operation);
  // A derived class may have replaced the table. Restoring this one keeps calls made during
  // teardown from reaching methods of a part already destroyed.
  op.base.base.table = FallbackCallOperationTable();
  if (const uint32_t sender = op.fallback_sender; sender != 0) {
    // Cleared before the delete, so that a sender that looks back at the operation while it is
    // destroyed finds none.
    op.fallback_sender = 0;
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, sender, 1u);
  }
  // From here on members go in the reverse of their construction: addresses, fallback call,
  // primary call, then the third, second and first texts.
  DestroyRequestAddress(Field(operation, offsetof(FallbackCallOperationRecord, addresses)));
  client_proxies::DestroyClientCall(FallbackCall(operation));
  connections::DestroyCallContext(PrimaryCall(operation));
  strings::StringDestroy(Text(operation, offsetof(FallbackCallOperationRecord, third_text)));
  strings::StringDestroy(Text(operation, offsetof(FallbackCallOperationRecord, second_text)));
  strings::StringDestroy(Text(operation, offsetof(FallbackCallOperationRecord, first_text)));
  foundation::RefCountedDestroy(operation);
}

uint32_t DeleteFallbackCallOperation(uint32_t operation, uint32_t flags) {
  vdk::guest::Enter(kDeleteFallbackCallOperationEntry);
  DestroyFallbackCallOperation(operation);
  // With bit 0 clear the storage stays with the caller. With it set the returned address is only a
  // value and must not be read through.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(operation);
  return operation;
}
VDK_GUEST_FUNCTION(kDeleteFallbackCallOperationEntry, DeleteFallbackCallOperation);

void SetFallbackSender(uint32_t operation, uint32_t sender) {
  vdk::guest::Enter<"SetFallbackSender">();
  FallbackCallOperationRecord& op = Op(operation);
  const uint32_t old = op.fallback_sender;
  // Stored before the old sender is deleted, so the operation does not point at a destroyed object
  // meanwhile. Passing the same sender again deletes nothing, and passing 0 removes the current
  // one.
  op.fallback_sender = sender;
  if (old != 0 && old != sender) vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, old, 1u);
}

void SetFallbackPrimaryRequestStarter(FallbackPrimaryRequestStarter starter) {
  const std::lock_guard held(starter_mutex);
  // A request being issued works on its own copy, so the new starter applies from the next request
  // on.
  Starter() = std::move(starter);
}

// The step slot: the armed step (StartPrimaryCall when none is armed); a step that armed another
// and left the operation Running runs again on the scheduler's next pass.
uint32_t RunFallbackCallStep(uint32_t operation) {
  vdk::guest::Enter(kRunFallbackCallStepEntry);
  auto& timed = At<core_runtime::TimedOperationRecord>(operation);
  // Read before the call, because the step may arm another record over this one.
  const uint32_t step = timed.callback_record[0];
  // Construction arms no step, so a new operation enters here.
  if (step == 0) {
    StartPrimaryCall(operation);
  } else {
    vdk::guest::Call<void(uint32_t)>(step, operation);
  }
  // A step that finished or began a wait has changed the state. Still Running means it only armed
  // a successor, as OnPrimaryCallEnded does for the second attempt.
  if (timed.base.state == static_cast<uint32_t>(AsyncState::kRunning))
    core_runtime::AsyncOperationYield(operation);
  return 0;
}
VDK_GUEST_FUNCTION(kRunFallbackCallStepEntry, RunFallbackCallStep);

// The result is ignored here; a derived class that wants to hand it on replaces this slot.
void FinishFallbackCall(uint32_t operation, uint32_t /*result*/) {
  vdk::guest::Enter(kFinishFallbackCallEntry);
  core_runtime::AsyncOperationFinish(operation);
}
VDK_GUEST_FUNCTION(kFinishFallbackCallEntry, FinishFallbackCall);

void StartPrimaryCall(uint32_t operation) {
  vdk::guest::Enter(kStartPrimaryCallEntry);
  FallbackCallOperationRecord& op = Op(operation);
  if (const uint32_t client = op.client; client != 0) {
    // A reference, so the assignment below changes the client's own record. A nonzero value
    // already there is kept.
    auto& parameter = At<remote_calls::ServiceClientRecord>(client).operation_parameter;
    const uint64_t deadline = op.deadline;
    if (parameter == 0 && deadline != 0) {
      const uint64_t now = strings::CurrentTime();
      // Checked before the unsigned subtraction, which would wrap: a deadline of 1000 at time 1001
      // would store 0xFFFFFFFF. With a deadline of 105000 at time 101500, 3500 is stored.
      if (deadline < now) {
        FinishWithCode(operation, kFallbackDeadlinePassed);
        return;
      }
      parameter = static_cast<uint32_t>(deadline - now);
    }
  }
  // The starter's answer only says that the request was accepted; WaitFor still checks that the
  // call has left Idle.
  if (!IssuePrimaryRequest(operation)) {
    FinishWithCode(operation, kFallbackCallNotStarted);
    return;
  }
  WaitFor(operation, PrimaryCall(operation), kOnPrimaryCallEndedEntry.kAddress);
}
VDK_GUEST_FUNCTION(kStartPrimaryCallEntry, StartPrimaryCall);

void OnPrimaryCallEnded(uint32_t operation) {
  vdk::guest::Enter(kOnPrimaryCallEndedEntry);
  FallbackCallOperationRecord& op = Op(operation);
  const uint32_t call = PrimaryCall(operation);
  const uint32_t result = ResultOf(call);
  if (StateOf(call) == static_cast<uint32_t>(CallState::kSucceeded)) {
    FinishWith(operation, result);
    return;
  }
  StackLocal<foundation::FrameworkResult> trigger;
  // Built as a result record because EqualsFirstWord compares two records, and only by their first
  // word; other detail in the failure does not matter.
  foundation::StoreResult(trigger.address(), kFallbackTriggerCode);
  // A failure of another code, a second 0x80030064 and one with no sender to try are reported
  // unchanged: the second attempt is made at most once.
  if (!foundation::EqualsFirstWord(trigger.address(), result) || op.fallback_used != 0 ||
      op.fallback_sender == 0) {
    FinishWith(operation, result);
    return;
  }
  // Set when the attempt is decided, not when it succeeds, so a failed attempt also uses it up.
  op.fallback_used = 1;
  // Nothing is waited for: the operation stays Running, and RunFallbackCallStep yields so that the
  // new step runs on a later pass.
  Arm(operation, kStartFallbackCallEntry.kAddress);
}
VDK_GUEST_FUNCTION(kOnPrimaryCallEndedEntry, OnPrimaryCallEnded);

void StartFallbackCall(uint32_t operation) {
  vdk::guest::Enter(kStartFallbackCallEntry);
  // Read again because SetFallbackSender may have removed the sender since the step was armed; the
  // primary call's failure is then reported.
  const uint32_t sender = Op(operation).fallback_sender;
  if (sender == 0) {
    FinishWith(operation, ResultOf(PrimaryCall(operation)));
    return;
  }
  const uint32_t call = FallbackCall(operation);
  if (!vdk::guest::CallMethod<bool(uint32_t, uint32_t)>(kFallbackSenderStartSlot, sender, call)) {
    FinishWithCode(operation, kFallbackCallNotStarted);
    return;
  }
  WaitFor(operation, call, kOnFallbackCallEndedEntry.kAddress);
}
VDK_GUEST_FUNCTION(kStartFallbackCallEntry, StartFallbackCall);

void OnFallbackCallEnded(uint32_t operation) {
  vdk::guest::Enter(kOnFallbackCallEndedEntry);
  const uint32_t call = FallbackCall(operation);
  // A failed second attempt reports its own result, not the 0x80030064 that led to it.
  if (StateOf(call) != static_cast<uint32_t>(CallState::kSucceeded)) {
    FinishWith(operation, ResultOf(call));
    return;
  }
  // Without the reset the context would still hold the first failure, and the repeated request
  // would start from a call that has already ended.
  connections::ResetCallContext(PrimaryCall(operation));
  // The fallback_used byte stays set, so another 0x80030064 from the repeat ends the operation.
  Arm(operation, kStartPrimaryCallEntry.kAddress);
}
VDK_GUEST_FUNCTION(kOnFallbackCallEndedEntry, OnFallbackCallEnded);

}  // namespace tavo::online::call_handlers
