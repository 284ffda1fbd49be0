// The game-side voice: obtained from a free list or made new, initialised for an instance's
// emitter, polled once in five frames for position, speed, range and listener relevance, and
// released and recycled when its part is done with it.
#include <array>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/exit.h>

#include "sound/api/callback_records_api.h"
#include "sound/api/emitter_callbacks_records.h"
#include "sound/api/engine_api.h"
#include "sound/api/instance_registry_api.h"
#include "sound/api/parameters_api.h"
#include "sound/api/play_records.h"
#include "sound/api/voice_api.h"
#include "sound/api/voice_internal.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/framework/parameters/sound_parameter_records.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/framework/strings/sound_utilities_records.h"
#include "sound/playback/emitter/child_set_records.h"
#include "sound/playback/listeners/game_listeners_api.h"
#include "sound/playback/instances/start_queue_api.h"
#include "sound/values/float_type_api.h"
#include "sound/values/value_types_api.h"
#include "sound/values/value_types_records.h"

namespace tavo::sound::api {
namespace {

using framework::SoundVector3;
using vdk::guest::At;
using vdk::guest::StackLocal;
using namespace voice_detail;

inline constexpr uint32_t kVoiceSize = sizeof(SoundInstanceVoice);
static_assert(kVoiceSize == 104);

int32_t LoweredByOne(int32_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) - 1u);
}

// Deleting destructors take the flags word; 1 frees the object.
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t object, uint32_t flags)> kDeleteObject;
// The start-up objects make a voice's player.
inline constexpr vdk::guest::Method<7, uint32_t(uint32_t factory)> kMakePlayer;
// A parameter directory's look-up by name: slot 0 (directory, name) -> the parameter or 0.
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t directory, uint32_t name)>
    kDirectoryFindParameter;

// The emitter callbacks of the voice's instance, by entry number.
uint32_t Callback(VoicePtr voice, uint32_t entry) {
  return At<SoundInstance>(voice->instance).callbacks[entry];
}
uint32_t AskVector(VoicePtr voice, uint32_t entry, uint32_t out) {
  const uint32_t callback = Callback(voice, entry);
  if (callback == 0) return 0;
  return vdk::guest::Call<uint32_t(int32_t, int32_t, uint32_t)>(callback, voice->object_id,
                                                                voice->sub_id, out);
}

void SendToPlayer(VoicePtr voice, uint32_t message, uint32_t argument) {
  if (voice->player != 0) kSoundObjectMessage(voice->player, message, argument);
}

// Writes the parameter names into the program data the first time a voice needs them.
uint32_t ParameterName(uint32_t slot) {
  const uint32_t address = kVoiceParameterNames + slot * kVoiceParameterNameSize;
  if (At<vdk::be_u8>(address) == 0) {
    vdk::guest::WriteString(address, slot == 0 ? kVoiceParameterNameA : kVoiceParameterNameB,
                            kVoiceParameterNameSize);
  }
  return address;
}

// The float type makes the speed parameters (named, no initial value).
uint32_t MakeSpeedParameter(uint32_t slot) {
  const uint32_t factory = values::kGetSoundFloatType();
  if (factory == 0) return 0;
  return values::kValueTypeNewParameter(factory, ParameterName(slot), 0);
}

// The group whose load is 0, else the least loaded, the lowest index on ties.
int32_t ChooseUpdateGroup() {
  int32_t best = 0;
  for (int32_t group = 0; group < kSoundVoiceUpdateGroups; ++group) {
    const int32_t load = kSoundVoiceGroupLoads[group];
    if (load == 0) return group;
    if (load < kSoundVoiceGroupLoads[best]) best = group;
  }
  return best;
}

bool ValidGroup(int32_t group) {
  return group >= 0 && group < kSoundVoiceUpdateGroups;
}

