// The lookup-then-open operation: construction, teardown, its start and its four steps.
#include "online/remote_calls/title_servers/lookup_open_operation.h"

#include <array>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdk/guest/registry.h>

#include "online/collections/secret_strings.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/peer_links/peer_endpoint.h"
#include "online/remote_calls/peer_links/peer_endpoint_records.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/request_steps.h"
#include "online/remote_calls/singleton_access.h"
#include "online/remote_calls/title_servers/title_server_records.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::remote_calls {
namespace {

using foundation::CallState;
using vdk::guest::At;
using vdk::guest::StackLocal;

// Carries a caller from a server lookup to an open link on a peer endpoint, as a scheduled job
// that runs one armed step at a time. StartLookupAndOpenLink begins the caller's call, builds the
// operation and schedules it; RunLookupAndOpenLinkStep then calls the step held in the step
// record. A step either arms the next one, waits for a call with the next one armed, or finishes
// the operation. The steps share the operation record: the lookup writes the host and port there
// and the open reads them. Endings go through slot 12, which completes the caller found by its
// call id.
constexpr uint32_t kOpenSucceededCode = 0x00010001;
constexpr uint32_t kOpenDeadlinePassedCode = 0x8001000B;
constexpr uint32_t kOpenNotStartedCode = 0x8001000D;

// The slots of a plain async operation plus one more, the finish at slot 12. The steps reach the
// finish through the table, so the number here and the one used in FinishLookupOpen must stay the
// same.
constexpr auto LookupOpenSlots() {
  return core_runtime::AsyncOperationSlotsWith<kLookupAndOpenLinkFinishSlot>(
      kRunLookupAndOpenLinkStepEntry.kAddress, kDeleteLookupAndOpenLinkOperationEntry.kAddress,
      kFinishLookupAndOpenLinkEntry.kAddress);
}
constexpr auto kLookupOpenSlots = LookupOpenSlots();
constinit const foundation::FrameworkClass kLookupOpenClass{"LookupAndOpenLinkOperation",
                                                            kLookupOpenSlots};

LookupAndOpenLinkOperationRecord& Lo(uint32_t operation) {
  return At<LookupAndOpenLinkOperationRecord>(operation);
}
// Gives the guest address of a field, not its value: string helpers, call contexts and the lookup
// service all write through such addresses.
uint32_t LoField(uint32_t operation, size_t offset) {
  return operation + static_cast<uint32_t>(offset);
}
uint32_t OpenCall(uint32_t operation) {
  return LoField(operation, offsetof(LookupAndOpenLinkOperationRecord, open_call));
}
uint32_t LookupCall(uint32_t operation) {
  return LoField(operation, offsetof(LookupAndOpenLinkOperationRecord, lookup_call));
}
uint32_t CallStateOf(uint32_t call) {
  return At<foundation::CallContextRecord>(call).state;
}
uint32_t CallResultOf(uint32_t call) {
  return call + static_cast<uint32_t>(offsetof(foundation::CallContextRecord, result));
}

// The finish (slot 12) with a copy of the result at `result`.
void FinishLookupOpen(uint32_t operation, uint32_t result) {
  // The result passed in may lie inside one of the operation's own call contexts, so the finish is
  // given a separate copy on the stack.
  StackLocal<foundation::FrameworkResult> copy;
  foundation::CopyResult(copy.address(), result);
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kLookupAndOpenLinkFinishSlot, operation,
                                                   copy.address());
}
void FinishLookupOpenWithCode(uint32_t operation, uint32_t code) {
  StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  FinishLookupOpen(operation, result.address());
}

// Waits for `call` with `step` armed for its end; a call reported started but left Idle ends the
// operation with 0x8001000D.
void WaitForCall(uint32_t operation, uint32_t call, uint32_t step, uint32_t descriptor) {
  if (WaitForRequestCall(operation, call, step, descriptor) == RequestCallWait::kNotStarted)
    FinishLookupOpenWithCode(operation, kOpenNotStartedCode);
}

void CopyText(uint32_t string, uint32_t text, bool secret) {
  // The word is zeroed first so that the assignment starts from an empty string and not from what
  // the new block held.
  At<vdk::be_u32>(string) = 0;
  if (secret) {
    collections::SecretStringAssignCStr(string, text);
  } else {
    strings::StringAssignCStr(string, text);
  }
}

}  // namespace

