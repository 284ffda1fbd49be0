/*
 * Searches ordered trees in guest memory by a 32-bit number and calls through the object address
 * found in the element's value word. Registry calls search in signed order, the owning map in
 * unsigned order, and both check that the method slot is readable before calling through it.
 * Teardown deletes the mapped objects while their tree is still linked and destroys the tree
 * afterwards. The remaining functions fill small keyed records in storage the caller supplies, or
 * wrap C text in a temporary buffer for the derived-result lookup.
 */
#include "online/serialisation/registries/handler_registries.h"

#include <algorithm>
#include <cstddef>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/registries/serialisation_registry_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/foundation/objects/objects_records.h"
#include "online/strings/containers/container_accessors.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/containers/lookup_element_records.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/ordered_tree_search.h"
#include "online/foundation/text/c_string.h"

namespace tavo::online::serialisation {

namespace {

using core_runtime::AllocationCategory;
using strings::WordMapElement;
using vdk::guest::At;

// The stored key word is unsigned, so both comparisons cast it to follow the registry's signed
// order. The word 0xFFFFFFFF is -1 and sorts before 0; compared unsigned it would sort last and
// the search would turn the wrong way.
uint32_t FindSigned(uint32_t map, int32_t key) {
  return strings::TreeFind(
      map, [key](uint32_t e) { return static_cast<int32_t>(At<WordMapElement>(e).key) < key; },
      [key](uint32_t e) { return key < static_cast<int32_t>(At<WordMapElement>(e).key); });
}

// Keys are compared as stored, so 0x80000000 comes after 0x7FFFFFFF, where FindSigned puts it
// first. A tree must be searched in the order it was built in, so the two searches cannot be
// swapped.
uint32_t FindUnsigned(uint32_t map, uint32_t key) {
  return strings::TreeFind(
      map, [key](uint32_t e) { return At<WordMapElement>(e).key < key; },
      [key](uint32_t e) { return key < At<WordMapElement>(e).key; });
}

// The node must carry an element: callers compare a search result with TreeEnd first, or take the
// node from a walk.
uint32_t ValueOf(uint32_t node) {
  return At<WordMapElement>(strings::TreeElement(node)).value;
}

// The owned object's deleting destructor with flag 1; a null or unreadable object is skipped.
void DeleteOwned(uint32_t object) {
  if (object == 0) return;
  if (!strings::MethodSlotReadable(object, 0)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "owning map: object {:#x} has no method table", object);
    return;
  }
  // Flag 1 has the destructor free the object's memory as well, so the address must not be used
  // after this call.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 1u);
}

// Only the mapped objects go. The nodes stay linked and their value words keep the old addresses,
// so the caller must destroy the tree without reading those values again.
void DeleteMappedObjects(uint32_t map) {
  strings::ForEachInTree(map, [](uint32_t node) { DeleteOwned(ValueOf(node)); });
}

}  // namespace

// A result of 0 is ambiguous: the key may be absent, the handler uncallable, or the handler itself
// may have returned 0.
uint32_t HandlerRegistryCall(uint32_t registry, int32_t key, uint32_t a, uint32_t b) {
  vdk::guest::Enter<"HandlerRegistryCall">();
  const uint32_t node = FindSigned(registry, key);
  if (node == strings::TreeEnd(registry)) return 0;
  const uint32_t handler = ValueOf(node);
  if (!strings::MethodSlotReadable(handler, kHandlerCallSlot)) return 0;
  return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(kHandlerCallSlot, handler,
                                                                         a, b);
}

void HandlerRegistryNotify(uint32_t registry, int32_t key, uint32_t a) {
  vdk::guest::Enter<"HandlerRegistryNotify">();
  const uint32_t node = FindSigned(registry, key);
  // An absent key becomes handler 0, so the one slot check below turns away both a missing and an
  // unreadable handler with the same warning.
  const uint32_t handler = node == strings::TreeEnd(registry) ? 0 : ValueOf(node);
  if (!strings::MethodSlotReadable(handler, kHandlerNotifySlot)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "handler registry {:#x}: no handler for key {}",
                 registry, key);
    return;
  }
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kHandlerNotifySlot, handler, a);
}

void OwnerRegistryNotify(uint32_t object, int32_t key, uint32_t a) {
  vdk::guest::Enter<"OwnerRegistryNotify">();
  const uint32_t owner = At<RegistryMemberView>(object).owner;
  // The check spans the whole owner view, table word and embedded registry, before an address
  // inside it is handed on.
  if (owner == 0 || !vdk::guest::Holds<RegistryOwnerView>(owner)) return;
  // The registry is embedded in the owner, not pointed to, so its address is computed: an owner at
  // 0x1000 has its registry at 0x1004.
  HandlerRegistryNotify(owner + offsetof(RegistryOwnerView, registry), key, a);
}

