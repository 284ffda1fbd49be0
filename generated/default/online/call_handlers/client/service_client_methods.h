// The small methods of the service client (remote_calls_service_client_records.h:
// ServiceClientRecord) and of its ticket request operation (call_handlers_ticket_records.h:
// TicketRequestOperationRecord): setters and tests of the client's fields, its current connection
// context and that context's principal, the handlers its served-protocol endpoint takes, and the
// close steps of the operations; with the call-event handler and the held-reference replacement
// they share. They take no lock of their own except the handler set's (the master lock). Addresses
// are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

// --- The service client ------------------------------------------------------------------------

void SetClientSettingA(uint32_t client, uint32_t value);
void SetClientSettingB(uint32_t client, uint32_t value);
void SetClientSettingC(uint32_t client, uint32_t value);
void SetOperationParameter(uint32_t client, uint32_t value);
bool HasOperationParameter(uint32_t client);
// True when that operation exists and its state is not 5 (finished).
bool IsTicketRequestBusy(uint32_t client);
bool IsSecondOperationBusy(uint32_t client);
bool IsThirdOperationBusy(uint32_t client);
// When a ticket request exists: its eleventh operation (slot 10) with the two words unchanged.
void NotifyTicketRequest(uint32_t client, uint32_t first, uint32_t second);
// When a current context exists: released and the pointer cleared (also the second member of the
// same body).
void DropConnectionContext(uint32_t client);
// The current context's second text equals the C text `name` (a null or empty text equals the
// empty name); false without a current context.
bool IsContextNamed(uint32_t client, uint32_t name);
// The current context's principal, 0 without a context.
uint32_t GetClientContextPrincipal(uint32_t client);
// The principal's first own word (after its reference-counted header), 0 without a context or a
// principal.
uint32_t GetClientContextPrincipalField(uint32_t client);
// With a served-protocol endpoint: the handler entered in (or taken out of) its handler set
// under the master lock; adding a handler already there answers false. Without one: false,
// nothing done.
bool AddServedHandler(uint32_t client, uint32_t handler);
bool RemoveServedHandler(uint32_t client, uint32_t handler);

// --- The ticket request operation --------------------------------------------------------------

// A copy of the operation result at `result` (the 12-byte FrameworkResult returned by value).
// Returns `result`.
uint32_t GetOperationResult(uint32_t result, uint32_t op);
// The deadline is earlier than the framework clock's now (unsigned 64-bit: 0 has passed as soon
// as the clock is above 0, the largest value never passes).
bool IsDeadlinePassed(uint32_t op);
// The operation's call-completion step with a copy of its own last call result.
void ResumeWithLastCallResult(uint32_t op);
// When the auxiliary object exists: its eleventh operation (slot 10) with the two words.
void NotifyAuxiliaryObject(uint32_t op, uint32_t first, uint32_t second);
// Once (the closed byte set first; later calls do nothing): the attached object, when there is
// one, detached (its slot 10), released and cleared; then each transport that exists, in order,
// told (its slot 27) with (6, 1).
void CloseTicketRequest(uint32_t op);
// The same close for an operation whose closed byte, attached-object word and two transport
// words are at the given addresses, except that with an attached object it stops after
// releasing it: the transports are told only when there was none.
void CloseRelayOperation(uint32_t closed, uint32_t attached, uint32_t transports);

// --- Shared --------------------------------------------------------------------------------------

// A call context still in progress (state 1) asked to become Cancelled (RequestCallState).
void CancelEmbeddedCall(uint32_t call);
// By the event's kind word (call_handlers_client_records.h: CallEventView): 2 sets the target's
// signalled byte; 4 cancels the target's call when it has one; any other kind leaves the target
// alone. Then, in every case, one reference of the shared service object released.
void OnCallEvent(uint32_t event, uint32_t target);
// Replacing a held reference (also SetHeldReference of these classes) is
// client_proxies::SetHeldReference: the new reference is taken before the old one is released,
// so replacing an object by itself keeps it.

}  // namespace tavo::online::call_handlers
