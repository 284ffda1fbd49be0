// The endpoint link's registration and its link phase.
#include "online/remote_calls/endpoint_links/link_registration.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/value_records/record_lists.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/endpoint_links/endpoint_link_records.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/service_objects/service_object_records.h"
#include "online/remote_calls/singleton_access.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/containers/container_accessors.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;
using Task = LinkRegistrationTaskRecord;
using foundation::CallState;

// Obtains the registration an endpoint link needs and then performs the join.
// StartLinkRegistrationTask begins the caller's call and schedules a task that carries the call's
// id. When the scheduler runs that task, it looks the call up again, writes a new registration to
// the caller's out word and completes the call. LinkEndpointPhase later takes the key from that
// registration, gives it to the peer and passes a succeeded call to CompleteEndpointLinkCall. The
// master lock covers the start, the delivery and the join, and call contexts and the out word are
// touched only under it.
constexpr uint32_t kSucceeded = 0x00010001;

constexpr auto kTaskSlots = core_runtime::AsyncOperationSlots(
    kRunLinkRegistrationTaskEntry.kAddress, kDeleteLinkRegistrationTaskEntry.kAddress);
// Supplies the table word of each task, through which the scheduler reaches
// RunLinkRegistrationTask and the deleting destructor.
constinit const foundation::FrameworkClass kTaskClass{"LinkRegistrationTask", kTaskSlots};

// Needs a call that has already begun. The result lives on the guest stack, so it is valid only
// during MarkCallCompleted.
void EndCaller(uint32_t caller, uint32_t code) {
  StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  connections::MarkCallCompleted(caller, result.address());
}

// The timed service client the container belongs to, or 0 when there is none.
uint32_t ContainerService(uint32_t container) {
  if (container == 0 || !vdk::guest::Holds<ReplyContainerRecord>(container)) return 0;
  const uint32_t client = At<ReplyContainerRecord>(container).owner;
  return client != 0 && vdk::guest::Holds<TimedServiceClientRecord>(client) ? client : 0;
}

// Returns 0 when the allocation fails. Otherwise the single reference belongs to whoever receives
// the address, who must store it or release it.
uint32_t NewRegistration(uint32_t key, uint32_t word) {
  const uint32_t registration =
      core_runtime::FrameworkNew(sizeof(LinkRegistrationRecord), core_runtime::kNoSourceFile, 0);
  if (registration == 0) return 0;
  foundation::RefCountedInit(registration);
  At<LinkRegistrationRecord>(registration).key = key;
  At<LinkRegistrationRecord>(registration).word = word;
  return registration;
}

// The operation ends with `code` (phase 5, finished).
void FinishLink(uint32_t operation, uint32_t code) {
  auto& op = At<EndpointLinkOperationRecord>(operation);
  // The result is stored before the operation finishes, because the completion function is handed
  // a copy of it.
  foundation::StoreResult(operation + offsetof(EndpointLinkOperationRecord, result), code);
  op.phase = kLinkPhaseFinished;
  core_runtime::AsyncOperationFinish(operation);
}

// A peer the join can use: a whole link endpoint whose class has the link operation.
bool UsablePeer(uint32_t peer) {
  return vdk::guest::Holds<LinkEndpointRecord>(peer) &&
         strings::MethodSlotReadable(peer, kLinkEndpointLinkSlot) &&
         vdk::guest::MethodAddress(peer, kLinkEndpointLinkSlot) != 0;
}

}  // namespace

bool StartLinkRegistrationTask(uint32_t container, uint32_t caller, uint32_t word, uint32_t key,
                               uint32_t out) {
  vdk::guest::Enter(kStartLinkRegistrationTaskEntry);
  // A refusal here, or by BeginCall below, leaves the caller without a completion. Once BeginCall
  // has succeeded, each failure must also end the call, or it would stay in progress.
  if (caller == 0 || out == 0 || !vdk::guest::Holds<foundation::CallContextRecord>(caller) ||
      !vdk::guest::Holds<vdk::be_u32>(out))
    return false;
  const connections::MasterLockScope lock;
  if (!connections::BeginCall(caller)) return false;
  // The service's deadline as it is (0: none); a container without a service leaves the caller's.
  if (const uint32_t service = ContainerService(container); service != 0)
    At<foundation::CallContextRecord>(caller).time_stamp =
        static_cast<uint64_t>(At<TimedServiceClientRecord>(service).deadline);
  const uint32_t core = GetFrameworkCore();
  const uint32_t task =
      core == 0 ? 0 : core_runtime::FrameworkNew(sizeof(Task), core_runtime::kNoSourceFile, 0);
  if (task == 0) {
    EndCaller(caller, kLinkRegistrationNotStarted);
    return false;
  }
  // The task keeps the call id and not the caller's address, since the call may be over before the
  // task runs.
  ConstructLinkRegistrationTask(task, At<foundation::CallContextRecord>(caller).call_id, word, key,
                                out);
  shared_objects::ScheduleJob(core, task, false);
  return true;
}
VDK_GUEST_FUNCTION(kStartLinkRegistrationTaskEntry, StartLinkRegistrationTask);

