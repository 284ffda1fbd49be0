// Small framework objects (connections_small_records.h): the table of 40 text slots that is the
// current trace log (shared_objects/logging/trace_ring.h), word lists made for a key on first request, a
// snapshot of the named-value registry's values, a boxed handle to an HTTP transfer and the
// teardown of an object holding a reference on the slot-1 service object.
#pragma once

#include <cstdint>

namespace tavo::online::connections {

uint32_t TextSlotTableTable();
uint32_t WordListTable();

// The class, 40 empty slots (a null FrameworkString each), next 0, the other words 0. A slot
// array that cannot be had leaves the table without slots. Returns the table.
uint32_t ConstructTextSlotTable(uint32_t table);
// Slot 0: the class; the current trace log set back to the default one, whichever it was; every
// slot's text freed and the array given back; the storage (category 3) when bit 0 of flags is
// set. Returns the table.
uint32_t DestroyTextSlotTable(uint32_t table, uint32_t flags);
// The table's log made the current trace log.
void UseTextSlotTable(uint32_t table);

// A new empty word list (category 3) entered under `key` in the ordered map at `map` (elements
// {key, list}): the list, or 0 when the key is already there (nothing changes) or the list or its
// node cannot be had (nothing is left behind).
uint32_t CreateWordListIfAbsent(uint32_t map, uint32_t key);
// Slot 0 of a word list: its array given back, the storage on bit 0 of flags. Returns the list.
uint32_t DeleteWordList(uint32_t list, uint32_t flags);

// The linked list at `result` constructed empty, then the value of every named value of the
// registry (strings::GetNamedRegistry), in its order. The registry is neither locked nor changed.
// Returns the result.
uint32_t SnapshotNamedRegistry(uint32_t result);

// The transfer of `id` in the shared HTTP state's transfer registry (serialisation::
// FindTransferByHandle; the state made when there is none) in a new 4-byte box (category 3),
// whose address goes into the word at `result` (0 when the box or the state cannot be had).
void NewHttpTransferHandle(uint32_t result, uint32_t id);

// The teardown of an object holding one reference on the slot-1 service object: `own_table` set,
// the reference given back (slot 2 of the slot-1 object looked up again; none: nothing), then
// `base_table`; the storage (category 3) on bit 0 of flags. Returns the holder.
uint32_t DestroyServiceReferenceHolder(uint32_t holder, uint32_t flags, uint32_t own_table,
                                       uint32_t base_table);

}  // namespace tavo::online::connections
