// The service client's record as it lies in guest memory (big-endian, 32-bit guest pointers):
// the object through which the game's client-side requests are issued, one per framework
// instance.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::remote_calls {

// ServiceClient: its class; three settings and the operation parameter (stored by their setters,
// handed to each new ticket request); the current connection context (one reference, 0 when
// none); the served-protocol endpoint whose handler table its served handlers go into (0 when it
// serves nothing); the ticket request, the second and the third operation (one reference each,
// 0 when none); the call time-out in milliseconds (-1 none); the longest principal name and
// credential a login takes; the two built-in tables the glue registers (both set: ready); the
// login call the client took over (the caller keeps no pointer to it); the principal its current
// context names (owned: the context does not own it); the byte that says the last login's
// ticket was accepted; and the byte set while a login asks the server for its ticket.
struct ServiceClientRecord {
  vdk::be_u32 table;
  vdk::be_u32 first_setting;
  vdk::be_u32 second_setting;
  vdk::be_u32 context;
  vdk::be_u32 server_endpoint;
  vdk::be_u32 third_setting;
  vdk::be_u32 ticket_request;
  vdk::be_u32 second_operation;
  vdk::be_u32 third_operation;
  vdk::be_u32 operation_parameter;
  vdk::be_s32 call_timeout_ms;
  vdk::be_u32 name_limit;
  vdk::be_u32 credential_limit;
  vdk::be_u32 tables[2];
  vdk::be_u32 login_call;
  vdk::be_u32 principal;
  vdk::be_u8 logged_in;
  vdk::be_u8 signing_in;
  vdk::Pad<2> pad;
};
VDK_RECORD_SIZE(ServiceClientRecord, 72);
VDK_RECORD_OFFSET(ServiceClientRecord, context, 12);
VDK_RECORD_OFFSET(ServiceClientRecord, server_endpoint, 16);
VDK_RECORD_OFFSET(ServiceClientRecord, ticket_request, 24);
VDK_RECORD_OFFSET(ServiceClientRecord, operation_parameter, 36);
VDK_RECORD_OFFSET(ServiceClientRecord, call_timeout_ms, 40);
VDK_RECORD_OFFSET(ServiceClientRecord, tables, 52);
VDK_RECORD_OFFSET(ServiceClientRecord, login_call, 60);
VDK_RECORD_OFFSET(ServiceClientRecord, principal, 64);
VDK_RECORD_OFFSET(ServiceClientRecord, logged_in, 68);
VDK_RECORD_OFFSET(ServiceClientRecord, signing_in, 69);

// The limits a new client takes: a principal name of at most 63 characters and a credential of
// at most 255 (the glue's login strings are a built-in name and a short formatted text).
inline constexpr uint32_t kServiceClientNameLimit = 63;
inline constexpr uint32_t kServiceClientCredentialLimit = 255;

}  // namespace tavo::online::remote_calls
