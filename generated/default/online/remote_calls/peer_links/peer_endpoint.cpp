// The peer endpoint: construction, teardown, and its open-link, link-release and close starters.
#include "online/remote_calls/endpoint_links/link_transport_connector.h"
#include "online/remote_calls/peer_links/peer_endpoint.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <unordered_map>
#include <utility>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/endpoints/server_protocol.h"
#include "online/collections/secret_strings.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/connection_manager/framework/framework_waits.h"
#include "online/connection_manager/service_host/service_host.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/remote_calls/peer_links/link_release_operation.h"
#include "online/remote_calls/peer_links/peer_endpoint_methods.h"
#include "online/remote_calls/peer_links/peer_endpoint_neighbours.h"
#include "online/remote_calls/peer_links/peer_endpoint_records.h"
#include "online/remote_calls/endpoint_links/session_transport.h"
#include "online/remote_calls/peer_links/open_link_operations.h"
#include "online/remote_calls/peer_links/peer_link_records.h"
#include "online/remote_calls/protocol_id_tables.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::remote_calls {
namespace {

using foundation::CallState;
using vdk::guest::At;
using vdk::guest::StackLocal;

constexpr uint32_t kTransportLinkSlot = 5;
static_assert(kPeerLinkBytes == sizeof(PeerLinkRecord));
static_assert(kOpenLinkOperationBytes >= sizeof(OpenLinkOperationRecord));
static_assert(kOpenLinkWithObjectsOperationBytes >= sizeof(OpenLinkWithObjectsOperationRecord));

constexpr std::array<uint32_t, kPeerEndpointSlotCount> EndpointSlots(uint32_t deleter) {
  return {deleter,
          kOpenLinkEntry.kAddress,
          kOpenLinkWithReplyEntry.kAddress,
          kOnLinkResetEntry.kAddress,
          kOpenLinkWithRepliesEntry.kAddress,
          kOpenLinkAfterWithdrawEntry.kAddress,
          kReleaseLinkEntry.kAddress,
          kReleaseLinkForwardEntry.kAddress,
          kReleaseLinkAfterWithdrawEntry.kAddress,
          kReleaseLinkAndWaitEntry.kAddress,
          kCloseLinkEntry.kAddress};
}
constexpr auto kPeerEndpointSlots = EndpointSlots(kDeletePeerEndpointEntry.kAddress);
constexpr auto kClientPeerEndpointSlots = EndpointSlots(kDeleteClientPeerEndpointEntry.kAddress);
constinit const foundation::FrameworkClass kPeerEndpointClass{"PeerEndpoint",
                                                              kPeerEndpointSlots};
constinit const foundation::FrameworkClass kClientPeerEndpointClass{"ClientPeerEndpoint",
                                                                    kClientPeerEndpointSlots};

std::mutex neighbours_mutex;
PeerEndpointNeighbours& Neighbours() {
  static PeerEndpointNeighbours neighbours = DefaultPeerEndpointNeighbours();
  return neighbours;
}
void ResetNeighbours() {
  const std::lock_guard held(neighbours_mutex);
  Neighbours() = DefaultPeerEndpointNeighbours();
}

// The open-link steps' view of the endpoint, installed into their neighbours where none is.
void InstallIntoLinkNeighbours() {
  PeerLinkNeighbours n = GetPeerLinkNeighbours();
  if (n.endpoint_link && n.endpoint_peer_holder && n.endpoint_address_options &&
      n.start_link_release)
    return;
  if (!n.endpoint_link)
    n.endpoint_link = [](uint32_t endpoint) -> uint32_t { return At<PeerEndpointRecord>(endpoint).peer; };
  // The embedded holder object (its class and one owned object) serves both views.
  const auto holder = [](uint32_t endpoint) -> uint32_t {
    return endpoint + static_cast<uint32_t>(offsetof(PeerEndpointRecord, peer_holder));
  };
  if (!n.endpoint_peer_holder) n.endpoint_peer_holder = holder;
  if (!n.endpoint_address_options) n.endpoint_address_options = holder;
  if (!n.start_link_release) n.start_link_release = &StartLinkRelease;
  SetPeerLinkNeighbours(std::move(n));
}
[[maybe_unused]] const bool kNeighboursReset = foundation::OnFrameworkReset(&ResetNeighbours);

PeerEndpointRecord& Endpoint(uint32_t endpoint) { return At<PeerEndpointRecord>(endpoint); }
uint32_t Field(uint32_t endpoint, size_t offset) {
  return endpoint + static_cast<uint32_t>(offset);
}

bool Finished(uint32_t operation) {
  return At<core_runtime::AsyncOperationRecord>(operation).state == shared_objects::kJobFinished;
}

// The gate over one operation slot: a running operation refuses (false); a finished one is
// released and the slot emptied.
bool ClearFinishedSlot(vdk::be_u32& slot) {
  const uint32_t operation = slot;
  if (operation == 0) return true;
  if (!Finished(operation)) return false;
  slot = 0;
  vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, operation);
  return true;
}