uint32_t OpenLinkForLookup(uint32_t operation, uint32_t password) {
  vdk::guest::Enter(kOpenLinkForLookupEntry);
  const LookupAndOpenLinkOperationRecord& op = Lo(operation);
  // The account name, host and port are read straight from the record, while the password comes as
  // a parameter, so that the open step can pass a temporary copy and wipe it. The 0 after the open
  // call means no result target. The bool becomes 1 or 0 because the guest entry returns a word.
  return StartOpenLink(op.endpoint, OpenCall(operation), 0, op.account_name.chars, password,
                       op.target_host.chars, op.target_port, op.link_out, op.extra_out1,
                       op.extra_out2)
             ? 1
             : 0;
}
VDK_GUEST_FUNCTION(kOpenLinkForLookupEntry, OpenLinkForLookup);

uint32_t LookupAndOpenLinkOperationTable() {
  return kLookupOpenClass.Table();
}

uint32_t ConstructLookupAndOpenLinkOperation(uint32_t operation, uint32_t call_id,
                                             uint32_t endpoint, uint32_t lookup_service,
                                             uint32_t account_name, uint32_t password,
                                             uint32_t link_out, uint32_t extra_out1,
                                             uint32_t extra_out2, int32_t timeout_ms) {
  vdk::guest::Enter<"ConstructLookupAndOpenLinkOperation">();
  core_runtime::TimedOperationInit(operation, 0);
  LookupAndOpenLinkOperationRecord& op = Lo(operation);
  // Stored after the base initialisation, so that this class's table is the one left in the
  // record.
  op.base.base.table = LookupAndOpenLinkOperationTable();
  op.call_id = call_id;
  op.target = 0;
  CopyText(LoField(operation, offsetof(LookupAndOpenLinkOperationRecord, account_name)),
           account_name, true);
  CopyText(LoField(operation, offsetof(LookupAndOpenLinkOperationRecord, password)), password,
           true);
  op.link_out = link_out;
  op.extra_out1 = extra_out1;
  op.extra_out2 = extra_out2;
  connections::ConstructCallContext(OpenCall(operation));
  connections::ConstructCallContext(LookupCall(operation));
  op.lookup_service = lookup_service;
  strings::StringInitEmpty(LoField(operation, offsetof(LookupAndOpenLinkOperationRecord, target_host)));
  op.target_port = 0;
  op.lookup_retried = 0;
  // Fixed once, when the operation is built: time spent queued, in the lookup and in a second
  // round all comes out of the same allowance.
  op.deadline = strings::MakeDeadlineValue(timeout_ms);
  op.endpoint = endpoint;
  // Nothing is looked up yet; the step runs when the scheduler first runs the job.
  ArmRequestStep(operation, kLookupAndOpenLinkLookupEntry.kAddress,
                 kLookupAndOpenLinkLookupDescriptor);
  return operation;
}

uint32_t DeleteLookupAndOpenLinkOperation(uint32_t operation, uint32_t flags) {
  vdk::guest::Enter(kDeleteLookupAndOpenLinkOperationEntry);
  // Puts this class's table back for the length of the teardown, as a C++ destructor does at its
  // own level.
  Lo(operation).base.base.table = LookupAndOpenLinkOperationTable();
  // The calls go before the strings, in the reverse order of construction, because the lookup call
  // is the one that fills target_host.
  connections::DestroyCallContext(LookupCall(operation));
  connections::DestroyCallContext(OpenCall(operation));
  // The host goes through the same wiping destroy as the two secrets. Each word is then zeroed, so
  // the record keeps no pointer to a freed buffer.
  for (const size_t offset : {offsetof(LookupAndOpenLinkOperationRecord, target_host),
                              offsetof(LookupAndOpenLinkOperationRecord, password),
                              offsetof(LookupAndOpenLinkOperationRecord, account_name)}) {
    const uint32_t string = LoField(operation, offset);
    collections::SecretStringDestroy(string);
    At<vdk::be_u32>(string) = 0;
  }
  foundation::RefCountedDestroy(operation);
  // With flags 1 the block is freed here; with flags 0 only the contents are torn down and the
  // storage stays with whoever owns it. The returned address must not be read through after a
  // free.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(operation);
  return operation;
}
VDK_GUEST_FUNCTION(kDeleteLookupAndOpenLinkOperationEntry, DeleteLookupAndOpenLinkOperation);

