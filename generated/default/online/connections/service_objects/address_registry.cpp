// The global address registry and the framework's default one.
#include "online/connections/service_objects/address_registry.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/logging.h>

#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connections/service_objects/connections_address_registry_records.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/service_object.h"
#include "online/foundation/framework/state.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connections {
namespace {

using connection_manager::LockedAddressList;
using shared_objects::EndpointAddressRecord;
using vdk::guest::At;

// These checks tie the registry's slot numbers and provider offset to foundation's constants, so a
// change on one side alone fails to compile.
static_assert(kRegistryReleaseSlot == foundation::kServiceUnregisterSlot);
static_assert(kRegistrySetUpSlot == foundation::kServiceSetUpSlot);
static_assert(offsetof(DefaultAddressRegistryRecord, provider) ==
              foundation::kServiceProviderOffset);

// An entry's position is its slot number, so the order must agree with the slot constants passed
// to CallMethod below. Slots 0 and 5 hold no method.
constexpr std::array<uint32_t, 7> kRegistrySlots{0,
                                                 kRegistryCopyEntry.kAddress,
                                                 kRegistryCountEntry.kAddress,
                                                 kRegistryReleaseEntry.kAddress,
                                                 kRegistryRegisterEntry.kAddress,
                                                 0,
                                                 kRegistrySetUpEntry.kAddress};
constinit const foundation::FrameworkClass kRegistryClass{"AddressRegistry", kRegistrySlots};

constinit foundation::GenerationAddress g_default_registry;

// Address of the locked list embedded in the registry record. The methods below lock on it, and
// construction and destruction take it too.
uint32_t LockedOf(uint32_t registry) {
  return registry + static_cast<uint32_t>(offsetof(DefaultAddressRegistryRecord, addresses));
}
// Adds two offsets, the locked list within the record and the plain list within that. Callers hold
// the lock on LockedOf while they use the result.
uint32_t ListOf(uint32_t registry) {
  return LockedOf(registry) + static_cast<uint32_t>(offsetof(LockedAddressList, addresses));
}

uint32_t MakeDefaultRegistry() {
  return DefaultAddressRegistry();
}
// Runs during static initialisation and hands foundation the function that builds the default
// registry.
[[maybe_unused]] const bool g_maker_registered =
    foundation::SetDefaultServiceObjectMaker(&MakeDefaultRegistry);

uint32_t RegistryCopy(uint32_t registry, uint32_t list) {
  vdk::guest::Enter<"AddressRegistryCopy">();
  const core_runtime::FrameworkScopedLock lock(LockedOf(registry));
  connection_manager::AssignAddressList(list, ListOf(registry));
  // Counts the caller's list after the assignment, not the registry's, so the result describes
  // what the caller actually received.
  return connection_manager::AddressListCount(list);
}
VDK_GUEST_FUNCTION(kRegistryCopyEntry, RegistryCopy);

uint32_t RegistryCount(uint32_t registry) {
  vdk::guest::Enter<"AddressRegistryCount">();
  const core_runtime::FrameworkScopedLock lock(LockedOf(registry));
  return connection_manager::AddressListCount(ListOf(registry));
}
VDK_GUEST_FUNCTION(kRegistryCountEntry, RegistryCount);

uint32_t RegistryRelease(uint32_t registry, uint32_t address) {
  vdk::guest::Enter<"AddressRegistryRelease">();
  // An address that guest memory cannot back with a whole record is refused before the lock is
  // taken.
  if (!vdk::guest::Holds<EndpointAddressRecord>(address)) return 0;
  const core_runtime::FrameworkScopedLock lock(LockedOf(registry));
  // Entries are matched by equality, so the caller can pass a different record with an equal
  // address. The result is 0 when nothing matched.
  return connection_manager::EraseEqualAddress(ListOf(registry), address) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kRegistryReleaseEntry, RegistryRelease);

// The second argument, the registrant, is accepted to fit the slot's signature but is not stored,
// so an entry cannot be traced back to who registered it.
uint32_t RegistryRegister(uint32_t registry, uint32_t, uint32_t address) {
  vdk::guest::Enter<"AddressRegistryRegister">();
  if (!vdk::guest::Holds<EndpointAddressRecord>(address)) return 0;
  const core_runtime::FrameworkScopedLock lock(LockedOf(registry));
  const uint32_t list = ListOf(registry);
  // The count and the append happen under one lock, so two threads registering at once cannot both
  // take the last free place.
  if (connection_manager::AddressListCount(list) >= kMaxRegisteredAddresses) {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "the address registry holds {} addresses: a further registration is refused",
                 kMaxRegisteredAddresses);
    return 0;
  }
  // A copy goes into the list, so the caller keeps its own record. This method does not look for
  // an equal entry first, and a failed append is reported as 0.
  return connection_manager::AppendAddressCopy(list, address) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kRegistryRegisterEntry, RegistryRegister);

