// The method entries of the core runtime's small classes: the run of the core runtime's block
// that the small-members group takes (online_methods.h), numbered here once.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::core_runtime {

inline constexpr vdk::own::Block kRuntimeSmallMethods = MethodRun(43, MethodGroup::kSmallMembers);

using RuntimeDeletingDestructor = uint32_t(uint32_t object, uint32_t flags);

inline constexpr vdk::guest::Entry<kRuntimeSmallMethods.Address(0), RuntimeDeletingDestructor>
    kStoredCallbackDeletingDestructorEntry;
inline constexpr vdk::guest::Entry<kRuntimeSmallMethods.Address(1), uint32_t(uint32_t)>
    kStoredCallbackInvokeEntry;
inline constexpr vdk::guest::Entry<kRuntimeSmallMethods.Address(2), RuntimeDeletingDestructor>
    kSocketEndpointObjectDeletingDestructorEntry;
// Slot 0 of the small classes of class_tables.h, from entry 3 in RuntimeSmallClass order.
inline constexpr uint32_t kRuntimeSmallClassDestructorFirst = 3;

}  // namespace tavo::online::core_runtime
