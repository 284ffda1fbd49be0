// The link-release and close operations of a peer endpoint: construction, teardown, the steps.
#include "online/remote_calls/peer_links/link_release_operation.h"

#include <array>
#include <cstddef>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/collections/container_lists.h"
#include "online/connection_manager/address_lists/address_lists_walk.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/address_lists/connection_manager_address_records.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/service_host/service_host.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/async_records.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/peer_links/peer_endpoint.h"
#include "online/remote_calls/peer_links/peer_endpoint_methods.h"
#include "online/remote_calls/peer_links/peer_endpoint_neighbours.h"
#include "online/remote_calls/peer_links/peer_endpoint_records.h"
#include "online/remote_calls/peer_links/open_link_operations.h"
#include "online/remote_calls/peer_links/peer_link_records.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/request_steps.h"
#include "online/remote_calls/service_objects/service_objects.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::remote_calls {
namespace {

using core_runtime::AsyncState;
using foundation::CallState;
using vdk::guest::At;
using vdk::guest::StackLocal;

// The link record's words the release reads: the connection word its address records carry (the
// linked flag's word), the transport, the two connections.
constexpr uint32_t kLinkConnectionWordOffset = offsetof(PeerLinkRecord, linked_flag);
// This and the two offsets below are byte distances from the link's start, to be passed to
// LinkWord.
constexpr uint32_t kLinkTransportOffset = offsetof(PeerLinkRecord, transport);
constexpr uint32_t kLinkPrimaryOffset = offsetof(PeerLinkRecord, primary_connection);
constexpr uint32_t kLinkSecondaryOffset = offsetof(PeerLinkRecord, secondary_connection);
// A size in bytes, despite the name; it is what HoldsBytes is given before a link's words are
// read.
constexpr uint32_t kLinkWords = sizeof(PeerLinkRecord);
// The service client's slot that answers whether the primary connection is to be closed first.
constexpr uint32_t kServiceClientClosePrimarySlot = 2;

// The steps' indices in their descriptors.
enum Step : uint32_t {
  // The values run on from 1 and pick entries through PeerStepDescriptor, so a step inserted in
  // the middle shifts the descriptor of each one after it. 1 to 8 belong to the release, 9 to 12
  // to the close.
  kPrimaryStep = 1,
  kContinuePrimaryStep,
  kEndWithoutCloseStep,
  kReleaseStep,
  kResetStep,
  kPurgeStep,
  kCloseTakenStep,
  kFinishStep,
  kCheckStep,
  kWaitOpenStep,
  kCloseReleaseStep,
  kCloseEndedStep,
};

// The usual asynchronous slots plus one for ReleasePrimaryConnectionStep. No step here arms that
// one, and the constructor arms ReleaseLinkStep, so the primary close is entered through this
// slot.
constexpr auto ReleaseSlots() {
  return core_runtime::AsyncOperationSlotsWith<kLinkReleasePrimarySlot>(
      kRunLinkReleaseStepEntry.kAddress, kDeleteLinkReleaseOperationEntry.kAddress,
      kReleasePrimaryConnectionStepEntry.kAddress);
}
constexpr auto kReleaseSlots = ReleaseSlots();
constexpr auto kCloseSlots = core_runtime::AsyncOperationSlots(
    kRunCloseLinkStepEntry.kAddress, kDeleteCloseLinkOperationEntry.kAddress);
constinit const foundation::FrameworkClass kLinkReleaseClass{"LinkReleaseOperation",
                                                             kReleaseSlots};
constinit const foundation::FrameworkClass kCloseLinkClass{"CloseLinkOperation", kCloseSlots};
// The parameter's name as a text with a guest address, which RemoveAddressParameter needs; the get
// and set calls take the name itself.
constinit const foundation::FrameworkConstantText kConnectionKey{kAddressConnectionParameter};

// A view of guest memory and not a copy: writes through it change the operation, and the address
// is not checked here.
LinkReleaseOperationRecord& Release(uint32_t operation) {
  return At<LinkReleaseOperationRecord>(operation);
}
CloseLinkOperationRecord& Close(uint32_t operation) {
  return At<CloseLinkOperationRecord>(operation);
}
PeerEndpointRecord& Endpoint(uint32_t endpoint) { return At<PeerEndpointRecord>(endpoint); }
// The call is embedded in the operation. Work started with this address reports into the
// operation's own memory, so the operation has to outlive that work.
uint32_t ReleaseCall(uint32_t operation) {
  return operation + static_cast<uint32_t>(offsetof(LinkReleaseOperationRecord, own_call));
}
uint32_t CloseCall(uint32_t operation) {
  return operation + static_cast<uint32_t>(offsetof(CloseLinkOperationRecord, own_call));
}
// Does no check of its own. The link must first have come through PeerOf or passed HoldsBytes for
// kLinkWords.
vdk::be_u32& LinkWord(uint32_t link, uint32_t offset) { return At<vdk::be_u32>(link + offset); }
// The endpoint's current link when it lies in guest memory, else 0.
uint32_t PeerOf(uint32_t endpoint) {
  // Steps ask for the link anew instead of carrying it over, since the scheduler may run other
  // work between two steps.
  const uint32_t link = Endpoint(endpoint).peer;
  return link != 0 && vdk::guest::HoldsBytes(link, kLinkWords) ? link : 0u;
}

// The step's address and its index travel separately, so each caller must pass the pair that
// belongs together.
void Arm(uint32_t operation, uint32_t step, Step index) {
  ArmRequestStep(operation, step, PeerStepDescriptor(index));
}
// For a condition that is looked at again on a later pass; the close steps below use it to repeat
// themselves while another operation runs.
void Poll(uint32_t operation, uint32_t step, Step index) {
  PollRequestStep(operation, step, PeerStepDescriptor(index));
}

// Anything short of kJobFinished counts as running, so an operation that was made but has not yet
// had its first pass does too. An address of 0 is no operation.
bool Running(uint32_t operation) {
  return operation != 0 &&
         At<core_runtime::AsyncOperationRecord>(operation).state != shared_objects::kJobFinished;
}

// Slot 3 of both classes: the armed step (`first` when none is armed); a step that armed another
// and left the operation Running runs again on the scheduler's next pass.
void RunArmedStep(uint32_t operation, void (*first)(uint32_t)) {
  auto& timed = At<core_runtime::TimedOperationRecord>(operation);
  // Read before the call, because the step usually arms its successor and so replaces this word.
  const uint32_t step = timed.callback_record[0];
  if (step == 0) {
    first(operation);
  } else {
    vdk::guest::Call<void(uint32_t)>(step, operation);
  }
  // The state is read after the step, which may have begun a wait or finished the operation;
  // neither of those is to be yielded. This also means that a step must not free the operation.
  if (timed.base.state == static_cast<uint32_t>(AsyncState::kRunning))
    core_runtime::AsyncOperationYield(operation);
}

// The caller ends with `code` (Succeeded for a success) and the operation finishes.
void EndWithCode(uint32_t operation, uint32_t code) {
  StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  CompleteOperationCallWithResult(operation, kTimedRequestOperation, result.address());
}

// Waits for `call` with `step` (its index `index`) armed for its end; a call left Idle would
// never end, so `otherwise` is armed instead.
void WaitOrArm(uint32_t operation, uint32_t call, uint32_t step, Step index, uint32_t otherwise,
               Step otherwise_index) {
  if (WaitForRequestCall(operation, call, step, PeerStepDescriptor(index)) ==
      RequestCallWait::kNotStarted) {
    Arm(operation, otherwise, otherwise_index);
  }
}

}  // namespace