// A begun caller that will get no operation: Failed with 0x8001000D, so that it does not stay
// InProgress until someone cancels it.
void FailBegunCaller(uint32_t caller) {
  StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), kPeerCallNotStarted);
  connections::MarkCallFailed(caller, result.address());
}

// The slot takes a reference on the new operation; the scheduler takes over the creator's.
void HoldAndSchedule(vdk::be_u32& slot, uint32_t operation) {
  slot = operation;
  vdk::guest::CallMethod<void(uint32_t)>(foundation::kAddRefSlot, operation);
  shared_objects::ScheduleJob(GetFrameworkCore(), operation, false);
}

uint32_t CallIdOf(uint32_t caller) {
  return caller != 0 ? static_cast<uint32_t>(At<foundation::CallContextRecord>(caller).call_id)
                     : 0u;
}

// Endpoints whose teardown was left undone because their close still ran: the teardown to run
// and the deleting destructor's flags, kept until that close ends. Host state of guest memory,
// forgotten with the framework's state.
struct KeptTeardown {
  bool (*destroy)(uint32_t) = nullptr;
  uint32_t flags = 0;
};
std::mutex kept_mutex;
std::unordered_map<uint32_t, KeptTeardown>& KeptTeardowns() {
  static std::unordered_map<uint32_t, KeptTeardown> kept;
  return kept;
}
void ForgetKeptTeardowns() {
  const std::lock_guard held(kept_mutex);
  KeptTeardowns().clear();
}
[[maybe_unused]] const bool kKeptReset = foundation::OnFrameworkReset(&ForgetKeptTeardowns);

// The destructors' shared tail: an endpoint whose teardown was left undone is not freed now; its
// teardown (and with bit 0 of `flags` the freeing) waits for its close to end. One torn down is
// no longer waiting.
uint32_t DeleteWith(bool (*destroy)(uint32_t), uint32_t endpoint, uint32_t flags) {
  const bool done = destroy(endpoint);
  {
    const std::lock_guard held(kept_mutex);
    if (done) {
      KeptTeardowns().erase(endpoint);
    } else {
      KeptTeardowns()[endpoint] = {destroy, flags};
    }
  }
  if (done && (flags & 1) != 0) core_runtime::FrameworkDelete(endpoint);
  return endpoint;
}

// The kept teardown of the endpoint whose close `close` has ended, run with no master lock held
// (the teardown takes the global lock, which comes before it).
void RunKeptTeardown(uint32_t close) {
  const uint32_t endpoint = At<CloseLinkOperationRecord>(close).endpoint;
  KeptTeardown kept;
  {
    const std::lock_guard held(kept_mutex);
    const auto found = KeptTeardowns().find(endpoint);
    if (found == KeptTeardowns().end()) return;  // the owner tore it down meanwhile
    kept = found->second;
    KeptTeardowns().erase(found);
  }
  VDK_LOG_INFO(foundation::OnlineLog(), "peer endpoint {:#x} torn down after its close ended",
               endpoint);
  DeleteWith(kept.destroy, endpoint, kept.flags);
  // Its link's transport was shut down inside the teardown's lock scopes, which only retire the
  // binding: with no master lock held here, give it back now.
  ReleaseRetiredLinkBindings();
}