// True when every component compares equal, so any difference or a NaN counts as a change.
bool SameVector(const SoundVector3& a, uint32_t b_address) {
  const auto& b = At<SoundVector3>(b_address);
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The player's text parameter (looked up in the parameter directory of its route set) gets the
// text mirror as a listener, so that the text it is given reaches the game's text slots.
void MirrorPlayerText(uint32_t player) {
  const uint32_t directory =
      At<playback::SoundChildSet>(player + offsetof(playback::SoundEmitter, routes)).local_registry;
  if (directory == 0) return;
  StackLocal<std::array<char, kVoiceTextParameterNameSize>> name;
  vdk::guest::WriteString(name.address(), kVoiceTextParameterName, kVoiceTextParameterNameSize);
  const uint32_t parameter = kDirectoryFindParameter(directory, name.address());
  // The mirror reads the value as a text: a parameter of another kind under that name (from
  // the data) gets no mirror.
  if (parameter == 0 ||
      At<framework::SoundParameter>(parameter).type != values::GetStringValueType())
    return;
  if (*kVoiceTextMirror == 0) TextSlotMirrorConstruct(kVoiceTextMirror.address());
  framework::kAddParameterListener(parameter, kVoiceTextMirror.address());
}

}  // namespace

void SoundVoiceFreeListsInit() {
  vdk::guest::Enter<"SoundVoiceFreeListsInit">();
  if (*kSoundVoiceFreeListsBuilt != 0) return;
  *kSoundVoiceFreeListsBuilt = 1;
  kSoundVoiceClear(kSoundVoiceFreeListNoObject);
  kSoundVoiceClear(kSoundVoiceFreeList);
  vdk::crt::Atexit(kSoundVoiceFreeListsAtExit.kAddress);
}

void SoundVoiceFreeListsAtExit() {
  vdk::guest::Enter(kSoundVoiceFreeListsAtExit);
  for (const VoicePtr list : {kSoundVoiceFreeListNoObject, kSoundVoiceFreeList}) {
    for (uint32_t steps = 0; list->next != 0; ++steps) {
      if (steps == kWalkLimit) {
        WarnOnce("voice free list", list.address());
        break;
      }
      const VoicePtr voice(list->next);
      kUnlinkListNode(voice);
      kSoundVoiceDestroy(voice);
      framework::kSoundFree(voice.address());
    }
    kSoundVoiceDestroy(list);
  }
  *kSoundVoiceFreeListsBuilt = 0;
}
VDK_GUEST_FUNCTION(kSoundVoiceFreeListsAtExit, SoundVoiceFreeListsAtExit);

VoicePtr ObtainSoundVoice(int32_t object_id) {
  vdk::guest::Enter(kObtainSoundVoice);
  SoundVoiceFreeListsInit();
  const VoicePtr list = object_id == -1 ? kSoundVoiceFreeListNoObject : kSoundVoiceFreeList;
  if (list->next != 0) {
    const VoicePtr voice(list->next);
    kUnlinkListNode(voice);
    return voice;
  }
  const uint32_t block = framework::kSoundAlloc(kVoiceSize);
  if (block == 0) {
    framework::ReportSoundAllocFailure("ObtainSoundVoice", kVoiceSize);
    return VoicePtr(0);
  }
  const VoicePtr voice(block);
  SoundVoiceConstruct(voice, object_id);
  // A voice without a player cannot play: it is not handed out.
  if (voice->player == 0) {
    framework::kSoundFree(block);
    return VoicePtr(0);
  }
  return voice;
}
VDK_GUEST_FUNCTION(kObtainSoundVoice, ObtainSoundVoice);

void SoundVoiceClear(VoicePtr voice) {
  vdk::guest::Enter(kSoundVoiceClear);
  voice->next = 0;
  voice->link_slot = 0;
  voice->source_object = 0;
  voice->player = 0;
  voice->parameter_a = 0;
  voice->parameter_b = 0;
  voice->instance = 0;
  SoundCallbackRecordConstruct(voice.Field(&SoundInstanceVoice::callbacks));
}
VDK_GUEST_FUNCTION(kSoundVoiceClear, SoundVoiceClear);

void SoundVoiceConstruct(VoicePtr voice, int32_t object_id) {
  vdk::guest::Enter<"SoundVoiceConstruct">();
  SoundVoiceClear(voice);
  SoundVoiceSetObject(voice, object_id);
}

