// The prototype registry and tagged data objects.
#include "online/client_proxies/prototypes/prototype_registry.h"

#include <array>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/logging.h>

#include "online/client_proxies/value_records/byte_content_records.h"
#include "online/client_proxies/prototypes/client_proxies_registry_records.h"
#include "online/client_proxies/prototypes/prototype_registry_methods.h"
#include "online/collections/container_lists.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/received_buffer.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/call_message_records.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/text/c_string.h"
#include "online/protocol_types/fields/buffer_fields.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;

// The order must match PrototypeRegistrySlot: delete, write, read. The array is sized by
// kPrototypeRegistrySlotCount, so a slot added to the enum without an address here still compiles
// and leaves a 0 entry at the end.
constexpr std::array<uint32_t, kPrototypeRegistrySlotCount> kRegistrySlots{
    kDeletePrototypeRegistryEntry.kAddress, kWriteDataObjectEntry.kAddress,
    kReadDataObjectEntry.kAddress};
// The interface knows only deletion. A registry carries this table once DestroyPrototypeRegistry
// has run.
constexpr std::array<uint32_t, 1> kInterfaceSlots{kDeleteRegistryInterfaceEntry.kAddress};
constinit const foundation::FrameworkClass kRegistryClass{"PrototypeRegistry", kRegistrySlots};
constinit const foundation::FrameworkClass kInterfaceClass{"PrototypeRegistryInterface",
                                                           kInterfaceSlots};
constinit const foundation::FrameworkConstantText kFallbackName{kByteContentTypeName};
constinit const foundation::GenerationAddress kDefaultRegistry;

// The capacity the content block's buffer starts with (it grows to the block).
inline constexpr uint32_t kContentBufferCapacity = 1024;

// The list is embedded in the registry, so this is an address inside it (registry + 4), not a
// pointer to follow, and it lives only as long as the registry.
uint32_t PrototypeList(uint32_t registry) {
  return registry + offsetof(PrototypeRegistryRecord, prototypes);
}

// The element of a node is the prototype's address itself, stored as one big-endian word behind
// the two links.
uint32_t NodeObject(uint32_t node) {
  return At<vdk::be_u32>(node + strings::kListElement);
}

// Whether the record's type name (its slot 2, a string made and released here) is the text at
// `chars` (StringEquals: a null text is the empty text).
bool HasTypeName(uint32_t record, uint32_t chars) {
  // The text word starts null so that the comparison and StringDestroy both see a defined value
  // even if the type-name call writes nothing.
  StackLocal<strings::FrameworkString> name;
  At<strings::FrameworkString>(name.address()).chars = 0;
  protocol_types::RecordTypeName(name.address(), record);
  // The comparison has to come before StringDestroy, because the characters belong to `name`.
  const bool equal = foundation::StringEquals(At<strings::FrameworkString>(name.address()).chars,
                                              chars);
  strings::StringDestroy(name.address());
  return equal;
}

// The node of the first prototype named `chars`, or 0.
uint32_t FindNodeByName(uint32_t registry, uint32_t chars) {
  // A linear walk: each visited node with a prototype costs a guest call for its type name plus a
  // temporary string. Nodes holding a null pointer are passed over, so a node returned from here
  // has a prototype to use.
  return strings::FindNodeInList(PrototypeList(registry), [&](uint32_t node) {
    const uint32_t prototype = NodeObject(node);
    return prototype != 0 && HasTypeName(prototype, chars);
  });
}

uint32_t FindByName(uint32_t registry, uint32_t chars) {
  const uint32_t node = FindNodeByName(registry, chars);
  return node != 0 ? NodeObject(node) : 0;
}

// A null `name` address becomes a null text, which compares as the empty one.
// FindPrototypeByName(registry, 0) therefore finds a prototype whose type name is empty, if there
// is one.
uint32_t NameChars(uint32_t name) {
  return name != 0 ? static_cast<uint32_t>(At<strings::FrameworkString>(name).chars) : 0u;
}

}  // namespace

uint32_t PrototypeRegistryTable() {
  return kRegistryClass.Table();
}

uint32_t RegistryInterfaceTable() {
  return kInterfaceClass.Table();
}

uint32_t ConstructPrototypeRegistry(uint32_t registry) {
  vdk::guest::Enter<"ConstructPrototypeRegistry">();
  At<PrototypeRegistryRecord>(registry).table = PrototypeRegistryTable();
  // A failed list set-up is logged but does not fail the construction. RegisterPrototype and
  // DestroyPrototypeRegistry test the list's head before using it, so such a registry finds
  // nothing and refuses every prototype.
  if (!collections::ContainerListInit(PrototypeList(registry)))
    VDK_LOG_WARN(foundation::OnlineLog(), "prototype registry {:#x}: no list storage", registry);
  return registry;
}

