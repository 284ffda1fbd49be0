// One event played and started, ratio in one run: PlaySoundEvent under the engine lock (try mode)
// with its category flag, the instance found in the registry, the slot's voice, the start on the
// voice (target checks and resolution, a callback record from the pool linked as the voice's
// newest node, the hook on the player, the start message), against the same steps on
// native-endian host records. The slot and voice look-ups and the objects the start talks to are
// stand-ins on both sides; after each batch every callback record is released back to the pool.
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <type_traits>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdkruntime/kernel/objects_critical_section.h>

#include "guest_pair_bench.h"
#include "sound/api/sound_api.h"
#include "sound/framework/object_descriptors_api.h"
#include "sound/framework/sound_locks_api.h"
#include "sound/playback/instance_slots_api.h"
#include "sound/playback/sound_instances_api.h"
#include "sound/playback/start_queue_api.h"

namespace {

namespace api = tavo::sound::api;
namespace fw = tavo::sound::framework;
namespace pb = tavo::sound::playback;
using tavo::bench::Put;
using tavo::bench::PutF;

constexpr uint32_t kPlays = 256;
constexpr int32_t kCategory = 21;
constexpr uint32_t kInstance = 0x82500000;
constexpr uint32_t kSlot = 0x82501000;
constexpr uint32_t kVoice = 0x82502000;
constexpr uint32_t kEvent = 0x82503000;
constexpr uint32_t kName = 0x82503100;
constexpr uint32_t kReference = 0x82503200;
constexpr uint32_t kTarget = 0x82504000;
constexpr uint32_t kTargetTable = 0x82504100;
constexpr uint32_t kNode = 0x82505000;
constexpr uint32_t kNodeTable = 0x82505100;
constexpr uint32_t kOwner = 0x82506000;
constexpr uint32_t kOwnerTable = 0x82506100;
constexpr uint32_t kElement = 0x82507000;
constexpr uint32_t kLockBlock = 0x82580000;
// Code addresses of the stand-ins.
constexpr uint32_t kCodeStartCheck = 0x82100800;
constexpr uint32_t kCodeClass = 0x82100808;
constexpr uint32_t kCodeResolve = 0x82100810;
constexpr uint32_t kCodeMessage = 0x82100818;
constexpr uint32_t kCodeHookAdd = 0x82100820;
constexpr uint32_t kPlainClass = 0x82508000;
constexpr uint32_t kOtherClass = 0x82508100;

uint32_t g_messages = 0;
uint32_t g_hooks = 0;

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
uint32_t StandInSlot(uint32_t, int32_t) {
  return kSlot;
}
uint32_t StandInVoice(uint32_t, int32_t, uint32_t) {
  return kVoice;
}
uint8_t StandInStart(uint32_t event, uint32_t serial, uint32_t, uint32_t voice) {
  return api::kStartEventOnVoice(api::VoicePtr(voice), event, serial, 0);
}
uint32_t StandInHookOwner(uint32_t) {
  return kOwner;
}
uint32_t StandInStartCheck(uint32_t) {
  return 0;
}
uint32_t StandInClass(uint32_t) {
  return kPlainClass;
}
uint32_t StandInOtherClass() {
  return kOtherClass;
}
uint32_t StandInResolve(uint32_t) {
  return kNode;
}
void StandInMessage(uint32_t, uint32_t, uint32_t) {
  ++g_messages;
}
void StandInHookAdd(uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t) {
  ++g_hooks;
}

// ---- The same steps on host records.
struct HostRecord {
  HostRecord* previous = nullptr;
  HostRecord* next = nullptr;
  int32_t references = 0;
  uint32_t user_data = 0;
  const void* extra = nullptr;
};
struct HostTarget;
struct HostTargetClass {
  uint32_t (*start_check)(HostTarget*);
  const void* (*class_info)(HostTarget*);
  void* (*resolve)(HostTarget*);
};
struct HostTarget {
  const HostTargetClass* table;
};
struct HostEvent {
  const char* name;
  float spread, group;
  int32_t flag;
  uint32_t kind;
  HostTarget* target;
};
struct HostVoice {
  bool muted = false;
  int32_t object_id = -1;
  HostRecord callbacks;
};
struct HostInstance {
  int32_t id;
};

const int kHostPlainClass = 0;
const int kHostSwitchClass = 0;
const int kHostClass1004 = 0;
uint32_t HostStartCheck(HostTarget*) {
  return 0;
}
const void* HostClass(HostTarget*) {
  return &kHostPlainClass;
}
void* HostResolve(HostTarget*) {
  return &g_messages;
}
void HostMessage(void*, uint32_t, uint32_t) {
  ++g_messages;
}
void HostHookAdd(void*, void*, void*, int32_t) {
  ++g_hooks;
}
const HostTargetClass kHostTargetClass{&HostStartCheck, &HostClass, &HostResolve};

class HostEngine {
 public:
  std::recursive_mutex lock;
  std::map<int32_t, HostInstance*> instances;
  HostVoice voice;
  std::vector<HostRecord*> pool;
  std::vector<HostRecord> storage = std::vector<HostRecord>(kPlays);
  int32_t next_id = 100;
  int32_t last_result = 0;
  int32_t category_a = 11, category_b = 13;
  void* (*slot_of)(HostInstance*, int32_t) = [](HostInstance* i, int32_t) -> void* { return i; };
  HostVoice* (*voice_of)(HostEngine*, void*, int32_t) = [](HostEngine* e, void*, int32_t) {
    return &e->voice;
  };

