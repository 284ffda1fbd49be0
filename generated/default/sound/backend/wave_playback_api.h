// Wave playback through a voice: the source voice's start, update and release slots, which
// create a SoundVoice on the wave buffer, submit the buffer and mirror the voice's pause state,
// level, ratio and 3D parameters onto it, and the sample position.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/backend/mixer_voices_records.h"
#include "sound/backend/wave_playback_records.h"

namespace tavo::sound::backend {

// The samples the voice's source voice has played (low 32 bits), 0 without a voice.
// also: SoundVoiceQuery
inline constexpr vdk::guest::Entry<0x82175050, uint32_t(uint32_t voice)>
    kWavePlaybackGetSamplesPlayed;

// Slot 2: takes a reusable voice of the wave or creates one and submits the wave's buffer, then
// updates it once forced and plays it. 1 on success; 0 with no voice left.
uint32_t WavePlaybackStart(uint32_t voice);
// Slot 3: 0 when there is no voice or (unless forced) the voice has stopped playing; otherwise
// mirrors pause, notification, 3D (mono waves), level and ratio and answers their result.
uint32_t WavePlaybackUpdate(uint32_t voice, uint32_t force);
// Slot 4: stops and deletes the SoundVoice when there is one.
void WavePlaybackReleaseVoice(uint32_t voice);
// Fills the loader's wave buffer from its reader: the data block (allocated on first use), then
// the reader's slot 0 with a request for the whole byte size. 1 when the reader left bytes
// pending, 0 when it delivered them all or there is no data block.
uint32_t WaveLoaderFill(vdk::GuestPtr<WaveLoader> loader);
// Runs the second callback record when there is one; its result, else 0.
uint32_t WavePlaybackNotify(uint32_t voice);

}  // namespace tavo::sound::backend