void DestroyPrototypeRegistry(uint32_t registry) {
  vdk::guest::Enter<"DestroyPrototypeRegistry">();
  if (At<PrototypeRegistryRecord>(registry).prototypes.head != 0)
    collections::ContainerListDestroy(PrototypeList(registry));
  // The table changes last. A later call through slot 0 then reaches DeleteRegistryInterface,
  // which leaves the list alone, so the nodes are not freed a second time.
  At<PrototypeRegistryRecord>(registry).table = RegistryInterfaceTable();
}

// With `flags` 0 only the nodes are released and the registry's storage stays with the caller;
// with 1 the storage goes too.
uint32_t DeletePrototypeRegistry(uint32_t registry, uint32_t flags) {
  vdk::guest::Enter(kDeletePrototypeRegistryEntry);
  DestroyPrototypeRegistry(registry);
  return strings::DeletePlainObject(registry, flags);
}
VDK_GUEST_FUNCTION(kDeletePrototypeRegistryEntry, DeletePrototypeRegistry);

uint32_t DeleteRegistryInterface(uint32_t registry, uint32_t flags) {
  vdk::guest::Enter(kDeleteRegistryInterfaceEntry);
  return strings::DeleteRestoringTable(registry, flags, RegistryInterfaceTable());
}
VDK_GUEST_FUNCTION(kDeleteRegistryInterfaceEntry, DeleteRegistryInterface);

// The result is the registry's own prototype, lent to the caller: it must not be deleted, and it
// is gone once UnregisterPrototypeByName removes it.
uint32_t FindPrototypeByName(uint32_t registry, uint32_t name) {
  vdk::guest::Enter<"FindPrototypeByName">();
  return FindByName(registry, NameChars(name));
}

bool RegisterPrototype(uint32_t registry, uint32_t prototype) {
  vdk::guest::Enter<"RegisterPrototype">();
  if (prototype == 0) return false;
  StackLocal<strings::FrameworkString> name;
  At<strings::FrameworkString>(name.address()).chars = 0;
  protocol_types::RecordTypeName(name.address(), prototype);
  // `chars` points into `name`, so the string must stay alive through both name checks below and
  // is released only at the end, on the accepted and refused paths alike.
  const uint32_t chars = At<strings::FrameworkString>(name.address()).chars;
  // An empty type name is checked like any other, so one prototype at most can be registered with
  // it.
  bool accepted = FindByName(registry, chars) == 0;
  if (accepted) {
    // A class whose clone reports another name could never be found again by what it makes.
    const uint32_t clone = protocol_types::CloneRecord(prototype);
    accepted = clone != 0 && HasTypeName(clone, chars);
    // The trial clone served only for the name check and is deleted whether or not it passed.
    if (clone != 0) protocol_types::DeleteRecord(clone, 1);
  }
  if (accepted) {
    StackLocal<vdk::be_u32> element;
    *element = prototype;
    const uint32_t list = PrototypeList(registry);
    // Inserting at the head node puts the element at the end of the list, which keeps lookup in
    // registration order. The list takes the 4 bytes at `element`, a local that ends with this
    // block. A missing head or a failed insert gives false, and the prototype then remains the
    // caller's.
    accepted = At<strings::LinkedList>(list).head != 0 &&
               collections::ContainerListInsert(list, At<strings::LinkedList>(list).head,
                                                element.address(), 4) != 0;
  }
  strings::StringDestroy(name.address());
  return accepted;
}

bool UnregisterPrototypeByName(uint32_t registry, uint32_t name) {
  vdk::guest::Enter<"UnregisterPrototypeByName">();
  // The node is needed here, not just the prototype, because the erase below works on it.
  const uint32_t node = FindNodeByName(registry, NameChars(name));
  if (node == 0) return false;
  if (const uint32_t prototype = NodeObject(node); prototype != 0)
    protocol_types::DeleteRecord(prototype, 1);
  // The node goes after its prototype. Between the two steps it still holds the deleted object's
  // address, so no lookup may come in between.
  collections::ContainerListErase(PrototypeList(registry), node);
  return true;
}