void SoundVoiceSetObject(VoicePtr voice, int32_t object_id) {
  vdk::guest::Enter<"SoundVoiceSetObject">();
  voice->object_id = object_id;
  const auto registry = GetSoundInstanceRegistry();
  const uint32_t factory =
      object_id != -1 ? uint32_t(registry->startup_entry) : uint32_t(registry->startup_object_a);
  // Before the start-up objects are loaded there is nothing to make players with.
  if (factory == 0) {
    WarnOnce("no start-up object for players", registry.address());
    return;
  }
  voice->player = kMakePlayer(factory);
  if (object_id == -1 && voice->player != 0) MirrorPlayerText(voice->player);
}

void SoundVoiceConstructAndInit(VoicePtr voice, uint32_t instance, int32_t object_id,
                                int32_t sub_id, uint32_t event) {
  vdk::guest::Enter<"SoundVoiceConstructAndInit">();
  SoundVoiceConstruct(voice, object_id);
  kSoundVoiceInit(voice, instance, object_id, sub_id, event);
}

void SoundVoiceInit(VoicePtr voice, uint32_t instance, int32_t object_id, int32_t sub_id,
                    uint32_t event) {
  vdk::guest::Enter(kSoundVoiceInit);
  const int32_t group = ChooseUpdateGroup();
  voice->update_group = group;
  kSoundVoiceGroupLoads[group] = kSoundVoiceGroupLoads[group] + 1;

  const uint32_t player = voice->player;
  const uint32_t input_a = player + kPlayerInputAOffset;
  if (voice->instance != instance) {
    if (voice->instance != 0 && player != 0)
      kSoundInputDetach(input_a, At<SoundInstance>(voice->instance).object);
    voice->instance = instance;
    if (player != 0)
      kSoundInputAttach(input_a, At<SoundInstance>(instance).object, kSoundUnitWeight);
  }
  voice->lost = 0;
  voice->object_id = object_id;
  voice->sub_id = sub_id;
  voice->muted = 0;

  if (event != 0) {
    const auto& record = At<SoundEventRecord>(event);
    voice->speed_mode = static_cast<int32_t>(uint32_t(record.kind));
    // The four floats after the name pointer, moved as they are.
    voice->scale_a = record.spread;
    voice->offset_a = record.limit_group;
    voice->scale_b = record.scale_b;
    voice->offset_b = record.offset_b;
  } else {
    voice->speed_mode = 0;
    voice->scale_a = kSoundUnsetValue;
    voice->offset_a = kSoundUnsetValue;
    voice->scale_b = kSoundUnsetValue;
    voice->offset_b = kSoundUnsetValue;
  }

  if (voice->speed_mode != 0 && player != 0) {
    voice->parameter_a = MakeSpeedParameter(0);
    voice->parameter_b = MakeSpeedParameter(1);
    if (voice->parameter_a != 0) kSoundInputAttach(input_a, voice->parameter_a, kSoundUnitWeight);
    if (voice->parameter_b != 0)
      kSoundInputAttach(player + kPlayerInputBOffset, voice->parameter_b, kSoundUnitWeight);
  }

  const uint32_t range = voice.Field(&SoundInstanceVoice::range_record).address();
  if (object_id != -1) {
    AskVector(voice, kEmitterRangeEntry, range);
    // Lowered so that the next range poll sees a change; the emitter's answer may be any word,
    // and the lowering wraps as the console's add does.
    voice->range_record.first = LoweredByOne(voice->range_record.first);
    voice->range_record.second = LoweredByOne(voice->range_record.second);
    kSoundVoiceUpdate(voice, 1);
  } else {
    kCopyDefaultSoundRecord(range);
  }
}
VDK_GUEST_FUNCTION(kSoundVoiceInit, SoundVoiceInit);

uint8_t SoundVoiceUpdate(VoicePtr voice, uint32_t force) {
  vdk::guest::Enter(kSoundVoiceUpdate);
  if (voice->update_group != *kSoundUpdateTick && force == 0) return 1;
  const bool attached = voice->object_id != -1;
  const uint32_t player = voice->player;
  const bool proceeds = playback::kSoundStartQueueHasVoice(voice.address()) == 1 ||
                        (player != 0 && kSoundHookOwnerBusy(kSoundPlayerHookOwner(player)) != 0) ||
                        force != 0;
  uint8_t result = attached ? 0 : 1;
  if (attached && proceeds && voice->lost == 0) {
    voice->lost = SoundVoicePollMotion(voice) == 0 ? 1 : 0;
    if (SoundVoicePollRange(voice) != 0) {
      voice->lost = 0;
    } else if (voice->lost == 1) {
      SendToPlayer(voice, kMessageStop, 0);
    }
    SoundVoiceCheckRelevance(voice);
    result = 1;
  }
  if (proceeds && voice->muted == 0 && player != 0) kSoundPlayerFlush(player);
  return result;
}
VDK_GUEST_FUNCTION(kSoundVoiceUpdate, SoundVoiceUpdate);

