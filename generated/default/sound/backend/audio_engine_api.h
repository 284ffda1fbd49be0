// The XAudio2 engine of the sound back end: start-up, the engine with its mastering voice and 3D
// state, and shutdown.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "sound/backend/audio_engine_records.h"

namespace tavo::sound::backend {

// The configuration's defaults: the PCM codec word, 2 channels, 44100 Hz, 16 bits, block align
// 4 (the output start stores 1024 there), 20 for the mixer thread, 0 at +60. Returns config.
// also: SoundBackendConfigInit
inline constexpr vdk::guest::Entry<0x82172E00, vdk::GuestPtr<SoundBackendConfig>(
                                                   vdk::GuestPtr<SoundBackendConfig> config)>
    kSoundOutputDescInit;
// Does nothing. also: SoundBackendConfigDestruct
inline constexpr vdk::guest::Entry<0x82172E48, void(vdk::GuestPtr<SoundBackendConfig> config)>
    kSoundOutputDescDestruct;
// Builds the PCM start-up format from +4, +8, +12, creates the engine with it, then starts the
// mixer thread with +56 (whether or not the engine came up). The engine's result.
// also: SoundBackendStart
inline constexpr vdk::guest::Entry<0x82172E50, bool(vdk::GuestPtr<SoundBackendConfig> config)>
    kSoundOutputOpen;
// Initialises the engine lock, releases an engine left from an earlier start, creates the
// engine (processor 0x20) and the mastering voice at the device's defaults, records the format's
// rate and sets up the 3D state. False when the engine or the mastering voice is refused.
inline constexpr vdk::guest::Entry<0x82173C38, bool(uint32_t format)> kCreateAudioEngine;

// The audio library's engine creation (engine out-word, flags, processor), at its own entry.
inline constexpr vdk::guest::Entry<vdk::own::kAudioMethods.Address(45),
                                   int32_t(uint32_t engine_out, uint32_t flags, uint32_t processor)>
    kXAudio2Create;

// Stops the mixer thread (waits for it), then releases the engine.
void SoundBackendShutdown();
// An operation of the framework's update that does nothing.
void SoundBackendNoOp();
// Records the mastering voice for the 3D matrix, reads the device's output channels and mask,
// allocates the matrix, initialises the 3D handle, the listener and the flat distance curve.
void InitAudio3D(uint32_t engine, uint32_t mastering_voice);
// Frees the 3D matrix, destroys the mastering voice and releases the engine (each when set).
void ReleaseAudioEngine();
// Frees the 3D matrix and clears its pointer.
void FreeAudio3DMatrix();

}  // namespace tavo::sound::backend
