// Wave playback through a voice: the source voice's start, update and release slots, run by the
// mixer thread, and the sample position. Start takes a reusable voice of the wave buffer or makes
// a SoundVoice and submits the whole buffer; each update mirrors the playback's pause state,
// notification, 3D parameters (mono waves), level and ratio onto it.
#include <atomic>

#include <vdk/guest/guest.h>
#include <vdkruntime/log_once.h>
#include <vdkruntime/logging.h>

#include "sound/backend/mixer_voices_api.h"
#include "sound/backend/sound_voice_api.h"
#include "sound/backend/wave_buffer_api.h"
#include "sound/backend/wave_formats_records.h"
#include "sound/backend/wave_playback_api.h"
#include "sound/framework/memory/sound_memory_api.h"

namespace tavo::sound::backend {

using vdk::GuestPtr;

namespace {

// The level sent while the paused byte is set: the floor of the voice's level.
inline constexpr auto kMutedVolumeDb = image::kImageFloatA43C;

GuestPtr<SoundSourceVoice> Source(uint32_t address) {
  return GuestPtr<SoundSourceVoice>(address);
}
GuestPtr<SoundWaveBuffer> BufferOf(GuestPtr<SoundSourceVoice> voice) {
  return GuestPtr<SoundWaveBuffer>(voice->mixer.buffer);
}

// The channel count of the buffer's wave format (0 without a format).
uint32_t ChannelCount(GuestPtr<SoundWaveBuffer> buffer) {
  const uint32_t format = SoundWaveGetFormat(buffer);
  return format != 0 ? uint32_t{vdk::guest::At<WaveFormatRecord>(format).channels} : 0;
}

// A new SoundVoice on the buffer's format and start mode with the whole buffer submitted; 0
// when there is no memory, no sample data or no source voice.
uint32_t CreateSubmittedVoice(GuestPtr<SoundWaveBuffer> buffer) {
  const uint32_t voice = SoundVoiceCreate(buffer->format, buffer->start_mode);
  if (voice == 0) return 0;
  const GuestPtr<SoundVoice> sound_voice(voice);
  const uint32_t data = kSoundWaveBufferGetData(buffer.address());
  if (data != 0) {
    const uint32_t size_and_loop = buffer->size_and_loop;
    SoundVoiceSubmit(sound_voice, data, kWaveBufferByteSize.Get(size_and_loop),
                     kWaveBufferLoopBit.Get(size_and_loop), 0);
  } else {
    VDK_LOG_WARN_ONCE(framework::SoundLog(),
                      "wave playback: the wave buffer {:08X} has no sample data; the voice is not "
                      "started",
                      buffer.address());
  }
  if (data == 0 || SoundVoiceGetIfValid(sound_voice) == 0) {
    kSoundVoiceDeleteMethod(voice, 1);
    return 0;
  }
  return voice;
}

}  // namespace

uint32_t WavePlaybackStart(uint32_t address) {
  vdk::guest::Enter<"WavePlaybackStart">();
  const GuestPtr<SoundSourceVoice> voice = Source(address);
  const GuestPtr<SoundWaveBuffer> buffer = BufferOf(voice);
  if (buffer.address() == 0) return 0;
  // A reused voice still holds the buffer: nothing is submitted for it.
  voice->sound_voice = SoundWaveTakeReusableVoice(buffer);
  if (voice->sound_voice == 0) voice->sound_voice = CreateSubmittedVoice(buffer);
  if (voice->sound_voice != 0) {
    if ((kVoiceUpdateSlot(address, 1) & 0xFF) != 0 &&
        SoundVoicePlay(GuestPtr<SoundVoice>(voice->sound_voice))) {
      return 1;
    }
    kVoiceReleaseSlot(address);
  }
  return 0;
}
VDK_GUEST_SLOT(kSourceVoiceSlots, 2, WavePlaybackStart);

uint32_t WavePlaybackUpdate(uint32_t address, uint32_t force) {
  vdk::guest::Enter<"WavePlaybackUpdate">();
  const GuestPtr<SoundSourceVoice> voice = Source(address);
  const uint32_t sound_voice = voice->sound_voice;
  if (sound_voice == 0) {
    VDK_LOG_WARN(framework::SoundLog(), "wave playback: update of {:08X} without a voice", address);
    return 0;
  }
  if (force == 0 && !kSoundVoiceIsPlayingMethod(sound_voice)) return 0;
  const GuestPtr<SoundVoice> wrapper(sound_voice);
  if (VoiceFlagLoad(voice->not_pausable) != 0) {
    // The sound voice follows the paused byte: asked once, set only when they differ.
    const bool paused = VoiceFlagLoad(voice->mixer.paused) != 0;
    if (paused != (kSoundVoiceIsPausedMethod(sound_voice) != 0)) {
      SoundVoiceSetPaused(wrapper, paused);
    }
  }
  if (VoiceFlagLoad(voice->mixer.paused) != 0) return 1;
  WavePlaybackNotify(address);
  if (ChannelCount(BufferOf(voice)) == 1 &&
      !SoundVoiceApply3D(wrapper, voice->aux_a, voice->aux_b)) {
    return 0;
  }
  // The notification may have paused the playback.
  const float volume = VoiceFlagLoad(voice->mixer.paused) != 0 ? float{*kMutedVolumeDb} : voice->mixer.level;
  return SoundVoiceSetVolumeAndRatio(wrapper, volume, voice->mixer.ratio) ? 1 : 0;
}
VDK_GUEST_SLOT(kSourceVoiceSlots, 3, WavePlaybackUpdate);

void WavePlaybackReleaseVoice(uint32_t address) {
  vdk::guest::Enter<"WavePlaybackReleaseVoice">();
  const GuestPtr<SoundSourceVoice> voice = Source(address);
  const uint32_t sound_voice = voice->sound_voice;
  if (sound_voice != 0) {
    SoundVoiceStop(GuestPtr<SoundVoice>(sound_voice));
    kSoundVoiceDeleteMethod(sound_voice, 1);
  }
  voice->sound_voice = 0;
}
VDK_GUEST_SLOT(kSourceVoiceSlots, 4, WavePlaybackReleaseVoice);

uint32_t WaveLoaderFill(GuestPtr<WaveLoader> loader) {
  vdk::guest::Enter<"WaveLoaderFill">();
  const uint32_t buffer = loader->buffer;
  if (kSoundWaveBufferGetData(buffer) == 0) return 0;
  vdk::guest::StackLocal<SoundWaveFormatInfo> info;
  kSoundWaveBufferGetFormatInfo(info.address(), buffer);
  vdk::guest::StackLocal<WaveLoadRequest> request;
  request->buffer = buffer;
  request->bytes = kWaveBufferByteSize.Get(GuestPtr<SoundWaveBuffer>(buffer)->size_and_loop);
  request->format_info = info.address();
  vdk::guest::StackLocal<vdk::be_u32> result;
  kWaveReaderRead(loader->reader, request.address(), loader->reader_word, result.address());
  return request->bytes != 0 ? 1 : 0;
}

uint32_t WavePlaybackNotify(uint32_t voice) {
  vdk::guest::Enter<"WavePlaybackNotify">();
  return InvokeVoiceCallbackIfSet(Source(voice)->mixer.second_callback);
}

namespace {

// A position asked of a voice that has none is reported once, not on every call.
uint32_t WavePlaybackGetSamplesPlayed(uint32_t address) {
  vdk::guest::Enter(kWavePlaybackGetSamplesPlayed);
  const uint32_t sound_voice = Source(address)->sound_voice;
  if (sound_voice == 0) {
    VDK_LOG_WARN_ONCE(framework::SoundLog(),
                      "wave playback: samples played asked of {:08X}, which has no voice",
                      address);
    return 0;
  }
  return SoundVoiceGetSamplesPlayed(GuestPtr<SoundVoice>(sound_voice));
}
VDK_GUEST_FUNCTION(kWavePlaybackGetSamplesPlayed, WavePlaybackGetSamplesPlayed);

}  // namespace

}  // namespace tavo::sound::backend
