// Walk limits of the instance and slot lists (shared by the slot, instance and registry code).
#pragma once

#include <cstdint>

namespace tavo::sound::playback {

// The most links any walk of an instance's slots or a slot's voices follows. The lists are
// built by the engine, but they live in guest memory that a stray write can bend into a ring;
// a walk that reaches the limit stops there instead of hanging.
inline constexpr uint32_t kSoundListWalkLimit = 1u << 16;

// Logs, once per site, that a walk reached the limit.
bool SoundListWalkStopped(const char* site);
// Counts one step of a walk: true while the limit is not reached; at the limit false, logged
// once per site.
inline bool SoundListStep(uint32_t& steps, const char* site) {
  if (++steps <= kSoundListWalkLimit) [[likely]]
    return true;
  return SoundListWalkStopped(site);
}

// The bodies of the slot and instance entries, for plain calls inside this folder.
uint32_t SoundInstanceSlotConstruct(uint32_t slot);
uint32_t SoundInstanceSlotInit(uint32_t slot, uint32_t owner, int32_t key);
void SoundInstanceSlotDestruct(uint32_t slot);
void SoundInstanceSlotUnlink(uint32_t slot);
uint32_t SoundInstanceSlotLink(uint32_t slot, uint32_t head);
uint32_t SoundInstanceSlotAcquire();
void SoundInstanceSlotRelease(uint32_t slot);
void SoundInstanceSlotReleaseVoices(uint32_t slot);
uint32_t SoundInstanceSlotFindVoice(uint32_t slot, int32_t voice_key, uint32_t event);
uint32_t SoundInstanceSlotGetVoice(uint32_t slot, int32_t voice_key, uint32_t event);
uint32_t SoundInstanceSlotCommand(uint32_t slot, int32_t state, int32_t voice_key);
uint8_t SoundInstanceSlotUpdate(uint32_t slot);
uint32_t SoundInstanceFindSlot(uint32_t instance, int32_t key);
uint32_t SoundInstanceGetSlot(uint32_t instance, int32_t key);
uint32_t SoundInstanceRemoveSlots(uint32_t instance, int32_t key);

}  // namespace tavo::sound::playback
