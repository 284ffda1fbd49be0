// The method entries of the service objects' classes (the timed service client, the service
// endpoint and their owned objects): the run of subsystem 54 that the allocation-and-locks group
// takes (online_methods.h), numbered here once. Each entry is bound where its function is written.
// Entries 48 to 63 are left to test doubles.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::remote_calls {

inline constexpr vdk::own::Block kServiceObjectMethods =
    MethodRun(54, MethodGroup::kAllocationAndLocks);
inline constexpr uint32_t kFirstServiceObjectTestEntry = 48;

template <uint32_t kIndex, typename Signature>
using ServiceObjectEntry = vdk::guest::Entry<kServiceObjectMethods.Address(kIndex), Signature>;

// The held-object hooks of the registry users that have them: OnHeldObjectUpdate(user) and,
// right after it, OnHeldObjectTarget(user, object or 0). Slot 1 is the class's start operation.
inline constexpr uint32_t kUserStartSlot = 1;
inline constexpr uint32_t kHeldObjectUpdateSlot = 2;
inline constexpr uint32_t kHeldObjectTargetSlot = 3;

// The service endpoint: slot 0 its deleting destructor, slot 1 its start operation (endpoint,
// first, second), slots 2 and 3 its held-object hooks.
inline constexpr ServiceObjectEntry<0, uint32_t(uint32_t, uint32_t)> kDeleteServiceEndpointEntry;
inline constexpr ServiceObjectEntry<1, void(uint32_t, uint32_t, uint32_t)>
    kServiceEndpointStartEntry;
inline constexpr ServiceObjectEntry<2, void(uint32_t)> kServiceObjectHeldObjectUpdateEntry;
inline constexpr ServiceObjectEntry<3, void(uint32_t, uint32_t)>
    kServiceObjectHeldObjectTargetEntry;
// The timed service client: slot 0 its deleting destructor, slots 2 and 3 the hooks above.
inline constexpr ServiceObjectEntry<4, uint32_t(uint32_t, uint32_t)>
    kDeleteTimedServiceClientEntry;
// The service data object's slot 0.
inline constexpr ServiceObjectEntry<5, uint32_t(uint32_t, uint32_t)> kDeleteServiceDataObjectEntry;
// The keyed service component's slot 0.
inline constexpr ServiceObjectEntry<6, uint32_t(uint32_t, uint32_t)>
    kDeleteKeyedServiceComponentEntry;
// The named address entry's slot 0.
inline constexpr ServiceObjectEntry<7, uint32_t(uint32_t, uint32_t)> kDeleteNamedAddressEntryEntry;
// The timed service requests' slot 0 (the rest of their classes is the timed operation's).
inline constexpr ServiceObjectEntry<8, uint32_t(uint32_t, uint32_t)>
    kDeleteTimedServiceRequestEntry;
inline constexpr ServiceObjectEntry<9, uint32_t(uint32_t, uint32_t)>
    kDeleteTimedServiceRequestExEntry;
// The request context's slot 0.
inline constexpr ServiceObjectEntry<10, uint32_t(uint32_t, uint32_t)> kDeleteRequestContextEntry;
// The plain registry user's held-object hooks (slots 2 and 3 of its class and of the two service
// facades' classes, which derive from it): empty, so every user's class has both hooks.
inline constexpr ServiceObjectEntry<11, void(uint32_t)> kRegistryUserHeldObjectUpdateEntry;
inline constexpr ServiceObjectEntry<12, void(uint32_t, uint32_t)>
    kRegistryUserHeldObjectTargetEntry;

// The forwarders and the named value table's deleting destructor (member_forwarders.h).
inline constexpr ServiceObjectEntry<13, uint32_t(uint32_t, uint32_t)> kDeleteServiceRecordEntry;
inline constexpr ServiceObjectEntry<14, uint32_t(uint32_t, uint32_t)> kForwardMemberQueryEntry;
inline constexpr ServiceObjectEntry<15, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                                 uint32_t, uint32_t, uint32_t)>
    kForwardWithCallTagEntry;
inline constexpr ServiceObjectEntry<16, void(uint32_t)> kForwardToTaskStepEntry;

}  // namespace tavo::online::remote_calls
