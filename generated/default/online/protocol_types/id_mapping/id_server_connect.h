// The id-mapping client's connect procedure (also the id query session's start operation and
// drain waiter): StartIdServerConnect starts the caller's call and schedules a connect task that
// optionally looks the server up by host name (through the client's server session: the network
// layer's lookup and reach policy), then logs in to the looked-up or given dotted address; the
// login's session record becomes the client's session link and the caller's call ends with the
// login's result. OnIdServerConnected, a completion callback on that call, builds the client's
// protocol target when the call Succeeded. AwaitIdClientIdle ends a caller's call once the
// client's current operation has finished. Tasks and waiters run as jobs of the framework's
// scheduler, one step at a time; every wait between polls is 100 ms of the framework clock.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavo::online::protocol_types {

inline constexpr uint32_t kIdConnectPollMs = 100;
// The idle waiter's owner word and its timed word.
inline constexpr uint32_t kIdClientWaiterOwner = 2;
inline constexpr uint32_t kIdClientWaiterWord = 4096;

// Under the master lock: false (nothing changed) while the client's connect task runs or when
// `call` does not start; a finished task is released first. Then OnIdServerConnected added at
// the end of the call's callbacks, the task made (FrameworkNew; refused: the call ends Failed
// 0x80010001, false), kept in the client (a second reference) as its task and current operation,
// and scheduled. `name` and `host` are FrameworkString words (copied). True when scheduled.
bool StartIdServerConnect(uint32_t client, uint32_t call, uint64_t id, uint32_t name,
                          uint32_t lookup_id, uint16_t port, uint32_t host);
// The configuration key of the server's address text (an endpoint address text; the event
// server's parameter keys "host" and "lookupid" name its host name and lookup number).
inline constexpr std::string_view kIdServerKey = "id_server";
// The longest configured address text taken.
inline constexpr uint32_t kIdServerTextLimit = 255;
// StartIdServerConnect to the configured server: false (no call started) without the
// configuration store, without a text under kIdServerKey (or one longer than the limit) or when
// it is no valid address. With the lookup switch set the host name and lookup number are the
// address's two parameters (a lookup number that is no number gives 0), else the host is the
// address's IPv4 address as dotted text and the lookup number 0; the port is the address's.
bool StartIdServerConnectFromConfiguration(uint32_t client, uint32_t call, uint64_t id,
                                           uint32_t name);
// The same arguments with the host before the lookup id and the port.
bool StartIdServerConnectReordered(uint32_t client, uint32_t call, uint64_t id, uint32_t name,
                                   uint32_t host, uint32_t lookup_id, uint16_t port);

// The task's constructor: a timed operation (owner 0) of the task's class, the fields, its
// lookup call, the IdNameValue {id, name}; then, with the lookup switch set, BeginIdServerLookup
// armed, else StartIdServerSession with the host text at once. Returns the task.
uint32_t ConstructIdServerConnectTask(uint32_t task, uint32_t call_id, uint32_t client,
                                      uint64_t id, uint32_t name, uint32_t lookup_id,
                                      uint16_t port, uint32_t host);
void DestroyIdServerConnectTask(uint32_t task);
uint32_t DeleteIdServerConnectTask(uint32_t task, uint32_t flags);
uint32_t IdServerConnectTaskTable();

// The steps, each with the task. BeginIdServerLookup: a result already there arms
// ConnectIdServer; else the lookup (lookup id, host name) started on the task's call and
// AwaitIdServerLookup armed (a lookup that does not start ends the task with 0x80010001).
// AwaitIdServerLookup: in progress, 100 ms; Succeeded, ConnectIdServer armed; else the task
// ends with the lookup's result. ConnectIdServer: the looked-up address as dotted text (at most
// 15 characters) to StartIdServerSession. AwaitIdServerLogin: in progress, 100 ms; else the task
// ends with the login's result (a Succeeded login with no session record fails 0x80010001).
void BeginIdServerLookup(uint32_t task);
void AwaitIdServerLookup(uint32_t task);
void ConnectIdServer(uint32_t task);
void AwaitIdServerLogin(uint32_t task);
// The login (the client's server session, made on first use; login name the caller's name, no
// login text; the record into the client's session link) started on the task's call for
// `address_text` (a C text) and the task's port, AwaitIdServerLogin armed; a login that does not
// start ends the task with 0x80010001.
void StartIdServerSession(uint32_t task, uint32_t address_text);
// The task's failure operation and its success: the caller's call (by id, in the pending-call
// table) ended with `code` (Succeeded for a code whose top bit is clear), the task finished and
// no longer the client's current operation.
void EndIdServerConnectTask(uint32_t task, uint32_t code);
// The dotted text of an IPv4 address (first byte most significant) into the 16 bytes at `out`:
// at most 15 characters, the 16th byte always 0.
void FormatDottedAddress(uint32_t out, uint32_t address);

// The completion callback: only for a Succeeded call, a protocol target made, kept in the
// client and attached to the client's session record through its server session.
void OnIdServerConnected(uint32_t call, uint32_t argument);

// Under the master lock: `call` started (nothing more when it does not start); while a waiter
// runs nothing more (the call stays in progress); else the old waiter and the connect task
// released, a new waiter for (call id, client) made, kept (a second reference) and scheduled.
// Also StartSessionDrainWait.
void AwaitIdClientIdle(uint32_t client, uint32_t call);
void AwaitIdClientIdleAdapter(uint32_t ignored, uint32_t call, uint32_t client);
uint32_t ConstructIdClientWaiter(uint32_t waiter, uint32_t call_id, uint32_t client);
uint32_t DeleteIdClientWaiter(uint32_t waiter, uint32_t flags);
uint32_t IdClientWaiterTable();
// While the client's current operation runs, 100 ms; else the call ended Succeeded 0x00010001
// (CompleteWaiterCall).
void PollIdClientWaiter(uint32_t waiter);
// The waiter's call (by id) ended with `code` when it is still registered, then the waiter
// finished in every case. Also CompletePendingCall (the operation form).
void CompleteWaiterCall(uint32_t waiter, uint32_t code);

}  // namespace tavo::online::protocol_types
