// Small routines of the service's records: a u32 map's entry set, the constructions of a pair of
// u32 lists with a lock and of a map followed by a value (remote_calls_forwarding_records.h).
// Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

// map[key] = value in an ordered map of U32MapElement (keys ordered unsigned): the entry is made
// when absent (its node from the framework allocator, category 7), else its value replaced.
// False when the map refuses the insertion (no storage, a damaged tree); nothing changes then.
bool SetMapEntry(uint32_t map, uint32_t key, uint32_t value);
// The value of `key` in such a map into *value; false (value untouched) when absent.
bool FindMapEntry(uint32_t map, uint32_t key, uint32_t* value);
// Every entry and the head node given back.
void DestroyU32Map(uint32_t map);
// The first entry (in key order) whose value is `value` erased; false when none is (a map without
// its head included, or one whose unlink the tree refuses). The walk is bounded by the map's count
// and ends at a node met before (a damaged map that loops).
bool EraseMapEntryOfValue(uint32_t map, uint32_t value);

// A tracked object: a counted object that its tracking owner's map (the owner's first member, u32
// key -> object) also holds with one reference. The caller's reference given back (slot 2); when
// only one reference is then left (GetSecondWord) and the owner's map names the object, that
// entry is erased and the map's reference given back too (the object goes). The entry is found
// by the object it names, so the key's place in the object need not be known; a count of 1 with
// no entry naming the object is left alone (that reference is not the map's). Takes no lock: the
// caller holds the master lock. An owner or object of 0 does nothing. The endpoint-link
// operation calls it when it gives its tracked registration back.
// caller holds the master lock. An owner or object of 0 does nothing. The endpoint-link operation
// calls it directly.
void ReleaseTrackedObject(uint32_t owner, uint32_t object);

// Starts `call` on a list holding only a copy of the EndpointAddress `address`: the framework's
// address-list start (connection_manager::StartEndpointListJob: BeginCall, then a job over the
// list scheduled, which keeps its own copy) with `target`, no request or reply objects, the list,
// `a`, `timeout_ms` and `b` (where the job is stored when not 0); then the list destroyed (its
// address and its head node). The start's answer; false, nothing begun, for a call or address
// of 0 or a list without storage.
bool StartCallWithAddress(uint32_t target, uint32_t call, uint32_t address, uint32_t a,
                          uint32_t timeout_ms, uint32_t b);

// ListPairWithLockRecord: two empty lists of u32 values, then the lock object with the tag 0.
// Returns the record. A list whose head cannot be had is left with head 0 (usable as empty).
uint32_t ConstructListPairWithLock(uint32_t record);
// Both lists' nodes and heads given back, then the lock's section.
void DestroyListPairWithLock(uint32_t record);

// The empty virtual operation of these records' classes is named_records.h's EmptyOperation.

// MapWithValueRecord: an empty ordered map (head node from the framework allocator, category 7),
// then `value` in the member after it. Returns the object.
uint32_t ConstructMapWithValue(uint32_t object, uint32_t value);

}  // namespace tavo::online::remote_calls
