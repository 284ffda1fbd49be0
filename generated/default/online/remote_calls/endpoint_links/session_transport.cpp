// A peer endpoint's transport and its binding, and the withdrawal of the endpoint's markers.
#include "online/remote_calls/endpoint_links/link_transport_connector.h"
#include "online/remote_calls/endpoint_links/session_transport.h"

#include <array>
#include <cstddef>
#include <mutex>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/client_proxies/small_protocols/service_proxies.h"
#include "online/connection_manager/service_host/service_host.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/endpoint_links/endpoint_link_records.h"
#include "online/remote_calls/object_announcements.h"
#include "online/remote_calls/peer_links/peer_endpoint_records.h"
#include "online/remote_calls/protocol_id_tables.h"
#include "online/remote_calls/protocol_registry_user.h"
#include "online/remote_calls/remote_calls_protocol_records.h"
#include "online/remote_calls/service_objects/service_object_records.h"
#include "online/remote_calls/service_objects/service_objects.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/shared_objects/registry/object_registry_notices.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;
using foundation::CallState;

// The binding has one virtual method, its deleting destructor at slot 0. That is the slot
// DeleteObject calls, so the entry must stay first.
constexpr std::array<uint32_t, 1> kBindingSlots{kDeleteTransportBindingEntry.kAddress};
constinit const foundation::FrameworkClass kBindingClass{"TransportBinding", kBindingSlots};
// Slot order is a contract, since callers find a method by its index: the deleting destructor at
// 0, then the shared reference count's add and release at 1 and 2. Only slot 0 differs between the
// two marker classes.
constexpr std::array<uint32_t, 3> kMarkerASlots{kDeleteEndpointMarkerAEntry.kAddress,
                                                foundation::kRefCountedAddRefEntry.kAddress,
                                                foundation::kRefCountedReleaseEntry.kAddress};
constexpr std::array<uint32_t, 3> kMarkerBSlots{kDeleteEndpointMarkerBEntry.kAddress,
                                                foundation::kRefCountedAddRefEntry.kAddress,
                                                foundation::kRefCountedReleaseEntry.kAddress};
// Both classes use the same record and the same construct and delete helpers; what tells a first
// marker from a second is the class table stored in it.
constinit const foundation::FrameworkClass kMarkerAClass{"EndpointMarkerA", kMarkerASlots};
constinit const foundation::FrameworkClass kMarkerBClass{"EndpointMarkerB", kMarkerBSlots};
// A registry user: the held-object hooks are its slots 2 and 3 like every user's.
constexpr auto kSecondServiceSlots = RegistryUserSlots(kDeleteSecondLinkServiceEntry.kAddress);
constinit const foundation::FrameworkClass kSecondServiceClass{"SecondLinkService",
                                                               kSecondServiceSlots};

// Guards the installed set only while it is copied or replaced. CreateSessionTransport works on a
// copy, so a neighbour it calls may itself get or set the neighbours without locking this
// non-recursive mutex twice.
std::mutex neighbours_mutex;
// Built from the defaults on first use, so it does not depend on the order in which source files
// initialise their statics. Callers hold neighbours_mutex.
SessionTransportNeighbours& Installed() {
  static SessionTransportNeighbours neighbours = DefaultSessionTransportNeighbours();
  return neighbours;
}
// A framework reset puts the connector's defaults back rather than an empty set, so transports
// made afterwards are configured and bound again.
void ForgetNeighbours() {
  const std::lock_guard held(neighbours_mutex);
  Installed() = DefaultSessionTransportNeighbours();
}
// The variable exists for its initialiser, which registers the reset hook during static
// initialisation; nothing reads its value.
[[maybe_unused]] const bool kNeighboursReset = foundation::OnFrameworkReset(&ForgetNeighbours);

TransportBindingRecord& Binding(uint32_t binding) { return At<TransportBindingRecord>(binding); }
PeerEndpointRecord& Endpoint(uint32_t endpoint) { return At<PeerEndpointRecord>(endpoint); }

// Deletes the object through its slot 0 with flag 1.
void DeleteObject(uint32_t object) {
  // The call goes through the object's own table, so the destructor of its actual class runs; bit
  // 0 of the flags makes that destructor free the block too.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 1u);
}