uint32_t LinkReleaseOperationTable() { return kLinkReleaseClass.Table(); }
uint32_t CloseLinkOperationTable() { return kCloseLinkClass.Table(); }

uint32_t GetAddressConnection(uint32_t address) {
  return connection_manager::GetNamedAddressParameter(address, kAddressConnectionParameter);
}

void SetAddressConnection(uint32_t address, uint32_t value) {
  // Zero is not stored as a value: the parameter is removed, so an address without a connection
  // carries no such parameter.
  if (value != 0) {
    connection_manager::SetNamedAddressParameter(address, kAddressConnectionParameter, value);
    return;
  }
  StackLocal<vdk::be_u32> key;
  *key = kConnectionKey.Address();
  // The call takes the address of a word that holds the text's address, hence the local. If the
  // constant text has no guest address, the parameter stays as it is.
  if (*key != 0) connection_manager::RemoveAddressParameter(address, key.address(), 0);
}

// --- The link release -------------------------------------------------------------------------

uint32_t ConstructLinkReleaseOperation(uint32_t operation, uint32_t caller_call_id,
                                       uint32_t endpoint, uint32_t link) {
  vdk::guest::Enter<"ConstructLinkReleaseOperation">();
  core_runtime::TimedOperationInit(operation, 2);
  // Set after the base's set-up, so that this class's table is the one left in the record.
  Release(operation).base.base.table = LinkReleaseOperationTable();
  connections::ConstructCallContext(ReleaseCall(operation));
  LinkReleaseOperationRecord& op = Release(operation);
  op.caller_call_id = caller_call_id;
  // No reference is taken here on the endpoint or the link. The one dropped in
  // FinishLinkReleaseStep is the endpoint's own reference on its link.
  op.endpoint = endpoint;
  op.link = link;
  // Zero means that no transport is held. The teardown reads this word, so it has to be set even
  // if no step ever runs.
  op.taken_object = 0;
  Arm(operation, kReleaseLinkStepEntry.kAddress, kReleaseStep);
  return operation;
}