uint32_t SoundVoicePollMotion(VoicePtr voice) {
  vdk::guest::Enter<"SoundVoicePollMotion">();
  if (voice->object_id == -1) return 1;
  const uint32_t player = voice->player;
  if (player == 0) return 0;
  StackLocal<SoundVector3> position;
  if (AskVector(voice, kEmitterPositionEntry, position.address()) == 0) return 0;
  if (!SameVector(*position, player + kPlayerPositionOffset))
    kSoundPlayerSetPosition(player, position->x, position->y, position->z);
  if (voice->speed_mode == 0) return 1;

  StackLocal<SoundVector3> velocity;
  if (AskVector(voice, kEmitterVelocityEntry, velocity.address()) == 0) return 1;
  if (SameVector(*velocity, player + kPlayerVelocityOffset)) return 1;
  const float vx = velocity->x, vy = velocity->y, vz = velocity->z;
  float sum = vy * vy;
  sum = vdk::ppc::MultiplyAddSingle(vx, vx, sum);
  sum = vdk::ppc::MultiplyAddSingle(vz, vz, sum);
  const float speed = std::sqrt(sum);
  const float value_a = vdk::ppc::MultiplyAddSingle(voice->scale_a, speed, voice->offset_a);
  switch (voice->speed_mode) {
    case 2:
      if (voice->parameter_b != 0) framework::kSoundParameterSetValue(voice->parameter_b, value_a);
      break;
    case 3:
      if (voice->parameter_b != 0) {
        const int32_t level = vdk::ppc::ConvertToInt32TowardZero(value_a);
        framework::kSoundParameterSetValue(voice->parameter_b, SoundLevelToValue(level));
      }
      break;
    case 4:
      if (voice->parameter_a != 0) framework::kSoundParameterSetValue(voice->parameter_a, value_a);
      if (voice->parameter_b != 0) {
        framework::kSoundParameterSetValue(
            voice->parameter_b,
            vdk::ppc::MultiplyAddSingle(voice->scale_b, speed, voice->offset_b));
      }
      break;
    default:
      break;
  }
  return 1;
}

uint32_t SoundVoicePollRange(VoicePtr voice) {
  vdk::guest::Enter<"SoundVoicePollRange">();
  if (voice->object_id == -1) return 1;
  StackLocal<EmitterRangeRecord> range;
  if (AskVector(voice, kEmitterRangeEntry, range.address()) == 0) return 0;
  auto& stored = voice->range_record;
  if (range->first != stored.first || range->second != stored.second) {
    StackLocal<SoundVector3> values;
    ConvertRangeRecord(values.address(), range.address());
    SendToPlayer(voice, kMessageRangeValues, values.address());
    stored = *range;
  }
  return 1;
}

void ConvertRangeRecord(uint32_t message_record, uint32_t range_record) {
  vdk::guest::Enter<"ConvertRangeRecord">();
  const auto& range = At<EmitterRangeRecord>(range_record);
  auto& values = At<SoundVector3>(message_record);
  values.x = static_cast<float>(int32_t(range.first)) * kRangeValueScale;
  values.y = static_cast<float>(int32_t(range.second)) * kRangeValueScale;
  values.z = SoundLevelToValue(range.level);
}

