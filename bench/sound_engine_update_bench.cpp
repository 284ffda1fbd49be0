// One engine update, ratio in one run: UpdateSoundEngine under the engine lock (try mode) over
// 8 instances of the registry, each with 8 keyed slots playing one emitter voice beside its
// default slot, every voice asking its instance's position callback and telling its emitter,
// against the same walk on native-endian host records (a map of instances, lists of slots and
// voices, function pointers). The voice's own update and the emitter are stand-ins on both
// sides, and the update's other steps (deferred starts, game listeners, limit groups, parameter
// overrides, the output service) are empty stand-ins: what is timed is the lock, the registry's
// walk in id order, each instance's slot walk and each slot's voice walk.
#include <cstdint>
#include <map>
#include <mutex>
#include <type_traits>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdkruntime/kernel/objects_critical_section.h>

#include "guest_pair_bench.h"
#include "sound/api/sound_api.h"
#include "sound/framework/sound_locks_api.h"
#include "sound/framework/sound_object_api.h"
#include "sound/playback/playback_api.h"

namespace {

namespace api = tavo::sound::api;
namespace fw = tavo::sound::framework;
namespace pb = tavo::sound::playback;
using tavo::bench::Put;

constexpr int kInstances = 8;
constexpr int kEmittersPerInstance = 8;
constexpr uint32_t kVoices = 0x82510000;    // 104-byte voices, 0x80 apart
constexpr uint32_t kEmitters = 0x82520000;  // one stand-in emitter per voice, 0x10 apart
constexpr uint32_t kEmitterTable = 0x82528000;
constexpr uint32_t kCallbacks = 0x82529000;  // the instances' fifteen callbacks
constexpr uint32_t kPosition = 0x8252A000;
constexpr uint32_t kDirectory = 0x8252B000;
constexpr uint32_t kDefinition = 0x8252B100;
constexpr uint32_t kLockBlock = 0x82580000;
constexpr uint32_t kCodePosition = 0x82100900;
constexpr uint32_t kCodeEmitterMessage = 0x82100908;
constexpr uint32_t kCodeNothing = 0x82100910;

uint32_t g_next_voice = 0;
uint64_t g_told = 0;

uint32_t StandInCreateLock() {
  vdk::kernel::InitializeCriticalSection(kLockBlock);
  return kLockBlock;
}
void StandInEnter(uint32_t lock) {
  vdk::kernel::EnterCriticalSection(lock);
}
uint32_t StandInTryEnter(uint32_t lock) {
  return vdk::kernel::TryEnterCriticalSection(lock);
}
void StandInLeave(uint32_t lock) {
  vdk::kernel::LeaveCriticalSection(lock);
}
void StandInNothing() {}
uint32_t StandInZero() {
  return 0;
}
uint32_t StandInIgnore(uint32_t) {
  return 1;
}
uint32_t StandInDirectory() {
  return kDirectory;
}
uint32_t StandInFind(uint32_t, uint32_t) {
  return kDefinition;
}
// A voice with its emitter (the player at +12).
api::VoicePtr StandInObtain(int32_t) {
  const uint32_t voice = kVoices + 0x80 * g_next_voice;
  Put(voice + 12, kEmitters + 0x10 * g_next_voice);
  Put(kEmitters + 0x10 * g_next_voice, kEmitterTable);
  ++g_next_voice;
  return api::VoicePtr(voice);
}
void StandInInit(api::VoicePtr voice, uint32_t instance, int32_t key, int32_t sub, uint32_t) {
  voice->instance = instance;
  voice->object_id = key;
  voice->sub_id = sub;
  voice->speed_mode = 0;
  voice->range_record.first = 1;
  voice->range_record.second = 1;
}
// The voice asks its instance's position callback, then tells its emitter where it is.
uint8_t StandInVoiceUpdate(api::VoicePtr voice, uint32_t) {
  const vdk::GuestPtr<api::SoundInstance> instance(voice->instance);
  const uint32_t position = instance->callbacks[api::kEmitterPositionEntry];
  if (vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t)>(
          position, static_cast<uint32_t>(voice->object_id), static_cast<uint32_t>(voice->sub_id),
          kPosition) != 0) {
    fw::kSoundObjectMessageSlot(voice->player, 1100, kPosition);
  }
  return 1;
}
uint32_t StandInPosition(uint32_t, uint32_t, uint32_t out) {
  vdk::guest::At<vdk::be_f32>(out) = 1.0f;
  vdk::guest::At<vdk::be_f32>(out + 4) = 2.0f;
  vdk::guest::At<vdk::be_f32>(out + 8) = 3.0f;
  return 1;
}
void StandInEmitterMessage(uint32_t, uint32_t, uint32_t) {
  ++g_told;
}

// ---- The same update on host records.
struct HostVoice {
  HostVoice* next;
  struct HostInstance* instance;
  int32_t object_id, sub_id;
  void* emitter;
};
struct HostSlot {
  HostSlot* next;
  int32_t key;
  HostVoice* voices;
};
struct HostInstance {
  HostSlot* slots;
  uint32_t (*callbacks[15])(int32_t, int32_t, float*);
};
uint32_t HostPosition(int32_t, int32_t, float* out) {
  out[0] = 1.0f;
  out[1] = 2.0f;
  out[2] = 3.0f;
  return 1;
}
void HostEmitterMessage(void*, uint32_t, const float*) {
  ++g_told;
}

