// SoundIdRef: a one-word counted reference on the id registry's record of an id. Making one
// counts a reference on the record (found or created), releasing it takes the count back.
#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>

#include "sound/framework/ids/id_refs_api.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/strings/sound_utilities_api.h"
#include "sound/streams/stream_scalars_api.h"

namespace tavo::sound::framework {

using vdk::GuestPtr;

// Overwrites the word without looking at it, so it suits new storage or a reference just released.
GuestPtr<SoundIdRef> SoundIdRefInit(GuestPtr<SoundIdRef> reference, GuestPtr<SoundId> id) {
  // Asking for the registry here builds it on first use. A record that cannot be made arrives as
  // kSoundNullIdRecord, so no failure test is needed.
  reference->record = kSoundRefAddRef(kGetSoundIdRegistry(), id);
  return reference;
}

void SoundIdRefRelease(GuestPtr<SoundIdRef> reference) {
  kSoundRefRelease(reference->record);
}

// Only computes an address and reads no id. A reference word of 0 gives address 4, which a null
// test would not catch.
GuestPtr<SoundId> SoundIdRefIdOf(GuestPtr<SoundIdRef> reference) {
  return GuestPtr<SoundId>(reference->record.get().address() + offsetof(SoundRef, id));
}

void SoundIdRefWriteId(GuestPtr<SoundIdRef> reference, uint32_t stream) {
  streams::kStreamWriteU64(SoundIdRefIdOf(reference).address(), stream);
}

uint32_t SoundIdRefDeleteBlock(uint32_t block, uint32_t flags) {
  // The release must come before the delete because it reads the reference word inside the block.
  SoundIdRefRelease(GuestPtr<SoundIdRef>(block));
  if ((flags & 1u) != 0) vdk::crt::OperatorDelete(block);
  return block;
}

void SoundIdRefAssign(GuestPtr<SoundIdRef> reference, GuestPtr<SoundId> id) {
  const GuestPtr<SoundId> held = SoundIdRefIdOf(reference);
  // Equal ids must return before the release. With a count of 1 and no object, releasing first
  // would remove the record only to make it again, and an id address pointing into that record
  // would then read a reset or freed one.
  if (SoundIdEquals(held, id) != 0) return;
  // Releases while the word still names the old record, as the next step overwrites it.
  SoundIdRefRelease(reference);
  SoundIdRefInit(reference, id);
}

uint32_t SoundIdRefTarget(GuestPtr<SoundIdRef> reference) {
  const GuestPtr<SoundRef> record = reference->record;
  // A word of 0 is tested for here, while an empty reference holding the null record simply reads
  // that record's object.
  return record ? static_cast<uint32_t>(record->object) : 0u;
}

uint32_t SoundIdRefTargetUnchecked(GuestPtr<SoundIdRef> reference) {
  return reference->record.get()->object;
}

// ---- Entries

GuestPtr<SoundIdRef> SoundIdRefConstruct(GuestPtr<SoundIdRef> reference, GuestPtr<SoundId> id) {
  vdk::guest::Enter(kSoundIdRefConstruct);
  return SoundIdRefInit(reference, id);
}
VDK_GUEST_FUNCTION(kSoundIdRefConstruct, SoundIdRefConstruct);

void SoundIdRefDestruct(GuestPtr<SoundIdRef> reference) {
  vdk::guest::Enter(kSoundIdRefDestruct);
  SoundIdRefRelease(reference);
}
VDK_GUEST_FUNCTION(kSoundIdRefDestruct, SoundIdRefDestruct);

void SoundIdRefDestructAlt(GuestPtr<SoundIdRef> reference) {
  vdk::guest::Enter(kSoundIdRefDestructAlt);
  SoundIdRefRelease(reference);
}
VDK_GUEST_FUNCTION(kSoundIdRefDestructAlt, SoundIdRefDestructAlt);

GuestPtr<SoundId> SoundIdRefGetId(GuestPtr<SoundIdRef> reference) {
  vdk::guest::Enter(kSoundIdRefGetId);
  return SoundIdRefIdOf(reference);
}
VDK_GUEST_FUNCTION(kSoundIdRefGetId, SoundIdRefGetId);

void SoundIdRefWrite(GuestPtr<SoundIdRef> reference, uint32_t stream) {
  vdk::guest::Enter(kSoundIdRefWrite);
  SoundIdRefWriteId(reference, stream);
}
VDK_GUEST_FUNCTION(kSoundIdRefWrite, SoundIdRefWrite);

// With bit 0 set, the returned address names a block already freed and must not be read through.
uint32_t SoundIdRefDelete(uint32_t block, uint32_t flags) {
  vdk::guest::Enter(kSoundIdRefDelete);
  return SoundIdRefDeleteBlock(block, flags);
}
VDK_GUEST_FUNCTION(kSoundIdRefDelete, SoundIdRefDelete);

}  // namespace tavo::sound::framework
