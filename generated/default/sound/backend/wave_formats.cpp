// Wave formats and source-voice creation: presets and allocated formats from the engine's format
// description, their release, source voices created on the engine with one of the two callback
// objects, and the callback objects' methods.
#include <cstring>
#include <mutex>
#include <set>
#include <tuple>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/own_entries.h>

#include "engine/objects/objects_sound_api.h"
#include "sound/backend/audio_engine_records.h"
#include "sound/backend/image_words_records.h"
#include "sound/backend/voice_operations_records.h"
#include "sound/backend/wave_formats_api.h"
#include "sound/framework/memory/sound_memory_api.h"

namespace tavo::sound::backend {
namespace {

using framework::kSoundAlloc;
using framework::kSoundFree;
using vdk::guest::At;
using vdk::guest::Entry;

// Address(i) is the guest address of callback slot i. The seven entries below take 0 to 6 in slot
// order, and InstallAudioVoiceCallback writes the same addresses into the method table, so
// renumbering an entry would send the audio library to the wrong method.
constexpr vdk::own::Block kMethods = vdk::own::kSoundBackendMethods;

constexpr Entry<kMethods.Address(0), void(uint32_t, uint32_t)> kPassStartEntry;
constexpr Entry<kMethods.Address(1), void(uint32_t)> kPassEndEntry;
constexpr Entry<kMethods.Address(2), void(uint32_t)> kStreamEndEntry;
constexpr Entry<kMethods.Address(3), void(uint32_t, uint32_t)> kBufferStartEntry;
constexpr Entry<kMethods.Address(4), void(uint32_t, uint32_t)> kBufferEndEntry;
constexpr Entry<kMethods.Address(5), void(uint32_t, uint32_t)> kLoopEndEntry;
constexpr Entry<kMethods.Address(6), void(uint32_t, uint32_t, int32_t)> kVoiceErrorEntry;

// The preset entry for a channel count and rate, or -1.
int PresetIndex(uint32_t channels, uint32_t rate) {
  int channel_index = -1, rate_index = -1;
  for (int i = 0; i < 4; ++i) {
    if (kPresetChannelCounts[i] == channels) channel_index = i;
    if (kPresetSampleRates[i] == rate) rate_index = i;
  }
  // Both values must be in their lists. Three channels at 48000 Hz finds a rate but no channel
  // index, so the caller has to build a record of its own.
  if (channel_index < 0 || rate_index < 0) return -1;
  // The 4 is the number of rates per channel count: 2 channels at 44100 Hz gives 4 x 1 + 2 = 6,
  // and the last entry, 6 channels at 48000 Hz, is 15.
  return 4 * channel_index + rate_index;
}

// A zeroed block of the size, or 0 (logged once) when the sound channel has no memory.
uint32_t AllocateFormat(uint32_t size) {
  const uint32_t block = kSoundAlloc(size);
  if (block == 0) {
    framework::ReportSoundAllocFailure("wave format", size);
    return 0;
  }
  // Callers rely on the zeroes for the fields they never write: the extra size of a PCM record and
  // the play and loop fields of an XMA2 record.
  framework::SoundMemSet(block, 0, size);
  return block;
}

// Fills only what PCM and XMA2 derive in the same way. The average byte rate and the extra size
// stay as they are, because each caller treats them differently.
void FillCommon(WaveFormatRecord& format, uint16_t tag, const SoundFormatDesc& desc) {
  format.format_tag = tag;
  format.channels = static_cast<uint16_t>(desc.channel_count);
  format.samples_per_second = desc.sample_rate;
  format.block_align = desc.block_align;
  format.bits_per_sample = desc.bits_per_sample;
}

using FormatKey = std::tuple<uint16_t, uint16_t, uint32_t, uint16_t, uint16_t>;

// Formats told apart for a log line each (at most kMaxFormatsRemembered; later ones are logged
// once together).
class OncePerFormat {
 public:
  // The lock spans both the lookup and the insertion, so two threads bringing the same new key
  // cannot both get true.
  bool First(const FormatKey& key) {
    constexpr size_t kMaxFormatsRemembered = 256;
    std::lock_guard lock(mutex_);
    if (seen_.count(key) != 0) return false;
    // Once 256 keys are held the set stops growing. The next new key gets true a single time
    // through the flag, and later new keys get false; keys already held were answered above.
    if (seen_.size() >= kMaxFormatsRemembered) {
      if (overflow_logged_) return false;
      overflow_logged_ = true;
      return true;
    }
    seen_.insert(key);
    return true;
  }

