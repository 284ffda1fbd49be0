/*
 * Tries a job's candidate addresses through guest steps, each of which arms the next one or waits
 * to be run again. Planning drops repeated addresses and fixes the time slice; probing then looks
 * for the candidate with the shortest round trip, and the attempt runs on the job's second call
 * context. Success leads to the lookup step, while failure erases the candidate and returns to the
 * try-current step. The steps share the working list, the cursor and the second call through the
 * job record, so their order matters. Two process-wide settings adjust the timing and return to
 * their defaults on a framework reset.
 */
#include "online/connection_manager/endpoint_list_job/candidate_attempts.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <unordered_set>
#include <utility>

#include <vdk/guest/call.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>

#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/endpoint_list_job/endpoint_list_job.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/state.h"
#include "online/shared_objects/network/address_texts.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::connection_manager {
namespace {

using strings::kListElement;
using strings::LinkedList;
using vdk::guest::At;

// The longest address text compared (the parser's own bound on a text).
constexpr uint32_t kLongestAddressText = 65535;

// 0 means no override, so a slice of 0 cannot be forced through this setting.
std::atomic<uint32_t> g_candidate_timeout_override{0};
std::atomic<int32_t> g_probe_wait_ms{kDefaultProbeWaitMs};

void ResetCandidateSettings() {
  g_candidate_timeout_override = 0;
  g_probe_wait_ms = kDefaultProbeWaitMs;
}
// The variable exists only for its initializer, which registers the reset callback during static
// initialization.
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetCandidateSettings);

EndpointListJobRecord& Job(uint32_t job) {
  return At<EndpointListJobRecord>(job);
}

uint32_t WorkingList(uint32_t job) {
  return job + static_cast<uint32_t>(offsetof(EndpointListJobRecord, working));
}

uint32_t SecondCall(uint32_t job) {
  return job + static_cast<uint32_t>(offsetof(EndpointListJobRecord, second_call));
}

}  // namespace

uint32_t CandidateTimeoutOverride() {
  return g_candidate_timeout_override;
}
// Read when a job is replanned; a time slice already stored in a job does not change.
void SetCandidateTimeoutOverride(uint32_t ms) {
  g_candidate_timeout_override = ms;
}
int32_t ProbeWaitMs() {
  return g_probe_wait_ms;
}
void SetProbeWaitMs(int32_t ms) {
  g_probe_wait_ms = ms;
}

// Keeps the first address of each text in its original order, so A, B, A becomes A, B. If the
// temporary list cannot be constructed, the candidates stay as they are and the slice is still
// computed.
void ReplanEndpointListJob(uint32_t job) {
  vdk::guest::Enter(kReplanEndpointListJobEntry);
  const uint32_t candidates = job + static_cast<uint32_t>(offsetof(EndpointListJobRecord, candidates));
  // The texts taken so far are kept on the host, so a long list costs one pass, not one per pair.
  vdk::guest::StackLocal<LinkedList> distinct;
  if (ConstructAddressList(distinct.address())) {
    std::unordered_set<std::string> taken;
    FindInAddressList(candidates, [&](uint32_t address) {
      const uint32_t text = shared_objects::GetEndpointAddressText(address);
      // Addresses without a text all share the empty key, so only the first of them is kept.
      std::string key = text == 0 ? std::string() : vdk::guest::ReadString(text, kLongestAddressText);
      if (taken.insert(std::move(key)).second) AppendAddressCopy(distinct.address(), address);
      return false;
    });
    AssignAddressList(candidates, distinct.address());
    DestroyAddressList(distinct.address());
  }
  const uint32_t override_ms = CandidateTimeoutOverride();
  const uint32_t passes =
      At<LinkedList>(job + static_cast<uint32_t>(offsetof(EndpointListJobRecord, step_queue))).size;
  // The count is taken after the repeats are gone, so they do not enter the division of the
  // remaining time.
  Job(job).time_slice =
      override_ms != 0 ? override_ms
                       : EndpointListSlice(strings::TimeUntilDeadline(Job(job).deadline),
                                           AddressListCount(candidates), passes);
  ArmEndpointListStep(job, kEndpointListJobHostStepEntry.kAddress);
}
VDK_GUEST_FUNCTION(kReplanEndpointListJobEntry, ReplanEndpointListJob);

void ProbeCandidatesStep(uint32_t job) {
  vdk::guest::Enter(kProbeCandidatesStepEntry);
  const uint32_t working = WorkingList(job);
  uint32_t id = 0;
  // Returning true ends the walk, so `id` is the first non-zero peer id in the list, or 0 when no
  // address has one.
  FindInAddressList(working, [&](uint32_t address) {
    id = GetAddressPeerId(address);
    return id != 0;
  });
  // Gives the found id to the addresses lacking one and leaves the others alone: ids 0, 5, 9
  // become 5, 5, 9.
  FindInAddressList(working, [&](uint32_t address) {
    // Parsing comes first because it clears the parameter maps; an id stored in an unparsed record
    // would be lost at the next access.
    EnsureAddressParsed(address);
    if (GetAddressPeerId(address) != 0) return false;
    // 0 removes the parameter (text mark cleared when one went) instead of storing it.
    SetOrRemoveAddressParameter(address, id);
    return false;
  });
  const uint32_t service = CurrentProbeService();
  if (service != 0 &&
      vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(kProbeAddressesEntry.kAddress, service, working)) {
    // The wait is sign-extended before the unsigned addition, so a setting of -100 gives an end
    // 100 before now, and the pick step sees the wait as already over.
    Job(job).probe_wait_end =
        strings::CurrentTime() + static_cast<uint64_t>(static_cast<int64_t>(ProbeWaitMs()));
    ArmEndpointListStep(job, kPickProbedCandidateEntry.kAddress);
    return;
  }
  // Without a service, or when the probe call returns 0, the attempt goes ahead with the cursor
  // unchanged.
  ArmEndpointListStep(job, kAttemptCandidateEntry.kAddress);
}
VDK_GUEST_FUNCTION(kProbeCandidatesStepEntry, ProbeCandidatesStep);

