// The registry user and the service-call client.
#include "online/remote_calls/protocol_registry_user.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/types/class_type_identity.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/protocol_types/record_roots/class_kinds.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/remote_calls_protocol_records.h"
#include "online/remote_calls/remote_calls_root_records.h"
#include "online/remote_calls/service30_reply_dispatch.h"
#include "online/remote_calls/service_objects/service_object_methods.h"
#include "online/remote_calls/singleton_access.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

// Runs the lifetimes of the registry user, the two facades built on it and the service-call
// client, all as records addressed in guest memory. Constructing a user takes one reference on the
// protocol registry; destroying it gives that reference back. A facade's destructor tears down its
// embedded clients first and ends in the registry user's destructor, so the reference outlasts
// them. The service-call client takes no registry reference here: it looks the registry up during
// construction and hands a companion to the protocol table.
constexpr auto kUserSlots = RegistryUserSlots(kDeleteProtocolRegistryUserEntry.kAddress);
constinit const foundation::FrameworkClass kUserClass{"ProtocolRegistryUser", kUserSlots};

// The facades differ from the plain user in slot 0 alone, so deleting one through its class also
// tears down its embedded clients.
constexpr auto kFacadeSlots = RegistryUserSlots(kDeleteServiceFacadeEntry.kAddress);
constinit const foundation::FrameworkClass kFacadeClass{"ServiceFacade", kFacadeSlots};
constexpr auto kDualFacadeSlots = RegistryUserSlots(kDeleteDualServiceFacadeEntry.kAddress);
constinit const foundation::FrameworkClass kDualFacadeClass{"DualServiceFacade", kDualFacadeSlots};

// Starts from the endpoint base's slots and replaces only the deleting destructor, the two
// type-identity slots and the dispatch slot; the others stay as the base lists them.
constexpr auto ServiceCallClientSlots() {
  auto slots = client_proxies::EndpointBaseSlots(kDeleteServiceCallClientEntry.kAddress);
  slots[client_proxies::kEndpointGetClassTypeSlot] = kServiceCallClientGetClassTypeEntry.kAddress;
  slots[client_proxies::kEndpointIsKindOfSlot] = kServiceCallClientIsKindOfEntry.kAddress;
  // The thirty-method service's reply dispatch reads the replies of its calls.
  slots[client_proxies::kEndpointDispatchSlot] = kDispatchReplyReaderEntry.kAddress;
  return slots;
}
constexpr auto kClientSlots = ServiceCallClientSlots();
constinit const foundation::FrameworkClass kClientClass{"ServiceCallClient", kClientSlots};
// Links this class's descriptor to the kind above it, so the IsKindOf test can accept base
// descriptors without listing them here.
constinit const protocol_types::ClassKind kClientKind{nullptr, &ServiceCallClientType,
                                                      &call_handlers::kProtocolClientClassKind};

}  // namespace

// --- The registry user ------------------------------------------------------------------------

uint32_t ProtocolRegistryUserTable() {
  return kUserClass.Table();
}

uint32_t ConstructProtocolRegistryUser(uint32_t user, uint32_t kind) {
  vdk::guest::Enter<"ConstructProtocolRegistryUser">();
  ProtocolRegistryUserRecord& record = At<ProtocolRegistryUserRecord>(user);
  record.kind = kind;
  record.held = 0;
  record.flag = 0;
  record.table = ProtocolRegistryUserTable();
  // The returned address is deliberately not kept in the record. Teardown finds the registry
  // through the calling thread's instance, so a user has to be destroyed under the same instance
  // it was built in for the reference to balance.
  AcquireProtocolRegistry();
  return user;
}

void DestroyProtocolRegistryUser(uint32_t user) {
  vdk::guest::Enter<"DestroyProtocolRegistryUser">();
  ProtocolRegistryUserRecord& record = At<ProtocolRegistryUserRecord>(user);
  // A derived destructor arrives here with its own table in place. Putting the plain table back
  // means that a slot called during the rest of the teardown no longer reaches the derived class.
  record.table = ProtocolRegistryUserTable();
  if (const uint32_t held = record.held; held != 0) {
    // The field still names the object while its release slot runs and is cleared only afterwards.
    vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, held);
    At<ProtocolRegistryUserRecord>(user).held = 0;
  }
  // Comes last, so this user's reference still stands while the held object is released.
  ReleaseProtocolRegistry();
}

uint32_t DeleteProtocolRegistryUser(uint32_t user, uint32_t flags) {
  vdk::guest::Enter(kDeleteProtocolRegistryUserEntry);
  DestroyProtocolRegistryUser(user);
  // Only bit 0 counts: flags 1 or 3 give the block back, 0 or 2 leave it to the caller. After a
  // free, the returned value is just an address and must not be read through.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(user);
  return user;
}
VDK_GUEST_FUNCTION(kDeleteProtocolRegistryUserEntry, DeleteProtocolRegistryUser);

// The plain user's hooks: it has no reaction of its own to a change of its held object.
void RegistryUserHeldObjectUpdate(uint32_t /*user*/) {
  vdk::guest::Enter(kRegistryUserHeldObjectUpdateEntry);
}
VDK_GUEST_FUNCTION(kRegistryUserHeldObjectUpdateEntry, RegistryUserHeldObjectUpdate);

void RegistryUserHeldObjectTarget(uint32_t /*user*/, uint32_t /*object*/) {
  vdk::guest::Enter(kRegistryUserHeldObjectTargetEntry);
}
VDK_GUEST_FUNCTION(kRegistryUserHeldObjectTargetEntry, RegistryUserHeldObjectTarget);