// The class table is stored after the base's initialisation so that it is the one that stays. The
// owner is kept as a plain address: no reference is taken on it here.
uint32_t ConstructMarker(uint32_t marker, uint32_t owner, uint32_t table) {
  foundation::RefCountedInit(marker);
  At<EndpointMarkerRecord>(marker).base.table = table;
  At<EndpointMarkerRecord>(marker).owner = owner;
  return marker;
}
// With flags 1 the marker is torn down and its block freed; with flags 0 the memory stays with
// whoever provided it. The returned address is just a value after a free and must not be read
// through.
uint32_t DeleteMarker(uint32_t marker, uint32_t flags) {
  foundation::RefCountedDestroy(marker);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(marker);
  return marker;
}

// The marker at `field` (made first when absent: tested again under the master lock), withdrawn.
void WithdrawMarker(uint32_t endpoint, uint32_t caller, size_t field,
                    uint32_t (*construct)(uint32_t, uint32_t)) {
  if (endpoint == 0) return;  // no endpoint to keep a marker in
  // A reference into the endpoint's record, so both tests below read the field itself and the
  // assignment publishes the new marker there.
  auto& marker = At<vdk::be_u32>(endpoint + static_cast<uint32_t>(field));
  if (marker == 0) {
    // Two callers may both have read 0. The one that gets the lock second finds the other's marker
    // and builds none, so the field never has one marker overwritten by another.
    const connections::MasterLockScope lock;
    if (marker == 0) {
      const uint32_t block = core_runtime::FrameworkNew(sizeof(EndpointMarkerRecord),
                                                        core_runtime::kNoSourceFile, 0);
      // A refused allocation leaves the field 0, so the next withdrawal tries again.
      if (block != 0) marker = construct(block, endpoint);
    }
  }
  // Reached with the lock scope above closed; the withdrawal takes the master lock for itself. The
  // marker stays in its field and is used again by later calls.
  if (const uint32_t object = marker; object != 0)
    WithdrawObjectDuringCall(endpoint, caller, object);
}

}  // namespace

SessionTransportNeighbours GetSessionTransportNeighbours() {
  const std::lock_guard held(neighbours_mutex);
  return Installed();
}

// The set is replaced, not merged: a null member means that the step is absent, not that the
// default is used. Passing the returned set back in restores the earlier state.
SessionTransportNeighbours SetSessionTransportNeighbours(const SessionTransportNeighbours& set) {
  const std::lock_guard held(neighbours_mutex);
  const SessionTransportNeighbours previous = Installed();
  Installed() = set;
  return previous;
}

uint32_t CreateSessionTransport(uint32_t endpoint) {
  vdk::guest::Enter<"CreateSessionTransport">();
  if (endpoint == 0) return 0;
  const PeerEndpointRecord& peer = Endpoint(endpoint);
  uint32_t transport = 0;
  // A factory's answer is final: when it returns 0 the default transport is not tried and the
  // endpoint gets none.
  if (const uint32_t factory = peer.transport_factory; factory != 0) {
    transport = vdk::guest::Call<uint32_t(uint32_t)>(factory, endpoint);
  } else {
    const uint32_t owner = core_runtime::FrameworkNew(sizeof(ProtocolIdTableOwnerRecord),
                                                      core_runtime::kNoSourceFile, 0);
    if (owner != 0) transport = ConstructProtocolIdTableOwner(owner, kDefaultTransportKind);
  }
  if (transport == 0) return 0;
  const SessionTransportNeighbours neighbours = GetSessionTransportNeighbours();
  // Configuring comes before attaching. The default connector first shuts down any entry left at
  // this transport's address, so a binding attached earlier would be retired along with that old
  // entry.
  if (neighbours.configure_transport != nullptr)
    neighbours.configure_transport(transport, peer.port, peer.port_byte, peer.port_word);
  const uint32_t binding = core_runtime::FrameworkNew(sizeof(TransportBindingRecord),
                                                      core_runtime::kNoSourceFile, 0);
  if (binding != 0) {
    ConstructTransportBinding(binding);
    // Must follow the constructor, which sets this word to 0. The value is the second word of the
    // transport, at byte offset 4.
    Binding(binding).transport_word = At<vdk::be_u32>(transport + 4);
    // From here the neighbour owns the binding; this function keeps no address of it and does not
    // delete it later.
    if (neighbours.attach_binding != nullptr) {
      neighbours.attach_binding(transport, binding, neighbours.binding_callback);
    } else {
      // Nobody to hand it to: it would be left to nobody.
      DeleteTransportBinding(binding, 1);
    }
  }
  return transport;
}

