// The start of one sound event on a game-side voice: the target resolved to the node to play,
// the per-start messages, the callback record that marks the node on the voice, the hook on the
// voice's player, and the chained records that stop one event and start another.
#include <cstdint>
#include <string_view>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>
#include <vdkruntime/guest_memory.h>

#include "script/interpreter/interpreter_api.h"
#include "sound/api/instances_records.h"
#include "sound/api/play_internal.h"
#include "sound/api/sound_api.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/descriptors/object_descriptors_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/framework/parameters/value_refs_api.h"
#include "sound/objects/keyed_selector_api.h"

namespace tavo::sound::api {

using vdk::GuestPtr;
using vdk::guest::Method;
using vdk::guest::StackLocal;

namespace {

// The target's operations: a check run once per start (slot 1, result unused), its class
// descriptor (slot 6) and the node it resolves to (slot 7).
inline constexpr Method<1, uint32_t(uint32_t target)> kTargetStartCheck;
inline constexpr Method<6, uint32_t(uint32_t target)> kTargetClassInfo;
inline constexpr Method<7, uint32_t(uint32_t target)> kTargetResolve;
// The player's named typed query (name text, typed argument list), and its hook owner's add
// (target node, key data, key length, two words 0) and remove (target node).
inline constexpr Method<3, void(uint32_t player, uint32_t name, uint32_t list)> kPlayerQuery;
inline constexpr Method<0, void(uint32_t owner, uint32_t node, uint32_t key, int32_t length,
                                uint32_t a, uint32_t b)>
    kHookOwnerAdd;
inline constexpr Method<2, void(uint32_t owner, uint32_t node)> kHookOwnerRemove;

// Messages to the node to play.
inline constexpr uint32_t kMessageStart = 0;
inline constexpr uint32_t kMessageStop = 1;
inline constexpr uint32_t kMessagePlayingQuery = 4;
inline constexpr uint32_t kMessageStartFactor = 12;
inline constexpr uint32_t kMessageScriptStart = 1013;
inline constexpr uint32_t kMessageFreeze = 1015;

// Texts and constants of the program data.
// The event name that freezes the voice it starts on.
inline constexpr std::string_view kFreezeEventName = "freeze";
// The property of a target that refuses a retrigger while it still plays.
inline constexpr std::string_view kNoRetriggerPropertyName = "no_retrigger";
// The random start factor: 1 + spread * n / 32767 for an odd n in -32767..32767, at least the
// floor.
inline constexpr float kSoundUnitWeight = 1.0f;
inline constexpr float kSoundRandomScale = 1.0f / 32767.0f;
inline constexpr float kSoundRandomFloor = 0.01f;

// The chain query's name and the word message 1013's record points at, in kSoundPlayGlobals.
inline constexpr uint32_t kChainQueryName = placed::kSoundPlayGlobals.first + 480;
inline constexpr std::string_view kChainQueryText = "chain_ids";
inline constexpr uint32_t kScriptStartWord = placed::kSoundPlayGlobals.first + 496;
static_assert(480 + kChainQueryText.size() + 1 <= 496);
static_assert(496 + 4 <= placed::kSoundPlayGlobals.size);

// A chained record starts a further event; a chain that leads back to itself ends here.
inline constexpr int kMostChainedStarts = 8;

struct TypedArgument {
  vdk::be_u32 type;
  vdk::be_u32 address;
};
struct ChainQuery {
  vdk::be_u32 answers[4];
  TypedArgument list[4];
  framework::SoundId start_id;
  framework::SoundId stop_id;
};

bool NameEquals(uint32_t name, std::string_view text) {
  char bytes[32] = {};
  if (name == 0 || text.size() + 1 > sizeof bytes) return false;
  if (!vdk::memory::TryReadGuest(vdk::guest::Base(), name, bytes, text.size() + 1)) return false;
  return bytes[text.size()] == 0 && std::string_view{bytes, text.size()} == text;
}

uint32_t HookOwner(VoicePtr voice) {
  return kSoundPlayerHookOwner(voice->player);
}

// The switch value of the voice's game object: the override, else emitter callback entry 8.
int32_t SwitchValue(VoicePtr voice) {
  const int32_t override = SoundSwitchOverride();
  if (override != -1) return override;
  const GuestPtr<SoundInstance> instance{voice->instance};
  if (instance.address() == 0) return 0;
  const uint32_t callback = instance->callbacks[kEmitterSwitchValueEntry];
  if (callback == 0) return 0;
  return vdk::guest::Call<int32_t(int32_t)>(callback, int32_t{voice->object_id});
}

uint32_t ResolveNode(VoicePtr voice, uint32_t target) {
  if (kTargetClassInfo(target) == framework::kGetKeyedSelectorClassInfo()) {
    const int32_t value = SwitchValue(voice);
    *kSoundLastSwitchValue = value;
    return objects::kSoundKeyedSelectorCreateInstance(target, static_cast<uint32_t>(value));
  }
  *kSoundLastSwitchValue = -1;
  return kTargetResolve(target);
}

void SendStartExtras(GuestPtr<SoundEventRecord> event, uint32_t node) {
  if (NameEquals(event->name, kFreezeEventName)) kSoundObjectMessage(node, kMessageFreeze, 1);
  const uint32_t owner = framework::kSoundObjectGetOwner(node);
  if (owner != 0 && kTargetClassInfo(owner) == framework::kGetClassInfoWithMessages1009() &&
      *script::interpreter::kSoundPlayMode == 1) {
    StackLocal<vdk::be_u32> record;
    *record = kScriptStartWord;
    kSoundObjectMessage(node, kMessageScriptStart, record.address());
  }
}

// Message 12 with a random factor around 1 scaled by the spread, when the event sets one.
void SendStartFactor(GuestPtr<SoundEventRecord> event, uint32_t node) {
  const float spread = event->spread;
  if (spread == kSoundUnsetValue) return;  // a NaN spread sends one
  const int32_t n = 2 * vdk::crt::Rand() - 32767;
  const float scaled = static_cast<float>(n) * spread;
  float value = vdk::ppc::MultiplyAddSingle(scaled, kSoundRandomScale, kSoundUnitWeight);
  if (!(value > kSoundUnsetValue)) value = kSoundRandomFloor;
  StackLocal<vdk::be_f32> factor;
  *factor = value;
  kSoundObjectMessage(node, kMessageStartFactor, factor.address());
}

void SendStart(GuestPtr<SoundEventRecord> event, uint32_t node) {
  const int32_t flag = event->category_flag;
  if (flag != 1 && flag != 2) {
    kSoundObjectMessage(node, kMessageStart, 0);
    return;
  }
  StackLocal<SoundStartMessage> argument;
  argument->one = 1;
  argument->category_flag = flag;
  argument->zero = 0;
  kSoundObjectMessage(node, kMessageStart, argument.address());
}

uint32_t StartOnVoice(VoicePtr voice, uint32_t event_address, uint32_t user_data, uint32_t callback,
                      int depth);

// Kind 6: the player names the event to stop and the event to start.
uint32_t StartChained(VoicePtr voice, uint32_t node, uint32_t user_data, uint32_t callback,
                      int depth) {
  vdk::guest::WriteString(kChainQueryName, kChainQueryText, kChainQueryText.size() + 1);
  StackLocal<ChainQuery> query;
  for (uint32_t i = 0; i < 4; ++i) {
    query->list[i].type = 1;
    query->list[i].address =
        query.address() + static_cast<uint32_t>(offsetof(ChainQuery, answers) + 4 * i);
  }
  kPlayerQuery(voice->player, kChainQueryName,
               query.address() + static_cast<uint32_t>(offsetof(ChainQuery, list)));
  kHookOwnerRemove(HookOwner(voice), node);
  query->start_id.high = query->answers[3];
  query->start_id.low = query->answers[2];
  query->stop_id.high = query->answers[1];
  query->stop_id.low = query->answers[0];
  const uint32_t object = framework::SoundIdRegistryLookupObject(
      framework::kGetSoundIdRegistry(), query.ptr().Field(&ChainQuery::start_id));
  const uint8_t delivered = kSendMessageToMatchingVoices(
      voice, kMessageStop, query.address() + static_cast<uint32_t>(offsetof(ChainQuery, stop_id)));
  if (object == 0 || depth + 1 >= kMostChainedStarts) return 0;
  const uint32_t started = StartOnVoice(voice, object, user_data, callback, depth + 1);
  return started != 0 && delivered != 0 ? 1 : 0;
}

uint32_t StartOnVoice(VoicePtr voice, uint32_t event_address, uint32_t user_data, uint32_t callback,
                      int depth) {
  if (voice->muted != 0 || voice->player == 0) return 0;
  if (!EventRecordReadable(event_address)) return 0;
  const GuestPtr<SoundEventRecord> event{event_address};
  const uint32_t target = EventTarget(event);
  if (target == 0 || !TargetTakesCalls(target)) return 0;
  if (VoiceStartAllowed(voice, target) == 0) return 0;
  const uint32_t node = ResolveNode(voice, target);
  if (node == 0) return 0;
  SendStartExtras(event, node);
  const GuestPtr<SoundCallbackRecord> record = AcquireSoundCallbackRecord();
  if (record.address() == 0) return 0;
  SetSoundCallbackRecord(record, user_data, target, callback);
  LinkCallbackRecord(record, voice.Field(&SoundInstanceVoice::callbacks));
  kHookOwnerAdd(HookOwner(voice), node, record.address(), -1, 0, 0);
  if (event->kind == static_cast<uint32_t>(SoundEventKind::kChained)) {
    return StartChained(voice, node, user_data, callback, depth);
  }
  SendStartFactor(event, node);
  SendStart(event, node);
  return 1;
}

// The bound objects' playing answers for the target's newest node on the voice.
bool GatheredObjectPlays(VoicePtr voice, uint32_t target) {
  const GuestPtr<SoundCallbackRecord> node = FindVoiceNodeByTarget(voice, target);
  if (node.address() == 0) return false;
  const uint32_t count =
      kSoundHookOwnerGather(HookOwner(voice), node.address(), -1, kVoiceGatherBuffer.address(),
                            kEventStartGatherCapacity);
  const uint32_t asked = count < kEventStartGatherCapacity ? count : kEventStartGatherCapacity;
  for (uint32_t i = 0; i < asked; ++i) {
    StackLocal<framework::ValueRef> answer;
    framework::kInitLocalValueRef(answer.ptr());
    kSoundObjectMessage(uint32_t{kVoiceGatherBuffer[i]}, kMessagePlayingQuery, answer.address());
    if (framework::kGetValueRefBool(answer.ptr()) == 1) return true;
  }
  return false;
}

}  // namespace

uint8_t StartEventOnVoice(VoicePtr voice, uint32_t event, uint32_t user_data, uint32_t callback) {
  vdk::guest::Enter(kStartEventOnVoice);
  return StartOnVoice(voice, event, user_data, callback, 0) != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kStartEventOnVoice, StartEventOnVoice);

uint32_t VoiceStartAllowed(VoicePtr voice, uint32_t target) {
  vdk::guest::Enter<"VoiceStartAllowed">();
  kTargetStartCheck(target);
  if (voice->object_id != -1) return 1;
  if (kTargetClassInfo(target) != framework::kGetClassInfoWithMessages1004()) return 1;
  if (TargetPropertyIsDefault(target, kNoRetriggerPropertyName)) return 1;
  return GatheredObjectPlays(voice, target) ? 0 : 1;
}

int32_t GetSoundLastSwitchValue() {
  vdk::guest::Enter<"GetSoundLastSwitchValue">();
  return *kSoundLastSwitchValue;
}

void SetSoundSwitchOverride(int32_t value) {
  vdk::guest::Enter<"SetSoundSwitchOverride">();
  *kSoundSwitchOverride = ~value;
}

}  // namespace tavo::sound::api
