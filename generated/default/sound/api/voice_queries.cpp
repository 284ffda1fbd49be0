// The voice queries: whether an event's target or a play id still plays on a voice, the gather
// of the objects bound to a voice's node, and stop, pause and resume by play id.
#include <mutex>
#include <set>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/guest_memory.h>

#include "sound/api/callback_records_api.h"
#include "sound/api/instance_registry_api.h"
#include "sound/api/play_api.h"
#include "sound/api/voice_api.h"
#include "sound/api/voice_internal.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/framework/parameters/value_refs_api.h"
#include "sound/playback/instances/start_queue_api.h"

namespace tavo::sound::api {
namespace {

using vdk::guest::At;
using namespace voice_detail;

uint32_t NodeWithTarget(VoicePtr voice, uint32_t target) {
  return FindVoiceNodeByTarget(voice, target).address();
}
uint32_t NodeWithId(VoicePtr voice, uint32_t id) {
  return FindVoiceNodeById(voice, id).address();
}

// The objects the hook owner of the voice's player binds to the node, into the buffer: the number
// the owner reports (which may be more than the capacity).
uint32_t GatherNodeObjects(VoicePtr voice, uint32_t node, uint32_t array, uint32_t capacity) {
  const uint32_t player = voice->player;
  if (player == 0) return 0;
  return kSoundHookOwnerGather(kSoundPlayerHookOwner(player), node, -1, array, capacity);
}

// How many of the count gathered objects the buffer really holds.
uint32_t StoredCount(uint32_t count, uint32_t capacity, uint32_t where) {
  if (count <= capacity) return count;
  WarnOnce("gather over capacity", where);
  return capacity;
}

// True when one of the objects gathered for the node answers the playing query.
bool AnyGatheredPlays(VoicePtr voice, uint32_t node, VoiceGather user) {
  const auto buffer = VoiceGatherBuffer(user);
  const uint32_t count =
      StoredCount(GatherNodeObjects(voice, node, buffer.address(), kVoiceQueryGatherCapacity),
                  kVoiceQueryGatherCapacity, voice.address());
  for (uint32_t k = 0; k < count; ++k) {
    vdk::guest::StackLocal<framework::ValueRef> answer;
    framework::kInitLocalValueRef(framework::ValueRefPtr(answer.address()));
    kSoundObjectMessage(buffer[k], kMessagePlayingQuery, answer.address());
    if (framework::kGetValueRefBool(framework::ValueRefPtr(answer.address())) != 0) return true;
  }
  return false;
}

// Message (message, 0) to the objects bound to the first voice node with the play id.
void SendToObjectsOfId(uint32_t id, uint32_t message, VoiceGather user) {
  const auto buffer = VoiceGatherBuffer(user);
  const uint32_t count =
      StoredCount(FindVoiceTarget(id, buffer.address(), kVoiceQueryGatherCapacity),
                  kVoiceQueryGatherCapacity, id);
  for (uint32_t k = 0; k < count; ++k)
    kSoundObjectMessage(buffer[k], message, 0);
}

}  // namespace

uint8_t IsSoundEventPlaying(uint32_t event) {
  vdk::guest::Enter<"IsSoundEventPlaying">();
  if (event == 0xFFFFFFFFu || event == 0) return 0;
  // The record comes from a script: one whose target word cannot be read is no record either.
  const uint32_t target_word = event + offsetof(SoundEventRecord, target);
  uint8_t word[4];
  if (!vdk::memory::TryReadGuest(vdk::guest::Base(), target_word, word, sizeof word)) return 0;
  const uint32_t target = kSoundHandleGetTarget(target_word);
  if (target == 0) return 0;
  return ForEachVoice([&](VoicePtr voice) { return VoiceTargetPlaying(voice, target) != 0; }) ? 1
                                                                                              : 0;
}

uint8_t VoiceTargetPlaying(VoicePtr voice, uint32_t target) {
  vdk::guest::Enter<"VoiceTargetPlaying">();
  const uint32_t node = NodeWithTarget(voice, target);
  if (node == 0) return 0;
  if (AnyGatheredPlays(voice, node, VoiceGather::kTargetPlaying)) return 1;
  return kVoiceTargetFallback(target, voice);
}

uint8_t VoiceIdPlaying(VoicePtr voice, uint32_t id) {
  vdk::guest::Enter<"VoiceIdPlaying">();
  const uint32_t node = NodeWithId(voice, id);
  if (node != 0 && AnyGatheredPlays(voice, node, VoiceGather::kIdPlaying)) return 1;
  return kVoiceIdFallback(id, voice);
}

uint32_t QueryVoiceNodesById(VoicePtr voice, uint32_t id, uint32_t array, uint32_t capacity) {
  vdk::guest::Enter<"QueryVoiceNodesById">();
  const uint32_t node = NodeWithId(voice, id);
  if (node == 0) return 0;
  return GatherNodeObjects(voice, node, array, capacity);
}

uint32_t FindVoiceTarget(uint32_t id, uint32_t array, uint32_t capacity) {
  vdk::guest::Enter<"FindVoiceTarget">();
  uint32_t found = 0;
  ForEachVoice([&](VoicePtr voice) {
    found = QueryVoiceNodesById(voice, id, array, capacity);
    return found != 0;
  });
  return found;
}

void StopSoundsById(uint32_t id) {
  vdk::guest::Enter(kStopSoundsById);
  SendToObjectsOfId(id, kMessageStop, VoiceGather::kStopById);
}
VDK_GUEST_FUNCTION(kStopSoundsById, StopSoundsById);

void PauseSoundsById(uint32_t id) {
  vdk::guest::Enter(kPauseSoundsById);
  SendToObjectsOfId(id, kMessagePause, VoiceGather::kPauseById);
}
VDK_GUEST_FUNCTION(kPauseSoundsById, PauseSoundsById);

void ResumeSoundsById(uint32_t id) {
  vdk::guest::Enter(kResumeSoundsById);
  SendToObjectsOfId(id, kMessageResume, VoiceGather::kResumeById);
}
VDK_GUEST_FUNCTION(kResumeSoundsById, ResumeSoundsById);

uint8_t VoiceTargetFallback(uint32_t target, VoicePtr voice) {
  vdk::guest::Enter(kVoiceTargetFallback);
  return playback::kSoundStartQueueHasEventVoice(target, voice.address()) != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kVoiceTargetFallback, VoiceTargetFallback);

uint8_t VoiceIdFallback(uint32_t id, VoicePtr voice) {
  vdk::guest::Enter(kVoiceIdFallback);
  return playback::kSoundStartQueueHasSerialVoice(id, voice.address()) != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kVoiceIdFallback, VoiceIdFallback);

void BroadcastVoiceMessage1101() {
  vdk::guest::Enter<"BroadcastVoiceMessage1101">();
  ForEachVoice([](VoicePtr voice) {
    if (voice->player != 0) kSoundObjectMessage(voice->player, kMessageFlush, 0);
    return false;
  });
}

namespace voice_detail {

void WarnOnce(const char* kind, uint32_t address) {
  // Each kind text warns once for the process, whatever the other kinds did.
  // Never destroyed: exit routines that run after static destruction may still warn.
  static auto* const lock = new std::mutex;
  static auto* const said = new std::set<std::string, std::less<>>;
  {
    const std::lock_guard<std::mutex> hold(*lock);
    if (!said->emplace(kind).second) return;
  }
  VDK_LOG_WARN(framework::SoundLog(), "sound voices: {} (at {:08X}); nothing more is done there",
               kind, address);
}

uint32_t FirstInstanceNode() {
  const auto registry = GetSoundInstanceRegistry();
  const auto tree = registry.Field(&SoundInstanceRegistry::instances);
  if (tree->head == 0) return 0;
  const uint32_t node = framework::SoundTreeBegin(tree);
  return node == framework::SoundTreeEnd(tree) ? 0 : node;
}

uint32_t NextInstanceNode(uint32_t node) {
  const auto tree = GetSoundInstanceRegistry().Field(&SoundInstanceRegistry::instances);
  const uint32_t next = framework::SoundTreeNext(node);
  return next == framework::SoundTreeEnd(tree) ? 0 : next;
}

uint32_t InstanceOfNode(uint32_t node) {
  return At<SoundInstanceEntry>(framework::SoundTreeElement(node)).instance;
}

}  // namespace voice_detail
}  // namespace tavo::sound::api
