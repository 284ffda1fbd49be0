// Helpers the voice, voice-query and routing files share: the player's parts as the voices use
// them, bounded walks over instances, parts, voices and sound nodes, and a once-only warning.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/api/game_voice_records.h"
#include "sound/api/instances_records.h"
#include "sound/api/voice_api.h"
#include "sound/playback/emitter/sound_emitter_records.h"
#include "sound/playback/listeners/sound_placement_records.h"

namespace tavo::sound::api::voice_detail {

// A voice's player is an emitter object: its placement (position, then velocity), its two
// parameter inputs and its hook owner (the route set whose links are the hooks).
inline constexpr uint32_t kPlayerPositionOffset =
    offsetof(playback::SoundEmitter, placement) + offsetof(playback::SoundPlacement, position);
inline constexpr uint32_t kPlayerVelocityOffset =
    offsetof(playback::SoundEmitter, placement) + offsetof(playback::SoundPlacement, velocity);
inline constexpr uint32_t kPlayerInputAOffset = offsetof(playback::SoundEmitter, parameter_a);
inline constexpr uint32_t kPlayerInputBOffset = offsetof(playback::SoundEmitter, parameter_b);

// Messages of this layer.
inline constexpr uint32_t kMessageStop = 1;
inline constexpr uint32_t kMessagePause = 2;
inline constexpr uint32_t kMessageResume = 3;
inline constexpr uint32_t kMessagePlayingQuery = 4;
inline constexpr uint32_t kMessageFilterQuery = 1000;
inline constexpr uint32_t kMessageRangeValues = 1100;
inline constexpr uint32_t kMessageFlush = 1101;

// Lists built from guest records may loop: no walk goes further than this many steps.
inline constexpr uint32_t kWalkLimit = 1u << 16;

// Warns once per kind for the process (a looping list, an over-full gather, a missing player).
void WarnOnce(const char* kind, uint32_t address);

// The voice's sound nodes, newest first: each the previous link of the one before.
inline uint32_t FirstNode(VoicePtr voice) {
  return voice->callbacks.previous;
}
inline uint32_t NextNode(uint32_t node) {
  return vdk::guest::At<SoundCallbackRecord>(node).previous;
}

// Calls visit(voice) for every voice of every registered instance in walk order (instances by
// ascending id, then parts and voices from their list heads) until it returns true; true when
// one did.
template <typename Visit>
bool ForEachVoice(Visit&& visit);

// Calls visit(voice) for each voice of one part, from the part's list head, until it returns
// true; true when one did.
template <typename Visit>
bool ForEachPartVoice(uint32_t part, Visit&& visit) {
  uint32_t voice = vdk::guest::At<SoundInstanceSlot>(part).voices.next;
  for (uint32_t steps = 0; voice != 0; ++steps) {
    if (steps == kWalkLimit) {
      WarnOnce("voice list", part);
      return false;
    }
    const uint32_t next = vdk::guest::At<SoundInstanceVoice>(voice).next;
    if (visit(VoicePtr(voice))) return true;
    voice = next;
  }
  return false;
}

// Calls visit(voice) for each voice of each part of one instance, as ForEachPartVoice does.
template <typename Visit>
bool ForEachInstanceVoice(uint32_t instance, Visit&& visit) {
  uint32_t part = vdk::guest::At<SoundInstance>(instance).slots.next;
  for (uint32_t steps = 0; part != 0; ++steps) {
    if (steps == kWalkLimit) {
      WarnOnce("part list", instance);
      return false;
    }
    const uint32_t next = vdk::guest::At<SoundInstanceSlot>(part).next;
    if (ForEachPartVoice(part, visit)) return true;
    part = next;
  }
  return false;
}

// The instances of the registry in ascending id order.
uint32_t FirstInstanceNode();
uint32_t NextInstanceNode(uint32_t node);  // 0 after the last
uint32_t InstanceOfNode(uint32_t node);

template <typename Visit>
bool ForEachVoice(Visit&& visit) {
  uint32_t steps = 0;
  for (uint32_t node = FirstInstanceNode(); node != 0; node = NextInstanceNode(node)) {
    if (++steps > kWalkLimit) {
      WarnOnce("instance map", node);
      return false;
    }
    const uint32_t instance = InstanceOfNode(node);
    if (instance != 0 && ForEachInstanceVoice(instance, visit)) return true;
  }
  return false;
}

}  // namespace tavo::sound::api::voice_detail