class HostEngine {
 public:
  HostEngine() {
    voices_.reserve(kInstances * (kEmittersPerInstance + 1));
    slots_.reserve(kInstances * (kEmittersPerInstance + 1));
    instance_storage_.resize(kInstances);
    for (int i = 0; i < kInstances; ++i) {
      HostInstance& instance = instance_storage_[i];
      instance.slots = nullptr;
      for (auto& c : instance.callbacks)
        c = &HostPosition;
      for (int key = -1; key <= kEmittersPerInstance; ++key) {
        if (key == 0) continue;
        voices_.push_back({nullptr, &instance, key, -1, &voices_});
        slots_.push_back({instance.slots, key, &voices_.back()});
        instance.slots = &slots_.back();
      }
      instances_[i] = &instance;
    }
  }
  void Update() {
    if (!lock_.try_lock()) return;
    float position[3];
    for (auto& [id, instance] : instances_) {
      for (HostSlot* slot = instance->slots; slot != nullptr;) {
        bool alive = false;
        for (HostVoice* v = slot->voices; v != nullptr; v = v->next) {
          if (v->instance->callbacks[10](v->object_id, v->sub_id, position) != 0)
            HostEmitterMessage(v->emitter, 1100, position);
          alive = true;
        }
        if (!alive) ++recycled_;
        slot = slot->next;
      }
    }
    lock_.unlock();
  }

 private:
  uint64_t recycled_ = 0;
  std::recursive_mutex lock_;
  std::map<int32_t, HostInstance*> instances_;
  std::vector<HostInstance> instance_storage_;
  std::vector<HostSlot> slots_;
  std::vector<HostVoice> voices_;
};

void UpdateSoundEngineVsHostRecords(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment environment(64);
  tavo::bench::TableOverrides overrides;
  // Every repetition builds its scene in a fresh guest memory: the voice stand-in counts anew.
  g_next_voice = 0;
  const auto stand_in = [&](uint32_t address, auto function_tag) {
    constexpr auto fn = decltype(function_tag)::value;
    overrides.Install(address, vdk::guest::HostFunction<fn>(), vdk::guest::TypedHostFunction<fn>());
  };
#define TAVO_STAND_IN(address, fn) stand_in(address, std::integral_constant<decltype(&fn), &fn>{})
  TAVO_STAND_IN(fw::kCreateSoundLock.kAddress, StandInCreateLock);
  TAVO_STAND_IN(fw::kSoundLockEnter.kAddress, StandInEnter);
  TAVO_STAND_IN(fw::kSoundLockTryEnter.kAddress, StandInTryEnter);
  TAVO_STAND_IN(fw::kSoundLockLeave.kAddress, StandInLeave);
  TAVO_STAND_IN(pb::kSoundStartQueueRun.kAddress, StandInNothing);
  TAVO_STAND_IN(pb::kGetSoundGameListenerRegistry.kAddress, StandInZero);
  TAVO_STAND_IN(pb::kSoundGameListenerUpdateAll.kAddress, StandInIgnore);
  TAVO_STAND_IN(pb::kGetSoundLimitGroupRegistry.kAddress, StandInZero);
  TAVO_STAND_IN(pb::kSoundLimitGroupRegistryUpdate.kAddress, StandInIgnore);
  TAVO_STAND_IN(pb::kSoundParamOverrideUpdate.kAddress, StandInNothing);
  TAVO_STAND_IN(pb::kSoundOutputUpdate.kAddress, StandInZero);
  TAVO_STAND_IN(pb::kGetSoundParameterRegistry.kAddress, StandInDirectory);
  TAVO_STAND_IN(pb::kSoundParameterRegistryFind.kAddress, StandInFind);
  TAVO_STAND_IN(api::kObtainSoundVoice.kAddress, StandInObtain);
  TAVO_STAND_IN(api::kSoundVoiceInit.kAddress, StandInInit);
  TAVO_STAND_IN(api::kSoundVoiceUpdate.kAddress, StandInVoiceUpdate);
  TAVO_STAND_IN(kCodePosition, StandInPosition);
  TAVO_STAND_IN(kCodeEmitterMessage, StandInEmitterMessage);
  TAVO_STAND_IN(kCodeNothing, StandInNothing);
#undef TAVO_STAND_IN

  for (uint32_t i = 0; i < 15; ++i)
    Put(kCallbacks + 4 * i, kCodePosition);
  Put(kEmitterTable, kCodeNothing);
  Put(kEmitterTable + 4, kCodeEmitterMessage);
  const auto registry = api::GetSoundInstanceRegistry();
  for (int i = 0; i < kInstances; ++i) {
    const int32_t id = api::kCreateSoundInstance(registry.address(), i, kCallbacks);
    const uint32_t instance = api::FindSoundInstance(registry, id);
    for (int32_t key = 1; key <= kEmittersPerInstance; ++key)
      pb::kSoundInstanceSlotGetVoice(pb::kSoundInstanceGetSlot(instance, key), -1, 0);
  }
  if (g_next_voice != kInstances * (kEmittersPerInstance + 1)) {
    state.SkipWithError("the guest scene was not built");
    return;
  }

  HostEngine host;
  tavo::bench::TimePair(
      state, 1, [&] { host.Update(); }, [&] { api::kUpdateSoundEngine(); }, "host_ns", "guest_ns");
  benchmark::DoNotOptimize(g_told);
}
BENCHMARK(UpdateSoundEngineVsHostRecords)->Iterations(2000);

}  // namespace
