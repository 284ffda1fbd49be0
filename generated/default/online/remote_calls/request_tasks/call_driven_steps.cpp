// The call-driven steps of request tasks.
#include "online/remote_calls/request_tasks/call_driven_steps.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/cvar/registry.h>
#include <vdkruntime/cvar/value_text.h>

#include "online/connections/calls/call_context.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/request_steps.h"
#include "online/remote_calls/request_tasks/request_task_completion.h"
#include "online/remote_calls/request_tasks/request_task_records.h"
#include "online/remote_calls/request_tasks/request_tasks.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

// Runs the steps of tasks whose progress hangs on a call embedded in the task. A step finds its
// fields by adding the shape's offsets to the task's address, then arms a further step or ends the
// task and its caller. IssueServiceCallStep starts such a call and waits for it; the others act on
// the state the call has reached. What must last from one step to the next lies in the task's own
// words, while strings, buffers and results built on the stack go with the frame. The one variable
// shared between tasks here is the force-decode override.
constexpr uint32_t kSucceeded = 2;
constexpr uint32_t kFailed = 3;
constexpr uint32_t kDecodeBufferCapacity = 1024;

// Negative follows the setting, 0 or more overrides it. Atomic, so it can be changed on one thread
// while a step reads it on another.
std::atomic<int> force_decode_override{-1};

uint32_t Word(uint32_t task, uint32_t offset) { return At<vdk::be_u32>(task + offset); }
uint32_t StateOf(uint32_t call) { return At<foundation::CallContextRecord>(call).state; }
// An address inside the call, not a copy, so it holds only as long as the call does.
// CompleteRequestCall copies the result before it finishes the task for this reason.
uint32_t ResultOf(uint32_t call) {
  return call + static_cast<uint32_t>(offsetof(foundation::CallContextRecord, result));
}

// A word past its step table: nothing new to arm, so the caller ends rather than the same step
// running again on every pass.
void EndPastTable(uint32_t task) { CompleteRequestCallDefault(task, kFailed); }

}  // namespace

uint8_t ForceDecodeSwitch() {
  if (const int value = force_decode_override.load(); value >= 0) return value != 0 ? 1 : 0;
  const std::optional<std::string> text = vdk::cvar::GetFlagByName(kForceDecodeSettingName);
  if (!text) return 0;
  // Text that does not parse as a boolean counts as off, like a setting that is not registered.
  const std::optional<bool> on = vdk::cvar::ParseBoolText(*text);
  return on.value_or(false) ? 1 : 0;
}
void SetForceDecodeSwitch(int value) { force_decode_override.store(value < 0 ? -1 : value); }

void DecodeReplyAndCompleteStep(uint32_t task, const DecodeReplyShape& shape) {
  vdk::guest::Enter<"DecodeReplyAndCompleteStep">();
  const uint32_t call = task + shape.lower_call;
  const uint32_t state = StateOf(call);
  // With the switch off, a call in state 3 ends the caller in state 3 with the call's own result.
  // With it on, the same call goes on to the decoder. Returning before the buffer is created
  // leaves nothing to give back.
  if (state != kSucceeded && ForceDecodeSwitch() == 0) {
    return CompleteRequestCallB(task, state, ResultOf(call));
  }
  vdk::guest::StackLocal<foundation::PooledBufferView> buffer;
  shared_objects::PooledBufferCreate(buffer.address(), kDecodeBufferCapacity);
  const bool decoded =
      shape.decode && shape.decode(task, call, Word(task, shape.reply_object), buffer.address());
  if (decoded) {
    CompleteRequestCallWithCode(task, Word(task, shape.success_state), 0x00010001);
  } else {
    // Stored before the completion below, which finishes the task: the record's address comes from
    // a task word, and the caller's code is in place by the time its state changes.
    if (const uint32_t record = Word(task, shape.caller_result);
        record != 0 && vdk::guest::Holds<foundation::FrameworkResult>(record))
      foundation::StoreResult(record, kReplyNotDecodedCode);
    CompleteRequestCallWithCode(task, kSucceeded, kReplyNotDecodedReported);
  }
  // The buffer belongs to this frame and not to the task, so it can still be given back after the
  // task has finished.
  shared_objects::PooledBufferDestroy(buffer.address());
}