bool StartLookupAndOpenLink(uint32_t endpoint, uint32_t caller, uint32_t lookup_service,
                            uint32_t account_name, uint32_t password, uint32_t link_out,
                            uint32_t extra_out1, uint32_t extra_out2, int32_t timeout_ms) {
  vdk::guest::Enter<"StartLookupAndOpenLink">();
  // The two early false answers, here and at BeginCall, come before this function has begun a
  // call, so no failure is stored in the caller. The false answer further down does store one.
  if (!vdk::guest::Holds<foundation::CallContextRecord>(caller)) return false;
  // Held until the return, so beginning the call, reading its id and scheduling the job form one
  // step for other holders of the master lock.
  const connections::MasterLockScope lock;
  if (!connections::BeginCall(caller)) return false;
  const uint32_t core = GetFrameworkCore();
  // A missing core skips the allocation and leaves 0, so both failures share the branch below.
  const uint32_t operation =
      core != 0 ? core_runtime::FrameworkNew(sizeof(LookupAndOpenLinkOperationRecord), 0, 0) : 0;
  if (operation == 0) {
    StackLocal<foundation::FrameworkResult> result;
    foundation::StoreResult(result.address(), kOpenNotStartedCode);
    // The call has already begun, so it must be ended here; no operation exists that could end it
    // later.
    connections::MarkCallFailed(caller, result.address());
    return false;
  }
  // The operation keeps the caller's call id and not its address, so a caller that has gone by the
  // end is simply not found.
  ConstructLookupAndOpenLinkOperation(operation,
                                      At<foundation::CallContextRecord>(caller).call_id, endpoint,
                                      lookup_service, account_name, password, link_out,
                                      extra_out1, extra_out2, timeout_ms);
  shared_objects::ScheduleJob(core, operation, false);
  return true;
}

// Slot 3: the armed step; a step that armed another and left the operation Running runs again
// on the scheduler's next pass.
uint32_t RunLookupAndOpenLinkStep(uint32_t operation) {
  vdk::guest::Enter(kRunLookupAndOpenLinkStepEntry);
  auto& timed = At<core_runtime::TimedOperationRecord>(operation);
  // The first word of the step record is the guest address of the armed step.
  const uint32_t step = timed.callback_record[0];
  if (step == 0) {
    LookupAndOpenLinkLookup(operation);
  } else {
    vdk::guest::Call<void(uint32_t)>(step, operation);
  }
  // Read after the step, since the step may have finished the operation or set it waiting. Only
  // one still Running is yielded for another pass.
  if (timed.base.state == static_cast<uint32_t>(core_runtime::AsyncState::kRunning))
    core_runtime::AsyncOperationYield(operation);
  return 0;
}
VDK_GUEST_FUNCTION(kRunLookupAndOpenLinkStepEntry, RunLookupAndOpenLinkStep);

// Slot 12: the caller ends as the result says (when still pending), then the operation finishes.
void FinishLookupAndOpenLink(uint32_t operation, uint32_t result) {
  vdk::guest::Enter(kFinishLookupAndOpenLinkEntry);
  CompleteOperationCallWithResult(operation, kTimedRequestOperation, result);
}
VDK_GUEST_FUNCTION(kFinishLookupAndOpenLinkEntry, FinishLookupAndOpenLink);

void LookupAndOpenLinkLookup(uint32_t operation) {
  vdk::guest::Enter(kLookupAndOpenLinkLookupEntry);
  const uint32_t service = Lo(operation).lookup_service;
  const uint32_t call = LookupCall(operation);
  // This step can run twice in one operation. On the second round the context still holds the end
  // of the first lookup, which must not be taken for the new one.
  connections::ResetCallContext(call);
  // The service gets the addresses of the record's own host and port fields, so the operation has
  // to stay alive while the lookup can still fill them. A service of 0 counts as not started.
  const bool started =
      service != 0 &&
      vdk::guest::CallMethod<bool(uint32_t, uint32_t, uint32_t, uint32_t)>(
          kLookupServiceStartSlot, service, call,
          LoField(operation, offsetof(LookupAndOpenLinkOperationRecord, target_host)),
          LoField(operation, offsetof(LookupAndOpenLinkOperationRecord, target_port)));
  if (!started) {
    FinishLookupOpenWithCode(operation, kOpenNotStartedCode);
    return;
  }
  WaitForCall(operation, call, kLookupAndOpenLinkLookedUpEntry.kAddress,
              kLookupAndOpenLinkLookedUpDescriptor);
}
VDK_GUEST_FUNCTION(kLookupAndOpenLinkLookupEntry, LookupAndOpenLinkLookup);

