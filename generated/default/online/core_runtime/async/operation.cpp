// Asynchronous operations: the base's constructor, state setters and slots, and the derived
// operations' constructors and steps.
#include "online/core_runtime/async/operation.h"

#include <array>

#include <vdk/guest/call.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/async_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/results_records.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

// Slot tables are built at compile time. The classes here differ at most in slot 3, the step, and
// all leave the deleting destructor at the reference-counted base's. A class given kBaseSlots
// therefore has the base step, which does no work.
constexpr auto kBaseSlots = AsyncOperationSlots();
constexpr auto kPeriodicSlots = AsyncOperationSlots(kPeriodicOperationStepEntry.kAddress);
constexpr auto kBoundCallSlots = AsyncOperationSlots(kBoundCallOperationStepEntry.kAddress);

// constinit makes these objects ready before any dynamic initialiser runs, so a constructor may
// ask for a class's table at any point of start-up.
constinit const foundation::FrameworkClass kAsyncOperationClass{"AsyncOperation", kBaseSlots};
constinit const foundation::FrameworkClass kPeriodicOperationClass{"PeriodicOperation",
                                                                   kPeriodicSlots};
// Shares the periodic step, which reads the period through PeriodicOperationRecord. This works
// because both records hold the period directly after the 56-byte base; moving it in one record
// would break the other.
constinit const foundation::FrameworkClass kPeriodicParamOperationClass{"PeriodicParamOperation",
                                                                        kPeriodicSlots};
constinit const foundation::FrameworkClass kCallJobClass{"CallJob", kBaseSlots};
constinit const foundation::FrameworkClass kBoundCallOperationClass{"BoundCallOperation",
                                                                    kBoundCallSlots};
constinit const foundation::FrameworkClass kDelayedOperationClass{"DelayedOperation", kBaseSlots};
constinit const foundation::FrameworkClass kTimedOperationClass{"TimedOperation", kBaseSlots};
constinit const foundation::FrameworkClass kParameterOperationClass{"ParameterOperation",
                                                                    kBaseSlots};

// Dispatches through the object's own class table, so a class with a different release slot gets
// its own release called.
inline constexpr vdk::guest::Method<foundation::kReleaseSlot, void(uint32_t)> kRelease;

// A bare state write. It runs no completion callback, so finishing has to go through
// AsyncOperationFinish.
void Store(uint32_t op, AsyncState state) {
  At<AsyncOperationRecord>(op).state = static_cast<uint32_t>(state);
}

// The base's fields as the constructor sets them, under the class `table`.
void InitBase(uint32_t op, uint32_t owner, uint32_t table) {
  // Writes the base fields alone. Each derived constructor calls this first and then sets its own
  // fields and any other starting state, since the state and group flag set here would overwrite
  // earlier values.
  AsyncOperationRecord& record = At<AsyncOperationRecord>(op);
  record.table = table;
  // The creator starts out holding the one reference.
  record.count = 1;
  record.next = 0;
  record.prev = 0;
  record.callback = 0;
  record.callback_context = 0;
  record.owner = owner;
  record.state = static_cast<uint32_t>(AsyncState::kNew);
  record.delay_ms = 0;
  record.run_count = 0;
  record.last_run_time = 0;
  record.flag_a = 0;
  record.flag_b = 0;
  record.group_flag = 1;
}

}  // namespace

// --- The base -------------------------------------------------------------------------------

uint32_t AsyncOperationTable() {
  return kAsyncOperationClass.Table();
}

uint32_t AsyncOperationInit(uint32_t op, uint32_t owner) {
  vdk::guest::Enter<"AsyncOperationInit">();
  InitBase(op, owner, AsyncOperationTable());
  return op;
}

// State 5 is diverted to AsyncOperationFinish so that the completion callback runs; every other
// value is stored unchecked.
void AsyncOperationSetState(uint32_t op, uint32_t state) {
  vdk::guest::Enter<"AsyncOperationSetState">();
  if (state == static_cast<uint32_t>(AsyncState::kFinished)) {
    AsyncOperationFinish(op);
    return;
  }
  At<AsyncOperationRecord>(op).state = state;
}

// With delay_ms 250 the operation is left in state 1 with a delay of 250. The delay is written
// before the state, so state 1 is not set over a delay left from an earlier wait.
void AsyncOperationWaitDelay(uint32_t op, uint32_t delay_ms) {
  vdk::guest::Enter<"AsyncOperationWaitDelay">();
  AsyncOperationRecord& record = At<AsyncOperationRecord>(op);
  record.delay_ms = delay_ms;
  record.state = static_cast<uint32_t>(AsyncState::kWaitDelay);
}

void AsyncOperationWaitCompletion(uint32_t op) {
  vdk::guest::Enter<"AsyncOperationWaitCompletion">();
  Store(op, AsyncState::kWaitDone);
}

void AsyncOperationMarkReady(uint32_t op) {
  vdk::guest::Enter<"AsyncOperationMarkReady">();
  Store(op, AsyncState::kReady);
}