void SessionCallDoneStep(uint32_t task, const SessionCallShape& shape) {
  vdk::guest::Enter<"SessionCallDoneStep">();
  const uint32_t call = task + shape.call;
  if (StateOf(call) == kSucceeded) {
    const uint32_t holder = Word(task, shape.holder);
    if (shape.session_handler) {
      if (const uint32_t handler = shape.session_handler(holder);
          handler != 0 && vdk::guest::Holds<SessionHandlerRecord>(handler))
        At<SessionHandlerRecord>(handler).marker = 0;
      // The handler is looked up afresh, so the confirmation goes to the one the holder answers
      // now, after the marker has been cleared.
      if (const uint32_t handler = shape.session_handler(holder);
          handler != 0 && shape.confirm_session)
        shape.confirm_session(handler);
    }
    // A holder of 0, or one without a session, skips only this clearing; the next step is armed
    // all the same.
    if (holder != 0 && vdk::guest::Holds<SessionHolderRecord>(holder)) {
      if (const uint32_t session = At<SessionHolderRecord>(holder).session;
          session != 0 && vdk::guest::Holds<HeldSessionRecord>(session))
        At<HeldSessionRecord>(session).second_marker = 0;
    }
    ArmNextRequestStep(task, shape.next_step, shape.next_descriptor);
  } else {
    ArmNextRequestStep(task, kAbortRequestCallEntry.kAddress, kAbortRequestCallDescriptor);
  }
  connections::ResetCallContext(call);
}

void ClientTaskPhaseStep(uint32_t task, const ClientTaskPhaseShape& shape) {
  vdk::guest::Enter<"ClientTaskPhaseStep">();
  // No pending call has the task's id any more, so there is no caller to complete. The release
  // comes before the finish because it still works on the task.
  if (FindPendingCallContext(Word(task, offsetof(RequestTaskRecord, call_id))) == 0) {
    if (shape.release) shape.release(task);
    core_runtime::AsyncOperationFinish(task);
    return;
  }
  if (StateOf(task + shape.call) != kSucceeded)
    return ArmNextRequestStep(task, shape.failure_step, shape.descriptor);
  // A name target takes precedence over the phase: with a target set and phase 2, the name step is
  // armed and the phase word is not read.
  if (const uint32_t target = Word(task, shape.name_target); target != 0) {
    vdk::guest::StackLocal<strings::FrameworkString> name;
    if (shape.make_name) {
      shape.make_name(name.address(), task + shape.name_source);
    } else {
      strings::StringCopy(name.address(), task + shape.name_source);
    }
    // A target whose string cannot be reached is left as it was, yet the temporary is still
    // destroyed and the name step still armed.
    if (vdk::guest::HoldsBytes(target + shape.name_target_string, 4))
      strings::StringAssign(target + shape.name_target_string, name.address());
    strings::StringDestroy(name.address());
    return ArmNextRequestStep(task, shape.name_step, shape.descriptor);
  }
  const uint32_t phase = Word(task, shape.phase);
  // Six steps, so phase 5 arms the last one and phase 6 ends the caller as failed.
  if (phase >= shape.phase_steps.size()) return EndPastTable(task);
  ArmNextRequestStep(task, shape.phase_steps[phase], shape.descriptor);
}

void IssueServiceCallStep(uint32_t task, const ServiceCallShape& shape) {
  vdk::guest::Enter<"IssueServiceCallStep">();
  const uint32_t proxy = Word(task, shape.proxy);
  if (shape.attach_held_object) shape.attach_held_object(proxy, Word(task, shape.owner));
  vdk::guest::StackLocal<strings::FrameworkString> name;
  strings::StringFromCString(name.address(), Word(task, shape.name));
  const uint32_t call = task + shape.call;
  // The out word and out fields are passed as addresses within the task, so they outlast this
  // frame while the call is pending. The name does not: it is destroyed just below, so the issuer
  // must have finished with it on return.
  const bool started =
      shape.issue_named_call &&
      shape.issue_named_call(proxy, call, task + shape.out_word, name.address(),
                             Word(task, shape.argument), task + shape.out_fields[0],
                             task + shape.out_fields[1], task + shape.out_fields[2]);
  strings::StringDestroy(name.address());
  // A call that was refused and a wait that reports kNotStarted share the path below. After any
  // other wait outcome this step must arm nothing more.
  if (started &&
      WaitForRequestCall(task, call, shape.call_done_step, shape.descriptor) !=
          RequestCallWait::kNotStarted)
    return;
  // Stored before the result step is armed, so that step finds the code in the task.
  foundation::StoreResult(task + shape.result, kRequestTaskNotStarted);
  ArmNextRequestStep(task, shape.result_step, shape.descriptor);
}

void SelectNextStepByKind(uint32_t task, const KindStepShape& shape) {
  vdk::guest::Enter<"SelectNextStepByKind">();
  const uint32_t call = task + shape.call;
  if (StateOf(call) != kSucceeded)
    return CompleteOperationCallWithResult(task, kTimedRequestOperation, ResultOf(call));
  const uint32_t kind = Word(task, shape.kind);
  // Four steps, so kind 3 is the last that arms one; kind 4 ends the caller.
  if (kind >= shape.kind_steps.size()) return EndPastTable(task);
  ArmNextRequestStep(task, shape.kind_steps[kind], shape.descriptor);
}

}  // namespace tavo::online::remote_calls