  HostEngine() {
    for (auto& r : storage)
      pool.push_back(&r);
  }

  uint32_t Start(HostVoice* v, HostEvent* event, uint32_t user_data) {
    if (v->muted) return 0;
    HostTarget* target = event->target;
    if (target == nullptr) return 0;
    target->table->start_check(target);
    // A target of the 1004 class on a voice without object would have its retrigger checked.
    if (v->object_id == -1 && target->table->class_info(target) == &kHostClass1004) return 0;
    void* node = target->table->class_info(target) == &kHostSwitchClass
                     ? nullptr
                     : target->table->resolve(target);
    if (node == nullptr) return 0;
    if (std::strcmp(event->name, "freeze") == 0) HostMessage(node, 1015, 1);
    if (pool.empty()) return 0;
    HostRecord* r = pool.back();
    pool.pop_back();
    r->references = 1;
    r->user_data = user_data;
    r->extra = target;
    r->next = &v->callbacks;
    r->previous = v->callbacks.previous;
    if (r->previous != nullptr) r->previous->next = r;
    v->callbacks.previous = r;
    HostHookAdd(&voice, node, r, -1);
    if (!(event->spread == -1.0f)) HostMessage(node, 12, 0);
    HostMessage(node, 0, 0);
    return 1;
  }

  int32_t Play(void* emitter, int32_t sub_key, int32_t category, HostEvent* event, uint32_t start) {
    (void)start;
    if (!lock.try_lock()) return -2;
    int32_t result = -2;
    if (event != nullptr) {
      int32_t flag = 0;
      if (category == category_b)
        flag = 2;
      else if (category == category_a && std::strncmp(event->name, "speech_", 7) == 0)
        flag = 1;
      event->flag = flag;
      if (event->kind <= 6 && event->kind != 1 && event->kind != 5) {
        auto found = instances.find(category);
        if (found != instances.end()) {
          void* slot =
              slot_of(found->second, static_cast<int32_t>(reinterpret_cast<uintptr_t>(emitter)));
          HostVoice* v = voice_of(this, slot, sub_key);
          if (v != nullptr && Start(v, event, static_cast<uint32_t>(next_id)) != 0) {
            result = next_id++;
          }
        }
      }
    }
    last_result = result;
    lock.unlock();
    return result;
  }

