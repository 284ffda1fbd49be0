// Instance lists: a locked intrusive list of live objects of one kind, {head, tail, end marker
// (always 0), count} with its lock object after it (core_runtime::LockedProcessList). Listed
// objects carry their links in the two words after their class identity; the appends, removals
// and walks are the tracked-object list's (core_runtime/statistics/lists.h), which act only while
// instance tracking is on.
#pragma once

#include <cstdint>

#include "online/core_runtime/allocation/allocation_records.h"

namespace tavo::online::shared_objects {

using InstanceList = core_runtime::LockedProcessList;

// Head, tail, end marker and count 0, the lock built with tag 0, and instance tracking on for
// the process (nothing but the tracked-object list's exit-time teardown turns it off, and once
// that has run a new list leaves it off). Returns the list.
uint32_t ConstructInstanceList(uint32_t list);

}  // namespace tavo::online::shared_objects
