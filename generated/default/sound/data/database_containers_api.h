// The sound database's containers: resource entries, the table of contents on its node pool, the
// map of preloaded objects, the entries grouped by file and the preload list.
#pragma once

#include <cstdint>

#include "sound/data/database_containers_records.h"
#include "sound/framework/tree/sound_tree_api.h"

namespace tavo::sound::data {

// ---- SoundResourceEntry (the sound index entry: its construction, copy, assignment and stream
// form are kSoundIndexEntryInit, kSoundIndexEntryCopy, kSoundIndexEntryAssign and
// kSoundIndexEntryRead).

// kSoundIndexEntryCopy, checked: false when an allocation failed on the way (a dependency array
// or a string that did not come), the entry then released and left as constructed.
bool SoundResourceEntryCopy(uint32_t entry, uint32_t source);
// Releases the file path, then the type name, then clears the dependency block.
void SoundResourceEntryDestroy(uint32_t entry);
// Assigns the characters (zero-terminated) to the entry's file path.
void SoundResourceEntrySetFilePath(uint32_t entry, uint32_t characters);
// The fewest bytes an entry record of the format version takes on a stream.
uint32_t SoundResourceEntryMinimumBytes(uint32_t version);

// ---- SoundResourceTable (unique, nodes from its own pool).

// An empty table on a fresh pool: the head node takes the pool's inline slot. False when it
// cannot be made (it never needs an allocation, so only with a pool already in use).
bool SoundResourceTableConstruct(uint32_t table);
// Reserves one chunk for count more nodes. False when the chunk cannot be had.
bool SoundResourceTableReserve(uint32_t table, uint32_t count);
// Inserts a copy of the entry under its id unless the id is present (the present entry stays).
// A node beyond the reserved ones takes a further chunk. The result as the tree's insertion.
framework::SoundTreeInsertResult SoundResourceTableInsert(uint32_t table, uint32_t entry);
// The same without copying: when the entry is inserted its strings and arrays move into the
// table and the entry is left as constructed; otherwise (the id present, no node) it keeps them.
framework::SoundTreeInsertResult SoundResourceTableInsertTaking(uint32_t table, uint32_t entry);
// The entry stored under the id (a SoundId at the address), or 0.
uint32_t SoundResourceTableFind(uint32_t table, uint32_t id);
// The entry of a table node (begin ... end through SoundTreeNext).
constexpr uint32_t SoundResourceTableEntryOf(uint32_t node) {
  return node + 16 + sizeof(framework::SoundId);
}
// Erases every entry (each destroyed, its node counted back); the head node stays.
void SoundResourceTableClear(uint32_t table);
// Frees every chunk of the pool (newest first); the chunk pointer becomes 0.
void SoundResourceTableReleaseChunks(uint32_t table);
// Erases everything, counts the head node back, clears head and count, frees every chunk.
void DestroySoundResourceTable(uint32_t table);
// How the table orders, copies and stores its elements (for the tree's other operations).
extern const framework::SoundTreeDescriptor kSoundResourceTableDescriptor;

// ---- SoundObjectMap (unique; nodes from kSoundAlloc; the objects are not owned).

bool SoundObjectMapConstruct(uint32_t map);
// The object recorded under the id (a SoundId at the address), or 0; the node through
// SoundObjectMapFindNode (end when absent).
uint32_t SoundObjectMapFind(uint32_t map, uint32_t id);
uint32_t SoundObjectMapFindNode(uint32_t map, uint32_t id);
// Records the object under the id unless the id is present; true when recorded.
bool SoundObjectMapInsert(uint32_t map, uint32_t id, uint32_t object);
// Erases the node (the object stays alive); the following node.
uint32_t SoundObjectMapErase(uint32_t map, uint32_t node);
// Erases every element; the objects stay alive.
void SoundObjectMapClear(uint32_t map);
// Clears the map, frees its head node, head and count 0.
void SoundObjectMapDestroy(uint32_t map);
constexpr uint32_t SoundObjectMapObjectOf(uint32_t node) {
  return node + 16 + sizeof(framework::SoundId);
}
extern const framework::SoundTreeDescriptor kSoundObjectMapDescriptor;

// ---- SoundEntriesByPath (nodes from kSoundAlloc; paths not owned; equal paths keep insertion
// order when duplicates are allowed).

bool SoundEntriesByPathConstruct(uint32_t map, bool duplicates_allowed);
// Inserts (path characters, copy of the entry); the node, or end when it could not be made.
uint32_t SoundEntriesByPathInsert(uint32_t map, uint32_t path, uint32_t entry);
// Erases every element (each entry copy destroyed, the paths left alone), frees the head node.
void SoundEntriesByPathDestroy(uint32_t map);
constexpr uint32_t SoundEntriesByPathEntryOf(uint32_t node) {
  return node + 16 + 4;
}
constexpr uint32_t SoundEntriesByPathKeyOf(uint32_t node) {
  return node + 16;
}
extern const framework::SoundTreeDescriptor kSoundEntriesByPathDescriptor;

// ---- SoundEntryList.

// An empty list (head from kSoundAlloc). False when the head cannot be allocated (head 0: every
// other operation then treats the list as empty and inserts nothing).
bool SoundEntryListConstruct(uint32_t list);
// Inserts a copy of the entry before the node; the new node, or 0 when it cannot be made.
uint32_t SoundEntryListInsertBefore(uint32_t list, uint32_t node, uint32_t entry);
uint32_t SoundEntryListPushFront(uint32_t list, uint32_t entry);
// Unlinks, destroys and frees the node; the following node.
uint32_t SoundEntryListErase(uint32_t list, uint32_t node);
// Erases [first, last) (bounded by the count); last.
uint32_t SoundEntryListEraseRange(uint32_t list, uint32_t first, uint32_t last);
// Erases everything, frees the head, head and count 0.
void SoundEntryListDestroy(uint32_t list);
uint32_t SoundEntryListBegin(uint32_t list);
constexpr uint32_t SoundEntryListEntryOf(uint32_t node) {
  return node + 8;
}

}  // namespace tavo::sound::data
