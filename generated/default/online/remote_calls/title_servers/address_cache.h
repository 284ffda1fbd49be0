// The framework's address cache and the title-server connect operation (title_server_records.h).
//
// A caller asks the cache for the secure address of a title service (a key and a name) with
// RequestResolvedAddress: a resolved record whose secure connection is still up answers at once;
// a lookup already under way for the same key and name takes the caller as one more waiter;
// otherwise a pending lookup is made and a TitleServerConnectOperation scheduled. That operation
// enumerates the title servers the console offers for the name (up to 10), picks one (at random
// when several), translates its address for the key, connects securely and polls the connection;
// its end (FinishAddressResolution) records the outcome in the cache, which ends every waiter of
// the matching lookup: Succeeded with the record in its counted-reference word, or Failed with the
// failure and an empty word.
//
// Locks: the cache's own lock is taken after the master lock: every step the scheduler runs holds
// the master lock, and the connect operation's end records into the cache from its step, so the
// cache's operations take the master lock first and their own inside it. The resolved-record list holds one reference on each record
// it lists: a record stays cached after its users let go, and leaves the list when a lookup finds
// it stale or the cache is taken down.
//
// The operation's steps, each (operation), armed in its step record {step, 0, descriptor, 0}:
//   StartServerEnumerationStep  the enumerator for the name (10 records), the overlapped block,
//                               the enumeration started: pending (997) arms the wait, anything
//                               else ends with 0x8001000C.
//   WaitServerEnumeration       the overlapped result without waiting: done arms the connect,
//                               996 (running) polls again after 100 ms, else 0x80030074.
//   ConnectToTitleServer        no server: 0x80030077; the server's address translated for the
//                               key and connected, else 0x80030077.
//   PollTitleServerConnect      pending polls after 100 ms; connected: success; else 0x80030077.
//
// Addresses are guest addresses; names are FrameworkString words.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::remote_calls {

inline constexpr vdk::own::Block kTitleServerMethods = MethodRun(54, MethodGroup::kHttp);
// Entries 48 to 63 of the run are the tests' doubles.
inline constexpr uint32_t kFirstTitleServerTestEntry = 48;

// The resolved record's class: slot 0 its deleting destructor, slot 1 its self-destruction.
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kDeleteResolvedAddressRecordEntry;
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(1), void(uint32_t)>
    kDestroyUnusedAddressRecordEntry;
// The connect operation's class: slot 0 its deleting destructor, slot 3 the step that runs the
// armed step.
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(2), uint32_t(uint32_t, uint32_t)>
    kDeleteTitleServerConnectOperationEntry;
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(3), uint32_t(uint32_t)>
    kRunTitleServerConnectStepEntry;
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(4), void(uint32_t)>
    kStartServerEnumerationStepEntry;
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(5), void(uint32_t)>
    kWaitServerEnumerationEntry;
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(6), void(uint32_t)>
    kConnectToTitleServerEntry;
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(7), void(uint32_t)>
    kPollTitleServerConnectEntry;
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(8), void(uint32_t)>
    kRequestTitleServerAddressStepEntry;

// The platform services the steps call, each at an entry of its own whose function calls the
// runtime (the console library's enumerator creation, XamEnumerate, XGetOverlappedResult without
// waiting, the withdrawal of a request queued on an overlapped block, CloseHandle, and the secure
// network layer's NetDll_XNetServerToInAddr, NetDll_XNetConnect, NetDll_XNetGetConnectStatus and
// NetDll_XNetUnregisterInAddr); tests register doubles at them.
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(16),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kCreateTitleServerEnumeratorEntry;  // (filter chars, item count, size word, handle word)
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(17),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kEnumerateTitleServersEntry;  // (handle, buffer, buffer size, overlapped)
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(18), uint32_t(uint32_t, uint32_t)>
    kTitleServerOverlappedResultEntry;  // (overlapped, count word)
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(19), void(uint32_t)>
    kWithdrawTitleServerRequestEntry;  // (overlapped)
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(20), uint32_t(uint32_t)>
    kCloseTitleServerEnumeratorEntry;  // (handle)
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(21),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kTitleServerToSecureAddressEntry;  // (caller, server address, key, out word)
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(22), uint32_t(uint32_t, uint32_t)>
    kSecureConnectEntry;  // (caller, secure address)
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(23), uint32_t(uint32_t, uint32_t)>
    kSecureConnectStatusEntry;  // (caller, secure address)
inline constexpr vdk::guest::Entry<kTitleServerMethods.Address(24), uint32_t(uint32_t, uint32_t)>
    kUnregisterSecureAddressEntry;  // (caller, secure address)

// The step descriptors of the connect operation's steps.
inline constexpr uint32_t kStartServerEnumerationDescriptor = 0x53540601;
inline constexpr uint32_t kWaitServerEnumerationDescriptor = 0x53540602;
inline constexpr uint32_t kConnectToTitleServerDescriptor = 0x53540603;
inline constexpr uint32_t kPollTitleServerConnectDescriptor = 0x53540604;

