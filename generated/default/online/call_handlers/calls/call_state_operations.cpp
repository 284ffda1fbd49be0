// Call-state and lock operations of the remote-call layers.
#include "online/call_handlers/calls/call_state_operations.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/call_handlers/calls/call_handlers_call_state_records.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/shared_objects/registry/object_registry_notices.h"

namespace tavo::online::call_handlers {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;

// Wraps a fixed code in a FrameworkResult on this frame, since SetCallContextState takes a result
// by guest address. That address is good only until this function returns.
void MoveWithFixedResult(uint32_t context, connections::CallState state, uint32_t code,
                         bool store) {
  StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  connections::SetCallContextState(context, static_cast<uint32_t>(state), result.address(),
                                   store);
}

// Gives a guest address, not a host pointer, because StoreResult and CopyResult work on guest
// addresses.
uint32_t OutcomeOf(uint32_t record) {
  return record + uint32_t{offsetof(client_proxies::IncomingCallRecord, outcome)};
}

}  // namespace

// --- Call contexts ---------------------------------------------------------------------------

void MarkCallFailedDefault(uint32_t context) {
  vdk::guest::Enter<"MarkCallFailedDefault">();
  MoveWithFixedResult(context, connections::CallState::kFailed, foundation::kResultFailure, false);
}

void MarkCallSucceededDefault(uint32_t context) {
  vdk::guest::Enter<"MarkCallSucceededDefault">();
  MoveWithFixedResult(context, connections::CallState::kSucceeded, foundation::kResultSuccess,
                      true);
}

// `state` goes on as a raw number with no check here, so it must already be a CallState value, and
// `result` must be the address of a filled FrameworkResult.
void MoveCallToState(uint32_t context, uint32_t state, uint32_t result) {
  vdk::guest::Enter<"MoveCallToState">();
  connections::SetCallContextState(context, state, result, true);
}

uint32_t GetCallId(uint32_t context) {
  vdk::guest::Enter<"GetCallId">();
  return At<foundation::CallContextRecord>(context).call_id;
}

uint32_t GetCallResult(uint32_t out, uint32_t context) {
  vdk::guest::Enter<"GetCallResult">();
  return foundation::CopyResult(
      out, context + uint32_t{offsetof(foundation::CallContextRecord, result)});
}

// --- Locks -----------------------------------------------------------------------------------

uint32_t ScopedLockEnter(uint32_t guard, uint32_t lock) {
  vdk::guest::Enter<"ScopedLockEnter">();
  auto& record = At<ScopedLockGuardRecord>(guard);
  record.lock = lock;
  // Held means that the guard owes an unlock, not that the lock was really taken: with locking
  // disabled the next call does nothing, yet held is still 1.
  record.held = 1;
  core_runtime::FrameworkLock(lock);
  return guard;
}

uint32_t ScopedLock(uint32_t guard) {
  vdk::guest::Enter<"ScopedLock">();
  auto& record = At<ScopedLockGuardRecord>(guard);
  // Makes leaving repeatable: the first call finds held 1, unlocks and clears it, and a second
  // call returns here without unlocking again.
  if (record.held == 0) return guard;
  core_runtime::FrameworkUnlock(record.lock);
  record.held = 0;
  return guard;
}

// --- The incoming call under dispatch ------------------------------------------------------

void AdvanceGenerationAndClearResult(uint32_t record) {
  vdk::guest::Enter<"AdvanceGenerationAndClearResult">();
  auto& call = At<client_proxies::IncomingCallRecord>(record);
  // A generation remembered from before this step no longer matches the record, until the counter
  // wraps round.
  call.generation = call.generation + 1;
  call.deferred_reply = 0;
  foundation::StoreResult(OutcomeOf(record), foundation::kResultSuccess);
}

uint32_t EnterIncomingCallScope(uint32_t scope, uint32_t registry, uint32_t record) {
  vdk::guest::Enter<"EnterIncomingCallScope">();
  auto& fields = At<IncomingCallScopeRecord>(scope);
  fields.registry = registry;
  fields.record = record;
  // The record is reset before it is pushed, so observers told by the notice below find the new
  // generation and a success outcome, not what the last call left.
  AdvanceGenerationAndClearResult(record);
  shared_objects::NotifyObjectRemoved(registry, record);
  return scope;
}

void LeaveIncomingCallScope(uint32_t scope) {
  vdk::guest::Enter<"LeaveIncomingCallScope">();
  const auto& fields = At<IncomingCallScopeRecord>(scope);
  // The pop takes whichever entry is last, so scopes must be left in the reverse order of
  // entering. With A entered and then B, leaving A first would take B's entry off.
  shared_objects::NotifyObjectAdded(fields.registry, fields.record);
}

void SetIncomingCallOutcome(uint32_t record, uint32_t result) {
  // Call this after the scope is entered, because entering resets the outcome to success and would
  // wipe one set earlier.
  vdk::guest::Enter<"SetIncomingCallOutcome">();
  foundation::CopyResult(OutcomeOf(record), result);
}

}  // namespace tavo::online::call_handlers