void AsyncOperationSetRunning(uint32_t op) {
  vdk::guest::Enter<"AsyncOperationSetRunning">();
  Store(op, AsyncState::kRunning);
}

// The state is already 5 when the callback runs, so the callback sees a finished operation. The
// callback word is not cleared: each further call runs it again.
void AsyncOperationFinish(uint32_t op) {
  vdk::guest::Enter<"AsyncOperationFinish">();
  AsyncOperationRecord& record = At<AsyncOperationRecord>(op);
  const uint32_t callback = record.callback;
  record.state = static_cast<uint32_t>(AsyncState::kFinished);
  if (callback != 0) {
    // The second argument is the address of the context word, not its value: for an operation at
    // 0x1000 it is 0x1014. Nothing touches the operation after this call, so the callback may drop
    // the last reference.
    vdk::guest::Call<void(uint32_t, uint32_t)>(
        callback, op, op + static_cast<uint32_t>(offsetof(AsyncOperationRecord, callback_context)));
  }
}

void AsyncOperationReset(uint32_t op) {
  vdk::guest::Enter<"AsyncOperationReset">();
  Store(op, AsyncState::kNew);
}

// Waits with a delay of 0, which leaves state 1 rather than the state 3 of
// AsyncOperationMarkReady.
void AsyncOperationYield(uint32_t op) {
  vdk::guest::Enter<"AsyncOperationYield">();
  AsyncOperationWaitDelay(op, 0);
}

// Delivers the result of outstanding work. result_offset is the byte distance from the operation
// to its result field. The operation becomes ready for another step, not finished, so the
// completion callback does not run here.
void AsyncOperationCompleteWithResult(uint32_t op, uint32_t result_offset, uint32_t result) {
  vdk::guest::Enter<"AsyncOperationCompleteWithResult">();
  const foundation::FrameworkResult copy = At<foundation::FrameworkResult>(result);
  At<foundation::FrameworkResult>(op + result_offset) = copy;
  // The result is stored before the state changes, so it is in place once the state reads ready.
  Store(op, AsyncState::kReady);
  // Gives up one reference, which the caller must own. This may be the last one, so the operation
  // must not be used afterwards.
  kRelease(op);
}

// Leaves the state alone. An operation still in state 4 after this step is finished by the
// end-step slot.
uint32_t AsyncOperationStep(uint32_t) {
  vdk::guest::Enter<"AsyncOperationStep">();
  return 0;
}
VDK_GUEST_FUNCTION(kAsyncOperationStepEntry, AsyncOperationStep);

// Does not move the operation out of state 2. A class that keeps this poll needs its completion
// signalled from elsewhere, for example by AsyncOperationCompleteWithResult.
void AsyncOperationPoll(uint32_t) {
  vdk::guest::Enter<"AsyncOperationPoll">();
}
VDK_GUEST_FUNCTION(kAsyncOperationPollEntry, AsyncOperationPoll);

void AsyncOperationBeforeStep(uint32_t, uint32_t) {
  vdk::guest::Enter<"AsyncOperationBeforeStep">();
}
VDK_GUEST_FUNCTION(kAsyncOperationBeforeStepEntry, AsyncOperationBeforeStep);

// Runs for a step that chose no next state, which makes finishing the default outcome of a step.
void AsyncOperationEndStep(uint32_t op) {
  vdk::guest::Enter<"AsyncOperationEndStep">();
  AsyncOperationFinish(op);
}
VDK_GUEST_FUNCTION(kAsyncOperationEndStepEntry, AsyncOperationEndStep);

// Zero means not due early, so the operation waits out its full delay.
uint32_t AsyncOperationIsDue(uint32_t) {
  vdk::guest::Enter<"AsyncOperationIsDue">();
  return 0;
}
VDK_GUEST_FUNCTION(kAsyncOperationIsDueEntry, AsyncOperationIsDue);

// --- Derived operations ---------------------------------------------------------------------

uint32_t PeriodicOperationTable() {
  return kPeriodicOperationClass.Table();
}

uint32_t PeriodicOperationInit(uint32_t op, uint32_t owner) {
  vdk::guest::Enter<"PeriodicOperationInit">();
  InitBase(op, owner, PeriodicOperationTable());
  At<PeriodicOperationRecord>(op).period = 0;
  // delay_ms is still 0 from InitBase, so the first step does not wait for a period. The period
  // has to be set before that step, because a period of 0 finishes the operation.
  Store(op, AsyncState::kWaitDelay);
  return op;
}

uint32_t PeriodicOperationStep(uint32_t op) {
  vdk::guest::Enter<"PeriodicOperationStep">();
  const int32_t period = At<PeriodicOperationRecord>(op).period;
  // The period is read afresh at every step, so a change takes effect at the next one. A period of
  // 500 waits 500 ms again; 0 or -1 finishes the operation and runs its callback.
  if (period > 0) {
    AsyncOperationWaitDelay(op, static_cast<uint32_t>(period));
  } else {
    AsyncOperationFinish(op);
  }
  return 0;
}
VDK_GUEST_FUNCTION(kPeriodicOperationStepEntry, PeriodicOperationStep);

