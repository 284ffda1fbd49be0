// The remembered event of the script built-ins: an event of category instance B marked by its
// target, captured while it still plays and taken for a replay.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/api/play_internal.h"
#include "sound/api/sound_api.h"
#include "sound/framework/descriptors/object_descriptors_api.h"
#include "sound/playback/instances/instance_slots_api.h"
#include "sound/playback/instances/sound_instances_api.h"

namespace tavo::sound::api {

using vdk::GuestPtr;

namespace {

inline constexpr vdk::guest::Method<6, uint32_t(uint32_t object)> kTargetClassInfo;

// The node of the voice playing the target counts as playing when an object is bound to it (the
// player's hook owner gathers a count only), else by the queued starts.
bool VoicePlaysTarget(VoicePtr voice, uint32_t target) {
  const GuestPtr<SoundCallbackRecord> node = FindVoiceNodeByTarget(voice, target);
  if (node.address() == 0) return false;
  const uint32_t player = voice->player;
  if (player != 0 &&
      kSoundHookOwnerGather(kSoundPlayerHookOwner(player), node.address(), -1, 0, 0) != 0) {
    return true;
  }
  return kVoiceTargetFallback(target, voice) != 0;
}

}  // namespace

void RememberEventIfMarked(uint32_t event_address) {
  vdk::guest::Enter<"RememberEventIfMarked">();
  if (event_address == 0 || event_address == 0xFFFFFFFFu) return;
  if (!EventRecordReadable(event_address)) return;
  const GuestPtr<SoundEventRecord> event{event_address};
  if (event->kind != static_cast<uint32_t>(SoundEventKind::kStart)) return;
  const uint32_t target = EventTarget(event);
  if (target == 0 || !TargetTakesCalls(target)) return;
  if (kTargetClassInfo(target) != framework::kGetClassInfoWithMessages1004()) return;
  if (!TargetPropertyIsDefault(target, kRememberedPropertyName)) *kRememberedEvent = event_address;
}

void CaptureRememberedEvent() {
  vdk::guest::Enter(kCaptureRememberedEvent);
  const uint32_t event = *kRememberedEvent;
  *kPendingRememberedEvent = 0;
  if (event == 0) return;
  const uint32_t instance = FindSoundInstance(GetSoundInstanceRegistry(), CategoryInstanceB());
  if (instance == 0) return;
  const uint32_t slot = playback::kSoundInstanceFindSlot(instance, -1);
  if (slot == 0) return;
  const uint32_t voice = playback::kSoundInstanceSlotFindVoice(slot, -1, 0);
  if (voice == 0) return;
  const uint32_t target = EventTarget(GuestPtr<SoundEventRecord>{event});
  if (VoicePlaysTarget(VoicePtr{voice}, target)) {
    *kPendingRememberedEvent = *kRememberedEvent;
  } else {
    *kRememberedEvent = 0;
  }
}
VDK_GUEST_FUNCTION(kCaptureRememberedEvent, CaptureRememberedEvent);

uint32_t TakeCapturedEvent(uint32_t word) {
  vdk::guest::Enter(kTakeCapturedEvent);
  const uint32_t pending = *kPendingRememberedEvent;
  if (pending == 0 || word == 0) return 0;
  *GuestPtr<vdk::be_u32>{word} = pending;
  ForgetRememberedEvent();
  return 1;
}
VDK_GUEST_FUNCTION(kTakeCapturedEvent, TakeCapturedEvent);

}  // namespace tavo::sound::api
