// The framework's protocol host: its class, construction and destruction, its endpoint maps and
// the notification of its endpoints when a connection goes.
#include "online/client_proxies/hosts/protocol_host_tables.h"

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/logging.h>

#include "online/call_handlers/tickets/ticket_gate.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/jobs/client_proxies_job_records.h"
#include "online/client_proxies/jobs/posted_jobs.h"
#include "online/client_proxies/hosts/protocol_host_base.h"
#include "online/client_proxies/hosts/protocol_traffic.h"
#include "online/collections/container_trees.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/framework/thread_scopes.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connections/calls/call_completion.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/results_records.h"
#include "online/protocol_types/small_types/small_shared_types.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/http/framework_access.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

// These typed handles call through the slot in the object's own table, so a derived endpoint or
// host that fills the slot with its own method gets the call instead of the functions below.
inline constexpr vdk::guest::Method<kEndpointKindSlot, uint32_t(uint32_t)> kEndpointKind;
inline constexpr vdk::guest::Method<kEndpointCloneSlot, uint32_t(uint32_t)> kEndpointClone;
inline constexpr vdk::guest::Method<kEndpointConnectionLostSlot,
                                    void(uint32_t, uint32_t, uint32_t)>
    kEndpointConnectionLost;
inline constexpr vdk::guest::Method<kHostAddEndpointSlot, uint32_t(uint32_t, uint32_t)>
    kHostAddEndpoint;
inline constexpr vdk::guest::Method<kHostFindOrCloneEndpointSlot,
                                    uint32_t(uint32_t, uint32_t, uint32_t)>
    kHostFindOrClone;

// Host slots 0 to 13 (HostSlot).
constexpr std::array<uint32_t, kHostSlotCount> kHostSlots{
    kDeleteFrameworkProtocolHostEntry.kAddress, kHostAlwaysTrueEntry.kAddress,
    kServeRequestEntry.kAddress,                kDeliverReplyByProtocolIdEntry.kAddress,
    kAddHostEndpointEntry.kAddress,             kRemoveHostEndpointEntry.kAddress,
    kFindOrCloneHostEndpointEntry.kAddress,     kHostFirstNoticeEntry.kAddress,
    kHostSecondNoticeEntry.kAddress,            kHostConnectionLostEntry.kAddress,
    kFindServingEndpointEntry.kAddress,         kDeliverLocalCallEntry.kAddress,
    kHostSendEntry.kAddress,                    kHostSecondSendEntry.kAddress};
// The position in kHostSlots is the slot number: index 4 is the entry kHostAddEndpoint reaches,
// index 6 the one kHostFindOrClone reaches. Reordering the array would send those calls to other
// methods without a compile error.
constinit const foundation::FrameworkClass kHostClass{"FrameworkProtocolHost", kHostSlots};

// Slot 0 deletes, slot 1 enters and slot 2 leaves.
constexpr std::array<uint32_t, kGuardSlotCount> kGuardSlots{
    kDeleteDispatchGuardEntry.kAddress, kEnterDispatchGuardEntry.kAddress,
    kLeaveDispatchGuardEntry.kAddress};
constinit const foundation::FrameworkClass kGuardClass{"DispatchGuard", kGuardSlots};
// The base class has the delete slot alone. A guard set back to this table can no longer be
// entered or left through it, so that step has to come after the last dispatched call.
constexpr std::array<uint32_t, 1> kGuardBaseSlots{kDeleteDispatchGuardBaseEntry.kAddress};
constinit const foundation::FrameworkClass kGuardBaseClass{"DispatchGuardBase",
                                                           kGuardBaseSlots};

FrameworkProtocolHostRecord& Host(uint32_t host) {
  return At<FrameworkProtocolHostRecord>(host);
}
// The tree functions take the guest address of a map's head rather than a host reference, hence
// the offset arithmetic here and in the two functions below.
uint32_t OtherMap(uint32_t host) {
  return host + static_cast<uint32_t>(offsetof(FrameworkProtocolHostRecord, other_endpoints));
}
uint32_t KindOneMap(uint32_t host) {
  return host + static_cast<uint32_t>(offsetof(FrameworkProtocolHostRecord, kind_one_endpoints));
}
uint32_t TrafficMap(uint32_t host) {
  return host + static_cast<uint32_t>(offsetof(FrameworkProtocolHostRecord, traffic));
}
ProtocolClientRecord& Endpoint(uint32_t endpoint) {
  return At<ProtocolClientRecord>(endpoint);
}