uint32_t SecondLinkServiceTable() {
  return kSecondServiceClass.Table();
}

uint32_t ConstructSecondLinkService(uint32_t service) {
  vdk::guest::Enter<"ConstructSecondLinkService">();
  // The registry-user base goes first, then the class table over the base's, then the client,
  // which lives inside the same block at a fixed offset and so has no allocation of its own.
  ConstructProtocolRegistryUser(service, kSecondLinkServiceKind);
  At<SecondLinkServiceRecord>(service).user.table = SecondLinkServiceTable();
  client_proxies::ConstructAddressExchangeServiceProxy(
      service + kSecondaryServiceClientOffset, kSecondLinkServiceProtocolId);
  return service;
}

uint32_t DeleteSecondLinkService(uint32_t service, uint32_t flags) {
  vdk::guest::Enter(kDeleteSecondLinkServiceEntry);
  At<SecondLinkServiceRecord>(service).user.table = SecondLinkServiceTable();
  // Teardown runs in the reverse order of construction: the embedded client is destroyed while the
  // registry-user base under it is still whole. The client is not freed separately.
  client_proxies::DestroyServiceProtocolClient(service + kSecondaryServiceClientOffset);
  DestroyProtocolRegistryUser(service);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(service);
  return service;
}
VDK_GUEST_FUNCTION(kDeleteSecondLinkServiceEntry, DeleteSecondLinkService);

uint32_t TransportBindingTable() {
  return kBindingClass.Table();
}

uint32_t ConstructTransportBinding(uint32_t binding) {
  vdk::guest::Enter<"ConstructTransportBinding">();
  connection_manager::ConstructServiceHostUser(binding, kTransportBindingKind, 0);
  TransportBindingRecord& record = Binding(binding);
  record.base.table = TransportBindingTable();
  uint32_t client = core_runtime::FrameworkNew(sizeof(TimedServiceClientRecord),
                                               core_runtime::kNoSourceFile, 0);
  // A refused allocation is stored as 0 and the construction goes on; DestroyTransportBinding
  // skips a member that is 0.
  if (client != 0) client = ConstructTimedServiceClient(client);
  record.service_client = client;
  uint32_t second = core_runtime::FrameworkNew(sizeof(SecondLinkServiceRecord),
                                               core_runtime::kNoSourceFile, 0);
  if (second != 0) second = ConstructSecondLinkService(second);
  record.second_service = second;
  // Both words start at 0, so a binding is valid before anyone fills them in;
  // CreateSessionTransport sets the transport word right afterwards.
  record.transport_word = 0;
  record.identity = 0;
  return binding;
}

void DestroyTransportBinding(uint32_t binding) {
  vdk::guest::Enter<"DestroyTransportBinding">();
  TransportBindingRecord& record = Binding(binding);
  record.base.table = TransportBindingTable();
  if (const uint32_t second = record.second_service; second != 0) {
    // Cleared before the delete, so code that reaches the binding while the object is being
    // destroyed finds 0 and not a half-destroyed service. The client below is treated the same
    // way.
    record.second_service = 0;
    DeleteObject(second);
  }
  if (const uint32_t client = record.service_client; client != 0) {
    record.service_client = 0;
    DeleteObject(client);
  }
  connection_manager::DestroyServiceHostUser(binding, true);
}

uint32_t DeleteTransportBinding(uint32_t binding, uint32_t flags) {
  vdk::guest::Enter(kDeleteTransportBindingEntry);
  DestroyTransportBinding(binding);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(binding);
  return binding;
}
VDK_GUEST_FUNCTION(kDeleteTransportBindingEntry, DeleteTransportBinding);

