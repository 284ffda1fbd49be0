// The method entries of the strings layer's owning holders, counted-reference holders and the
// growable buffer: entries 16 and up of the subsystem's allocation-and-locks run (0 and 1 are the
// category-1 allocation pair of allocation_wrappers.h).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/strings/memory/allocation_wrappers.h"

namespace tavo::online::strings {

// Deleting destructors: (object, flags) -> object.
using DeletingDestructor = uint32_t(uint32_t object, uint32_t flags);

inline constexpr vdk::guest::Entry<kAllocationMethods.Address(16), DeletingDestructor>
    kCipherHolderDeleteEntry;
inline constexpr vdk::guest::Entry<kAllocationMethods.Address(17), DeletingDestructor>
    kTripleOwnerFirstMemberDeleteEntry;
inline constexpr vdk::guest::Entry<kAllocationMethods.Address(18), DeletingDestructor>
    kTripleOwnerStampedMemberDeleteEntry;
inline constexpr vdk::guest::Entry<kAllocationMethods.Address(19), DeletingDestructor>
    kOwnedReferenceBaseDeleteEntry;
inline constexpr vdk::guest::Entry<kAllocationMethods.Address(20), DeletingDestructor>
    kGrowableBufferDeleteEntry;

}  // namespace tavo::online::strings
