// The endpoint-list job's lookup of a call target for the candidate that answered, the request
// sent to it and the job's success finish (the job: endpoint_list_job.h). The target directory is
// the job's starter; the current target is the job's attempt object.
//
// The objects met here, by class slot (slot 0 is every class's deleting destructor):
// - the target directory (the starter): 1 FindCallTarget(directory, address) -> target or 0;
//   2 TransportValue(directory) -> word; 3 CanRetry(directory) -> non-zero.
// - the call target: its second word is its owner; 1 StartRequest(target, out result, request,
//   reply, transport value, completion routine, job, option); 2 CanRetry(target) -> non-zero;
//   3 Retry(target, out result, completion routine, job, directory's CanRetry, out word, option).
// - the target's owner: 2 abandons the target (owner, target) (the job's attempt release).
// A request or retry that succeeds leaves the job waiting (state 2) with a reference of the
// request's; the completion routine (job, result) stores the result in the job, makes it ready
// and drops that reference.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/connection_manager/endpoint_list_job/endpoint_list_job.h"

namespace tavo::online::connection_manager {

// The step after the lookup's request went out, and the job's success finish (steps of the job's
// run).
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(19), void(uint32_t)>
    kEndpointListJobRequestStepEntry;
inline constexpr vdk::guest::Entry<kEndpointListJobMethods.Address(22), void(uint32_t)>
    kFinishResolveOperationEntry;
// The completion routine requests and retries are given: (job, result).
inline constexpr vdk::guest::Entry<MethodRun(50, MethodGroup::kRemoteCalls).Address(42),
                                   void(uint32_t, uint32_t)>
    kEndpointListRequestDoneEntry;

inline constexpr uint32_t kDirectoryFindTargetSlot = 1;
inline constexpr uint32_t kDirectoryTransportValueSlot = 2;
inline constexpr uint32_t kDirectoryCanRetrySlot = 3;
inline constexpr uint32_t kTargetStartRequestSlot = 1;
inline constexpr uint32_t kTargetCanRetrySlot = 2;
inline constexpr uint32_t kTargetRetrySlot = 3;

// The target of the current candidate asked for and its request started: with none, or a refused
// request (the target abandoned), the candidate is erased and TryCurrent armed; a request under
// way arms the request step and leaves the job waiting for it.
void EndpointListJobLookupStep(uint32_t job);
// A request that succeeded arms the finish; otherwise the target is retried when both it and the
// directory allow it, and the job moves on (Rearm).
void EndpointListJobRequestStep(uint32_t job);
// The job's success: the candidate's registration given to the reply object, the reply handed to
// the location the request option names, the call Succeeded {0x00010001}, the job finished.
void FinishResolveOperation(uint32_t job);
// The completion routine: result stored, the job ready, the request's reference dropped.
void EndpointListRequestDone(uint32_t job, uint32_t result);

}  // namespace tavo::online::connection_manager