uint32_t EndpointMarkerATable() {
  return kMarkerAClass.Table();
}
uint32_t EndpointMarkerBTable() {
  return kMarkerBClass.Table();
}
uint32_t ConstructEndpointMarkerA(uint32_t marker, uint32_t owner) {
  vdk::guest::Enter<"ConstructEndpointMarkerA">();
  return ConstructMarker(marker, owner, EndpointMarkerATable());
}
uint32_t ConstructEndpointMarkerB(uint32_t marker, uint32_t owner) {
  vdk::guest::Enter<"ConstructEndpointMarkerB">();
  return ConstructMarker(marker, owner, EndpointMarkerBTable());
}
uint32_t DeleteEndpointMarkerA(uint32_t marker, uint32_t flags) {
  vdk::guest::Enter(kDeleteEndpointMarkerAEntry);
  return DeleteMarker(marker, flags);
}
VDK_GUEST_FUNCTION(kDeleteEndpointMarkerAEntry, DeleteEndpointMarkerA);
uint32_t DeleteEndpointMarkerB(uint32_t marker, uint32_t flags) {
  vdk::guest::Enter(kDeleteEndpointMarkerBEntry);
  return DeleteMarker(marker, flags);
}
VDK_GUEST_FUNCTION(kDeleteEndpointMarkerBEntry, DeleteEndpointMarkerB);

void WithdrawFirstMarker(uint32_t endpoint, uint32_t caller) {
  vdk::guest::Enter<"WithdrawFirstMarker">();
  WithdrawMarker(endpoint, caller, offsetof(PeerEndpointRecord, first_marker),
                 &ConstructEndpointMarkerA);
}

void WithdrawSecondMarker(uint32_t endpoint, uint32_t caller) {
  vdk::guest::Enter<"WithdrawSecondMarker">();
  WithdrawMarker(endpoint, caller, offsetof(PeerEndpointRecord, second_marker),
                 &ConstructEndpointMarkerB);
}

void WithdrawObjectDuringCall(uint32_t /*endpoint*/, uint32_t caller, uint32_t object) {
  vdk::guest::Enter<"WithdrawObjectDuringCall">();
  // Besides 0, an address that does not hold a call context is refused here, before its state is
  // read.
  if (caller == 0 || object == 0 || !vdk::guest::Holds<foundation::CallContextRecord>(caller))
    return;
  // The state is read and the announcement added under the master lock, which every end of a
  // call takes: a caller that has already ended runs no more completion callbacks, so its object
  // would stay withdrawn for good; it is left listed instead. A caller not yet begun (Idle) is
  // withdrawn for: its callbacks run when it ends.
  const connections::MasterLockScope lock;
  // For example, a caller already Succeeded returns below with the object still listed, while an
  // InProgress one gets both the callback and the removal. The lock keeps the call from ending
  // between this read and those two steps.
  const uint32_t state = At<foundation::CallContextRecord>(caller).state;
  if (state != static_cast<uint32_t>(CallState::kIdle) &&
      state != static_cast<uint32_t>(CallState::kInProgress))
    return;
  {
    StackLocal<vdk::be_u32> word;
    *word = object;
    // The callback receives the address of a word, not the object itself, which is why the object
    // is first put in a word on the guest stack.
    shared_objects::AddCompletionCallback(caller, kAnnounceWithdrawnObjectEntry.kAddress,
                                          word.address(), false);
  }
  // Without a registry there is nobody to tell of the removal, but the callback added above stays
  // and still runs when the call ends.
  if (const uint32_t registry = GetObjectRegistry(); registry != 0)
    shared_objects::NotifyObjectRemoved(registry, object);
}

void AnnounceWithdrawnObject(uint32_t call, uint32_t object_word) {
  vdk::guest::Enter(kAnnounceWithdrawnObjectEntry);
  AnnounceObject(call, object_word);
}
VDK_GUEST_FUNCTION(kAnnounceWithdrawnObjectEntry, AnnounceWithdrawnObject);

}  // namespace tavo::online::remote_calls
