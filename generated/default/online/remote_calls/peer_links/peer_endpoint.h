// The peer endpoint (PeerEndpointRecord, peer_endpoint_records.h) and its client class: the
// long-lived object through which client code reaches one server. It runs at most one operation
// of each kind at a time: an open-link operation (open_operation), a link-release operation
// (link_operation) and a close operation (close_operation); each slot holds one counted
// reference, and a finished operation (state 5) stays in its slot until the next start of its
// kind or the destructor releases it. The starters return at once: true when the caller's
// CallContext was begun (it ends when the operation ends), false when the request was refused
// (the caller then is not begun) or when a begun caller could not be given its operation (the
// caller then ends Failed with 0x8001000D).
//
// The endpoint's class, also the client class's (slot 0 differs):
//    0  Delete (endpoint, flags) -> endpoint
//    1  OpenLink               (endpoint, caller, account, password, host, port, link_out)
//    2  OpenLinkWithReply      (..., link_out, extra_out1)
//    3  OnLinkReset            (endpoint): the link-release's notice that the peer was reset
//    4  OpenLinkWithReplies    (..., extra_out2, link_out, extra_out1)
//    5  OpenLinkAfterWithdraw  (..., link_out, extra_out1)
//    6  ReleaseLink, 7 ReleaseLinkForward, 8 ReleaseLinkAfterWithdraw (endpoint, caller, link)
//    9  ReleaseLinkAndWait (endpoint, link), 10 CloseLink (endpoint, caller)
//
// Account names and passwords are secrets: never logged; the link's copies are wiped when freed.
// Addresses are guest addresses; texts are C strings in guest memory (0 for an empty text).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::remote_calls {

inline constexpr vdk::own::Block kPeerEndpointMethods = MethodRun(54, MethodGroup::kSockets);
// Entries 48 to 63 of the run are left to test doubles.
inline constexpr uint32_t kFirstPeerEndpointTestEntry = 48;

inline constexpr uint32_t kPeerEndpointOnLinkResetSlot = 3;
inline constexpr uint32_t kPeerEndpointSlotCount = 11;
// The operations' blocks (their classes are the open-link owner's).
inline constexpr uint32_t kPeerLinkBytes = 36;
inline constexpr uint32_t kOpenLinkOperationBytes = 672;
inline constexpr uint32_t kOpenLinkWithObjectsOperationBytes = 688;
// The code a begun caller ends with when its operation cannot be made.
inline constexpr uint32_t kPeerCallNotStarted = 0x8001000D;

uint32_t PeerEndpointTable();
uint32_t ClientPeerEndpointTable();

// --- Construction and teardown ------------------------------------------------------------------

// The fields in order (peer_endpoint_records.h: 0 and 30000 and 1 and the bytes), the references
// on the framework root, the slot-1 service object and the protocol registry (made when there is
// none), the port from the current instance's short setting, then the server protocol (id 14,
// flag bit 8; not registered anywhere; null when its block is refused). Returns the endpoint.
uint32_t ConstructPeerEndpoint(uint32_t endpoint);
// ConstructPeerEndpoint, then the client class. Returns the endpoint.
uint32_t ConstructClientPeerEndpoint(uint32_t endpoint);
// The endpoint's class; an open link closed first (CloseLink with a local context, waited for
// without limit: on the framework's own worker the wait returns at once and the teardown goes
// on); the close and open operations released (slots kept), the link-release one released and
// cleared; the server protocol and both markers deleted; the three references given back; the
// address, the peer holder (its object deleted) and the embedded context destroyed; the flag 0.
void DestroyPeerEndpoint(uint32_t endpoint);
// The client class, then DestroyPeerEndpoint.
void DestroyClientPeerEndpoint(uint32_t endpoint);
// Slot 0 of each: the destructor, then with bit 0 of flags the block goes back.
// A teardown on the framework's own worker while the endpoint's close still runs (the wait for it
// cannot be served there) leaves the endpoint whole and unfreed; its teardown, and the freeing
// its flags asked for, run once that close has ended (FinishKeptTeardown).
uint32_t DeletePeerEndpoint(uint32_t endpoint, uint32_t flags);
uint32_t DeleteClientPeerEndpoint(uint32_t endpoint, uint32_t flags);
// The close operation's end (its step runner calls it after every step): when `close` has
// finished and its endpoint's teardown was kept for it, that teardown runs with no master lock
// held (at once, or when the calling thread's outermost master-lock scope ends; the close keeps a
// reference until then). Nothing for a close still running or an endpoint not kept.
void FinishKeptTeardown(uint32_t close);

