/*
 * Runs one call through a list of candidate addresses as a chain of short scheduler steps. The
 * starter builds the job under the master lock, queues one restart step per enabled pass and
 * schedules it; the run slot then calls whichever step is armed, and that step arms its successor.
 * A restart refills the working list from the untouched candidates, the try step picks between
 * probing and a direct attempt, and the advance and rearm steps drop the current candidate or keep
 * it with a new port. Steps share the job record, above all the cursor, which must always point
 * into the working list or at its head.
 */
#include "online/connection_manager/endpoint_list_job/endpoint_list_job.h"

#include <cstddef>

#include <vdk/guest/call.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_lists.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/calls/call_starters.h"
#include "online/connection_manager/address_lists/connection_manager_address_records.h"
#include "online/connection_manager/probe_service/address_selection.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/probe_service/probed_peers.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/machines/lifecycle.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/singleton_access.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/jobs/timed_operations.h"

namespace tavo::online::connection_manager {
namespace {

using strings::kListElement;
using strings::LinkedList;
using vdk::guest::At;

constexpr auto kJobSlots = core_runtime::AsyncOperationSlots(kEndpointListJobRunEntry.kAddress,
                                                             kEndpointListJobDeleteEntry.kAddress);
constinit const foundation::FrameworkClass kEndpointListJobClass{"EndpointListJob", kJobSlots};

// The result the job holds while it is being built, and once built.
constexpr uint32_t kConstructionFailureLine = 20;
constexpr uint32_t kConstructedLine = 27;

// The release operation of an attempt object's owner.
inline constexpr vdk::guest::Method<2, void(uint32_t, uint32_t)> kReleaseAttempt;

EndpointListJobRecord& Job(uint32_t job) {
  return At<EndpointListJobRecord>(job);
}

// Gives a guest address, not a host pointer, because the list, result and call context helpers
// take 32-bit guest addresses.
uint32_t Field(uint32_t job, size_t offset) {
  return job + static_cast<uint32_t>(offset);
}

uint32_t WorkingList(uint32_t job) {
  return Field(job, offsetof(EndpointListJobRecord, working));
}
uint32_t Candidates(uint32_t job) {
  return Field(job, offsetof(EndpointListJobRecord, candidates));
}

// The record {step, 0, tag, 0}; a step's tag is its entry's number in the run.
void FillStepRecord(CallStepRecord& record, uint32_t step) {
  record.function = step;
  record.zero = 0;
  // The division turns an entry address back into its index, which holds while the run's entries
  // are evenly spaced: the entry declared with Address(4) gets tag 4, the one with Address(16)
  // gets tag 16.
  record.tag = (step - kEndpointListJobMethods.Address(0)) /
               (kEndpointListJobMethods.Address(1) - kEndpointListJobMethods.Address(0));
  record.word = 0;
}

// A step record {step, 0, tag, 0} queued at the end of the job's step queue.
void QueuePass(uint32_t job, uint32_t step) {
  vdk::guest::StackLocal<CallStepRecord> record;
  FillStepRecord(*record, step);
  const uint32_t queue = Field(job, offsetof(EndpointListJobRecord, step_queue));
  // The list is circular and its head node marks the end, so inserting at the head places the
  // record behind those already queued. Passes therefore run in the order they were queued.
  collections::ContainerListInsert(queue, At<LinkedList>(queue).head, record.address(),
                                   sizeof(CallStepRecord));
}

// The working list becomes a copy of the candidates and the cursor its first node.
void RestartWorkingList(uint32_t job, uint8_t second_pass) {
  // Erasures during a pass shorten the working list alone, so copying the candidates again gives
  // each pass the full set. The cursor has to be reset after the assignment, since it may still
  // refer to a node of the earlier contents.
  AssignAddressList(WorkingList(job), Candidates(job));
  EndpointListCursorToFirst(job);
  Job(job).second_pass = second_pass;
}

// The lock word at the front of a locked list (0 when it has none).
uint32_t LockOf(uint32_t object) {
  // The first word decides whether there is a lock, but the result is the object's own address,
  // because the lock starts there.
  return At<vdk::be_u32>(object) == 0 ? 0 : object;
}

}  // namespace

// The probe service's peer queries, at the entries the job's steps call.
VDK_GUEST_FUNCTION(kLookupPeerRoundTripEntry, LookupPeerRoundTrip);
VDK_GUEST_FUNCTION(kTranslateThroughProbedPeerEntry, TranslateThroughProbedPeer);

uint32_t EndpointListJobTable() {
  return kEndpointListJobClass.Table();
}

void ReleaseAttempt(uint32_t job) {
  const uint32_t attempt = Job(job).attempt;
  if (attempt == 0) return;
  // The field is cleared before the owner is called, so a second release, for instance from the
  // destructor after a rearm, finds 0 and does nothing.
  Job(job).attempt = 0;
  // Both words must be readable before the second one is taken as the owner.
  if (!vdk::guest::Holds<vdk::be_u32[2]>(attempt)) return;
  const uint32_t owner = At<vdk::be_u32[2]>(attempt)[1];
  if (owner != 0) kReleaseAttempt(owner, attempt);
}

// Shares the remaining time evenly over every attempt still possible. With 30000 ms left, 3
// candidates and 2 passes the slice is 30000 / 6 = 5000 ms. Without a deadline the same counts
// give 4294967295 / 6 = 715827882 ms, so no special case is needed.
uint32_t EndpointListSlice(uint32_t remaining, uint32_t candidates, uint32_t passes) {
  // The product of two 32-bit counts can wrap to 0 in 32 bits; in 64 bits it cannot.
  const uint64_t divisor = uint64_t{candidates} * passes;
  if (divisor == 0) return 0;
  // The quotient is never larger than `remaining`, so narrowing it back to 32 bits loses nothing.
  return static_cast<uint32_t>(remaining / divisor);
}

// Each step calls this to choose its successor. It replaces the step to run and does not touch the
// queue of passes, so an armed step comes before any pass still queued.
void ArmEndpointListStep(uint32_t job, uint32_t step) {
  vdk::guest::StackLocal<CallStepRecord> record;
  FillStepRecord(*record, step);
  strings::TimedOperationArm(job, record.address());
}

bool StartEndpointListJob(uint32_t starter, uint32_t call, uint32_t request, uint32_t reply,
                          uint32_t candidates, uint32_t extra, int32_t timeout_ms,
                          uint32_t out_job) {
  vdk::guest::Enter<"StartEndpointListJob">();
  // Held until return, so beginning the call, building the job and scheduling it happen as one
  // unit under the master lock.
  const connections::MasterLockScope lock;
  if (!connections::BeginCall(call)) return false;
  const uint32_t job =
      AllocateCallJob(call, lock.core(), sizeof(EndpointListJobRecord), "endpoint-list job");
  if (job == 0) return false;
  // The lock may carry no core; the scheduler still needs one, so the framework's core is fetched
  // instead.
  const uint32_t core = lock.core() != 0 ? lock.core() : remote_calls::GetFrameworkCore();
  // The constructor reads the deadline through a guest address, hence a guest stack slot rather
  // than a plain local.
  vdk::guest::StackLocal<vdk::be_u64> deadline;
  *deadline = strings::MakeDeadlineValue(timeout_ms);
  // An unreadable starter is tolerated: the job then gets scheduler owner 0.
  const uint32_t owner = vdk::guest::Holds<EndpointListStarterRecord>(starter)
                             ? uint32_t{At<EndpointListStarterRecord>(starter).scheduler_owner}
                             : 0;
  ConstructEndpointListJob(job, owner, starter, At<foundation::CallContextRecord>(call).call_id,
                           request, reply, candidates, extra, deadline.address());
  // Scheduling comes after construction because the constructor is what arms the first step.
  shared_objects::ScheduleJob(core, job, false);
  if (out_job != 0) At<vdk::be_u32>(out_job) = job;
  return true;
}

uint32_t ConstructEndpointListJob(uint32_t job, uint32_t scheduler_owner, uint32_t starter,
                                  uint32_t call_id, uint32_t request, uint32_t reply,
                                  uint32_t candidates, uint32_t extra, uint32_t deadline) {
  vdk::guest::Enter<"ConstructEndpointListJob">();
  core_runtime::TimedOperationInit(job, scheduler_owner);
  EndpointListJobRecord& record = Job(job);
  // Set after the base initialisation, so that the job ends up with its own run and delete slots.
  record.timed.base.table = EndpointListJobTable();
  record.step_data = kEndpointListStepData;
  record.link = 0;
  record.acquired = 0;
  // Without a readable starter there is no lifecycle use to open and no pass is queued, which also
  // makes the time slice 0.
  const bool has_starter = vdk::guest::Holds<EndpointListStarterRecord>(starter);
  if (has_starter) {
    const uint32_t link = starter + offsetof(EndpointListStarterRecord, lifecycle);
    record.link = link;
    // A member without a class has no use to open.
    record.acquired = At<vdk::be_u32>(link) != 0 && foundation::LifecycleBeginUse(link, 0) ? 1 : 0;
  }
  record.word_a = 0;
  // The result reads as a failure until the fields, lists and queued passes are in place; the
  // success near the end replaces it.
  foundation::StoreResult(Field(job, offsetof(EndpointListJobRecord, result)),
                          foundation::kResultFailure, kConstructionFailureLine);
  record.starter = starter;
  record.deadline = deadline == 0 ? 0 : uint64_t{At<vdk::be_u64>(deadline)};
  record.time_slice = 0;
  record.probe_wait_end = 0;
  collections::ContainerListInit(Field(job, offsetof(EndpointListJobRecord, step_queue)));
  record.attempt = 0;
  connections::ConstructCallContext(Field(job, offsetof(EndpointListJobRecord, first_call)));
  connections::ConstructCallContext(Field(job, offsetof(EndpointListJobRecord, second_call)));
  record.call_id = call_id;
  record.request = request;
  // The references taken on the request and the reply are given back by the destructor; either may
  // be 0.
  if (request != 0) foundation::RefCountedAddRefCall(request);
  record.reply = reply;
  if (reply != 0) foundation::RefCountedAddRefCall(reply);
  record.extra = extra;
  record.second_pass = 0;
  CopyConstructAddressList(Candidates(job), candidates);
  ConstructAddressList(WorkingList(job));
  // The working list is still empty, so the cursor stands on its head, meaning no current
  // candidate, until a restart step fills the list.
  record.cursor = At<LinkedList>(WorkingList(job)).head;
  record.timeout_switch = 0;
  record.word_c = 0;
  if (has_starter) {
    const EndpointListStarterRecord& options = At<EndpointListStarterRecord>(starter);
    // The order matters: the normal pass is queued first, so the direct pass runs after it when
    // both options are set.
    if (options.normal_pass != 0) QueuePass(job, kEndpointListJobRestartEntry.kAddress);
    if (options.direct_pass != 0) QueuePass(job, kEndpointListJobRestartRetryEntry.kAddress);
  }
  foundation::StoreResult(Field(job, offsetof(EndpointListJobRecord, result)),
                          foundation::kResultSuccess, kConstructedLine);
  ArmEndpointListStep(job, kEndpointListJobHostStepEntry.kAddress);
  // Computed last because it needs the copied candidates and the number of queued passes. With 3
  // candidates, both passes queued and 12000 ms left, each attempt gets 2000 ms.
  record.time_slice = EndpointListSlice(strings::TimeUntilDeadline(record.deadline),
                                        AddressListCount(Candidates(job)),
                                        At<LinkedList>(Field(job, offsetof(EndpointListJobRecord,
                                                                           step_queue)))
                                            .size);
  return job;
}

void DestroyEndpointListJob(uint32_t job) {
  vdk::guest::Enter<"DestroyEndpointListJob">();
  EndpointListJobRecord& record = Job(job);
  record.timed.base.table = EndpointListJobTable();
  // An attempt still held goes back to its owner before the job's own parts are taken down.
  ReleaseAttempt(job);
  DestroyAddressList(WorkingList(job));
  DestroyAddressList(Candidates(job));
  for (const uint32_t object : {uint32_t{record.request}, uint32_t{record.reply}}) {
    if (object != 0) foundation::RefCountedReleaseCall(object);
  }
  record.request = 0;
  record.reply = 0;
  connections::DestroyCallContext(Field(job, offsetof(EndpointListJobRecord, second_call)));
  connections::DestroyCallContext(Field(job, offsetof(EndpointListJobRecord, first_call)));
  collections::ContainerListDestroy(Field(job, offsetof(EndpointListJobRecord, step_queue)));
  // Closes the lifecycle use only if the constructor managed to open one, keeping begin and end
  // balanced.
  if (record.acquired != 0 && record.link != 0) foundation::LifecycleEndUse(record.link);
  record.acquired = 0;
  // The base part goes last, once the members placed behind it are finished with.
  foundation::RefCountedDestroy(job);
}

// Bit 0 of `flags` asks for the memory to be released too; with it clear the job is destroyed in
// place. After a release the returned value is just an address and must not be read through.
uint32_t DeleteEndpointListJob(uint32_t job, uint32_t flags) {
  vdk::guest::Enter(kEndpointListJobDeleteEntry);
  DestroyEndpointListJob(job);
  if ((flags & 1) != 0) core_runtime::FrameworkRelease(job, core_runtime::AllocationCategory::kObject);
  return job;
}
VDK_GUEST_FUNCTION(kEndpointListJobDeleteEntry, DeleteEndpointListJob);

uint32_t RunEndpointListJob(uint32_t job) {
  vdk::guest::Enter(kEndpointListJobRunEntry);
  // The first word of the armed record is the step function; 0 means nothing is left to run, and
  // the job is finished.
  const uint32_t step = Job(job).timed.callback_record[0];
  if (step == 0) {
    core_runtime::AsyncOperationFinish(job);
    return 0;
  }
  // The job's state is read after the step returns, so a step must not release the job's memory
  // itself.
  vdk::guest::Call<void(uint32_t)>(step, job);
  // A step that neither waits nor ends the job has armed the next one: it runs on the next pass.
  if (Job(job).timed.base.state == static_cast<uint32_t>(core_runtime::AsyncState::kRunning))
    core_runtime::AsyncOperationYield(job);
  return 0;
}
VDK_GUEST_FUNCTION(kEndpointListJobRunEntry, RunEndpointListJob);

void EndpointListCursorToFirst(uint32_t job) {
  const uint32_t head = At<LinkedList>(WorkingList(job)).head;
  // In an empty list the head's next node is the head itself, so the cursor then reads as the end.
  Job(job).cursor = head == 0 ? 0 : uint32_t{At<strings::ListNode>(head).next};
}

uint32_t EndpointListCurrentCandidate(uint32_t job) {
  const uint32_t cursor = Job(job).cursor;
  // A cursor of 0 or on the head has no element behind it; otherwise the address lies just past
  // the node's links.
  if (cursor == 0 || cursor == At<LinkedList>(WorkingList(job)).head) return 0;
  return cursor + kListElement;
}

void EraseCurrentCandidate(uint32_t job) {
  const uint32_t address = EndpointListCurrentCandidate(job);
  if (address == 0) return;
  // The address is stored inside the node, so it has to be destroyed before the erase takes the
  // node away. The erase then supplies the cursor's next position.
  DestroyEndpointAddress(address);
  Job(job).cursor = collections::ContainerListErase(WorkingList(job), Job(job).cursor);
}

void EndpointListJobRestart(uint32_t job) {
  vdk::guest::Enter(kEndpointListJobRestartEntry);
  RestartWorkingList(job, 0);
  // With no candidates the pass is over at once, and the next queued pass is armed directly.
  ArmEndpointListStep(job, AddressListCount(WorkingList(job)) == 0
                               ? kArmNextCallStepEntry.kAddress
                               : kEndpointListJobTryCurrentEntry.kAddress);
}
VDK_GUEST_FUNCTION(kEndpointListJobRestartEntry, EndpointListJobRestart);

void EndpointListJobRestartRetry(uint32_t job) {
  vdk::guest::Enter(kEndpointListJobRestartRetryEntry);
  // The flag 1 makes the try step skip the known-address test and the probes for this whole pass.
  // An empty list needs no check here, as the try step finds no candidate and moves on to the next
  // pass.
  RestartWorkingList(job, 1);
  ArmEndpointListStep(job, kEndpointListJobTryCurrentEntry.kAddress);
}
VDK_GUEST_FUNCTION(kEndpointListJobRestartRetryEntry, EndpointListJobRestartRetry);

// Chooses the route for the current candidate. Probing is taken when this is not the second pass,
// the connection manager does not know the address, a probe service exists and the address kind is
// not 2; in every other case the attempt is armed directly.
void EndpointListJobTryCurrent(uint32_t job) {
  vdk::guest::Enter(kEndpointListJobTryCurrentEntry);
  const uint32_t candidate = EndpointListCurrentCandidate(job);
  if (candidate == 0) {
    ArmEndpointListStep(job, kArmNextCallStepEntry.kAddress);
    return;
  }
  bool known = Job(job).second_pass != 0;
  if (!known) {
    const uint32_t manager = vdk::guest::Call<uint32_t()>(kHostConnectionManagerEntry.kAddress);
    // Without a connection manager the address counts as unknown and may still be probed.
    known = manager != 0 &&
            vdk::guest::Call<bool(uint32_t, uint32_t)>(kManagerKnowsAddressEntry.kAddress, manager,
                                                       candidate);
  }
  if (known) {
    ArmEndpointListStep(job, kAttemptCandidateEntry.kAddress);
    return;
  }
  const uint32_t service = CurrentProbeService();
  if (service != 0 && GetAddressSchemeKind(candidate) != 2) {
    ArmEndpointListStep(job, kProbeCandidatesStepEntry.kAddress);
    return;
  }
  ArmEndpointListStep(job, kAttemptCandidateEntry.kAddress);
}
VDK_GUEST_FUNCTION(kEndpointListJobTryCurrentEntry, EndpointListJobTryCurrent);

void EndpointListJobAdvance(uint32_t job) {
  vdk::guest::Enter(kEndpointListJobAdvanceEntry);
  // A changed port keeps the candidate in place for another try; an unchanged one erases it. If a
  // candidate has port 1000 and its peer was heard on 1005, it is retried on 1005, and if that is
  // still the port next time, it is erased.
  if (!EndpointListJobRefreshPort(job)) EraseCurrentCandidate(job);
  ArmEndpointListStep(job, kEndpointListJobTryCurrentEntry.kAddress);
}
VDK_GUEST_FUNCTION(kEndpointListJobAdvanceEntry, EndpointListJobAdvance);

void EndpointListJobRearm(uint32_t job) {
  vdk::guest::Enter(kEndpointListJobRearmEntry);
  ReleaseAttempt(job);
  // A port can be refreshed only through the probe service. Without one the candidate is erased
  // here, which is what the advance step would do as well.
  if (CurrentProbeService() != 0) {
    ArmEndpointListStep(job, kEndpointListJobAdvanceEntry.kAddress);
    return;
  }
  EraseCurrentCandidate(job);
  ArmEndpointListStep(job, kEndpointListJobTryCurrentEntry.kAddress);
}
VDK_GUEST_FUNCTION(kEndpointListJobRearmEntry, EndpointListJobRearm);

bool EndpointListJobRefreshPort(uint32_t job) {
  vdk::guest::Enter<"EndpointListJobRefreshPort">();
  const uint32_t service = CurrentProbeService();
  const uint32_t candidate = EndpointListCurrentCandidate(job);
  // Leaves before the copy is constructed, so there is nothing to destroy on this path.
  if (service == 0 || candidate == 0) return false;
  vdk::guest::StackLocal<shared_objects::EndpointAddressRecord> copy;
  ConstructEndpointAddress(copy.address());
  bool changed = false;
  // The translation writes into a separate copy, and only its port is carried over; the rest of
  // the candidate stays as it was.
  if (vdk::guest::Call<bool(uint32_t, uint32_t, uint32_t)>(
          kTranslateThroughProbedPeerEntry.kAddress, service, candidate, copy.address())) {
    const uint16_t port = GetAddressPort(copy.address());
    if (port != GetAddressPort(candidate)) {
      SetAddressPort(candidate, port);
      changed = true;
    }
  }
  DestroyEndpointAddress(copy.address());
  return changed;
}

bool ForwardAddressListToHandler(uint32_t holder, uint32_t first, uint32_t list, uint32_t third,
                                 uint32_t fourth) {
  vdk::guest::Enter<"ForwardAddressListToHandler">();
  // Happens before the handler is looked up, so the selections are reset even when the answer is
  // false.
  ResetAllRecordSelections(list);
  const uint32_t handler = vdk::guest::Holds<vdk::be_u32>(holder) ? uint32_t{At<vdk::be_u32>(holder)} : 0;
  if (handler == 0) return false;
  constexpr vdk::guest::Method<1, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)> kFirst;
  return kFirst(handler, first, list, third, fourth);
}

bool RemoveFromLockedList(uint32_t object, uint32_t value) {
  vdk::guest::Enter<"RemoveFromLockedList">();
  // Held over both the search and the erase, so the node found cannot be removed by another holder
  // of the lock in between.
  const core_runtime::FrameworkScopedLock lock(LockOf(object));
  const uint32_t list = object + 4;
  const uint32_t node = strings::FindNodeInList(list, [&](uint32_t candidate) {
    return uint32_t{At<vdk::be_u32>(candidate + kListElement)} == value;
  });
  if (node == 0) return false;
  // The elements are plain words and need no destruction before the erase, unlike the addresses of
  // the working list. One node goes per call: removing 5 from {5, 7, 5} leaves {7, 5}.
  collections::ContainerListErase(list, node);
  return true;
}

void ClearListUnderLock(uint32_t object) {
  vdk::guest::Enter<"ClearListUnderLock">();
  // An object whose first word is 0 is cleared without a lock, by the same rule as in the removal
  // above.
  const core_runtime::FrameworkScopedLock lock(LockOf(object));
  ClearAddressList(object + offsetof(LockedAddressList, addresses));
}

}  // namespace tavo::online::connection_manager