uint16_t KeyOf(uint32_t element) {
  return At<EndpointMapElement>(element).protocol_id;
}
// Half of the map's ordering: true when the element sorts before the id. With KeyBefore it settles
// equality: for id 7, an element with key 5 is before, one with key 9 is after, and one with key 7
// is neither, which makes it the match.
auto ElementBefore(uint16_t id) {
  return [id](uint32_t element) { return KeyOf(element) < id; };
}
auto KeyBefore(uint16_t id) {
  return [id](uint32_t element) { return id < KeyOf(element); };
}

// Returns the tree's end node when the id is absent; callers compare with TreeEnd before they read
// or erase the node. TreeFind takes the element test first, while ContainerTreeInsertUnique below
// takes the key test first, and swapping the pair would compile all the same.
uint32_t MapNode(uint32_t map, uint16_t id) {
  return strings::TreeFind(map, ElementBefore(id), KeyBefore(id));
}

}  // namespace

// Takes no lock itself, so the caller holds the master lock. The element is put together in a
// guest stack local because the insert wants a guest address and a size.
bool EndpointMapInsert(uint32_t map, uint16_t id, uint32_t endpoint) {
  vdk::guest::StackLocal<EndpointMapElement> element;
  element->protocol_id = id;
  element->endpoint = endpoint;
  const collections::TreeInsertResult inserted = collections::ContainerTreeInsertUnique(
      map, element.address(), sizeof(EndpointMapElement), KeyBefore(id), ElementBefore(id));
  return inserted.inserted;
}

namespace {

// Erases by id without looking at the endpoint stored there. The end node is no element, so a
// missing id has to return before the erase.
bool MapErase(uint32_t map, uint16_t id) {
  const uint32_t node = MapNode(map, id);
  if (node == strings::TreeEnd(map)) return false;
  collections::ContainerTreeErase(map, node);
  return true;
}

}  // namespace

// The entries are copied into a host vector, so later changes to the map cannot disturb a loop
// over it. The pointers hold no reference and may be stale by the time they are used: look the id
// up again before calling one.
std::vector<std::pair<uint16_t, uint32_t>> EndpointMapSnapshot(uint32_t map) {
  std::vector<std::pair<uint16_t, uint32_t>> entries;
  strings::ForEachInTree(map, [&entries](uint32_t node) {
    const EndpointMapElement& element = At<EndpointMapElement>(strings::TreeElement(node));
    entries.emplace_back(element.protocol_id, element.endpoint);
  });
  return entries;
}

namespace {

// The answer chooses the map on registration and again on removal, so an endpoint must report the
// same kind for as long as it is registered; otherwise the removal searches the wrong map.
uint32_t EndpointKind(uint32_t endpoint) {
  return kEndpointKind(endpoint);
}

// The clone of `source` (slot 21), given the source's protocol id when its own is 0, registered
// here through slot 4. The clone, or 0.
uint32_t CloneInto(uint32_t host, uint32_t source) {
  const uint32_t copy = kEndpointClone(source);
  if (copy == 0) return 0;
  // This has to precede the registration, which files the clone under its protocol id. A clone
  // still at 0 would be entered under 0 and a lookup of the real id would miss it.
  if (Endpoint(copy).protocol_id == 0) Endpoint(copy).protocol_id = Endpoint(source).protocol_id;
  // Going through slot 4 also makes this host the clone's host. The answer is ignored, so a caller
  // can receive a clone that is in no map.
  kHostAddEndpoint(host, copy);
  return copy;
}

// Calls every endpoint of `map` still named by it when its turn comes, under the master lock,
// with a caller record of the connection pushed around each call.
void TellEndpoints(uint32_t map, uint32_t connection, uint32_t argument) {
  // Held over the whole walk, the endpoint calls included. An endpoint that registers or removes
  // another one during its call takes the same lock again on this thread, so the lock has to allow
  // nesting.
  const connections::MasterLockScope lock;
  const uint32_t registry = serialisation::GetRootAuxObject();
  // Both words and the address are read once, before the first call, so all endpoints of this walk
  // see the same caller even if one of them changes the connection.
  const uint32_t first = ConnectionRegistration1(connection);
  const uint32_t second = ConnectionRegistration2(connection);
  const uint32_t address = ConnectionPeerAddress(connection);
  for (const auto& [id, endpoint] : EndpointMapSnapshot(map)) {
    // With a snapshot of {3: A, 5: B}, A may remove id 5 during its call; the lookup then gives 0,
    // not B, and B is skipped. If A puts C under 5 instead, the lookup gives C and neither B nor C
    // is called in this walk.
    if (EndpointMapFind(map, id) != endpoint) continue;
    // The push and the pop test the same local, so they stay paired even if the root goes away
    // during the call.
    if (registry != 0) connection_manager::PushThreadScope(registry, first, second, address, 0);
    kEndpointConnectionLost(endpoint, connection, argument);
    if (registry != 0) connection_manager::PopThreadScope(registry);
  }
}

}  // namespace