// The open-link starters' shared start: the gate over the three slots, the caller begun, the link
// made when there is none and the request time-out fixed. False when refused (nothing begun) or
// when the link cannot be made (the caller then Failed).
// A transport for a link the endpoint may have to make, made before the master lock is taken:
// making one takes the global lock, which comes before the master lock. One the request did not
// use is deleted after the master lock is left.
class SpareTransport {
 public:
  SpareTransport(uint32_t endpoint, const PeerEndpointNeighbours& neighbours)
      : transport_(endpoint == 0 || Endpoint(endpoint).peer != 0 ? 0u
                   : neighbours.create_transport != nullptr
                       ? neighbours.create_transport(endpoint)
                       : CreateSessionTransport(endpoint)) {}
  ~SpareTransport() {
    if (transport_ != 0) vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, transport_, 1u);
  }
  SpareTransport(const SpareTransport&) = delete;
  SpareTransport& operator=(const SpareTransport&) = delete;
  uint32_t Take() { return std::exchange(transport_, 0u); }

 private:
  uint32_t transport_;
};

bool BeginOpenLink(uint32_t endpoint, uint32_t caller, SpareTransport& spare) {
  PeerEndpointRecord& record = Endpoint(endpoint);
  if (!ClearFinishedSlot(record.close_operation) || !ClearFinishedSlot(record.open_operation) ||
      !ClearFinishedSlot(record.link_operation))
    return false;
  if (!connections::BeginCall(caller)) return false;
  if (record.peer == 0) {
    const uint32_t link = core_runtime::FrameworkNew(kPeerLinkBytes, core_runtime::kNoSourceFile, 0);
    if (link == 0) {
      FailBegunCaller(caller);
      return false;
    }
    const uint32_t transport = spare.Take();
    ConstructPeerLink(link, 0, transport);
    record.peer = link;
    // The transport told of its link (its slot 5). The default transport's class, the protocol
    // id table owner's, has only its deleting destructor: it is not called.
    if (transport != 0 && At<vdk::be_u32>(transport) != ProtocolIdTableOwnerTable()) {
      vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kTransportLinkSlot, transport, link);
    }
  }
  if (record.request_timeout_ms == 0) record.request_timeout_ms = record.timeout_ms;
  return true;
}

}  // namespace

PeerEndpointNeighbours GetPeerEndpointNeighbours() {
  const std::lock_guard held(neighbours_mutex);
  return Neighbours();
}

PeerEndpointNeighbours SetPeerEndpointNeighbours(const PeerEndpointNeighbours& neighbours) {
  const std::lock_guard held(neighbours_mutex);
  const PeerEndpointNeighbours old = Neighbours();
  Neighbours() = neighbours;
  return old;
}

uint32_t PeerEndpointTable() { return kPeerEndpointClass.Table(); }
uint32_t ClientPeerEndpointTable() { return kClientPeerEndpointClass.Table(); }

// --- Construction and teardown ------------------------------------------------------------------

uint32_t ConstructPeerEndpoint(uint32_t endpoint) {
  vdk::guest::Enter<"ConstructPeerEndpoint">();
  InstallIntoLinkNeighbours();
  PeerEndpointRecord& record = Endpoint(endpoint);
  record.table = PeerEndpointTable();
  record.word = 0;
  record.flag = 0;
  connections::ConstructCallContext(Field(endpoint, offsetof(PeerEndpointRecord, call)));
  record.close_call = 0;
  record.timeout_ms = kPeerEndpointTimeoutMs;
  record.peer = 0;
  record.port = 0;
  record.port_byte = 0;
  record.port_word = 1;
  record.server_protocol = 0;
  record.byte_b = 0;
  record.transport_factory = 0;
  protocol_types::ConstructOwningPointer(Field(endpoint, offsetof(PeerEndpointRecord, peer_holder)),
                                         0);
  record.open_operation = 0;
  record.link_operation = 0;
  record.close_operation = 0;
  record.request_timeout_ms = 0;
  record.first_marker = 0;
  record.second_marker = 0;
  record.ready_byte = 1;
  connection_manager::ConstructEndpointAddress(
      Field(endpoint, offsetof(PeerEndpointRecord, address)));
  connection_manager::AcquireFrameworkRoot();
  connection_manager::AcquireSlot1Object();
  AcquireProtocolRegistry();
  Endpoint(endpoint).port = static_cast<uint16_t>(serialisation::GetInstanceShortSetting());
  const uint32_t protocol = core_runtime::FrameworkNew(
      sizeof(client_proxies::ServerProtocolRecord), core_runtime::kNoSourceFile, 0);
  if (protocol != 0) {
    client_proxies::ConstructServerProtocol(protocol, 0);
    Endpoint(endpoint).server_protocol = protocol;
    client_proxies::SetProtocolId(protocol, kPeerEndpointServerProtocolId);
    client_proxies::SetFlags(protocol, kPeerEndpointServerProtocolFlags);
  }
  return endpoint;
}

