// Completion of the calls that request operations drive.
#include "online/remote_calls/request_completion.h"

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/utilities/counted_references.h"
#include "online/call_handlers/calls/call_state_operations.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

uint32_t CallIdAt(uint32_t op, uint32_t offset) { return At<vdk::be_u32>(op + offset); }

// The context of `call_id` handed to `end` under the master lock; nothing when none is pending.
template <typename End>
void EndPendingContext(uint32_t call_id, End&& end) {
  // The lock covers both the lookup and `end`, so no other holder of the master lock can end or
  // replace the context between the two.
  const connections::MasterLockScope lock;
  if (const uint32_t context = FindPendingCallContext(call_id); context != 0) end(context);
}

}  // namespace

// Takes no lock itself: the callers here already hold the master lock. An instance without a table
// and an id that is not pending both give 0, which callers read as nothing to complete.
uint32_t FindPendingCallContext(uint32_t call_id) {
  const uint32_t table = GetPendingCallTable();
  return table != 0 ? serialisation::LookUpPendingCall(table, call_id) : 0;
}

// `result` takes precedence over the operation's own result. With own_result 0x20 and op 0x1000,
// the own result lies at 0x1020: it is reported only when `result` succeeded and it failed. If
// both succeeded, the call succeeds with `result`.
void CompleteOperationCall(uint32_t op, const RequestOperationShape& shape, uint32_t result) {
  vdk::guest::Enter<"CompleteOperationCall">();
  EndPendingContext(CallIdAt(op, shape.call_id), [&](uint32_t context) {
    // Offset 0 in the shape means the operation keeps no result of its own.
    const uint32_t own = shape.own_result != 0 ? op + shape.own_result : 0;
    if (!foundation::ResultSucceeded(result)) {
      connections::MarkCallFailed(context, result);
    } else if (own != 0 && !foundation::ResultSucceeded(own)) {
      connections::MarkCallFailed(context, own);
    } else {
      connections::MarkCallSucceeded(context, result);
    }
  });
  // Runs even when no context was found, and only after the call id and own result have been read
  // out of the operation.
  core_runtime::AsyncOperationFinish(op);
}

// Judges by `result` alone: an own result named in the shape is ignored, even a failed one.
void CompleteOperationCallWithResult(uint32_t op, const RequestOperationShape& shape,
                                     uint32_t result) {
  vdk::guest::Enter<"CompleteOperationCallWithResult">();
  EndPendingContext(CallIdAt(op, shape.call_id), [&](uint32_t context) {
    if (foundation::ResultSucceeded(result)) {
      connections::MarkCallSucceeded(context, result);
    } else {
      connections::MarkCallFailed(context, result);
    }
  });
  core_runtime::AsyncOperationFinish(op);
}

// Here the operation finishes before its call is updated, so whatever the update needs is read
// first and `op` is not touched after the finish. `state` is passed on as given, not derived from
// the result.
void FinishOperationSetCallState(uint32_t op, const RequestOperationShape& shape, uint32_t state,
                                 uint32_t result) {
  vdk::guest::Enter<"FinishOperationSetCallState">();
  // The result by value: taken before the callback may change what it points at.
  vdk::guest::StackLocal<foundation::FrameworkResult> given;
  *given = At<foundation::FrameworkResult>(result);
  const uint32_t call_id = CallIdAt(op, shape.call_id);
  core_runtime::AsyncOperationFinish(op);
  EndPendingContext(call_id, [&](uint32_t context) {
    connections::SetCallContextState(context, state, given.address(), true);
  });
}

void FinishOperationSucceeded(uint32_t op, const RequestOperationShape& shape) {
  vdk::guest::Enter<"FinishOperationSucceeded">();
  const uint32_t call_id = CallIdAt(op, shape.call_id);
  // A zero target is skipped. Otherwise its slot 1 method runs before the finish and outside the
  // master lock taken below.
  if (const uint32_t target = At<vdk::be_u32>(op + shape.target); target != 0) {
    vdk::guest::CallMethod<void(uint32_t)>(1, target);
  }
  core_runtime::AsyncOperationFinish(op);
  EndPendingContext(call_id, [](uint32_t context) {
    call_handlers::MarkCallSucceededDefault(context);
  });
}

void SetOperationCallStateAndFinish(uint32_t op, const RequestOperationShape& shape,
                                    uint32_t state, uint32_t result) {
  vdk::guest::Enter<"SetOperationCallStateAndFinish">();
  // The id is read from the word after shape.call_id: with 0x40 there, from op + 0x44. The state
  // is set before the finish, so `result` is passed without a copy.
  EndPendingContext(CallIdAt(op, shape.call_id + 4), [&](uint32_t context) {
    connections::SetCallContextState(context, state, result, true);
  });
  core_runtime::AsyncOperationFinish(op);
}

void CompleteRecordedCalls(uint32_t holder, uint32_t result, uint32_t object) {
  vdk::guest::Enter<"CompleteRecordedCalls">();
  // The object held by a word of this operation's own (its own reference) for the whole walk.
  vdk::guest::StackLocal<vdk::be_u32> held;
  call_handlers::InitCountedRef(held.address(), object);
  {
    // The contexts' callbacks run after the walk, so none changes the map while it is walked.
    const connections::MasterLockScope lock;
    // Each element is a pair: the call id, then the address of the slot that receives the object.
    // The entries stay in the map.
    strings::ForEachInTree(holder + 4, [&](uint32_t node) {
      // Leaves only this callback, so the walk goes on with the next node.
      if (!vdk::guest::HoldsBytes(node, strings::kTreeElement + 8)) return;
      const uint32_t call_id = At<vdk::be_u32>(node + strings::kTreeElement);
      const uint32_t slot = At<vdk::be_u32>(node + strings::kTreeElement + 4);
      const uint32_t context = FindPendingCallContext(call_id);
      if (context == 0) return;
      // A call with no usable slot is still completed, just without the object.
      if (slot != 0 && vdk::guest::Holds<vdk::be_u32>(slot)) {
        // The slot is filled before the call is marked completed, so the object is in place once
        // completion is seen.
        call_handlers::AssignCountedRef(slot, held.address());
      }
      connections::MarkCallCompleted(context, result);
    });
  }
  // The inner block has already released the lock when the held word gives up its reference.
  call_handlers::ExchangeCountedRef(held.address());
}

}  // namespace tavo::online::remote_calls
