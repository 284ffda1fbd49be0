// The lookup-then-open operation (LookupAndOpenLinkOperationRecord, title_server_records.h): a
// timed request operation that asks a lookup service which server to use and then opens a peer
// endpoint's link to it with the endpoint's open-link start, within one overall deadline; it ends
// its caller by call id (a caller that is gone is left alone).
//
// Its class: the timed operation's slots, slot 3 the step that runs the armed step, slot 12 the
// finish (operation, FrameworkResult by value): the caller ends Succeeded or Failed as the result
// says, the operation is finished. The lookup service is a polymorphic object whose slot 1
// (service, lookup CallContext, address of the host FrameworkString word, address of the u16 port)
// -> started begins the lookup; the host and port are filled when the lookup call ends Succeeded.
//
// The steps, each (operation), armed in the step record {step, 0, descriptor, 0}:
//   LookupAndOpenLinkLookup    the lookup call reset and the lookup begun; begun: wait for it
//                              (LookupAndOpenLinkLookedUp), else 0x8001000D.
//   LookupAndOpenLinkLookedUp  Succeeded: the open call reset and the open armed; else the
//                              lookup call's stored result.
//   LookupAndOpenLinkOpen      the endpoint's request time-out, when 0, becomes the time left
//                              (0x8001000B when the deadline has passed); the open-link start with
//                              a wiped temporary copy of the password; started: wait for the open
//                              call (LookupAndOpenLinkOpened), else 0x8001000D.
//   LookupAndOpenLinkOpened    0x80030064 the first time: the lookup runs once more; else the
//                              open call's result (its stored result on failure, success
//                              otherwise).
// The account name and the password are secrets: never logged, wiped when freed.
//
// Addresses are guest addresses; texts are FrameworkString words.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/remote_calls/title_servers/address_cache.h"

namespace tavo::online::remote_calls {

inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(9), void(uint32_t)>
    kLookupAndOpenLinkLookedUpEntry;
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(10), void(uint32_t)>
    kLookupAndOpenLinkOpenEntry;
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(11), void(uint32_t)>
    kLookupAndOpenLinkOpenedEntry;
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(12), uint32_t(uint32_t, uint32_t)>
    kDeleteLookupAndOpenLinkOperationEntry;
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(13), uint32_t(uint32_t)>
    kRunLookupAndOpenLinkStepEntry;
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(14), void(uint32_t, uint32_t)>
    kFinishLookupAndOpenLinkEntry;
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(15), void(uint32_t)>
    kLookupAndOpenLinkLookupEntry;

inline constexpr uint32_t kLookupAndOpenLinkFinishSlot = 12;
inline constexpr uint32_t kLookupServiceStartSlot = 1;
inline constexpr uint32_t kLookupAndOpenLinkLookupDescriptor = 0x53540610;
inline constexpr uint32_t kLookupAndOpenLinkLookedUpDescriptor = 0x53540611;
inline constexpr uint32_t kLookupAndOpenLinkOpenDescriptor = 0x53540612;
inline constexpr uint32_t kLookupAndOpenLinkOpenedDescriptor = 0x53540613;
// The result after which the server is looked up once more.
inline constexpr uint32_t kLookUpAgainCode = 0x80030064;

// The open-link start the open step calls, at an entry of its own (tests register doubles at it):
// (operation, the temporary password's characters) -> accepted. Its function starts the
// endpoint's open-link request (StartOpenLink) on the operation's open call, with no result
// target, the account name, the password, the looked-up host and port and the out words.
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(25), uint32_t(uint32_t, uint32_t)>
    kOpenLinkForLookupEntry;

uint32_t LookupAndOpenLinkOperationTable();
// The timed operation (owner 0), its class, the caller's call id, no completion target, copies of
// the account name and the password (C texts), the out words, the two calls, the lookup service,
// an empty host and port 0, no retry yet, the deadline (now + timeout_ms; -1: none) and the
// endpoint; the lookup armed. Returns the operation.
uint32_t ConstructLookupAndOpenLinkOperation(uint32_t operation, uint32_t call_id,
                                             uint32_t endpoint, uint32_t lookup_service,
                                             uint32_t account_name, uint32_t password,
                                             uint32_t link_out, uint32_t extra_out1,
                                             uint32_t extra_out2, int32_t timeout_ms);
// Slot 0: the two calls destroyed, the host freed, the password and account name wiped and
// freed; with bit 0 of flags the storage goes back. Returns the operation.
uint32_t DeleteLookupAndOpenLinkOperation(uint32_t operation, uint32_t flags);

// Under the master lock: the caller's context begun (false, nothing allocated, when it cannot
// begin); the operation built with its call id and scheduled: true. Without storage or a
// framework core the caller ends Failed with 0x8001000D and the answer is false.
bool StartLookupAndOpenLink(uint32_t endpoint, uint32_t caller, uint32_t lookup_service,
                            uint32_t account_name, uint32_t password, uint32_t link_out,
                            uint32_t extra_out1, uint32_t extra_out2, int32_t timeout_ms);

// The steps (see above).
void LookupAndOpenLinkLookup(uint32_t operation);
void LookupAndOpenLinkLookedUp(uint32_t operation);
void LookupAndOpenLinkOpen(uint32_t operation);
void LookupAndOpenLinkOpened(uint32_t operation);

}  // namespace tavo::online::remote_calls