uint32_t FrameworkProtocolHostTable() {
  return kHostClass.Table();
}
uint32_t DispatchGuardTable() {
  return kGuardClass.Table();
}
uint32_t DispatchGuardBaseTable() {
  return kGuardBaseClass.Table();
}

uint32_t ConnectionPeerAddress(uint32_t connection) {
  if (!vdk::guest::Holds<connection_manager::TransportConnection>(connection)) return 0;
  // A connection without a socket block yields 0. Otherwise the word at offset 4 is read as
  // big-endian, so the bytes 7F 00 00 01 give 0x7F000001.
  const uint32_t block = connection_manager::GetAddressSocketBlock(
      connection + static_cast<uint32_t>(offsetof(connection_manager::TransportConnection, peer)));
  return block == 0 ? 0 : At<vdk::be_u32>(block + 4).get();
}
// The connection whose registration words name the caller: a forwarding connection in front of
// `connection` answers for it (the principal a ticket proved is recorded there). Every connection
// starts with the same base, so the words lie at the same offsets; only the base is required.
static uint32_t RegistrationWordsOf(uint32_t connection) {
  // The offset just past the second registration word: a holder needs that many bytes and not a
  // whole TransportConnection, which a different kind of connection may not have.
  constexpr uint32_t kThroughRegistrations =
      offsetof(connection_manager::TransportConnection, registration2) + 4;
  const uint32_t holder = call_handlers::RegistrationHolder(connection);
  // The check is made on the holder, not on the connection passed in, because the holder is what
  // the two readers below dereference. Their answer of 0 therefore means either a zero word or no
  // readable holder.
  return vdk::guest::HoldsBytes(holder, kThroughRegistrations) ? holder : 0;
}
uint32_t ConnectionRegistration1(uint32_t connection) {
  const uint32_t holder = RegistrationWordsOf(connection);
  return holder == 0 ? 0 : At<connection_manager::TransportConnection>(holder).registration1.get();
}
uint32_t ConnectionRegistration2(uint32_t connection) {
  const uint32_t holder = RegistrationWordsOf(connection);
  return holder == 0 ? 0 : At<connection_manager::TransportConnection>(holder).registration2.get();
}

uint32_t ConstructFrameworkProtocolHost(uint32_t host, uint32_t reply_delegate) {
  vdk::guest::Enter<"ConstructFrameworkProtocolHost">();
  ConstructProtocolHost(host);
  FrameworkProtocolHostRecord& record = Host(host);
  // Must follow ConstructProtocolHost, which writes the base's own class; in the other order the
  // host would keep the base's table and lose the slots listed in kHostSlots.
  record.base.table = FrameworkProtocolHostTable();
  collections::ContainerTreeInit(OtherMap(host));
  collections::ContainerTreeInit(KindOneMap(host));
  record.current_connection = 0;
  record.reply_delegate = reply_delegate;
  DispatchGuardRecord& guard = record.guard;
  guard.table = DispatchGuardTable();
  guard.words[0] = 0;
  guard.words[1] = 0;
  guard.mode = kDispatchGuardConstructedMode;
  guard.last_word = 0;
  guard.mode = kDispatchGuardRunningMode;
  collections::ContainerTreeInit(TrafficMap(host));
  return host;
}

