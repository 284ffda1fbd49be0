// The id tables of the connection layer (vectors of 8-byte entries ascending by an unsigned 8-bit
// or 16-bit id, no id twice; collections_id_table_records.h) and the maps that make their own
// entries: the short-id address map (the reverse of the address-to-short-id map), the name
// map, the byte-array map and the buffer map.
//
// Tables take no lock (their owners search and change them under the framework's master lock).
// Growth: a full table moves to new container storage (ContainerAllocate, category 7) of its
// capacity plus half of it, or of the count needed when that is more; the old storage is
// released. Storage the heap cannot give ends the process (the container allocator's rule), so a
// table is never left half-grown. A position outside the table's entries or a count past the
// largest table leaves the table as it was and answers the end position (and false). A table whose
// bounds are out of order or whose storage lies outside readable guest memory holds nothing for
// every operation here and is never changed.
#pragma once

#include <cstdint>
#include <utility>

namespace tavo::online::collections {

// The entry whose id equals `id`, or the table's end (its `last`): the lower bound by halving the
// range, then a test of the id found.
uint32_t ByteIdTableFind(uint32_t table, uint8_t id);
uint32_t ShortIdTableFind(uint32_t table, uint16_t id);
// The first entry whose id is not below `id` (the end when every id is).
uint32_t ByteIdTableLowerBound(uint32_t table, uint8_t id);
uint32_t ShortIdTableLowerBound(uint32_t table, uint16_t id);

// Adds a copy of the entry (at guest address `entry`) before the lower bound of its id unless
// that id is there: {the new entry, true}, or {the entry with that id, false} and the table
// unchanged (whatever the objects).
std::pair<uint32_t, bool> ByteIdTableInsertUnique(uint32_t table, uint32_t entry);
std::pair<uint32_t, bool> ShortIdTableInsertUnique(uint32_t table, uint32_t entry);

// Inserts `count` copies of the entry before `position` (the later entries move up); returns the
// position of the first copy, in the table's storage after any growth. The entry may lie in the
// table itself. Either entry kind (the entry is copied as 8 bytes).
uint32_t IdTableInsert(uint32_t table, uint32_t position, uint32_t entry);
uint32_t IdTableInsertCopies(uint32_t table, uint32_t position, uint32_t count, uint32_t entry);

// Removes the entry with `id`: the entries after it move one place to the front and the end
// drops by one entry (the storage is kept, nothing is freed). 1 when an entry went, else 0.
uint32_t ByteIdTableErase(uint32_t table, uint8_t id);
uint32_t ShortIdTableErase(uint32_t table, uint16_t id);

// The element of the short-id address map for `id`, made when absent with an address of family 2,
// port 0 and IPv4 address 0 (the other bytes zero). The end position when the map is full or
// damaged.
uint32_t ShortIdAddressMapSubscript(uint32_t map, uint16_t id);

// Adds {a copy of the characters of the FrameworkString word at `name`, value} to the name map
// (StringLess order: the name is the element's first word, a null name as the empty text) unless
// the name is there: {node, inserted} as a unique insertion.
std::pair<uint32_t, bool> NameMapInsert(uint32_t map, uint32_t name, uint32_t value);
// The node of the name (a FrameworkString word), or the end position.
uint32_t NameMapFind(uint32_t map, uint32_t name);
// Releases every element's name and every node of the map.
void NameMapDestroy(uint32_t map);

// Adds {id, a copy of the ByteArray at `array`} to the byte-array map (ids unsigned) unless the id
// is there. The copy is the entry's own: the source's class identity, reference count 1 and its
// own container storage (category 7) holding the same bytes (none for an empty array). {end,
// false} when the map is full or damaged, or when the array's bytes are not all in readable guest
// memory.
std::pair<uint32_t, bool> ByteArrayMapInsert(uint32_t map, uint32_t id, uint32_t array);
// Releases every element's byte storage and every node of the map.
void ByteArrayMapDestroy(uint32_t map);

// The element of the buffer map for `id` (ids unsigned), made when absent with a buffer of its own:
// count 1, size 0, capacity 1,024 and one block of the 1,024-byte pool as its storage. The end
// position when the map is full or damaged or no storage can be had (nothing is added then).
uint32_t BufferMapSubscript(uint32_t map, uint32_t id);
// Adds {id, a copy of the pooled buffer at `buffer`} unless the id is there: the copy is the
// entry's own (count 1, the source's capacity, fresh storage by the pooled buffer's rule, the
// source's valid bytes: its size cut to its capacity). {node, inserted} as a unique insertion;
// {end, false} when the map is full or damaged or the copy cannot be made.
std::pair<uint32_t, bool> BufferMapInsert(uint32_t map, uint32_t id, uint32_t buffer);
// Destroys every element's buffer (its storage back where it came from) and releases every node.
void BufferMapDestroy(uint32_t map);

}  // namespace tavo::online::collections
