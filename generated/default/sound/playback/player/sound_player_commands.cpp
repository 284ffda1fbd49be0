// SoundPlayer's message handler: the commands 0 to 31 that start, stop, pause and resume the voice
// and read and write the stacks and the aux parameters.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/backend/buffer_back_end_api.h"
#include "sound/framework/parameters/value_refs_api.h"
#include "sound/playback/player/sound_player_api.h"
#include "sound/playback/player/sound_player_internal.h"

namespace tavo::sound::playback {
namespace {

using framework::kSetValueRefBool;
using framework::ValueRefPtr;
using vdk::guest::At;

// The argument block of a command that names a stack entry.
struct IndexedValue {
  vdk::be_u32 index;
  vdk::be_f32 value;
};
VDK_RECORD_SIZE(IndexedValue, 8);

// The optional argument block of the start command.
struct StartArguments {
  vdk::be_u32 kind;
  vdk::be_u32 mode;
};
VDK_RECORD_SIZE(StartArguments, 8);

inline constexpr uint32_t kStartModeGiven = 1;
inline constexpr uint32_t kStartModeDefault = 2;

// Commands 0 to 4: the voice's life.
void HandleVoiceCommand(PlayerPtr player, uint32_t message, uint32_t block, uint8_t flags) {
  const uint32_t voice = player->voice;
  const uint32_t back_end = player->back_end;
  switch (message) {
    case kPlayerStart:
      if (block != 0) {
        const StartArguments& start = At<StartArguments>(block);
        player->start_mode =
            start.kind == kStartModeGiven ? static_cast<uint32_t>(start.mode) : kStartModeDefault;
      }
      kSoundPlayerStartSlot(player.address());
      return;
    case kPlayerStop:
      if ((flags & kOwnerPausable) == 0 || voice == 0) return;
      backend::kPlayerBackEndStopVoice(back_end, voice);
      backend::kPlayerBackEndReleaseVoice(back_end, voice);
      player->voice = 0;
      return;
    case kPlayerPause:
      if (voice == 0) return;
      if ((flags & kOwnerPausable) != 0) {
        backend::kPlayerBackEndPauseVoice(back_end, voice);
      } else {
        backend::kPlayerBackEndStopVoice(back_end, voice);
      }
      return;
    case kPlayerResume:
      if (voice != 0) backend::kPlayerBackEndResumeVoice(back_end, voice);
      return;
    case kPlayerQueryFinished:
      if (block == 0) return;  // no reference to answer through
      // Every asker (a child set purging its finished children, the no-retrigger check, the
      // game's playing queries) reads true as "still playing": a player whose voice has not
      // stopped. One without a voice plays nothing.
      kSetValueRefBool(ValueRefPtr(block),
                       voice != 0 && kSoundPlayerIsFinishedSlot(player.address()) == 0 ? 1 : 0);
      return;
    default:
      return;
  }
}

// Commands 6 to 16: the stacks. Every one of them reads or writes its block.
void HandleStackCommand(PlayerPtr player, uint32_t message, uint32_t block) {
  if (block == 0) return;
  const IndexedValue& indexed = At<IndexedValue>(block);
  switch (message) {
    case kPlayerSetLevel:
      SoundPlayerSetLevelTerm(player, 0, At<vdk::be_f32>(block));
      return;
    case kPlayerGetLevel:
      At<vdk::be_f32>(block) = SoundPlayerGetLevelTerm(player, 0);
      return;
    case kPlayerAllocLevelTerm:
      At<vdk::be_u32>(block) = SoundPlayerAllocLevelTerm(player);
      return;
    case kPlayerFreeLevelTerm:
      if (InPlayerStack(indexed.index)) SoundPlayerFreeLevelTerm(player, indexed.index);
      return;
    case kPlayerSetLevelTerm:
      if (InPlayerStack(indexed.index))
        SoundPlayerSetLevelTerm(player, indexed.index, indexed.value);
      return;
    case kPlayerSetRatio:
      SoundPlayerSetRatioFactor(player, 0, At<vdk::be_f32>(block));
      return;
    case kPlayerGetRatio:
      At<vdk::be_f32>(block) = SoundPlayerGetRatioFactor(player, 0);
      return;
    case kPlayerAllocRatioFactor:
      At<vdk::be_u32>(block) = SoundPlayerAllocRatioFactor(player);
      return;
    case kPlayerFreeRatioFactor:
      if (InPlayerStack(indexed.index)) SoundPlayerFreeRatioFactor(player, indexed.index);
      return;
    case kPlayerSetRatioFactor:
      if (InPlayerStack(indexed.index))
        SoundPlayerSetRatioFactor(player, indexed.index, indexed.value);
      return;
    default:
      return;
  }
}

// Commands 18 to 22: the aux parameters and the parameter record. The value is stored before any
// test, so a voice obtained later finds it.
void HandleAuxCommand(PlayerPtr player, uint32_t message, uint32_t block, uint8_t flags) {
  if (block == 0) return;
  vdk::be_f32& value = At<vdk::be_f32>(block);
  const uint32_t voice = player->voice;
  switch (message) {
    case kPlayerSetAuxA:
      player->aux_a = value;
      if (voice != 0 && (flags & kOwnerForwardsAuxA) != 0) {
        backend::kPlayerBackEndSetAuxA(player->back_end, player->aux_a, voice);
      }
      return;
    case kPlayerGetAuxA:
      value = player->aux_a;
      return;
    case kPlayerSetAuxB:
      player->aux_b = value;
      if (voice != 0) backend::kPlayerBackEndSetAuxB(player->back_end, player->aux_b, voice);
      return;
    case kPlayerGetAuxB:
      value = player->aux_b;
      return;
    case kPlayerApplyParams:
      SoundPlayerApplyParams(player, vdk::GuestPtr<SoundPlayerParams>(block));
      return;
    default:
      return;
  }
}

}  // namespace

void SoundPlayerHandleMessage(uint32_t player_address, uint32_t message, uint32_t block) {
  vdk::guest::Enter(kSoundPlayerHandleMessage);
  const PlayerPtr player(player_address);
  const uint8_t flags = SoundPlayerOwnerFlags(player);
  if (message <= kPlayerQueryFinished) {
    HandleVoiceCommand(player, message, block, flags);
  } else if (message <= kPlayerSetRatioFactor) {
    HandleStackCommand(player, message, block);
  } else if (message <= kPlayerApplyParams) {
    HandleAuxCommand(player, message, block, flags);
  } else if (block == 0) {
    return;  // the queries below answer through the block's reference
  } else if (message == kPlayerQueryUsesLevelOrAux) {
    const bool uses = (flags & (kOwnerTakesLevelTerm | kOwnerForwardsAuxA)) != 0;
    kSetValueRefBool(ValueRefPtr(block), uses ? 1 : 0);
  } else if (message == kPlayerQueryFalse) {
    kSetValueRefBool(ValueRefPtr(block), 0);
  }
}
VDK_GUEST_FUNCTION(kSoundPlayerHandleMessage, SoundPlayerHandleMessage);

}  // namespace tavo::sound::playback
