// The service client's ticket request operation (call_handlers_ticket_records.h:
// TicketRequestOperationRecord): an asynchronous operation that authenticates the client's
// connection context with the ticket its login obtained. The steps (call_handlers/
// ticket_request_steps.h) write the request and check the answer; this layer makes the
// operation, steps it and hands its request to the server:
//   0  no target addresses to resolve (the context carries its connection): to 2;
//   1  waiting: the deadline passed ends it with 0x8001000B, else the prerequisites are taken
//      (the first: a ticket exchange is installed, the second: the context's principal) and 2
//      follows after 100 ms;
//   2  3 when the ticket and both prerequisites are there, else 1;
//   3  the request written (BeginTicketRequestMessage; an authenticator that cannot be sealed,
//      or no storage for the request's stream, ends it with 0x80010001, nothing sent) and handed to the exchange, whose answer
//      completes the call (OnOperationCallCompleted): to 4 at once, or waiting (state 2) until
//      the source completes a pending exchange; an exchange that does not reach the server ends
//      it with 0x80010004;
//   4  the answer checked (FinishTicketRequest: 0x8005000A when refused), the operation finished;
//   5  and above: nothing.
// Its completion ends the login call the client gave it: Succeeded with its result (the client
// then counts as logged in) or Failed with it. The ticket and every stream that held its bytes
// are wiped and released with the operation. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

// The operation's result when its deadline passes before the request is sent.
inline constexpr uint32_t kTicketRequestDeadlinePassed = 0x8001000B;
// Its result when the exchange does not reach the server.
inline constexpr uint32_t kTicketRequestNotDelivered = 0x80010004;
// How long it waits in step 1 before it looks again.
inline constexpr uint32_t kTicketRequestRetryMs = 100;

// The class: the operation base's slots, its deleting destructor in slot 0, its step in slot 3,
// and slot 10 (its eleventh operation, a notice) doing nothing.
uint32_t TicketRequestOperationTable();
// Built in `op`: the operation base (count 1, owner 0), the class, step 0, the ticket (taken
// over: the operation releases it), the context (a reference of its own) and its principal, the
// result success, the last call result the default failure, deadline = MakeDeadline(timeout_ms)
// (-1: none), no auxiliary or attached object or transports, open; the completion callback ends
// `login_call` (client's, may be 0). Returns `op`.
uint32_t ConstructTicketRequestOperation(uint32_t op, uint32_t client, uint32_t context,
                                         uint32_t ticket, int32_t timeout_ms, uint32_t login_call);
// A pending exchange abandoned at the source, CloseTicketRequest, the streams wiped and freed, the
// ticket and the context released, the auxiliary object deleted; the base part reset.
void DestroyTicketRequestOperation(uint32_t op);
uint32_t DeleteTicketRequestOperation(uint32_t op, uint32_t flags);
// One step, by the operation's own step (above). Returns 0.
uint32_t StepTicketRequestOperation(uint32_t op);
// The call-completion step: `result` (a FrameworkResult) copied as the last call result; a
// failure also becomes the operation's result; then step 4, ready to run.
void OnOperationCallCompleted(uint32_t op, uint32_t result);
// A pending exchange's end (ticket_source.h): the answer is in the buffer it was given (true), or
// the server was not reached (false: 0x80010004). Nothing for an operation without a pending
// exchange, nor for an address whose operation is gone (a completion after its teardown).
void CompleteTicketExchange(uint32_t op, bool delivered);
// The completion callback: the login call (when still in progress) ended with the operation's
// result, the client marked logged in on success.
void OnTicketRequestFinished(uint32_t op, uint32_t context_word);

}  // namespace tavo::online::remote_calls
