// The service objects on the registry user: the held object, the timed service client, the service
// endpoint and the small operations around them.
#include "online/remote_calls/endpoint_links/link_transport_connector.h"
#include "online/remote_calls/service_objects/service_objects.h"

#include <array>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/small_protocols/service_proxies.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connections/core/framework_core.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/machines/machines_records.h"
#include "online/collections/container_trees.h"
#include "online/protocol_types/crypto/dual_keyed_transform.h"
#include "online/remote_calls/endpoint_links/endpoint_link_operation.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/protocol_registry_user.h"
#include "online/remote_calls/remote_calls_protocol_records.h"
#include "online/remote_calls/service_objects/service_object_records.h"
#include "online/remote_calls/service_objects/small_service_routines.h"
#include "online/remote_calls/singleton_access.h"
#include "online/remote_calls/web_requests/string_list_documents.h"
#include "online/remote_calls/web_requests/web_request_records.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

constexpr uint32_t kTimedServiceClientKind = 1;
constexpr uint32_t kServiceEndpointKind = 2;
// The timed client's own proxy and the registered companion both get this id, so the two must
// change together.
constexpr uint32_t kDataProtocolId = client_proxies::kNamedBufferServiceProtocolId;
constexpr uint32_t kServiceEndpointProtocolId = 11;
// Thirty seconds, counted once from construction: no function here moves the deadline later.
constexpr int32_t kTimedServiceClientLifetimeMs = 30000;

// Positions in this list are the slot numbers callers use: 0 deletes, 1 starts, 2 is the update
// hook and 3 the target hook. Reordering the entries would send calls to the wrong operation.
constexpr std::array<uint32_t, 4> kServiceEndpointSlots{
    kDeleteServiceEndpointEntry.kAddress, kServiceEndpointStartEntry.kAddress,
    kServiceObjectHeldObjectUpdateEntry.kAddress, kServiceObjectHeldObjectTargetEntry.kAddress};
constinit const foundation::FrameworkClass kServiceEndpointClass{"ServiceEndpoint", kServiceEndpointSlots};

// The timed client has no start operation of its own (slot 1 empty); slot 5 binds it to a link
// (an open-link calls it with the link it is made to hold).
constexpr std::array<uint32_t, 6> kTimedClientSlots{
    kDeleteTimedServiceClientEntry.kAddress, 0, kServiceObjectHeldObjectUpdateEntry.kAddress,
    kServiceObjectHeldObjectTargetEntry.kAddress, 0, kBindTimedClientToLinkEntry.kAddress};
constinit const foundation::FrameworkClass kTimedClientClass{"TimedServiceClient",
                                                             kTimedClientSlots};

// A single slot is enough because the object is reached only through DeleteOwnedObject, which uses
// slot 0. ClassSlotOf must not be asked for a higher slot of this class, since the list ends here.
constexpr std::array<uint32_t, 1> kServiceDataSlots{kDeleteServiceDataObjectEntry.kAddress};
constinit const foundation::FrameworkClass kServiceDataClass{"ServiceDataObject",
                                                             kServiceDataSlots};

// The string code takes guest addresses, so the name is kept as a constant that can give one
// through Address().
constinit const foundation::FrameworkConstantText kConfiguredNameText{kConfiguredAddressName};

// Slot 1 is 0, so a ClassSlotOf test for a start operation finds none on this class.
constexpr std::array<uint32_t, 4> kKeyedComponentSlots{
    kDeleteKeyedServiceComponentEntry.kAddress, 0, kServiceObjectHeldObjectUpdateEntry.kAddress,
    kServiceObjectHeldObjectTargetEntry.kAddress};
constinit const foundation::FrameworkClass kKeyedComponentClass{"KeyedServiceComponent",
                                                                kKeyedComponentSlots};

// The code address in slot `slot` of the object's class (0: left empty).
uint32_t ClassSlotOf(uint32_t object, uint32_t slot) {
  // An object's first word is the address of its class table, and each slot in the table is a
  // 4-byte word, so slot 3 is read at table + 12. An object whose first word is 0 has no class and
  // answers 0 for any slot. The slot number is not checked against the table's length.
  const uint32_t table = At<vdk::be_u32>(object);
  return table == 0 ? 0 : static_cast<uint32_t>(At<vdk::be_u32>(table + 4 * slot));
}

