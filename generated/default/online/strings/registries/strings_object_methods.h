// The method entries of the strings subsystem's objects and results: the run of its block that
// the objects-and-results group takes (online_methods.h), numbered here once for its classes.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::strings {

inline constexpr vdk::own::Block kObjectMethods = MethodRun(44, MethodGroup::kObjectsAndResults);

// The stamped state record's deleting destructor (slot 0).
inline constexpr vdk::guest::Entry<kObjectMethods.Address(0),
                                   uint32_t(uint32_t record, uint32_t flags)>
    kStampedStateDeletingDestructorEntry;

}  // namespace tavo::online::strings
