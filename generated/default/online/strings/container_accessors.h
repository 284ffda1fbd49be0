// Small operations on the framework's standard containers that several layers share: the
// notification of the observers of a registry whose level lies in a range, the value at either
// end of a list of references held inside an object, byte-vector equality, and the release of the
// counted reference a container entry holds.
//
// Lists are the standard linked lists of strings_container_records.h ({sentinel, size}; nodes
// {next, prev, value}). Every walk is bounded by the list's count.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// Where the accessors find their lists inside the objects they are given.
inline constexpr uint32_t kLastValueListOffset = 16;   // after four leading words
inline constexpr uint32_t kLockedFrontListOffset = 20;  // after the lock word and four more
// An observer: its class identity, then its level (signed); slot 1 is notify(observer, argument).
inline constexpr uint32_t kObserverLevelOffset = 4;
inline constexpr uint32_t kObserverNotifySlot = 1;

// Walks the observer list (the list record at `list`) from the front: observers below `low` are
// skipped, the first above `high` ends the walk, the others are notified with `argument`. The
// next node is read after each call and the sentinel re-read from the list at every step.
void ObserverListNotifyRange(uint32_t list, int32_t low, int32_t high, uint32_t argument);

// The value of the last node of the list at +16 of `object`; 0 when the list is empty.
uint32_t ListLastValueOrNull(uint32_t object);

// Under the object's lock (its first word, a CriticalSectionHolder; skipped while locking is
// disabled): the value of the first node of the list at +20; 0 when the list is empty.
uint32_t LockedListFrontValue(uint32_t object);

// Byte vectors {first, last, end}: the same length and the same bytes (two empty ones are equal).
bool ByteVectorEqual(uint32_t a, uint32_t b);
bool ByteVectorNotEqual(uint32_t a, uint32_t b);
// ByteVectorNotEqual of the byte vectors of two ByteArray objects (after their table and count).
bool ByteArrayNotEqual(uint32_t a, uint32_t b);

// Releases (RefCounted slot 2) the object the entry's third word references; the function object
// is not read. An entry holding 0 is left alone.
void ReleaseEntryObject(uint32_t function_object, uint32_t entry);

}  // namespace tavo::online::strings
