// The method entries of the remote-call service's own classes around the protocol registry: the
// run of subsystem 54 that the objects-and-results group takes (online_methods.h), numbered here
// once. Each entry is bound where its function is written. Entries 48 to 63 are left to test
// doubles.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::remote_calls {

inline constexpr vdk::own::Block kRegistryObjectMethods =
    MethodRun(54, MethodGroup::kObjectsAndResults);
inline constexpr uint32_t kFirstRegistryObjectTestEntry = 48;

template <uint32_t kIndex, typename Signature>
using RegistryObjectEntry = vdk::guest::Entry<kRegistryObjectMethods.Address(kIndex), Signature>;
using DeletingDestructor = uint32_t(uint32_t object, uint32_t flags);

// Slot 0 (the deleting destructor) of each class.
inline constexpr RegistryObjectEntry<0, DeletingDestructor> kDeleteRegistryServerProtocolEntry;
inline constexpr RegistryObjectEntry<1, DeletingDestructor> kDeleteDerivedAddressPairEntry;
inline constexpr RegistryObjectEntry<2, DeletingDestructor> kDeleteCountedLimitObjectEntry;
inline constexpr RegistryObjectEntry<3, DeletingDestructor> kDeleteProtocolIdTableEntry;
inline constexpr RegistryObjectEntry<4, DeletingDestructor> kDeleteProtocolIdTableOwnerEntry;
inline constexpr RegistryObjectEntry<5, DeletingDestructor> kDeleteProtocolRegistryUserEntry;
inline constexpr RegistryObjectEntry<6, DeletingDestructor> kDeleteServiceCallClientEntry;
// The service-call client's type identity: GetClassType (endpoint slot 3) and IsKindOf (slot 4).
inline constexpr RegistryObjectEntry<7, uint32_t(uint32_t)> kServiceCallClientGetClassTypeEntry;
inline constexpr RegistryObjectEntry<8, uint32_t(uint32_t, uint32_t)>
    kServiceCallClientIsKindOfEntry;
inline constexpr RegistryObjectEntry<9, DeletingDestructor> kDeleteServiceFacadeEntry;
inline constexpr RegistryObjectEntry<10, DeletingDestructor> kDeleteDualServiceFacadeEntry;
// The protocol id table's named-object slots 1 to 5 are the named object's.
// An address of the run that holds no function: the service-call client's class type descriptor
// (compared, never read).
inline constexpr uint32_t kServiceCallClientDescriptor = kRegistryObjectMethods.Address(47);

}  // namespace tavo::online::remote_calls
