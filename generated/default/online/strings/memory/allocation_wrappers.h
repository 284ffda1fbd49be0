// Small fixed wrappers of the framework allocator: the release functions of objects, object
// arrays, sized blocks and container storage, the category-1 allocation pair handed to the
// protocol data layer as its memory functions (registered at addresses of our own, since their
// addresses are stored in guest memory), the release of containers' storage, and the shapes of
// the framework's deleting destructors.
//
// The plain allocate and release pairs of the other categories are FrameworkAllocate and
// FrameworkRelease (online/core_runtime/allocation/framework_allocator.h); zlib's release callback
// is ZlibReleaseCallback (online/core_runtime/allocation/library_memory.h); a per-instance
// variable's storage release is PerInstanceU16ReleaseInstances
// (online/strings/instances/per_instance_variables.h). The reference-counted shape of deleting destructor is
// RefCountedDeletingDestructor (online/foundation/objects/ref_counted.h).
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

// Releases container storage (category 7); the container's allocator object (and the element
// count the containers pass beside it) is not used. The containers' allocator's deallocate
// (online/containers/container_allocator.h).
void ContainerDeallocate(uint32_t allocator, uint32_t pointer);

// Releases an array of class objects (category 4) by the address of its count word (the array
// address minus 4; the caller has destroyed the elements). 0 is ignored.
void ObjectArrayFree(uint32_t count_word);
// Releases a size-prefixed raw block (category 1) by its data address: the block starts 4 bytes
// before it. 0 does nothing.
void SizedBlockFree(uint32_t data);

// Deleting destructors: the shape's step, then, when bit 0 of `flags` is set, the object's
// storage released as FrameworkDelete does (category 3). Each returns the object.
// Own table: the object's class identity set back to `table`.
uint32_t DeleteRestoringTable(uint32_t object, uint32_t flags, uint32_t table);
// Member table: the class identity of the sub-object at the object's fifth word (+16) set back to
// `member_table`.
uint32_t DeleteRestoringMemberTable(uint32_t object, uint32_t flags, uint32_t member_table);
// Plain: no step.
uint32_t DeletePlainObject(uint32_t object, uint32_t flags);
// Twelve words: all twelve 32-bit words (the class identity among them) set to 0.
uint32_t DeleteClearingTwelveWords(uint32_t object, uint32_t flags);
// A class of the fixed-block pool code with trivial destruction: no step, storage released with
// the pool chunks' category (2).
uint32_t DeletePoolCodeObject(uint32_t object, uint32_t flags);
// The holder of an intrusive list (at +4, elements linked through their words 3 and 4): the list
// cleared (the elements stay alive with null links), then, on bit 0, the storage released with
// the C runtime's operator delete, which made it.
uint32_t IntrusiveListHolderDelete(uint32_t holder, uint32_t flags);

}  // namespace tavo::online::strings