// The slot is tested before the call so that a class may leave the hook empty.
void RunUpdateHook(uint32_t user) {
  if (ClassSlotOf(user, kHeldObjectUpdateSlot) == 0) return;
  vdk::guest::CallMethod<void(uint32_t)>(kHeldObjectUpdateSlot, user);
}

// An `object` of 0 tells the hook that the user is about to hold nothing; DetachHeldObject calls
// it that way.
void RunTargetHook(uint32_t user, uint32_t object) {
  if (ClassSlotOf(user, kHeldObjectTargetSlot) == 0) return;
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kHeldObjectTargetSlot, user, object);
}

// An owned object given back through its deleting destructor (slot 0, flag 1).
void DeleteOwnedObject(uint32_t object) {
  // Flag 1 makes the destructor free the block as well, so a caller must not pass the same address
  // to FrameworkDelete afterwards. The object needs its class table in place, because the call
  // goes through it.
  if (object != 0) vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 1u);
}

// Registers a companion made by `make` under `id` in the instance's protocol table. Without a
// registry or its table the registration would neither take nor delete it: none is made.
template <typename Make>
void RegisterCompanion(uint32_t size, uint32_t id, Make make) {
  // Both tests come before the allocation, so the early return has nothing to give back.
  const uint32_t registry = GetProtocolRegistry();
  if (registry == 0 || GetProtocolTable() == 0) return;
  // `size` must cover the whole record that `make` builds, because the block is handed to `make`
  // with no further check.
  const uint32_t companion = core_runtime::FrameworkNew(size, core_runtime::kNoSourceFile, 0);
  if (companion == 0) return;
  make(companion);
  // Ownership passes to the protocol table here. The companion may already be deleted when this
  // returns, if the id was taken, so its address is not used again.
  SetProtocolIdAndRegister(registry, id, companion);
}

}  // namespace

// --- The held object ---------------------------------------------------------------------------

bool AttachHeldObject(uint32_t user, uint32_t object) {
  vdk::guest::Enter<"AttachHeldObject">();
  if (user == 0) return false;
  // The lock lasts until the function returns, so both hooks and the exchange of references run
  // under it as one step.
  const connections::MasterLockScope lock;
  if (object == 0) return false;
  RunTargetHook(user, object);
  client_proxies::SetHeldReference(user + offsetof(ProtocolRegistryUserRecord, held), object);
  // The update hook runs after the store, so it finds the new object already in `held`.
  RunUpdateHook(user);
  return true;
}

bool DetachHeldObject(uint32_t user) {
  vdk::guest::Enter<"DetachHeldObject">();
  if (user == 0) return true;
  const connections::MasterLockScope lock;
  // The order differs from attaching: both hooks run before the reference is dropped, so they can
  // still reach the old object through the user.
  RunUpdateHook(user);
  RunTargetHook(user, 0);
  client_proxies::SetHeldReference(user + offsetof(ProtocolRegistryUserRecord, held), 0);
  return true;
}

// The hooks of the classes here: the service objects need no reaction of their own.
void ServiceObjectHeldObjectUpdate(uint32_t /*user*/) {
  vdk::guest::Enter(kServiceObjectHeldObjectUpdateEntry);
}
// Ties the function to the entry whose address the class tables above list in slot 2.
VDK_GUEST_FUNCTION(kServiceObjectHeldObjectUpdateEntry, ServiceObjectHeldObjectUpdate);

void ServiceObjectHeldObjectTarget(uint32_t /*user*/, uint32_t /*object*/) {
  vdk::guest::Enter(kServiceObjectHeldObjectTargetEntry);
}
VDK_GUEST_FUNCTION(kServiceObjectHeldObjectTargetEntry, ServiceObjectHeldObjectTarget);

// --- The timed service client ------------------------------------------------------------------

uint32_t TimedServiceClientTable() {
  return kTimedClientClass.Table();
}
uint32_t ServiceDataObjectTable() {
  return kServiceDataClass.Table();
}