uint32_t PeriodicParamOperationTable() {
  return kPeriodicParamOperationClass.Table();
}

uint32_t PeriodicParamOperationInit(uint32_t op, uint32_t param) {
  vdk::guest::Enter<"PeriodicParamOperationInit">();
  InitBase(op, kPeriodicParamOwner, PeriodicParamOperationTable());
  PeriodicParamOperationRecord& record = At<PeriodicParamOperationRecord>(op);
  record.period = 0;
  record.param = param;
  Store(op, AsyncState::kWaitDelay);
  return op;
}

uint32_t CallJobTable() {
  return kCallJobClass.Table();
}

uint32_t CallJobInit(uint32_t op, uint32_t call_id, uint32_t owner_object, uint32_t owner) {
  vdk::guest::Enter<"CallJobInit">();
  InitBase(op, owner, CallJobTable());
  CallJobRecord& record = At<CallJobRecord>(op);
  record.call_id = call_id;
  // This is the job's own word at offset 60, the object it works for. The scheduler's owner word
  // is base.owner, already set by InitBase.
  record.owner = owner_object;
  record.done = 0;
  record.extra = 0;
  return op;
}

uint32_t BoundCallOperationTable() {
  return kBoundCallOperationClass.Table();
}

uint32_t BoundCallOperationInit(uint32_t op, uint32_t owner, uint32_t, uint32_t object,
                                uint64_t method, uint32_t argument, uint32_t group_flag) {
  vdk::guest::Enter<"BoundCallOperationInit">();
  InitBase(op, owner, BoundCallOperationTable());
  BoundCallOperationRecord& record = At<BoundCallOperationRecord>(op);
  // The method packs two words, function in the high half and adjustment in the low half:
  // 0x8200100000000008 gives function 0x82001000 and adjustment 8.
  record.method_function = static_cast<uint32_t>(method >> 32);
  record.method_adjustment = static_cast<uint32_t>(method);
  record.object = object;
  record.argument = argument;
  // Replaces the default of 1 from InitBase. Just the low byte is kept, so 0x100 would be stored
  // as 0.
  record.base.group_flag = static_cast<uint8_t>(group_flag);
  Store(op, AsyncState::kWaitDelay);
  return op;
}

uint32_t BoundCallOperationStep(uint32_t op) {
  vdk::guest::Enter<"BoundCallOperationStep">();
  const BoundCallOperationRecord& record = At<BoundCallOperationRecord>(op);
  // Object 0x4000 with adjustment 8 gives 0x4008. The wrap lets an adjustment of 0xFFFFFFFC act as
  // minus 4.
  const uint32_t self = record.object + record.method_adjustment;  // wraps at 32 bits
  // The step sets no state itself. Unless the called member changes it, the operation is still in
  // state 4 afterwards and the end-step slot finishes it, so the call is made once. The member's
  // result becomes the step's result.
  return vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(record.method_function, self,
                                                        static_cast<uint32_t>(record.argument));
}
VDK_GUEST_FUNCTION(kBoundCallOperationStepEntry, BoundCallOperationStep);

uint32_t DelayedOperationTable() {
  return kDelayedOperationClass.Table();
}

uint32_t DelayedOperationInit(uint32_t op, uint32_t owner, uint32_t, uint32_t delay_ms) {
  vdk::guest::Enter<"DelayedOperationInit">();
  InitBase(op, owner, DelayedOperationTable());
  AsyncOperationWaitDelay(op, delay_ms);
  return op;
}

uint32_t TimedOperationTable() {
  return kTimedOperationClass.Table();
}

// The state stays kNew from InitBase, and the start time and callback words are cleared for
// whoever arms the operation later.
uint32_t TimedOperationInit(uint32_t op, uint32_t owner) {
  vdk::guest::Enter<"TimedOperationInit">();
  InitBase(op, owner, TimedOperationTable());
  TimedOperationRecord& record = At<TimedOperationRecord>(op);
  record.start_time = 0;
  record.word = 0;
  record.callback_record[0] = 0;
  record.callback_record[1] = 0;
  record.callback_record[2] = 0;
  record.final_word = 0;
  return op;
}

uint32_t ParameterOperationTable() {
  return kParameterOperationClass.Table();
}

// Also leaves the operation in kNew. The parameter is stored as a plain word and no reference is
// taken on it.
uint32_t ParameterOperationInit(uint32_t op, uint32_t owner, uint32_t parameter) {
  vdk::guest::Enter<"ParameterOperationInit">();
  InitBase(op, owner, ParameterOperationTable());
  At<ParameterOperationRecord>(op).parameter = parameter;
  return op;
}

}  // namespace tavo::online::core_runtime
