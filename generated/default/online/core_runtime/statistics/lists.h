// Process-wide lists of the core runtime and the locked counter: the named statistics (each a
// minimum, maximum, sum and sample count of a named quantity), the tracked objects told when a
// framework thread finishes and when tracking shuts down, and the 32-bit counter under a lock of
// its own. Each list is a guest record (head, tail, end, count) with its lock object beside it,
// made on first use; entries carry their own links and are linked by their owners.
//
// Walks hold the list's lock for their whole length and visit at most as many entries as the
// list counts, so a looping list ends the walk (logged) instead of hanging it.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// --- Named statistics -----------------------------------------------------------------------

// The process-wide list of NamedStatistic entries and the lock object that guards it.
uint32_t NamedStatisticListAddress();
uint32_t NamedStatisticLockAddress();
// The entry's constructor and destructor: the name copied into a string of its own, no samples
// (minimum 0xFFFFFFFF, the rest 0), the entry appended under the list's lock; the destructor
// unlinks it under the lock when it is listed, then frees its name.
void NamedStatisticInit(uint32_t entry, uint32_t name);
void NamedStatisticDestroy(uint32_t entry);
// Adds a sample: sum += value (modulo 2^32), samples += 1, minimum / maximum lowered / raised
// (unsigned). Takes no lock: the caller holds the entry's.
void RecordStatisticSample(uint32_t entry, uint32_t value);
// Every entry back to no samples (minimum 0xFFFFFFFF, the rest 0), under the list's lock.
void ResetNamedStatistics();
// The report walk: visits every entry under the lock; it writes nothing.
void ReportNamedStatistics();

// --- Tracked objects ------------------------------------------------------------------------

// The list of TrackedObject (links at words 1 and 2) and its lock, made on first use; making it
// turns tracking on, unless the list has been torn down in this framework generation.
uint32_t GetTrackedObjectList();
// True from the list's making (or any instance list's construction) until its teardown.
bool TrackingEnabled();
// Turns tracking on: the construction of an instance list does (not after the teardown, for the
// rest of the framework generation).
void EnableTracking();
// The base class's method table: slot 0 its deleting destructor, slots 1 and 2 the notifications,
// which do nothing in the base.
uint32_t TrackedObjectTable();
// The base constructor and destructor: the base table, and the object appended to / taken out
// of the tracked-object list (only while tracking is on). Return / take the object.
uint32_t TrackedObjectInit(uint32_t object);
void TrackedObjectDestroy(uint32_t object);
// Slot 0, the deleting destructor: TrackedObjectDestroy, then with bit 0 of flags the object goes
// back (category 3). Returns the object.
uint32_t TrackedObjectDeletingDestructor(uint32_t object, uint32_t flags);
// Only while tracking is on, under the list's lock: the object (links at words 1 and 2) linked at
// the tail (refused, logged, when it is linked already), or every occurrence of it found by a
// walk of the list unlinked (an object that is not on the list is left alone).
void InstanceListAppend(uint32_t list, uint32_t object);
void InstanceListRemove(uint32_t list, uint32_t object);
// With tracking on: OnTrackingShutdown (slot 1, the exit report) / OnThreadFinished (slot 2, the
// thread-exit operation) of every tracked object, head to tail, under the list's lock; a visited
// object must not unlink itself. Nothing with tracking off. Also InstanceListNotifyAll and
// InstanceListNotifyThreadExit.
void NotifyTrackedObjectsShutdown(uint32_t list);
void NotifyTrackedObjectsThreadFinished(uint32_t list);
inline constexpr auto InstanceListNotifyAll = &NotifyTrackedObjectsShutdown;
inline constexpr auto InstanceListNotifyThreadExit = &NotifyTrackedObjectsThreadFinished;
// The exit-time teardown: the shutdown walk, tracking off for the rest of the framework
// generation, the lock's critical section released and the list cleared.
void TrackedObjectListTeardown(uint32_t list);

// --- Locked counter -------------------------------------------------------------------------

// value + 1 / value - 1 (modulo 2^32) under the counter's lock; each returns the value before.
uint32_t LockedCounterIncrement(uint32_t counter);
uint32_t LockedCounterDecrement(uint32_t counter);

}  // namespace tavo::online::core_runtime
