// The framework core's destruction and its waits (the scheduler's wait for work, a locked list's
// wait until empty, the event wait's second entry), and the small deleting destructors and
// exit-time routines of the shared objects.
#pragma once

#include <cstdint>

#include "online/core_runtime/statistics/lists.h"
#include "online/shared_objects/threads/framework_threads.h"

namespace tavo::online::serialisation {

// Takes the core apart in order: its table back, the pool stopped and deleted, the standing jobs
// released, the wake-up registration given back, the run statistics and gate, the timed map's
// nodes and head (its jobs not released), the four lists unlinked (not released), both locks'
// sections (their ranks given back), the wake-up event set.
void FrameworkCoreDestroy(uint32_t core);
// Waits on the core's wake-up event for at most `timeout_ms` (0xFFFFFFFF none), shortened to the
// earliest timed job's deadline. True when the event was signalled.
bool WaitForSchedulerWork(uint32_t core, uint32_t timeout_ms);
// Waits in 100 ms steps until the locked object list's count (read under its lock) is 0; past
// 30 s the wait is logged once and goes on, past 300 s it ends (logged, 0xE000000C reported).
void LockedListWaitUntilEmpty(uint32_t list);
// The event object's wait (EventObjectWait, the event set's wait for any event) under its second
// name.
inline constexpr auto EventObjectWaitAlias = &shared_objects::WaitForAnyEvent;

// Deleting destructors: the class destructor, then with bit 0 of flags the object goes back
// (category 3). Return the object.
uint32_t StringPairObjectDeletingDestroy(uint32_t object, uint32_t flags);
uint32_t StringObjectDeletingDestroy(uint32_t object, uint32_t flags);
// The tracked-object list's exit-time destructor (every object's exit report, tracking off, the
// lock's section freed, the objects unlinked, not destroyed) is the tracked-object list's
// teardown.
inline constexpr auto TrackedObjectListExitDestroy = &core_runtime::TrackedObjectListTeardown;
// Frees the framework's start-up object (category 3) when its slot holds one; the slot is kept.
void StartupObjectRelease();
// The bit stream's bits as text into `out`.
uint32_t BitStreamDumpText(uint32_t stream, uint32_t out);

}  // namespace tavo::online::serialisation
