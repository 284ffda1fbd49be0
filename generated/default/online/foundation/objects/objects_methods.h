// The method entries of the foundation's objects and results: the run of the foundation's block
// that the objects-and-results group takes (online_methods.h), numbered here once for all of its
// classes so that no two methods share an address.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::foundation {

inline constexpr vdk::own::Block kObjectMethods = MethodRun(42, MethodGroup::kObjectsAndResults);

// Deleting destructors: (object, flags) -> object.
using DeletingDestructorSignature = uint32_t(uint32_t object, uint32_t flags);

// Reference-counted base.
inline constexpr vdk::guest::Entry<kObjectMethods.Address(0), DeletingDestructorSignature>
    kRefCountedDeletingDestructorEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(1), uint32_t(uint32_t object)>
    kRefCountedAddRefEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(2), void(uint32_t object)>
    kRefCountedReleaseEntry;

// Tagged base and the small classes beside it.
inline constexpr vdk::guest::Entry<kObjectMethods.Address(3), DeletingDestructorSignature>
    kTaggedObjectDeletingDestructorEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(4), DeletingDestructorSignature>
    kFlaggedValueDeletingDestructorEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(5), DeletingDestructorSignature>
    kZeroWordObjectDeletingDestructorEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(6), DeletingDestructorSignature>
    kTableOnlyObjectDeletingDestructorEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(7), DeletingDestructorSignature>
    kBoundCallDeletingDestructorEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(8), DeletingDestructorSignature>
    kOwningHolderBDeletingDestructorEntry;

// Registry chain entries: slot 0 and the base's bodies of slots 1 to 5.
inline constexpr vdk::guest::Entry<kObjectMethods.Address(9), DeletingDestructorSignature>
    kRegistryEntryDeletingDestructorEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(10), void(uint32_t entry)>
    kRegistryEntryOnFrameworkStartEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(11), void(uint32_t entry)>
    kRegistryEntryOnFrameworkStopEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(12),
                                   void(uint32_t entry, uint32_t instance)>
    kRegistryEntryOnInstanceCreatedEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(13), uint32_t(uint32_t entry)>
    kRegistryEntryGetNextEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(14), void(uint32_t entry, uint32_t next)>
    kRegistryEntrySetNextEntry;

// Interface bases: the deleting destructor of each of the five (entries 15 to 19).
inline constexpr uint32_t kInterfaceBaseDestructorFirst = 15;

}  // namespace tavo::online::foundation
