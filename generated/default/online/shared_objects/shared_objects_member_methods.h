// The method entries of the shared objects' small members: the run of subsystem 47's block that
// the small-members group takes (online_methods.h), numbered here once for all of its classes.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::shared_objects {

inline constexpr vdk::own::Block kMemberMethods = MethodRun(47, MethodGroup::kSmallMembers);

using DeletingDestructorSignature = uint32_t(uint32_t object, uint32_t flags);

// The named tree node and its subclass.
inline constexpr vdk::guest::Entry<kMemberMethods.Address(0), DeletingDestructorSignature>
    kNamedTreeNodeDeletingDestroyEntry;
inline constexpr vdk::guest::Entry<kMemberMethods.Address(1), DeletingDestructorSignature>
    kNamedTreeNodeDerivedDeletingDestroyEntry;
inline constexpr vdk::guest::Entry<kMemberMethods.Address(2), uint32_t(uint32_t)>
    kNamedTreeNodeGetTypeIdEntry;
inline constexpr vdk::guest::Entry<kMemberMethods.Address(3), uint32_t(uint32_t)>
    kNamedTreeNodeDerivedGetTypeIdEntry;
inline constexpr vdk::guest::Entry<kMemberMethods.Address(4), uint32_t(uint32_t, uint32_t)>
    kNamedTreeNodeIsKindOfEntry;

// The small classes' deleting destructors and type tests.
inline constexpr vdk::guest::Entry<kMemberMethods.Address(8), DeletingDestructorSignature>
    kLockedObjectDeleteEntry;
inline constexpr vdk::guest::Entry<kMemberMethods.Address(9), DeletingDestructorSignature>
    kStringPairDeleteEntry;
inline constexpr vdk::guest::Entry<kMemberMethods.Address(10), DeletingDestructorSignature>
    kPooledRefHolderDeleteEntry;
inline constexpr vdk::guest::Entry<kMemberMethods.Address(12), DeletingDestructorSignature>
    kVectorHolderDeletingDestroyEntry;
inline constexpr vdk::guest::Entry<kMemberMethods.Address(13), uint32_t(uint32_t, uint32_t)>
    kNamedObjectGroupIsKindOfEntry;
inline constexpr vdk::guest::Entry<kMemberMethods.Address(14), DeletingDestructorSignature>
    kDatagramRecordDeletingDestroyEntry;
inline constexpr vdk::guest::Entry<kMemberMethods.Address(15), DeletingDestructorSignature>
    kNamedObjectGroupDeleteEntry;
inline constexpr vdk::guest::Entry<kMemberMethods.Address(16), uint32_t(uint32_t)>
    kNamedObjectGroupGetTypeEntry;

// Type identities: addresses of the run that hold no function, compared only.
inline constexpr uint32_t kNamedTreeNodeType = kMemberMethods.Address(62);
inline constexpr uint32_t kNamedObjectGroupType = kMemberMethods.Address(63);

}  // namespace tavo::online::shared_objects
