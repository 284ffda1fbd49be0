// Completion of the calls that request operations drive: an operation of the upper request layer
// (an AsyncOperation extended by its class) remembers the id under which the CallContext it serves
// is registered in the live root's pending-call table; when the operation ends, one of these
// finds the context by that id, moves it to its end state (connections/calls/call_context.h) and
// finishes the operation (core_runtime/async/operation.h: state 5, its completion callback). A
// context that is no longer pending (cancelled, timed out, ended), or no live root, is simply not
// found, and only the operation is finished. Each look-up and state change happens under the
// master lock; the contexts' completion callbacks run when the outermost master-lock scope ends.
// Results are guest addresses of FrameworkResults (passed by value: read at once). Addresses are
// guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

// Where an operation class keeps what these completions read, as offsets from the operation: the
// driven context's call id (u32), its own FrameworkResult (read by CompleteOperationCall; 0: the
// class has none, taken as a success) and a pointer to its completion target (read by
// FinishOperationSucceeded; the target's slot 1 is called with the target).
struct RequestOperationShape {
  uint32_t call_id;
  uint32_t own_result = 0;
  uint32_t target = 0;
};
// Classes over the plain operation (56 bytes) and over the timed operation (88 bytes) keep the
// call id in their first word and the completion target in the next.
inline constexpr RequestOperationShape kAsyncRequestOperation{56, 0, 60};
inline constexpr RequestOperationShape kTimedRequestOperation{88, 0, 92};

// The context pending under `call_id` in the current instance's root, or 0.
uint32_t FindPendingCallContext(uint32_t call_id);

// The context ends Succeeded with `result` when both `result` and the operation's own result
// succeed, else Failed with the first failing one (`result` before the own one); then the
// operation is finished.
void CompleteOperationCall(uint32_t op, const RequestOperationShape& shape, uint32_t result);
// The context ends Succeeded or Failed with `result` as its code says; then the operation is
// finished.
void CompleteOperationCallWithResult(uint32_t op, const RequestOperationShape& shape,
                                     uint32_t result);
// The operation is finished first (its callback runs while the context is still InProgress), then
// the context goes to `state` with `result` stored.
void FinishOperationSetCallState(uint32_t op, const RequestOperationShape& shape, uint32_t state,
                                 uint32_t result);
// The completion target's slot 1 (when there is a target), the operation finished, then the
// context ends Succeeded {0x00010001}.
void FinishOperationSucceeded(uint32_t op, const RequestOperationShape& shape);
// For the class that keeps the call id in the word after the shape's: the context goes to `state`
// with `result` stored, then the operation is finished.
void SetOperationCallStateAndFinish(uint32_t op, const RequestOperationShape& shape,
                                    uint32_t state, uint32_t result);

// The recorded calls of `holder` (an object whose map after its first word maps u32 call ids to
// the addresses of counted-reference words, call_handlers/utilities/counted_references.h), in ascending id
// order: each call still pending gets `object` (a counted object, or 0 to empty the word) in its
// word and ends as `result`'s code says; the others are left as they are. The map is not
// changed; `object` is held by a reference of this operation's own meanwhile. A walk that meets a
// looped or foreign link stops there (logged).
void CompleteRecordedCalls(uint32_t holder, uint32_t result, uint32_t object);

}  // namespace tavo::online::remote_calls
