// The game's listener calls: creating and destroying the points sound is heard from and handing
// the engine the game's listener callback table (over the game-driven listener registry of the
// playback layer).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::sound::api {

// A new listener id (ids only grow), or -1 when no listener could be made.
// also: NewSoundEmitterId
inline constexpr vdk::guest::Entry<0x82146B58, int32_t()> kCreateSoundListener;
// Destroys the listener with that id; an unknown id changes nothing.
// also: ReleaseSoundEmitterId
inline constexpr vdk::guest::Entry<0x82146B80, void(int32_t id)> kDestroySoundListener;
// Copies the game's seventeen-word listener callback table (all words but the thirteenth) into
// the engine's: 1, or 0 (nothing copied) for a null address.
// also: SetEmitterQueryCallbacks
inline constexpr vdk::guest::Entry<0x82146BB8, uint32_t(uint32_t table)> kSetSoundListenerRecord;

}  // namespace tavo::sound::api