void DestroyLinkReleaseOperation(uint32_t operation) {
  // Puts this class's table back before its own part of the teardown; the base's part comes last,
  // in the reverse of the construction order.
  Release(operation).base.base.table = LinkReleaseOperationTable();
  // A transport taken over but not yet shut down (the operation went before its last steps).
  if (const uint32_t taken = Release(operation).taken_object; taken != 0) {
    // Cleared before the call, so that nothing reached from the deletion finds the transport here
    // and deletes it again.
    Release(operation).taken_object = 0;
    // Slot 0 with bit 0 set destroys the transport and frees its storage. Unlike
    // CloseTakenObjectStep, this path does not call the shut-down hook.
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, taken, 1u);
  }
  connections::DestroyCallContext(ReleaseCall(operation));
  foundation::RefCountedDestroy(operation);
}

uint32_t DeleteLinkReleaseOperation(uint32_t operation, uint32_t flags) {
  vdk::guest::Enter(kDeleteLinkReleaseOperationEntry);
  DestroyLinkReleaseOperation(operation);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(operation);
  return operation;
}
VDK_GUEST_FUNCTION(kDeleteLinkReleaseOperationEntry, DeleteLinkReleaseOperation);

uint32_t RunLinkReleaseStep(uint32_t operation) {
  vdk::guest::Enter(kRunLinkReleaseStepEntry);
  RunArmedStep(operation, &ReleaseLinkStep);
  return 0;
}
VDK_GUEST_FUNCTION(kRunLinkReleaseStepEntry, RunLinkReleaseStep);

// Asks the service client whether the primary connection must go first. If there is no client or
// it says no, ReleaseLinkStep follows directly. A close that starts leads to
// ContinueAfterPrimaryClose, and one that does not leads to EndReleaseWithoutClose; both of these
// arm ReleaseLinkStep, so all paths meet there.
void ReleasePrimaryConnectionStep(uint32_t operation) {
  vdk::guest::Enter(kReleasePrimaryConnectionStepEntry);
  const PeerEndpointNeighbours neighbours = GetPeerEndpointNeighbours();
  const uint32_t endpoint = Release(operation).endpoint;
  // The neighbours are optional function pointers. An absent one is treated here like an endpoint
  // without a client.
  const uint32_t client =
      neighbours.link_service_client != nullptr ? neighbours.link_service_client(endpoint) : 0;
  if (client == 0 || !vdk::guest::CallMethod<bool(uint32_t)>(kServiceClientClosePrimarySlot,
                                                             client)) {
    Arm(operation, kReleaseLinkStepEntry.kAddress, kReleaseStep);
    return;
  }
  const uint32_t link = PeerOf(endpoint);
  // The order of the tests matters: the link and the function pointer are known to be good before
  // LinkWord reads the transport and the connection.
  const bool started = link != 0 && neighbours.start_connection_close != nullptr &&
                       neighbours.start_connection_close(LinkWord(link, kLinkTransportOffset),
                                                         ReleaseCall(operation),
                                                         LinkWord(link, kLinkPrimaryOffset));
  if (!started) {
    Arm(operation, kEndReleaseWithoutCloseEntry.kAddress, kEndWithoutCloseStep);
    return;
  }
  // If the own call turns out never to have started, no end would arrive to wake the operation, so
  // the path without a close is armed.
  WaitOrArm(operation, ReleaseCall(operation), kContinueAfterPrimaryCloseEntry.kAddress,
            kContinuePrimaryStep, kEndReleaseWithoutCloseEntry.kAddress, kEndWithoutCloseStep);
}
VDK_GUEST_FUNCTION(kReleasePrimaryConnectionStepEntry, ReleasePrimaryConnectionStep);