uint32_t CreateFromPrototype(uint32_t registry, uint32_t name) {
  vdk::guest::Enter<"CreateFromPrototype">();
  // A match by name is cloned whatever its class; the class checks below concern the fallback
  // only. Asking for kByteContentTypeName itself is thus answered here when it is registered.
  if (const uint32_t prototype = FindByName(registry, NameChars(name)); prototype != 0)
    return protocol_types::CloneRecord(prototype);
  const uint32_t fallback = FindByName(registry, kFallbackName.Address());
  // Only an opaque record has a type-name field to take the requested name; another class
  // registered under the same text (the byte-content record) is no fallback.
  if (fallback == 0 || At<vdk::be_u32>(fallback) != OpaqueTable()) return 0;
  const uint32_t clone = protocol_types::CloneRecord(fallback);
  if (clone == 0) return 0;
  // SetOpaqueRecordTypeName writes a field that only the opaque class has, so the clone's own
  // class is checked as well as the prototype's. A clone of another class is deleted, not handed
  // out.
  if (At<vdk::be_u32>(clone) != OpaqueTable()) {
    protocol_types::DeleteRecord(clone, 1);
    return 0;
  }
  if (name != 0) {
    SetOpaqueRecordTypeName(clone, name);
  } else {
    // The setter is given the address of a real, empty string when the caller passed no name.
    StackLocal<strings::FrameworkString> empty;
    At<strings::FrameworkString>(empty.address()).chars = 0;
    SetOpaqueRecordTypeName(clone, empty.address());
  }
  return clone;
}

void ReadDataObject(uint32_t registry, uint32_t message, uint32_t out) {
  vdk::guest::Enter(kReadDataObjectEntry);
  StackLocal<strings::FrameworkString> name;
  At<strings::FrameworkString>(name.address()).chars = 0;
  const bool named = protocol_types::ReadStringField(message, name.address());
  // Cleared before the first return, so the caller never reads a stale word there.
  At<vdk::be_u32>(out) = 0;
  // Two failures are told apart: with the stream's error flag set the position is unreliable and
  // reading stops, while with it clear only the text was lost and the content block still has to
  // be consumed.
  if (!named && At<foundation::MessageStreamRecord>(message).error != 0) {
    // The name did not arrive: what follows it is no content block, and no object is made.
    strings::StringDestroy(name.address());
    return;
  }
  // A name whose text could not be kept (its bytes were stepped over) makes no object either;
  // its content block is stepped over below.
  const uint32_t object = named ? CreateFromPrototype(registry, name.address()) : 0u;
  At<vdk::be_u32>(out) = object;
  const uint32_t buffer = shared_objects::PooledBufferObjectAlloc();
  if (buffer != 0) {
    shared_objects::PooledBufferCreate(buffer, kContentBufferCapacity);
    // The block is read even when no object was made. This moves the outer message past it, so the
    // next field is read from the right place.
    protocol_types::ReadBufferField(message, buffer);
    if (object != 0) {
      // The content is a whole message (its own length word first), so the object reads exactly
      // the block's bytes whatever its read would take beyond them; a block that did not arrive
      // gives it an empty message.
      StackLocal<foundation::CallMessageView> content;
      core_runtime::CallMessageFromBuffer(content.address(), buffer);
      protocol_types::ReadRecord(object, content.address());
      // The message view holds the buffer, so it lets go before this function gives up its own
      // reference below.
      foundation::DetachAndReleaseHeld(content.address());
    }
    foundation::RefCountedReleaseCall(buffer);
  } else {
    VDK_LOG_WARN(foundation::OnlineLog(), "tagged data object: no buffer for its content");
    // No message can supply 4,294,967,295 bytes, so the request puts the stream in error.
    // Otherwise the caller would go on and take the unread content for its next fields.
    foundation::MessageStreamRequireBytes(message, UINT32_MAX);
  }
  strings::StringDestroy(name.address());
}
VDK_GUEST_FUNCTION(kReadDataObjectEntry, ReadDataObject);

// The registry is not consulted: an object can be written whether or not its class is registered
// here. The parameter is there because the slot is called with the registry first.
void WriteDataObject(uint32_t /*registry*/, uint32_t message, uint32_t object) {
  vdk::guest::Enter(kWriteDataObjectEntry);
  protocol_types::WriteTypedObjectField(0, message, object);
}
VDK_GUEST_FUNCTION(kWriteDataObjectEntry, WriteDataObject);

uint32_t GetDefaultPrototypeRegistry() {
  // The function passed in is the maker, and its result is the address kept for the framework
  // generation. The new registry is empty, so CreateFromPrototype gives 0 for every name until
  // prototypes, the opaque fallback among them, are registered.
  return kDefaultRegistry.Get([] {
    const uint32_t registry = core_runtime::FrameworkNew(sizeof(PrototypeRegistryRecord),
                                                         core_runtime::kNoSourceFile, 0);
    if (registry == 0) {
      VDK_LOG_ERROR(foundation::OnlineLog(), "the framework's prototype registry: no storage");
      return 0u;
    }
    return ConstructPrototypeRegistry(registry);
  });
}

}  // namespace tavo::online::client_proxies