// --- The facades' teardown -------------------------------------------------------------------

uint32_t ServiceFacadeTable() {
  return kFacadeClass.Table();
}
uint32_t DualServiceFacadeTable() {
  return kDualFacadeClass.Table();
}

void DestroyServiceFacade(uint32_t facade) {
  // (The trace names take a suffix: a name may not end in eight hex digits, as "ceFacade" does.)
  vdk::guest::Enter<"DestroyServiceFacadeRecord">();
  At<vdk::be_u32>(facade) = ServiceFacadeTable();
  // The client is part of the facade's block, so it is destroyed in place and not deleted. It goes
  // before the user part, while the registry reference is still held.
  client_proxies::DestroyServiceProtocolClient(
      facade + static_cast<uint32_t>(offsetof(ServiceFacadeRecord, client)));
  // The user record sits at the start of the facade, so the facade's address is also the user's.
  DestroyProtocolRegistryUser(facade);
}

void DestroyDualServiceFacade(uint32_t facade) {
  vdk::guest::Enter<"DestroyDualServiceFacadeRecord">();
  At<vdk::be_u32>(facade) = DualServiceFacadeTable();
  // Teardown runs against the layout order: secondary client, primary client, then the user part
  // at the front.
  client_proxies::DestroyServiceProtocolClient(
      facade + static_cast<uint32_t>(offsetof(DualServiceFacadeRecord, secondary_client)));
  client_proxies::DestroyServiceProtocolClient(
      facade + static_cast<uint32_t>(offsetof(DualServiceFacadeRecord, primary_client)));
  DestroyProtocolRegistryUser(facade);
}

uint32_t DeleteServiceFacade(uint32_t facade, uint32_t flags) {
  vdk::guest::Enter(kDeleteServiceFacadeEntry);
  DestroyServiceFacade(facade);
  // One free covers the embedded client too, since both share this block.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(facade);
  return facade;
}
VDK_GUEST_FUNCTION(kDeleteServiceFacadeEntry, DeleteServiceFacade);

uint32_t DeleteDualServiceFacade(uint32_t facade, uint32_t flags) {
  vdk::guest::Enter(kDeleteDualServiceFacadeEntry);
  DestroyDualServiceFacade(facade);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(facade);
  return facade;
}
VDK_GUEST_FUNCTION(kDeleteDualServiceFacadeEntry, DeleteDualServiceFacade);

// --- The service-call client --------------------------------------------------------------------

uint32_t ServiceCallClientTable() {
  return kClientClass.Table();
}

uint32_t ServiceCallClientType() {
  return kServiceCallClientDescriptor;
}

uint32_t ServiceCallClientGetClassType(uint32_t /*client*/) {
  vdk::guest::Enter(kServiceCallClientGetClassTypeEntry);
  return kServiceCallClientDescriptor;
}
VDK_GUEST_FUNCTION(kServiceCallClientGetClassTypeEntry, ServiceCallClientGetClassType);

uint32_t ServiceCallClientIsKindOf(uint32_t /*client*/, uint32_t descriptor) {
  vdk::guest::Enter(kServiceCallClientIsKindOfEntry);
  // The walk over the linked kinds gives a bool, which is turned into the guest's 0 or 1.
  return protocol_types::IsKindOfDescriptor(kClientKind, descriptor) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kServiceCallClientIsKindOfEntry, ServiceCallClientIsKindOf);

// Calls itself once at most: the companion is built with id 0 and so returns before it could make
// a companion of its own.
uint32_t ConstructServiceCallClient(uint32_t client, uint32_t id) {
  vdk::guest::Enter<"ConstructServiceCallClient">();
  client_proxies::ConstructServiceProtocolClient(client, client_proxies::kEndpointDefaultFlags);
  // Written after the base construction, so the object ends up under this class whatever table the
  // base left there.
  At<client_proxies::ServiceProtocolClientRecord>(client).base.base.table =
      ServiceCallClientTable();
  // Only the low 16 bits decide: 0x1000E is treated as id 14, while 0x10000 counts as id 0 and
  // yields a client with neither id nor companion.
  if ((id & 0xFFFF) == 0) return client;
  client_proxies::SetProtocolId(client, id & 0xFFFF);
  const uint32_t registry = GetProtocolRegistry();
  // Without a registry or its protocol table the registration would neither take nor delete the
  // companion: none is made.
  if (registry == 0 || GetProtocolTable() == 0) return client;
  // The table deletes its objects through slot 0 with flag 1, so the companion needs a framework
  // block of its own.
  const uint32_t companion = core_runtime::FrameworkNew(
      sizeof(client_proxies::ServiceProtocolClientRecord), core_runtime::kNoSourceFile, 0);
  if (companion == 0) return client;
  ConstructServiceCallClient(companion, 0);
  // The companion must not be touched after this call. If a second client is built with id 14, the
  // table keeps the first companion and deletes the new one at once, through the class set just
  // before.
  SetProtocolIdAndRegister(registry, id & 0xFFFF, companion);
  return client;
}

uint32_t DeleteServiceCallClient(uint32_t client, uint32_t flags) {
  vdk::guest::Enter(kDeleteServiceCallClientEntry);
  // This class adds slots but no fields, so the base's deletion does all the work, including the
  // handling of bit 0.
  return client_proxies::DeleteServiceProtocolClient(client, flags);
}
VDK_GUEST_FUNCTION(kDeleteServiceCallClientEntry, DeleteServiceCallClient);

}  // namespace tavo::online::remote_calls
