// Sending a client call: the out-parameter list of a client call (ClientCallRecord), the choice
// of the connection a request goes out on, its send, and the hand-off of a call to an endpoint of
// the same host (local delivery, local_call_delivery.h). A reply is matched to its call in the pending-call table by
// (connection, protocol, call id): a sent call's entry is bound to the connection it left on and
// the proxy's protocol, a locally delivered one to no connection and the protocol.
//
// The master lock is the current framework root's core's (connections::MasterLockScope); the
// framing is call_framing.h's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <vdk/guest/frame.h>

#include "online/client_proxies/calls/call_framing.h"
#include "online/connections/core/framework_core.h"
#include "online/foundation/objects/call_message_records.h"

namespace tavo::online::client_proxies {

// --- Out-parameters --------------------------------------------------------------------------

// Appends `pointer` (0 allowed: the reply's value is read and dropped) to the call's list,
// growing its storage by half its capacity (at least one more). False, the list unchanged, when
// it holds the most entries (kLargestOutParameterCount) or no storage can be had.
bool AddOutParameter(uint32_t call, uint32_t pointer);
// The index-th registered pointer; 0 when fewer were registered.
uint32_t GetOutParameterPointer(uint32_t call, uint32_t index);
// The number of registered pointers.
uint32_t OutParameterCount(uint32_t call);
// The list's size 0, its storage kept (slot 7 of the client call's class).
void ClearOutParameters(uint32_t call);

// --- Sending ---------------------------------------------------------------------------------

// The connection a request of `proxy` for `call` goes out on, first rule that applies: the call's
// held connection context's connection for the proxy's protocol; the proxy's bound connection;
// its target context's connection for the protocol; none (0). A context that answers none does
// not fall through to a later rule. The proxy is an endpoint of the service proxy shape (its target
// at +56), as every client proxy is; a held object or target that is not a connection context (its
// class) gives no connection (logged).
uint32_t ChooseRequestConnection(uint32_t proxy, uint32_t call);

// The call's request `message` (its framing written) sent: false at once for a call of 0; a
// proxy bound to local delivery (its explicit-target byte) binds the call's entry to (no
// connection, protocol) and hands it to DeliverCallLocally (local_call_delivery.h); else,
// under the master lock, the connection chosen, the message finished and sent on the connection's
// send (kSendConnectionDataSlot, flag 1). Sent: the call's connection (for a forwarding connection
// its delegate, call_handlers::CarryingConnection) and the chosen connection's second
// registration word recorded, its pending entry bound to (that connection, protocol), true. No
// connection (or no live framework root): Failed with the default failure unstored, false. A send
// refused: Failed with its result, false.
bool SendCallRequest(uint32_t proxy, uint32_t call, uint32_t message);

// --- The call wrapper ------------------------------------------------------------------------

// What every generated call wrapper does: under the master lock, a request message on the guest
// stack (a pooled buffer) with the proxy's protocol header, BeginCall and the call id, the method number, the
// inputs (`write_inputs(message)`), the out-parameters registered in order, then SendCallRequest
// (the lock left first for a local proxy with kEndpointLocalUnlocked) and the message released.
// False when the call did not start (a call of 0, already InProgress, or no live framework root:
// nothing sent or registered, the call unchanged), else SendCallRequest's answer.
template <typename WriteInputs>
bool RunCallWrapper(uint32_t proxy, uint32_t call, uint32_t method,
                    std::span<const uint32_t> out_parameters, WriteInputs&& write_inputs);

// The request builder's form: under the master lock, BeginCall, the call id, the method number,
// the inputs and the out-parameters written into `message`, whose protocol header the caller has
// written and which the caller sends. False when the call did not start (nothing written or
// registered).
template <typename WriteInputs>
bool BuildCallRequest(uint32_t call, uint32_t message, uint32_t method,
                      std::span<const uint32_t> out_parameters, WriteInputs&& write_inputs);

// The steps the two templates share (not templates themselves).
namespace call_wrapper_detail {
// A new request message at `message` with the proxy's protocol header; false when the message got
// no buffer.
bool BeginRequestMessage(uint32_t message, uint32_t proxy);
// BeginCall and the call id, then the method number; false (nothing written) for a call of 0 or
// one that did not start.
bool BeginRequestCall(uint32_t message, uint32_t call, uint32_t method);
// The out-parameters appended in order.
void RegisterOutParameters(uint32_t call, std::span<const uint32_t> out_parameters);
// Whether the wrapper leaves the master lock before it sends: a local proxy with
// kEndpointLocalUnlocked.
bool LeavesLockBeforeSending(uint32_t proxy);
// The request message's buffer given back.
void ReleaseRequestMessage(uint32_t message);
}  // namespace call_wrapper_detail

template <typename WriteInputs>
bool RunCallWrapper(uint32_t proxy, uint32_t call, uint32_t method,
                    std::span<const uint32_t> out_parameters, WriteInputs&& write_inputs) {
  std::optional<connections::MasterLockScope> lock;
  lock.emplace();
  vdk::guest::StackLocal<foundation::CallMessageView> request;
  const uint32_t message = request.address();
  if (!call_wrapper_detail::BeginRequestMessage(message, proxy)) return false;
  if (!call_wrapper_detail::BeginRequestCall(message, call, method)) {
    call_wrapper_detail::ReleaseRequestMessage(message);
    return false;
  }
  write_inputs(message);
  call_wrapper_detail::RegisterOutParameters(call, out_parameters);
  if (call_wrapper_detail::LeavesLockBeforeSending(proxy)) lock.reset();
  const bool sent = SendCallRequest(proxy, call, message);
  call_wrapper_detail::ReleaseRequestMessage(message);
  return sent;
}

template <typename WriteInputs>
bool BuildCallRequest(uint32_t call, uint32_t message, uint32_t method,
                      std::span<const uint32_t> out_parameters, WriteInputs&& write_inputs) {
  connections::MasterLockScope lock;
  if (!call_wrapper_detail::BeginRequestCall(message, call, method)) return false;
  write_inputs(message);
  call_wrapper_detail::RegisterOutParameters(call, out_parameters);
  return true;
}

}  // namespace tavo::online::client_proxies