uint32_t ConstructClientPeerEndpoint(uint32_t endpoint) {
  vdk::guest::Enter<"ConstructClientPeerEndpoint">();
  ConstructPeerEndpoint(endpoint);
  Endpoint(endpoint).table = ClientPeerEndpointTable();
  return endpoint;
}

namespace {

// The teardown; false when it was left undone because a close still uses the endpoint.
bool TearDownPeerEndpoint(uint32_t endpoint) {
  const uint32_t table = Endpoint(endpoint).table;
  Endpoint(endpoint).table = PeerEndpointTable();
  if (Endpoint(endpoint).peer != 0) {
    // Blocks until the close has ended (on the framework's own worker the wait returns at once).
    StackLocal<foundation::CallContextRecord> local;
    connections::ConstructCallContext(local.address());
    if (CloseLink(endpoint, local.address())) {
      connection_manager::WaitForCall(local.address(), -1);
    } else if (const uint32_t close = Endpoint(endpoint).close_operation;
               close != 0 && !Finished(close)) {
      // A close of the owner's still runs: it is waited for instead (it still uses the endpoint).
      connection_manager::WaitForAsyncOperation(close, -1);
    }
    const bool pending =
        local->state == static_cast<uint32_t>(CallState::kInProgress) ||
        (Endpoint(endpoint).close_operation != 0 && !Finished(Endpoint(endpoint).close_operation));
    connections::DestroyCallContext(local.address());
    if (pending) {
      // The wait could not be served (the framework's own worker): the close goes on using the
      // endpoint, so the endpoint is kept whole rather than freed under it.
      Endpoint(endpoint).table = table;
      VDK_LOG_ERROR(foundation::OnlineLog(),
                    "peer endpoint {:#x} torn down while its close still runs; kept", endpoint);
      return false;
    }
  }
  PeerEndpointRecord& record = Endpoint(endpoint);
  if (const uint32_t op = record.close_operation; op != 0) {
    vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, op);
  }
  if (const uint32_t op = record.open_operation; op != 0) {
    vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, op);
  }
  if (const uint32_t op = record.link_operation; op != 0) {
    record.link_operation = 0;
    vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, op);
  }
  if (const uint32_t protocol = record.server_protocol; protocol != 0) {
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, protocol, 1u);
  }
  record.server_protocol = 0;
  record.close_call = 0;
  for (vdk::be_u32* marker : {&record.first_marker, &record.second_marker}) {
    if (const uint32_t object = *marker; object != 0) {
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 1u);
      *marker = 0;
    }
  }
  ReleaseProtocolRegistry();
  if (const uint32_t host = serialisation::GetSlot1Object(); host != 0) {
    vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, host);
  }
  serialisation::ReleaseFrameworkRoot();
  connection_manager::DestroyEndpointAddress(Field(endpoint, offsetof(PeerEndpointRecord, address)));
  protocol_types::DestroyOwningPointer(Field(endpoint, offsetof(PeerEndpointRecord, peer_holder)));
  connections::DestroyCallContext(Field(endpoint, offsetof(PeerEndpointRecord, call)));
  Endpoint(endpoint).flag = 0;
  return true;
}

bool TearDownClientPeerEndpoint(uint32_t endpoint) {
  Endpoint(endpoint).table = ClientPeerEndpointTable();
  return TearDownPeerEndpoint(endpoint);
}

}  // namespace

void DestroyPeerEndpoint(uint32_t endpoint) {
  vdk::guest::Enter<"DestroyPeerEndpoint">();
  DeleteWith(&TearDownPeerEndpoint, endpoint, 0);
}

