// The id registry: every registered object filed under its id, counted references from pools of 64.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/ids/id_registry_records.h"

namespace tavo::sound::framework {

// The global registry, built on the first call (its teardown put on the C runtime's exit list).
inline constexpr vdk::guest::Entry<0x82151450, vdk::GuestPtr<SoundIdRegistry>()>
    kGetSoundIdRegistry;
// Finds or creates the id's record and counts one reference on it (never for the invalid id);
// the caller keeps the record as its reference. kSoundNullIdRecord for the invalid id, and when
// no record could be made (out of memory, logged once).
inline constexpr vdk::guest::Entry<0x821517B8,
                                   vdk::GuestPtr<SoundRef>(vdk::GuestPtr<SoundIdRegistry> registry,
                                                           vdk::GuestPtr<SoundId> id)>
    kSoundRefAddRef;
// One reference less (never for the invalid id); the record leaves the registry when its count
// reaches 0 with no object registered.
inline constexpr vdk::guest::Entry<0x82151820, void(vdk::GuestPtr<SoundRef> record)>
    kSoundRefRelease;
// When enabled: files the object (its id is the word pair after its method table pointer) in the
// record of its id, replacing an object registered there before. The count is not changed.
// also: SoundIdRegistryRegisterObject
inline constexpr vdk::guest::Entry<0x821518B0,
                                   void(vdk::GuestPtr<SoundIdRegistry> registry, uint32_t object)>
    kSoundIdRegistryAttach;
// When enabled: clears the object of the record of the object's id, and removes the record when
// no reference holds it.
// also: SoundIdRegistryForgetObject
inline constexpr vdk::guest::Entry<0x821514D0,
                                   void(vdk::GuestPtr<SoundIdRegistry> registry, uint32_t object)>
    kSoundIdRegistryDetach;

// Byte offset of a registered object's id (directly after its method table pointer).
inline constexpr uint32_t kRegisteredObjectIdOffset = 4;

// Finds or creates the record for the id without counting; kSoundNullIdRecord for the invalid
// id; 0 when the record could not be made (out of memory, logged once).
vdk::GuestPtr<SoundRef> SoundIdRegistryAcquire(vdk::GuestPtr<SoundIdRegistry> registry,
                                               vdk::GuestPtr<SoundId> id);
// kSoundRefRelease of the id's record; nothing when the id is not recorded.
void SoundIdRegistryReleaseById(vdk::GuestPtr<SoundIdRegistry> registry, vdk::GuestPtr<SoundId> id);
// Takes the record out of the id map and back to its pool; frees the pool when it empties.
// Nothing when the record's id is not recorded.
void SoundIdRegistryRemove(vdk::GuestPtr<SoundIdRegistry> registry, vdk::GuestPtr<SoundRef> record);
// The object of the id's record; 0 when the id is not recorded.
uint32_t SoundIdRegistryLookupObject(vdk::GuestPtr<SoundIdRegistry> registry,
                                     vdk::GuestPtr<SoundId> id);
// The count of the id's record; 0 when the id is not recorded.
int32_t SoundIdRegistryGetRefCount(vdk::GuestPtr<SoundIdRegistry> registry,
                                   vdk::GuestPtr<SoundId> id);
// In id order, the ids referenced (count above 0) with no object: the first capacity of them
// written to the array (8 bytes each); the result counts them all.
uint32_t SoundIdRegistryCollectUnresolved(vdk::GuestPtr<SoundIdRegistry> registry, uint32_t ids,
                                          uint32_t capacity);
// The same for records with an object and count 0.
uint32_t SoundIdRegistryCollectUnreferenced(vdk::GuestPtr<SoundIdRegistry> registry, uint32_t ids,
                                            uint32_t capacity);
void SoundIdRegistryEnable(vdk::GuestPtr<SoundIdRegistry> registry);
void SoundIdRegistryDisable(vdk::GuestPtr<SoundIdRegistry> registry);
// Builds the registry in place (both trees empty, enabled 1); false when a tree's head node could
// not be had (nothing is left allocated).
bool SoundIdRegistryConstruct(vdk::GuestPtr<SoundIdRegistry> registry);
// Frees every pool and node and both head nodes. The enabled byte keeps its value.
void SoundIdRegistryDestruct(vdk::GuestPtr<SoundIdRegistry> registry);

// Reference records.
bool SoundRefIsFree(vdk::GuestPtr<SoundRef> record);
// One more on the count unless the record's id is the invalid id.
void SoundRefAddCount(vdk::GuestPtr<SoundRef> record);

// Pools (the registry's own).
// Fills the pool with capacity free records from one SoundAlloc block; a capacity whose byte size
// does not fit 32 bits, or a refused block, leaves a pool of capacity 0 (always full). Returns the
// pool.
vdk::GuestPtr<SoundRefPool> SoundRefPoolConstruct(vdk::GuestPtr<SoundRefPool> pool,
                                                  uint32_t capacity);
bool SoundRefPoolIsFull(vdk::GuestPtr<SoundRefPool> pool);
bool SoundRefPoolIsEmpty(vdk::GuestPtr<SoundRefPool> pool);
// The first free record (its count set to 0), or 0 when none is free.
vdk::GuestPtr<SoundRef> SoundRefPoolAlloc(vdk::GuestPtr<SoundRefPool> pool);
// Lowers used and resets the record to free; returns it.
vdk::GuestPtr<SoundRef> SoundRefPoolFree(vdk::GuestPtr<SoundRefPool> pool,
                                         vdk::GuestPtr<SoundRef> record);
// Frees the records array (the pool block stays the caller's).
void SoundRefPoolFreeRecords(vdk::GuestPtr<SoundRefPool> pool);
// SoundRefPoolFreeRecords, then frees the pool block when bit 0 of the flags is set.
vdk::GuestPtr<SoundRefPool> SoundRefPoolDelete(vdk::GuestPtr<SoundRefPool> pool, uint32_t flags);

}  // namespace tavo::sound::framework
