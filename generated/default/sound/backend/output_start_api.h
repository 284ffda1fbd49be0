// The start of the sound output: the back end's lock, the output descriptor and the back end.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::sound::backend {

// Creates the back end's lock, fills the output descriptor (PCM, 2 channels, 44100 Hz, 16 bits,
// the settings word at settings) and opens the back end with it; the back end's result.
// also: SoundAudioOutputStart
inline constexpr vdk::guest::Entry<0x8215ED90, uint32_t(uint32_t settings)> kSoundStartOutput;
// Frees the back end's lock (kSoundBackEndLockDestroy).
inline constexpr vdk::guest::Entry<0x8215ED80, void()> kSoundBackEndLockDestroyForward;

}  // namespace tavo::sound::backend
