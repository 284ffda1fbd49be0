// The slots of a sound instance: the free pool, the slot lists and each slot's voices.
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>
#include <vdkruntime/logging.h>

#include "sound/api/play_records.h"
#include "sound/api/voice_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/playback/instances/instance_lists_internal.h"
#include "sound/playback/instances/instance_slots_api.h"

namespace tavo::sound::playback {

using api::SoundInstanceSlot;
using api::VoicePtr;
using vdk::GuestPtr;

// Gets the slots of a sound instance from a free pool or fresh memory, links them, and finds,
// creates, messages, updates and releases their voices. A slot goes from Acquire through Init,
// which stores owner and key and gets the default voice, to Link; on the way back it is unlinked,
// its voices are released, and Release pushes it onto the pool. Lists hang off an embedded head
// that is itself a slot or voice: its next word is the first entry, and 0 ends the list. The
// shared pool head must be constructed before the first Acquire or Release.
bool SoundListWalkStopped(const char* site) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> reported;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    // The set holds the site's text, not its pointer, so two loops that pass the same name share
    // one warning.
    if (!reported.emplace(site).second) return false;
  }
  // Logged after the inner scope has released the mutex, so other walks are not held up by the log
  // call.
  VDK_LOG_WARN(framework::SoundLog(), "{}: the list does not end after {} links; walk stopped",
               site, kSoundListWalkLimit);
  // False on both paths: SoundListStep passes it on as the loop condition, which ends the walk.
  return false;
}

namespace {

GuestPtr<SoundInstanceSlot> Slot(uint32_t slot) {
  return GuestPtr<SoundInstanceSlot>(slot);
}

// The slot's embedded head voice: its next word is the first voice.
VoicePtr HeadVoice(uint32_t slot) {
  return Slot(slot).Field(&SoundInstanceSlot::voices);
}

uint32_t FirstVoice(uint32_t slot) {
  return Slot(slot)->voices.next;
}

// An event of 0 counts as kind 0, so a search without an event matches only voices whose
// speed_mode is 0.
int32_t EventKind(uint32_t event) {
  if (event == 0) return 0;
  return static_cast<int32_t>(GuestPtr<api::SoundEventRecord>(event)->kind);
}

// An object_id of -1 passes without a look at the range record. With an id of 5, first 0 and
// second 8 the voice is unusable, since both words must be nonzero.
bool VoiceIsUsable(VoicePtr voice) {
  if (voice->object_id == -1) return true;
  return voice->range_record.second != 0 && voice->range_record.first != 0;
}

// A state goes to the voice's player as a message without an argument block. A voice whose
// player could not be made has nothing to tell.
void SendState(VoicePtr voice, int32_t state) {
  const uint32_t player = voice->player;
  if (player == 0) return;
  framework::kSoundObjectMessageSlot(player, static_cast<uint32_t>(state), 0);
}

}  // namespace

// The 1 does not mean delivery: it is also returned when the voice has no player and nothing was
// sent.
uint32_t SoundVoiceSendCommand(uint32_t voice, int32_t state) {
  vdk::guest::Enter(kSoundVoiceSendCommand);
  SendState(VoicePtr(voice), state);
  return 1;
}
VDK_GUEST_FUNCTION(kSoundVoiceSendCommand, SoundVoiceSendCommand);

uint8_t SoundVoiceIsUsable(uint32_t voice) {
  vdk::guest::Enter(kSoundVoiceIsUsable);
  return VoiceIsUsable(VoicePtr(voice)) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSoundVoiceIsUsable, SoundVoiceIsUsable);

uint32_t SoundInstanceSlotAlloc(uint32_t size) {
  vdk::guest::Enter(kSoundInstanceSlotAlloc);
  return framework::kSoundAlloc(size);
}
VDK_GUEST_FUNCTION(kSoundInstanceSlotAlloc, SoundInstanceSlotAlloc);