void DestroyFrameworkProtocolHost(uint32_t host) {
  vdk::guest::Enter<"DestroyFrameworkProtocolHost">();
  // From here on slot calls reach this class and no longer a derived one, whose part is already
  // torn down. Calls that finish during the wait below still find working methods.
  Host(host).base.table = FrameworkProtocolHostTable();
  // A call under dispatch still uses the endpoint maps, the traffic map and the dispatch guard
  // (its leave ends the run): the wait comes first, and what a call still under dispatch after
  // it uses is left behind with the host's storage.
  WaitForHostFinalCall(host);
  // The stack is counted again because the wait can also end at its limit with calls still
  // running.
  if (const uint32_t calls = HostCallsUnderDispatch(host); calls != 0) {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "protocol host {:#x}: {} call(s) still under dispatch; its endpoint and traffic "
                 "maps are left behind",
                 host, calls);
  } else {
    // Safe to change only in this branch: a running call still has to leave the guard through slot
    // 2, which the base table lacks.
    Host(host).guard.table = DispatchGuardBaseTable();
    collections::ContainerTreeDestroy(KindOneMap(host));
    collections::ContainerTreeDestroy(OtherMap(host));
    DestroyTrafficMap(TrafficMap(host));
  }
  // Reached from both branches; it makes its own check for calls under dispatch before it destroys
  // the registry.
  DestroyProtocolHostAfterWait(host);
}

uint32_t DeleteFrameworkProtocolHost(uint32_t host, uint32_t flags) {
  vdk::guest::Enter<"DeleteFrameworkProtocolHost">();
  DestroyFrameworkProtocolHost(host);
  // The block is not freed directly, since a call that outlasted the wait still uses the maps and
  // the registry inside it; ReleaseHostStorage makes that decision.
  if ((flags & foundation::kDeleteStorage) != 0) ReleaseHostStorage(host);
  return host;
}
// Binds the function to the entry whose address stands in kHostSlots, which is how a call through
// the table arrives here.
VDK_GUEST_FUNCTION(kDeleteFrameworkProtocolHostEntry, DeleteFrameworkProtocolHost);

uint32_t EndpointMapFind(uint32_t map, uint16_t id) {
  const uint32_t node = MapNode(map, id);
  // Absence is reported as 0, so an entry that stored endpoint 0 would look the same as no entry.
  if (node == strings::TreeEnd(map)) return 0;
  return At<EndpointMapElement>(strings::TreeElement(node)).endpoint;
}

bool AddHostEndpoint(uint32_t host, uint32_t endpoint) {
  vdk::guest::Enter<"AddHostEndpoint">();
  const connections::MasterLockScope lock;
  if (Endpoint(endpoint).host != host) Endpoint(endpoint).host = host;
  // Ids are unique within one map, not within the host: id 10 can be registered once as a kind-1
  // endpoint and once in the other map.
  const uint32_t map = EndpointMapForKind(host, EndpointKind(endpoint));
  return EndpointMapInsert(map, Endpoint(endpoint).protocol_id, endpoint);
}
namespace {
// The table's form of the call: guest callers expect a whole word, so the bool becomes 1 or 0.
uint32_t AddHostEndpointSlot(uint32_t host, uint32_t endpoint) {
  return AddHostEndpoint(host, endpoint) ? 1 : 0;
}
}  // namespace
VDK_GUEST_FUNCTION(kAddHostEndpointEntry, AddHostEndpointSlot);

bool RemoveHostEndpoint(uint32_t host, uint32_t endpoint) {
  vdk::guest::Enter<"RemoveHostEndpoint">();
  const connections::MasterLockScope lock;
  // Kind and id are both read from the endpoint, so it must still be alive here and must carry the
  // id it was registered under. Its host field is left as it was.
  const uint32_t map = EndpointMapForKind(host, EndpointKind(endpoint));
  return MapErase(map, Endpoint(endpoint).protocol_id);
}

void UnregisterMappedEndpoint(uint32_t host, uint32_t endpoint) {
  vdk::guest::Enter<"UnregisterMappedEndpoint">();
  RemoveHostEndpoint(host, endpoint);
}
VDK_GUEST_FUNCTION(kRemoveHostEndpointEntry, UnregisterMappedEndpoint);

// Works from the id alone and does not touch the endpoint, unlike RemoveHostEndpoint, which has to
// call it for its kind.
bool RemoveSecondMapEntry(uint32_t host, uint16_t id) {
  vdk::guest::Enter<"RemoveSecondMapEntry">();
  const connections::MasterLockScope lock;
  return MapErase(KindOneMap(host), id);
}

