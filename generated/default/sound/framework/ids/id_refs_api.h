// SoundIdRef: the one-word references objects keep to the id registry's records.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/ids/id_refs_records.h"
#include "sound/framework/ids/sound_ids_records.h"

namespace tavo::sound::framework {

// The reference refers to the registry's record of the id (found or created, one reference more
// unless the id is the invalid id); returns the reference.
inline constexpr vdk::guest::Entry<0x8215C8F0,
                                   vdk::GuestPtr<SoundIdRef>(vdk::GuestPtr<SoundIdRef> reference,
                                                             vdk::GuestPtr<SoundId> id)>
    kSoundIdRefConstruct;
// One reference less on the held record.
inline constexpr vdk::guest::Entry<0x8215C938, void(vdk::GuestPtr<SoundIdRef> reference)>
    kSoundIdRefDestruct;
inline constexpr vdk::guest::Entry<0x8215CA28, void(vdk::GuestPtr<SoundIdRef> reference)>
    kSoundIdRefDestructAlt;
// The address of the held record's id (record + 4).
inline constexpr vdk::guest::Entry<0x8215C940,
                                   vdk::GuestPtr<SoundId>(vdk::GuestPtr<SoundIdRef> reference)>
    kSoundIdRefGetId;
// Writes the held record's id to the stream as two words (kStreamWriteU64).
inline constexpr vdk::guest::Entry<0x8215C950,
                                   void(vdk::GuestPtr<SoundIdRef> reference, uint32_t stream)>
    kSoundIdRefWrite;
// Releases the reference in the block's first word; frees the block with the C runtime's
// operator delete when bit 0 of the flags is set; returns the block.
inline constexpr vdk::guest::Entry<0x8215CE18, uint32_t(uint32_t block, uint32_t flags)>
    kSoundIdRefDelete;

// The one implementation of each reference operation (every copy at another address calls it).
vdk::GuestPtr<SoundIdRef> SoundIdRefInit(vdk::GuestPtr<SoundIdRef> reference,
                                         vdk::GuestPtr<SoundId> id);
void SoundIdRefRelease(vdk::GuestPtr<SoundIdRef> reference);
vdk::GuestPtr<SoundId> SoundIdRefIdOf(vdk::GuestPtr<SoundIdRef> reference);
void SoundIdRefWriteId(vdk::GuestPtr<SoundIdRef> reference, uint32_t stream);
uint32_t SoundIdRefDeleteBlock(uint32_t block, uint32_t flags);
// Nothing when the id equals the held record's id; else releases the held record and refers to
// the record of the new id.
void SoundIdRefAssign(vdk::GuestPtr<SoundIdRef> reference, vdk::GuestPtr<SoundId> id);
// The object of the held record, or 0 when the reference word is 0.
uint32_t SoundIdRefTarget(vdk::GuestPtr<SoundIdRef> reference);
// The object of the held record (the reference word must not be 0).
uint32_t SoundIdRefTargetUnchecked(vdk::GuestPtr<SoundIdRef> reference);

}  // namespace tavo::sound::framework