void SoundInstanceSlotFree(uint32_t block) {
  vdk::guest::Enter(kSoundInstanceSlotFree);
  framework::kSoundFree(block);
}
VDK_GUEST_FUNCTION(kSoundInstanceSlotFree, SoundInstanceSlotFree);

// Overwrites both links without telling any neighbours, so it must not run on a slot that is still
// in a list. It also builds the head slots of the pool and of each instance.
uint32_t SoundInstanceSlotConstruct(uint32_t slot) {
  vdk::guest::Enter(kSoundInstanceSlotConstruct);
  Slot(slot)->table = api::kSoundInstanceSlotTable;
  Slot(slot)->owner = 0;
  // FirstVoice reads the head voice's next word, so the head has to be cleared before any walk of
  // the slot's voices.
  api::kSoundVoiceClear(HeadVoice(slot));
  Slot(slot)->next = 0;
  Slot(slot)->previous = 0;
  return slot;
}
VDK_GUEST_FUNCTION(kSoundInstanceSlotConstruct, SoundInstanceSlotConstruct);

uint32_t SoundInstanceSlotConstructWith(uint32_t slot, int32_t key, uint32_t owner) {
  vdk::guest::Enter(kSoundInstanceSlotConstructWith);
  SoundInstanceSlotConstruct(slot);
  // The voice that Init returns is dropped: the caller gets the slot back even when no default
  // voice could be had.
  SoundInstanceSlotInit(slot, owner, key);
  return slot;
}
VDK_GUEST_FUNCTION(kSoundInstanceSlotConstructWith, SoundInstanceSlotConstructWith);

void SoundInstanceSlotDestruct(uint32_t slot) {
  vdk::guest::Enter(kSoundInstanceSlotDestruct);
  Slot(slot)->table = api::kSoundInstanceSlotTable;
  // Must come before the head voice is destroyed, because the release loop reads the head again
  // for every voice.
  SoundInstanceSlotReleaseVoices(slot);
  api::kSoundVoiceDestroy(HeadVoice(slot));
}
VDK_GUEST_FUNCTION(kSoundInstanceSlotDestruct, SoundInstanceSlotDestruct);

uint32_t SoundInstanceSlotDelete(uint32_t slot, uint32_t flags) {
  vdk::guest::Enter(kSoundInstanceSlotDelete);
  SoundInstanceSlotDestruct(slot);
  if ((flags & 1u) != 0) framework::kSoundFree(slot);
  // After a free this is only an address and must not be dereferenced.
  return slot;
}
VDK_GUEST_FUNCTION(kSoundInstanceSlotDelete, SoundInstanceSlotDelete);

uint32_t SoundInstanceSlotInit(uint32_t slot, uint32_t owner, int32_t key) {
  vdk::guest::Enter(kSoundInstanceSlotInit);
  Slot(slot)->owner = owner;
  Slot(slot)->key = key;
  // Needs owner and key stored first, since GetVoice passes both to the new voice. If the slot
  // already has a voice with key -1 and kind 0, that one is returned and none is made.
  return SoundInstanceSlotGetVoice(slot, -1, 0);
}
VDK_GUEST_FUNCTION(kSoundInstanceSlotInit, SoundInstanceSlotInit);

// The first slot's previous link is the head, so taking out the first slot moves the head's next
// on without a special case. On a slot that is in no list both links are 0 and nothing changes.
void SoundInstanceSlotUnlink(uint32_t slot) {
  vdk::guest::Enter(kSoundInstanceSlotUnlink);
  const uint32_t previous = Slot(slot)->previous;
  const uint32_t next = Slot(slot)->next;
  if (previous != 0) Slot(previous)->next = next;
  if (next != 0) Slot(next)->previous = previous;
  Slot(slot)->next = 0;
  Slot(slot)->previous = 0;
}
VDK_GUEST_FUNCTION(kSoundInstanceSlotUnlink, SoundInstanceSlotUnlink);

