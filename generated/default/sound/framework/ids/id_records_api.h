// SoundIdRecord initialisers: the full set-up of a record and the reset to a free pool record.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/ids/id_registry_records.h"

namespace tavo::sound::framework {

// Stores the count, then copies the id, then stores the object; returns the record.
inline constexpr vdk::guest::Entry<
    0x8216A980, vdk::GuestPtr<SoundRef>(vdk::GuestPtr<SoundRef> record, vdk::GuestPtr<SoundId> id,
                                        uint32_t object, int32_t count)>
    kSoundIdRecordConstruct;
// Count -1, the invalid id (read at the call), object 0: a free pool record.
inline constexpr vdk::guest::Entry<0x8216A9C8, void(vdk::GuestPtr<SoundRef> record)>
    kSoundIdRecordReset;
// The same operation as kSoundIdRefDelete at this entry.
inline constexpr vdk::guest::Entry<0x82168470, uint32_t(uint32_t block, uint32_t flags)>
    kSoundIdRefDeleteC;

// The image's start-up initialiser that builds the shared null record (count 0, the invalid id,
// object 0) before the game's main runs.
inline constexpr vdk::guest::Entry<0x82806DF0, void()> kSoundNullIdRecordInit;

}  // namespace tavo::sound::framework