void DestroyClientPeerEndpoint(uint32_t endpoint) {
  vdk::guest::Enter<"DestroyClientPeerEndpoint">();
  DeleteWith(&TearDownClientPeerEndpoint, endpoint, 0);
}

void FinishKeptTeardown(uint32_t close) {
  if (close == 0 || !Finished(close)) return;
  const uint32_t endpoint = At<CloseLinkOperationRecord>(close).endpoint;
  {
    const std::lock_guard held(kept_mutex);
    if (!KeptTeardowns().contains(endpoint)) return;
  }
  connections::RunOutsideMasterLock(close, &RunKeptTeardown);
}

uint32_t DeletePeerEndpoint(uint32_t endpoint, uint32_t flags) {
  vdk::guest::Enter(kDeletePeerEndpointEntry);
  return DeleteWith(&TearDownPeerEndpoint, endpoint, flags);
}
VDK_GUEST_FUNCTION(kDeletePeerEndpointEntry, DeletePeerEndpoint);

uint32_t DeleteClientPeerEndpoint(uint32_t endpoint, uint32_t flags) {
  vdk::guest::Enter(kDeleteClientPeerEndpointEntry);
  return DeleteWith(&TearDownClientPeerEndpoint, endpoint, flags);
}
VDK_GUEST_FUNCTION(kDeleteClientPeerEndpointEntry, DeleteClientPeerEndpoint);

// Slot 3: the link release's notice that the peer was reset. The endpoint itself keeps nothing
// that depends on the peer, so it has nothing to do.
uint32_t OnLinkReset(uint32_t /*endpoint*/) {
  vdk::guest::Enter(kOnLinkResetEntry);
  return 0;
}
VDK_GUEST_FUNCTION(kOnLinkResetEntry, OnLinkReset);

// --- Link release and close ---------------------------------------------------------------------

bool StartLinkRelease(uint32_t endpoint, uint32_t caller, uint32_t link) {
  vdk::guest::Enter<"StartLinkRelease">();
  if (endpoint == 0 || caller == 0) return false;
  PeerEndpointRecord& record = Endpoint(endpoint);
  if (!ClearFinishedSlot(record.link_operation)) return false;
  if (!connections::BeginCall(caller)) return false;
  if (record.peer == 0) {
    StackLocal<foundation::FrameworkResult> result;
    foundation::StoreResult(result.address(), foundation::kResultSuccess);
    connections::MarkCallSucceeded(caller, result.address());
    return true;
  }
  const uint32_t operation = core_runtime::FrameworkNew(sizeof(LinkReleaseOperationRecord),
                                                        core_runtime::kNoSourceFile, 0);
  if (operation == 0) {
    FailBegunCaller(caller);
    return false;
  }
  ConstructLinkReleaseOperation(operation, CallIdOf(caller), endpoint, link);
  HoldAndSchedule(Endpoint(endpoint).link_operation, operation);
  return true;
}

bool ReleaseLink(uint32_t endpoint, uint32_t caller, uint32_t link) {
  vdk::guest::Enter<"ReleaseLink">();
  if (endpoint == 0 || caller == 0) return false;
  const connections::MasterLockScope lock;
  PeerEndpointRecord& record = Endpoint(endpoint);
  if (!ClearFinishedSlot(record.close_operation) || !ClearFinishedSlot(record.open_operation))
    return false;
  return StartLinkRelease(endpoint, caller, link);
}

bool ReleaseLinkForward(uint32_t endpoint, uint32_t caller, uint32_t link) {
  vdk::guest::Enter<"ReleaseLinkForward">();
  return ReleaseLink(endpoint, caller, link);
}

void ReleaseLinkAfterWithdraw(uint32_t endpoint, uint32_t caller, uint32_t link) {
  vdk::guest::Enter<"ReleaseLinkAfterWithdraw">();
  if (endpoint == 0 || caller == 0) return;
  WithdrawSecondMarker(endpoint, caller);
  ReleaseLink(endpoint, caller, link);
}