// The primary connection closed (whatever the close's outcome): forgotten, the release goes on.
void ContinueAfterPrimaryClose(uint32_t operation) {
  vdk::guest::Enter(kContinueAfterPrimaryCloseEntry);
  // The link is looked up again because the close was waited for and the endpoint may have lost it
  // meanwhile. Clearing the word keeps later readers from using a closed connection.
  if (const uint32_t link = PeerOf(Release(operation).endpoint); link != 0)
    LinkWord(link, kLinkPrimaryOffset) = 0;
  Arm(operation, kReleaseLinkStepEntry.kAddress, kReleaseStep);
}
VDK_GUEST_FUNCTION(kContinueAfterPrimaryCloseEntry, ContinueAfterPrimaryClose);

// A primary close that did not start does not stop the release: the rest of the chain runs (the
// transport's shut-down at its end takes the connection down).
void EndReleaseWithoutClose(uint32_t operation) {
  vdk::guest::Enter(kEndReleaseWithoutCloseEntry);
  // The primary word is left in the link here, unlike in ContinueAfterPrimaryClose, since no close
  // has ended.
  Arm(operation, kReleaseLinkStepEntry.kAddress, kReleaseStep);
}
VDK_GUEST_FUNCTION(kEndReleaseWithoutCloseEntry, EndReleaseWithoutClose);

// Releases the secondary connection. Without one the chain goes straight to PurgePeerRecordsStep,
// so ResetPeerStep, with its call to the endpoint and its clearing of the endpoint's address, is
// passed over.
void ReleaseLinkStep(uint32_t operation) {
  vdk::guest::Enter(kReleaseLinkStepEntry);
  const uint32_t link = PeerOf(Release(operation).endpoint);
  const uint32_t connection = link != 0 ? LinkWord(link, kLinkSecondaryOffset) : 0u;
  if (connection == 0) {
    Arm(operation, kPurgePeerRecordsStepEntry.kAddress, kPurgeStep);
    return;
  }
  const PeerEndpointNeighbours neighbours = GetPeerEndpointNeighbours();
  // A nonzero connection implies a valid link, so the transport can be read. The own call used by
  // a primary close serves again here, which works because the two run one after the other.
  const bool started =
      neighbours.start_connection_release != nullptr &&
      neighbours.start_connection_release(LinkWord(link, kLinkTransportOffset),
                                          ReleaseCall(operation), connection);
  // A release that cannot start still needs the endpoint reset, so this goes to the same step as
  // one that ended.
  if (!started) {
    Arm(operation, kResetPeerStepEntry.kAddress, kResetStep);
    return;
  }
  // The release's outcome is not looked at: the reset runs either way.
  WaitOrArm(operation, ReleaseCall(operation), kResetPeerStepEntry.kAddress, kResetStep,
            kResetPeerStepEntry.kAddress, kResetStep);
}
VDK_GUEST_FUNCTION(kReleaseLinkStepEntry, ReleaseLinkStep);