// Outcomes of a resolution.
inline constexpr uint32_t kEnumerationNotStartedCode = 0x8001000C;
inline constexpr uint32_t kEnumerationFailedCode = 0x80030074;
inline constexpr uint32_t kNoUsableTitleServerCode = 0x80030077;
// How long the waiting steps wait before they look again.
inline constexpr uint32_t kTitleServerPollMs = 100;
// The caller word the platform's secure network calls are made with (the title).
inline constexpr uint32_t kTitleNetworkCaller = 1;

// The service key and the built-in name RequestTitleServerAddressStep asks the cache for (our own
// name of the title's service).
inline constexpr uint32_t kTitleServiceKey = 0x555307EF;
inline constexpr const char* kTitleServiceName = "brisko-hd-title";

// The framework's address cache of the current framework generation, made on first use (0 when
// no guest memory could be had).
uint32_t GlobalAddressCache();
// Takes the current generation's cache down (an exit step): every connect operation still alive
// stopped (finished, a secure address it holds given back; its end records nothing and makes no
// cache), every pending lookup's waiters ended Failed with the default failure and an empty word
// and the lookup freed, every resolved record unlinked; a record nobody holds is freed. The next
// GlobalAddressCache makes a new one.
void DestroyGlobalAddressCache();
// Counts of the cache's lists (tests and diagnostics).
uint32_t ResolvedAddressRecordCount(uint32_t cache);
uint32_t PendingAddressLookupCount(uint32_t cache);

// Under the master lock and the cache's lock: the caller's context begun (its answer not
// consulted: the caller's current call id is used), then
//  - a record for key and name: `slot` (a counted-reference word) refers to it; a record whose
//    secure connection is up ends the caller Succeeded {0x00010001}; one that is not is dropped
//    from the cache and the lookup goes on below;
//  - a pending lookup for key and name: the caller's id and slot added to it;
//  - otherwise a new pending lookup with the caller and a new connect operation scheduled.
// Without storage for the lookup or the operation the caller ends Failed with 0x8001000D and no
// lookup is left waiting. A caller or slot of 0, or no cache, does nothing.
void RequestResolvedAddress(uint32_t cache, uint32_t caller, uint32_t key, uint32_t name,
                            uint32_t slot);
// Under the master lock and the cache's lock: a success adds a new record {*address, name, key}
// to the resolved records; the first pending lookup for key and name is taken out, then ends its
// waiters (CompleteRecordedCalls: the record, or 0 for a failure) and is freed.
void RecordAddressResolution(uint32_t cache, uint32_t result, uint32_t address, uint32_t key,
                             uint32_t name);

// The record's class, count 0, the address at `address`, a copy of the name, the key. Returns
// the record.
uint32_t ConstructResolvedAddressRecord(uint32_t record, uint32_t address, uint32_t name,
                                        uint32_t key);
// Its class; the name destroyed; with bit 0 of flags its storage goes back. Returns the record.
// (The cache's list holds a reference on every record it lists, so a record destroyed is listed
// nowhere and the cache is not touched.)
uint32_t DeleteResolvedAddressRecord(uint32_t record, uint32_t flags);

uint32_t TitleServerConnectOperationTable();
// The timed operation (owner 0), its class, the key, a copy of the name, no handle
// (0xFFFFFFFF), no servers, secure address 0, no overlapped block; the enumeration's start armed.
// Returns the operation.
uint32_t ConstructTitleServerConnectOperation(uint32_t operation, uint32_t key, uint32_t name);
// Slot 0: the enumerator handle closed, the overlapped block and the filter freed; with bit 0 of
// flags the operation's storage goes back. Returns the operation.
uint32_t DeleteTitleServerConnectOperation(uint32_t operation, uint32_t flags);

// The steps (see above). StartServerEnumerationStep is also the enumeration task's
// StartEnumerationStep.
void StartServerEnumerationStep(uint32_t operation);
void WaitServerEnumeration(uint32_t operation);
void ConnectToTitleServer(uint32_t operation);
void PollTitleServerConnect(uint32_t operation);
// The connect operation's end with the FrameworkResult at `result`: a failure unregisters a secure
// address it holds (and clears it); the outcome recorded in the global cache for its key and
// filter; the operation finished. An operation the exit step stopped gives back its secure
// address whatever the result and records nothing.
void FinishAddressResolution(uint32_t operation, uint32_t result);

// The step of an operation that may need the title service's address
// (TitleServerAddressOperationRecord): not wanted arms its step without an address; a record
// already held arms its step with the address; otherwise the cache is asked for the built-in
// service with the lookup context and the record word, and the step after the lookup is armed.
void RequestTitleServerAddressStep(uint32_t operation);

}  // namespace tavo::online::remote_calls
