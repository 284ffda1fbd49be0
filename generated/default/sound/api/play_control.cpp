// Stop, pause, resume and signal posted to instances (no lock taken), the nested global pause,
// the stop of everything, and the reading of event records.
#include <cstdint>
#include <string_view>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/function_table.h>

#include "sound/api/play_internal.h"
#include "sound/api/sound_api.h"
#include "sound/framework/ids/id_registry_records.h"
#include "sound/playback/limit_groups/limit_group_registry_api.h"
#include "sound/playback/instances/sound_instances_api.h"
#include "sound/playback/instances/start_queue_api.h"

namespace tavo::sound::api {

using vdk::GuestPtr;

namespace {

// Instance commands.
inline constexpr uint32_t kCommandStop = 1;
inline constexpr uint32_t kCommandPause = 2;
inline constexpr uint32_t kCommandResume = 3;
// Shares the value 1 with the stop command but takes another route: stop is posted through the
// registry by instance id, while signal goes straight to one found instance along with a voice
// selector.
inline constexpr uint32_t kCommandSignal = 1;

// The stop of everything runs double updates until the update tick reaches this; a lock held
// elsewhere in every other update could keep the tick cycling, so the passes are bounded.
inline constexpr int32_t kFlushTick = 5;
// Caps the flush loop at 50 passes of two updates, so at most 100 updates run there even if the
// tick never reaches 5.
inline constexpr int32_t kMostFlushPasses = 50;

void Post(uint32_t command, int32_t instance) {
  kPostSoundInstanceCommand(GetSoundInstanceRegistry().address(), command, instance);
}

}  // namespace

// Checks only that the record's own bytes can be read. The addresses stored inside it, such as the
// target and the name, still need their own checks before use.
bool EventRecordReadable(uint32_t event) {
  return vdk::guest::HoldsBytes(event, sizeof(SoundEventRecord));
}

uint32_t EventTarget(GuestPtr<SoundEventRecord> event) {
  const uint32_t reference = event->target;
  if (reference == 0) return 0;
  if (!vdk::guest::HoldsBytes(reference, sizeof(framework::SoundRef))) return 0;
  return GuestPtr<framework::SoundRef>(reference)->object;
}

bool TargetTakesCalls(uint32_t target) {
  // The start check (slot 1), the class (slot 6) and the resolve (slot 7) of an eight-word table.
  constexpr uint32_t kSlots[] = {1, 6, 7};
  // Eight four-byte words make 32 bytes, so the highest slot used, 7, at bytes 28 to 31, is still
  // inside the checked range.
  constexpr uint32_t kTableBytes = 4 * 8;
  if ((target & 3) != 0 || !vdk::guest::HoldsBytes(target, sizeof(vdk::be_u32))) return false;
  const uint32_t table = *GuestPtr<vdk::be_u32>{target};
  if ((table & 3) != 0 || !vdk::guest::HoldsBytes(table, kTableBytes)) return false;
  for (const uint32_t slot : kSlots) {
    const uint32_t code = *GuestPtr<vdk::be_u32>{table + 4 * slot};
    // The order matters: the table is read only for a code address it serves, and an address it
    // serves may still have no function there, which also refuses the target.
    if (!vdk::runtime::FunctionTableServes(code) ||
        vdk::runtime::ReadFunctionTable(vdk::guest::Base(), code) == nullptr) {
      return false;
    }
  }
  return true;
}

// Reads exactly as many bytes as the prefix has and compares them by length, so no terminator is
// needed. For "speech_" that is 7 bytes of the name; a prefix longer than the 16-byte buffer never
// matches.
bool EventNameHasPrefix(GuestPtr<SoundEventRecord> event, std::string_view prefix) {
  char text[16] = {};
  if (prefix.size() > sizeof text) return false;
  const uint32_t name = event->name;
  if (name == 0 || !vdk::memory::TryReadGuest(vdk::guest::Base(), name, text, prefix.size())) {
    return false;
  }
  return std::string_view{text, prefix.size()} == prefix;
}

bool TargetPropertyIsDefault(uint32_t target, std::string_view name) {
  static_cast<void>(target);
  static_cast<void>(name);
  return true;
}

int32_t SoundSwitchOverride() {
  // The word is stored complemented: a stored 0 reads as -1, meaning no override, and an override
  // of 3 is stored as -4. Code that writes the word must complement it too.
  return ~*kSoundSwitchOverride;
}

// The word and the reference it names come from records scripts build: either one that cannot
// be read is no target.
uint32_t SoundHandleGetTarget(uint32_t reference) {
  vdk::guest::Enter(kSoundHandleGetTarget);
  if (!vdk::guest::HoldsBytes(reference, sizeof(vdk::be_u32))) return 0;
  // One more step than EventTarget: the argument is the address of the word holding the reference,
  // not the reference itself.
  const uint32_t record = *GuestPtr<vdk::be_u32>{reference};
  if (record == 0 || !vdk::guest::HoldsBytes(record, sizeof(framework::SoundRef))) return 0;
  return GuestPtr<framework::SoundRef>(record)->object;
}
VDK_GUEST_FUNCTION(kSoundHandleGetTarget, SoundHandleGetTarget);

void StopSoundInstance(int32_t instance) {
  vdk::guest::Enter(kStopSoundInstance);
  // Pause goes out before stop, so every stop, for one instance or for all, posts two commands in
  // this order.
  Post(kCommandPause, instance);
  Post(kCommandStop, instance);
}
VDK_GUEST_FUNCTION(kStopSoundInstance, StopSoundInstance);

void PauseSoundInstance(int32_t instance) {
  vdk::guest::Enter(kPauseSoundInstance);
  Post(kCommandPause, instance);
}
VDK_GUEST_FUNCTION(kPauseSoundInstance, PauseSoundInstance);

void ResumeSoundInstance(int32_t instance) {
  vdk::guest::Enter(kResumeSoundInstance);
  Post(kCommandResume, instance);
}
VDK_GUEST_FUNCTION(kResumeSoundInstance, ResumeSoundInstance);

void SignalSoundInstanceById(int32_t selector, int32_t instance) {
  vdk::guest::Enter(kSignalSoundInstanceById);
  // An id with no instance is ignored. The selector picks voices inside the one instance found
  // here.
  const uint32_t found = FindSoundInstance(GetSoundInstanceRegistry(), instance);
  if (found != 0) playback::kSoundInstanceCommand(found, kCommandSignal, selector);
}
VDK_GUEST_FUNCTION(kSignalSoundInstanceById, SignalSoundInstanceById);

void PushSoundPause() {
  vdk::guest::Enter(kPushSoundPause);
  // Only the push from depth 0 posts the pause; deeper pushes just count.
  if (*kSoundPauseDepth == 0) PauseSoundInstance(kEveryInstance);
  *kSoundPauseDepth = *kSoundPauseDepth + 1;
}
VDK_GUEST_FUNCTION(kPushSoundPause, PushSoundPause);

void PopSoundPause() {
  vdk::guest::Enter(kPopSoundPause);
  *kSoundPauseDepth = *kSoundPauseDepth - 1;
  // After two pushes the first pop leaves 1 and returns here; the second reaches 0 and resumes
  // every instance.
  if (*kSoundPauseDepth > 0) return;
  *kSoundPauseDepth = 0;
  ResumeSoundInstance(kEveryInstance);
}
VDK_GUEST_FUNCTION(kPopSoundPause, PopSoundPause);

void StopAllSoundsAndFlush() {
  vdk::guest::Enter(kStopAllSoundsAndFlush);
  // Deferred starts are dropped first, so that the updates below do not start them.
  playback::kSoundStartQueueFlush();
  UpdateSoundEngine();
  PushSoundPause();
  StopSoundInstance(kEveryInstance);
  *kSoundUpdateTick = 0;
  // The tick is read again before each pass because the updates run between the reads. If they
  // leave it alone, it goes from 0 to 5 in five passes, which is ten updates.
  for (int32_t pass = 0; pass < kMostFlushPasses && *kSoundUpdateTick < kFlushTick; ++pass) {
    UpdateSoundEngine();
    UpdateSoundEngine();
    *kSoundUpdateTick = *kSoundUpdateTick + 1;
  }
  // The groups are cleared only after the update passes have given the posted stops time to take
  // effect.
  playback::kSoundLimitGroupRegistryClear(playback::kGetSoundLimitGroupRegistry());
  BroadcastVoiceMessage1101();
  ForgetRememberedEvent();
  *kSoundPauseDepth = 0;
}
VDK_GUEST_FUNCTION(kStopAllSoundsAndFlush, StopAllSoundsAndFlush);

}  // namespace tavo::sound::api
