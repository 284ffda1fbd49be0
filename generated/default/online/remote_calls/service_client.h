// The service client (remote_calls_service_client_records.h: ServiceClientRecord): the object
// through which the game's client-side requests are issued, one per framework instance, kept in a
// per-instance variable; and the game glue's four entries to it. Its login names a principal and
// a credential: the ticket comes from the program's own server (ticket_source.h), the client's
// connection context is opened under that name, and a ticket request operation
// (ticket_request_operation.h) authenticates it and ends the login call. The small methods are
// call_handlers/client/service_client_methods.h. Addresses are guest addresses; strings are the
// addresses of FrameworkString words.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavo::online::remote_calls {

// The class: slot 0 its deleting destructor.
uint32_t ServiceClientTable();
// Settings 0, no context, endpoint or operations, operation parameter 0, time-out -1, the name
// and credential limits, no tables, no login call, not logged in. Returns the client.
uint32_t ConstructServiceClient(uint32_t client);
// Its ticket request closed and released (taken off the scheduler first when still queued), the
// other two operations released, the login call deleted (a call still in progress is cancelled
// first, so a late answer finds nothing), the context dropped and the principal released.
void DestroyServiceClient(uint32_t client);
uint32_t DeleteServiceClient(uint32_t client, uint32_t flags);
// The call time-out in milliseconds (-1: none) and the guest address of the operation parameter
// word (what the fallback call operation reads and stores).
int32_t ServiceClientTimeoutMs(uint32_t client);
uint32_t ServiceClientOperationParameterCell(uint32_t client);
// True once both built-in tables are registered.
bool IsServiceClientReady(uint32_t client);
// The two built-in tables the glue registers: the ticket request's class and the connection
// context's.
void RegisterServiceClientTables(uint32_t client);

// --- The glue's entries ------------------------------------------------------------------------

// The current instance's client, made on the first call (0 when it cannot be made).
uint32_t GetServiceClient();
// When the current instance has a client: deleted and the variable cleared.
void ReleaseServiceClient();
// Exit step: the per-instance variable that keeps each instance's client, when this generation
// made one, deleted (out of the registry chain, its array and storage freed) and forgotten.
void DestroyServiceClientVariable();
// The name copied into the framework's global name buffer (at most 127 characters), the client
// got and its two built-in tables registered.
void PrepareServiceClient(uint32_t name);
// The end of a login's ticket request: accepted, the client counts as logged in; not accepted
// (refused, not delivered, past its deadline), the connection context and principal the login
// opened are dropped, so a later login under the same name asks the server again.
void EndServiceClientLogin(uint32_t client, bool accepted);
// True while a login of the client is under way: asking the server for its ticket, or its
// ticket request running.
bool IsServiceClientLoginUnderWay(uint32_t client);
// The login (the caller keeps no pointer to the call; the client takes it over and deletes it
// with the next login or with itself):
//  - a client 0 or not ready: false, the call deleted;
//  - a login still under way (asking the server, or its ticket request running): the call is
//    not taken over (the running login ends the one the client kept): begun, marked succeeded
//    when the client is connected under the same name (true), else failed with the default
//    failure (false), and deleted at once;
//  - already logged in, or connected under the same principal name: the call begun and marked
//    succeeded at once, true;
//  - a name longer than the client's name limit or a credential longer than its credential
//    limit: the call begun and marked failed (the default failure), false;
//  - no ticket source: the call begun and failed with the default failure (logged once), false;
//  - a login the server refuses: the call begun and failed with 0x8005000A, false;
//  - a ticket request that fails: the context it was started under is dropped
//    (EndServiceClientLogin);
//  - otherwise the context opened under the name with the ticket's principal and a ticket
//    request started on the call (queued on the framework's scheduler when there is one), true.
// `timeout_ms` bounds the ticket request (-1: the client's call time-out).
bool ServiceClientLogin(uint32_t client, uint32_t call, uint32_t first, uint32_t second,
                        int32_t timeout_ms);

// Called with each host copy of a login's name and credential just after it is wiped, while its
// bytes are still there (what a test checks: every byte zero); nullptr (the default) for none.
using WipedTextObserver = void (*)(const char* bytes, size_t size);
void SetWipedTextObserver(WipedTextObserver observer);

}  // namespace tavo::online::remote_calls
