/*
 * Keeps one tree per framework generation that maps names to the addresses of registered objects.
 * Construction copies the name into the object and then inserts it; destruction searches by that
 * name, releases the node's copy, erases the node and finally frees the object's own copy.
 * Insertion, search, erasure and clearing run under one mutex. A found address is returned after
 * the lock is released, so the lock does not keep the registration alive for the caller.
 */
#include "online/serialisation/registries/named_registrations.h"

#include <array>
#include <cstddef>
#include <mutex>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_trees.h"
#include "online/collections/id_tables.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/state.h"
#include "online/serialisation/registries/serialisation_registry_records.h"
#include "online/strings/containers/lookup_element_records.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::serialisation {

namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

// The table's single slot holds the guest address that VDK_GUEST_FUNCTION binds to
// NamedRegistrationDelete at the end of the file, so a guest call through slot 0 arrives there.
constexpr std::array<uint32_t, 1> kNamedRegistrationSlots{kNamedRegistrationDeleteEntry.kAddress};
constinit const foundation::FrameworkClass kNamedRegistrationClass{"NamedRegistration",
                                                                   kNamedRegistrationSlots};

foundation::GenerationAddress g_registry;
// Serialises the registry's changes and lookups: the tree is rebalanced on every change.
std::recursive_mutex g_registry_mutex;

uint32_t MakeRegistry() {
  const uint32_t map = core_runtime::FrameworkAllocate(sizeof(strings::OrderedTree),
                                                       AllocationCategory::kObject);
  if (map == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "the name registry could not be made");
    return 0;
  }
  if (!collections::ContainerTreeInit(map)) {
    // The map block is already allocated when its initialisation fails, so it is given back before
    // 0 is reported.
    core_runtime::FrameworkRelease(map, AllocationCategory::kObject);
    VDK_LOG_ERROR(foundation::OnlineLog(), "the name registry could not be made");
    return 0;
  }
  return map;
}

// Gives the address of the name word, not of its characters, because the map functions take their
// key as the address of a FrameworkString.
uint32_t NameOf(uint32_t object) {
  return object + offsetof(NamedRegistrationRecord, name);
}

}  // namespace

uint32_t GetNameRegistry() {
  vdk::guest::Enter<"GetNameRegistry">();
  return g_registry.Get(MakeRegistry);
}

void DestroyNameRegistry() {
  vdk::guest::Enter<"DestroyNameRegistry">();
  std::lock_guard lock(g_registry_mutex);
  const uint32_t map = GetNameRegistry();
  if (map == 0) return;
  // An element begins with its key, so the element's address is also that of the name string to
  // release. The registrations themselves are not touched.
  collections::ContainerTreeClear(map, [](uint32_t element) { strings::StringDestroy(element); });
}

uint32_t NamedRegistrationTable() {
  return kNamedRegistrationClass.Table();
}

// The key is read from the object, so its name must be set before this call.
void NameRegistryInsert(uint32_t map, uint32_t registration) {
  vdk::guest::Enter<"NameRegistryInsert">();
  if (map == 0) return;
  std::lock_guard lock(g_registry_mutex);
  collections::NameMapInsert(map, NameOf(registration), registration);
}

uint32_t FindNamedRegistration(uint32_t name) {
  vdk::guest::Enter<"FindNamedRegistration">();
  const uint32_t map = GetNameRegistry();
  if (map == 0) return 0;
  // The lock covers both the search and the read of the value, since an erase on another thread
  // could free the node between them.
  std::lock_guard lock(g_registry_mutex);
  const uint32_t node = collections::NameMapFind(map, name);
  if (node == strings::TreeEnd(map)) return 0;
  return At<strings::WordMapElement>(strings::TreeElement(node)).value;
}

uint32_t NamedRegistrationInit(uint32_t object, uint32_t name) {
  vdk::guest::Enter<"NamedRegistrationInit">();
  return ConstructNamedRegistration(object, At<vdk::be_u32>(name));
}

uint32_t ConstructNamedRegistration(uint32_t object, uint32_t name) {
  vdk::guest::Enter<"ConstructNamedRegistration">();
  At<NamedRegistrationRecord>(object).table = NamedRegistrationTable();
  At<NamedRegistrationRecord>(object).name = 0;
  strings::DuplicateString(NameOf(object), name);
  // Insertion comes last because other threads can find the object from this point on; its table
  // and name must be complete by then.
  NameRegistryInsert(GetNameRegistry(), object);
  return object;
}

void DestroyNamedRegistration(uint32_t object) {
  vdk::guest::Enter<"DestroyNamedRegistration">();
  At<NamedRegistrationRecord>(object).table = NamedRegistrationTable();
  if (const uint32_t map = GetNameRegistry(); map != 0) {
    std::lock_guard lock(g_registry_mutex);
    // The object's own name is the search key, so it is freed only after the registry entry is
    // dealt with.
    const uint32_t node = collections::NameMapFind(map, NameOf(object));
    if (node != strings::TreeEnd(map)) {
      // The node's own copy of the name goes with it.
      strings::StringDestroy(strings::TreeElement(node));
      collections::ContainerTreeErase(map, node);
    }
  }
  strings::StringDestroy(NameOf(object));
  At<NamedRegistrationRecord>(object).name = 0;
}

uint32_t NamedRegistrationDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kNamedRegistrationDeleteEntry);
  DestroyNamedRegistration(object);
  // The object may be freed here, so the returned address is then only a value and must not be
  // read through.
  return strings::DeletePlainObject(object, flags);
}
VDK_GUEST_FUNCTION(kNamedRegistrationDeleteEntry, NamedRegistrationDelete);

}  // namespace tavo::online::serialisation
