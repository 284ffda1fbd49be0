// The step mechanics every request operation of the upper request layer shares. A step is named
// by the record {step entry, 0, descriptor, 0}: arming copies it into the timed operation (with
// the current time) so that the scheduler's next run of the operation calls that step. The
// descriptor is a constant of the operation's class, unique to the step. A step then ends in one
// of four ways: it arms the next step (ArmRequestStep, run at once), it waits for a call's
// CallContext (WaitForRequestCall), it polls again after 100 ms (PollRequestStep), or it finishes
// the operation (the class's own finish).
//
// Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

// How long a polling step waits before it runs again.
inline constexpr uint32_t kRequestStepPollMs = 100;

// The step record armed; the operation's state is not changed.
void ArmRequestStep(uint32_t operation, uint32_t step, uint32_t descriptor);
// The step record armed and the operation made Ready (run again as soon as the scheduler can).
void ArmNextRequestStep(uint32_t operation, uint32_t step, uint32_t descriptor);
// The step record armed and the operation left to run again after `delay_ms`.
void PollRequestStep(uint32_t operation, uint32_t step, uint32_t descriptor,
                     uint32_t delay_ms = kRequestStepPollMs);

enum class RequestCallWait : uint32_t {
  kWaiting,     // the call is in progress: its end makes the operation Ready
  kEnded,       // the call had already ended: the operation is Ready now
  kNotStarted,  // the call is still Idle, so it would never end: nothing armed
};
// Waits for the CallContext `call` with `step` armed for its end. A call in progress gets a
// completion method that makes the operation Ready (one reference on the operation held until it
// runs); a call that already ended makes the operation Ready at once (a completion method on an
// ended call would never run). A call reported started but still Idle is answered kNotStarted:
// the caller finishes the operation (0x8001000D, a call that could not be started).
RequestCallWait WaitForRequestCall(uint32_t operation, uint32_t call, uint32_t step,
                                   uint32_t descriptor);

}  // namespace tavo::online::remote_calls
