// The global address registry: the process-wide object in which the framework's local endpoint
// addresses are registered, and from which an endpoint's address is released when the endpoint
// goes. It is the framework's service object (foundation/framework/service_object.h: the same
// object, whose slot 3 endpoints unregister their addresses from): when the program installs none,
// the default registry below is made and installed on first use (also `AddressRegistry`,
// `GlobalAddressRegistry`).
//
// Its class's slots: 1 copies the registered addresses into a list, 2 counts them, 3 releases an
// address, 4 registers one, 6 is the service object's set-up. The default registry keeps a copy of
// each registered address (one entry per registration, so two registrations of one address need
// two releases), at most kMaxRegisteredAddresses of them; a release takes out the first entry whose
// text form equals the address's, and an address never registered changes nothing. Its list has a
// lock of its own, a leaf under the master lock: callers never hold the lock of a service host's
// address list while they call here.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connections {

inline constexpr vdk::own::Block kAddressRegistryMethods = MethodRun(49, MethodGroup::kText);

inline constexpr uint32_t kRegistryCopySlot = 1;
inline constexpr uint32_t kRegistryCountSlot = 2;
inline constexpr uint32_t kRegistryReleaseSlot = 3;
inline constexpr uint32_t kRegistryRegisterSlot = 4;
inline constexpr uint32_t kRegistrySetUpSlot = 6;

// (registry, out address list) -> the number of addresses the list now holds.
inline constexpr vdk::guest::Entry<kAddressRegistryMethods.Address(0),
                                   uint32_t(uint32_t registry, uint32_t list)>
    kRegistryCopyEntry;
// (registry) -> the number of registered addresses.
inline constexpr vdk::guest::Entry<kAddressRegistryMethods.Address(1), uint32_t(uint32_t registry)>
    kRegistryCountEntry;
// (registry, address) -> 1 when an entry was taken out, else 0.
inline constexpr vdk::guest::Entry<kAddressRegistryMethods.Address(2),
                                   uint32_t(uint32_t registry, uint32_t address)>
    kRegistryReleaseEntry;
// (registry, registrant's registration part, address) -> 1 when a copy was registered, else 0.
inline constexpr vdk::guest::Entry<kAddressRegistryMethods.Address(3),
                                   uint32_t(uint32_t registry, uint32_t registrant,
                                            uint32_t address)>
    kRegistryRegisterEntry;
// (registry): the set-up call of an installed service object; the default has nothing to set up.
inline constexpr vdk::guest::Entry<kAddressRegistryMethods.Address(4), uint32_t(uint32_t registry)>
    kRegistrySetUpEntry;

inline constexpr uint32_t kMaxRegisteredAddresses = 1024;

// The default registry's class table, and the default registry (made once per framework
// generation; 0, logged, without guest memory).
uint32_t DefaultAddressRegistryTable();
uint32_t DefaultAddressRegistry();

// The registry in force: the installed service object, or the default installed now. 0 when
// there is none.
uint32_t GlobalAddressRegistry();

// Through the registry's slots; without a registry nothing is registered, nothing released, and
// the registry counts as empty.
bool RegisterRegistryAddress(uint32_t registrant, uint32_t address);
bool ReleaseRegistryAddress(uint32_t address);
// `list` (a constructed address list) becomes copies of the registered addresses; their number.
uint32_t CopyRegistryAddresses(uint32_t list);
uint32_t RegistryAddressCount();
inline bool AddressRegistryEmpty() {
  return RegistryAddressCount() == 0;
}

}  // namespace tavo::online::connections
