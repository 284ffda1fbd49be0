// The ends of a request task and of the call it serves: the task is finished first (its own
// completion callback runs while the call is still InProgress), then the caller found by the
// task's call id (RequestTaskRecord) is moved to its end state; a caller no longer pending (ended,
// cancelled, destroyed) or no live root leaves only the task finished. The look-up and the state
// change happen under one master-lock scope, so a call that ends on another thread meanwhile is
// never completed twice. Also the two handlers that act on call records alone. Results are guest
// addresses of FrameworkResults, read at once (passed by value).
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

// The task finished, then its caller moved to `state` (2 Succeeded, 3 Failed, 4 Cancelled) with
// `result` stored. CompleteRequestCallB is the same routine (another group of callers' name).
void CompleteRequestCall(uint32_t task, uint32_t state, uint32_t result);
inline void CompleteRequestCallB(uint32_t task, uint32_t state, uint32_t result) {
  CompleteRequestCall(task, state, result);
}
// The same with a code instead of a result record.
void CompleteRequestCallWithCode(uint32_t task, uint32_t state, uint32_t code);
// The task finished, then its caller: state 2 Succeeded with {0x00010001} stored, state 3 Failed
// with the default failure (not stored); any other state only finishes the task.
void CompleteRequestCallDefault(uint32_t task, uint32_t state);
// The step armed to abandon a task: slot 1 of the task's owner (with the owner; none for an owner
// of 0), the task finished, the caller Failed with the default failure (not stored).
void AbortRequestCall(uint32_t task);

// A service method answered on the spot, under the master lock: BeginCall (false, the call as it
// was, when it is already in progress), then Succeeded with {0x00010001} at once: true. The
// service is not used.
bool StartCallAndSucceed(uint32_t service, uint32_t call);
// A lost connection: under the master lock every InProgress call sent on `connection`, or (when
// its second registration word is not 0) recorded with that word, Failed with {0x80010004}
// stored. The protocol is not used. FailCallsOfConnectionB is the same routine.
void FailCallsOfConnection(uint32_t protocol, uint32_t connection);
inline void FailCallsOfConnectionB(uint32_t protocol, uint32_t connection) {
  FailCallsOfConnection(protocol, connection);
}

}  // namespace tavo::online::remote_calls
