// The XAudio2 engine of the sound back end: the start-up configuration and the engine's globals
// (engine, mastering voice, output format, 3D handle, listener and flat distance curve, and the
// lock the playback objects take). Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/audio/x3daudio.h>

#include "image_constants.h"
#include "placed_globals.h"
#include "sound/backend/buffer_back_end_records.h"
#include "sound/backend/wave_formats_records.h"

namespace tavo::sound::backend {

// The start-up configuration (64 bytes, on the framework's stack); the output start calls it the
// output descriptor.
struct SoundBackendConfig {
  SoundFormatDesc format;        // PCM: kind, channels, rate, bits; the block align is not used
  vdk::be_u32 thread_parameter;  // handed to the mixer thread as its start parameter
  vdk::be_u32 settings;          // the output start's settings word; 0 from the initialiser
};
VDK_RECORD_SIZE(SoundBackendConfig, 64);
VDK_RECORD_OFFSET(SoundBackendConfig, thread_parameter, 56);
VDK_RECORD_OFFSET(SoundBackendConfig, settings, 60);
using SoundOutputDesc = SoundBackendConfig;

// The defaults of the configuration.
inline constexpr uint32_t kBackendChannels = 2;
inline constexpr uint32_t kBackendSampleRate = 44100;
inline constexpr uint8_t kBackendBitsPerSample = 16;
inline constexpr uint16_t kBackendBlockAlignStored = 4;
inline constexpr uint16_t kOutputDescWord14 = 1024;  // what the output start stores at +14
inline constexpr uint32_t kBackendThreadParameter = 20;

// XAudio2Create's processor: hardware thread 5.
inline constexpr uint32_t kAudioEngineProcessor = 0x20;

// The engine's globals (all zero before the first start).
inline constexpr vdk::GuestPtr<vdk::be_u32> kAudioEngine{placed::kAudioEngine.first};
inline constexpr vdk::GuestPtr<vdk::be_u32> kMasteringVoice{placed::kMasteringVoice.first};
inline constexpr vdk::GuestPtr<vdk::be_u32> kMasteringVoiceFor3D{
    placed::kMasteringVoiceFor3D.first};
inline constexpr vdk::GuestPtr<vdk::be_u32> kOutputSampleRate{placed::kOutputSampleRate.first};
inline constexpr vdk::GuestPtr<vdk::be_u32> kOutputChannelCount{placed::kOutputChannelCount.first};
// OutputChannelCount x 2 floats: the matrix a source of up to two channels gets from X3DAudio.
inline constexpr vdk::GuestPtr<vdk::be_u32> kAudio3DMatrix{placed::kAudio3DMatrix.first};
inline constexpr vdk::GuestPtr<vdk::audio::X3DHandleRecord> kAudio3DHandle{
    placed::kAudio3DHandle.first};
inline constexpr vdk::GuestPtr<vdk::audio::X3DListenerRecord> kAudio3DListener{
    placed::kAudio3DListener.first};
inline constexpr vdk::GuestPtr<vdk::audio::X3DCurveRecord> kFlatDistanceCurve{
    placed::kFlatDistanceCurve.first};
inline constexpr vdk::GuestPtr<vdk::audio::X3DCurvePointRecord> kFlatDistanceCurvePoints{
    placed::kFlatDistanceCurvePoints.first};
inline constexpr uint32_t kFlatDistanceCurvePointCount = 2;
// The critical section the playback objects take (the buffer back end's voice lock).
inline constexpr uint32_t kAudioEngineLock = kSoundBackEndVoiceLock;
static_assert(placed::kAudio3DListener.size >= sizeof(vdk::audio::X3DListenerRecord));
static_assert(placed::kAudio3DHandle.size >= sizeof(vdk::audio::X3DHandleRecord));

// Float constants of the 3D state: zero and one of the orientation vectors and the curve, and
// the up component of the top vectors. The listener faces +y; with its top at -z its right
// (top x front) is +x, so the emitter's pan 0 (at -x) is heard on the left, where the speaker
// level laws put it.
inline constexpr auto kAudio3DZero = image::kZero;
inline constexpr auto kAudio3DOne = image::kOne;
inline constexpr auto kAudio3DUp = image::kMinusOne;
// The speed of sound the 3D handle is initialised with: the listener manager's (a float of the
// game data that the manager's setter may change). Declared here until the listener manager's
// records come; it is then this header's alias of theirs.
inline constexpr vdk::GuestPtr<vdk::be_f32> kSoundSpeedOfSound{0x828377B4};

// The engine's methods the start-up and shutdown call (the source voices' are with the voice
// operations).
inline constexpr vdk::guest::Method<2, uint32_t(uint32_t engine)> kEngineRelease;
inline constexpr vdk::guest::Method<4, int32_t(uint32_t engine, uint32_t index, uint32_t details)>
    kEngineGetDeviceDetails;
inline constexpr vdk::guest::Method<10, int32_t(uint32_t engine, uint32_t voice_out,
                                                uint32_t channels, uint32_t rate, uint32_t flags,
                                                uint32_t device, uint32_t effects)>
    kEngineCreateMasteringVoice;

}  // namespace tavo::sound::backend
