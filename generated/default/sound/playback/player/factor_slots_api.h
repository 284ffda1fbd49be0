// The sound player's factor slots beyond the stack entries of sound_player_api.h: the target
// byte, the owner's pause flag and the deleting destructor.
//
// The two sets of slots are the player's level terms (the first set, summed) and ratio factors
// (the second set, multiplied and sent to the back end); claiming, reading, writing and
// recomputing them, starting and polling the voice are the kSoundPlayer* entries.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "sound/playback/player/sound_player_records.h"

namespace tavo::sound::playback {

// Copies the byte at +40 of the player to +36 of its back end, when it has one.
void SoundFactorSlotsSyncTargetByte(vdk::GuestPtr<SoundPlayer> player);
// 1 when the owner's flag byte has kOwnerPausable (bit 2), else 0.
uint32_t SoundOwnerFlagBit2(uint32_t owner);
// The player's destructor, then its block freed when bit 0 of flags is set; the player.
// (slot 0 of the player's class table)
uint32_t SoundFactorSlotsDeletingDestruct(uint32_t player, uint32_t flags);

}  // namespace tavo::sound::playback
