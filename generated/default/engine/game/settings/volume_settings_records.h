// The audio settings block (36 bytes at 0x82BF73E0): word 0, three words only saved and restored
// with the block, and the five volumes.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::game {

struct AudioSettingsBlock {
  vdk::be_u32 word0;
  vdk::be_u32 saved_words[3];
  vdk::be_s32 sound_and_movie_volume;
  vdk::be_s32 volume_a;
  vdk::be_s32 volume_b;
  vdk::be_s32 volume_c;
  vdk::be_s32 volume_d;
};
VDK_RECORD_SIZE(AudioSettingsBlock, 36);
VDK_RECORD_OFFSET(AudioSettingsBlock, sound_and_movie_volume, 16);
VDK_RECORD_OFFSET(AudioSettingsBlock, volume_d, 32);
inline constexpr vdk::GuestPtr<AudioSettingsBlock> kAudioSettings{0x82BF73E0};
// Word 0 of the block, stored unchanged.
inline constexpr auto kAudioSettingsWord0 = kAudioSettings.As<vdk::be_u32>();

inline constexpr int32_t kMaxVolume = 127;

// The sound parameter each volume drives is the instance id word of one sound-source set
// (objects' kSoundSetInstanceWords, created by the game's sound set-up): its index there.
inline constexpr uint32_t kSoundAndMovieVolumeSet = 0;
inline constexpr uint32_t kVolumeASet = 1;
inline constexpr uint32_t kVolumeBSet = 2;
inline constexpr uint32_t kVolumeCSet = 4;
inline constexpr uint32_t kVolumeDSet = 3;

}  // namespace tavo::engine::game
