// The locked object set: an ordered set of object pointers guarded by its own lock, which may own
// its members (an owning set deletes them when it is cleared or destroyed). Clearing takes the
// framework core's master lock, then the set's lock. It is also the object set whose removal
// and clearing the master-lock operations name (ObjectSetInit, ObjectSetClear, ObjectSetDestroy
// are its construction, clearing and destructor).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/serialisation/calls/pending_calls.h"
#include "online/serialisation/master_lock/serialisation_master_lock_records.h"

namespace tavo::online::serialisation {

// Slot 0, the deleting destructor (its run of the group: kObjectMethods 8 to 15).
inline constexpr vdk::guest::Entry<kObjectMethods.Address(8), uint32_t(uint32_t, uint32_t)>
    kLockedObjectSetDeleteEntry;
uint32_t LockedObjectSetTable();

// Builds an empty set in `set` (20 bytes); `owns` decides whether clearing deletes members.
uint32_t ConstructLockedObjectSet(uint32_t set, uint32_t owns);
inline uint32_t ObjectSetInit(uint32_t set, uint32_t owns) {
  return ConstructLockedObjectSet(set, owns);
}
// Under the master lock and the set's lock: deletes every non-null member (slot 0, flag 1) when
// `delete_members` is set, then empties the set.
void ClearLockedObjectSet(uint32_t set, bool delete_members);
inline void ObjectSetClear(uint32_t set, bool destroy) { ClearLockedObjectSet(set, destroy); }
// Under the master lock and the set's lock erases `object`; when `destroy` is set and it is not
// null destroys it (slot 0 with 1, whatever its count). True when it was a member.
bool ObjectSetRemove(uint32_t set, uint32_t object, bool destroy);
// The same locks; erases `item`, destroying it when `destroy` is set (the guarded set's removal).
inline bool RemoveFromGuardedSet(uint32_t object, uint32_t item, bool destroy) {
  return ObjectSetRemove(object, item, destroy);
}
// The destructor: clears with the set's own flag, frees the head node and the lock.
void DestroyLockedObjectSet(uint32_t set);
inline void ObjectSetDestroy(uint32_t set) { DestroyLockedObjectSet(set); }
// The deleting destructor (slot 0).
uint32_t DeleteLockedObjectSet(uint32_t set, uint32_t flags);

// Members (the class's own operations, under the master lock and the set's lock).
bool LockedObjectSetInsert(uint32_t set, uint32_t object);
bool LockedObjectSetContains(uint32_t set, uint32_t object);
uint32_t LockedObjectSetCount(uint32_t set);

}  // namespace tavo::online::serialisation
