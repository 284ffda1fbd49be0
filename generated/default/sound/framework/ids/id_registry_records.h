// The id registry: every registered object filed under its id, counted references from pools of 64.
// Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "sound/framework/tree/ordered_containers_records.h"
#include "sound/framework/ids/sound_ids_records.h"
#include "sound/framework/tree/sound_tree_records.h"

namespace tavo::sound::framework {

// A reference record of the registry: the count of the references held on the id (-1 marks a
// free pool record; an acquired record starts at 0), the id, and the object registered under it
// (0 while none is).
struct SoundRef {
  vdk::be_s32 count;
  SoundId id;
  vdk::be_u32 object;
};
VDK_RECORD_SIZE(SoundRef, 16);
VDK_RECORD_OFFSET(SoundRef, id, 4);
VDK_RECORD_OFFSET(SoundRef, object, 12);
// The reference-side name of the same record.
using SoundIdRecord = SoundRef;

inline constexpr int32_t kSoundRefFreeCount = -1;

// The record that acquiring the invalid id yields and that empty references point at: count 0,
// the invalid id, object 0. Never counted, never freed.
// also: NullSoundRef
inline constexpr vdk::GuestPtr<SoundRef> kSoundNullIdRecord{0x8288AE68};

// A pool of reference records: one array block of capacity records, the records not free.
struct SoundRefPool {
  vdk::be_ptr<SoundRef> records;
  vdk::be_u32 capacity;
  vdk::be_u32 used;
};
VDK_RECORD_SIZE(SoundRefPool, 12);
VDK_RECORD_OFFSET(SoundRefPool, capacity, 4);
VDK_RECORD_OFFSET(SoundRefPool, used, 8);

inline constexpr uint32_t kSoundRefPoolCapacity = 64;

// A node of the registry's pool set: the pool's address is the key (unsigned 32-bit order).
struct SoundRefPoolNode {
  SoundTreeNode links;
  vdk::be_ptr<SoundRefPool> pool;
};
VDK_RECORD_SIZE(SoundRefPoolNode, 20);
VDK_RECORD_OFFSET(SoundRefPoolNode, pool, 16);

// A node of the registry's id map: the id is the key (unsigned 64-bit order), then the pool and
// the record.
struct SoundRefNode {
  SoundTreeNode links;
  SoundId id;
  vdk::be_ptr<SoundRefPool> pool;
  vdk::be_ptr<SoundRef> record;
};
VDK_RECORD_SIZE(SoundRefNode, 32);
VDK_RECORD_OFFSET(SoundRefNode, id, 16);
VDK_RECORD_OFFSET(SoundRefNode, pool, 24);
VDK_RECORD_OFFSET(SoundRefNode, record, 28);

// The registry: the set of pools, the map from id to record, and the enabled byte (registering
// and forgetting objects do nothing while it is 0).
struct SoundIdRegistry {
  SoundOrderedContainer pools;
  SoundOrderedContainer refs;
  vdk::be_u8 enabled;
  vdk::Pad<3> unused_33;
};
VDK_RECORD_SIZE(SoundIdRegistry, 36);
VDK_RECORD_OFFSET(SoundIdRegistry, refs, 16);
VDK_RECORD_OFFSET(SoundIdRegistry, enabled, 32);

// The registry's static storage and its guard word (bit 0: built).
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundIdRegistryGuard{
    placed::kSoundIdRegistryStatic.first};
inline constexpr vdk::GuestPtr<SoundIdRegistry> kSoundIdRegistry{
    placed::kSoundIdRegistryStatic.first + 4};
static_assert(4 + sizeof(SoundIdRegistry) <= placed::kSoundIdRegistryStatic.size);

}  // namespace tavo::sound::framework
