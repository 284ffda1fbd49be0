// The endpoint-list job (endpoint_list_job_records.h): a call sent to a list of candidate
// addresses one after the other until one answers or no pass is left. The job is a timed call
// operation of the core's scheduler; each step runs from the job's step record and arms the next
// one (start time = now, step record = {step, 0, tag, 0}). Its class's step slot runs the armed
// step; a step that neither waits nor ends the job leaves it to run again on the next pass.
//
// Steps of other topics that the job arms or calls are entries of this run too, bound by their
// owners: the next queued pass (or the time-out failure), the host's first step, the lookup step,
// the probe service's operations and the service host's members.
#pragma once

#include <cstdint>

#include <vdk/guest/call.h>
#include <vdk/guest/entry.h>

#include "online/connection_manager/endpoint_list_job/endpoint_list_job_records.h"
#include "online/connection_manager/probe_service_methods.h"
#include "online/online_methods.h"

namespace tavo::online::connection_manager {

inline constexpr vdk::own::Block kEndpointListJobMethods = MethodRun(50, MethodGroup::kTasks);

// The job's class and its own steps.
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kEndpointListJobDeleteEntry;
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(1), uint32_t(uint32_t)>
    kEndpointListJobRunEntry;
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(2), void(uint32_t)>
    kEndpointListJobRestartEntry;
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(3), void(uint32_t)>
    kEndpointListJobRestartRetryEntry;
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(4), void(uint32_t)>
    kEndpointListJobTryCurrentEntry;
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(5), void(uint32_t)>
    kEndpointListJobAdvanceEntry;
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(6), void(uint32_t)>
    kEndpointListJobRearmEntry;
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(7), void(uint32_t)>
    kReplanEndpointListJobEntry;
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(8), void(uint32_t)>
    kProbeCandidatesStepEntry;
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(9), void(uint32_t)>
    kPickProbedCandidateEntry;
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(10), void(uint32_t)>
    kAttemptCandidateEntry;
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(11), void(uint32_t)>
    kCheckCandidateAttemptEntry;

// Declared here, bound by their owners.
// The next queued step record, or with none left the step that fails the call (0x80050002).
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(16), void(uint32_t)>
    kArmNextCallStepEntry;
// The job's first step: the host's address list to the platform hooks, then ArmNextCallStep.
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(17), void(uint32_t)>
    kEndpointListJobHostStepEntry;
// The step after a candidate answered.
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(18), void(uint32_t)>
    kEndpointListJobLookupStepEntry;
// The address probe service's peer queries (probed_peers.h), bound here: (service, address, out
// finished byte) -> round trip or 0xFFFFFFFF; (service, address, out address) -> the address as
// its probed peer was last heard. Its ProbeAddresses, the calling thread's service
// (kCurrentProbeServiceEntry) and the records' selection reset are probe_service_methods.h's.
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(20),
                                   uint32_t(uint32_t, uint32_t, uint32_t)>
    kLookupPeerRoundTripEntry;
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(21),
                                   bool(uint32_t, uint32_t, uint32_t)>
    kTranslateThroughProbedPeerEntry;
// The connection manager's known-address test: (manager, address).
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(23), bool(uint32_t, uint32_t)>
    kManagerKnowsAddressEntry;
// The records call job's constructor: (job, call id, probe service, records, time-out ms, first
// delay ms) -> job; and the QoS lookup job's: (job, owner word, call id, endpoint list, time-out
// ms) -> job (probe_call_jobs.h, qos_lookup_job.h; bound in endpoint_records.cpp and
// call_starters.cpp).
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(24),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, int32_t,
                                            uint32_t)>
    kConstructRecordsCallJobEntry;
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(25),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, int32_t)>
    kConstructQosLookupJobEntry;
// The platform hooks object's StartAttempt: (call, address, owner word).
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(26),
                                   void(uint32_t, uint32_t, uint32_t)>
    kStartCandidateAttemptEntry;
