// The time-ordered delivery queue of the condition queues (serialisation_links_records.h): a
// linked list of timed entries, each an addressed object (one reference held by the entry) and
// its due time, in ascending due order with equal due times in insertion order. Times are
// framework milliseconds compared unsigned. No lock: the socket's owner serialises its queues.
// Walks are bounded by the list's count. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// Builds a timed entry at `entry` from the addressed object at `item` (a reference taken on its
// object, its 32 address bytes) and `due`. Returns the entry.
uint32_t TimedEntryInit(uint32_t entry, uint32_t item, uint64_t due);
// Copy construction of a timed entry: the object (a reference taken), the address and the due
// time.
void TimedEntryCopy(uint32_t target, uint32_t source);
// Gives up the entry's reference on its object.
void TimedEntryDestroy(uint32_t entry);
// now >= the entry's due time.
bool TimedEntryIsDue(uint32_t entry, uint64_t now);
uint64_t TimedEntryDueTime(uint32_t entry);

// Inserts an entry of `item` due at `due` behind every entry due at or before it: the queue ends
// up with exactly one new reference on the item's object. Nothing (logged) when the list refuses
// the node (a damaged list).
void DeliveryQueueInsert(uint32_t queue, uint32_t item, uint64_t due);
// The other name of the sorted insertion.
inline constexpr auto TimedTargetQueueInsert = &DeliveryQueueInsert;
// The queue holds an entry and now >= the first entry's due time.
bool DeliveryQueueFrontDue(uint32_t queue, uint64_t now);
// A copy of the first entry's addressed object at `result` (a new reference on its object; the
// due time is not copied). An empty queue writes an addressed object with no object (0) and a
// family-2 zero address.
void DeliveryQueuePeekFront(uint32_t result, uint32_t queue);
// Takes the first entry out, giving up its reference; nothing on an empty queue.
void DeliveryQueuePopFront(uint32_t queue);
// Releases every entry's reference and gives back every node; the queue stays usable.
void DeliveryQueueClear(uint32_t queue);

}  // namespace tavo::online::serialisation
