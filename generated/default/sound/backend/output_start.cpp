// The start of the sound output: the back end's lock, then the back end opened with the engine's
// fixed output format (PCM, 2 channels, 44100 Hz, 16 bits) and the caller's settings word.
#include <vdk/guest/guest.h>

#include "sound/backend/audio_engine_api.h"
#include "sound/backend/image_words_records.h"
#include "sound/backend/output_start_api.h"
#include "sound/backend/stream_buffers_api.h"
#include "sound/playback/output/output_services_api.h"

namespace tavo::sound::backend {

namespace {

uint32_t SoundStartOutput(uint32_t settings) {
  vdk::guest::Enter(kSoundStartOutput);
  playback::kSoundReturnTrueA();
  kSoundBackEndLockCreate();
  vdk::guest::StackLocal<SoundOutputDesc> desc;
  kSoundOutputDescInit(desc.ptr());
  desc->format.kind_tag = *kPcmCodecWord;
  desc->format.channel_count = kBackendChannels;
  desc->format.sample_rate = kBackendSampleRate;
  desc->format.bits_per_sample = kBackendBitsPerSample;
  desc->format.block_align = kOutputDescWord14;
  desc->thread_parameter = kBackendThreadParameter;
  desc->settings = settings != 0 ? uint32_t{vdk::guest::At<vdk::be_u32>(settings)} : 0u;
  const bool opened = kSoundOutputOpen(desc.ptr());
  kSoundOutputDescDestruct(desc.ptr());
  return opened ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSoundStartOutput, SoundStartOutput);

void SoundBackEndLockDestroyForward() {
  vdk::guest::Enter(kSoundBackEndLockDestroyForward);
  kSoundBackEndLockDestroy();
}
VDK_GUEST_FUNCTION(kSoundBackEndLockDestroyForward, SoundBackEndLockDestroyForward);

}  // namespace

}  // namespace tavo::sound::backend