// The calling thread's service host's ConnectionManager (0: none).
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(28), uint32_t()>
    kHostConnectionManagerEntry;

// The sizes of the two blocks the starters allocate (category 3): the records call job's and the
// QoS lookup job's records (probe_call_job_records.h, secure_address_records.h).
inline constexpr uint32_t kRecordsCallJobSize = 80;
inline constexpr uint32_t kQosLookupJobSize = 2424;

// The job's class identity.
uint32_t EndpointListJobTable();
// The attempt object (the current target), when one is held, handed to its owner's release
// operation (the owner's slot 2 with owner and object; the owner is the object's second word);
// the field cleared. Also the abandon of a lookup's target.
void ReleaseAttempt(uint32_t job);

// Under the current core's master lock: BeginCall (false when it does not start), then a new job
// scheduled at the back: true, the job stored at `out_job` when it is not 0. When no job can be
// made the begun call ends Failed ({0x80010001}) and the answer is false. `timeout_ms` -1: no
// deadline.
bool StartEndpointListJob(uint32_t starter, uint32_t call, uint32_t request, uint32_t reply,
                          uint32_t candidates, uint32_t extra, int32_t timeout_ms,
                          uint32_t out_job);
// Builds the job (see endpoint_list_job_records.h) and arms its first step; `deadline` is the
// guest address of a 64-bit deadline (0 none). Returns `job`.
uint32_t ConstructEndpointListJob(uint32_t job, uint32_t scheduler_owner, uint32_t starter,
                                  uint32_t call_id, uint32_t request, uint32_t reply,
                                  uint32_t candidates, uint32_t extra, uint32_t deadline);
// The destructor body and the deleting destructor (slot 0).
void DestroyEndpointListJob(uint32_t job);
uint32_t DeleteEndpointListJob(uint32_t job, uint32_t flags);
// The class's step slot: the armed step function with the job.
uint32_t RunEndpointListJob(uint32_t job);

// The time for one attempt: `remaining` (TimeUntilDeadline: 0xFFFFFFFF without a deadline)
// divided by candidates x passes worked in 64 bits; 0 when either count is 0.
uint32_t EndpointListSlice(uint32_t remaining, uint32_t candidates, uint32_t passes);

// Arms `step` (an entry address) on the job: start time now, record {step, 0, tag, 0}.
void ArmEndpointListStep(uint32_t job, uint32_t step);

// The steps.
void EndpointListJobRestart(uint32_t job);
void EndpointListJobRestartRetry(uint32_t job);
void EndpointListJobTryCurrent(uint32_t job);
void EndpointListJobAdvance(uint32_t job);
void EndpointListJobRearm(uint32_t job);
// The current candidate takes the port the probe service last heard its peer on: true when it
// changed.
bool EndpointListJobRefreshPort(uint32_t job);
// The calling thread's address probe service (0: none).
inline uint32_t CurrentProbeService() {
  return vdk::guest::Call<uint32_t()>(kCurrentProbeServiceEntry.kAddress);
}
// The cursor on the working list's first node (its head when the list is empty).
void EndpointListCursorToFirst(uint32_t job);
// The current candidate's address (0 at the end of the working list), and its erasure (the cursor
// moves to the following node).
uint32_t EndpointListCurrentCandidate(uint32_t job);
void EraseCurrentCandidate(uint32_t job);

// The small list operations: every record's selection reset, then the holder's handler's first
// slot with (first, list, third, fourth) (false without a handler).
bool ForwardAddressListToHandler(uint32_t holder, uint32_t first, uint32_t list, uint32_t third,
                                 uint32_t fourth);
// Under the object's lock (its first word, a critical-section holder): the first node of its word
// list (a LinkedList at +4) holding `value` erased: true; false with nothing changed.
bool RemoveFromLockedList(uint32_t object, uint32_t value);
// Under the same lock: the word list cleared.
void ClearListUnderLock(uint32_t object);

}  // namespace tavo::online::connection_manager
