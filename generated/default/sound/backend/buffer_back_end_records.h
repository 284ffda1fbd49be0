// The player back end interface and the buffer back end, which plays sample data held in a wave
// buffer through voices it creates and lists.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::sound::backend {

// Method tables of the image: the interface (no data of its own) and the buffer back end.
inline constexpr uint32_t kSoundPlayerBackEndTable = 0x8200C340;
inline constexpr uint32_t kSoundBufferBackEndTable = 0x8200C3B0;

// 20 bytes from kSoundAlloc.
struct SoundBufferBackEnd {
  vdk::be_u32 table;
  vdk::be_u32 id;        // 0xFFFFFFFF until attached
  vdk::be_u32 attached;  // the attached object, 0 until attached
  vdk::be_u32 buffer;    // the SoundWaveBuffer, 0 when its allocation failed
  vdk::be_u32 voices;    // newest voice of the back end's list (voice links +48 next, +52 previous)
};
VDK_RECORD_SIZE(SoundBufferBackEnd, 20);
VDK_RECORD_OFFSET(SoundBufferBackEnd, id, 4);
VDK_RECORD_OFFSET(SoundBufferBackEnd, attached, 8);
VDK_RECORD_OFFSET(SoundBufferBackEnd, buffer, 12);
VDK_RECORD_OFFSET(SoundBufferBackEnd, voices, 16);

inline constexpr uint32_t kSoundBufferBackEndUnattachedId = 0xFFFFFFFF;

// The critical section that guards the voice lists of every back end together.
// also: AudioEngineLock
inline constexpr uint32_t kSoundBackEndVoiceLock = 0x8288B1A4;

}  // namespace tavo::sound::backend