uint32_t DeleteServiceDataObject(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kDeleteServiceDataObjectEntry);
  // The class is set back to this one first, so any call through the table during teardown lands
  // on this class's slots.
  At<ServiceDataObjectRecord>(object).table = ServiceDataObjectTable();
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(object);
  // The address is returned even when the block has just been freed; with bit 0 set the caller may
  // use it only as a number.
  return object;
}
VDK_GUEST_FUNCTION(kDeleteServiceDataObjectEntry, DeleteServiceDataObject);

uint32_t ConstructTimedServiceClient(uint32_t client) {
  vdk::guest::Enter<"ConstructTimedServiceClient">();
  // The registry user is built first and this class's table stored after it, so the slots in force
  // at the end are the timed client's.
  ConstructProtocolRegistryUser(client, kTimedServiceClientKind);
  {
    TimedServiceClientRecord& record = At<TimedServiceClientRecord>(client);
    record.user.table = TimedServiceClientTable();
    // The pointers are zeroed before any allocation, so after a refused block
    // DestroyTimedServiceClient finds 0 there and skips that member.
    record.client = 0;
    record.service_data = 0;
    record.reply_container = 0;
    record.reserved = 0;
    record.deadline = 0;
  }
  if (const uint32_t data = core_runtime::FrameworkNew(sizeof(ServiceDataObjectRecord),
                                                       core_runtime::kNoSourceFile, 0);
      data != 0) {
    // The table has to be set because the teardown deletes this object through its slot 0.
    At<ServiceDataObjectRecord>(data).table = ServiceDataObjectTable();
    At<ServiceDataObjectRecord>(data).word = 0;
    At<TimedServiceClientRecord>(client).service_data = data;
  }
  if (const uint32_t container = core_runtime::FrameworkNew(sizeof(ReplyContainerRecord),
                                                            core_runtime::kNoSourceFile, 0);
      container != 0) {
    // The reply container gets no class table, which is why the teardown frees it with a plain
    // FrameworkDelete.
    At<ReplyContainerRecord>(container).word = 0;
    // The owner is stored as a bare address with no reference taken, so the container does not
    // keep the client alive.
    At<ReplyContainerRecord>(container).owner = client;
    At<TimedServiceClientRecord>(client).reply_container = container;
  }
  if (const uint32_t proxy = core_runtime::FrameworkNew(
          sizeof(client_proxies::ServiceProtocolClientRecord), core_runtime::kNoSourceFile, 0);
      proxy != 0) {
    client_proxies::ConstructNamedBufferServiceProxy(proxy, 0);
    At<TimedServiceClientRecord>(client).client = proxy;
    client_proxies::SetProtocolId(proxy, kDataProtocolId);
  }
  At<TimedServiceClientRecord>(client).reserved = 0;
  At<TimedServiceClientRecord>(client).deadline =
      strings::MakeDeadlineValue(kTimedServiceClientLifetimeMs);
  protocol_types::InstallDefaultHolderFactory();
  // The companion is a second proxy, separate from the one in `client`. The protocol table owns
  // it, so the timed client's teardown leaves it alone.
  RegisterCompanion(sizeof(client_proxies::ServiceProtocolClientRecord), kDataProtocolId,
                    [](uint32_t companion) {
                      client_proxies::ConstructNamedBufferServiceProxy(companion, 0);
                    });
  return client;
}

void DestroyTimedServiceClient(uint32_t client) {
  vdk::guest::Enter<"DestroyTimedServiceClientRecord">();
  TimedServiceClientRecord& record = At<TimedServiceClientRecord>(client);
  record.user.table = TimedServiceClientTable();
  // The three addresses are copied out and their words cleared before anything is deleted. Code
  // that reaches the client during the deletions then sees 0 instead of an object that is half
  // gone.
  const uint32_t data = record.service_data;
  const uint32_t container = record.reply_container;
  const uint32_t proxy = record.client;
  record.service_data = 0;
  record.reply_container = 0;
  record.client = 0;
  DeleteOwnedObject(data);
  if (container != 0) core_runtime::FrameworkDelete(container);
  DeleteOwnedObject(proxy);
  // The base teardown comes last because the members above belong to the part built on top of it.
  DestroyProtocolRegistryUser(client);
}

