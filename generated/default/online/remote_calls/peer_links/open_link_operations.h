// A peer endpoint's link (PeerLinkRecord) and the two operations that open it
// (peer_link_records.h): OpenLinkOperation, whose account is a name and a password, and its twin
// OpenLinkWithObjectsOperation, whose account is a held data object and which hands a second
// held object to the endpoint. Both are timed operations that the framework's job scheduler runs
// step by step and that complete their caller, known only by its call id.
//
// The chain (each step a method entry of peer_link_methods.h; the twins share every body):
//
//   1 CheckArguments     an empty account name or no password: 0x8001000A.
//   2 Connect            the primary connect to <host>:<port> through the link's connector;
//                        not started: 0x8001000D.
//   3 Connected          (the own call's end) the connect reference released; Succeeded: the
//                        connection becomes the link's primary one, the link's service client
//                        bound to the link; else the connection handed back and the connect's
//                        failure reported.
//   4 StartQuery/Fetch   the binding already has an identity: 0x80030001; the query (fetch)
//                        task started on the query call; not started: 0x8001000D.
//   5 QueryDone/FetchDone (the query call's end) stopped: 0x80010004; a failure: its result;
//                        else the link's reply word taken from the service client.
//   6 ConnectSecondary   reply word 2: the link marked linked, straight to 9; else the secondary
//                        connect (the query's first address, or <host>:<port + 1>).
//   7 SecondaryConnected (the own call's end) Succeeded: the link's secondary connection, the
//                        link's second service holds the link; else detached and reported.
//   8 UpdateAddresses    the local addresses announced over the second service on the query
//                        call; not started: 0x8001000D.
//   9 Linked             (after 8: the query call's end) a failure of the announcement reported;
//                        the primary address's link parameter set from the linked flag; the
//                        endpoint told that a link is made (endpoint_linked).
//  10 ReplacePrimary     the secondary connection becomes the primary one, the old primary
//                        closed; a close that does not start still succeeds.
//  11 Done               success 0x00010001.
//
// Finishing with a result stores it in the operation's result; a failure while the endpoint has
// a link first starts the link's release on the own call and finishes when it ends (the step
// AfterRelease then completes the caller with the stored failure; the release is started once).
// The caller found by its call id under the master lock gets the result through `result_out`
// (when set) and, on success, the endpoint's link through `link_out`; a caller that is gone is
// left alone. Then the operation is finished (state 5).
//
// The neighbours the steps reach (the endpoint's fields, its transport, the link's service
// clients, the query and fetch tasks, the link release and the local-address announcement) are
// installed by their owners (SetPeerLinkNeighbours); a neighbour not installed answers as absent
// (no object, not started), and the step ends as it does for that answer.
//
// Account names and passwords are secrets: never logged; their characters are wiped when freed.
//
// Addresses are guest addresses; texts are FrameworkString words unless said otherwise.
#pragma once

#include <cstdint>
#include <functional>

#include "online/remote_calls/peer_links/peer_link_methods.h"

