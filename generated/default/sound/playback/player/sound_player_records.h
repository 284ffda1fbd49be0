// SoundPlayer: the playback base class that sounds one loaded wave through a voice of a back end,
// with its level-term and ratio-factor stacks. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "sound/framework/objects/sound_object_records.h"

namespace tavo::sound::playback {

// The player part (76 bytes). Level terms are added, ratio factors multiplied; term 0 and
// factor 0 always take part whatever their enable bits say.
struct SoundPlayer {
  framework::SoundObject object;  // table, class descriptor (messages 1009), owner (the template)
  vdk::be_f32 aux_a;              // forwarded through back-end slot 16
  vdk::be_f32 ratio;              // factor 0 times every enabled factor
  vdk::be_f32 level;              // term 0 plus every enabled term
  vdk::be_f32 aux_b;              // forwarded through back-end slot 18
  vdk::be_u32 voice;              // the back end's voice handle, or 0
  vdk::be_u32 back_end;           // the SoundPlayerBackEnd the voice comes from
  vdk::be_u32 start_mode;         // set by command 0, read by derived classes when they start
  vdk::be_u32 unused_word;        // 0 at construction, never read
  vdk::be_f32 level_terms[3];
  vdk::be_u16 level_term_count;  // one past the highest term index in use
  vdk::Pad<2> unused_58;
  vdk::be_f32 ratio_factors[3];
  vdk::be_u16 ratio_factor_count;
  vdk::be_u16 enable_mask;  // bit i: level term i; bit 8 + i: ratio factor i
};
VDK_RECORD_SIZE(SoundPlayer, 76);
VDK_RECORD_OFFSET(SoundPlayer, aux_a, 12);
VDK_RECORD_OFFSET(SoundPlayer, ratio, 16);
VDK_RECORD_OFFSET(SoundPlayer, level, 20);
VDK_RECORD_OFFSET(SoundPlayer, aux_b, 24);
VDK_RECORD_OFFSET(SoundPlayer, voice, 28);
VDK_RECORD_OFFSET(SoundPlayer, back_end, 32);
VDK_RECORD_OFFSET(SoundPlayer, start_mode, 36);
VDK_RECORD_OFFSET(SoundPlayer, unused_word, 40);
VDK_RECORD_OFFSET(SoundPlayer, level_terms, 44);
VDK_RECORD_OFFSET(SoundPlayer, level_term_count, 56);
VDK_RECORD_OFFSET(SoundPlayer, ratio_factors, 60);
VDK_RECORD_OFFSET(SoundPlayer, ratio_factor_count, 72);
VDK_RECORD_OFFSET(SoundPlayer, enable_mask, 74);

inline constexpr uint32_t kSoundPlayerTable = 0x8200C234;
inline constexpr uint32_t kSoundPlayerTableSlots = 4;
inline constexpr uint32_t kSoundPlayerStackSize = 3;  // terms and factors 0, 1 and 2

// The argument block of command 22.
struct SoundPlayerParams {
  vdk::be_f32 aux_a;
  vdk::be_f32 ratio_factor_1;
  vdk::be_f32 level_term_1;
  vdk::be_f32 aux_b;
};
VDK_RECORD_SIZE(SoundPlayerParams, 16);
VDK_RECORD_OFFSET(SoundPlayerParams, ratio_factor_1, 4);
VDK_RECORD_OFFSET(SoundPlayerParams, level_term_1, 8);
VDK_RECORD_OFFSET(SoundPlayerParams, aux_b, 12);

// The player commands (message ids 0 to 31 through slot 1); ids not listed do nothing.
enum SoundPlayerCommand : uint32_t {
  kPlayerStart = 0,
  kPlayerStop = 1,
  kPlayerPause = 2,
  kPlayerResume = 3,
  kPlayerQueryFinished = 4,
  kPlayerSetLevel = 6,
  kPlayerGetLevel = 7,
  kPlayerAllocLevelTerm = 8,
  kPlayerFreeLevelTerm = 9,
  kPlayerSetLevelTerm = 10,
  kPlayerSetRatio = 12,
  kPlayerGetRatio = 13,
  kPlayerAllocRatioFactor = 14,
  kPlayerFreeRatioFactor = 15,
  kPlayerSetRatioFactor = 16,
  kPlayerSetAuxA = 18,
  kPlayerGetAuxA = 19,
  kPlayerSetAuxB = 20,
  kPlayerGetAuxB = 21,
  kPlayerApplyParams = 22,
  kPlayerQueryUsesLevelOrAux = 30,
  kPlayerQueryFalse = 31,
  kPlayerLastCommand = 31,
};

// The template's flag byte (+60) as the player reads it.
inline constexpr uint8_t kOwnerPausable = 0x04;            // pause pauses; stop releases the voice
inline constexpr uint8_t kOwnerTakesLevelTerm = 0x08;      // command 22 sets level term 1
inline constexpr uint8_t kOwnerForwardsAuxA = 0x10;        // aux A reaches the back end
inline constexpr uint8_t kOwnerAllowsRatioFactor1 = 0x20;  // ratio factor 1 may be written

// The answer of the allocators when all three entries are in use.
inline constexpr uint32_t kSoundPlayerStackFull = 0xFFFF;

}  // namespace tavo::sound::playback
