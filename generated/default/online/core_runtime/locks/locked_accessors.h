// Short locked operations of the core runtime on records whose classes live in other layers:
// words read under a record's own lock, an all-flagged test over a vector of elements, the
// explicit lock step of such a record, the shared singleton, the transform filter's locked entry
// points, and two word accessors. "Under the lock" means FrameworkLock before and FrameworkUnlock
// after, both skipped while framework locking is disabled; results are read while it is held.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// For a record whose first word is its lock's critical-section word: word 6 (+24) under that
// lock, and whether it is 0.
uint32_t LockedWordGet(uint32_t record);
uint32_t LockedWordIsZero(uint32_t record);
// For a record whose words 1 and 2 (+4, +8) are the first and last pointers of a vector of
// element pointers and whose word 7 (+28) is its lock: under that lock, 0 at the first element
// whose flag byte (+16) is 0, else 1 (also for an empty vector). A vector whose last pointer
// lies below its first, or is not a whole number of pointers past it, is logged and counts as
// empty.
uint32_t AllElementsFlagged(uint32_t record);
// Enters (enter non-zero) or leaves the lock at word 7 (+28) of such a record, for callers that
// hold it across several steps.
void ObjectLockSet(uint32_t record, uint32_t enter);

// The process-wide shared reference-counted object, guarded by its own lock. Get adds no
// reference. Set is the creator's step. Release calls the object's Release (slot 2) once under
// the lock and forgets the object when its count was 1 before; nothing when there is none.
// Aliases: SharedObjectInstance, ReleaseSharedObject.
uint32_t GetSharedSingleton();
void SetSharedSingleton(uint32_t object);
void ReleaseSharedSingleton();

// A transform filter: RefCounted base, bytesIn (+8), bytesOut (+12), lock (+16); its slots 1 and
// 2 take (input, output) PooledBuffers (size at +12, capacity at +16) and return a status.
// Forward: slot 1 under the lock, then each buffer's size trimmed to its capacity and added to
// bytesIn (input) / bytesOut (output), modulo 2^32. Reverse: slot 2 under the lock, no counting.
uint32_t FilterForward(uint32_t filter, uint32_t input, uint32_t output);
uint32_t FilterReverse(uint32_t filter, uint32_t input, uint32_t output);

// For a keyed object (LimitedKeyObjectRecord: class identity, reference count, its key ByteArray
// held by value at +8, then the minimum and maximum key lengths at +28 and +32; not the keyed
// cipher, which has no reference count): 1 when minimum <= the key's byte count <= maximum
// (unsigned, both ends included), else 0. A key whose last pointer lies below its first is logged
// and out of range.
uint32_t KeyLengthInRange(uint32_t object);

// Registers `argument` (an endpoint address) with the global address registry (the framework's
// service object, foundation/framework/service_object.h: the installed one, else the default):
// under the lock of the object's registration part (at +4, after its class identity; its first
// word is the lock's critical-section word), the registry's slot 4 with (that part, argument).
// Nothing without a registry.
inline constexpr uint32_t kRegistrationPartOffset = 4;
inline constexpr uint32_t kAddressRegistryRegisterSlot = 4;
void RegisterWithAddressRegistry(uint32_t object, uint32_t argument);

// The record that the object's third word (+8) points to gets `value` as its second word (+4).
void SetInnerWord(uint32_t object, uint32_t value);
// The object's third word (+8). Two identical copies in the console image.
uint32_t GetThirdWord(uint32_t object);

}  // namespace tavo::online::core_runtime