namespace tavo::online::remote_calls {

// Early-end codes of the chain.
inline constexpr uint32_t kOpenLinkArgumentsMissing = 0x8001000A;
inline constexpr uint32_t kOpenLinkNotStarted = 0x8001000D;
inline constexpr uint32_t kOpenLinkIdentityBound = 0x80030001;
inline constexpr uint32_t kOpenLinkStopped = 0x80010004;
inline constexpr uint32_t kOpenLinkSucceeded = 0x00010001;
// The server's reply word that makes the secondary connect unnecessary.
inline constexpr uint32_t kLinkedReplyWord = 2;
// The capacity of the operations' reply buffers.
inline constexpr uint32_t kOpenLinkReplyBufferCapacity = 1024;
// The service client's bind-to-link slot (called with the link).
inline constexpr uint32_t kLinkClientBindSlot = 5;
// The key of the primary address's link parameter (text "1" while the link is marked linked).
inline constexpr const char* kLinkedAddressParameter = "linked";

// --- The link ------------------------------------------------------------------------------------

uint32_t PeerLinkTable();
// The link's class, count 1, `reply_word`, linked flag 0, an empty account name, an empty
// password, `transport`, no connections. Returns the link.
uint32_t ConstructPeerLink(uint32_t link, uint32_t reply_word, uint32_t transport);
// The class back; the account name and password wiped and freed (their words cleared); the
// reference-counted base reset. The transport and connections are the link release's.
void DestroyPeerLink(uint32_t link);
// Slot 0: DestroyPeerLink, then FrameworkDelete on bit 0 of `flags`. Returns the link.
uint32_t DeletePeerLink(uint32_t link, uint32_t flags);
// The link's account from C strings (0 gives an empty text), each old text wiped first.
void SetPeerLinkAccount(uint32_t link, uint32_t account_name, uint32_t password);
// The link's account name from a FrameworkString (the old one wiped).
void SetPeerLinkAccountName(uint32_t link, uint32_t account_name);

// --- The operations ------------------------------------------------------------------------------

uint32_t OpenLinkOperationTable();
uint32_t OpenLinkWithObjectsOperationTable();

// The timed operation (owner word 2, final word 4); the caller's call id; copies of the account
// name and host; the password copied from the C string (0: none); the port; `link_out` (0
// stored through it); the own call, the query call, both results a failure, the 1,024-byte reply
// buffer; the endpoint; the primary and secondary addresses; the three out-slots; no connect
// reference and no connections; the deadline from `timeout_ms` (-1: none); stopped 0. Step 1
// armed. Returns the operation.
uint32_t ConstructOpenLinkOperation(uint32_t op, uint32_t caller_call_id, uint32_t endpoint,
                                    uint32_t result_out, uint32_t account_name, uint32_t password,
                                    uint32_t host, uint16_t port, uint32_t link_out,
                                    uint32_t extra_out1, uint32_t extra_out2, uint32_t timeout_ms);
// The twin: `account` and `data` (ObjectHolders) give their objects to the operation's holders
// and are left empty.
uint32_t ConstructOpenLinkWithObjectsOperation(uint32_t op, uint32_t caller_call_id,
                                               uint32_t endpoint, uint32_t result_out,
                                               uint32_t password, uint32_t host, uint16_t port,
                                               uint32_t account, uint32_t data, uint32_t link_out,
                                               uint32_t timeout_ms);
// The destructors: the class back; the connect reference released and cleared; the password
// wiped, freed and cleared; (twin: the data and account holders' objects deleted); the addresses,
// the reply buffer, the query (fetch) call, the own call, the host (and the account name, wiped);
// the reference-counted base reset. The connections are the link's and are not touched.
void DestroyOpenLinkOperation(uint32_t op);
void DestroyOpenLinkWithObjectsOperation(uint32_t op);
// Slot 0: the destructor, then FrameworkDelete on bit 0 of `flags`. Return the operation.
uint32_t DeleteOpenLinkOperation(uint32_t op, uint32_t flags);
uint32_t DeleteOpenLinkWithObjectsOperation(uint32_t op, uint32_t flags);

// Sets the stopped byte: the query (fetch) call's end then finishes with 0x80010004.
void StopOpenLink(uint32_t op);

// The finish routines (FrameworkResult at `result`, read at once).
void FinishOpenLink(uint32_t op, uint32_t result);
void FinishOpenLinkWithObjects(uint32_t op, uint32_t result);

// The steps (each (operation), reached through its entry of peer_link_methods.h) and the step
// slot that runs the armed one.
uint32_t RunOpenLinkStep(uint32_t op);
void OpenLinkCheckArguments(uint32_t op);
void OpenLinkConnect(uint32_t op);
void OpenLinkConnected(uint32_t op);
void OpenLinkStartQuery(uint32_t op);
void OpenLinkQueryDone(uint32_t op);
void OpenLinkConnectSecondary(uint32_t op);
void OpenLinkSecondaryConnected(uint32_t op);
void OpenLinkUpdateAddresses(uint32_t op);
void OpenLinkLinked(uint32_t op);
void OpenLinkReplacePrimary(uint32_t op);
void OpenLinkDone(uint32_t op);
void FinishOpenLinkAfterRelease(uint32_t op);
void OpenLinkWithObjectsCheckArguments(uint32_t op);
void OpenLinkWithObjectsConnect(uint32_t op);
void OpenLinkWithObjectsConnected(uint32_t op);
void OpenLinkWithObjectsStartFetch(uint32_t op);
void OpenLinkWithObjectsFetchDone(uint32_t op);
void OpenLinkWithObjectsConnectSecondary(uint32_t op);
void OpenLinkWithObjectsSecondaryConnected(uint32_t op);
void OpenLinkWithObjectsUpdateAddresses(uint32_t op);
void OpenLinkWithObjectsLinked(uint32_t op);
void OpenLinkWithObjectsReplacePrimary(uint32_t op);
void OpenLinkWithObjectsDone(uint32_t op);
void FinishOpenLinkWithObjectsAfterRelease(uint32_t op);

// --- Neighbours ----------------------------------------------------------------------------------

// The start of a query task (the account as a name and a password) or a fetch task (the account
// as a held object): the owner (the service client's reply container), the client call to begin,
// where the call's result goes, the account name (a FrameworkString) or the account holder, the
// password's characters, the service client's reply word, the address pair to fill and the two
// extra out-slots.
struct QueryTaskStart {
  uint32_t owner, call, reported, account_name, password, reply_word, addresses, extra_out1,
      extra_out2;
};
struct FetchTaskStart {
  uint32_t owner, call, reported, password, reply_word, addresses, account;
};
// The TimedServiceClient's cells the steps use: its reply container (an object), the address of
// its reply word (u32) and of its deadline (u64).
struct LinkServiceClientCells {
  uint32_t reply_container = 0;
  uint32_t reply_word = 0;
  uint32_t deadline = 0;
};

struct PeerLinkNeighbours {
  // The peer endpoint's link (PeerLink*, 0 for none), the address of its peer holder (an
  // ObjectHolder) and of its address-options object.
  std::function<uint32_t(uint32_t endpoint)> endpoint_link;
  std::function<uint32_t(uint32_t endpoint)> endpoint_peer_holder;
  std::function<uint32_t(uint32_t endpoint)> endpoint_address_options;
  // The endpoint's notice that its link is made (the step after the announcement).
  std::function<void(uint32_t endpoint)> endpoint_linked;
  // The transport's binding's identity word, and the binding told the server's reply word.
  std::function<uint32_t(uint32_t transport)> binding_identity;
  std::function<void(uint32_t transport, uint32_t reply_word)> tell_binding;
  // StartEndpointConnect through the transport's connector: a connect to `address` that ends
  // `call`; on start the new connection and a reference object stored through the two
  // out-pointers.
  std::function<bool(uint32_t transport, uint32_t call, uint32_t address, uint32_t timeout_ms,
                     uint32_t connection_out, uint32_t reference_out)>
      start_connect;
  // StartConnectionClose through the transport's connector: the close of `connection` that ends
  // `call`.
  std::function<bool(uint32_t transport, uint32_t call, uint32_t connection)> start_close;
  // A connection a connect made but the link did not take, handed back to the transport's
  // connector (transport 0 when the endpoint has no link left). Absent: the connection's held
  // object's detach slot.
  std::function<void(uint32_t transport, uint32_t connection)> hand_back_connection;
  // GetLinkServiceClient / GetLinkSecondService of the endpoint (0 when none).
  std::function<uint32_t(uint32_t endpoint)> link_service_client;
  std::function<uint32_t(uint32_t endpoint)> link_second_service;
  std::function<LinkServiceClientCells(uint32_t client)> client_cells;
  // SetHeldObject on the service client; AttachHeldObject on the second service.
  std::function<void(uint32_t client, uint32_t object)> set_held_object;
  std::function<void(uint32_t service, uint32_t object)> attach_held_object;
  std::function<bool(const QueryTaskStart&)> start_query;
  std::function<bool(const FetchTaskStart&)> start_fetch;
  // StartLinkRelease(endpoint, call, link).
  std::function<bool(uint32_t endpoint, uint32_t call, uint32_t link)> start_link_release;
  // UpdateLocalAddresses(service, call, result, address, options).
  std::function<bool(uint32_t service, uint32_t call, uint32_t result, uint32_t address,
                     uint32_t options)>
      update_local_addresses;
};
// Installs the neighbours (replacing every member; an empty member answers as absent). A
// framework reset installs DefaultPeerLinkNeighbours again.
void SetPeerLinkNeighbours(PeerLinkNeighbours neighbours);
PeerLinkNeighbours GetPeerLinkNeighbours();
// The neighbours as the framework's owners provide them: the endpoint's link and peer holder
// (PeerEndpointRecord), the service clients, the connection close and the link release through
// the peer endpoint's neighbours and starters, the service client's cells
// (TimedServiceClientRecord: reply container, the word after it, the deadline), AttachHeldObject
// for both holders, the query and fetch task starters and UpdateLocalAddresses; the connect, the
// binding's identity and its notice, the address-options object and the link notice of the link
// transport's connector (AddLinkConnectorNeighbours, link_transport_connector.h).
PeerLinkNeighbours DefaultPeerLinkNeighbours();

}  // namespace tavo::online::remote_calls
