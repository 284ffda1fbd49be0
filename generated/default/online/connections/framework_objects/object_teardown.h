// Teardown of two framework holders whose classes have no other operations here: the owned-object
// map (a multimap from a FrameworkString key to an owned polymorphic object) and the list holder
// made by the C runtime's allocator (shared_objects' ListHolderRecord).
//
// The other destructors of this family are built with their classes: the reliable send window's
// (also `DestroySendWindow`: DeleteSequenceWindow with flags 0, sequence_window.h, whose
// ReleaseWindow is also `ResetSendWindow`), DeletePendingCallTable (serialisation/calls/pending_calls.h),
// DeleteDefaultSlotSingleton (slot_singletons.h); a thread object's start with its binding is
// StartBoundThread (also `StartThreadWith`, worker_pool.h).
#pragma once

#include <cstdint>

namespace tavo::online::connections {

uint32_t OwnedObjectMapTable();
uint32_t OwnedObjectMapBaseTable();
// The class's table and an empty multimap (false when its head node cannot be had).
bool ConstructOwnedObjectMap(uint32_t map);
// Adds `object` (owned from now on) under a copy of the text at `key`. False when no node or no
// copy can be had; the object is then not owned.
bool OwnedObjectMapInsert(uint32_t map, uint32_t key, uint32_t object);
// The class's table; then, in key order (equal keys in insertion order), each entry's object
// deleted (slot 0 with flag 1, when it is not 0), its key freed and the entry erased; at most the
// map's count of entries. Then the head node freed (category 7) and the base class's table.
void DestroyOwnedObjectMap(uint32_t map);

// Slot 0 of the map's class (kDeleteOwnedObjectMapEntry): DestroyOwnedObjectMap, then with bit 0
// of `flags` the map's block goes back to the framework (category 3). Returns the map.
uint32_t DeleteOwnedObjectMap(uint32_t map, uint32_t flags);
// Slot 0 of a list holder made by the C runtime's allocator (kDeleteListHolderEntry). The list's nodes cleared and its head freed (category 7); with bit 0 of `flags` the holder goes
// back to the C runtime allocator that made it. Returns the holder.
uint32_t DeleteListHolder(uint32_t holder, uint32_t flags);

}  // namespace tavo::online::connections
