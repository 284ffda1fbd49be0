// The id-mapping client (also IdQuerySession): the object through which the framework uses the
// id-mapping service (protocol 81, id_mapping_proxy.h). It reaches its server through a server
// session (server_session.h): the connect procedure (id_server_connect.h) logs in and keeps the
// session record the login gives (the connection the calls go out on) as its session link; a
// successful connect builds its protocol target (a protocol-extension object attached to that
// record), and the first request makes its proxy, bound to the target. Records:
// protocol_types_id_mapping_client_records.h; class entries: id_mapping_client_methods.h.
//
// The game's glue builds a client only as a local object during its online start-up and
// destroys it at once; nothing else keeps one. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

// The client's class: slot 0 DeleteIdMappingClient, 1 DisconnectIdMappingClient, 2 to 5
// RequestShortIds, RequestLongIds, RequestIdFlagA, RequestIdFlagB.
uint32_t IdMappingClientTable();

// Every field 0, the 16-bit setting the instance's (serialisation::GetInstanceShortSetting), one
// more (wrapping) while the framework switch byte is set. Returns the client.
uint32_t ConstructIdMappingClient(uint32_t client);
// A linked session closed first (the log-out run on a local call and waited for), the connect
// task and the idle waiter released, the proxy and the protocol target deleted when still held,
// the server session deleted.
void DestroyIdMappingClient(uint32_t client);
// Slot 0: DestroyIdMappingClient, then FrameworkDelete on bit 0 of `flags`. Returns the client.
uint32_t DeleteIdMappingClient(uint32_t client, uint32_t flags);

// Slot 1: the proxy unbound and deleted, the protocol target deleted, then the session part's
// disconnect: with a session link the server session's log-out of that record runs on `call`
// (the call ends when it ends) and the link is dropped; without one `call` ends Succeeded at
// once. `argument` is not read. Also CloseSessionClient for the close of a linked session.
void DisconnectIdMappingClient(uint32_t client, uint32_t call, uint32_t argument);
// DisconnectIdMappingClient on a local call, waited for without a time limit (the framework's
// call wait; on the framework's worker it does not wait), the call destroyed; true when it
// ended Succeeded. Also CloseSessionAndWait.
bool DisconnectIdMappingClientAndWait(uint32_t client, uint32_t argument);

// The connect task released and forgotten (when set).
void ReleaseConnectTask(uint32_t client);
// The session link dropped; a finished connect task released and forgotten (a running one
// stays).
void ReleaseIdMappingLinks(uint32_t client);
// Whether the connect task / idle waiter is set and its state is not 5 (finished).
bool IsConnectTaskRunning(uint32_t client);
bool IsIdleWaiterRunning(uint32_t client);
// Whether the client's current operation (the connect task while it runs) is set and not
// finished.
bool IsOperationRunning(uint32_t client);
uint32_t GetSessionLink(uint32_t client);
uint32_t GetProtocolTarget(uint32_t client);

// The process-wide switch of the connect task's server lookup (0 by default: the host text is
// a dotted address). Also SetDeferredStartSwitch.
uint8_t GetUseServerLookup();
void SetUseServerLookup(uint8_t value);

// The protocol target's class (slot 0 its deleting destructor: the protocol-extension base's
// destructor, then FrameworkDelete on bit 0).
uint32_t ProtocolTargetTable();
// A new protocol target (FrameworkNew, kind 14), 0 when no block can be had.
uint32_t CreateProtocolTarget();
// The endpoint bound to the target's connection side: it sends on the session record the
// target is attached to, through the protocol host that carries that connection (its call
// user's); its protocol id set again and a responding counterpart (a proxy of its class made by
// its slot 21) registered under that id in the protocol registry (a registered id keeps its
// entry). False (nothing changed) when the target is not attached.
bool BindProtocolEndpoint(uint32_t target, uint32_t endpoint);
// The endpoint's connection and host forgotten.
void UnbindProtocolEndpoint(uint32_t target, uint32_t endpoint);

// The client's proxy, made on first use (with id 0, then given 81) and bound to the protocol
// target; 0 (nothing made) while the client has no protocol target or no block can be had. Two
// threads get the same proxy. Also GetIdQueryClient.
uint32_t GetIdMappingProxy(uint32_t client);

// Slots 2 to 5, the client's four requests (also the session's forwarding operations
// MapIdsToWords, MapWordsToIds, MapIdsToFlagsA, MapIdsToFlagsB): the call wrapper of the method
// on the client's proxy. False, the call and map untouched, when `ids` is empty, `call` is 0 or
// no proxy can be had; for methods 1 and 2 also without a session link (the client is not
// connected); for methods 3 and 4 also without a result map. A result map of 0 for methods 1
// and 2 reads the reply into a temporary one.
bool RequestShortIds(uint32_t client, uint32_t call, uint32_t ids, uint32_t result);
bool RequestLongIds(uint32_t client, uint32_t call, uint32_t ids, uint32_t result);
bool RequestIdFlagA(uint32_t client, uint32_t call, uint32_t ids, uint32_t result);
bool RequestIdFlagB(uint32_t client, uint32_t call, uint32_t ids, uint32_t result);

}  // namespace tavo::online::protocol_types
