// The method entries of the connections layer's small classes: the run of subsystem 49 that the
// small-members group takes (online_methods.h), numbered here once for all of its classes.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connections {

inline constexpr vdk::own::Block kSmallClassMethods = MethodRun(49, MethodGroup::kSmallMembers);

using SmallDeletingDestructor = uint32_t(uint32_t object, uint32_t flags);

// Slot singletons (slot_singletons.h): slot 0 of the base, instance and default classes.
inline constexpr vdk::guest::Entry<kSmallClassMethods.Address(0), SmallDeletingDestructor>
    kDeleteSlotSingletonEntry;
inline constexpr vdk::guest::Entry<kSmallClassMethods.Address(1), SmallDeletingDestructor>
    kDeleteInstanceSlotSingletonEntry;
inline constexpr vdk::guest::Entry<kSmallClassMethods.Address(2), SmallDeletingDestructor>
    kDeleteDefaultSlotSingletonEntry;

// Small framework objects (small_framework_objects.h): slot 0 of the text-slot table and of the
// word list (entry 10 is kept for the service-reference holder's class, which subsystem 50 makes).
inline constexpr vdk::guest::Entry<kSmallClassMethods.Address(8), SmallDeletingDestructor>
    kDeleteTextSlotTableEntry;
inline constexpr vdk::guest::Entry<kSmallClassMethods.Address(9), SmallDeletingDestructor>
    kDeleteWordListEntry;

// Owning object lists (owning_object_list.h): slot 0 of the list, of the state holder and of the
// list's plain base.
inline constexpr vdk::guest::Entry<kSmallClassMethods.Address(16), SmallDeletingDestructor>
    kDeleteOwningObjectListEntry;
inline constexpr vdk::guest::Entry<kSmallClassMethods.Address(17), SmallDeletingDestructor>
    kDeleteStateHolderEntry;
inline constexpr vdk::guest::Entry<kSmallClassMethods.Address(18), SmallDeletingDestructor>
    kDeletePlainBaseEntry;

}  // namespace tavo::online::connections
