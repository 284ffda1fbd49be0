// The endpoint-link operation (EndpointLinkOperationRecord, endpoint_link_records.h): a job of
// the framework's scheduler that links an endpoint object to a peer. It reads the endpoint's
// target address, gathers the inputs of the link through two remote calls and hands them to the
// link phase; when the link phase's call succeeds the endpoint and the peer are joined.
//
// Phases (the phase word):
//   0 address   ResolveEndpointLinkAddress, then 2
//   1 calls     IssueEndpointLinkCalls: the registration call when the second parameter is set and
//               no registration is tracked yet, the address call while the address list is
//               empty; waits for them (phase 2), or finishes with 0x8001000D when nothing could
//               be started or nothing is left to wait for
//   2 decision  3 when the second parameter, an address entry and the tracked registration are
//               there, else 1
//   3 link      the link phase (kLinkEndpointPhaseEntry, link_registration.h)
//   4 final     FinishEndpointLinkPhase: finished with the stored result
//   5 finished  nothing
//
// Its class: the asynchronous operation's slots with 0 the deleting destructor, 3 the scheduler's
// step RunEndpointLinkOperation, and 10 StepEndpointLinkOperation.
//
// Locks: the state word, the links between endpoint and peer and their registration words change
// under the master lock of the live root's core (none without a live root).
//
// Addresses are guest addresses; results are FrameworkResult records.
#pragma once

#include <cstdint>
#include <string_view>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::remote_calls {

inline constexpr vdk::own::Block kEndpointLinkMethods = MethodRun(54, MethodGroup::kTransport);
// Entries 48 to 63 of the run are left to test doubles.
inline constexpr uint32_t kFirstEndpointLinkTestEntry = 48;

// --- The class's code ---------------------------------------------------------------------------

inline constexpr vdk::guest::Entry<kEndpointLinkMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kDeleteEndpointLinkOperationEntry;
inline constexpr vdk::guest::Entry<kEndpointLinkMethods.Address(1), uint32_t(uint32_t)>
    kRunEndpointLinkOperationEntry;
inline constexpr vdk::guest::Entry<kEndpointLinkMethods.Address(2), void(uint32_t)>
    kStepEndpointLinkOperationEntry;
// The completion callback both calls of the call phase carry: (call, address of the operation
// word) -> WakeEndpointLinkOperation.
inline constexpr vdk::guest::Entry<kEndpointLinkMethods.Address(3), void(uint32_t, uint32_t)>
    kWakeEndpointLinkCallbackEntry;
inline constexpr vdk::guest::Entry<kEndpointLinkMethods.Address(4), void(uint32_t)>
    kWakeEndpointLinkOperationEntry;
inline constexpr vdk::guest::Entry<kEndpointLinkMethods.Address(5), void(uint32_t, uint32_t)>
    kCompleteEndpointLinkCallEntry;
inline constexpr vdk::guest::Entry<kEndpointLinkMethods.Address(6),
                                   void(uint32_t, uint32_t, uint32_t)>
    kNotifyLinkedEndpointEntry;
inline constexpr vdk::guest::Entry<kEndpointLinkMethods.Address(7), void(uint32_t)>
    kFinishEndpointLinkPhaseEntry;

// --- The link phase and the registration call (link_registration.h) ---------------------------

// Phase 3 (operation): builds the link from the gathered inputs; it may end the operation with
// 0x80050003.
inline constexpr vdk::guest::Entry<kEndpointLinkMethods.Address(32), void(uint32_t)>
    kLinkEndpointPhaseEntry;
// (reply container, caller call, word, u32, out pointer) -> started: begins the caller and
// schedules a task that fills the out pointer with the tracked registration object.
inline constexpr vdk::guest::Entry<kEndpointLinkMethods.Address(33),
                                   bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kStartLinkRegistrationTaskEntry;

// The class's slot that StepEndpointLinkOperation takes.
inline constexpr uint32_t kEndpointLinkStepSlot = 10;
// The link endpoint class's link operation: (result out, peer, u32 link argument).
inline constexpr uint32_t kLinkEndpointLinkSlot = 4;

// The three parameter keys the operation reads from the target address (texts of our own).
inline constexpr std::string_view kEndpointLinkFirstParameter = "linkfirst";
inline constexpr std::string_view kEndpointLinkSecondParameter = "linksecond";
inline constexpr std::string_view kEndpointLinkFlagParameter = "linkdirect";

// Phases.
inline constexpr uint32_t kLinkPhaseAddress = 0;
inline constexpr uint32_t kLinkPhaseCalls = 1;
inline constexpr uint32_t kLinkPhaseDecision = 2;
inline constexpr uint32_t kLinkPhaseLink = 3;
inline constexpr uint32_t kLinkPhaseFinal = 4;
inline constexpr uint32_t kLinkPhaseFinished = 5;