uint32_t SoundVoiceCheckRelevance(VoicePtr voice) {
  vdk::guest::Enter<"SoundVoiceCheckRelevance">();
  if (voice->object_id == -1) return 1;
  const uint32_t callback = Callback(voice, kEmitterRelevanceEntry);
  const auto listeners =
      playback::kGetSoundGameListenerRegistry().Field(&playback::SoundGameListenerRegistry::tree);
  bool relevant = true;
  if (listeners->head != 0 && listeners->count != 0) {
    relevant = false;
    const uint32_t end = framework::SoundTreeEnd(listeners);
    uint32_t steps = 0;
    for (uint32_t node = framework::SoundTreeBegin(listeners); node != end && !relevant;
         node = framework::SoundTreeNext(node)) {
      if (++steps > kWalkLimit) {
        WarnOnce("listener map", listeners.address());
        break;
      }
      const int32_t id = At<vdk::be_s32>(framework::SoundTreeElement(node));
      relevant = callback != 0 && vdk::guest::Call<uint32_t(int32_t, int32_t, int32_t)>(
                                      callback, voice->object_id, voice->sub_id, id) != 0;
    }
  }
  if (relevant) {
    if (voice->muted == 1) {
      SendToPlayer(voice, kMessageResume, 0);
      voice->muted = 0;
    }
    return 1;
  }
  if (voice->muted == 0) {
    SendToPlayer(voice, kMessagePause, 0);
    voice->muted = 1;
  }
  return 0;
}

void SoundVoiceRelease(VoicePtr voice) {
  vdk::guest::Enter(kSoundVoiceRelease);
  if (voice->parameter_a != 0) kDeleteObject(voice->parameter_a, 1);
  if (voice->parameter_b != 0) kDeleteObject(voice->parameter_b, 1);
  voice->parameter_a = 0;
  voice->parameter_b = 0;
  // Only a voice that was given a group counts in one.
  const int32_t group = voice->update_group;
  if (ValidGroup(group) && kSoundVoiceGroupLoads[group] > 0)
    kSoundVoiceGroupLoads[group] = kSoundVoiceGroupLoads[group] - 1;
  voice->update_group = -1;
}
VDK_GUEST_FUNCTION(kSoundVoiceRelease, SoundVoiceRelease);

void SoundVoiceDestroy(VoicePtr voice) {
  vdk::guest::Enter(kSoundVoiceDestroy);
  if (voice->player == 0) return;
  SoundVoiceRelease(voice);
  kDeleteObject(voice->player, 1);
  voice->player = 0;
  if (voice->source_object != 0) {
    kDeleteObject(voice->source_object, 1);
    voice->source_object = 0;
  }
}
VDK_GUEST_FUNCTION(kSoundVoiceDestroy, SoundVoiceDestroy);

void RecycleSoundVoice(VoicePtr voice) {
  vdk::guest::Enter(kRecycleSoundVoice);
  // A voice still on a list (recycled twice, or never unlinked) is left there: linked again it
  // would become its own successor, and the pool would hand it out, and free it, twice.
  if (voice->link_slot != 0) {
    WarnOnce("voice recycled while on a list", voice.address());
    return;
  }
  // Voices without a game object go to a list of their own: they keep the player made for them.
  kLinkListNodeAfter(voice,
                     voice->object_id == -1 ? kSoundVoiceFreeListNoObject : kSoundVoiceFreeList);
}
VDK_GUEST_FUNCTION(kRecycleSoundVoice, RecycleSoundVoice);

// The list links of voices and list heads, in a namespace of their own so that the names stay
// apart from other declarations of them on raw addresses.
namespace voice_lists {

void UnlinkListNode(VoicePtr node) {
  vdk::guest::Enter(kUnlinkListNode);
  const uint32_t previous = node->link_slot;
  const uint32_t next = node->next;
  if (previous != 0) At<SoundInstanceVoice>(previous).next = next;
  if (next != 0) At<SoundInstanceVoice>(next).link_slot = previous;
  node->next = 0;
  node->link_slot = 0;
}

void LinkListNodeAfter(VoicePtr node, VoicePtr head) {
  vdk::guest::Enter(kLinkListNodeAfter);
  node->link_slot = head.address();
  node->next = head->next;
  if (head->next != 0) At<SoundInstanceVoice>(head->next).link_slot = node.address();
  head->next = node.address();
}

}  // namespace voice_lists
VDK_GUEST_FUNCTION(kUnlinkListNode, voice_lists::UnlinkListNode);
VDK_GUEST_FUNCTION(kLinkListNodeAfter, voice_lists::LinkListNodeAfter);

}  // namespace tavo::sound::api