// With head -> A, linking B gives head -> B -> A. The slot must be unlinked beforehand: its old
// neighbours are not updated here and would go on pointing at it.
uint32_t SoundInstanceSlotLink(uint32_t slot, uint32_t head) {
  vdk::guest::Enter(kSoundInstanceSlotLink);
  const uint32_t first = Slot(head)->next;
  Slot(slot)->previous = head;
  Slot(slot)->next = first;
  if (first != 0) Slot(first)->previous = slot;
  Slot(head)->next = slot;
  return slot;
}
VDK_GUEST_FUNCTION(kSoundInstanceSlotLink, SoundInstanceSlotLink);

uint32_t SoundInstanceSlotAcquire() {
  vdk::guest::Enter(kSoundInstanceSlotAcquire);
  // Release pushes at the front and this takes from the front, so the slot pooled last is reused
  // first. It is not constructed again and keeps its old key until Init.
  const uint32_t pooled = api::kSoundInstanceSlotPool->next;
  if (pooled != 0) {
    SoundInstanceSlotUnlink(pooled);
    return pooled;
  }
  const uint32_t block = framework::kSoundAlloc(sizeof(SoundInstanceSlot));
  if (block == 0) {
    framework::ReportSoundAllocFailure("SoundInstanceSlotAcquire", sizeof(SoundInstanceSlot));
    return 0;
  }
  return SoundInstanceSlotConstruct(block);
}
VDK_GUEST_FUNCTION(kSoundInstanceSlotAcquire, SoundInstanceSlotAcquire);

void SoundInstanceSlotRelease(uint32_t slot) {
  vdk::guest::Enter(kSoundInstanceSlotRelease);
  SoundInstanceSlotLink(slot, api::kSoundInstanceSlotPool.address());
}
VDK_GUEST_FUNCTION(kSoundInstanceSlotRelease, SoundInstanceSlotRelease);

void SoundInstanceSlotReleaseVoices(uint32_t slot) {
  vdk::guest::Enter(kSoundInstanceSlotReleaseVoices);
  uint32_t steps = 0;
  for (uint32_t voice = FirstVoice(slot);
       voice != 0 && SoundListStep(steps, "SoundInstanceSlotReleaseVoices");
       voice = FirstVoice(slot)) {
    // Unlinking first moves the head on to the following voice before the record is given back.
    // The loop then starts from the head again instead of trusting the links of a recycled voice.
    api::kUnlinkListNode(VoicePtr(voice));
    api::kSoundVoiceRelease(VoicePtr(voice));
    api::kRecycleSoundVoice(VoicePtr(voice));
    // A voice that did not leave the list (its links bent) ends the walk rather than looping.
    if (FirstVoice(slot) == voice) {
      Slot(slot)->voices.next = 0;
      break;
    }
  }
  Slot(slot)->owner = 0;
}
VDK_GUEST_FUNCTION(kSoundInstanceSlotReleaseVoices, SoundInstanceSlotReleaseVoices);