void ResetPeerStep(uint32_t operation) {
  vdk::guest::Enter(kResetPeerStepEntry);
  const uint32_t endpoint = Release(operation).endpoint;
  const PeerEndpointNeighbours neighbours = GetPeerEndpointNeighbours();
  const uint32_t service =
      neighbours.link_second_service != nullptr ? neighbours.link_second_service(endpoint) : 0;
  // The second service lets go of its held object before the link's word is cleared and the
  // endpoint is told.
  if (service != 0) DetachHeldObject(service);
  // Cleared before the endpoint's reset slot runs, so code called there no longer finds the
  // released connection in the link.
  if (const uint32_t link = PeerOf(endpoint); link != 0) LinkWord(link, kLinkSecondaryOffset) = 0;
  vdk::guest::CallMethod<uint32_t(uint32_t)>(kPeerEndpointOnLinkResetSlot, endpoint);
  // An empty address is assigned over the endpoint's, which drops the old contents. The temporary
  // has contents of its own and is destroyed separately.
  StackLocal<shared_objects::EndpointAddressRecord> empty;
  connection_manager::ConstructEndpointAddress(empty.address());
  connection_manager::AssignEndpointAddress(
      endpoint + static_cast<uint32_t>(offsetof(PeerEndpointRecord, address)), empty.address());
  connection_manager::DestroyEndpointAddress(empty.address());
  Arm(operation, kPurgePeerRecordsStepEntry.kAddress, kPurgeStep);
}
VDK_GUEST_FUNCTION(kResetPeerStepEntry, ResetPeerStep);

// Drops the connection from the host's address list, then moves the transport out of the link. The
// first part needs a connection word and a host; the second runs even when either is missing.
void PurgePeerRecordsStep(uint32_t operation) {
  vdk::guest::Enter(kPurgePeerRecordsStepEntry);
  // This is the link recorded at construction, not the endpoint's present one, so the clean-up
  // stays with the link the release was started for.
  const uint32_t link = Release(operation).link;
  const bool held = link != 0 && vdk::guest::HoldsBytes(link, kLinkWords);
  // A zero word leaves nothing to match, so the host's list is then neither locked nor walked.
  const uint32_t connection = held ? LinkWord(link, kLinkConnectionWordOffset) : 0u;
  const uint32_t host = connection != 0 ? serialisation::GetSlot1Object() : 0u;
  if (host != 0) {
    const uint32_t locked = connection_manager::HostAddresses(host);
    const uint32_t list =
        locked + static_cast<uint32_t>(offsetof(connection_manager::LockedAddressList, addresses));
    // Held through the walk and the erasures after it, so the addresses collected in between still
    // name nodes of this list.
    const core_runtime::FrameworkScopedLock lock(locked);
    // Removal after the walk: the walk checks each node's back link against the one before it.
    std::vector<uint32_t> removed;
    // The callback returns false on each path, which keeps the search going to the end of the
    // list. For connection 7 and addresses carrying 7 (flagged try-last), 7 (not flagged) and 9,
    // the first is collected for removal, the second only loses its parameter and the third is
    // untouched.
    connection_manager::FindInAddressList(list, [&](uint32_t address) {
      if (GetAddressConnection(address) != connection) return false;
      if ((connection_manager::GetAddressFlags(address) & connection_manager::kAddressFlagTryLast) !=
          0) {
        removed.push_back(address);
      } else {
        SetAddressConnection(address, 0);
      }
      return false;
    });
    for (const uint32_t address : removed) {
      // The address's contents go first, while its node still exists. The element lies
      // kListElement bytes into the node, so subtracting that gives the node to erase.
      connection_manager::DestroyEndpointAddress(address);
      collections::ContainerListErase(list, address - strings::kListElement);
    }
  }
  if (held) {
    if (const uint32_t transport = LinkWord(link, kLinkTransportOffset); transport != 0) {
      // Ownership moves from the link to the operation: with the link's word cleared, only one of
      // them will delete the transport. If the operation is torn down before the next step,
      // DestroyLinkReleaseOperation deletes it.
      Release(operation).taken_object = transport;
      LinkWord(link, kLinkTransportOffset) = 0;
    }
  }
  Arm(operation, kCloseTakenObjectStepEntry.kAddress, kCloseTakenStep);
}
VDK_GUEST_FUNCTION(kPurgePeerRecordsStepEntry, PurgePeerRecordsStep);