uint32_t DeleteTimedServiceClient(uint32_t client, uint32_t flags) {
  vdk::guest::Enter(kDeleteTimedServiceClientEntry);
  DestroyTimedServiceClient(client);
  // Only bit 0 is read: flags 1 or 3 free the block, while 0 or 2 destroy the client and leave its
  // storage to the caller.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(client);
  return client;
}
VDK_GUEST_FUNCTION(kDeleteTimedServiceClientEntry, DeleteTimedServiceClient);

// --- The service endpoint ----------------------------------------------------------------------

uint32_t ServiceEndpointTable() {
  return kServiceEndpointClass.Table();
}

uint32_t ServiceEndpointClient(uint32_t endpoint) {
  // The client lies inside the endpoint's own block, so this is plain address arithmetic. The
  // result is valid only as long as the endpoint and must not be freed on its own.
  return endpoint + offsetof(ServiceEndpointRecord, client);
}

uint32_t ConstructServiceEndpoint(uint32_t endpoint) {
  vdk::guest::Enter<"ConstructServiceEndpoint">();
  ConstructProtocolRegistryUser(endpoint, kServiceEndpointKind);
  At<ServiceEndpointRecord>(endpoint).user.table = ServiceEndpointTable();
  // The client and its companion are address-exchange proxies: the protocol-11 replies (the
  // address-list calls' among them) are read by that proxy's reader.
  const uint32_t client = ServiceEndpointClient(endpoint);
  client_proxies::ConstructAddressExchangeServiceProxy(client, 0);
  protocol_types::InstallDefaultHolderFactory();
  // The embedded client gets its id without being registered. The protocol table deletes what it
  // owns, and this client is not a block of its own, so a separately allocated companion is
  // registered in its place.
  client_proxies::SetProtocolId(client, kServiceEndpointProtocolId);
  RegisterCompanion(sizeof(client_proxies::ServiceProtocolClientRecord),
                    kServiceEndpointProtocolId, [](uint32_t companion) {
                      client_proxies::ConstructAddressExchangeServiceProxy(companion, 0);
                    });
  return endpoint;
}

// Slot 1: the plain endpoint has nothing to start; a derived service supplies its own.
void ServiceEndpointStart(uint32_t /*endpoint*/, uint32_t /*first*/, uint32_t /*second*/) {
  vdk::guest::Enter(kServiceEndpointStartEntry);
}
VDK_GUEST_FUNCTION(kServiceEndpointStartEntry, ServiceEndpointStart);

bool StartServiceEndpoint(uint32_t endpoint, uint32_t record) {
  vdk::guest::Enter<"StartServiceEndpoint">();
  if (endpoint == 0) return false;
  // The flag is set before the attachment, so the hooks already see a started endpoint. It stays
  // set when `record` is 0 and the answer is false.
  At<ServiceEndpointRecord>(endpoint).user.flag = 1;
  const bool attached = AttachHeldObject(endpoint, record);
  if (record == 0) return attached;
  // The two words are read after the attachment, when the endpoint holds its own reference to the
  // record.
  const uint32_t first = At<EndpointStartRecord>(record).first;
  const uint32_t second = At<EndpointStartRecord>(record).second;
  // The start operation runs after AttachHeldObject has returned, so outside the lock scope that
  // function opened.
  if (ClassSlotOf(endpoint, kUserStartSlot) != 0) {
    vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t)>(kUserStartSlot, endpoint, first,
                                                                second);
  }
  return attached;
}

void DestroyServiceEndpoint(uint32_t endpoint) {
  vdk::guest::Enter<"DestroyServiceEndpoint">();
  At<ServiceEndpointRecord>(endpoint).user.table = ServiceEndpointTable();
  // The embedded client is destroyed in place and not through its deleting slot, because its
  // storage goes back with the endpoint's block.
  client_proxies::DestroyServiceProtocolClient(ServiceEndpointClient(endpoint));
  DestroyProtocolRegistryUser(endpoint);
}

