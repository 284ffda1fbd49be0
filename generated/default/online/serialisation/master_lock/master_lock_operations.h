// Operations that change shared framework objects only under the framework core's master lock:
// the object set's removal and clearing, observer insertion, member groups, single fields and
// the completion of waiting jobs. Each takes the current core's master lock (when a live root
// exists and locking is on) and leaves it on every path; where an object has a lock of its own,
// the master lock is taken first and left last. Without a live root they run unlocked. The
// object set's removal and clearing are the locked object set's (locked_object_set.h).
#pragma once

#include <cstdint>

#include "online/serialisation/master_lock/serialisation_master_lock_records.h"

namespace tavo::online::serialisation {

// --- Observers, groups, fields ---------------------------------------------------------------

// Inserts `observer` into the registry's observer list before the first observer of a greater
// signed level (equal levels keep their order).
void ObjectRegistryAddObserver(uint32_t registry, uint32_t observer);
// Destroys the group's owned object, clears every member's back pointer and empties the member
// set; false (nothing changed) when it has no members.
bool DetachGroupMembers(uint32_t group);
// Clears the main framework object's option word.
void ClearManagerOption(uint32_t object);
// value = value; armed = 1; time = the current framework time.
void ArmTimedValue(uint32_t record, uint32_t value);
// The job `*job_holder` becomes Ready and the holder's reference is released.
void CompleteHeldJob(uint32_t unused_a, uint32_t unused_b, uint32_t unused_c, uint32_t job_holder);

// --- Member groups -----------------------------------------------------------------------------

// The delay added to the time a group's handler is made to give its deadline (milliseconds).
inline constexpr int64_t kGroupHandlerDelayMs = 5000;
// Makes the packet handler of a group that has just got its first member (the network host's
// port handler of class 5, handler 1, owned by the group); 0 when none can be made. The host
// layer installs it; without one a group has no handler.
using GroupHandlerFactory = uint32_t (*)(uint32_t group);
void SetGroupHandlerFactory(GroupHandlerFactory factory);

bool AddGroupMember(uint32_t group, uint32_t member);
bool RemoveGroupMember(uint32_t group, uint32_t member);
uint32_t FirstGroupMember(uint32_t group);
// Offers every element of the linked list `list` (of words) to the group's slot 2, without the
// master lock; true when any was accepted. False at once when the group has no members.
bool OfferToGroup(uint32_t group, uint32_t list);
bool AddGroupWatcher(uint32_t group, uint32_t object);
bool RemoveGroupWatcher(uint32_t group, uint32_t object);

// --- Calls and jobs ----------------------------------------------------------------------------

// When the record's call id maps to a context: its pending flag = 1. `record` is an owner job
// (the call job's layout: call id, owner, flag byte).
void MarkCallPending(uint32_t record);
// True when the call job's id is not pending (or maps to null); else its done flag. No lock.
bool IsCallJobSettled(uint32_t job);
// A waiting job (state 2) stores the result (a FrameworkResult passed by value: its address),
// becomes Ready (3) and is released once (slot 2).
void CompleteWaitingJob(uint32_t unused, uint32_t result, uint32_t job_holder);
// Clears the owner's job link.
void ClearJobLink(uint32_t owner);
// Appends the id (second word) of the object each element of the linked list `list` names to the
// global id list.
void AppendIdsToGlobalList(uint32_t list);
// The global id list (a vector of u32 in guest memory), made once per framework generation.
uint32_t GlobalIdList();
// Stores the current framework time in the object's time field.
void StampActivityTime(uint32_t object);
// Inserts `item` into the set of `object` (a locked object set) under the master lock and the
// object's lock; false when it was there.
bool AddToGuardedSet(uint32_t object, uint32_t item);
// Erases the first node of the linked list of words whose value is `item`.
bool RemoveFromList(uint32_t list, uint32_t item);

}  // namespace tavo::online::serialisation