void CloseTakenObjectStep(uint32_t operation) {
  vdk::guest::Enter(kCloseTakenObjectStepEntry);
  if (const uint32_t taken = Release(operation).taken_object; taken != 0) {
    // Forgotten before the calls below, so that a later teardown of the operation does not delete
    // the same transport again.
    Release(operation).taken_object = 0;
    const PeerEndpointNeighbours neighbours = GetPeerEndpointNeighbours();
    // The shut-down needs a live transport and so comes before the deletion. Without the hook the
    // transport is still deleted.
    if (neighbours.shut_down_transport != nullptr) neighbours.shut_down_transport(taken);
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, taken, 1u);
  }
  Arm(operation, kFinishLinkReleaseStepEntry.kAddress, kFinishStep);
}
VDK_GUEST_FUNCTION(kCloseTakenObjectStepEntry, CloseTakenObjectStep);

void FinishLinkReleaseStep(uint32_t operation) {
  vdk::guest::Enter(kFinishLinkReleaseStepEntry);
  const uint32_t endpoint = Release(operation).endpoint;
  const uint32_t link = Release(operation).link;
  {
    // The lock covers the comparison, the clearing and the release, and is given up before the
    // caller's call is ended.
    const connections::MasterLockScope lock;
    // The endpoint's reference on its link goes with the link; a link that is no longer the
    // endpoint's (released before) is not the endpoint's to drop.
    if (link != 0 && Endpoint(endpoint).peer == link) {
      // Cleared before the reference is dropped, as the drop may free the link and the endpoint
      // must not be left pointing at it.
      Endpoint(endpoint).peer = 0;
      // A link word naming no guest memory is forgotten, never called.
      if (vdk::guest::HoldsBytes(link, kLinkWords))
        vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, link);
    }
  }
  // The caller gets success even when a connection's close or release did not start or failed;
  // those outcomes are not kept by the steps before.
  EndWithCode(operation, foundation::kResultSuccess);
}
VDK_GUEST_FUNCTION(kFinishLinkReleaseStepEntry, FinishLinkReleaseStep);

// --- The close --------------------------------------------------------------------------------

uint32_t ConstructCloseLinkOperation(uint32_t operation, uint32_t caller_call_id,
                                     uint32_t endpoint) {
  vdk::guest::Enter<"ConstructCloseLinkOperation">();
  core_runtime::TimedOperationInit(operation, 2);
  Close(operation).base.base.table = CloseLinkOperationTable();
  connections::ConstructCallContext(CloseCall(operation));
  // Kept as an id and looked up again in CloseReleaseEnded, so a caller that is no longer pending
  // by then is skipped.
  Close(operation).caller_call_id = caller_call_id;
  Close(operation).endpoint = endpoint;
  // The close first deals with operations already under way on the endpoint; the link itself is
  // touched only after that.
  Arm(operation, kCloseCheckOperationsEntry.kAddress, kCheckStep);
  return operation;
}

uint32_t DeleteCloseLinkOperation(uint32_t operation, uint32_t flags) {
  vdk::guest::Enter(kDeleteCloseLinkOperationEntry);
  Close(operation).base.base.table = CloseLinkOperationTable();
  connections::DestroyCallContext(CloseCall(operation));
  foundation::RefCountedDestroy(operation);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(operation);
  return operation;
}
VDK_GUEST_FUNCTION(kDeleteCloseLinkOperationEntry, DeleteCloseLinkOperation);

uint32_t RunCloseLinkStep(uint32_t operation) {
  vdk::guest::Enter(kRunCloseLinkStepEntry);
  RunArmedStep(operation, &CloseCheckOperations);
  // Called after each pass, including one that only polled, so the operation must still exist when
  // the step returns.
  FinishKeptTeardown(operation);
  return 0;
}
VDK_GUEST_FUNCTION(kRunCloseLinkStepEntry, RunCloseLinkStep);