uint32_t DeleteServiceEndpoint(uint32_t endpoint, uint32_t flags) {
  vdk::guest::Enter(kDeleteServiceEndpointEntry);
  DestroyServiceEndpoint(endpoint);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(endpoint);
  return endpoint;
}
VDK_GUEST_FUNCTION(kDeleteServiceEndpointEntry, DeleteServiceEndpoint);

// --- The keyed service component --------------------------------------------------------------

uint32_t KeyedServiceComponentTable() {
  return kKeyedComponentClass.Table();
}

void DestroyKeyedServiceComponent(uint32_t component) {
  vdk::guest::Enter<"DestroyKeyedServiceComponent">();
  KeyedServiceComponentRecord& record = At<KeyedServiceComponentRecord>(component);
  record.user.table = KeyedServiceComponentTable();
  // The cipher pair is torn down by a direct call that leaves the block, so a separate
  // FrameworkDelete follows. The map below works the same way, while the client's slot 0 does both
  // in one call.
  if (const uint32_t cipher = record.cipher; cipher != 0) {
    record.cipher = 0;
    protocol_types::DestroyDualKeyedTransform(cipher);
    core_runtime::FrameworkDelete(cipher);
  }
  // The word is cleared before the map is destroyed, so the component does not point at a tree
  // being taken apart.
  if (const uint32_t map = At<KeyedServiceComponentRecord>(component).map; map != 0) {
    At<KeyedServiceComponentRecord>(component).map = 0;
    collections::ContainerTreeDestroy(map);
    core_runtime::FrameworkDelete(map);
  }
  if (const uint32_t client = At<KeyedServiceComponentRecord>(component).client; client != 0) {
    At<KeyedServiceComponentRecord>(component).client = 0;
    DeleteOwnedObject(client);
  }
  DestroyProtocolRegistryUser(component);
}

uint32_t DeleteKeyedServiceComponent(uint32_t component, uint32_t flags) {
  vdk::guest::Enter(kDeleteKeyedServiceComponentEntry);
  DestroyKeyedServiceComponent(component);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(component);
  return component;
}
VDK_GUEST_FUNCTION(kDeleteKeyedServiceComponentEntry, DeleteKeyedServiceComponent);

// --- The endpoint link's calls ------------------------------------------------------------------

void ForwardLinkCompletion(uint32_t context, uint32_t operation_word) {
  vdk::guest::Enter<"ForwardLinkCompletion">();
  // `operation_word` is the place of a word that holds the operation's address, not the operation
  // itself. Whoever owns that word can set it to 0, and a completion arriving later then does
  // nothing.
  if (operation_word == 0) return;
  const uint32_t operation = At<vdk::be_u32>(operation_word);
  if (operation == 0) return;
  // The arguments change order: the callback receives the call first, the entry takes the
  // operation first.
  kCompleteEndpointLinkCallEntry(operation, context);
}

// --- Small operations --------------------------------------------------------------------------