  void ReleaseAll() {
    HostRecord* r = voice.callbacks.previous;
    while (r != nullptr) {
      HostRecord* older = r->previous;
      if (--r->references == 0) {
        if (r->next != nullptr) r->next->previous = r->previous;
        if (r->previous != nullptr) r->previous->next = r->next;
        r->next = r->previous = nullptr;
        pool.push_back(r);
      }
      r = older;
    }
  }
};

void ReleaseGuestRecords() {
  auto voice = vdk::GuestPtr<api::SoundInstanceVoice>(kVoice);
  uint32_t record = voice->callbacks.previous;
  while (record != 0) {
    const uint32_t older = vdk::GuestPtr<api::SoundCallbackRecord>(record)->previous;
    api::ReleaseSoundCallbackRecord(vdk::GuestPtr<api::SoundCallbackRecord>(record));
    record = older;
  }
}

void PlaySoundEventVsHostRecords(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment environment(64);
  tavo::bench::TableOverrides overrides;
  const auto stand_in = [&](uint32_t address, auto function_tag) {
    constexpr auto fn = decltype(function_tag)::value;
    overrides.Install(address, vdk::guest::HostFunction<fn>(), vdk::guest::TypedHostFunction<fn>());
  };
  stand_in(fw::kCreateSoundLock.kAddress,
           std::integral_constant<decltype(&StandInCreateLock), &StandInCreateLock>{});
  stand_in(fw::kSoundLockEnter.kAddress,
           std::integral_constant<decltype(&StandInEnter), &StandInEnter>{});
  stand_in(fw::kSoundLockTryEnter.kAddress,
           std::integral_constant<decltype(&StandInTryEnter), &StandInTryEnter>{});
  stand_in(fw::kSoundLockLeave.kAddress,
           std::integral_constant<decltype(&StandInLeave), &StandInLeave>{});
  stand_in(pb::kSoundInstanceGetSlot.kAddress,
           std::integral_constant<decltype(&StandInSlot), &StandInSlot>{});
  stand_in(pb::kSoundInstanceSlotGetVoice.kAddress,
           std::integral_constant<decltype(&StandInVoice), &StandInVoice>{});
  stand_in(pb::kSoundStartVoiceOrQueue.kAddress,
           std::integral_constant<decltype(&StandInStart), &StandInStart>{});
  stand_in(api::kSoundPlayerHookOwner.kAddress,
           std::integral_constant<decltype(&StandInHookOwner), &StandInHookOwner>{});
  stand_in(fw::kGetKeyedSelectorClassInfo.kAddress,
           std::integral_constant<decltype(&StandInOtherClass), &StandInOtherClass>{});
  stand_in(fw::kGetClassInfoWithMessages1004.kAddress,
           std::integral_constant<decltype(&StandInOtherClass), &StandInOtherClass>{});
  stand_in(kCodeStartCheck,
           std::integral_constant<decltype(&StandInStartCheck), &StandInStartCheck>{});
  stand_in(kCodeClass, std::integral_constant<decltype(&StandInClass), &StandInClass>{});
  stand_in(kCodeResolve, std::integral_constant<decltype(&StandInResolve), &StandInResolve>{});
  stand_in(kCodeMessage, std::integral_constant<decltype(&StandInMessage), &StandInMessage>{});
  stand_in(kCodeHookAdd, std::integral_constant<decltype(&StandInHookAdd), &StandInHookAdd>{});

  // The guest scene: category words, one instance in the registry, the voice (player at +12,
  // object id -1), the event (no spread, no group, kind 0), its target and node.
  Put(0x828373EC, 11);
  Put(0x828373F4, 13);
  Put(kElement, kCategory);
  Put(kElement + 4, kInstance);
  fw::SoundTreeInsert(api::GetSoundInstanceRegistry().Field(&api::SoundInstanceRegistry::instances),
                      api::kSoundInstanceMapOrder, kElement);
  Put(kVoice + 12, kNode);
  Put(kVoice + 28, 0xFFFFFFFF);
  vdk::guest::WriteString(kName, "door", 8);
  Put(kEvent, kName);
  PutF(kEvent + 4, -1.0f);
  PutF(kEvent + 8, -1.0f);
  Put(kEvent + 44, 0);
  Put(kEvent + 48, kReference);
  Put(kReference + 12, kTarget);
  Put(kTarget, kTargetTable);
  Put(kTargetTable + 4, kCodeStartCheck);
  Put(kTargetTable + 24, kCodeClass);
  Put(kTargetTable + 28, kCodeResolve);
  Put(kNode, kNodeTable);
  Put(kNodeTable + 4, kCodeMessage);
  Put(kOwner, kOwnerTable);
  Put(kOwnerTable, kCodeHookAdd);

  HostEngine host;
  HostInstance host_instance{kCategory};
  host.instances[kCategory] = &host_instance;
  HostTarget host_target{&kHostTargetClass};
  HostEvent host_event{"door", -1.0f, -1.0f, 0, 0, &host_target};

  int64_t checksum = 0;
  tavo::bench::TimePair(
      state, kPlays,
      [&] {
        for (uint32_t i = 0; i < kPlays; ++i)
          checksum += host.Play(nullptr, -1, kCategory, &host_event, 0);
        host.ReleaseAll();
      },
      [&] {
        for (uint32_t i = 0; i < kPlays; ++i)
          checksum += api::kPlaySoundEvent(0xFFFFFFFF, -1, kCategory, kEvent, 0, 0);
        ReleaseGuestRecords();
      },
      "host_ns", "guest_ns");
  benchmark::DoNotOptimize(checksum);
  if (vdk::guest::At<vdk::be_s32>(0x8283755C) < 100) state.SkipWithError("the guest play failed");
  if (host.last_result < 100) state.SkipWithError("the host play failed");
}
BENCHMARK(PlaySoundEventVsHostRecords)->Iterations(200);

}  // namespace