uint32_t ConstructLinkRegistrationTask(uint32_t task, uint32_t call_id, uint32_t word, uint32_t key,
                                       uint32_t out) {
  vdk::guest::Enter<"ConstructLinkRegistrationTask">();
  core_runtime::TimedOperationInit(task, 0);
  auto& record = At<Task>(task);
  // Set after the base initialisation, so that this class's table is the one that stays.
  record.base.base.table = kTaskClass.Table();
  record.call_id = call_id;
  record.key = key;
  record.word = word;
  record.out = out;
  return task;
}

uint32_t RunLinkRegistrationTask(uint32_t task) {
  vdk::guest::Enter(kRunLinkRegistrationTaskEntry);
  {
    const connections::MasterLockScope lock;
    const auto& record = At<Task>(task);
    // The out word lies inside the link operation, so it may be written only while the call is
    // still pending and in progress. If the call has ended or is unknown, no registration is made
    // and the task just finishes.
    const uint32_t caller = FindPendingCallContext(record.call_id);
    if (caller != 0 && At<foundation::CallContextRecord>(caller).state ==
                           static_cast<uint32_t>(CallState::kInProgress)) {
      const uint32_t registration = NewRegistration(record.key, record.word);
      if (registration == 0) {
        EndCaller(caller, kLinkRegistrationNotStarted);
      } else {
        auto& out = At<vdk::be_u32>(record.out);
        // An out word that is already filled keeps its registration, and the new one gives up its
        // only reference. The call succeeds either way, because the link then has a registration
        // to use.
        if (out == 0) {
          out = registration;
        } else {
          foundation::RefCountedReleaseCall(registration);
        }
        // Comes after the out word is filled, so that whoever is woken by the completion finds the
        // registration there.
        EndCaller(caller, kSucceeded);
      }
    }
  }
  // Reached on every path, including a vanished caller and a failed allocation, so the task never
  // stays with the scheduler.
  core_runtime::AsyncOperationFinish(task);
  return 0;
}
VDK_GUEST_FUNCTION(kRunLinkRegistrationTaskEntry, RunLinkRegistrationTask);

// Bit 0 of the flags also frees the memory, after which the returned address must not be read. The
// registration is not released here, as it belongs to the out word.
uint32_t DeleteLinkRegistrationTask(uint32_t task, uint32_t flags) {
  vdk::guest::Enter(kDeleteLinkRegistrationTaskEntry);
  foundation::RefCountedDestroy(task);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(task);
  return task;
}
VDK_GUEST_FUNCTION(kDeleteLinkRegistrationTaskEntry, DeleteLinkRegistrationTask);

void LinkEndpointPhase(uint32_t operation) {
  vdk::guest::Enter(kLinkEndpointPhaseEntry);
  const connections::MasterLockScope lock;
  auto& op = At<EndpointLinkOperationRecord>(operation);
  const uint32_t tracked = op.tracked_registration;
  const uint32_t peer = op.peer;
  // The zero tests and record checks come before any field of these objects is read. One missing
  // input ends the operation with 0x80050003 and leaves the peer and endpoint unchanged.
  const bool ready = op.second_parameter != 0 &&
                     client_proxies::AddressValueListCount(
                         operation + offsetof(EndpointLinkOperationRecord, address_list)) != 0 &&
                     tracked != 0 && vdk::guest::Holds<LinkRegistrationRecord>(tracked) &&
                     UsablePeer(peer) && op.endpoint != 0 &&
                     vdk::guest::Holds<LinkEndpointRecord>(op.endpoint);
  if (!ready) {
    FinishLink(operation, kEndpointLinkNoParameters);
    return;
  }
  // Must precede CompleteEndpointLinkCall, which copies the peer's first registration to the
  // endpoint. With second parameter 7 and first parameter 3, the peer gets 7 here, then the
  // endpoint gets 7 and both second registrations become 3.
  foundation::ReplaceRegistrationA(peer, At<LinkRegistrationRecord>(tracked).key);
  const uint32_t step = operation + offsetof(EndpointLinkOperationRecord, step_context);
  // The join needs no remote round: the step context goes through InProgress to Succeeded.
  connections::StartCallContext(step);
  {
    StackLocal<foundation::FrameworkResult> success;
    foundation::StoreResult(success.address(), kSucceeded);
    connections::MarkCallSucceeded(step, success.address());
  }
  // Moved on before the completion makes the operation runnable again, so that its next step is
  // FinishEndpointLinkPhase and not a second join.
  op.phase = kLinkPhaseFinal;
  CompleteEndpointLinkCall(operation, step);
}
VDK_GUEST_FUNCTION(kLinkEndpointPhaseEntry, LinkEndpointPhase);

}  // namespace tavo::online::remote_calls
