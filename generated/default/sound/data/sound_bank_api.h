// Sound banks: acquiring an object for a bank (with everything it refers to), membership, and
// destroying a bank with the objects it holds.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "sound/data/sound_bank_records.h"
#include "sound/framework/ids/sound_ids_records.h"
#include "sound/framework/tree/sound_tree_api.h"

namespace tavo::sound::data {

// The order of a set of ids: one unique tree of SoundIds, ordered as unsigned 64-bit numbers.
extern const framework::SoundTreeDescriptor kSoundIdSetOrder;

// Records the id in the bank (once), then answers the object registered under it; without one,
// takes the object from the global database and loads, 20 ids at a time, every reference still
// unresolved. The loop ends when a batch resolves nothing (the ids left are logged). 0 when no
// object could be had; the id stays recorded either way.
uint32_t SoundBankAcquireObject(vdk::GuestPtr<SoundBank> bank,
                                vdk::GuestPtr<framework::SoundId> id);
// 1 when the id is in the set, else 0 (0 for a set without a head node).
uint32_t SoundBankContains(vdk::GuestPtr<framework::SoundTree> ids,
                           vdk::GuestPtr<framework::SoundId> id);
// Deletes the object registered under each of the bank's ids (slot 0, flags 1), in id order,
// releases the name and destroys the set. The bank block itself stays the caller's.
void SoundBankDestruct(vdk::GuestPtr<SoundBank> bank);

}  // namespace tavo::sound::data
