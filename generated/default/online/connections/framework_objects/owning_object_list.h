// The owning object list (connections_list_records.h): a list of polymorphic objects under a lock
// of its own, which deletes its elements when it is cleared if it owns them; and the state holder's
// deleting destructor. Clearing takes the framework's master lock (of the calling thread's
// instance, when it has a live root) before the list's own lock: code that holds both takes them
// in that order.
#pragma once

#include <cstdint>

namespace tavo::online::connections {

uint32_t OwningObjectListTable();
uint32_t StateHolderTable();

// The list's class, a lock of its own, an empty list and the owns byte. False (the lock word or
// the head 0) when storage was refused; the record can be destroyed either way.
bool ConstructOwningObjectList(uint32_t list, bool owns_elements);
// Under the master lock, then the list's own lock: with `owns` every element deleted through its
// slot 0 (flags 1), then every node erased; the locks left in reverse order. The walk is bounded
// by the list's count and ends at a damaged link.
void ClearOwningObjectList(uint32_t list, bool owns);
// The destructor: the list's class, ClearOwningObjectList with its owns byte, the head node freed,
// the lock's block freed and its word cleared, then the plain base's class.
void DestroyOwningObjectList(uint32_t list);
// Slot 0: DestroyOwningObjectList, then the storage (category 3) when bit 0 of flags is set.
uint32_t DeleteOwningObjectList(uint32_t list, uint32_t flags);

// Slot 0 of the state holder: its state object deleted (slot 0, flags 1) and cleared, the count 0,
// the reference-counted base's class; then the storage (category 3) when bit 0 of flags is set.
// Returns the holder.
uint32_t DeleteStateHolder(uint32_t holder, uint32_t flags);

}  // namespace tavo::online::connections