uint32_t LookupParameterValues(uint32_t table, uint32_t name, uint32_t out) {
  vdk::guest::Enter<"LookupParameterValues">();
  const NamedValueTableRecord& record = At<NamedValueTableRecord>(table);
  if (record.usable == 0) return kParameterTableUnusable;
  const uint32_t map = table + offsetof(NamedValueTableRecord, map);
  // A map without a head node has no end node to compare with, so it is answered before the
  // search.
  if (At<strings::OrderedTree>(map).head == 0) return kParameterNameAbsent;
  // The search gets the ordering in both directions; a name matches when neither string is less
  // than the other.
  const uint32_t node = strings::TreeFind(
      map, [&](uint32_t element) { return strings::StringLess(element, name); },
      [&](uint32_t element) { return strings::StringLess(name, element); });
  if (node == strings::TreeEnd(map)) return kParameterNameAbsent;
  const uint32_t items = strings::TreeElement(node) + offsetof(StringListElement, items);

  const uint32_t first = At<strings::Vector>(items).first;
  // Each string takes one 4-byte word, so a range of 12 bytes counts as 3 strings.
  const uint32_t count = strings::VectorElementCount(first, At<strings::Vector>(items).last, 4);
  // A known name with an empty list still answers "found", so a caller that needs a value must
  // also check that something was appended.
  if (count == 0) return kParameterValuesFound;
  // The number of strings already in `out` serves twice: to size the reservation and as the mark
  // to roll back to.
  const uint32_t held = strings::VectorElementCount(At<strings::Vector>(out).first,
                                                    At<strings::Vector>(out).last, 4);
  // One reservation for the whole list, so that the copies below cannot move the array; a
  // source range that is not all readable, or a total past the largest count, copies nothing.
  if (!vdk::guest::HoldsBytes(first, count * 4) ||
      !containers::ContainerVectorReserve(out, held + count, 4))
    return kParameterValuesFound;
  // The source read again after the reservation: when `out` is the found list itself its array
  // has just moved.
  const uint32_t source = At<strings::Vector>(items).first;
  // The count was fixed before the loop, so appending a list to itself ends: with 2 strings held,
  // `count` is 2 and the result has 4.
  for (uint32_t i = 0; i < count; ++i) {
    vdk::guest::StackLocal<vdk::be_u32> copy;
    // On success the vector takes over the copied word, so the local is not destroyed. Only a
    // failed append leaves the copy here to be given back.
    strings::StringCopy(copy.address(), source + 4 * i);
    if (!containers::ContainerVectorPushBack32(out, At<vdk::be_u32>(copy.address()))) {
      strings::StringDestroy(copy.address());
      // The strings appended so far given back: `out` holds what it held before.
      strings::Vector& vector = At<strings::Vector>(out);
      // For example, with 2 strings held and the third of 3 copies failing, the vector has 4; two
      // passes bring it back to 2.
      while (strings::VectorElementCount(vector.first, vector.last, 4) > held) {
        // The end moves back first, so the vector no longer covers the string when it is
        // destroyed; `last` is then exactly that string's address.
        vector.last = vector.last - 4;
        strings::StringDestroy(vector.last);
      }
      break;
    }
  }
  return kParameterValuesFound;
}

bool GetConfiguredAddress(uint32_t registry, uint32_t out) {
  vdk::guest::Enter<"GetConfiguredAddress">();
  if (registry == 0 || out == 0) return false;
  vdk::guest::StackLocal<vdk::be_u32> name;
  strings::StringFromCString(name.address(), kConfiguredNameText.Address());
  // The list must start out zeroed, because the lookup reads its first and last words as the
  // strings already held.
  vdk::guest::StackLocal<strings::Vector> list;
  *list = {};
  const uint32_t found = LookupParameterValues(registry, name.address(), list.address());
  bool valid = false;
  const uint32_t first = list->first;
  // Both tests are needed, since the lookup also answers "found" for an empty list and `first`
  // would then name no string.
  if (found == kParameterValuesFound &&
      strings::VectorElementCount(first, list->last, 4) != 0) {
    vdk::guest::StackLocal<shared_objects::EndpointAddressRecord> address;
    // The elements are the string words themselves, so the address of the first element is also
    // the address of the first string.
    connection_manager::ConstructEndpointAddressFromString(address.address(), first);
    valid = connection_manager::IsAddressValid(address.address());
    if (valid) connection_manager::AssignEndpointAddress(out, address.address());
    // The temporary address is destroyed whether or not it was valid; `out` was assigned before
    // this point.
    connection_manager::DestroyEndpointAddress(address.address());
  }
  // Every path after the two null checks passes here, so the copied strings and the name are given
  // back on failure too.
  ReleaseStringListItems(list.address());
  strings::StringDestroy(name.address());
  return valid;
}

bool StoreByCallId(uint32_t map, uint32_t call, uint32_t value) {
  vdk::guest::Enter<"StoreByCallId">();
  if (map == 0 || call == 0) return false;
  // The key is the id read from the call, not the call's address, so the entry does not depend on
  // the call context staying alive. The map's own answer is passed on.
  return SetMapEntry(map, At<foundation::CallContextRecord>(call).call_id, value);
}

}  // namespace tavo::online::remote_calls
