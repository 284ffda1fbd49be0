// The game's sound event record and the globals of the play path and the event start.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "sound/api/engine_records.h"
#include "sound/api/voice_callbacks_records.h"

namespace tavo::sound::api {

// What an event record asks for.
enum class SoundEventKind : uint32_t {
  kStart = 0,
  kSignal = 1,
  kStartB = 2,
  kStartC = 3,
  kStartD = 4,
  kStopEverything = 5,
  kChained = 6,
};

// A sound event as the game and the level data build it. The four floats after the name are the
// spread of the random start factor and the limit group, then the voice's second speed mapping;
// the category flag is written by the play (2, 1 or 0); the target word holds the address of the
// sound reference of the object to play.
struct SoundEventRecord {
  vdk::be_u32 name;
  vdk::be_f32 spread;
  vdk::be_f32 limit_group;
  vdk::be_f32 scale_b;
  vdk::be_f32 offset_b;
  vdk::Pad<20> unused_20;
  vdk::be_s32 category_flag;
  vdk::be_u32 kind;
  vdk::be_u32 target;
};
VDK_RECORD_SIZE(SoundEventRecord, 52);
VDK_RECORD_OFFSET(SoundEventRecord, spread, 4);
VDK_RECORD_OFFSET(SoundEventRecord, limit_group, 8);
VDK_RECORD_OFFSET(SoundEventRecord, category_flag, 40);
VDK_RECORD_OFFSET(SoundEventRecord, kind, 44);
VDK_RECORD_OFFSET(SoundEventRecord, target, 48);

// The start message's argument: 1, the category flag, 0.
struct SoundStartMessage {
  vdk::be_u32 one;
  vdk::be_s32 category_flag;
  vdk::be_u32 zero;
};
VDK_RECORD_SIZE(SoundStartMessage, 12);

// The globals of kSoundPlayGlobals: the free callback records +0 (a record's link layout), the
// switch override +28 (held complemented, so that the cleared word means -1: ask the game), the
// last switch value +32, the 100-entry gather buffer of the start check +64 (400 bytes).
inline constexpr vdk::GuestPtr<SoundCallbackRecord> kSoundCallbackRecordPool{
    placed::kSoundPlayGlobals.first};
inline constexpr vdk::GuestPtr<vdk::be_s32> kSoundSwitchOverride{placed::kSoundPlayGlobals.first +
                                                                 28};
inline constexpr vdk::GuestPtr<vdk::be_s32> kSoundLastSwitchValue{placed::kSoundPlayGlobals.first +
                                                                  32};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundUpdateListGuard{placed::kSoundPlayGlobals.first +
                                                                  36};
inline constexpr uint32_t kEventStartGatherCapacity = 100;
inline constexpr vdk::GuestPtr<vdk::be_u32> kVoiceGatherBuffer{placed::kSoundPlayGlobals.first +
                                                               64};
// The callback record's method table (slot 1: reset) +464, 8 bytes.
inline constexpr uint32_t kSoundCallbackRecordTable = placed::kSoundPlayGlobals.first + 464;
static_assert(464 + 8 <= placed::kSoundPlayGlobals.size);

// The word the play ids come from (the next start takes it): the API's kNextPlayId.
inline constexpr auto kSoundNextPlayId = kNextPlayId;

}  // namespace tavo::sound::api
