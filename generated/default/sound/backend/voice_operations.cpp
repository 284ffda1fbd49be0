// One-call operations on a bare source voice of the audio library: destroy, submit, play, stop,
// pause, volume, frequency ratio, queued buffers and samples played; decibels to amplitude. A
// voice of 0 makes no call (false, or 0 samples).
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/math.h>

#include "sound/backend/audio_engine_records.h"
#include "sound/backend/voice_operations_api.h"

namespace tavo::sound::backend {
namespace {

// Operation set 0 makes a call take effect at once instead of waiting for a later commit of a
// batch.
constexpr uint32_t kCommitNow = 0;

// The play and loop ranges are not written here: they stay zero from the cleared stack record,
// which selects the whole buffer. A new range field must be set before the call.
bool Submit(uint32_t voice, uint32_t data, uint32_t bytes, uint32_t context, uint32_t flags,
            uint32_t loop_count) {
  vdk::guest::StackLocal<SourceBufferRecord> buffer;
  buffer->flags = flags;
  buffer->audio_bytes = bytes;
  buffer->audio_data = data;
  buffer->loop_count = loop_count;
  buffer->context = context;
  // The record lives only for this call, but the samples are passed by address, so the caller must
  // keep them in place until the buffer has played.
  return kSourceVoiceSubmitSourceBuffer(voice, buffer.address(), 0) >= 0;
}

// The voice's state, read into a cleared record.
struct VoiceState {
  uint32_t buffers_queued;
  uint64_t samples_played;
};
VoiceState ReadState(uint32_t voice) {
  vdk::guest::StackLocal<SourceVoiceStateRecord> state;
  kSourceVoiceGetState(voice, state.address(), 0);
  return {state->buffers_queued, state->samples_played};
}

}  // namespace

void VoiceDestroy(uint32_t voice) {
  vdk::guest::Enter<"VoiceDestroy">();
  if (voice != 0) kVoiceDestroyVoice(voice);
}

bool VoiceSubmitBuffer(uint32_t voice, uint32_t data, uint32_t bytes, bool loop, uint32_t context) {
  vdk::guest::Enter<"VoiceSubmitBuffer">();
  if (voice == 0) return false;
  // With loop set and a context of 0, flags become 0x40 and the loop count 255; with a nonzero
  // context the stream stays open for further buffers.
  return Submit(voice, data, bytes, context, context == 0 ? kBufferEndOfStream : 0,
                loop ? kLoopInfinite : 0);
}

bool VoiceSubmitStreamBuffer(uint32_t voice, uint32_t data, uint32_t bytes, uint32_t context,
                             bool end_of_stream) {
  vdk::guest::Enter<"VoiceSubmitStreamBuffer">();
  if (voice == 0) return false;
  return Submit(voice, data, bytes, context, end_of_stream ? kBufferEndOfStream : 0, 0);
}

bool VoicePlay(uint32_t voice) {
  vdk::guest::Enter<"VoicePlay">();
  if (voice == 0) return false;
  // Stop keeps the queued buffers and the position, so the Start below resumes instead of
  // rewinding. When Stop fails, Start is not tried.
  if (kSourceVoiceStop(voice, 0, kCommitNow) < 0) return false;
  return kSourceVoiceStart(voice, 0, kCommitNow) >= 0;
}

bool VoiceStop(uint32_t voice) {
  vdk::guest::Enter<"VoiceStop">();
  if (voice == 0) return false;
  return kSourceVoiceStop(voice, 0, kCommitNow) >= 0;
}

bool VoiceSetPaused(uint32_t voice, bool paused) {
  vdk::guest::Enter<"VoiceSetPaused">();
  if (voice == 0) return false;
  if (paused) return kSourceVoiceStop(voice, 0, kCommitNow) >= 0;
  return VoicePlay(voice);
}

bool VoiceSetVolumeDb(uint32_t voice, float level) {
  vdk::guest::Enter<"VoiceSetVolumeDb">();
  if (voice == 0) return false;
  return kVoiceSetVolume(voice, VolumeDbToAmplitude(level), kCommitNow) >= 0;
}

uint32_t VoiceGetSamplesPlayed(uint32_t voice) {
  vdk::guest::Enter<"VoiceGetSamplesPlayed">();
  if (voice == 0) return 0;
  // The 64-bit count wraps here: 0x100000005 samples come back as 5, so callers should compare by
  // unsigned difference.
  return static_cast<uint32_t>(ReadState(voice).samples_played);
}

bool VoiceSetFrequencyRatio(uint32_t voice, float ratio) {
  vdk::guest::Enter<"VoiceSetFrequencyRatio">();
  // Tested before the voice, so the keep value answers true even for voice 0.
  if (ratio == *kAudio3DZero) return true;  // the keep value: the voice's ratio stays
  if (voice == 0) return false;
  return kSourceVoiceSetFrequencyRatio(voice, ratio, kCommitNow) >= 0;
}

bool VoiceHasQueuedBuffers(uint32_t voice) {
  vdk::guest::Enter<"VoiceHasQueuedBuffers">();
  if (voice == 0) return false;
  // The count includes the buffer now playing, so this turns false only once the last one has
  // finished.
  return ReadState(voice).buffers_queued != 0;
}

float SoundPow(float x, float y) {
  vdk::guest::Enter<"SoundPow">();
  return static_cast<float>(vdk::crt::Pow(x, y));
}

float VolumeDbToAmplitude(float level) {
  vdk::guest::Enter<"VolumeDbToAmplitude">();
  // The product is rounded to single before pow widens it. A level of -20 gives exponent -1 and
  // amplitude 0.1; 0 gives 1.
  const float exponent = level * kDbPowerScale;
  return static_cast<float>(vdk::crt::Pow(kDbPowerBase, exponent));
}

}  // namespace tavo::sound::backend
