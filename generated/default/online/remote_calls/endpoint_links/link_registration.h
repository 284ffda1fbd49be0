// The endpoint link's registration and its link phase.
//
// StartLinkRegistrationTask is what the link's first call starts on the primary service's reply
// container: it begins the caller, gives it the service's deadline and schedules a
// LinkRegistrationTask. The task, once run, makes the registration (LinkRegistrationRecord:
// the key, the word, one reference for the link), writes it to the link's tracked word and ends
// the caller Succeeded. A caller that is no longer pending when the task runs (the link cancelled
// its first call, or went) gets nothing: the task writes only while the caller is pending, under
// the master lock, and the link cancels that call under the same lock before it gives its
// tracked word up (endpoint_link_operation.h), so a late task never writes into a link that has
// gone.
//
// LinkEndpointPhase is the operation's phase 3: with every input there (the second parameter,
// an address entry, the tracked registration and a peer that is a link endpoint) the peer takes
// the registration's key as its first registration, the step context ends Succeeded and the
// pair is joined (CompleteEndpointLinkCall); phase 4 then finishes the operation with its result.
// Without them the operation ends with 0x80050003.
//
// Addresses are guest addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/remote_calls/endpoint_links/endpoint_link_operation.h"

namespace tavo::online::remote_calls {

// The registration task's class: slot 0 its deleting destructor, slot 3 its step.
inline constexpr vdk::guest::Entry<kEndpointLinkMethods.Address(13), uint32_t(uint32_t)>
    kRunLinkRegistrationTaskEntry;
inline constexpr vdk::guest::Entry<kEndpointLinkMethods.Address(14), uint32_t(uint32_t, uint32_t)>
    kDeleteLinkRegistrationTaskEntry;

// The code a caller ends with when the task cannot be made, scheduled or cannot make the
// registration.
inline constexpr uint32_t kLinkRegistrationNotStarted = 0x8001000D;

// (reply container, caller, word, key, out): false with nothing begun for a caller or out of 0,
// or a caller that cannot be begun (already InProgress). Begun: the deadline of the container's
// owner (the timed service client) copied into the caller when the container names one; then the
// task made and scheduled: true. No task or no live core: the caller ends Failed 0x8001000D and
// the answer is false.
bool StartLinkRegistrationTask(uint32_t container, uint32_t caller, uint32_t word, uint32_t key,
                               uint32_t out);

// The task's construction (TimedOperationInit, its class, the fields) and its step: under the
// master lock, the caller looked up by id; gone: the task finishes, nothing written. Else a new
// registration {key, word, count 1} written to *out when *out is 0 (a link that already has one
// keeps it, and the new one goes again) and the caller ends Succeeded {0x00010001}; no storage:
// the caller ends Failed 0x8001000D. The task finishes in every case.
uint32_t ConstructLinkRegistrationTask(uint32_t task, uint32_t call_id, uint32_t word, uint32_t key,
                                       uint32_t out);
uint32_t RunLinkRegistrationTask(uint32_t task);
uint32_t DeleteLinkRegistrationTask(uint32_t task, uint32_t flags);

// Phase 3 (see above).
void LinkEndpointPhase(uint32_t operation);

}  // namespace tavo::online::remote_calls