// Takes the best round trip known at this moment, without waiting for slower candidates. With 80,
// no answer and 45, the third is chosen; on a tie the earlier one stays, as the comparison is
// strict.
void PickProbedCandidate(uint32_t job) {
  vdk::guest::Enter(kPickProbedCandidateEntry);
  const uint32_t service = CurrentProbeService();
  uint32_t best = 0xFFFFFFFF;
  uint32_t best_node = 0;
  // Stays true when there is no service or the list is empty, so the step then gives up at once
  // instead of polling.
  bool all_finished = true;
  if (service != 0) {
    vdk::guest::StackLocal<uint8_t> finished;
    FindInAddressList(WorkingList(job), [&](uint32_t address) {
      *finished = 0;
      const uint32_t round_trip = vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t)>(
          kLookupPeerRoundTripEntry.kAddress, service, address, finished.address());
      all_finished = all_finished && *finished != 0;
      if (round_trip != 0xFFFFFFFF && round_trip < best) {
        best = round_trip;
        // The walk hands out the element's address while the cursor holds the node, which begins
        // kListElement bytes earlier.
        best_node = address - kListElement;
      }
      return false;
    });
  }
  if (best_node != 0) {
    Job(job).cursor = best_node;
    ArmEndpointListStep(job, kAttemptCandidateEntry.kAddress);
    return;
  }
  const int64_t now = static_cast<int64_t>(strings::CurrentTime());
  // No candidate has a round trip here. Once the wait is over or every lookup has finished, the
  // working list is emptied, and the cursor is set to the head because the nodes it could refer to
  // are gone.
  if (static_cast<int64_t>(uint64_t{Job(job).probe_wait_end}) < now || all_finished) {
    ClearAddressList(WorkingList(job));
    Job(job).cursor = At<LinkedList>(WorkingList(job)).head;
    ArmEndpointListStep(job, kEndpointListJobTryCurrentEntry.kAddress);
    return;
  }
  // No other step is armed, so this one runs again after the delay.
  core_runtime::AsyncOperationWaitDelay(job, kCandidatePollMs);
}
VDK_GUEST_FUNCTION(kPickProbedCandidateEntry, PickProbedCandidate);

void AttemptCandidate(uint32_t job) {
  vdk::guest::Enter(kAttemptCandidateEntry);
  const uint32_t second = SecondCall(job);
  // The deadline is made anew for each attempt, so every candidate gets the full time slice.
  At<foundation::CallContextRecord>(second).time_stamp =
      strings::MakeDeadlineValue(static_cast<int32_t>(uint32_t{Job(job).time_slice}));
  EndpointListJobRefreshPort(job);
  const uint32_t candidate = EndpointListCurrentCandidate(job);
  if (candidate == 0) {
    // Nothing left to attempt: the pass moves on.
    ArmEndpointListStep(job, kEndpointListJobTryCurrentEntry.kAddress);
    return;
  }
  // The outcome is not returned here; it appears in the second call's state, which
  // CheckCandidateAttempt polls.
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(kStartCandidateAttemptEntry.kAddress,
                                                       second, candidate,
                                                       uint32_t{Job(job).timed.base.owner});
  ArmEndpointListStep(job, kCheckCandidateAttemptEntry.kAddress);
}
VDK_GUEST_FUNCTION(kAttemptCandidateEntry, AttemptCandidate);

void CheckCandidateAttempt(uint32_t job) {
  vdk::guest::Enter(kCheckCandidateAttemptEntry);
  const uint32_t second = SecondCall(job);
  const auto state = static_cast<connections::CallState>(
      uint32_t{At<foundation::CallContextRecord>(second).state});
  if (state == connections::CallState::kInProgress) {
    core_runtime::AsyncOperationWaitDelay(job, kCandidatePollMs);
    return;
  }
  if (state == connections::CallState::kSucceeded) {
    ArmEndpointListStep(job, kEndpointListJobLookupStepEntry.kAddress);
  } else {
    // Any state other than in progress or succeeded counts as failure. Erasing the candidate keeps
    // the next pass from attempting it again, and the cursor then moves to the first one left.
    EraseCurrentCandidate(job);
    EndpointListCursorToFirst(job);
    ArmEndpointListStep(job, kEndpointListJobTryCurrentEntry.kAddress);
  }
  // Reached only once the call has ended; the polling path returns earlier because the running
  // attempt still uses this context. The reset leaves it ready for the next attempt.
  connections::ResetCallContext(second);
}
VDK_GUEST_FUNCTION(kCheckCandidateAttemptEntry, CheckCandidateAttempt);

}  // namespace tavo::online::connection_manager
