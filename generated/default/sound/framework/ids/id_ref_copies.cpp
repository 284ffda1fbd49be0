// The id-reference and string operations at the second entries the classes of the playback
// objects call, over the one implementation of each; the reference comparison and the reference
// made from another record; two small emitter-template operations.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "sound/framework/ids/id_ref_copies_api.h"
#include "sound/framework/ids/id_refs_api.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/framework/strings/sound_utilities_api.h"

namespace tavo::sound::framework {

using vdk::GuestPtr;

// The comparison is by id value, not by record address. The reference word must not be 0, because
// the held id is read through it without a test.
uint32_t SoundIdRefDiffers(GuestPtr<SoundIdRef> reference, uint32_t record) {
  vdk::guest::Enter(kSoundIdRefDiffers);
  const GuestPtr<SoundId> held = SoundIdRefIdOf(reference);
  // The zero test comes first because adding the offset to 0 would give address 4, not a null. A
  // record at 0x1000 has its id at 0x1004.
  const GuestPtr<SoundId> other =
      record == 0 ? kSoundInvalidId : GuestPtr<SoundId>(record + offsetof(SoundRef, id));
  // SoundIdEquals answers the opposite question, so its result is turned round: equal ids give 0.
  return SoundIdEquals(held, other) != 0 ? 0u : 1u;
}
VDK_GUEST_FUNCTION(kSoundIdRefDiffers, SoundIdRefDiffers);

// Works as a constructor. Neither path releases what the word held before, so a reference that
// already counts on a record must be released first or that count is never taken back.
GuestPtr<SoundIdRef> SoundIdRefFromRecord(GuestPtr<SoundIdRef> reference, uint32_t record) {
  vdk::guest::Enter(kSoundIdRefFromRecord);
  if (record == 0) {
    reference->record = kSoundNullIdRecord;
    return reference;
  }
  // The record is found again by its id instead of copying the address, so the new reference gets
  // its own count.
  return SoundIdRefInit(reference, GuestPtr<SoundId>(record + offsetof(SoundRef, id)));
}
VDK_GUEST_FUNCTION(kSoundIdRefFromRecord, SoundIdRefFromRecord);

GuestPtr<SoundIdRef> SoundIdRefConstructB(GuestPtr<SoundIdRef> reference, GuestPtr<SoundId> id) {
  vdk::guest::Enter(kSoundIdRefConstructB);
  return SoundIdRefInit(reference, id);
}
VDK_GUEST_FUNCTION(kSoundIdRefConstructB, SoundIdRefConstructB);

// The word keeps its old address after the release, so a second call would take away a count that
// belongs to another holder.
void SoundIdRefDestructB(GuestPtr<SoundIdRef> reference) {
  vdk::guest::Enter(kSoundIdRefDestructB);
  SoundIdRefRelease(reference);
}
VDK_GUEST_FUNCTION(kSoundIdRefDestructB, SoundIdRefDestructB);

// Unlike the constructor, this needs a reference that already holds a record, since the held id is
// compared first.
void SoundIdRefAssignIdB(GuestPtr<SoundIdRef> reference, GuestPtr<SoundId> id) {
  vdk::guest::Enter(kSoundIdRefAssignIdB);
  SoundIdRefAssign(reference, id);
}
VDK_GUEST_FUNCTION(kSoundIdRefAssignIdB, SoundIdRefAssignIdB);

uint32_t SoundIdRefTargetB(GuestPtr<SoundIdRef> reference) {
  vdk::guest::Enter(kSoundIdRefTargetB);
  return SoundIdRefTarget(reference);
}
VDK_GUEST_FUNCTION(kSoundIdRefTargetB, SoundIdRefTargetB);

uint32_t SoundIdRefTargetUncheckedB(GuestPtr<SoundIdRef> reference) {
  vdk::guest::Enter(kSoundIdRefTargetUncheckedB);
  return SoundIdRefTargetUnchecked(reference);
}
VDK_GUEST_FUNCTION(kSoundIdRefTargetUncheckedB, SoundIdRefTargetUncheckedB);

// The address points into the record itself, so it is good only while that record stays in the
// registry.
GuestPtr<SoundId> SoundIdRefGetIdB(GuestPtr<SoundIdRef> reference) {
  vdk::guest::Enter(kSoundIdRefGetIdB);
  return SoundIdRefIdOf(reference);
}
VDK_GUEST_FUNCTION(kSoundIdRefGetIdB, SoundIdRefGetIdB);

void SoundIdRefWriteB(GuestPtr<SoundIdRef> reference, uint32_t stream) {
  vdk::guest::Enter(kSoundIdRefWriteB);
  SoundIdRefWriteId(reference, stream);
}
VDK_GUEST_FUNCTION(kSoundIdRefWriteB, SoundIdRefWriteB);

uint32_t SoundIdRefDeleteB(uint32_t block, uint32_t flags) {
  vdk::guest::Enter(kSoundIdRefDeleteB);
  return SoundIdRefDeleteBlock(block, flags);
}
VDK_GUEST_FUNCTION(kSoundIdRefDeleteB, SoundIdRefDeleteB);

void SoundStringReleaseB(GuestPtr<SoundString> string) {
  vdk::guest::Enter(kSoundStringReleaseB);
  kSoundStringRelease(string);
}
VDK_GUEST_FUNCTION(kSoundStringReleaseB, SoundStringReleaseB);

void SoundStringReleaseC(GuestPtr<SoundString> string) {
  vdk::guest::Enter(kSoundStringReleaseC);
  kSoundStringRelease(string);
}
VDK_GUEST_FUNCTION(kSoundStringReleaseC, SoundStringReleaseC);

uint32_t SoundStringLength16(GuestPtr<SoundString> string) {
  vdk::guest::Enter(kSoundStringLength16);
  const uint32_t text = string->text;
  // The mask applies to the length alone, and lengths wrap at 65536: 65541 bytes (0x10005) give 5,
  // and exactly 65536 give 0, the same as an empty string.
  return text == 0 ? 0u : vdk::crt::Strlen(text) & 0xFFFFu;
}
VDK_GUEST_FUNCTION(kSoundStringLength16, SoundStringLength16);

uint32_t GetSoundEmitterTemplateClassEntry() {
  vdk::guest::Enter(kGetSoundEmitterTemplateClassEntry);
  return kSoundEmitterTemplateClassEntry;
}
VDK_GUEST_FUNCTION(kGetSoundEmitterTemplateClassEntry, GetSoundEmitterTemplateClassEntry);

void SoundEmitterTemplateSetRegistry(uint32_t emitter_template, uint32_t word) {
  vdk::guest::Enter(kSoundEmitterTemplateSetRegistry);
  // Replaces the old word without releasing anything. A template at 0x1000 has the word at 0x1048,
  // stored big-endian.
  vdk::guest::At<vdk::be_u32>(emitter_template + kSoundEmitterTemplateRegistryOffset) = word;
}
VDK_GUEST_FUNCTION(kSoundEmitterTemplateSetRegistry, SoundEmitterTemplateSetRegistry);

}  // namespace tavo::sound::framework