// Result codes.
inline constexpr uint32_t kEndpointLinkSucceeded = 0x00010001;
inline constexpr uint32_t kEndpointLinkFailed = 0x80050001;
inline constexpr uint32_t kEndpointLinkNoParameters = 0x80050003;
inline constexpr uint32_t kEndpointLinkNotFinished = 0x80050008;
inline constexpr uint32_t kEndpointLinkCallNotStarted = 0x8001000D;
inline constexpr uint32_t kEndpointLinkArgumentsMissing = 0x8001000A;

// The most phases one run of the operation goes through before it hands the worker back (a
// phase that leaves the operation running without moving on would otherwise hold it for ever).
inline constexpr uint32_t kEndpointLinkPhasesPerRun = 32;

uint32_t EndpointLinkOperationTable();

// The members as EndpointLinkOperationRecord says: the base with owner word 2 and the class, both
// calls and the step context, the endpoint, an empty address list, an empty local address, a copy
// of `address_record` as the target address, `b`, `completion`, the linked object *c (0 when c
// is 0), the deadline from `timeout_ms` (-1: 0), every other word 0 and the result success.
// `a` is not used. A linked object gets the operation's address in the word where an operation
// keeps its peer. False when the address list's head could not be allocated (the members are
// built all the same, so the destructor undoes them).
bool ConstructEndpointLinkOperation(uint32_t operation, uint32_t endpoint, uint32_t address_record,
                                    uint32_t a, uint32_t b, uint32_t completion, uint32_t c,
                                    int32_t timeout_ms);
// The class back; under the master lock the shared object released, the tracked registration
// given back to the tracking owner (the reply container of the endpoint's primary service) and
// the holder records' references released and the records freed; then the members destroyed in
// reverse order and the reference-counted base reset.
void DestroyEndpointLinkOperation(uint32_t operation);
// Slot 0: the destructor, then FrameworkDelete on bit 0 of `flags`. Returns the operation.
uint32_t DeleteEndpointLinkOperation(uint32_t operation, uint32_t flags);

// The address phase: the two numeric parameters read; with a host text, a port and the flag
// parameter set, an address entry {the target's socket address and flag, the first parameter}
// appended; both parameters 0: finished with 0x80050003.
void ResolveEndpointLinkAddress(uint32_t operation);
// One phase, as the table above says (phase 0 moves on to 2, phase 2 to 1 or 3).
void StepEndpointLinkOperation(uint32_t operation);
// Slot 3: phases while the operation stays running (at most kEndpointLinkPhasesPerRun, then it
// yields to the scheduler); finished with a completion function: completion(endpoint, copy of the
// result, address of the linked-object word). Returns 0.
uint32_t RunEndpointLinkOperation(uint32_t operation);
// The call phase (see above).
void IssueEndpointLinkCalls(uint32_t operation);
// Phase 4: phase 5 and the operation finished with its stored result.
void FinishEndpointLinkPhase(uint32_t operation);

// Under the master lock: state 2 becomes 3; any other state stays.
void WakeEndpointLinkOperation(uint32_t operation);
// The calls' completion callback: WakeEndpointLinkOperation of the operation at `operation_word`.
void WakeEndpointLinkCallback(uint32_t call, uint32_t operation_word);
// Under the master lock: a Succeeded call joins endpoint and peer (links, the peer's link
// operation with the endpoint's link argument, both second registrations the first parameter,
// the endpoint's first registration the peer's); any other call, or a link without endpoint or
// peer, stores 0x80050001. State 3 in every case, except that a finished operation keeps its
// state and its result.
void CompleteEndpointLinkCall(uint32_t operation, uint32_t call);

// Starts a link of `endpoint` (a LinkEndpointRecord) and writes the FrameworkResult at `out`:
// with a callback 0x00010001 at once (the scheduler holds the operation); without one, the
// operation waited for up to `timeout_ms` and its result, or 0x80050008 when it has not finished.
// Without an endpoint 0x8001000A; without a live core, or when the operation cannot be made,
// 0x8001000D with nothing left allocated. Returns `out`.
uint32_t StartEndpointLink(uint32_t out, uint32_t endpoint, uint32_t a, uint32_t b,
                           uint32_t callback, uint32_t c, int32_t timeout_ms);

// Both registration words of the endpoint's peer and of the endpoint 0, the peer's back link
// cleared and the peer detached from its held object, the endpoint's forward link cleared.
void UnlinkPeers(uint32_t endpoint);
// Under the master lock: the peer's endpoint (none: nothing) unlinked (and this peer's back link
// cleared even when the endpoint's forward link names another peer), then its one-shot callback
// taken and called with (endpoint, argument, value, address of its callback context). An endpoint
// whose callback is 0 is unlinked and its missing callback logged.
void NotifyLinkedEndpoint(uint32_t peer, uint32_t argument, uint32_t value);

}  // namespace tavo::online::remote_calls