 private:
  std::mutex mutex_;
  std::set<FormatKey> seen_;
  bool overflow_logged_ = false;
};

// Whether this refused format is seen for the first time.
bool FirstRefusalOf(uint32_t format) {
  static OncePerFormat refusals;
  FormatKey key{};
  // A format of 0 must not be read as a record. It keeps the default key, so a missing format is
  // also reported only once.
  if (format != 0) {
    const WaveFormatRecord& record = At<WaveFormatRecord>(format);
    key = {record.format_tag, record.channels, record.samples_per_second, record.block_align,
           record.bits_per_sample};
  }
  return refusals.First(key);
}

// A PCM description takes its preset by channel count and rate alone; one whose samples are not
// 16-bit frames (other bits, or a block align other than 2 x channels) is played as the preset
// says all the same. Said once per such description.
void ReportPresetForOtherSamples(const SoundFormatDesc& desc) {
  static OncePerFormat mismatches;
  const uint32_t channels = desc.channel_count;
  const uint16_t block_align = desc.block_align;
  const uint8_t bits = desc.bits_per_sample;
  // Matching descriptions leave before touching the set, so they use up none of its places. 16-bit
  // stereo with block align 4 returns here; 8-bit stereo with block align 2 goes on to be logged.
  if (bits == 16 && block_align == 2 * channels) return;
  if (!mismatches.First({kWaveFormatTagPcm, static_cast<uint16_t>(channels), desc.sample_rate,
                         block_align, bits}))
    return;
  VDK_LOG_WARN(framework::SoundLog(),
               "PCM description of {} bits, block align {} ({} channels, {} Hz) takes the "
               "preset format: its samples are read as the preset's",
               bits, block_align, channels, static_cast<uint32_t>(desc.sample_rate));
}

void ReportRefusedFormat(uint32_t format, int32_t result) {
  if (!FirstRefusalOf(format)) return;
  if (format == 0) {
    VDK_LOG_WARN(framework::SoundLog(), "source voice refused ({:08X}): no format",
                 static_cast<uint32_t>(result));
    return;
  }
  const WaveFormatRecord& record = At<WaveFormatRecord>(format);
  VDK_LOG_WARN(
      framework::SoundLog(),
      "source voice refused ({:08X}): format tag {:#x}, {} channels, {} Hz, {} bits, "
      "block align {}; its waves end at their start",
      static_cast<uint32_t>(result), static_cast<uint16_t>(record.format_tag),
      static_cast<uint16_t>(record.channels), static_cast<uint32_t>(record.samples_per_second),
      static_cast<uint16_t>(record.bits_per_sample), static_cast<uint16_t>(record.block_align));
}

}  // namespace

void StoreIfDifferent(vdk::be_u32& word, uint32_t value) {
  if (word != value) word = value;
}

// A pure range test: an address in the middle of a preset record counts as well, not just the
// start of one.
bool IsPresetWaveFormat(uint32_t format) {
  return format >= kPresetWaveFormatsFirst && format <= kPresetWaveFormatsLast;
}

// PCM tries the presets first and gets a record of its own only when none fits; XMA2 always gets a
// new one. The caller cannot tell shared from owned by the result, so it should hand either kind
// to SoundFormatRelease, and must not write to it, since a preset is shared.
uint32_t SoundFormatLookup(uint32_t /*owner*/, vdk::GuestPtr<SoundFormatDesc> desc) {
  vdk::guest::Enter(kSoundFormatLookup);
  const uint32_t tag = desc->kind_tag;
  const bool pcm = tag == *kPcmCodecWord;
  if (pcm) {
    const int index = PresetIndex(desc->channel_count, desc->sample_rate);
    if (index >= 0) {
      ReportPresetForOtherSamples(*desc);
      return kPresetWaveFormatsFirst + kPresetWaveFormatStride * index;
    }
  }
  if (tag == *kXma2CodecWord) {
    const uint32_t block = AllocateFormat(sizeof(Xma2WaveFormatRecord));
    if (block == 0) return 0;
    Xma2WaveFormatRecord& format = At<Xma2WaveFormatRecord>(block);
    FillCommon(format.format, kWaveFormatTagXma2, *desc);
    format.format.avg_bytes_per_second = desc->avg_bytes_per_second;
    format.format.extra_size = desc->extra_size;
    format.stream_count = desc->stream_count;
    format.channel_mask = desc->channel_mask;
    format.samples_encoded = desc->samples_encoded;
    format.bytes_per_block = desc->bytes_per_block;
    format.encoder_version = desc->encoder_version;
    format.block_count = desc->block_count;
    return block;
  }
  if (pcm) {
    const uint32_t block = AllocateFormat(sizeof(WaveFormatRecord));
    if (block == 0) return 0;
    WaveFormatRecord& format = At<WaveFormatRecord>(block);
    FillCommon(format, kWaveFormatTagPcm, *desc);
    // The product is taken in 32 bits: 11025 Hz with block align 4 gives 44100 bytes per second.
    // The description's own average is not used for PCM.
    format.avg_bytes_per_second =
        static_cast<uint32_t>(desc->sample_rate) * static_cast<uint16_t>(desc->block_align);
    return block;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kSoundFormatLookup, SoundFormatLookup);

void SoundFormatRelease(uint32_t /*owner*/, uint32_t format) {
  vdk::guest::Enter(kSoundFormatRelease);
  // Presets lie in a fixed table and never came from kSoundAlloc, so they must not reach
  // kSoundFree. Both kinds of built record did, so one call frees either.
  if (IsPresetWaveFormat(format)) return;
  kSoundFree(format);
}
VDK_GUEST_FUNCTION(kSoundFormatRelease, SoundFormatRelease);

// Both callback objects share this one table and differ only in their forward_pass_start word. The
// slots are filled before the object's table word is set, so the object is not pointed at a table
// still to be written.
void InstallAudioVoiceCallback(uint32_t callback) {
  BackendGuestData& data = *kBackendGuestData;
  for (uint32_t slot = 0; slot < kAudioVoiceCallbackSlots; ++slot)
    StoreIfDifferent(data.callback_table[slot], kMethods.Address(slot));
  StoreIfDifferent(At<AudioVoiceCallbackObject>(callback).table,
                   kBackendGuestData.address() + offsetof(BackendGuestData, callback_table));
}

// Kind 1 selects object B with flags 0, kind 2 object A with flags 0x10, and other kinds object A
// with flags 0.
uint32_t CreateSoundSourceVoice(uint32_t format, uint32_t kind) {
  vdk::guest::Enter<"CreateSoundSourceVoice">();
  const uint32_t engine = *kAudioEngine;
  if (engine == 0) return 0;
  // The engine writes the new voice's address through a guest address, so the result needs a place
  // in guest memory. It is read only after the call has succeeded.
  vdk::guest::StackLocal<vdk::be_u32> voice;
  const bool forwards = kind == kVoiceKindForwardsPassStart;
  const uint32_t callback = forwards ? kVoiceCallbackB : kVoiceCallbackA;
  const uint32_t flags = !forwards && kind == kVoiceKindMusic ? kSourceVoiceFlagMusic : 0;
  InstallAudioVoiceCallback(callback);
  // Object A gets 0 here each time and object B 1, so creating another voice leaves the word as
  // playing voices already see it. It is set before the engine receives the object.
  StoreIfDifferent(At<AudioVoiceCallbackObject>(callback).forward_pass_start, forwards ? 1 : 0);
  const int32_t result = kEngineCreateSourceVoice(engine, voice.address(), format, flags,
                                                  kMaxFrequencyRatio, callback, 0, 0);
  // Negative results are failures; zero and positive ones count as success.
  if (result < 0) {
    ReportRefusedFormat(format, result);
    return 0;
  }
  return *voice;
}

// ---- The callback object's methods

void AudioVoiceCallbackPassStart(uint32_t callback, uint32_t bytes_required) {
  vdk::guest::Enter(kPassStartEntry);
  // One method serves both objects, so the word in the object passed in decides whether the game's
  // hook runs.
  if (At<AudioVoiceCallbackObject>(callback).forward_pass_start == 1)
    engine::objects::GameAudioPassHook(callback, bytes_required);
}
VDK_GUEST_FUNCTION(kPassStartEntry, AudioVoiceCallbackPassStart);

// Does nothing for the pass end, but the method must exist: the table has an address in each of
// its seven slots for the library to call. The stream end, buffer start, loop end and voice error
// methods are empty for the same reason.
void AudioVoiceCallbackPassEnd(uint32_t /*callback*/) {
  vdk::guest::Enter(kPassEndEntry);
}
VDK_GUEST_FUNCTION(kPassEndEntry, AudioVoiceCallbackPassEnd);

void AudioVoiceCallbackStreamEnd(uint32_t /*callback*/) {
  vdk::guest::Enter(kStreamEndEntry);
}
VDK_GUEST_FUNCTION(kStreamEndEntry, AudioVoiceCallbackStreamEnd);

void AudioVoiceCallbackBufferStart(uint32_t /*callback*/, uint32_t /*context*/) {
  vdk::guest::Enter(kBufferStartEntry);
}
VDK_GUEST_FUNCTION(kBufferStartEntry, AudioVoiceCallbackBufferStart);

void AudioVoiceCallbackBufferEnd(uint32_t /*callback*/, uint32_t context) {
  vdk::guest::Enter(kBufferEndEntry);
  // The context is used directly as an event handle, so a buffer's context must be either an event
  // or 0; with 0 nobody is signalled.
  if (context != 0) vdk::kernel::SetEvent(context);
}
VDK_GUEST_FUNCTION(kBufferEndEntry, AudioVoiceCallbackBufferEnd);

void AudioVoiceCallbackLoopEnd(uint32_t /*callback*/, uint32_t /*context*/) {
  vdk::guest::Enter(kLoopEndEntry);
}
VDK_GUEST_FUNCTION(kLoopEndEntry, AudioVoiceCallbackLoopEnd);

void AudioVoiceCallbackVoiceError(uint32_t /*callback*/, uint32_t /*context*/, int32_t /*error*/) {
  vdk::guest::Enter(kVoiceErrorEntry);
}
VDK_GUEST_FUNCTION(kVoiceErrorEntry, AudioVoiceCallbackVoiceError);

}  // namespace tavo::sound::backend
