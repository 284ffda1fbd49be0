// The game's play calls: an event record started for an emitter inside a category instance,
// counted in its limit group, through the instance's slot and voice.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "sound/api/play_internal.h"
#include "sound/api/sound_api.h"
#include "sound/api/sound_categories_records.h"
#include "sound/framework/objects/identified_objects_records.h"
#include "sound/playback/instances/instance_slots_api.h"
#include "sound/playback/limit_groups/limit_group_api.h"
#include "sound/playback/limit_groups/limit_group_records.h"
#include "sound/playback/limit_groups/limit_group_registry_api.h"
#include "sound/playback/parameters/parameter_overrides_api.h"
#include "sound/playback/instances/sound_instances_api.h"
#include "sound/playback/instances/start_queue_api.h"

namespace tavo::sound::api {

using vdk::GuestPtr;
using Group = GuestPtr<playback::SoundLimitGroup>;
using Event = GuestPtr<SoundEventRecord>;

namespace {

// The game's category instances whose events are flagged: A (names beginning with the prefix
// get 1) and B (every event gets 2, and may be remembered).
int32_t CategoryInstanceA() {
  return static_cast<int32_t>(uint32_t{kSoundCategoryWords[1]});
}

int32_t CategoryFlag(Event event, int32_t category) {
  if (category == CategoryInstanceB()) {
    RememberEventIfMarked(event.address());
    return 2;
  }
  if (category == CategoryInstanceA() && EventNameHasPrefix(event, kSoundEventNamePrefix)) {
    return 1;
  }
  return 0;
}

bool GroupIsFull(Group group) {
  return uint32_t{group->tracked.count} == static_cast<uint32_t>(int32_t{group->limit});
}

// The event's limit group (made or re-maxed at the event group limit), or 0 when it names
// none; full is set when the group cannot take another play.
Group EventLimitGroup(Event event, bool& full) {
  full = false;
  const float number = event->limit_group;
  // Only the unset value names no group; a NaN compares unequal to it and names one.
  if (number == kSoundUnsetValue) return Group{0};
  const int32_t id = vdk::ppc::ConvertToInt32TowardZero(number);
  const uint32_t registry = playback::kGetSoundLimitGroupRegistry();
  if (playback::kSoundLimitGroupRegistryAcquire(registry, id, playback::kSoundEventLimitGroupLimit)
          .address() == 0) {
    return Group{0};
  }
  const Group group = playback::kSoundLimitGroupRegistryFind(registry, id);
  full = group.address() != 0 && GroupIsFull(group);
  return group;
}

// Kind 1: command 1 to the nodes of the emitter's voice whose target carries the event target's
// sound id. 1 when it reached one, else kSoundNotPlayed.
int32_t SignalEventTarget(uint32_t emitter, int32_t sub_key, int32_t category, Event event) {
  const uint32_t target = EventTarget(event);
  if (target == 0) return kSoundNotPlayed;
  const uint32_t instance = FindSoundInstance(GetSoundInstanceRegistry(), category);
  if (instance == 0) return kSoundNotPlayed;
  const uint32_t slot = playback::kSoundInstanceFindSlot(instance, static_cast<int32_t>(emitter));
  if (slot == 0) return kSoundNotPlayed;
  const uint32_t voice = playback::kSoundInstanceSlotFindVoice(slot, sub_key, 0);
  if (voice == 0) return kSoundNotPlayed;
  const uint32_t id = target + offsetof(framework::IdentifiedObject, id);
  return kSendMessageToMatchingVoices(VoicePtr{voice}, 1, id) != 0 ? 1 : kSoundNotPlayed;
}

// The starting kinds: the play id, or kSoundNotPlayed.
int32_t StartEvent(uint32_t emitter, int32_t sub_key, int32_t category, Event event,
                   uint32_t start) {
  bool full = false;
  const Group group = EventLimitGroup(event, full);
  if (full) return kSoundNotPlayed;
  const uint32_t instance = FindSoundInstance(GetSoundInstanceRegistry(), category);
  if (instance == 0) return kSoundNotPlayed;
  const uint32_t slot = playback::kSoundInstanceGetSlot(instance, static_cast<int32_t>(emitter));
  if (slot == 0) return kSoundNotPlayed;
  const uint32_t voice = playback::kSoundInstanceSlotGetVoice(slot, sub_key, event.address());
  if (voice == 0) return kSoundNotPlayed;
  const int32_t id = *kNextPlayId;
  const uint32_t play_id = static_cast<uint32_t>(id);
  if (playback::kSoundStartVoiceOrQueue(event.address(), play_id, start, voice) == 0) {
    return kSoundNotPlayed;
  }
  // Past the largest id the ids start again at 0: a play id is never negative (-2 is "not
  // played", -1 "none" to the callers).
  *kNextPlayId = id == INT32_MAX ? 0 : id + 1;
  if (group.address() != 0) playback::kSoundLimitGroupAdd(group, emitter, category, id);
  return id;
}

int32_t PlayHeld(uint32_t emitter, int32_t sub_key, int32_t category, uint32_t event_address,
                 uint32_t start) {
  if (event_address == 0 || event_address == 0xFFFFFFFFu) return kSoundNotPlayed;
  if (!EventRecordReadable(event_address)) return kSoundNotPlayed;
  const Event event{event_address};
  event->category_flag = CategoryFlag(event, category);
  switch (static_cast<SoundEventKind>(uint32_t{event->kind})) {
    case SoundEventKind::kSignal:
      return SignalEventTarget(emitter, sub_key, category, event);
    case SoundEventKind::kStopEverything:
      StopSoundInstance(kEveryInstance);
      return 1;
    case SoundEventKind::kStart:
    case SoundEventKind::kStartB:
    case SoundEventKind::kStartC:
    case SoundEventKind::kStartD:
    case SoundEventKind::kChained:
      return StartEvent(emitter, sub_key, category, event, start);
  }
  return kSoundNotPlayed;
}

}  // namespace

int32_t CategoryInstanceB() {
  return static_cast<int32_t>(uint32_t{kSoundCategoryWords[3]});
}

int32_t PlaySoundEvent(uint32_t emitter, int32_t sub_key, int32_t category, uint32_t event,
                       uint32_t ignored, uint32_t start) {
  vdk::guest::Enter(kPlaySoundEvent);
  static_cast<void>(ignored);
  if (kSoundEngineLockAcquire(1) == 0) return kSoundNotPlayed;
  const int32_t result = PlayHeld(emitter, sub_key, category, event, start);
  *kLastSoundStartResult = result;
  SoundEngineLockRelease();
  return result;
}
VDK_GUEST_FUNCTION(kPlaySoundEvent, PlaySoundEvent);

int32_t PlayRegisteredSoundEvent(int32_t limit_key, uint32_t emitter, int32_t sub_key,
                                 int32_t category, uint32_t event, uint32_t ignored,
                                 uint32_t start) {
  vdk::guest::Enter(kPlayRegisteredSoundEvent);
  if (kSoundEngineLockAcquire(1) == 0) return kSoundNotPlayed;
  const Group group =
      playback::kSoundLimitGroupRegistryFind(playback::kGetSoundLimitGroupRegistry(), limit_key);
  if (group.address() != 0 && GroupIsFull(group)) {
    SoundEngineLockRelease();
    return kSoundNotPlayed;
  }
  const int32_t result = PlaySoundEvent(emitter, sub_key, category, event, ignored, start);
  if (group.address() != 0 && result != kSoundNotPlayed) {
    playback::kSoundLimitGroupAdd(group, emitter, category, result);
  }
  SoundEngineLockRelease();
  return result;
}
VDK_GUEST_FUNCTION(kPlayRegisteredSoundEvent, PlayRegisteredSoundEvent);

int32_t PlaySoundEventDucking(uint32_t emitter, int32_t sub_key, int32_t category, uint32_t event,
                              uint32_t ignored, uint32_t start, int32_t handle) {
  vdk::guest::Enter(kPlaySoundEventDucking);
  if (kSoundEngineLockAcquire(1) == 0) return kSoundNotPlayed;
  const int32_t result = PlaySoundEvent(emitter, sub_key, category, event, ignored, start);
  if (result != kSoundNotPlayed) {
    playback::kSoundParamOverrideStart(emitter, static_cast<uint32_t>(category),
                                       static_cast<uint32_t>(result),
                                       static_cast<uint32_t>(handle));
  }
  SoundEngineLockRelease();
  return result;
}
VDK_GUEST_FUNCTION(kPlaySoundEventDucking, PlaySoundEventDucking);

}  // namespace tavo::sound::api