bool ReleaseLinkAndWait(uint32_t endpoint, uint32_t link) {
  vdk::guest::Enter<"ReleaseLinkAndWait">();
  if (endpoint == 0) return false;
  StackLocal<foundation::CallContextRecord> local;
  connections::ConstructCallContext(local.address());
  WithdrawSecondMarker(endpoint, local.address());
  if (!ReleaseLink(endpoint, local.address(), link) &&
      local->state == static_cast<uint32_t>(CallState::kIdle) &&
      connections::StartCallContext(local.address())) {
    // Refused before the local context was begun: an Idle context runs no completion callbacks
    // when it is destroyed, so it is ended (Failed) here and the marker withdrawn for it is
    // announced again.
    connections::SetCallContextStateDefault(local.address(),
                                            static_cast<uint32_t>(CallState::kFailed));
  }
  connection_manager::WaitForCall(local.address(), -1);
  const bool succeeded =
      local->state == static_cast<uint32_t>(CallState::kSucceeded) &&
      foundation::ResultSucceeded(local.address() +
                                  static_cast<uint32_t>(offsetof(foundation::CallContextRecord,
                                                                 result)));
  connections::DestroyCallContext(local.address());
  return succeeded;
}

bool StartCloseOperation(uint32_t endpoint) {
  vdk::guest::Enter<"StartCloseOperation">();
  if (endpoint == 0) return false;
  const connections::MasterLockScope lock;
  PeerEndpointRecord& record = Endpoint(endpoint);
  if (!ClearFinishedSlot(record.close_operation)) return false;
  const uint32_t caller = record.close_call;
  const uint32_t operation = core_runtime::FrameworkNew(sizeof(CloseLinkOperationRecord),
                                                        core_runtime::kNoSourceFile, 0);
  if (operation == 0) {
    // The pending close caller would otherwise never end.
    if (caller != 0 &&
        At<foundation::CallContextRecord>(caller).state ==
            static_cast<uint32_t>(CallState::kInProgress)) {
      FailBegunCaller(caller);
    }
    return false;
  }
  ConstructCloseLinkOperation(operation, CallIdOf(caller), endpoint);
  HoldAndSchedule(Endpoint(endpoint).close_operation, operation);
  return true;
}

bool StartCloseOperationFromPointer(uint32_t endpoint_pointer) {
  vdk::guest::Enter<"StartCloseOperationFromPointer">();
  // A pointer naming no guest memory is not read.
  if (!vdk::guest::HoldsBytes(endpoint_pointer, 4)) return false;
  const uint32_t endpoint = At<vdk::be_u32>(endpoint_pointer);
  return endpoint != 0 && StartCloseOperation(endpoint);
}

void CloseAfterEndpointCall(uint32_t /*context*/, uint32_t endpoint_pointer) {
  vdk::guest::Enter(kCloseAfterEndpointCallEntry);
  StartCloseOperationFromPointer(endpoint_pointer);
}
VDK_GUEST_FUNCTION(kCloseAfterEndpointCallEntry, CloseAfterEndpointCall);

bool CloseLink(uint32_t endpoint, uint32_t caller) {
  vdk::guest::Enter<"CloseLink">();
  if (endpoint == 0 || caller == 0) return false;
  const connections::MasterLockScope lock;
  PeerEndpointRecord& record = Endpoint(endpoint);
  // A close still running keeps its caller: a second one is refused before it is begun, so that
  // the first caller is not forgotten.
  if (const uint32_t op = record.close_operation; op != 0 && !Finished(op)) return false;
  if (!connections::BeginCall(caller)) return false;
  record.close_call = caller;
  const uint32_t own = Field(endpoint, offsetof(PeerEndpointRecord, call));
  if (At<foundation::CallContextRecord>(own).state ==
      static_cast<uint32_t>(CallState::kInProgress)) {
    StackLocal<vdk::be_u32> argument;
    *argument = endpoint;
    shared_objects::AddCompletionCallback(own, kCloseAfterEndpointCallEntry.kAddress,
                                          argument.address(), true);
    return true;
  }
  // StartCloseOperation fails the begun caller itself when it cannot make the operation.
  return StartCloseOperation(endpoint);
}

// --- Open-link requests ---------------------------------------------------------------------

