// The framework's shared service object (shared_objects_service_records.h): made on the first
// acquisition, held by counted references, and gone with its last release
// (core_runtime/instances/shared_service.h), after which the next acquisition makes a new one.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::shared_objects {

inline constexpr vdk::own::Block kServiceMethods = MethodRun(47, MethodGroup::kObjectsAndResults);

// Slot 0 of the shared service object, its deleting destructor: the state object freed
// (category 3) when there is one, the base destructor, then with bit 0 of flags the object
// itself (category 3). Returns the object. Slots 1 and 2 are the reference-counted base's.
inline constexpr vdk::guest::Entry<kServiceMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kSharedServiceDeleteEntry;

uint32_t SharedServiceTable();
uint32_t SharedServiceDelete(uint32_t object, uint32_t flags);

// Under FrameworkGlobalLock: the shared service object with one more reference for the caller.
// The first call (and the first after the last release) makes it: 12 bytes and its zeroed
// 100-byte state object (both category 3), count 1, kept in the process-wide reference. 0 when the
// allocator refuses either block (logged; nothing is kept).
uint32_t AcquireSharedService();

}  // namespace tavo::online::shared_objects
