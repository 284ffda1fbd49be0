// The hooks through which the sound framework drives the back end: shutdown, the per-frame
// update and the stream pump.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::sound::backend {

// The per-frame update: pumps the stream buffers, then fires the due timers.
// also: SoundAudioOutputService
inline constexpr vdk::guest::Entry<0x8215EE80, void()> kSoundBackEndUpdateHook;

// Shuts the back end down (mixer thread, then engine), frees the pump's lock; answers 1.
// also: SoundAudioOutputShutdown
uint32_t SoundBackEndShutdownHook();
// Pumps the stream buffers.
void SoundBackEndProcessHook();

}  // namespace tavo::sound::backend
