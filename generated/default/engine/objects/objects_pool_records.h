// The level's object pool (the table of spawn slots and the list of spawn templates), the
// per-level element pools with their shared slots, and the engine-state lists of scene nodes, the
// global slot table, the pushed pair records and the level-data lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>


namespace tavo::engine::objects {

// ---- The object pool -------------------------------------------------------------------------

// A template (or listed object) entry: an intrusive list item of the pool's template list.
struct SpawnTemplateEntry {
  vdk::be_u32 next;
  vdk::be_u32 previous;
  vdk::be_u32 list;    // the owning list header: the pool's template list
  vdk::be_u32 key;     // the template object's registration key (its descriptor +0x04)
  vdk::be_u32 object;  // the template GameObject
};
VDK_RECORD_SIZE(SpawnTemplateEntry, 20);
VDK_RECORD_OFFSET(SpawnTemplateEntry, key, 0x0C);
VDK_RECORD_OFFSET(SpawnTemplateEntry, object, 0x10);
using ListedEntry = SpawnTemplateEntry;

// The level's pool of spawn slots: slot i has a scene node, a cache of eleven component words and
// an owner word (the scene node that spawned into it, 0 while free).
struct ObjectPool {
  vdk::be_u32 count;  // N, 0 when the level has no pool
  vdk::be_u32 first_template;
  vdk::be_u32 last_template;
  vdk::be_u32 template_count;
  vdk::be_u32 nodes;       // N SceneNodes of 128 bytes
  vdk::be_u32 components;  // N rows of eleven component words (44 bytes)
  vdk::be_u32 owners;      // N words
  vdk::Pad<12> unused_1c;
  vdk::be_u32 gate;  // 0 lets the persistent listed objects be reset
};
VDK_RECORD_SIZE(ObjectPool, 44);
VDK_RECORD_OFFSET(ObjectPool, first_template, 0x04);
VDK_RECORD_OFFSET(ObjectPool, template_count, 0x0C);
VDK_RECORD_OFFSET(ObjectPool, nodes, 0x10);
VDK_RECORD_OFFSET(ObjectPool, components, 0x14);
VDK_RECORD_OFFSET(ObjectPool, owners, 0x18);
VDK_RECORD_OFFSET(ObjectPool, gate, 0x28);
using LevelObjectTable = ObjectPool;

inline constexpr vdk::GuestPtr<ObjectPool> kObjectPool{0x82875AAC};
// The template list's header: the three words from +0x04 (first, last, count).
inline constexpr uint32_t kTemplateListHeader = 0x82875AB0;
// -1: the next spawn searches a free slot; else the slot it takes (then set back to -1).
inline constexpr vdk::GuestPtr<vdk::be_s32> kSpawnSlotHint{0x82837324};
inline constexpr int32_t kNoSlotHint = -1;

// ---- Element pools ---------------------------------------------------------------------------

inline constexpr uint32_t kElementTables = 100;
inline constexpr uint32_t kElementKinds = 13;
// Each kind's array of buffer pointers has room for this many tables.
inline constexpr uint32_t kElementBufferSlots = 104;
// Bytes per element of each kind.
inline constexpr uint32_t kElementSizes[kElementKinds] = {60, 12, 8, 4, 6, 14, 16, 2, 4, 14, 12, 38, 8};

struct ElementPoolRecord {
  vdk::be_u32 last_first;  // first index of the most recent allocation
  vdk::be_u32 next;        // elements 0 .. next - 1 are taken
  vdk::be_u32 capacity;    // 0: no buffer of this kind in this table
  vdk::be_u32 saved_next;  // next, as MarkElementPools saw it; the base the position resets to
  vdk::be_u32 saved_position;  // next, as SavePoolPositions saw it
};
VDK_RECORD_SIZE(ElementPoolRecord, 20);
VDK_RECORD_OFFSET(ElementPoolRecord, capacity, 0x08);
VDK_RECORD_OFFSET(ElementPoolRecord, saved_next, 0x0C);

// 100 tables of 13 records: table t, kind k at 260 t + 20 k.
inline constexpr vdk::GuestPtr<ElementPoolRecord> kElementPoolTable{0x82BD0680};
// Kind k's buffer pointers (entry t: table t's buffer) at 0x82BD04E0 - 416 k.
inline constexpr uint32_t kElementBuffersOfKind0 = 0x82BD04E0;
inline constexpr uint32_t kElementBufferArrayStride = kElementBufferSlots * 4;
inline constexpr vdk::GuestPtr<vdk::be_u32> kCurrentElementTable{0x82885FBC};
// The current table's element arrays as the pool-set selection publishes them: kind k's array
// is the word at kElementArrayBases + 4 (12 - k) (kind 12 first, kind 0 last).
inline constexpr uint32_t kElementArrayBases = 0x82BCF124;
// The current table's buffers: kind k's at 0x82BCF154 - 4k (the users' current array words).
inline constexpr uint32_t kCurrentElementBuffersOfKind0 = kElementArrayBases + 4 * 12;
inline constexpr vdk::GuestPtr<vdk::be_u8> kElementTableCounter{0x82837328};
// The table a level's elements come from when the level data gave it no pools.
inline constexpr uint8_t kLevelElementTable = 1;
// The capacities that table takes then, one per kind. They are game data the image holds at an
// address no description gives, so they are kept here as the program's own values (0: no kind
// gets a buffer, the table only becomes current).
inline constexpr uint32_t kLevelElementCapacities[kElementKinds] = {};

// 32 shared 16-byte records and the mask of those in use (bit i: record i).
inline constexpr uint32_t kSharedSlots = 32;
inline constexpr uint32_t kSharedSlotSize = 16;
inline constexpr vdk::GuestPtr<vdk::be_u32> kSharedSlotMask{0x82885FC0};
inline constexpr uint32_t kSharedSlotRecords = 0x82BCEF20;

// Ten word slots that keep values across calls.
inline constexpr uint32_t kGlobalSlots = 10;
inline constexpr vdk::GuestPtr<vdk::be_u32> kGlobalSlotTable{0x82BCE1C0};

// The pushed pair records: a stack linked through +8.
struct PairRecord {
  vdk::be_u32 key;  // (a << 16) | (b & 0xFFFF)
  vdk::be_u32 value;
  vdk::be_u32 previous;
};
VDK_RECORD_SIZE(PairRecord, 12);
inline constexpr vdk::GuestPtr<vdk::be_u32> kPairRecords{0x82BCE198};

// ---- Level-data lists ------------------------------------------------------------------------

// Three list anchors of three words (first entry, two words the loader copies) filled from the
// level file.
inline constexpr uint32_t kLevelLists = 3;
inline constexpr uint32_t kLevelListAnchorWords = 3;
inline constexpr vdk::GuestPtr<vdk::be_u32> kLevelListBlock{0x82C061E0};

struct LevelListEntry {
  vdk::be_u32 next;
  vdk::Pad<8> unused_04;
  vdk::be_u32 value;  // list A: a zero-terminated name
  vdk::Pad<1> unused_10;
  vdk::be_u8 attribute;
};
VDK_RECORD_OFFSET(LevelListEntry, value, 0x0C);
VDK_RECORD_OFFSET(LevelListEntry, attribute, 0x11);

}  // namespace tavo::engine::objects