// An open still running is told to stop and then waited for. Otherwise a running link operation is
// waited for, and only when neither runs does the release begin.
void CloseCheckOperations(uint32_t operation) {
  vdk::guest::Enter(kCloseCheckOperationsEntry);
  const PeerEndpointRecord& endpoint = Endpoint(Close(operation).endpoint);
  if (const uint32_t open = endpoint.open_operation; Running(open)) {
    // The stop is asked for once: the waiting is left to a step of its own, so later passes do not
    // repeat the request.
    StopOpenLink(open);
    Arm(operation, kCloseWaitForOpenEntry.kAddress, kWaitOpenStep);
    return;
  }
  if (Running(endpoint.link_operation)) {
    // Polls with this same step, so both operations are looked at again and an open begun in the
    // meantime is noticed.
    Poll(operation, kCloseCheckOperationsEntry.kAddress, kCheckStep);
    return;
  }
  Arm(operation, kCloseReleaseLinkEntry.kAddress, kCloseReleaseStep);
}
VDK_GUEST_FUNCTION(kCloseCheckOperationsEntry, CloseCheckOperations);

void CloseWaitForOpen(uint32_t operation) {
  vdk::guest::Enter(kCloseWaitForOpenEntry);
  if (Running(Endpoint(Close(operation).endpoint).open_operation)) {
    Poll(operation, kCloseWaitForOpenEntry.kAddress, kWaitOpenStep);
    return;
  }
  // Goes on without looking at link_operation. A release that is still running there shows up in
  // CloseReleaseLink as a call that did not start.
  Arm(operation, kCloseReleaseLinkEntry.kAddress, kCloseReleaseStep);
}
VDK_GUEST_FUNCTION(kCloseWaitForOpenEntry, CloseWaitForOpen);

void CloseReleaseLink(uint32_t operation) {
  vdk::guest::Enter(kCloseReleaseLinkEntry);
  const uint32_t endpoint = Close(operation).endpoint;
  // The raw word is read instead of PeerOf. A word naming no guest memory would come back from
  // PeerOf as 0 and end the close early with the word still set; this way the release runs and
  // FinishLinkReleaseStep clears it.
  const uint32_t link = Endpoint(endpoint).peer;
  // With no link there is nothing to release, so closing an endpoint a second time succeeds at
  // once.
  if (link == 0) {
    EndWithCode(operation, foundation::kResultSuccess);
    return;
  }
  // The own call stands as the release's caller, so the release's end arrives there and wakes this
  // operation in CloseReleaseEnded.
  StartLinkRelease(endpoint, CloseCall(operation), link);
  if (WaitForRequestCall(operation, CloseCall(operation), kCloseReleaseEndedEntry.kAddress,
                         PeerStepDescriptor(kCloseEndedStep)) == RequestCallWait::kNotStarted) {
    // The release was refused (one still running) and nothing will end the own call.
    EndWithCode(operation, kPeerCallNotStarted);
  }
}
VDK_GUEST_FUNCTION(kCloseReleaseLinkEntry, CloseReleaseLink);

// The caller takes the release's end state and result; then the operation finishes.
void CloseReleaseEnded(uint32_t operation) {
  vdk::guest::Enter(kCloseReleaseEndedEntry);
  const auto& own = At<foundation::CallContextRecord>(CloseCall(operation));
  StackLocal<foundation::FrameworkResult> result;
  *result = own.result;
  // State and result are both taken from the own call before the operation finishes, so a release
  // that ended in some other state than success is passed on as it was.
  const uint32_t state = own.state;
  {
    // Lookup and update happen under one lock, so the call found is still the one being ended.
    const connections::MasterLockScope lock;
    if (const uint32_t caller = FindPendingCallContext(Close(operation).caller_call_id);
        caller != 0) {
      connections::SetCallContextState(caller, state, result.address(), true);
    }
  }
  // Runs whether or not the caller was found, since otherwise the operation would never finish.
  core_runtime::AsyncOperationFinish(operation);
}
VDK_GUEST_FUNCTION(kCloseReleaseEndedEntry, CloseReleaseEnded);

}  // namespace tavo::online::remote_calls
