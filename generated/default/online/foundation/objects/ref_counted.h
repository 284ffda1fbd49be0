// RefCounted: the polymorphic base of the framework's shared objects (objects_records.h).
// Its count changes only by atomic read-modify-write, so owners on several threads raise and
// lower it without a lock; the Release that brings it to 0 destroys the object through its slot
// 0 with flags 1. Callers reach AddRef and Release through the object's table (slots 1 and 2):
// RefCountedAddRefCall / RefCountedReleaseCall.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// The base class's method table (slot 0 the base's deleting destructor, 1 AddRef, 2 Release).
uint32_t RefCountedTable();

// The base constructors: the base table and a count of 1 (the creator keeps the first reference)
// or 0 (the first owner adds its reference). Return the object.
uint32_t RefCountedInit(uint32_t object);
uint32_t RefCountedInitZero(uint32_t object);
// The base destructor: the base table back and the count 0 (alias: RefCountedDestroyD).
void RefCountedDestroy(uint32_t object);
// The base's deleting destructor (slot 0): RefCountedDestroy, then FrameworkDelete when bit 0 of
// the flags is set. Returns the object. Also `DeleteRefCountedObject`.
uint32_t RefCountedDeletingDestructor(uint32_t object, uint32_t flags);

// Slot 1: count + 1; returns the object. Slot 2: count - 1, and slot 0 with flags 1 when the new
// count is 0 (a count driven below zero is not detected).
uint32_t RefCountedAddRef(uint32_t object);
void RefCountedRelease(uint32_t object);

// Calls through the object's table, as every caller does.
uint32_t RefCountedAddRefCall(uint32_t object);
void RefCountedReleaseCall(uint32_t object);

// The count as a plain read (a snapshot): more than 1 means another owner holds the object.
uint32_t GetSecondWord(uint32_t object);

}  // namespace tavo::online::foundation
