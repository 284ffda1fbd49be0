// The API's small queries and limit-group calls: a sound object by number, whether a play id
// still plays on an instance's part, whether an instance plays at all, a voice's re-key, limit
// groups made, changed and removed. None of them takes the engine lock.
#include <vdk/guest/guest.h>

#include "sound/api/instance_registry_api.h"
#include "sound/api/sound_api.h"
#include "sound/api/voice_api.h"
#include "sound/api/voice_internal.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/ids/sound_ids_records.h"
#include "sound/playback/instances/instance_slots_api.h"
#include "sound/playback/limit_groups/limit_group_records.h"
#include "sound/playback/limit_groups/limit_group_registry_api.h"
#include "sound/playback/instances/sound_instances_api.h"

namespace tavo::sound::api {
namespace {

using vdk::guest::At;
using namespace voice_detail;

// The ids the limit groups never take: none, every group, refused.
bool IsReservedGroupId(int32_t group) {
  return group == -1 || group == -2 || group == -3;
}
// SetSoundLimitGroup refuses -3 as an id, so this failure answer cannot be mistaken for a group it
// made.
inline constexpr int32_t kNoGroup = -3;

}  // namespace

// The registry is keyed by a two-word id. The high word is fixed at 1 here, so only ids of that
// kind can be found. The key is built on the guest stack because the look-up takes a guest
// address.
uint32_t LookupSoundObjectById(uint32_t number) {
  vdk::guest::Enter<"LookupSoundObjectById">();
  vdk::guest::StackLocal<framework::SoundId> id;
  id->high = 1;
  id->low = number;
  return framework::SoundIdRegistryLookupObject(framework::kGetSoundIdRegistry(),
                                                vdk::GuestPtr<framework::SoundId>(id.address()));
}

// The answer is a state, not a truth value: 0 means playing, 2 that nothing matching plays on the
// part, 3 that the instance or part was not found, -1 that the id was -2.
int32_t IsSoundIdPlaying(uint32_t part_key, uint32_t instance_id, uint32_t id) {
  vdk::guest::Enter(kIsSoundIdPlaying);
  // Tested before the look-ups, so -2 answers -1 even when the instance does not exist.
  if (static_cast<int32_t>(id) == -2) return -1;
  const uint32_t instance =
      FindSoundInstance(GetSoundInstanceRegistry(), static_cast<int32_t>(instance_id));
  if (instance == 0) return 3;
  const uint32_t part = playback::kSoundInstanceFindSlot(instance, static_cast<int32_t>(part_key));
  if (part == 0) return 3;
  if (At<SoundInstanceSlot>(part).voices.next == 0) return 2;
  const bool playing = ForEachPartVoice(part, [&](VoicePtr voice) {
    // SoundVoiceInit sets speed_mode from the event's kind, or 0 without an event. A voice started
    // by kind 2, for example, is passed over here even if the id plays on it.
    return voice->speed_mode == 0 && VoiceIdPlaying(voice, id) != 0;
  });
  return playing ? 0 : 2;
}
VDK_GUEST_FUNCTION(kIsSoundIdPlaying, IsSoundIdPlaying);

uint32_t IsSoundInstancePlaying(uint32_t instance_id) {
  vdk::guest::Enter(kIsSoundInstancePlaying);
  const uint32_t instance =
      FindSoundInstance(GetSoundInstanceRegistry(), static_cast<int32_t>(instance_id));
  if (instance == 0) return 0;
  return playback::kSoundInstanceIsBusy(instance) != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsSoundInstancePlaying, IsSoundInstancePlaying);

uint32_t SetSoundVoiceSubId(int32_t part_key, int32_t sub_id, int32_t instance_id,
                            int32_t new_sub_id) {
  vdk::guest::Enter(kSetSoundVoiceSubId);
  const uint32_t instance = FindSoundInstance(GetSoundInstanceRegistry(), instance_id);
  if (instance == 0) return 0;
  const uint32_t part = playback::kSoundInstanceFindSlot(instance, part_key);
  if (part == 0) return 0;
  const uint32_t voice = playback::kSoundInstanceSlotFindVoice(part, sub_id, 0);
  if (voice == 0) return 0;
  // The emitter callbacks are called with the voice's sub_id, so later polls ask about the new
  // one. The player and the rest of the voice stay as they are.
  At<SoundInstanceVoice>(voice).sub_id = new_sub_id;
  return 1;
}
VDK_GUEST_FUNCTION(kSetSoundVoiceSubId, SetSoundVoiceSubId);

// Success answers the group's own id, so 0 is a valid result for group 0. Failure reads as
// 0xFFFFFFFD in the unsigned return.
uint32_t SetSoundLimitGroup(uint32_t group, uint32_t maximum) {
  vdk::guest::Enter(kSetSoundLimitGroup);
  const int32_t id = static_cast<int32_t>(group);
  // The reserved ids name no group: refused before the registry is asked.
  if (IsReservedGroupId(id)) return static_cast<uint32_t>(kNoGroup);
  const auto made = playback::kSoundLimitGroupRegistryAcquire(
      playback::kGetSoundLimitGroupRegistry(), id, static_cast<int32_t>(maximum));
  return made.address() != 0 ? group : static_cast<uint32_t>(kNoGroup);
}
VDK_GUEST_FUNCTION(kSetSoundLimitGroup, SetSoundLimitGroup);

// Reserved ids are not filtered here as they are in SetSoundLimitGroup; the registry receives them
// unchanged.
uint32_t RemoveSoundLimitGroup(uint32_t group) {
  vdk::guest::Enter(kRemoveSoundLimitGroup);
  return playback::kSoundLimitGroupRegistryRemove(playback::kGetSoundLimitGroupRegistry(),
                                                  static_cast<int32_t>(group)) != 0
             ? 1
             : 0;
}
VDK_GUEST_FUNCTION(kRemoveSoundLimitGroup, RemoveSoundLimitGroup);

int32_t GetSoundPartKey(uint32_t part) {
  vdk::guest::Enter<"GetSoundPartKey">();
  if (part == 0) return -1;
  return At<SoundInstanceSlot>(part).key;
}

// Takes the address of a group record, not a group id, and reads it without a null test.
uint32_t LimitGroupHasRoom(uint32_t group) {
  vdk::guest::Enter<"LimitGroupHasRoom">();
  const auto& limit_group = At<playback::SoundLimitGroup>(group);
  // With a limit of 4, a count of 3 answers 1 and a count of 4 answers 0. The comparison is
  // signed, so a limit of -1 is not met by an ordinary count.
  return static_cast<int32_t>(uint32_t(limit_group.tracked.count)) != limit_group.limit ? 1 : 0;
}

}  // namespace tavo::sound::api
