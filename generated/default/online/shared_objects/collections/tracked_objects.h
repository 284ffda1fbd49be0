// Tracked objects under the shared-objects layer's names. The base class, the process-wide
// tracked-object list (an instance list made on first use, torn down at exit), the appends and
// removals and the walks that tell every tracked object of a thread's end or of the teardown are
// the core runtime's (core_runtime/statistics/lists.h). The base's slots: 0 the deleting
// destructor, 1 the exit report, 2 the thread-exit operation (FrameworkThreadExit calls it).
#pragma once

#include "online/core_runtime/statistics/lists.h"

namespace tavo::online::shared_objects {

inline constexpr auto GetTrackedObjectList = &core_runtime::GetTrackedObjectList;
inline constexpr auto TrackedObjectInit = &core_runtime::TrackedObjectInit;
inline constexpr auto TrackedObjectDestroy = &core_runtime::TrackedObjectDestroy;
// The base's deleting destructor (its class's slot 0).
inline constexpr auto TrackedObjectDeletingDestroy = &core_runtime::TrackedObjectDeletingDestructor;

}  // namespace tavo::online::shared_objects