uint32_t SoundInstanceSlotFindVoice(uint32_t slot, int32_t voice_key, uint32_t event) {
  vdk::guest::Enter(kSoundInstanceSlotFindVoice);
  const int32_t kind = EventKind(event);
  uint32_t steps = 0;
  for (uint32_t voice = FirstVoice(slot);
       voice != 0 && SoundListStep(steps, "SoundInstanceSlotFindVoice");
       voice = VoicePtr(voice)->next) {
    // Both values must match: voice key -1 without an event finds only a voice with sub_id -1 and
    // speed_mode 0.
    if (VoicePtr(voice)->speed_mode == kind && VoicePtr(voice)->sub_id == voice_key) return voice;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kSoundInstanceSlotFindVoice, SoundInstanceSlotFindVoice);

uint32_t SoundInstanceSlotGetVoice(uint32_t slot, int32_t voice_key, uint32_t event) {
  vdk::guest::Enter(kSoundInstanceSlotGetVoice);
  const uint32_t found = SoundInstanceSlotFindVoice(slot, voice_key, event);
  if (found != 0) return found;
  const VoicePtr voice = api::kObtainSoundVoice(Slot(slot)->key);
  // No voice record could be had (no memory): nothing to initialise, no voice.
  if (voice.address() == 0) return 0;
  api::kSoundVoiceInit(voice, Slot(slot)->owner, Slot(slot)->key, voice_key, event);
  // The voice is not linked yet at this point, so it can be released and recycled without being
  // unlinked.
  if (!VoiceIsUsable(voice)) {
    api::kSoundVoiceRelease(voice);
    api::kRecycleSoundVoice(voice);
    return 0;
  }
  // The new voice becomes the slot's first, which is the one SoundInstanceIsBusy asks in the
  // default slot. The counter below therefore counts only voices that were linked, not ones found
  // or rejected.
  api::kLinkListNodeAfter(voice, HeadVoice(slot));
  *api::kSoundSlotVoicesCreated = *api::kSoundSlotVoicesCreated + 1;
  return voice.address();
}
VDK_GUEST_FUNCTION(kSoundInstanceSlotGetVoice, SoundInstanceSlotGetVoice);

uint32_t SoundInstanceSlotCommand(uint32_t slot, int32_t state, int32_t voice_key) {
  vdk::guest::Enter(kSoundInstanceSlotCommand);
  uint32_t steps = 0;
  for (uint32_t voice = FirstVoice(slot);
       voice != 0 && SoundListStep(steps, "SoundInstanceSlotCommand");
       voice = VoicePtr(voice)->next) {
    // Here -2 means every voice, while -1 is an ordinary key, that of the default voice. The
    // function returns 1 even when no voice matched.
    if (voice_key == -2 || VoicePtr(voice)->sub_id == voice_key) SendState(VoicePtr(voice), state);
  }
  return 1;
}
VDK_GUEST_FUNCTION(kSoundInstanceSlotCommand, SoundInstanceSlotCommand);

uint8_t SoundInstanceSlotUpdate(uint32_t slot) {
  vdk::guest::Enter(kSoundInstanceSlotUpdate);
  uint8_t alive = 0;
  uint32_t steps = 0;
  for (uint32_t voice = FirstVoice(slot);
       voice != 0 && SoundListStep(steps, "SoundInstanceSlotUpdate");
       voice = VoicePtr(voice)->next) {
    // No early exit on the first living voice: the rest still need their update in this pass. A
    // slot without voices yields 0, and SoundInstanceUpdateSlots then recycles it.
    if (api::kSoundVoiceUpdate(VoicePtr(voice), 0) != 0) alive = 1;
  }
  return alive;
}
VDK_GUEST_FUNCTION(kSoundInstanceSlotUpdate, SoundInstanceSlotUpdate);

void SoundInstanceSlotPoolAtExit() {
  vdk::guest::Enter(kSoundInstanceSlotPoolAtExit);
  // The pool head is a whole slot, so the ordinary destructor fits; it deals with the head's own
  // voices and does not walk the pooled slots behind it.
  SoundInstanceSlotDestruct(api::kSoundInstanceSlotPool.address());
}
VDK_GUEST_FUNCTION(kSoundInstanceSlotPoolAtExit, SoundInstanceSlotPoolAtExit);

void SoundInstanceSlotPoolInit() {
  vdk::guest::Enter(kSoundInstanceSlotPoolInit);
  // Sets the pool's next link to 0, so running this again later would drop all slots pooled by
  // then.
  SoundInstanceSlotConstruct(api::kSoundInstanceSlotPool.address());
  vdk::crt::Atexit(kSoundInstanceSlotPoolAtExit.kAddress);
}
VDK_GUEST_FUNCTION(kSoundInstanceSlotPoolInit, SoundInstanceSlotPoolInit);

}  // namespace tavo::sound::playback