bool StartOpenLink(uint32_t endpoint, uint32_t caller, uint32_t result_out, uint32_t account_name,
                   uint32_t password, uint32_t host, uint32_t port, uint32_t link_out,
                   uint32_t extra_out1, uint32_t extra_out2) {
  vdk::guest::Enter<"StartOpenLink">();
  if (endpoint == 0 || caller == 0) return false;
  const PeerEndpointNeighbours neighbours = GetPeerEndpointNeighbours();
  SpareTransport spare(endpoint, neighbours);
  const connections::MasterLockScope lock;
  if (!BeginOpenLink(endpoint, caller, spare)) return false;
  SetPeerLinkAccount(Endpoint(endpoint).peer, account_name, password);
  const uint32_t operation =
      core_runtime::FrameworkNew(kOpenLinkOperationBytes, core_runtime::kNoSourceFile, 0);
  if (operation == 0) {
    FailBegunCaller(caller);
    return false;
  }
  StackLocal<vdk::be_u32> account;
  strings::StringInitEmpty(account.address());
  collections::SecretStringAssignCStr(account.address(), account_name);
  ConstructOpenLinkOperation(operation, CallIdOf(caller), endpoint, result_out, account.address(),
                             password, host, static_cast<uint16_t>(port), link_out, extra_out1,
                             extra_out2, Endpoint(endpoint).request_timeout_ms);
  collections::SecretStringDestroy(account.address());
  HoldAndSchedule(Endpoint(endpoint).open_operation, operation);
  return true;
}

bool StartOpenLinkWithObjects(uint32_t endpoint, uint32_t caller, uint32_t result_out,
                              uint32_t password, uint32_t host, uint32_t port, uint32_t account,
                              uint32_t data, uint32_t link_out) {
  vdk::guest::Enter<"StartOpenLinkWithObjects">();
  if (endpoint == 0 || caller == 0) return false;
  const PeerEndpointNeighbours neighbours = GetPeerEndpointNeighbours();
  SpareTransport spare(endpoint, neighbours);
  const connections::MasterLockScope lock;
  if (!BeginOpenLink(endpoint, caller, spare)) return false;
  const uint32_t link = Endpoint(endpoint).peer;
  // The account object's name: the FrameworkString after its first two words (none: empty).
  const uint32_t object = account != 0 ? protocol_types::OwnedObject(account) : 0;
  SetPeerLinkAccount(link, 0, password);
  if (object != 0) SetPeerLinkAccountName(link, object + 8);
  const uint32_t operation = core_runtime::FrameworkNew(kOpenLinkWithObjectsOperationBytes,
                                                        core_runtime::kNoSourceFile, 0);
  if (operation == 0) {
    FailBegunCaller(caller);
    return false;
  }
  ConstructOpenLinkWithObjectsOperation(operation, CallIdOf(caller), endpoint, result_out, password,
                                        host, static_cast<uint16_t>(port), account, data, link_out,
                                        Endpoint(endpoint).request_timeout_ms);
  HoldAndSchedule(Endpoint(endpoint).open_operation, operation);
  return true;
}

bool OpenLink(uint32_t endpoint, uint32_t caller, uint32_t account_name, uint32_t password,
              uint32_t host, uint32_t port, uint32_t link_out) {
  return StartOpenLink(endpoint, caller, 0, account_name, password, host, port, link_out, 0, 0);
}

bool OpenLinkWithReply(uint32_t endpoint, uint32_t caller, uint32_t account_name,
                       uint32_t password, uint32_t host, uint32_t port, uint32_t link_out,
                       uint32_t extra_out1) {
  return StartOpenLink(endpoint, caller, 0, account_name, password, host, port, link_out,
                       extra_out1, 0);
}

bool OpenLinkWithReplies(uint32_t endpoint, uint32_t caller, uint32_t account_name,
                         uint32_t password, uint32_t host, uint32_t port, uint32_t extra_out2,
                         uint32_t link_out, uint32_t extra_out1) {
  return StartOpenLink(endpoint, caller, 0, account_name, password, host, port, link_out,
                       extra_out1, extra_out2);
}

bool OpenLinkAfterWithdraw(uint32_t endpoint, uint32_t caller, uint32_t account_name,
                           uint32_t password, uint32_t host, uint32_t port, uint32_t link_out,
                           uint32_t extra_out1) {
  if (endpoint != 0 && caller != 0) WithdrawFirstMarker(endpoint, caller);
  return StartOpenLink(endpoint, caller, 0, account_name, password, host, port, link_out,
                       extra_out1, 0);
}

