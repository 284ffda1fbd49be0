// The endpoint-list job's lookup of a call target, its request and the job's success finish.
#include "online/connection_manager/endpoint_list_job/endpoint_list_lookup.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_list_job/endpoint_list_job_records.h"
#include "online/connections/calls/call_completion.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/core_runtime/async/async_records.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

constexpr uint32_t kResultOffset = offsetof(EndpointListJobRecord, result);
// A reply object holds its registration words behind its embedded address record.
constexpr uint32_t kReplyHolderBytes = foundation::kHolderRegistrationBOffset + 4;

EndpointListJobRecord& Job(uint32_t job) {
  return At<EndpointListJobRecord>(job);
}

// Whether `object` has a function in `slot` of its class (object and class in guest memory).
bool HasSlot(uint32_t object, uint32_t slot) {
  if (object == 0 || !vdk::guest::Holds<vdk::be_u32>(object)) return false;
  const uint32_t table = At<vdk::be_u32>(object);
  if (table == 0 || !vdk::guest::Holds<vdk::be_u32>(table + 4 * slot)) return false;
  return At<vdk::be_u32>(table + 4 * slot) != 0;
}

bool AsksTrue(uint32_t object, uint32_t slot) {
  return HasSlot(object, slot) && vdk::guest::CallMethod<uint32_t(uint32_t)>(slot, object) != 0;
}

// The directory's transport value when the job's flag asks for it, else 0.
uint32_t TransportValue(uint32_t job, uint32_t directory) {
  if ((uint32_t{Job(job).word_a} & 0xFF) == 0 || !HasSlot(directory, kDirectoryTransportValueSlot))
    return 0;
  return vdk::guest::CallMethod<uint32_t(uint32_t)>(kDirectoryTransportValueSlot, directory);
}

bool Failed(uint32_t code) {
  return (code & 0x80000000u) != 0;
}

// The candidate is dropped and the pass goes on with the next one.
void SkipCandidate(uint32_t job) {
  EraseCurrentCandidate(job);
  ArmEndpointListStep(job, kEndpointListJobTryCurrentEntry.kAddress);
}

// A reference of the pending request's on the job, which then waits for the completion.
void AwaitCompletion(uint32_t job) {
  foundation::RefCountedAddRefCall(job);
  core_runtime::AsyncOperationWaitCompletion(job);
}

}  // namespace

void EndpointListJobLookupStep(uint32_t job) {
  vdk::guest::Enter(kEndpointListJobLookupStepEntry);
  const uint32_t directory = Job(job).starter;
  const uint32_t candidate = EndpointListCurrentCandidate(job);
  uint32_t target = 0;
  if (candidate != 0 && HasSlot(directory, kDirectoryFindTargetSlot)) {
    target = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(kDirectoryFindTargetSlot,
                                                                  directory, candidate);
  }
  if (target == 0 || !HasSlot(target, kTargetStartRequestSlot)) {
    SkipCandidate(job);
    return;
  }
  ReleaseAttempt(job);
  Job(job).attempt = target;
  // The pending request's reference is taken before the request starts: a target may complete
  // it within the call, and its completion releases that reference and makes the job ready.
  foundation::RefCountedAddRefCall(job);
  vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                              uint32_t)>(
      kTargetStartRequestSlot, target, job + kResultOffset, uint32_t{Job(job).request},
      uint32_t{Job(job).reply}, TransportValue(job, directory),
      kEndpointListRequestDoneEntry.kAddress, job, uint32_t{Job(job).extra});
  if (Failed(Job(job).result.code)) {
    foundation::RefCountedReleaseCall(job);
    ReleaseAttempt(job);
    SkipCandidate(job);
    return;
  }
  ArmEndpointListStep(job, kEndpointListJobRequestStepEntry.kAddress);
  // A request completed within the call left the job ready: it does not wait again.
  if (uint32_t{At<core_runtime::AsyncOperationRecord>(job).state} !=
      static_cast<uint32_t>(core_runtime::AsyncState::kReady)) {
    core_runtime::AsyncOperationWaitCompletion(job);
  }
}
VDK_GUEST_FUNCTION(kEndpointListJobLookupStepEntry, EndpointListJobLookupStep);

void EndpointListJobRequestStep(uint32_t job) {
  vdk::guest::Enter(kEndpointListJobRequestStepEntry);
  if (!Failed(Job(job).result.code)) {
    ArmEndpointListStep(job, kFinishResolveOperationEntry.kAddress);
    return;
  }
  const uint32_t target = Job(job).attempt;
  if (AsksTrue(target, kTargetCanRetrySlot) && HasSlot(target, kTargetRetrySlot)) {
    const uint32_t directory_retries = AsksTrue(Job(job).starter, kDirectoryCanRetrySlot) ? 1 : 0;
    vdk::guest::StackLocal<foundation::FrameworkResult> result;
    vdk::guest::StackLocal<vdk::be_u32> out_word;
    *out_word = 0;
    vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                uint32_t)>(
        kTargetRetrySlot, target, result.address(), kEndpointListRequestDoneEntry.kAddress, job,
        directory_retries, out_word.address(), uint32_t{Job(job).extra});
    ArmEndpointListStep(job, kEndpointListJobRearmEntry.kAddress);
    if (!Failed(result->code) && *out_word == 0) AwaitCompletion(job);
    return;
  }
  ArmEndpointListStep(job, kEndpointListJobRearmEntry.kAddress);
}
VDK_GUEST_FUNCTION(kEndpointListJobRequestStepEntry, EndpointListJobRequestStep);

void FinishResolveOperation(uint32_t job) {
  vdk::guest::Enter(kFinishResolveOperationEntry);
  const uint32_t reply = Job(job).reply;
  if (const uint32_t candidate = EndpointListCurrentCandidate(job); candidate != 0 && reply != 0) {
    if (const uint32_t registration = GetAddressRegistration(candidate);
        registration != 0 && vdk::guest::HoldsBytes(reply, kReplyHolderBytes)) {
      foundation::ReplaceRegistrationA(reply, registration);
    }
  }
  // The reply's reference passes to the location the request option names; without one the job
  // keeps it (its destructor releases it).
  if (const uint32_t location = Job(job).extra;
      location != 0 && vdk::guest::Holds<vdk::be_u32>(location)) {
    At<vdk::be_u32>(location) = reply;
    Job(job).reply = 0;
  }
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), foundation::kResultSuccess);
  connections::SetPendingCallState(Job(job).call_id,
                                   static_cast<uint32_t>(connections::CallState::kSucceeded),
                                   result.address());
  core_runtime::AsyncOperationFinish(job);
}
VDK_GUEST_FUNCTION(kFinishResolveOperationEntry, FinishResolveOperation);

void EndpointListRequestDone(uint32_t job, uint32_t result) {
  vdk::guest::Enter(kEndpointListRequestDoneEntry);
  core_runtime::AsyncOperationCompleteWithResult(job, kResultOffset, result);
}
VDK_GUEST_FUNCTION(kEndpointListRequestDoneEntry, EndpointListRequestDone);

}  // namespace tavo::online::connection_manager
