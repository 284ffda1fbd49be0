// The id registry: a set of record pools and a map from id to (pool, record). Records are handed
// out from 64-record pools, live while their count is above 0 or an object is registered in
// them, and go back to their pool otherwise; a pool is freed with its last record.
#include <vdk/guest/guest.h>

#include "sound/framework/ids/id_records_api.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/ids/sound_ids_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/tree/sound_tree_api.h"

namespace tavo::sound::framework {
namespace {

using vdk::GuestPtr;

// The pool set: the pool's address is the key.
constexpr SoundTreeDescriptor kPoolSet{SoundTreeKeyKind::kUnsigned32, sizeof(SoundRefPoolNode)};
// The id map: the id is the key, the pool and the record follow it.
constexpr SoundTreeDescriptor kRefMap{SoundTreeKeyKind::kId64, sizeof(SoundRefNode)};

// The element of an id map node (the node's bytes from +16).
struct RefElement {
  // The id must stay first, because the tree takes its key from the start of the element. The
  // 8-byte id and two 4-byte addresses make 16 bytes, which the tree stores from +16 of the node.
  SoundId id;
  vdk::be_ptr<SoundRefPool> pool;
  vdk::be_ptr<SoundRef> record;
};
// Ties this layout to SoundRefNode, so a field added to one and not the other stops the build.
VDK_RECORD_SIZE(RefElement, sizeof(SoundRefNode) - kSoundTreeKeyOffset);

GuestPtr<SoundTree> Pools(GuestPtr<SoundIdRegistry> registry) {
  return registry.Field(&SoundIdRegistry::pools).Field(&SoundOrderedContainer::tree);
}
GuestPtr<SoundTree> Refs(GuestPtr<SoundIdRegistry> registry) {
  return registry.Field(&SoundIdRegistry::refs).Field(&SoundOrderedContainer::tree);
}
GuestPtr<SoundRefNode> RefNode(uint32_t node) {
  return GuestPtr<SoundRefNode>(node);
}

// The id map's node for the id, or 0.
uint32_t FindRefNode(GuestPtr<SoundIdRegistry> registry, GuestPtr<SoundId> id) {
  const uint32_t node = SoundTreeFind(Refs(registry), kRefMap, id.address());
  // The tree reports a miss as its end node. Turning that into 0 lets callers test the result
  // directly in a condition.
  return node == SoundTreeEnd(Refs(registry)) ? 0 : node;
}

// Takes the pool out of the set and frees it.
void DropPool(GuestPtr<SoundIdRegistry> registry, GuestPtr<SoundRefPool> pool) {
  // The tree reads its key through a guest address, so the pool address is put in guest stack
  // memory first.
  vdk::guest::StackLocal<vdk::be_u32> key;
  *key = pool.address();
  // The set entry goes first, so the set never names a freed pool. The records go before the pool
  // block because their address is stored in it.
  SoundTreeEraseKey(Pools(registry), kPoolSet, key.address());
  SoundRefPoolFreeRecords(pool);
  kSoundFree(pool.address());
}

// Gives the node's record back to its pool (freeing the pool when it empties) and erases the
// node.
void RemoveRefNode(GuestPtr<SoundIdRegistry> registry, uint32_t node) {
  // The pool address is copied out because it is still needed after the record is given back.
  const GuestPtr<SoundRefPool> pool = RefNode(node)->pool;
  SoundRefPoolFree(pool, RefNode(node)->record);
  // A pool with used at 1 reaches 0 in the step before and is freed here. The record address must
  // not be used after this call.
  if (SoundRefPoolIsEmpty(pool)) DropPool(registry, pool);
  // Erasing by node still works now that the record is reset, since the node carries its own copy
  // of the id.
  SoundTreeErase(Refs(registry), kRefMap, node);
}

// The first pool from the lowest address with a free record; a new pool when every one is full.
// 0 when a new pool cannot be had.
GuestPtr<SoundRefPool> PoolWithRoom(GuestPtr<SoundIdRegistry> registry) {
  // The end can be read once because the walk changes nothing in the set.
  const uint32_t end = SoundTreeEnd(Pools(registry));
  for (uint32_t node = SoundTreeBegin(Pools(registry)); node != end; node = SoundTreeNext(node)) {
    const GuestPtr<SoundRefPool> pool = GuestPtr<SoundRefPoolNode>(node)->pool;
    if (!SoundRefPoolIsFull(pool)) return pool;
  }
  const GuestPtr<SoundRefPool> pool(kSoundAlloc(sizeof(SoundRefPool)));
  if (!pool) {
    ReportSoundAllocFailure("SoundIdRegistryAcquire (pool)", sizeof(SoundRefPool));
    return GuestPtr<SoundRefPool>(0);
  }
  // A refused records block shows up only as a records address of 0, which is tested below.
  SoundRefPoolConstruct(pool, kSoundRefPoolCapacity);
  vdk::guest::StackLocal<vdk::be_u32> key;
  *key = pool.address();
  // The records test comes first, so a pool without records never enters the set. There it would
  // count as full forever and never be dropped.
  if (pool->records.get().address() == 0 ||
      !SoundTreeInsert(Pools(registry), kPoolSet, key.address()).inserted) {
    // Undoes both allocations. When the records block was the one refused, the call finds address
    // 0 and frees nothing.
    SoundRefPoolFreeRecords(pool);
    kSoundFree(pool.address());
    return GuestPtr<SoundRefPool>(0);
  }
  return pool;
}

// The records of the id map, in id order, that the predicate picks: the first capacity ids
// written to the array, all of them counted.
template <typename Pick>
uint32_t CollectIds(GuestPtr<SoundIdRegistry> registry, uint32_t ids, uint32_t capacity,
                    Pick pick) {
  uint32_t found = 0;
  const uint32_t end = SoundTreeEnd(Refs(registry));
  for (uint32_t node = SoundTreeBegin(Refs(registry)); node != end; node = SoundTreeNext(node)) {
    const GuestPtr<SoundRef> record = RefNode(node)->record;
    if (!pick(record)) continue;
    // Only the writing stops at capacity, not the counting. With capacity 2 and five matches, two
    // ids are written and 5 is returned, so a caller can see how large an array it needs. With
    // capacity 0 the array is never touched.
    if (found < capacity) {
      // Ids are packed 8 bytes apart, so the third match goes to ids + 16.
      const GuestPtr<SoundId> slot(ids + found * uint32_t{sizeof(SoundId)});
      slot->high = static_cast<uint32_t>(record->id.high);
      slot->low = static_cast<uint32_t>(record->id.low);
    }
    ++found;
  }
  return found;
}

}  // namespace

// ---- The registry

bool SoundIdRegistryConstruct(GuestPtr<SoundIdRegistry> registry) {
  vdk::guest::Enter<"SoundIdRegistryConstruct">();
  bool built = SoundTreeConstruct(Pools(registry), kPoolSet, false);
  if (built && !SoundTreeConstruct(Refs(registry), kRefMap, false)) {
    // The first tree is taken down again when the second cannot be built, so a failure leaves
    // nothing allocated.
    SoundTreeDestroy(Pools(registry), kPoolSet);
    built = false;
  }
  registry->enabled = 1;
  return built;
}

void SoundIdRegistryDestruct(GuestPtr<SoundIdRegistry> registry) {
  vdk::guest::Enter<"SoundIdRegistryDestruct">();
  const uint32_t end = SoundTreeEnd(Pools(registry));
  // The walk frees the pools but leaves their set nodes in place, as erasing them here would
  // disturb the iteration. Registered objects are not freed, and references still held point at
  // freed records afterwards.
  for (uint32_t node = SoundTreeBegin(Pools(registry)); node != end; node = SoundTreeNext(node)) {
    const GuestPtr<SoundRefPool> pool = GuestPtr<SoundRefPoolNode>(node)->pool;
    SoundRefPoolFreeRecords(pool);
    kSoundFree(pool.address());
  }
  // The trees go last because the walk above needs the pool set's nodes.
  SoundTreeDestroy(Refs(registry), kRefMap);
  SoundTreeDestroy(Pools(registry), kPoolSet);
}

GuestPtr<SoundIdRegistry> GetSoundIdRegistry() {
  vdk::guest::Enter(kGetSoundIdRegistry);
  // Bit 0 of the guard word means the registry has been built. The other bits are kept. The bit is
  // set before construction, so a call made from within the construction would return instead of
  // building again.
  if ((*kSoundIdRegistryGuard & 1u) == 0) {
    *kSoundIdRegistryGuard = *kSoundIdRegistryGuard | 1u;
    SoundIdRegistryConstruct(kSoundIdRegistry);
  }
  return kSoundIdRegistry;
}
VDK_GUEST_FUNCTION(kGetSoundIdRegistry, GetSoundIdRegistry);

// A new record comes back with count 0. The caller has to count a reference or register an object
// on it, because records leave the registry only through a release, a detach or a direct removal.
GuestPtr<SoundRef> SoundIdRegistryAcquire(GuestPtr<SoundIdRegistry> registry,
                                          GuestPtr<SoundId> id) {
  vdk::guest::Enter<"SoundIdRegistryAcquire">();
  // The invalid id never gets a node, so all its users share the one null record.
  if (SoundIdIsInvalid(id)) return kSoundNullIdRecord;
  // An id already recorded gives back its existing record, which is how references and the
  // registered object come to share one.
  if (const uint32_t node = FindRefNode(registry, id)) return RefNode(node)->record;

  const GuestPtr<SoundRefPool> pool = PoolWithRoom(registry);
  const GuestPtr<SoundRef> record = pool ? SoundRefPoolAlloc(pool) : GuestPtr<SoundRef>(0);
  if (!record) return GuestPtr<SoundRef>(0);
  // The record needs its own copy of the id, since release and removal start from a record and
  // find its map node by this id.
  record->id.high = static_cast<uint32_t>(id->high);
  record->id.low = static_cast<uint32_t>(id->low);

  vdk::guest::StackLocal<RefElement> element;
  element->id.high = static_cast<uint32_t>(id->high);
  element->id.low = static_cast<uint32_t>(id->low);
  // The pool is kept beside the record so that removal knows where to return it without searching
  // the pools.
  element->pool = pool;
  element->record = record;
  if (!SoundTreeInsert(Refs(registry), kRefMap, element.address()).inserted) {
    SoundRefPoolFree(pool, record);
    // The pool may have been created for this record alone. Its used count is then back at 0 and
    // it is dropped too.
    if (SoundRefPoolIsEmpty(pool)) DropPool(registry, pool);
    return GuestPtr<SoundRef>(0);
  }
  return record;
}

GuestPtr<SoundRef> SoundRefAddRef(GuestPtr<SoundIdRegistry> registry, GuestPtr<SoundId> id) {
  vdk::guest::Enter(kSoundRefAddRef);
  const GuestPtr<SoundRef> record = SoundIdRegistryAcquire(registry, id);
  // A record that could not be made: the reference holds the null record, which is never counted.
  if (!record) return kSoundNullIdRecord;
  // A new record goes from 0 to 1 here. For the null record the count is left alone because its id
  // is invalid.
  SoundRefAddCount(record);
  return record;
}
VDK_GUEST_FUNCTION(kSoundRefAddRef, SoundRefAddRef);

void SoundRefRelease(GuestPtr<SoundRef> record) {
  vdk::guest::Enter(kSoundRefRelease);
  // A reference word of 0 holds nothing.
  if (!record || SoundIdIsInvalid(record.Field(&SoundRef::id))) return;
  // With two references the count goes from 2 to 1 and the record stays. From 1 to 0 it is removed
  // if its object is 0, otherwise it stays until the object is detached. The caller must not use
  // the record address after its release.
  record->count = record->count - 1;
  if (record->count == 0 && record->object == 0u)
    SoundIdRegistryRemove(GetSoundIdRegistry(), record);
}
VDK_GUEST_FUNCTION(kSoundRefRelease, SoundRefRelease);

void SoundIdRegistryReleaseById(GuestPtr<SoundIdRegistry> registry, GuestPtr<SoundId> id) {
  vdk::guest::Enter<"SoundIdRegistryReleaseById">();
  // Takes away one count as if a reference had been released, so it must match a count made
  // earlier.
  if (const uint32_t node = FindRefNode(registry, id)) SoundRefRelease(RefNode(node)->record);
}

void SoundIdRegistryRemove(GuestPtr<SoundIdRegistry> registry, GuestPtr<SoundRef> record) {
  vdk::guest::Enter<"SoundIdRegistryRemove">();
  // The count and object are not looked at, so callers decide beforehand that nothing needs the
  // record any more.
  if (const uint32_t node = FindRefNode(registry, record.Field(&SoundRef::id)))
    RemoveRefNode(registry, node);
}

void SoundIdRegistryAttach(GuestPtr<SoundIdRegistry> registry, uint32_t object) {
  vdk::guest::Enter(kSoundIdRegistryAttach);
  // While the registry is disabled, objects come and go without being filed, but references are
  // still counted.
  if (registry->enabled == 0) return;
  const GuestPtr<SoundRef> record =
      SoundIdRegistryAcquire(registry, GuestPtr<SoundId>(object + kRegisteredObjectIdOffset));
  // The shared null record stays empty: an object read with the invalid id is not filed.
  if (!record || record == kSoundNullIdRecord) return;
  // References made before the object existed hold this same record, so they find the object from
  // here on without being updated.
  record->object = object;
}
VDK_GUEST_FUNCTION(kSoundIdRegistryAttach, SoundIdRegistryAttach);

void SoundIdRegistryDetach(GuestPtr<SoundIdRegistry> registry, uint32_t object) {
  vdk::guest::Enter(kSoundIdRegistryDetach);
  if (registry->enabled == 0) return;
  // Uses a plain find, not an acquire, so that detaching an object never creates a record.
  const uint32_t node =
      FindRefNode(registry, GuestPtr<SoundId>(object + kRegisteredObjectIdOffset));
  if (node == 0) return;
  const GuestPtr<SoundRef> record = RefNode(node)->record;
  // References still counted keep the record alive and read an object of 0 from now on.
  record->object = 0;
  // With count 0 and the object just cleared, nothing holds the record, so it goes now. No later
  // release would come to remove it.
  if (record->count == 0) RemoveRefNode(registry, node);
}
VDK_GUEST_FUNCTION(kSoundIdRegistryDetach, SoundIdRegistryDetach);

uint32_t SoundIdRegistryLookupObject(GuestPtr<SoundIdRegistry> registry, GuestPtr<SoundId> id) {
  const uint32_t node = FindRefNode(registry, id);
  // A result of 0 has two meanings: the id is not recorded, or it is referenced but its object has
  // not been registered.
  return node == 0 ? 0 : RefNode(node)->record.get()->object;
}

int32_t SoundIdRegistryGetRefCount(GuestPtr<SoundIdRegistry> registry, GuestPtr<SoundId> id) {
  const uint32_t node = FindRefNode(registry, id);
  // A result of 0 can also mean a recorded id whose object is registered but not referenced.
  return node == 0 ? 0 : RefNode(node)->record.get()->count;
}

uint32_t SoundIdRegistryCollectUnresolved(GuestPtr<SoundIdRegistry> registry, uint32_t ids,
                                          uint32_t capacity) {
  vdk::guest::Enter<"SoundIdRegistryCollectUnresolved">();
  return CollectIds(registry, ids, capacity, [](GuestPtr<SoundRef> record) {
    // Picks references still waiting for their object. The null record is not in the map, so empty
    // references never show up here.
    return record->count > 0 && record->object == 0u;
  });
}

uint32_t SoundIdRegistryCollectUnreferenced(GuestPtr<SoundIdRegistry> registry, uint32_t ids,
                                            uint32_t capacity) {
  vdk::guest::Enter<"SoundIdRegistryCollectUnreferenced">();
  return CollectIds(registry, ids, capacity, [](GuestPtr<SoundRef> record) {
    // Picks objects that are filed but that no counted reference names, for example count 0 with
    // object 0x5000.
    return record->count == 0 && record->object != 0u;
  });
}

void SoundIdRegistryEnable(GuestPtr<SoundIdRegistry> registry) {
  registry->enabled = 1;
}
void SoundIdRegistryDisable(GuestPtr<SoundIdRegistry> registry) {
  // Turns off attaching and detaching only. Records already filed stay, and lookups, references
  // and releases go on working.
  registry->enabled = 0;
}

// ---- Records

bool SoundRefIsFree(GuestPtr<SoundRef> record) {
  // Free is a marker value in the count, distinct from 0. A count of 0 belongs to a record that is
  // handed out but has no references.
  return record->count == kSoundRefFreeCount;
}

void SoundRefAddCount(GuestPtr<SoundRef> record) {
  // Keeps the shared null record's count unchanged however many empty references exist. The record
  // address must not be 0, which is not tested here.
  if (!SoundIdIsInvalid(record.Field(&SoundRef::id))) record->count = record->count + 1;
}

// ---- Pools

GuestPtr<SoundRefPool> SoundRefPoolConstruct(GuestPtr<SoundRefPool> pool, uint32_t capacity) {
  vdk::guest::Enter<"SoundRefPoolConstruct">();
  // The pool is first set to a valid empty state, so the early return below leaves used 0 and
  // capacity 0. Such a pool is both full and empty, and hands out nothing.
  pool->used = 0;
  pool->records = GuestPtr<SoundRef>(0);
  pool->capacity = 0;
  // The size is worked out in 64 bits because a 32-bit product could wrap to a small number, and
  // the loop below would then write past the block.
  const uint64_t bytes = uint64_t{capacity} * sizeof(SoundRef);
  const uint32_t records = bytes > 0xFFFFFFFFu ? 0 : kSoundAlloc(static_cast<uint32_t>(bytes));
  if (records == 0) {
    ReportSoundAllocFailure("SoundRefPoolConstruct", static_cast<uint32_t>(bytes));
    return pool;
  }
  // Each record must be marked free before the pool is used, as new memory has no defined counts
  // and allocation looks only at that marker.
  for (uint32_t i = 0; i < capacity; ++i)
    kSoundIdRecordReset(GuestPtr<SoundRef>(records + i * sizeof(SoundRef)));
  pool->records = GuestPtr<SoundRef>(records);
  pool->capacity = capacity;
  return pool;
}

bool SoundRefPoolIsFull(GuestPtr<SoundRefPool> pool) {
  // Also true for a pool of capacity 0, so a search for room passes over it.
  return pool->used == pool->capacity;
}

bool SoundRefPoolIsEmpty(GuestPtr<SoundRefPool> pool) {
  return pool->used == 0u;
}

GuestPtr<SoundRef> SoundRefPoolAlloc(GuestPtr<SoundRefPool> pool) {
  if (SoundRefPoolIsFull(pool)) return GuestPtr<SoundRef>(0);
  const GuestPtr<SoundRef> records = pool->records;
  const uint32_t capacity = pool->capacity;
  for (uint32_t i = 0; i < capacity; ++i) {
    // The scan starts at the first slot each time, so freed slots are used again before later
    // ones. With slots 0 and 1 taken and 2 free, the third is returned and used grows by 1.
    if (records[static_cast<int32_t>(i)].count == kSoundRefFreeCount) {
      // Setting the count to 0 takes the slot, since it no longer carries the free marker. The
      // first reference is counted by the caller.
      records[static_cast<int32_t>(i)].count = 0;
      pool->used = pool->used + 1;
      return records + static_cast<int32_t>(i);
    }
  }
  return GuestPtr<SoundRef>(0);
}

GuestPtr<SoundRef> SoundRefPoolFree(GuestPtr<SoundRefPool> pool, GuestPtr<SoundRef> record) {
  // The used count must match the number of records not marked free. The record must therefore
  // come from this pool and be in use, or the pool would look empty too early.
  pool->used = pool->used - 1;
  kSoundIdRecordReset(record);
  return record;
}

void SoundRefPoolFreeRecords(GuestPtr<SoundRefPool> pool) {
  // The pool keeps the old records address, so this must run only once for each construction.
  if (const uint32_t records = pool->records.get().address()) kSoundFree(records);
}

GuestPtr<SoundRefPool> SoundRefPoolDelete(GuestPtr<SoundRefPool> pool, uint32_t flags) {
  SoundRefPoolFreeRecords(pool);
  // The pool block goes last because the records address is read from it. The registry's pool set
  // is not touched, so a pool still filed there has to be taken out separately.
  if ((flags & 1u) != 0) kSoundFree(pool.address());
  return pool;
}

}  // namespace tavo::sound::framework