// --- The class's slots ------------------------------------------------------------------------

uint32_t OpenLinkSlot(uint32_t endpoint, uint32_t caller, uint32_t account_name,
                      uint32_t password, uint32_t host, uint32_t port, uint32_t link_out) {
  vdk::guest::Enter(kOpenLinkEntry);
  return OpenLink(endpoint, caller, account_name, password, host, port, link_out) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kOpenLinkEntry, OpenLinkSlot);

uint32_t OpenLinkWithReplySlot(uint32_t endpoint, uint32_t caller, uint32_t account_name,
                               uint32_t password, uint32_t host, uint32_t port, uint32_t link_out,
                               uint32_t extra_out1) {
  vdk::guest::Enter(kOpenLinkWithReplyEntry);
  return OpenLinkWithReply(endpoint, caller, account_name, password, host, port, link_out,
                           extra_out1)
             ? 1u
             : 0u;
}
VDK_GUEST_FUNCTION(kOpenLinkWithReplyEntry, OpenLinkWithReplySlot);

uint32_t OpenLinkWithRepliesSlot(uint32_t endpoint, uint32_t caller, uint32_t account_name,
                                 uint32_t password, uint32_t host, uint32_t port,
                                 uint32_t extra_out2, uint32_t link_out, uint32_t extra_out1) {
  vdk::guest::Enter(kOpenLinkWithRepliesEntry);
  return OpenLinkWithReplies(endpoint, caller, account_name, password, host, port, extra_out2,
                             link_out, extra_out1)
             ? 1u
             : 0u;
}
VDK_GUEST_FUNCTION(kOpenLinkWithRepliesEntry, OpenLinkWithRepliesSlot);

uint32_t OpenLinkAfterWithdrawSlot(uint32_t endpoint, uint32_t caller, uint32_t account_name,
                                   uint32_t password, uint32_t host, uint32_t port,
                                   uint32_t link_out, uint32_t extra_out1) {
  vdk::guest::Enter(kOpenLinkAfterWithdrawEntry);
  return OpenLinkAfterWithdraw(endpoint, caller, account_name, password, host, port, link_out,
                               extra_out1)
             ? 1u
             : 0u;
}
VDK_GUEST_FUNCTION(kOpenLinkAfterWithdrawEntry, OpenLinkAfterWithdrawSlot);

uint32_t ReleaseLinkSlot(uint32_t endpoint, uint32_t caller, uint32_t link) {
  vdk::guest::Enter(kReleaseLinkEntry);
  return ReleaseLink(endpoint, caller, link) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kReleaseLinkEntry, ReleaseLinkSlot);

uint32_t ReleaseLinkForwardSlot(uint32_t endpoint, uint32_t caller, uint32_t link) {
  vdk::guest::Enter(kReleaseLinkForwardEntry);
  return ReleaseLinkForward(endpoint, caller, link) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kReleaseLinkForwardEntry, ReleaseLinkForwardSlot);

void ReleaseLinkAfterWithdrawSlot(uint32_t endpoint, uint32_t caller, uint32_t link) {
  vdk::guest::Enter(kReleaseLinkAfterWithdrawEntry);
  ReleaseLinkAfterWithdraw(endpoint, caller, link);
}
VDK_GUEST_FUNCTION(kReleaseLinkAfterWithdrawEntry, ReleaseLinkAfterWithdrawSlot);

uint32_t ReleaseLinkAndWaitSlot(uint32_t endpoint, uint32_t link) {
  vdk::guest::Enter(kReleaseLinkAndWaitEntry);
  return ReleaseLinkAndWait(endpoint, link) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kReleaseLinkAndWaitEntry, ReleaseLinkAndWaitSlot);

uint32_t CloseLinkSlot(uint32_t endpoint, uint32_t caller) {
  vdk::guest::Enter(kCloseLinkEntry);
  return CloseLink(endpoint, caller) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kCloseLinkEntry, CloseLinkSlot);

}  // namespace tavo::online::remote_calls
