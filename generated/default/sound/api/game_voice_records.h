// The game-side sound voice, its free lists and update groups, and the gather buffers of the
// voice queries.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "sound/api/emitter_callbacks_records.h"
#include "sound/api/voice_callbacks_records.h"

namespace tavo::sound::api {

// A voice (104 bytes): its list links (next, then the address of the word that points at it),
// its player, the emitter it follows (object id -1: none) and its sound nodes (the callback
// records hanging off `callbacks`).
struct SoundInstanceVoice {
  vdk::be_u32 next;
  vdk::be_u32 link_slot;
  vdk::be_u32 source_object;
  vdk::be_u32 player;
  vdk::be_u32 parameter_a;
  vdk::be_u32 parameter_b;
  vdk::be_u32 instance;
  vdk::be_s32 object_id;
  vdk::be_s32 sub_id;
  vdk::be_s32 speed_mode;
  vdk::be_f32 scale_a;
  vdk::be_f32 offset_a;
  vdk::be_f32 scale_b;
  vdk::be_f32 offset_b;
  vdk::be_s32 update_group;
  EmitterRangeRecord range_record;
  vdk::be_u8 lost;
  vdk::be_u8 muted;
  vdk::Pad<2> unused_74;
  SoundCallbackRecord callbacks;
};
VDK_RECORD_SIZE(SoundInstanceVoice, 104);
VDK_RECORD_OFFSET(SoundInstanceVoice, link_slot, 4);
VDK_RECORD_OFFSET(SoundInstanceVoice, player, 12);
VDK_RECORD_OFFSET(SoundInstanceVoice, instance, 24);
VDK_RECORD_OFFSET(SoundInstanceVoice, object_id, 28);
VDK_RECORD_OFFSET(SoundInstanceVoice, sub_id, 32);
VDK_RECORD_OFFSET(SoundInstanceVoice, speed_mode, 36);
VDK_RECORD_OFFSET(SoundInstanceVoice, scale_a, 40);
VDK_RECORD_OFFSET(SoundInstanceVoice, update_group, 56);
VDK_RECORD_OFFSET(SoundInstanceVoice, range_record, 60);
VDK_RECORD_OFFSET(SoundInstanceVoice, lost, 72);
VDK_RECORD_OFFSET(SoundInstanceVoice, muted, 73);
VDK_RECORD_OFFSET(SoundInstanceVoice, callbacks, 76);

// The number of update groups a voice is polled in (one group per frame).
inline constexpr int32_t kSoundVoiceUpdateGroups = 5;
// Capacity of each gather buffer of the voice queries.
inline constexpr uint32_t kVoiceQueryGatherCapacity = 100;

// The heads of the two free lists of recycled voices (only their next word serves): voices
// without a game object, and voices with one.
inline constexpr vdk::GuestPtr<SoundInstanceVoice> kSoundVoiceFreeListNoObject{0x82887108};
inline constexpr vdk::GuestPtr<SoundInstanceVoice> kSoundVoiceFreeList{0x8288718C};

// ---- Globals of the voices and their queries (in kSoundGameVoiceGlobals).

// The live voices in each update group.
inline constexpr vdk::GuestPtr<vdk::be_s32> kSoundVoiceGroupLoads{
    placed::kSoundGameVoiceGlobals.first};
// The names of a voice's two speed parameters (program data, written on first use).
inline constexpr uint32_t kVoiceParameterNames = placed::kSoundGameVoiceGlobals.first + 20;
inline constexpr uint32_t kVoiceParameterNameSize = 8;
inline constexpr const char* kVoiceParameterNameA = "speed_a";
inline constexpr const char* kVoiceParameterNameB = "speed_b";
// The weight a voice's inputs take their event definition and speed parameters with.
inline constexpr float kSoundUnitWeight = 1.0f;
// Range values are 16.16 fixed point.
inline constexpr float kRangeValueScale = 1.0f / 65536.0f;

// The gather buffers, one per user so that no two users share one.
enum class VoiceGather : uint32_t {
  kStopById = 0,
  kPauseById,
  kResumeById,
  kTargetPlaying,
  kIdPlaying,
  kCount
};
inline constexpr uint32_t kVoiceGatherBuffersFirst = placed::kSoundGameVoiceGlobals.first + 36;
inline constexpr uint32_t kVoiceGatherBufferBytes = kVoiceQueryGatherCapacity * 4;
constexpr vdk::GuestPtr<vdk::be_u32> VoiceGatherBuffer(VoiceGather user) {
  return vdk::GuestPtr<vdk::be_u32>{kVoiceGatherBuffersFirst +
                                    static_cast<uint32_t>(user) * kVoiceGatherBufferBytes};
}
static_assert(placed::kSoundGameVoiceGlobals.Holds(kVoiceGatherBuffersFirst,
                                                   static_cast<uint32_t>(VoiceGather::kCount) *
                                                       kVoiceGatherBufferBytes));
// Nonzero once the free-list heads are built and their exit routine is registered.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundVoiceFreeListsBuilt{
    kVoiceGatherBuffersFirst +
    static_cast<uint32_t>(VoiceGather::kCount) * kVoiceGatherBufferBytes};
static_assert(placed::kSoundGameVoiceGlobals.Holds(kSoundVoiceFreeListsBuilt.address(), 4));
// The text mirror every voice without a game object adds to its player's text parameter (one
// object for all of them; its method table word is 0 until first used).
inline constexpr vdk::GuestPtr<vdk::be_u32> kVoiceTextMirror{kSoundVoiceFreeListsBuilt.address() +
                                                             4};
static_assert(placed::kSoundGameVoiceGlobals.Holds(kVoiceTextMirror.address(), 4));
// The name of the player's parameter a voice without a game object mirrors into the game's text
// slots (program data).
inline constexpr const char* kVoiceTextParameterName = "text";
inline constexpr uint32_t kVoiceTextParameterNameSize = 8;

}  // namespace tavo::sound::api
