// The XAudio2 engine of the sound back end: the start-up configuration, the engine with its
// mastering voice at the device's defaults, the 3D state every positioned sound shares, and the
// order in which they are made and released. Start-up and shutdown run on the framework's thread;
// shutdown stops the mixer thread first, so no playback is touched once the engine is gone.
#include <vdk/guest/guest.h>
#include <vdkruntime/audio/xaudio2.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "sound/backend/audio_engine_api.h"
#include "sound/backend/image_words_records.h"
#include "sound/backend/mixer_thread_api.h"
#include "sound/backend/mixer_thread_records.h"
#include "sound/backend/voice_operations_records.h"
#include "sound/backend/wave_formats_records.h"
#include "sound/framework/memory/sound_memory_api.h"

namespace tavo::sound::backend {

namespace {

using vdk::GuestPtr;
namespace xrecord = vdk::audio::xaudio2::record;

GuestPtr<SoundBackendConfig> SoundOutputDescInit(GuestPtr<SoundBackendConfig> config) {
  vdk::guest::Enter(kSoundOutputDescInit);
  config->format.kind_tag = *kPcmCodecWord;
  config->format.channel_count = kBackendChannels;
  config->format.sample_rate = kBackendSampleRate;
  config->format.bits_per_sample = kBackendBitsPerSample;
  config->format.block_align = kBackendBlockAlignStored;
  config->thread_parameter = kBackendThreadParameter;
  config->settings = 0;
  return config;
}
VDK_GUEST_FUNCTION(kSoundOutputDescInit, SoundOutputDescInit);

void SoundOutputDescDestruct(GuestPtr<SoundBackendConfig> config) {
  vdk::guest::Enter(kSoundOutputDescDestruct);
  (void)config;
}
VDK_GUEST_FUNCTION(kSoundOutputDescDestruct, SoundOutputDescDestruct);

// The engine is started with the PCM format the configuration describes; the stored block align
// is not used (it is computed from the bits and the channels).
// A start while an earlier one still runs shuts that one down first: its mixer thread is stopped
// and waited for before its engine goes, so no voice is updated on a released engine, and the
// thread, its event and the locks are not made again while that thread may hold them.
bool SoundOutputOpen(GuestPtr<SoundBackendConfig> config) {
  vdk::guest::Enter(kSoundOutputOpen);
  if (*kAudioEngine != 0 || *kMasteringVoice != 0 || *kMixerDoneEvent != 0) {
    SoundBackendShutdown();
  }
  vdk::guest::StackLocal<WaveFormatRecord> format;
  const uint16_t channels = static_cast<uint16_t>(config->format.channel_count);
  const uint32_t rate = config->format.sample_rate;
  const uint16_t bits = config->format.bits_per_sample;
  const uint16_t block_align = static_cast<uint16_t>((bits / 8) * channels);
  format->format_tag = vdk::audio::xaudio2::kFormatPcm;
  format->channels = channels;
  format->samples_per_second = rate;
  format->avg_bytes_per_second = uint32_t{block_align} * rate;
  format->block_align = block_align;
  format->bits_per_sample = bits;
  format->extra_size = 0;
  const bool created = kCreateAudioEngine(format.address());
  kMixerThreadStart(config->thread_parameter);
  return created;
}
VDK_GUEST_FUNCTION(kSoundOutputOpen, SoundOutputOpen);

bool CreateAudioEngine(uint32_t format) {
  vdk::guest::Enter(kCreateAudioEngine);
  vdk::kernel::InitializeCriticalSection(kAudioEngineLock);
  // A second start without a shutdown releases what the first one made.
  if (*kAudioEngine != 0 || *kMasteringVoice != 0) ReleaseAudioEngine();
  if (kXAudio2Create(kAudioEngine.address(), 0, kAudioEngineProcessor) < 0) return false;
  const uint32_t engine = *kAudioEngine;
  if (kEngineCreateMasteringVoice(engine, kMasteringVoice.address(), 0, 0, 0, 0, 0) < 0) {
    return false;
  }
  *kOutputSampleRate = GuestPtr<WaveFormatRecord>(format)->samples_per_second;
  InitAudio3D(engine, *kMasteringVoice);
  return true;
}
VDK_GUEST_FUNCTION(kCreateAudioEngine, CreateAudioEngine);

}  // namespace

void SoundBackendShutdown() {
  vdk::guest::Enter<"SoundBackendShutdown">();
  MixerThreadStop();
  ReleaseAudioEngine();
}

void SoundBackendNoOp() {
  vdk::guest::Enter<"SoundBackendNoOp">();
}

void InitAudio3D(uint32_t engine, uint32_t mastering_voice) {
  vdk::guest::Enter<"InitAudio3D">();
  *kMasteringVoiceFor3D = mastering_voice;
  vdk::guest::StackLocal<vdk::be_u8[xrecord::kDetailsSize]> details;
  kEngineGetDeviceDetails(engine, 0, details.address());
  const uint32_t channels = vdk::guest::At<vdk::be_u16>(
      details.address() + xrecord::kDetailsFormat + xrecord::kFormatChannels);
  const uint32_t channel_mask =
      vdk::guest::At<vdk::be_u32>(details.address() + xrecord::kDetailsChannelMask);
  *kOutputChannelCount = channels;
  // Room for a source of up to two channels (the channel count is 16 bits: no overflow).
  const uint32_t size = channels * 2 * sizeof(float);
  const uint32_t matrix = vdk::crt::OperatorNewArray(size);
  *kAudio3DMatrix = matrix;
  const int32_t initialised =
      vdk::audio::X3DAudioInitialize(channel_mask, *kSoundSpeedOfSound, kAudio3DHandle);
  if (initialised < 0) {
    VDK_LOG_WARN(framework::SoundLog(),
                 "3D audio refused speaker mask {:08X} and speed of sound {}: no 3D positioning",
                 channel_mask, float{*kSoundSpeedOfSound});
  }
  const GuestPtr<vdk::audio::X3DListenerRecord> listener = kAudio3DListener;
  vdk::crt::Memset(listener.address(), 0, sizeof(vdk::audio::X3DListenerRecord));
  listener->orient_front.x = *kAudio3DZero;
  listener->orient_front.y = *kAudio3DOne;
  listener->orient_front.z = *kAudio3DZero;
  listener->orient_top.x = *kAudio3DZero;
  listener->orient_top.y = *kAudio3DZero;
  listener->orient_top.z = *kAudio3DUp;
  kFlatDistanceCurve->points = kFlatDistanceCurvePoints;
  kFlatDistanceCurve->point_count = kFlatDistanceCurvePointCount;
  kFlatDistanceCurvePoints[0].distance = *kAudio3DZero;
  kFlatDistanceCurvePoints[0].level = *kAudio3DOne;
  kFlatDistanceCurvePoints[1].distance = *kAudio3DOne;
  kFlatDistanceCurvePoints[1].level = *kAudio3DOne;
}

void ReleaseAudioEngine() {
  vdk::guest::Enter<"ReleaseAudioEngine">();
  FreeAudio3DMatrix();
  const uint32_t voice = *kMasteringVoice;
  if (voice != 0) {
    kVoiceDestroyVoice(voice);
    *kMasteringVoice = 0;
  }
  const uint32_t engine = *kAudioEngine;
  if (engine != 0) {
    kEngineRelease(engine);
    *kAudioEngine = 0;
  }
}

void FreeAudio3DMatrix() {
  vdk::guest::Enter<"FreeAudio3DMatrix">();
  const uint32_t matrix = *kAudio3DMatrix;
  if (matrix != 0) vdk::crt::OperatorDeleteArray(matrix);
  *kAudio3DMatrix = 0;
}

}  // namespace tavo::sound::backend
