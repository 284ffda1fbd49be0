// The shared step mechanics of the request operations.
#include "online/remote_calls/request_steps.h"

#include <array>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/core_runtime/async/operation.h"
#include "online/foundation/machines/machines_records.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/strings/jobs/timed_operations.h"

namespace tavo::online::remote_calls {
namespace {

using foundation::CallState;

uint32_t StateOf(uint32_t call) {
  return vdk::guest::At<foundation::CallContextRecord>(call).state;
}

}  // namespace

// Words 1 and 3 stay 0. The record can live in this frame's guest stack because arming copies it
// into the operation, so nothing points here after the return.
void ArmRequestStep(uint32_t operation, uint32_t step, uint32_t descriptor) {
  vdk::guest::StackLocal<std::array<vdk::be_u32, 4>> record;
  (*record)[0] = step;
  (*record)[1] = 0;
  (*record)[2] = descriptor;
  (*record)[3] = 0;
  strings::TimedOperationArm(operation, record.address());
}

void ArmNextRequestStep(uint32_t operation, uint32_t step, uint32_t descriptor) {
  ArmRequestStep(operation, step, descriptor);
  core_runtime::AsyncOperationMarkReady(operation);
}

void PollRequestStep(uint32_t operation, uint32_t step, uint32_t descriptor, uint32_t delay_ms) {
  ArmRequestStep(operation, step, descriptor);
  core_runtime::AsyncOperationWaitDelay(operation, delay_ms);
}

RequestCallWait WaitForRequestCall(uint32_t operation, uint32_t call, uint32_t step,
                                   uint32_t descriptor) {
  const uint32_t state = StateOf(call);
  if (state == static_cast<uint32_t>(CallState::kIdle)) return RequestCallWait::kNotStarted;
  // Armed before either wake-up below, so that an operation made Ready runs the new step and not
  // the one that is calling now. The Idle case has returned earlier and leaves the old step in
  // place.
  ArmRequestStep(operation, step, descriptor);
  if (state != static_cast<uint32_t>(CallState::kInProgress)) {
    core_runtime::AsyncOperationMarkReady(operation);
    return RequestCallWait::kEnded;
  }
  // The waiting state is set before the completion method is attached: that method makes the
  // operation Ready, and setting the waiting state after it could overwrite the wake-up.
  core_runtime::AsyncOperationWaitCompletion(operation);
  shared_objects::AddCompletionMethod(operation, call, 0);
  return RequestCallWait::kWaiting;
}

}  // namespace tavo::online::remote_calls
