// The server-session login through the service client: what the default server session
// (protocol_types/event_session/server_session.h) of the event session and the id-mapping client logs in with.
// The login name and login text are the principal and its credential of the service client's
// login (service_client.h) against the program's own server (ticket_source.h); the session's
// call ends with that login's outcome, and on success the session record is the service client's
// connection context (one reference, given back by the log-out). Attaching a protocol client to
// such a record binds it to the context's service connection.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/call_handlers/client/client_task_methods.h"

namespace tavo::online::remote_calls {

// The time the service client's ticket request is given when the session's call has no deadline
// (the event session's own login bound).
inline constexpr int32_t kSessionLoginTimeoutMs = 40000;

// The two completion objects of the link between the session's call and the service client's
// login call: slot 0 delete (object, flags) -> object, slot 1 run (object, argument pointer).
inline constexpr call_handlers::ClientTaskEntry<25, uint32_t(uint32_t, uint32_t)>
    kDeleteLoginSideEntry;
inline constexpr call_handlers::ClientTaskEntry<26, void(uint32_t, uint32_t)> kLoginCallEndedEntry;
inline constexpr call_handlers::ClientTaskEntry<27, uint32_t(uint32_t, uint32_t)>
    kDeleteSessionSideEntry;
inline constexpr call_handlers::ClientTaskEntry<28, void(uint32_t, uint32_t)>
    kSessionCallEndedEntry;

// The login slot's body: 0 (the call untouched) without an installed ticket source (logged once
// per framework generation), without a call, record word or service client, or while the
// client's ticket request is under way (another session's login: the session retries); else the
// call begun, the service client's login made on a call of its own (the client's tables
// registered first when the glue has not), and 1. The session's call then ends as that login
// does; on success the record word holds the client's context. A session call that is reset,
// ended or destroyed first detaches the link: nothing is written to it or its record word after.
// The ticket request is bounded by the session call's deadline (kSessionLoginTimeoutMs without).
uint32_t ServiceClientSessionLogin(uint32_t call, uint32_t login_name, uint32_t login_text,
                                   uint32_t record_word);

// True for a session record this login made (a connection context).
bool IsServiceClientSessionRecord(uint32_t record);
// The context's service connection (0 for none or another record).
uint32_t ServiceClientSessionConnection(uint32_t record);
// The record's reference given back (nothing for another record).
void ReleaseServiceClientSessionRecord(uint32_t record);

// The link's slots.
uint32_t DeleteLoginSide(uint32_t object, uint32_t flags);
void LoginCallEnded(uint32_t object, uint32_t argument_pointer);
uint32_t DeleteSessionSide(uint32_t object, uint32_t flags);
void SessionCallEnded(uint32_t object, uint32_t argument_pointer);

}  // namespace tavo::online::remote_calls