// There is nothing left to prepare, since DefaultAddressRegistry builds the list before it hands
// out the registry.
uint32_t RegistrySetUp(uint32_t) {
  vdk::guest::Enter<"AddressRegistrySetUp">();
  return 0;
}
VDK_GUEST_FUNCTION(kRegistrySetUpEntry, RegistrySetUp);

}  // namespace

uint32_t DefaultAddressRegistryTable() {
  return kRegistryClass.Table();
}

uint32_t DefaultAddressRegistry() {
  // The lambda builds the registry and returns its address, or 0 on failure, so callers have to be
  // ready for 0.
  return g_default_registry.Get([] {
    const uint32_t table = DefaultAddressRegistryTable();
    // Allocation is skipped when the method table is missing, so the single test below covers both
    // failures.
    const uint32_t registry =
        table != 0 ? vdk::crt::Malloc(sizeof(DefaultAddressRegistryRecord)) : 0;
    if (registry == 0) {
      VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for the address registry");
      return 0u;
    }
    DefaultAddressRegistryRecord& record = At<DefaultAddressRegistryRecord>(registry);
    record.table = table;
    record.provider = 0;
    connection_manager::ConstructLockedAddressList(LockedOf(registry));
    // The constructor's outcome is judged from the record: a zero lock or a zero list head means
    // that part could not be made.
    if (record.addresses.lock == 0 || record.addresses.addresses.head == 0) {
      VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for the address registry's list");
      // The list lies inside the record, so it has to be destroyed before the record's memory is
      // freed.
      connection_manager::DestroyLockedAddressList(LockedOf(registry));
      vdk::crt::Free(registry);
      return 0u;
    }
    return registry;
  });
}

uint32_t GlobalAddressRegistry() {
  (void)g_maker_registered;
  // The result may be a service object other than the default registry, which is why the functions
  // below go through method slots instead of calling the Registry functions directly.
  return foundation::ServiceObjectOrDefault();
}

bool RegisterRegistryAddress(uint32_t registrant, uint32_t address) {
  vdk::guest::Enter<"RegisterRegistryAddress">();
  const uint32_t registry = GlobalAddressRegistry();
  // Having no registry gives the same false as a refused registration; the caller cannot tell them
  // apart.
  if (registry == 0) return false;
  return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(
             kRegistryRegisterSlot, registry, registrant, address) != 0;
}

bool ReleaseRegistryAddress(uint32_t address) {
  vdk::guest::Enter<"ReleaseRegistryAddress">();
  const uint32_t registry = GlobalAddressRegistry();
  if (registry == 0) return false;
  return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(kRegistryReleaseSlot, registry,
                                                              address) != 0;
}

uint32_t CopyRegistryAddresses(uint32_t list) {
  vdk::guest::Enter<"CopyRegistryAddresses">();
  const uint32_t registry = GlobalAddressRegistry();
  if (registry == 0) {
    // Emptying the list keeps it in step with the returned 0; otherwise the caller would still see
    // its earlier entries.
    connection_manager::ClearAddressList(list);
    return 0;
  }
  return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(kRegistryCopySlot, registry, list);
}

uint32_t RegistryAddressCount() {
  vdk::guest::Enter<"RegistryAddressCount">();
  const uint32_t registry = GlobalAddressRegistry();
  if (registry == 0) return 0;
  // The count is a snapshot: the default registry releases its lock before returning, so the
  // number may be out of date by the time it is used. The limit is therefore enforced inside
  // RegistryRegister.
  return vdk::guest::CallMethod<uint32_t(uint32_t)>(kRegistryCountSlot, registry);
}

}  // namespace tavo::online::connections