uint32_t FindOrCloneHostEndpoint(uint32_t host, uint16_t id, uint32_t kind) {
  vdk::guest::Enter<"FindOrCloneHostEndpoint">();
  const connections::MasterLockScope lock;
  // The chain up to the first host that holds the endpoint (or has no delegate), then the clones
  // on the way back down, each from the endpoint of the host above it.
  std::vector<uint32_t> chain{host};
  // This first walk only reads. If no host in the chain has the id, the function returns 0 before
  // any clone has been made.
  uint32_t source = EndpointMapFind(EndpointMapForKind(host, kind), id);
  while (source == 0) {
    const uint32_t delegate = Host(chain.back()).reply_delegate;
    if (delegate == 0) return 0;
    // The chain counts this host too, so at most 63 delegates are searched. Without the limit, two
    // hosts that are each other's delegate would keep the loop running forever.
    if (chain.size() >= kMaxHostChain) {
      VDK_LOG_ERROR(foundation::OnlineLog(),
                    "protocol host {:#x}: delegate chain longer than {} hosts, protocol {} not found",
                    host, kMaxHostChain, id);
      return 0;
    }
    chain.push_back(delegate);
    source = EndpointMapFind(EndpointMapForKind(delegate, kind), id);
  }
  if (chain.size() == 1) return source;
  // The delegate's own slot 6 answers for the rest of the chain: the host just below the one
  // holding the endpoint clones it, and so on down to this host.
  const uint32_t delegate = chain[1];
  // With A delegating to B and B to C, and only C holding id 5, the chain is {A, B, C}: B's slot 6
  // clones C's endpoint into B, and A then clones B's. With only two hosts, the source already
  // belongs to the delegate and is cloned directly.
  const uint32_t upper = chain.size() == 2 ? source : kHostFindOrClone(delegate, id, kind);
  if (upper == 0) return 0;
  return CloneInto(host, upper);
}
namespace {
uint32_t FindOrCloneHostEndpointSlot(uint32_t host, uint32_t id, uint32_t kind) {
  // Only the low 16 bits of the guest word count as the id: 0x10005 looks up protocol 5.
  return FindOrCloneHostEndpoint(host, static_cast<uint16_t>(id), kind);
}
}  // namespace
VDK_GUEST_FUNCTION(kFindOrCloneHostEndpointEntry, FindOrCloneHostEndpointSlot);

bool CopyDelegateEndpoints(uint32_t host) {
  vdk::guest::Enter<"CopyDelegateEndpoints">();
  const uint32_t delegate = Host(host).reply_delegate;
  if (delegate == 0) return true;
  const connections::MasterLockScope lock;
  for (const auto& [id, source] : EndpointMapSnapshot(KindOneMap(delegate))) {
    // Skipping ids already present avoids making a clone that slot 4 would then refuse, leaving it
    // in no map.
    if (EndpointMapFind(KindOneMap(host), id) != 0) continue;
    // Each clone runs endpoint and host code that may change the delegate's map, so the source
    // must still be registered there before it is used.
    if (EndpointMapFind(KindOneMap(delegate), id) != source) continue;
    CloneInto(host, source);
  }
  return true;
}

uint32_t FindServingEndpoint(uint32_t host, uint16_t id) {
  vdk::guest::Enter<"FindServingEndpoint">();
  // One lock covers both lookups, so they see the same state. The result carries no reference: a
  // caller that needs it to stay registered must hold the master lock around this call and its
  // use.
  const connections::MasterLockScope lock;
  const uint32_t endpoint = EndpointMapFind(OtherMap(host), id);
  return endpoint != 0 ? endpoint : EndpointMapFind(KindOneMap(host), id);
}
namespace {
uint32_t FindServingEndpointSlot(uint32_t host, uint32_t id) {
  return FindServingEndpoint(host, static_cast<uint16_t>(id));
}
}  // namespace
VDK_GUEST_FUNCTION(kFindServingEndpointEntry, FindServingEndpointSlot);

void HostConnectionLost(uint32_t host, uint32_t connection, uint32_t argument) {
  vdk::guest::Enter<"HostConnectionLost">();
  // A connection lacking either word is not announced to the endpoints, but its pending calls are
  // still failed below.
  if (ConnectionRegistration1(connection) != 0 && ConnectionRegistration2(connection) != 0) {
    TellEndpoints(OtherMap(host), connection, argument);
    // The second snapshot is taken after the first walk has finished, so kind-one endpoints added
    // or removed during that walk are taken into account.
    TellEndpoints(KindOneMap(host), connection, argument);
  }
  const uint32_t table = remote_calls::GetPendingCallTable();
  if (table == 0) return;
  const connections::MasterLockScope lock;
  connections::FailCallsOnConnection(table, connection, ConnectionRegistration2(connection));
}
VDK_GUEST_FUNCTION(kHostConnectionLostEntry, HostConnectionLost);

