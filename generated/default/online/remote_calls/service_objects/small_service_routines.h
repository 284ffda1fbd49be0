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

// ListPairWithLockRecord: two empty lists of u32 values, then the lock object with the tag 0.
// Returns the record. A list whose head cannot be had is left with head 0 (usable as empty).
uint32_t ConstructListPairWithLock(uint32_t record);
// Both lists' nodes and heads given back, then the lock's section.
void DestroyListPairWithLock(uint32_t record);

// MapWithValueRecord: an empty ordered map (head node from the framework allocator, category 7),
// then `value` in the member after it. Returns the object.
uint32_t ConstructMapWithValue(uint32_t object, uint32_t value);

}  // namespace tavo::online::remote_calls