// --- Link release and close ---------------------------------------------------------------------

// No lock of its own (callers hold the master lock or run on the worker). A running link-release
// operation refuses; a finished one is released and the slot emptied. The caller begun (refused
// when it cannot be); with no open link it ends Succeeded at once and nothing is scheduled; else
// a link-release operation for `link` is made, held in link_operation and scheduled. A begun
// caller whose operation cannot be made ends Failed with 0x8001000D (false).
bool StartLinkRelease(uint32_t endpoint, uint32_t caller, uint32_t link);
// Under the master lock: a running close or open operation refuses (a finished one is released
// and its slot emptied), then StartLinkRelease.
bool ReleaseLink(uint32_t endpoint, uint32_t caller, uint32_t link);
// A second entry with the same arguments: ReleaseLink.
bool ReleaseLinkForward(uint32_t endpoint, uint32_t caller, uint32_t link);
// The second marker withdrawn for the caller's call, then ReleaseLink.
void ReleaseLinkAfterWithdraw(uint32_t endpoint, uint32_t caller, uint32_t link);
// The release with a local context, waited for without limit: true when it ended Succeeded with
// a success. Never on the framework's own worker. A release refused before the local context
// was begun ends that context Failed, so the second marker withdrawn for it is announced again.
bool ReleaseLinkAndWait(uint32_t endpoint, uint32_t link);
// Under the master lock: a running close operation refuses; a finished one is released; a close
// operation for close_call's call id is made, held and scheduled. False when it cannot be made
// (the pending close caller then ends Failed with 0x8001000D).
bool StartCloseOperation(uint32_t endpoint);
// StartCloseOperation(*pointer): the form CloseLink hands on.
bool StartCloseOperationFromPointer(uint32_t endpoint_pointer);
// The close entry: the caller begun (refused when it cannot be), kept as close_call, and the
// close operation started; the caller ends when the close has finished (a close that cannot be
// started fails it with 0x8001000D and answers false).
bool CloseLink(uint32_t endpoint, uint32_t caller);

// --- Open-link requests ---------------------------------------------------------------------

// Under the master lock: a running close, open or link-release operation refuses (finished ones
// released, slots emptied); the caller begun (refused when it cannot be, nothing made); the link
// made when there is none (36 bytes, its transport from the endpoint, the transport told of the
// link); request_timeout_ms taken from timeout_ms when 0; the link's password
// and account name replaced; an open-link operation (672 bytes) made with the caller's call id,
// held in open_operation and scheduled. A begun caller whose link or operation cannot be made
// ends Failed with 0x8001000D (false).
bool StartOpenLink(uint32_t endpoint, uint32_t caller, uint32_t result_out, uint32_t account_name,
                   uint32_t password, uint32_t host, uint32_t port, uint32_t link_out,
                   uint32_t extra_out1, uint32_t extra_out2);
// The same with the account name of `account`'s object (a FrameworkString member first) and an
// operation of 688 bytes that takes the two holders' objects.
bool StartOpenLinkWithObjects(uint32_t endpoint, uint32_t caller, uint32_t result_out,
                              uint32_t password, uint32_t host, uint32_t port, uint32_t account,
                              uint32_t data, uint32_t link_out);
// The class's open-link entries: StartOpenLink with no result target and null for the extra
// out-places they lack; the last withdraws the first marker for the caller's call first.
bool OpenLink(uint32_t endpoint, uint32_t caller, uint32_t account_name, uint32_t password,
              uint32_t host, uint32_t port, uint32_t link_out);
bool OpenLinkWithReply(uint32_t endpoint, uint32_t caller, uint32_t account_name,
                       uint32_t password, uint32_t host, uint32_t port, uint32_t link_out,
                       uint32_t extra_out1);
bool OpenLinkWithReplies(uint32_t endpoint, uint32_t caller, uint32_t account_name,
                         uint32_t password, uint32_t host, uint32_t port, uint32_t extra_out2,
                         uint32_t link_out, uint32_t extra_out1);
bool OpenLinkAfterWithdraw(uint32_t endpoint, uint32_t caller, uint32_t account_name,
                           uint32_t password, uint32_t host, uint32_t port, uint32_t link_out,
                           uint32_t extra_out1);

}  // namespace tavo::online::remote_calls
