// The game-side sound voice.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/api/voice_callbacks_records.h"

namespace tavo::sound::api {

// A voice (104 bytes): its list links, its player, the emitter it follows and its sound nodes.
struct SoundInstanceVoice {
  vdk::be_u32 next;
  vdk::be_u32 link_slot;
  vdk::be_u32 source_object;
  vdk::be_u32 player;
  vdk::be_u32 parameter_a;
  vdk::be_u32 parameter_b;
  vdk::be_u32 instance;
  vdk::be_u32 object_id;
  vdk::be_s32 sub_id;
  vdk::be_s32 speed_mode;
  vdk::be_f32 scale_a;
  vdk::be_f32 offset_a;
  vdk::be_f32 scale_b;
  vdk::be_f32 offset_b;
  vdk::be_s32 update_group;
  vdk::be_u32 range_record[3];
  vdk::be_u8 lost;
  vdk::be_u8 muted;
  vdk::Pad<2> unused_74;
  SoundCallbackRecord callbacks;
};
VDK_RECORD_SIZE(SoundInstanceVoice, 104);
VDK_RECORD_OFFSET(SoundInstanceVoice, player, 12);
VDK_RECORD_OFFSET(SoundInstanceVoice, object_id, 28);
VDK_RECORD_OFFSET(SoundInstanceVoice, update_group, 56);
VDK_RECORD_OFFSET(SoundInstanceVoice, range_record, 60);
VDK_RECORD_OFFSET(SoundInstanceVoice, lost, 72);
VDK_RECORD_OFFSET(SoundInstanceVoice, callbacks, 76);

}  // namespace tavo::sound::api
