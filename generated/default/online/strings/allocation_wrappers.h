// Small fixed wrappers of the framework allocator: the category-1 allocation pair handed to the
// protocol data layer as its memory functions (registered at addresses of our own, since their
// addresses are stored in guest memory), the release of containers' storage, and the shapes of
// the framework's deleting destructors.
//
// The plain allocate and release pairs of the other categories are FrameworkAllocate and
// FrameworkRelease (online/core_runtime/allocation/framework_allocator.h); zlib's release callback is
// ZlibReleaseCallback (online/core_runtime/allocation/library_memory.h); a per-instance variable's storage
// release is PerInstanceU16ReleaseInstances (online/strings/per_instance_variables.h). The
// reference-counted shape of deleting destructor is RefCountedDeletingDestructor
// (online/foundation/objects/ref_counted.h).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::strings {

inline constexpr vdk::own::Block kAllocationMethods =
    MethodRun(44, MethodGroup::kAllocationAndLocks);

// The category-1 pair: FrameworkAlloc / FrameworkFree of category 1 with the current allocator.
uint32_t PlainAllocSized(uint32_t size);
void PlainFreeSized(uint32_t pointer);
inline constexpr vdk::guest::Entry<kAllocationMethods.Address(0), uint32_t(uint32_t size)>
    kPlainAllocSizedEntry;
inline constexpr vdk::guest::Entry<kAllocationMethods.Address(1), void(uint32_t pointer)>
    kPlainFreeSizedEntry;

// Releases container storage (category 7); the container's allocator object is not used.
void ContainerDeallocate(uint32_t allocator, uint32_t pointer);

// Deleting destructors: the shape's step, then, when bit 0 of `flags` is set, the object's
// storage released as FrameworkDelete does (category 3). Each returns the object.
// Own table: the object's class identity set back to `table`.
uint32_t DeleteRestoringTable(uint32_t object, uint32_t flags, uint32_t table);
// Member table: the class identity of the sub-object at the object's fifth word (+16) set back to
// `member_table`.
uint32_t DeleteRestoringMemberTable(uint32_t object, uint32_t flags, uint32_t member_table);
// Plain: no step.
uint32_t DeletePlainObject(uint32_t object, uint32_t flags);

}  // namespace tavo::online::strings
