// The sound voice: owner of exactly one source voice of the audio library, created for a wave's
// format and encoding kind, with its 3D emitter. Its base is the node a wave keeps reusable
// voices in.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "sound/backend/sound_voice_records.h"

namespace tavo::sound::backend {

inline constexpr uint32_t kSoundVoiceSize = sizeof(SoundVoice);

// Base: the base's table, both links 0.
void SoundVoiceBaseConstruct(vdk::GuestPtr<SoundVoiceBase> voice);
void SoundVoiceBaseDestruct(vdk::GuestPtr<SoundVoiceBase> voice);
// Destructs; frees the block when bit 0 of the flags is set. Returns the object.
uint32_t SoundVoiceBaseDelete(uint32_t voice, uint32_t flags);

// Builds the voice in place and creates its source voice (it may be 0: the voice is then not
// valid). Returns the object.
uint32_t SoundVoiceConstruct(vdk::GuestPtr<SoundVoice> voice, uint32_t format, uint32_t kind);
// Destroys the source voice (when there is one) and clears it.
void SoundVoiceDestruct(vdk::GuestPtr<SoundVoice> voice);
// Slot 0: destructs; frees the block when bit 0 of the flags is set. Returns the object.
uint32_t SoundVoiceDelete(uint32_t voice, uint32_t flags);
uint32_t SoundVoiceAlloc(uint32_t size);
void SoundVoiceFree(uint32_t block);
// A new voice from SoundAlloc, constructed; 0 when no memory (logged once). The voice may still
// lack a source voice: check SoundVoiceGetIfValid.
uint32_t SoundVoiceCreate(uint32_t format, uint32_t kind);

// The voice when it has a source voice, else 0.
uint32_t SoundVoiceGetIfValid(vdk::GuestPtr<SoundVoice> voice);
bool SoundVoicePlay(vdk::GuestPtr<SoundVoice> voice);
bool SoundVoiceStop(vdk::GuestPtr<SoundVoice> voice);
// Stores the paused byte; paused stops the voice (its position kept), not paused plays it.
bool SoundVoiceSetPaused(vdk::GuestPtr<SoundVoice> voice, bool paused);
// Slot 1: buffers still queued.
bool SoundVoiceIsPlaying(uint32_t voice);
// Slot 2: the paused byte.
uint8_t SoundVoiceIsPaused(uint32_t voice);
// The ratio (unless it is the keep value 0.0), then the volume in decibels; a refused ratio
// answers false and leaves the volume.
bool SoundVoiceSetVolumeAndRatio(vdk::GuestPtr<SoundVoice> voice, float volume_db, float ratio);
uint32_t SoundVoiceGetSamplesPlayed(vdk::GuestPtr<SoundVoice> voice);
bool SoundVoiceAnswerTrue(vdk::GuestPtr<SoundVoice> voice);
// Places the emitter from the pan and fader and applies its matrix; answers true always.
bool SoundVoiceApply3D(vdk::GuestPtr<SoundVoice> voice, float pan, float fader);
bool SoundVoiceSubmit(vdk::GuestPtr<SoundVoice> voice, uint32_t data, uint32_t bytes, bool loop,
                      uint32_t context);

}  // namespace tavo::sound::backend
