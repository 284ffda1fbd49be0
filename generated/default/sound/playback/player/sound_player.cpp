// SoundPlayer: construction and teardown, the level-term and ratio-factor stacks with their
// enable mask, the forwarding of level, ratio and the aux parameters to the back end, and the
// methods of the template class the player reads.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/backend/buffer_back_end_api.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/framework/descriptors/object_descriptors_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/playback/player/sound_player_api.h"
#include "sound/playback/player/sound_player_internal.h"

namespace tavo::sound::playback {
namespace {

using vdk::guest::At;

// The two stacks differ only in where their values, count and enable bits are and what their
// neutral value is.
struct StackSide {
  // The members are named through pointers to members, so one set of helpers serves both stacks
  // and a change to claiming or freeing reaches levels and ratios alike.
  vdk::be_f32 (SoundPlayer::*values)[kSoundPlayerStackSize];
  vdk::be_u16 SoundPlayer::*count;
  // Bit of entry 0 in the shared 16-bit enable_mask; entry i uses first_bit + i. With the sides at
  // 0 and 8, a stack of more than eight entries would make level bits run into ratio bits.
  uint32_t first_bit;
  // Address of the value that leaves the combined result unchanged: entries are set to it when
  // claimed and when freed.
  vdk::GuestPtr<vdk::be_f32> neutral;
};
// Level terms are added together, so an idle entry has to hold zero.
const StackSide kLevelSide{&SoundPlayer::level_terms, &SoundPlayer::level_term_count, 0,
                           image::kZero};
// Ratio factors are multiplied together, so an idle entry has to hold one; a zero here would bring
// the whole product to zero.
const StackSide kRatioSide{&SoundPlayer::ratio_factors, &SoundPlayer::ratio_factor_count, 8,
                           image::kOne};

void CopyWord(vdk::be_f32& destination, const vdk::be_f32& source) {
  // Moved as its word, so NaN payloads survive.
  destination = source;
}

// Changes only the mask bit: the value and the count stay, and nothing is recomputed. Ratio entry
// 2, for instance, is bit 8 + 2 = 10, mask 0x0400. The bit also marks the entry as claimed, so
// clearing it lets AllocEntry hand the entry out again.
void EnableEntry(PlayerPtr player, const StackSide& side, uint32_t index, uint8_t enable) {
  if (!InPlayerStack(index)) return;
  const uint16_t bit = static_cast<uint16_t>(1u << (side.first_bit + index));
  const uint16_t mask = player->enable_mask;
  player->enable_mask = static_cast<uint16_t>(enable != 0 ? (mask | bit) : (mask & ~bit));
}

// An index outside the stack reads as disabled, which also keeps the shift within the side's own
// bits.
uint32_t IsEntryEnabled(PlayerPtr player, const StackSide& side, uint32_t index) {
  if (!InPlayerStack(index)) return 0;
  return (player->enable_mask >> (side.first_bit + index)) & 1u;
}

// Claims the lowest entry whose bit is clear. The constructor enables entry 0, so the first claim
// on a new player gives 1. No recompute is needed, because the entry starts at neutral and adds
// nothing to the result until it is set.
uint32_t AllocEntry(PlayerPtr player, const StackSide& side) {
  for (uint32_t i = 0; i < kSoundPlayerStackSize; ++i) {
    if (IsEntryEnabled(player, side, i) != 0) continue;
    EnableEntry(player, side, i, 1);
    CopyWord(((*player).*side.values)[i], *side.neutral);
    vdk::be_u16& count = (*player).*side.count;
    // The count is one past the highest claimed entry, not the number of claimed ones. Reusing a
    // hole leaves it alone: with entries 0 and 2 held and a count of 3, the claim returns 1 and
    // the count stays 3.
    if (!(i < count)) count = static_cast<uint16_t>(i + 1);
    return i;
  }
  return kSoundPlayerStackFull;
}

// Frees an entry; true when its value changed back to neutral (the caller recomputes).
bool FreeEntry(PlayerPtr player, const StackSide& side, uint32_t index) {
  if (!InPlayerStack(index)) return false;
  EnableEntry(player, side, index, 0);
  vdk::be_u16& count = (*player).*side.count;
  // Only freeing the top entry lowers the count, and by one step. With a count of 3, freeing 1 and
  // then 2 leaves it at 2 although entry 1 is free too; the recompute loops skip that entry by its
  // bit.
  if (index == static_cast<uint32_t>(count) - 1u) count = static_cast<uint16_t>(count - 1);
  vdk::be_f32& value = ((*player).*side.values)[index];
  const float neutral = *side.neutral;
  if (static_cast<float>(value) == neutral) return false;  // a NaN differs
  CopyWord(value, *side.neutral);
  return true;
}

uint8_t Flags(uint32_t owner) {
  return At<SoundAssetTemplate>(owner).owner_flags;
}

}  // namespace

// The owner is looked up on each call, so the flags are those it has now.
uint8_t SoundPlayerOwnerFlags(PlayerPtr player) {
  return Flags(framework::kSoundObjectGetOwner(player.address()));
}

// The base part is built first and the class table written after it, so the player's own table is
// the one that remains. A voice of 0 means none is held, and the methods below then leave the back
// end alone.
PlayerPtr SoundPlayerConstruct(PlayerPtr player, uint32_t owner) {
  vdk::guest::Enter(kSoundPlayerConstruct);
  framework::kSoundObjectConstruct(player.address(), owner,
                                   framework::kGetClassInfoWithMessages1009());
  SoundPlayer& p = *player;
  p.object.table = kSoundPlayerTable;
  CopyWord(p.aux_a, *image::kHalf);
  CopyWord(p.ratio, *image::kOne);
  CopyWord(p.level, *image::kZero);
  CopyWord(p.aux_b, *image::kImageFloat5DD0);
  p.voice = 0;
  p.back_end = 0;
  p.start_mode = 0;
  p.unused_word = 0;
  for (uint32_t i = 0; i < kSoundPlayerStackSize; ++i) {
    CopyWord(p.level_terms[i], *image::kZero);
    CopyWord(p.ratio_factors[i], *image::kOne);
  }
  // Entry 0 of both stacks is in use from the start: counts of 1 and mask 0x0101, that is bit 0
  // for the level side and bit 8 for the ratio side.
  p.level_term_count = 1;
  p.ratio_factor_count = 1;
  p.enable_mask = 0x0101;
  return player;
}
VDK_GUEST_FUNCTION(kSoundPlayerConstruct, SoundPlayerConstruct);

// The voice goes back to the back end before the base teardown, while the player's fields can
// still be read. The back end itself is only used here, not released.
void SoundPlayerDestruct(PlayerPtr player) {
  vdk::guest::Enter(kSoundPlayerDestruct);
  // Puts this class's table back, so calls made through the object during teardown find this
  // class's methods.
  player->object.table = kSoundPlayerTable;
  const uint32_t voice = player->voice;
  if (voice != 0) {
    backend::kPlayerBackEndReleaseVoice(player->back_end, voice);
    player->voice = 0;
  }
  framework::kSoundObjectDestructBase(player.address());
}
VDK_GUEST_FUNCTION(kSoundPlayerDestruct, SoundPlayerDestruct);

// Gives the stored term even when the entry is disabled; an index outside the stack gives the
// neutral zero.
float SoundPlayerGetLevelTerm(PlayerPtr player, uint32_t index) {
  vdk::guest::Enter(kSoundPlayerGetLevelTerm);
  return InPlayerStack(index) ? static_cast<float>(player->level_terms[index]) : *image::kZero;
}
VDK_GUEST_FUNCTION(kSoundPlayerGetLevelTerm, SoundPlayerGetLevelTerm);

// As for level terms, a disabled entry still gives its stored factor, and an index outside the
// stack gives the neutral one.
float SoundPlayerGetRatioFactor(PlayerPtr player, uint32_t index) {
  vdk::guest::Enter(kSoundPlayerGetRatioFactor);
  return InPlayerStack(index) ? static_cast<float>(player->ratio_factors[index]) : *image::kOne;
}
VDK_GUEST_FUNCTION(kSoundPlayerGetRatioFactor, SoundPlayerGetRatioFactor);

// The level in use does not change until the next recompute. Enabling does not raise the count
// either, so an entry at or above it stays out of the sum until it is claimed through the
// allocation.
void SoundPlayerEnableLevelTerm(PlayerPtr player, uint32_t index, uint8_t enable) {
  vdk::guest::Enter(kSoundPlayerEnableLevelTerm);
  EnableEntry(player, kLevelSide, index, enable);
}
VDK_GUEST_FUNCTION(kSoundPlayerEnableLevelTerm, SoundPlayerEnableLevelTerm);

uint32_t SoundPlayerIsLevelTermEnabled(PlayerPtr player, uint32_t index) {
  vdk::guest::Enter(kSoundPlayerIsLevelTermEnabled);
  return IsEntryEnabled(player, kLevelSide, index);
}
VDK_GUEST_FUNCTION(kSoundPlayerIsLevelTermEnabled, SoundPlayerIsLevelTermEnabled);

void SoundPlayerEnableRatioFactor(PlayerPtr player, uint32_t index, uint8_t enable) {
  vdk::guest::Enter(kSoundPlayerEnableRatioFactor);
  EnableEntry(player, kRatioSide, index, enable);
}
VDK_GUEST_FUNCTION(kSoundPlayerEnableRatioFactor, SoundPlayerEnableRatioFactor);

uint32_t SoundPlayerIsRatioFactorEnabled(PlayerPtr player, uint32_t index) {
  vdk::guest::Enter(kSoundPlayerIsRatioFactorEnabled);
  return IsEntryEnabled(player, kRatioSide, index);
}
VDK_GUEST_FUNCTION(kSoundPlayerIsRatioFactorEnabled, SoundPlayerIsRatioFactorEnabled);

uint32_t SoundPlayerAllocLevelTerm(PlayerPtr player) {
  vdk::guest::Enter(kSoundPlayerAllocLevelTerm);
  return AllocEntry(player, kLevelSide);
}
VDK_GUEST_FUNCTION(kSoundPlayerAllocLevelTerm, SoundPlayerAllocLevelTerm);

uint32_t SoundPlayerAllocRatioFactor(PlayerPtr player) {
  vdk::guest::Enter(kSoundPlayerAllocRatioFactor);
  return AllocEntry(player, kRatioSide);
}
VDK_GUEST_FUNCTION(kSoundPlayerAllocRatioFactor, SoundPlayerAllocRatioFactor);

// Rebuilds the sum from the stack instead of adjusting the old level, so no rounding error builds
// up over many changes. Entry 0 is the base and counts whatever its bit says. With terms 0, -6, -2
// and entry 1 disabled, the level becomes -2.
void SoundPlayerRecomputeLevel(PlayerPtr player) {
  vdk::guest::Enter(kSoundPlayerRecomputeLevel);
  CopyWord(player->level, player->level_terms[0]);
  // The count is read again after every step, as the stack may be changed by nobody else here
  // but stays bounded by the stack's size whatever it holds.
  for (uint32_t i = 1; i < player->level_term_count && i < kSoundPlayerStackSize; ++i) {
    if (IsEntryEnabled(player, kLevelSide, i) == 0) continue;
    player->level = static_cast<float>(player->level) + static_cast<float>(player->level_terms[i]);
  }
  // ApplyLevel stores the same level again and sends it on with the owner's and the asset's shares
  // added.
  SoundPlayerApplyLevel(player, player->level);
}
VDK_GUEST_FUNCTION(kSoundPlayerRecomputeLevel, SoundPlayerRecomputeLevel);

// The product counterpart of the level sum: factors 1, 0.5 and 1.5, all enabled, give 0.75. Unlike
// the level, it goes to the back end as it is, with no share from the owner or the asset.
void SoundPlayerRecomputeRatio(PlayerPtr player) {
  vdk::guest::Enter(kSoundPlayerRecomputeRatio);
  CopyWord(player->ratio, player->ratio_factors[0]);
  for (uint32_t i = 1; i < player->ratio_factor_count && i < kSoundPlayerStackSize; ++i) {
    if (IsEntryEnabled(player, kRatioSide, i) == 0) continue;
    player->ratio =
        static_cast<float>(player->ratio) * static_cast<float>(player->ratio_factors[i]);
  }
  const uint32_t voice = player->voice;
  if (voice != 0) backend::kPlayerBackEndSetRatio(player->back_end, player->ratio, voice);
}
VDK_GUEST_FUNCTION(kSoundPlayerRecomputeRatio, SoundPlayerRecomputeRatio);

// An entry that already held zero takes the early way out: the sum cannot have changed, so the
// back end is not called.
void SoundPlayerFreeLevelTerm(PlayerPtr player, uint32_t index) {
  vdk::guest::Enter(kSoundPlayerFreeLevelTerm);
  if (FreeEntry(player, kLevelSide, index)) SoundPlayerRecomputeLevel(player);
}
VDK_GUEST_FUNCTION(kSoundPlayerFreeLevelTerm, SoundPlayerFreeLevelTerm);

void SoundPlayerFreeRatioFactor(PlayerPtr player, uint32_t index) {
  vdk::guest::Enter(kSoundPlayerFreeRatioFactor);
  if (FreeEntry(player, kRatioSide, index)) SoundPlayerRecomputeRatio(player);
}
VDK_GUEST_FUNCTION(kSoundPlayerFreeRatioFactor, SoundPlayerFreeRatioFactor);

// The value is stored even for an entry that is disabled or not below the count, but it enters the
// sum only once both conditions hold.
void SoundPlayerSetLevelTerm(PlayerPtr player, uint32_t index, float value) {
  vdk::guest::Enter(kSoundPlayerSetLevelTerm);
  if (!InPlayerStack(index)) return;
  player->level_terms[index] = value;
  SoundPlayerRecomputeLevel(player);
}
VDK_GUEST_FUNCTION(kSoundPlayerSetLevelTerm, SoundPlayerSetLevelTerm);

void SoundPlayerSetRatioFactor(PlayerPtr player, uint32_t index, float value) {
  vdk::guest::Enter(kSoundPlayerSetRatioFactor);
  if (!InPlayerStack(index)) return;
  // Factor 1 can be written only when the owner allows it; otherwise the stored factor and the
  // back end stay as they were. The other indexes are not restricted.
  if (index == 1 && (SoundPlayerOwnerFlags(player) & kOwnerAllowsRatioFactor1) == 0) return;
  player->ratio_factors[index] = value;
  SoundPlayerRecomputeRatio(player);
}
VDK_GUEST_FUNCTION(kSoundPlayerSetRatioFactor, SoundPlayerSetRatioFactor);

// Keeps the player's own level in the field and sends the total to the voice. An offset of -3, an
// asset level of -6 and a level of -2 send -11, while the field holds -2. Without a voice the
// level is only stored. A level passed in directly lasts until the next recompute replaces it from
// the stack.
void SoundPlayerApplyLevel(PlayerPtr player, float level) {
  vdk::guest::Enter(kSoundPlayerApplyLevel);
  const uint32_t owner = framework::kSoundObjectGetOwner(player.address());
  player->level = level;
  const uint32_t voice = player->voice;
  if (voice == 0) return;
  const SoundAssetTemplate& owner_template = At<SoundAssetTemplate>(owner);
  // The call takes the address of the reference field inside the template, not the value in it.
  const uint32_t asset = framework::kSoundRefGetObject(owner + offsetof(SoundAssetTemplate, asset));
  // A template whose asset is gone contributes its own offset only (nothing is read at 0).
  const float asset_level =
      asset != 0 ? static_cast<float>(At<SoundWave>(asset).resource.level) : 0.0f;
  const float total = (static_cast<float>(owner_template.level_offset) + asset_level) + level;
  backend::kPlayerBackEndSetLevel(player->back_end, total, voice);
}
VDK_GUEST_FUNCTION(kSoundPlayerApplyLevel, SoundPlayerApplyLevel);

// Entry 1 of each stack is where the caller's parameters go; they count in the results only when
// that entry has been claimed. The owner's flags decide which of them take effect, and are read
// once for the level and aux decisions.
void SoundPlayerApplyParams(PlayerPtr player, vdk::GuestPtr<SoundPlayerParams> params) {
  vdk::guest::Enter(kSoundPlayerApplyParams);
  const uint8_t flags = SoundPlayerOwnerFlags(player);
  CopyWord(player->aux_a, params->aux_a);
  CopyWord(player->ratio, params->ratio_factor_1);
  CopyWord(player->level, params->level_term_1);
  CopyWord(player->aux_b, params->aux_b);
  if ((flags & kOwnerTakesLevelTerm) != 0) {
    SoundPlayerSetLevelTerm(player, 1, params->level_term_1);
  } else {
    // Both branches rebuild the level from the stack, replacing the one copied above. An owner
    // that does not take the term thus keeps its old entry 1, and the voice still gets a fresh
    // level.
    SoundPlayerRecomputeLevel(player);
  }
  SoundPlayerSetRatioFactor(player, 1, params->ratio_factor_1);
  const uint32_t voice = player->voice;
  // One flag governs both aux values. They are stored in the player in either case, but reach the
  // back end only with a voice and the flag.
  if (voice != 0 && (flags & kOwnerForwardsAuxA) != 0) {
    backend::kPlayerBackEndSetAuxA(player->back_end, params->aux_a, voice);
    backend::kPlayerBackEndSetAuxB(player->back_end, params->aux_b, voice);
  }
}
VDK_GUEST_FUNCTION(kSoundPlayerApplyParams, SoundPlayerApplyParams);

void SoundPlayerStart(uint32_t player) {
  vdk::guest::Enter(kSoundPlayerStart);
  const SoundPlayer& p = At<SoundPlayer>(player);
  const uint32_t voice = p.voice;
  if (voice != 0) backend::kPlayerBackEndStartVoice(p.back_end, voice);
}
VDK_GUEST_FUNCTION(kSoundPlayerStart, SoundPlayerStart);

// Without a voice the answer is 0, so a player that holds none does not count as finished.
uint32_t SoundPlayerIsFinished(uint32_t player) {
  vdk::guest::Enter(kSoundPlayerIsFinished);
  const SoundPlayer& p = At<SoundPlayer>(player);
  const uint32_t voice = p.voice;
  return voice != 0 ? backend::kPlayerBackEndIsVoiceStopped(p.back_end, voice) : 0;
}
VDK_GUEST_FUNCTION(kSoundPlayerIsFinished, SoundPlayerIsFinished);

// Passes the event to the context object through its notify method, with both further arguments
// zero. The context must therefore be an object whose table has that slot.
void SoundPlayerFinishedCallback(uint32_t context) {
  vdk::guest::Enter(kSoundPlayerFinishedCallback);
  kSoundPlayerOwnerNotifySlot(context, 0, 0);
}
VDK_GUEST_FUNCTION(kSoundPlayerFinishedCallback, SoundPlayerFinishedCallback);

// The context is the object's address unchanged, so the callback can call a method on it directly.
uint32_t SoundPlayerCallbackContext(uint32_t address) {
  vdk::guest::Enter(kSoundPlayerCallbackContext);
  return address;
}
VDK_GUEST_FUNCTION(kSoundPlayerCallbackContext, SoundPlayerCallbackContext);

// Gives the guest address of the callback, not a host function pointer, so it can be stored and
// called as guest code.
uint32_t SoundPlayerGetFinishedCallback() {
  vdk::guest::Enter(kSoundPlayerGetFinishedCallback);
  return kSoundPlayerFinishedCallback.kAddress;
}
VDK_GUEST_FUNCTION(kSoundPlayerGetFinishedCallback, SoundPlayerGetFinishedCallback);

// ---- Methods of the template class.

uint32_t SoundOwnerTakesLevelTerm(uint32_t owner) {
  vdk::guest::Enter(kSoundOwnerTakesLevelTerm);
  return (Flags(owner) & kOwnerTakesLevelTerm) != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSoundOwnerTakesLevelTerm, SoundOwnerTakesLevelTerm);

uint32_t SoundOwnerForwardsAuxA(uint32_t owner) {
  vdk::guest::Enter(kSoundOwnerForwardsAuxA);
  return (Flags(owner) & kOwnerForwardsAuxA) != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSoundOwnerForwardsAuxA, SoundOwnerForwardsAuxA);

uint32_t SoundOwnerAllowsRatioFactor1(uint32_t owner) {
  vdk::guest::Enter(kSoundOwnerAllowsRatioFactor1);
  return (Flags(owner) & kOwnerAllowsRatioFactor1) != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSoundOwnerAllowsRatioFactor1, SoundOwnerAllowsRatioFactor1);

// Either flag is enough: the mask joins both bits, and the result is brought to 1 whichever of
// them is set.
uint32_t SoundOwnerUsesLevelOrAux(uint32_t owner) {
  vdk::guest::Enter(kSoundOwnerUsesLevelOrAux);
  return (Flags(owner) & (kOwnerTakesLevelTerm | kOwnerForwardsAuxA)) != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSoundOwnerUsesLevelOrAux, SoundOwnerUsesLevelOrAux);

// Resolves the reference held in the template on each call. The result can be 0, which ApplyLevel
// checks for before reading the asset's level.
uint32_t SoundOwnerGetAsset(uint32_t owner) {
  vdk::guest::Enter(kSoundOwnerGetAsset);
  return framework::kSoundRefGetObject(owner + offsetof(SoundAssetTemplate, asset));
}
VDK_GUEST_FUNCTION(kSoundOwnerGetAsset, SoundOwnerGetAsset);

}  // namespace tavo::sound::playback
