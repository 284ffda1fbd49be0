// The sound voice: the engine's owner of one source voice of the audio library, with the 3D
// emitter that places it.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/audio/x3daudio.h>

namespace tavo::sound::backend {

// The node a wave keeps its reusable voices in (links 0 when unlinked).
struct SoundVoiceBase {
  vdk::be_u32 table;
  vdk::be_u32 next;
  vdk::be_u32 previous;
};
VDK_RECORD_SIZE(SoundVoiceBase, 12);

struct SoundVoice {
  SoundVoiceBase base;
  vdk::be_u32 source_voice;  // 0 when creation failed or after destruction
  vdk::audio::X3DEmitterRecord emitter;
  vdk::be_u32 channel_count;  // of the format the voice was created for
  vdk::be_u8 paused;          // 1 while paused through SoundVoiceSetPaused
  vdk::Pad<3> unused_121;
};
VDK_RECORD_SIZE(SoundVoice, 124);
VDK_RECORD_OFFSET(SoundVoice, source_voice, 12);
VDK_RECORD_OFFSET(SoundVoice, emitter, 16);
VDK_RECORD_OFFSET(SoundVoice, channel_count, 116);
VDK_RECORD_OFFSET(SoundVoice, paused, 120);

// The voice classes' three methods: 0 deleting destructor (bit 0 of the flags frees the block),
// 1 whether buffers are still queued, 2 the paused byte.
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t voice, uint32_t flags)>
    kSoundVoiceDeleteMethod;
inline constexpr vdk::guest::Method<1, bool(uint32_t voice)> kSoundVoiceIsPlayingMethod;
inline constexpr vdk::guest::Method<2, uint8_t(uint32_t voice)> kSoundVoiceIsPausedMethod;

}  // namespace tavo::sound::backend
