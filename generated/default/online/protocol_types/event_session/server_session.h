// The server-session object the event session reaches its server through: it looks the server's
// host name up, logs in to the server (giving a session record: the connection calls go out on),
// attaches a protocol client to that record, and logs out. Its class is installable: the program's
// default looks names up through the network layer (its lookup and reach policy only: dotted
// addresses and the special names, else the layer's resolver within its time-out) and logs in
// through the service client's login against the program's own server
// (remote_calls/service_client_session.h: without an installed ticket source a login does not
// start); tests install classes of doubles.
//
// Slots: 0 delete (session, flags) -> session; 1 lookup (session, call, lookup id, host name
// string, result word) -> bool started; 2 login (session, call, login name string, login text,
// address text string, port, session record word) -> bool started; 3 log out (session, call,
// session record) -> bool started; 4 attach (session, event report client, session record) ->
// bool. A lookup's result is a counted ServerLookupResult held in the result word.
//
// Also `ServerSessionLogin`, `ServerSessionLogOut`, `LookupServer` and `AttachProtocolExtension`
// (the slots through the session's class), `ServerSessionLogOutAndWait`.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

enum ServerSessionSlot : uint32_t {
  kServerSessionDeleteSlot = 0,
  kServerSessionLookupSlot = 1,
  kServerSessionLoginSlot = 2,
  kServerSessionLogOutSlot = 3,
  kServerSessionAttachSlot = 4,
  kServerSessionSlotCount = 5,
};

// The default class's table, and the class new sessions take (the default unless a table was
// installed; a framework reset forgets the installed one).
uint32_t DefaultServerSessionTable();
uint32_t ServerSessionClass();
void InstallServerSessionClass(uint32_t table);

// A new server session (category 3) of the installed class, short value 0; 0 when refused.
uint32_t CreateServerSession();
void SetServerSessionShortValue(uint32_t session, uint16_t value);

// Through the session's class.
bool LookupServer(uint32_t session, uint32_t call, uint32_t lookup_id, uint32_t host_name,
                  uint32_t result_word);
bool ServerSessionLogin(uint32_t session, uint32_t call, uint32_t login_name, uint32_t login_text,
                        uint32_t address_text, uint16_t port, uint32_t record_word);
bool ServerSessionLogOut(uint32_t session, uint32_t call, uint32_t record);
bool AttachProtocolExtension(uint32_t session, uint32_t client, uint32_t record);
// Log-out on a call of its own, waited for (the framework's call wait) at most
// EventLogOutLimitMs(), then cancelled when it has not ended; true when it ended Succeeded.
bool ServerSessionLogOutAndWait(uint32_t session, uint32_t record);
// Deletes through slot 0 with flag 1.
void DeleteServerSessionObject(uint32_t session);

// A lookup result (category 3) holding `address`, with count 1; 0 when refused.
uint32_t CreateServerLookupResult(uint32_t address);
// The IPv4 address of the result a counted word holds; 0 for an empty word.
uint32_t LookedUpAddress(uint32_t result_word);

// The default class's slots.
uint32_t DeleteServerSession(uint32_t session, uint32_t flags);
uint32_t DefaultServerLookup(uint32_t session, uint32_t call, uint32_t lookup_id,
                             uint32_t host_name, uint32_t result_word);
uint32_t DefaultServerLogin(uint32_t session, uint32_t call, uint32_t login_name,
                            uint32_t login_text, uint32_t address_text, uint32_t port,
                            uint32_t record_word);
uint32_t DefaultServerLogOut(uint32_t session, uint32_t call, uint32_t record);
uint32_t DefaultAttachExtension(uint32_t session, uint32_t client, uint32_t record);

}  // namespace tavo::online::protocol_types
