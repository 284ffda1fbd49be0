// The sound player's factor-slot operations that have no entry of their own: the target byte,
// the owner's pause flag and the deleting destructor bound in the player's class table.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/playback/player/factor_slots_api.h"
#include "sound/playback/player/sound_player_api.h"
#include "sound/playback/waves/wave_classes_records.h"

namespace tavo::sound::playback {
namespace {

using vdk::guest::At;

// The byte the player copies to its back end lies at the start of its word +40.
constexpr uint32_t kTargetByteOffset = offsetof(SoundPlayer, unused_word);
// The back end's byte that receives it.
constexpr uint32_t kBackEndByteOffset = 36;

inline constexpr vdk::guest::ImageTable kSoundPlayerMethods{kSoundPlayerTable, 4,
                                                            kSoundPlayerTableSlots};

}  // namespace

void SoundFactorSlotsSyncTargetByte(vdk::GuestPtr<SoundPlayer> player) {
  vdk::guest::Enter<"SoundFactorSlotsSyncTargetByte">();
  const uint32_t back_end = player->back_end;
  if (back_end == 0) return;
  At<vdk::be_u8>(back_end + kBackEndByteOffset) =
      At<vdk::be_u8>(player.address() + kTargetByteOffset);
}

uint32_t SoundOwnerFlagBit2(uint32_t owner) {
  vdk::guest::Enter<"SoundOwnerFlagBit2">();
  return (At<SoundAssetTemplate>(owner).owner_flags & kOwnerPausable) != 0 ? 1 : 0;
}

uint32_t SoundFactorSlotsDeletingDestruct(uint32_t player, uint32_t flags) {
  vdk::guest::Enter<"SoundFactorSlotsDeletingDestruct">();
  kSoundPlayerDestruct(vdk::GuestPtr<SoundPlayer>(player));
  if ((flags & 1) != 0) framework::kSoundFree(player);
  return player;
}
VDK_GUEST_SLOT(kSoundPlayerMethods, 0, SoundFactorSlotsDeletingDestruct);

}  // namespace tavo::sound::playback
