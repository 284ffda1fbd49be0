// The audio library's voice methods and the records the source-voice operations hand it.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::backend {

// A source buffer as submitted: the whole buffer plays, a loop covers all of it.
struct SourceBufferRecord {
  vdk::be_u32 flags;  // kBufferEndOfStream or 0
  vdk::be_u32 audio_bytes;
  vdk::be_u32 audio_data;
  vdk::be_u32 play_begin;
  vdk::be_u32 play_length;
  vdk::be_u32 loop_begin;
  vdk::be_u32 loop_length;
  vdk::be_u32 loop_count;  // kLoopInfinite or 0
  vdk::be_u32 context;     // an event signalled when the buffer has played, or 0
};
VDK_RECORD_SIZE(SourceBufferRecord, 36);
VDK_RECORD_OFFSET(SourceBufferRecord, loop_count, 28);
VDK_RECORD_OFFSET(SourceBufferRecord, context, 32);

inline constexpr uint32_t kBufferEndOfStream = 0x40;
inline constexpr uint32_t kLoopInfinite = 255;

// What a source voice's state query fills in (cleared by the caller first).
struct SourceVoiceStateRecord {
  vdk::be_u32 current_context;
  vdk::be_u32 buffers_queued;
  vdk::be_u64 samples_played;
};
VDK_RECORD_SIZE(SourceVoiceStateRecord, 16);
VDK_RECORD_OFFSET(SourceVoiceStateRecord, samples_played, 8);

// Methods of the audio library's voices (every voice) and source voices, by slot. A float
// travels in f1 and leaves its integer slot empty, so the operation set after it is the third
// integer argument.
inline constexpr vdk::guest::Method<12, int32_t(uint32_t voice, float volume, uint32_t op_set)>
    kVoiceSetVolume;
inline constexpr vdk::guest::Method<
    16, int32_t(uint32_t voice, uint32_t destination, uint32_t source_channels,
                uint32_t destination_channels, uint32_t levels, uint32_t op_set)>
    kVoiceSetOutputMatrix;
inline constexpr vdk::guest::Method<18, void(uint32_t voice)> kVoiceDestroyVoice;
inline constexpr vdk::guest::Method<19, int32_t(uint32_t voice, uint32_t flags, uint32_t op_set)>
    kSourceVoiceStart;
inline constexpr vdk::guest::Method<20, int32_t(uint32_t voice, uint32_t flags, uint32_t op_set)>
    kSourceVoiceStop;
inline constexpr vdk::guest::Method<21, int32_t(uint32_t voice, uint32_t buffer, uint32_t wma)>
    kSourceVoiceSubmitSourceBuffer;
inline constexpr vdk::guest::Method<25, void(uint32_t voice, uint32_t state, uint32_t flags)>
    kSourceVoiceGetState;
inline constexpr vdk::guest::Method<26, int32_t(uint32_t voice, float ratio, uint32_t op_set)>
    kSourceVoiceSetFrequencyRatio;

// The engine's source-voice creation: (engine, voice out-word, format, flags, maximum frequency
// ratio, callback object, send list, effect chain).
inline constexpr vdk::guest::Method<8, int32_t(uint32_t engine, uint32_t voice_out, uint32_t format,
                                               uint32_t flags, float max_ratio, uint32_t callback,
                                               uint32_t sends, uint32_t effects)>
    kEngineCreateSourceVoice;

// Decibels to amplitude: pow(kDbPowerBase, level x kDbPowerScale).
inline constexpr double kDbPowerBase = 10.0;
inline constexpr float kDbPowerScale = 0.05f;

}  // namespace tavo::sound::backend