void LookupAndOpenLinkLookedUp(uint32_t operation) {
  vdk::guest::Enter(kLookupAndOpenLinkLookedUpEntry);
  const uint32_t call = LookupCall(operation);
  if (CallStateOf(call) == static_cast<uint32_t>(CallState::kSucceeded)) {
    // Cleared before the open is armed, because on a second round it still holds the failed first
    // open.
    connections::ResetCallContext(OpenCall(operation));
    ArmRequestStep(operation, kLookupAndOpenLinkOpenEntry.kAddress,
                   kLookupAndOpenLinkOpenDescriptor);
    return;
  }
  // The lookup's own result is handed on unchanged, so the caller sees why the lookup ended.
  FinishLookupOpen(operation, CallResultOf(call));
}
VDK_GUEST_FUNCTION(kLookupAndOpenLinkLookedUpEntry, LookupAndOpenLinkLookedUp);

void LookupAndOpenLinkOpen(uint32_t operation) {
  vdk::guest::Enter(kLookupAndOpenLinkOpenEntry);
  LookupAndOpenLinkOperationRecord& op = Lo(operation);
  const uint32_t endpoint = op.endpoint;
  if (!vdk::guest::Holds<PeerEndpointRecord>(endpoint)) {
    FinishLookupOpenWithCode(operation, kOpenNotStartedCode);
    return;
  }
  // A reference into the endpoint's record: the assignment below changes the endpoint itself, not
  // a copy. A time-out that is already set is kept.
  auto& request_timeout = At<PeerEndpointRecord>(endpoint).request_timeout_ms;
  // No deadline (an operation made without a time-out) leaves the endpoint's time-out alone.
  if (request_timeout == 0 && op.deadline != 0) {
    // The difference is taken in 32 bits and read as signed, so it holds across a wrap of the
    // clock. A deadline of 0x00000010 at time 0xFFFFFFF0 gives 0x20, 32 ms left; at time
    // 0x00000020 it gives 0xFFFFFFF0, which is -16 and so passed.
    const int32_t left =
        static_cast<int32_t>(static_cast<uint32_t>(op.deadline - strings::CurrentTime()));
    if (left < 0) {
      FinishLookupOpenWithCode(operation, kOpenDeadlinePassedCode);
      return;
    }
    // With a time-out of 30000 ms and 4000 ms already used, the endpoint gets 26000.
    request_timeout = static_cast<uint32_t>(left);
  }
  // These characters last only until the end of this step, so the open-link start cannot rely on
  // them after it returns.
  StackLocal<vdk::be_u32> password;
  *password = 0;
  strings::CopyStringInto(LoField(operation, offsetof(LookupAndOpenLinkOperationRecord, password)),
                          password.address());
  // Called through its guest entry and not directly, so that a function registered at that entry
  // is the one that runs.
  const bool started = kOpenLinkForLookupEntry(operation, *password) != 0;
  if (started) {
    WaitForCall(operation, OpenCall(operation), kLookupAndOpenLinkOpenedEntry.kAddress,
                kLookupAndOpenLinkOpenedDescriptor);
  } else {
    // Both branches fall through to the wipe below; an early return here would leave the password
    // copy in memory.
    FinishLookupOpenWithCode(operation, kOpenNotStartedCode);
  }
  // The copy held the password: wiped, not only freed.
  collections::WipeAndFreeStringBuffer(*password);
}
VDK_GUEST_FUNCTION(kLookupAndOpenLinkOpenEntry, LookupAndOpenLinkOpen);

void LookupAndOpenLinkOpened(uint32_t operation) {
  vdk::guest::Enter(kLookupAndOpenLinkOpenedEntry);
  LookupAndOpenLinkOperationRecord& op = Lo(operation);
  const uint32_t call = OpenCall(operation);
  if (CallStateOf(call) == static_cast<uint32_t>(CallState::kSucceeded)) {
    // Success is reported with a fixed code; the open call's stored result is not passed on.
    FinishLookupOpenWithCode(operation, kOpenSucceededCode);
    return;
  }
  // One repeat at most. A first 0x80030064 with lookup_retried 0 sets the flag and arms the
  // lookup; a second finds the flag at 1 and falls through to end the operation with that code.
  if (At<foundation::FrameworkResult>(CallResultOf(call)).code == kLookUpAgainCode &&
      op.lookup_retried == 0) {
    op.lookup_retried = 1;
    // Arming leaves the operation to RunLookupAndOpenLinkStep, which yields it while it is
    // Running, so the lookup starts on a later pass and not inside this one.
    ArmRequestStep(operation, kLookupAndOpenLinkLookupEntry.kAddress,
                   kLookupAndOpenLinkLookupDescriptor);
    return;
  }
  FinishLookupOpen(operation, CallResultOf(call));
}
VDK_GUEST_FUNCTION(kLookupAndOpenLinkOpenedEntry, LookupAndOpenLinkOpened);

}  // namespace tavo::online::remote_calls
