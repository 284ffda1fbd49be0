// Wave formats and source-voice creation: the engine's format description turned into an audio
// library format (a shared preset or a new record), its release, and the creation of a source
// voice reporting to one of the back end's two callback objects.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/backend/wave_formats_records.h"

namespace tavo::sound::backend {

// The format for the description: a preset (PCM with 1, 2, 4 or 6 channels at 22050, 32000,
// 44100 or 48000 Hz), a new 18-byte PCM or 52-byte XMA2 record from SoundAlloc, or 0 (another
// kind tag, no memory). The owner is not used.
inline constexpr vdk::guest::Entry<0x82173DC8,
                                   uint32_t(uint32_t owner, vdk::GuestPtr<SoundFormatDesc> desc)>
    kSoundFormatLookup;  // also: BuildWaveFormat
// Frees a format from kSoundFormatLookup; presets are left alone. The owner is not used.
inline constexpr vdk::guest::Entry<0x821740F0, void(uint32_t owner, uint32_t format)>
    kSoundFormatRelease;  // also: ReleaseWaveFormat
inline constexpr auto kBuildWaveFormat = kSoundFormatLookup;
inline constexpr auto kReleaseWaveFormat = kSoundFormatRelease;

uint32_t SoundFormatLookup(uint32_t owner, vdk::GuestPtr<SoundFormatDesc> desc);
void SoundFormatRelease(uint32_t owner, uint32_t format);

// True when the address lies in the preset table (first to last preset, inclusive).
bool IsPresetWaveFormat(uint32_t format);

// A new source voice of the engine for the format and encoding kind (1: pass starts forwarded
// to the game; 2: a music voice), or 0 when there is no engine or the engine refuses it. A
// refused format is logged once per distinct format.
uint32_t CreateSoundSourceVoice(uint32_t format, uint32_t kind);

// The callback object's methods (slots 0 to 6 of its table).
void AudioVoiceCallbackPassStart(uint32_t callback, uint32_t bytes_required);
void AudioVoiceCallbackPassEnd(uint32_t callback);
void AudioVoiceCallbackStreamEnd(uint32_t callback);
void AudioVoiceCallbackBufferStart(uint32_t callback, uint32_t context);
// Signals the context (an event handle) when it is not 0.
void AudioVoiceCallbackBufferEnd(uint32_t callback, uint32_t context);
void AudioVoiceCallbackLoopEnd(uint32_t callback, uint32_t context);
void AudioVoiceCallbackVoiceError(uint32_t callback, uint32_t context, int32_t error);

// Stores the value unless the word holds it already: the audio library's thread reads the back
// end's table and callback words while voices play, and they never change once written.
void StoreIfDifferent(vdk::be_u32& word, uint32_t value);

// Writes the callback objects' method table and the object's table word (done before an object
// is handed to the audio library).
void InstallAudioVoiceCallback(uint32_t callback);

}  // namespace tavo::sound::backend