bool OwningMapEraseAndDelete(uint32_t holder, uint32_t key) {
  vdk::guest::Enter<"OwningMapEraseAndDelete">();
  const uint32_t node = FindUnsigned(holder, key);
  if (node == strings::TreeEnd(holder)) return false;
  // The object goes before its node because its address is read from that node. While the
  // destructor runs the entry is still in the map, and the node is used again afterwards, so the
  // destructor must leave this entry in place.
  DeleteOwned(ValueOf(node));
  collections::ContainerTreeErase(holder, node);
  return true;
}

void OwningTripleMapDestroy(uint32_t record) {
  vdk::guest::Enter<"OwningTripleMapDestroy">();
  const uint32_t objects = record + offsetof(OwningTripleMapRecord, objects);
  const uint32_t lists = record + offsetof(OwningTripleMapRecord, lists);
  const uint32_t more_objects = record + offsetof(OwningTripleMapRecord, more_objects);
  DeleteMappedObjects(objects);
  strings::ForEachInTree(lists, [](uint32_t node) {
    const uint32_t list = ValueOf(node);
    if (list == 0 || !vdk::guest::Holds<strings::LinkedList>(list)) return;
    // This releases the list's nodes and head; the list object is a separate allocation and is
    // released by the next call.
    collections::ContainerListDestroy(list);
    core_runtime::FrameworkRelease(list, AllocationCategory::kObject);
  });
  DeleteMappedObjects(more_objects);
  OwningTripleMapRecord& fields = At<OwningTripleMapRecord>(record);
  core_runtime::FrameworkRelease(fields.owned_block, AllocationCategory::kCriticalSection);
  fields.owned_block = 0;
  // The trees go only after all three walks, which need their nodes. By now the value words name
  // freed objects, so nothing may look a value up from here on.
  collections::ContainerTreeDestroy(more_objects);
  collections::ContainerTreeDestroy(lists);
  collections::ContainerTreeDestroy(objects);
}

void OwningTripleMapHolderDestroy(uint32_t holder) {
  vdk::guest::Enter<"OwningTripleMapHolderDestroy">();
  // The embedded record is torn down before the base part in front of it, the reverse of
  // construction order.
  OwningTripleMapDestroy(holder + kOwningTripleMapHolderBase);
  foundation::RefCountedDestroy(holder);
}

bool CStringLookup(uint32_t table, uint32_t key, uint32_t text, uint32_t out) {
  vdk::guest::Enter<"CStringLookup">();
  const uint32_t buffer = core_runtime::FrameworkAllocate(sizeof(foundation::PooledBufferView),
                                                          AllocationCategory::kObject);
  if (buffer == 0) return false;
  shared_objects::PooledBufferCreate(buffer, 1024);
  const uint32_t length = text == 0 ? 0 : foundation::HeldTextLength(text, uint32_t{1} << 31);
  // Null or empty text skips the write, so the lookup is made with the buffer as
  // PooledBufferCreate left it.
  if (length != 0) shared_objects::PooledBufferWrite(buffer, text, length, 0xFFFFFFFF);
  // A match is copied to `out`, so the temporary buffer can be destroyed and freed before
  // returning on either result.
  const bool found = KeyedNameLookup(table, key, buffer, out);
  shared_objects::PooledBufferDestroy(buffer);
  core_runtime::FrameworkRelease(buffer, AllocationCategory::kObject);
  return found;
}

uint32_t TimestampedMapInit(uint32_t record, uint32_t owner) {
  vdk::guest::Enter<"TimestampedMapInit">();
  collections::ContainerTreeInit(record + offsetof(TimestampedMapRecord, map));
  At<TimestampedMapRecord>(record).owner = owner;
  // The creation time is a 64-bit value at offset 16; the four padding bytes before it are not
  // written.
  At<TimestampedMapRecord>(record).created = strings::CurrentTime();
  return record;
}

uint32_t SequenceSetInit(uint32_t record) {
  vdk::guest::Enter<"SequenceSetInit">();
  collections::ContainerTreeInit(record + offsetof(SequenceSetRecord, set));
  At<SequenceSetRecord>(record).next = 1;
  return record;
}

uint32_t NamedMapInit(uint32_t record, uint32_t name) {
  vdk::guest::Enter<"NamedMapInit">();
  // The record may be raw storage, so the name word is made null before DuplicateString is given
  // it as its target.
  At<NamedMapRecord>(record).name = 0;
  strings::DuplicateString(record + offsetof(NamedMapRecord, name), At<vdk::be_u32>(name));
  collections::ContainerTreeInit(record + offsetof(NamedMapRecord, map));
  return record;
}

}  // namespace tavo::online::serialisation
