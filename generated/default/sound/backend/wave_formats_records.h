// Wave formats: the sound engine's own format description, the audio library's PCM and XMA2
// format records built from it, and the callback objects every source voice reports to.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::sound::backend {

// A sound's format in the engine's own layout; the fields from +16 on are read for XMA2 only.
struct SoundFormatDesc {
  vdk::be_u32 kind_tag;       // the image's PCM or XMA2 codec word
  vdk::be_u32 channel_count;  // its low 16 bits become the channel count
  vdk::be_u32 sample_rate;    // Hz
  vdk::be_u8 bits_per_sample;
  vdk::Pad<1> unused_13;
  vdk::be_u16 block_align;
  vdk::be_u32 avg_bytes_per_second;
  vdk::be_u16 extra_size;
  vdk::be_u16 stream_count;
  vdk::be_u32 channel_mask;
  vdk::be_u32 samples_encoded;
  vdk::be_u32 bytes_per_block;
  // Carried from the stored format; the built formats' play and loop fields are 0 whatever
  // these hold.
  vdk::be_u32 play_begin;
  vdk::be_u32 play_length;
  vdk::be_u32 loop_begin;
  vdk::be_u32 loop_length;
  vdk::be_u8 loop_count;
  vdk::be_u8 encoder_version;
  vdk::be_u16 block_count;
};
VDK_RECORD_SIZE(SoundFormatDesc, 56);
VDK_RECORD_OFFSET(SoundFormatDesc, block_align, 14);
VDK_RECORD_OFFSET(SoundFormatDesc, avg_bytes_per_second, 16);
VDK_RECORD_OFFSET(SoundFormatDesc, extra_size, 20);
VDK_RECORD_OFFSET(SoundFormatDesc, stream_count, 22);
VDK_RECORD_OFFSET(SoundFormatDesc, channel_mask, 24);
VDK_RECORD_OFFSET(SoundFormatDesc, bytes_per_block, 32);
VDK_RECORD_OFFSET(SoundFormatDesc, play_begin, 36);
VDK_RECORD_OFFSET(SoundFormatDesc, loop_count, 52);
VDK_RECORD_OFFSET(SoundFormatDesc, encoder_version, 53);
VDK_RECORD_OFFSET(SoundFormatDesc, block_count, 54);

// The audio library's 18-byte wave format (the preset table's records have this form).
struct WaveFormatRecord {
  vdk::be_u16 format_tag;
  vdk::be_u16 channels;
  vdk::be_u32 samples_per_second;
  vdk::be_u32 avg_bytes_per_second;
  vdk::be_u16 block_align;
  vdk::be_u16 bits_per_sample;
  vdk::be_u16 extra_size;
};
VDK_RECORD_SIZE(WaveFormatRecord, 18);
VDK_RECORD_OFFSET(WaveFormatRecord, channels, 2);
VDK_RECORD_OFFSET(WaveFormatRecord, block_align, 12);

// The audio library's 52-byte XMA2 wave format.
struct Xma2WaveFormatRecord {
  WaveFormatRecord format;
  vdk::be_u16 stream_count;
  vdk::be_u32 channel_mask;
  vdk::be_u32 samples_encoded;
  vdk::be_u32 bytes_per_block;
  vdk::be_u32 play_begin;
  vdk::be_u32 play_length;
  vdk::be_u32 loop_begin;
  vdk::be_u32 loop_length;
  vdk::be_u8 loop_count;
  vdk::be_u8 encoder_version;
  vdk::be_u16 block_count;
};
VDK_RECORD_SIZE(Xma2WaveFormatRecord, 52);
VDK_RECORD_OFFSET(Xma2WaveFormatRecord, stream_count, 18);
VDK_RECORD_OFFSET(Xma2WaveFormatRecord, channel_mask, 20);
VDK_RECORD_OFFSET(Xma2WaveFormatRecord, play_begin, 32);
VDK_RECORD_OFFSET(Xma2WaveFormatRecord, loop_count, 48);
VDK_RECORD_OFFSET(Xma2WaveFormatRecord, block_count, 50);

inline constexpr uint16_t kWaveFormatTagPcm = 1;
inline constexpr uint16_t kWaveFormatTagXma2 = 0x166;

// The preset table: entry 4 x channel index + rate index.
inline constexpr uint32_t kPresetChannelCounts[4] = {1, 2, 4, 6};
inline constexpr uint32_t kPresetSampleRates[4] = {22050, 32000, 44100, 48000};

// Encoding kinds a source voice is created for: 1 forwards processing-pass starts to the game,
// 2 makes a music voice.
inline constexpr uint32_t kVoiceKindForwardsPassStart = 1;
inline constexpr uint32_t kVoiceKindMusic = 2;
inline constexpr uint32_t kSourceVoiceFlagMusic = 0x10;
// The largest frequency ratio of every source voice (the pan slope has the same value).
inline constexpr float kMaxFrequencyRatio = 2.0f;

// The callback object given to the audio library with every source voice: its method table
// (slots 0 to 6 of the library's voice callback interface) and the word that says whether
// processing-pass starts reach the game.
struct AudioVoiceCallbackObject {
  vdk::be_u32 table;
  vdk::Pad<4> unused_4;
  vdk::be_u32 forward_pass_start;  // 1: slot 0 calls the game's pass hook
  vdk::Pad<4> unused_12;
};
VDK_RECORD_SIZE(AudioVoiceCallbackObject, 16);
VDK_RECORD_OFFSET(AudioVoiceCallbackObject, forward_pass_start, 8);

inline constexpr uint32_t kAudioVoiceCallbackSlots = 7;

// The back end's own data in guest memory: the two callback objects (A passes nothing on, B
// forwards pass starts), their method table, the sound voice classes' method tables and the two
// stereo emitter azimuths. The code that hands one of them to the audio library or stores one in
// an object writes it first.
struct BackendGuestData {
  AudioVoiceCallbackObject callback_a;
  AudioVoiceCallbackObject callback_b;
  vdk::be_u32 callback_table[kAudioVoiceCallbackSlots];
  vdk::Pad<4> unused_3c;
  vdk::be_u32 sound_voice_base_table[3];
  vdk::Pad<4> unused_4c;
  vdk::be_u32 sound_voice_table[3];
  vdk::Pad<4> unused_5c;
  vdk::be_f32 stereo_emitter_azimuths[2];
};
VDK_RECORD_SIZE(BackendGuestData, 0x68);
VDK_RECORD_OFFSET(BackendGuestData, callback_b, 0x10);
VDK_RECORD_OFFSET(BackendGuestData, callback_table, 0x20);
VDK_RECORD_OFFSET(BackendGuestData, sound_voice_base_table, 0x40);
VDK_RECORD_OFFSET(BackendGuestData, sound_voice_table, 0x50);
VDK_RECORD_OFFSET(BackendGuestData, stereo_emitter_azimuths, 0x60);

inline constexpr vdk::GuestPtr<BackendGuestData> kBackendGuestData{
    placed::kSoundBackendGuestData.first};
static_assert(sizeof(BackendGuestData) <= placed::kSoundBackendGuestData.size);
inline constexpr uint32_t kVoiceCallbackA =
    placed::kSoundBackendGuestData.first + offsetof(BackendGuestData, callback_a);
inline constexpr uint32_t kVoiceCallbackB =
    placed::kSoundBackendGuestData.first + offsetof(BackendGuestData, callback_b);

}  // namespace tavo::sound::backend
