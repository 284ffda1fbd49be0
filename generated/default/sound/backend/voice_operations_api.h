// Operations on a bare source voice of the audio library, each one library call whose result
// becomes a bool ("true" unless the result is negative), and the power conversions they use.
#pragma once

#include <cstdint>

#include "sound/backend/voice_operations_records.h"

namespace tavo::sound::backend {

// Destroys the voice (nothing for 0).
void VoiceDestroy(uint32_t voice);
// Submits the whole data as one buffer: end of stream when the context is 0, looping without
// end when loop is set. False for voice 0.
bool VoiceSubmitBuffer(uint32_t voice, uint32_t data, uint32_t bytes, bool loop, uint32_t context);
// Submits one buffer of a stream, end of stream when asked. False for voice 0.
bool VoiceSubmitStreamBuffer(uint32_t voice, uint32_t data, uint32_t bytes, uint32_t context,
                             bool end_of_stream);
// Stop, then Start when Stop succeeded.
bool VoicePlay(uint32_t voice);
bool VoiceStop(uint32_t voice);
// Paused: Stop; otherwise VoicePlay.
bool VoiceSetPaused(uint32_t voice, bool paused);
bool VoiceSetVolumeDb(uint32_t voice, float level);
// The low 32 bits of the samples the voice has played.
uint32_t VoiceGetSamplesPlayed(uint32_t voice);
// A ratio equal to the keep value (0.0) is not sent and answers true.
bool VoiceSetFrequencyRatio(uint32_t voice, float ratio);
bool VoiceHasQueuedBuffers(uint32_t voice);

// pow in double precision, rounded to single.
float SoundPow(float x, float y);
float VolumeDbToAmplitude(float level);

}  // namespace tavo::sound::backend