uint32_t ClaimEndpointAndForward(uint32_t result, uint32_t host, uint32_t a, uint32_t b,
                                 uint32_t endpoint, uint32_t d) {
  vdk::guest::Enter<"ClaimEndpointAndForward">();
  {
    // The inner braces release this lock before the send. An endpoint that already has another
    // host keeps it, though the send still goes through the host given here.
    const connections::MasterLockScope lock;
    if (Endpoint(endpoint).host == 0) Endpoint(endpoint).host = host;
  }
  return CallHostResultSlot(kHostSecondSendSlot, result, host, a, b, endpoint, d);
}

void PostHostJob(uint32_t host, uint32_t argument, uint32_t target) {
  vdk::guest::Enter<"PostHostJob">();
  // The core is checked before the allocation, so no job block is created without a queue to take
  // it.
  const uint32_t core = remote_calls::GetFrameworkCore();
  if (core == 0) return;
  const uint32_t job =
      core_runtime::FrameworkNew(sizeof(PostedJobRecord), core_runtime::kNoSourceFile, 0);
  if (job == 0) return;
  ConstructPostedJob(job, host, argument, target);
  shared_objects::ScheduleJob(core, job, false);
}

bool CheckSendLock(uint32_t endpoint) {
  vdk::guest::Enter<"CheckSendLock">();
  // Answered from the flag alone, without asking for the framework core.
  if ((Endpoint(endpoint).flags & kEndpointSecondSendPath) != 0) return true;
  return protocol_types::IsMasterLockHeld(remote_calls::GetFrameworkCore());
}

// --- The host's notices and send paths, and the dispatch guard ----------------------------------

namespace {

// Slots 7 and 8 share this empty body: the host reacts to neither notice, but both slots need a
// callable entry.
void HostNotice(uint32_t /*host*/) {
  vdk::guest::Enter<"HostNotice">();
}

// The host has no transport of its own to send through: the default failure.
uint32_t HostSendNotSupported(uint32_t result, uint32_t /*host*/, uint32_t /*a*/, uint32_t /*b*/,
                              uint32_t /*endpoint*/, uint32_t /*d*/) {
  vdk::guest::Enter<"HostSendNotSupported">();
  // All three fields are written because the caller passes in the result and may read any of them.
  // A derived host that can send replaces slots 12 and 13.
  At<foundation::FrameworkResult>(result).code = foundation::kResultFailure;
  At<foundation::FrameworkResult>(result).location = 0;
  At<foundation::FrameworkResult>(result).line = foundation::kResultLineDefault;
  return result;
}

uint32_t DeleteDispatchGuard(uint32_t guard, uint32_t flags) {
  vdk::guest::Enter<"DeleteDispatchGuard">();
  // Bit 0 suits a guard with a block of its own. The host's guard lies inside the host's storage,
  // so DestroyFrameworkProtocolHost only resets its table and does not come through here.
  At<DispatchGuardRecord>(guard).table = DispatchGuardBaseTable();
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(guard);
  return guard;
}
uint32_t DeleteDispatchGuardBase(uint32_t guard, uint32_t flags) {
  vdk::guest::Enter<"DeleteDispatchGuardBase">();
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(guard);
  return guard;
}
// Entering and leaving bracket a request run; the guard keeps no state of its own for them.
void EnterDispatchGuard(uint32_t /*guard*/) {
  vdk::guest::Enter<"EnterDispatchGuard">();
}
void LeaveDispatchGuard(uint32_t /*guard*/) {
  vdk::guest::Enter<"LeaveDispatchGuard">();
}

}  // namespace

// One function may serve two entries; each keeps its own address, so slots 7 and 8 can still be
// told apart in the table, as can 12 and 13 below.
VDK_GUEST_FUNCTION(kHostFirstNoticeEntry, HostNotice);
VDK_GUEST_FUNCTION(kHostSecondNoticeEntry, HostNotice);
VDK_GUEST_FUNCTION(kHostSendEntry, HostSendNotSupported);
VDK_GUEST_FUNCTION(kHostSecondSendEntry, HostSendNotSupported);
VDK_GUEST_FUNCTION(kDeleteDispatchGuardEntry, DeleteDispatchGuard);
VDK_GUEST_FUNCTION(kDeleteDispatchGuardBaseEntry, DeleteDispatchGuardBase);
VDK_GUEST_FUNCTION(kEnterDispatchGuardEntry, EnterDispatchGuard);
VDK_GUEST_FUNCTION(kLeaveDispatchGuardEntry, LeaveDispatchGuard);

}  // namespace tavo::online::client_proxies
