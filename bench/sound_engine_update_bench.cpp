// One engine update, ratio in one run: UpdateSoundEngine over 8 instances of the registry, each
// with its default slot and 8 keyed slots playing one voice of a game object, every voice's
// player an emitter made by the start-up emitter template; against the same update on
// native-endian host records. Both sides run the same steps: the engine lock in try mode, the
// deferred-start queue, the completion list, the game listeners, the update tick, the registry's
// walk in id order, each instance's slot walk and each slot's voice walk, each voice of this
// tick's group asking the start queue and its player's route set whether it plays, its
// instance's position and range callbacks and the listeners for relevance, then its player's
// step (the purge of its one route and, the emitter being positional, the route's report under
// the set's lock); the limit groups, parameter overrides and the output's step (stream buffers,
// timers). The guest side runs the engine's own functions throughout. What stands in is outside
// the engine, on both sides: the game's callbacks (a fixed position and range) and the node each
// emitter routes to; the route set's playing query too while its slot has no body of its own;
// for the scene's set-up only, the instances' named parameter.
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>

#include "guest_pair_bench.h"
#include "sound/api/sound_api.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/objects/emitter_template_api.h"
#include "sound/playback/emitter/child_set_api.h"
#include "sound/playback/emitter/child_set_records.h"
#include "sound/playback/playback_api.h"
#include "sound/playback/emitter/sound_emitter_records.h"
#include "sound_bench_fixture.h"

namespace {

namespace api = tavo::sound::api;
namespace fw = tavo::sound::framework;
namespace ob = tavo::sound::objects;
namespace pb = tavo::sound::playback;
using tavo::bench::Put;
using tavo::bench::PutF;

constexpr int kInstances = 8;
constexpr int kEmittersPerInstance = 8;
constexpr int kUpdateGroups = 5;
constexpr uint32_t kCallbacks = 0x82529000;  // the instances' fifteen callbacks
constexpr uint32_t kParameter = 0x8252B100;  // the instances' named parameter
constexpr uint32_t kParameterName = 0x8252B200;
constexpr uint32_t kCodePosition = 0x82100900;
constexpr uint32_t kCodeRange = 0x82100908;
constexpr uint32_t kCodeRelevance = 0x82100910;
constexpr uint32_t kCodeNoAnswer = 0x82100920;
constexpr uint32_t kCodeRouteDelete = 0x82100928;
constexpr uint32_t kCodeRouteMessage = 0x82100930;
// The object each emitter routes to (a node of a bank: its table, no class info, no owner).
constexpr uint32_t kRouteChild = 0x8252C000;
constexpr uint32_t kRouteChildTable = 0x8252C100;

// ---- What the game and the route set answer.
uint32_t GamePosition(int32_t, int32_t, uint32_t out) {
  PutF(out, 1.0f);
  PutF(out + 4, 2.0f);
  PutF(out + 8, 3.0f);
  return 1;
}
uint32_t GameRange(int32_t, int32_t, uint32_t out) {
  Put(out, 0x00100000);
  Put(out + 4, 0x00200000);
  Put(out + 8, 0);
  return 1;
}
uint32_t GameRelevance(int32_t, int32_t, int32_t) {
  return 1;
}
uint32_t GameNoAnswer(uint32_t, uint32_t, uint32_t) {
  return 0;
}
uint32_t RoutesPlaying(uint32_t) {
  return 1;
}
uint32_t RouteDelete(uint32_t child, uint32_t) {
  return child;
}
void RouteMessage(uint32_t, uint32_t, uint32_t) {}
uint32_t SetUpParameterFind(uint32_t, uint32_t) {
  return kParameter;
}

// ---- The same update on host records.
struct HostLink {
  HostLink* next;
  int32_t use_count;
  bool check, values, positional, placement;
};
struct HostRouteSet;
struct HostRouteSetTable {
  uint32_t (*playing)(HostRouteSet*);
};
struct HostRouteSet {
  const HostRouteSetTable* table;
  HostLink* links;
  std::recursive_mutex lock;
};
struct HostEmitter;
struct HostEmitterTable {
  void (*message)(HostEmitter*, uint32_t, const void*);
  void (*set_position)(HostEmitter*, float, float, float);
};
struct HostEmitter {
  const HostEmitterTable* table;
  float position[3] = {0, 0, 0};
  float velocity[3] = {0, 0, 0};
  bool placement_changed = false, positional = true, position_valid = false;
  bool parameter_a_flag = false, parameter_b_flag = false;
  HostRouteSet routes;
};
struct HostRange {
  int32_t first, second;
  uint8_t level;
};
struct HostInstance;
struct HostVoice {
  HostVoice* next;
  HostInstance* instance;
  HostEmitter* player;
  int32_t object_id, sub_id, update_group, speed_mode;
  bool lost, muted;
  HostRange range;
};
struct HostSlot {
  HostSlot* next;
  int32_t key;
  HostVoice* voices;
};
using HostVector = uint32_t (*)(int32_t, int32_t, void*);
struct HostInstance {
  HostSlot* slots;
  int32_t id;
  HostVector callbacks[15];
  uint32_t (*relevance)(int32_t, int32_t, int32_t);
};

uint32_t HostPosition(int32_t, int32_t, void* out) {
  float* f = static_cast<float*>(out);
  f[0] = 1.0f;
  f[1] = 2.0f;
  f[2] = 3.0f;
  return 1;
}
uint32_t HostRangeOf(int32_t, int32_t, void* out) {
  *static_cast<HostRange*>(out) = {0x00100000, 0x00200000, 0};
  return 1;
}
uint32_t HostRelevance(int32_t, int32_t, int32_t) {
  return 1;
}
uint32_t HostNoAnswer(int32_t, int32_t, void*) {
  return 0;
}
uint32_t HostRoutesPlaying(HostRouteSet*) {
  return 1;
}
uint64_t g_messages = 0;
void HostEmitterMessage(HostEmitter*, uint32_t, const void*) {
  ++g_messages;
}
void HostEmitterSetPosition(HostEmitter* e, float x, float y, float z) {
  e->position[0] = x;
  e->position[1] = y;
  e->position[2] = z;
  e->placement_changed = true;
}
const HostRouteSetTable kHostRouteSetTable{&HostRoutesPlaying};
const HostEmitterTable kHostEmitterTable{&HostEmitterMessage, &HostEmitterSetPosition};

struct HostPendingStart {
  HostPendingStart* next;
  HostVoice* voice;
};
struct HostTimer {
  HostTimer* next;
  int32_t due;
};

class HostEngine {
 public:
  HostEngine() {
    const size_t slots = kInstances * (kEmittersPerInstance + 1);
    voices_.reserve(slots);
    slots_.reserve(slots);
    emitters_ = std::vector<HostEmitter>(slots);
    instance_storage_.resize(kInstances);
    for (int i = 0; i < kInstances; ++i) {
      HostInstance& instance = instance_storage_[i];
      instance.slots = nullptr;
      instance.id = i;
      for (auto& c : instance.callbacks)
        c = &HostNoAnswer;
      instance.callbacks[10] = &HostPosition;
      instance.callbacks[13] = &HostRangeOf;
      instance.relevance = &HostRelevance;
      for (int key = -1; key <= kEmittersPerInstance; ++key) {
        if (key == 0) continue;
        HostEmitter& emitter = emitters_[voices_.size()];
        emitter.table = &kHostEmitterTable;
        emitter.routes.table = &kHostRouteSetTable;
        route_storage_[voices_.size()] = {nullptr, 0, false, false, false, false};
        emitter.routes.links = &route_storage_[voices_.size()];
        const int32_t group = ChooseGroup();
        voices_.push_back({nullptr, &instance, &emitter, key, -1, group, 0, false, false, {}});
        HostRangeOf(key, -1, &voices_.back().range);
        UpdateVoice(&voices_.back(), true);
        slots_.push_back({instance.slots, key, &voices_.back()});
        instance.slots = &slots_.back();
      }
      instances_[i] = &instance;
    }
  }

  void Update() {
    if (!lock_.TryEnter()) return;
    RunStartQueue();
    for (HostLink* w = completions_; w != nullptr; w = w->next)
      ++g_messages;
    for (const auto& listener : listeners_)
      g_messages += listener.first;
    if (++tick_ >= kUpdateGroups) tick_ = 0;
    for (auto& [id, instance] : instances_) {
      for (HostSlot* slot = instance->slots; slot != nullptr;) {
        bool alive = false;
        for (HostVoice* v = slot->voices; v != nullptr; v = v->next)
          if (UpdateVoice(v, false)) alive = true;
        if (!alive) ++recycled_;
        slot = slot->next;
      }
    }
    for (const auto& group : limit_groups_)
      g_messages += group.first;
    for (HostLink* o = overrides_; o != nullptr; o = o->next)
      ++g_messages;
    {
      const std::lock_guard<std::recursive_mutex> pump(pump_lock_);
      for (HostLink* b = pending_buffers_; b != nullptr; b = b->next)
        ++g_messages;
    }
    for (HostTimer* t = timers_; t != nullptr && t->due < tick_; t = t->next)
      ++g_messages;
    lock_.Leave();
  }

 private:
  int32_t ChooseGroup() {
    int32_t best = 0;
    for (int32_t g = 0; g < kUpdateGroups; ++g) {
      if (loads_[g] == 0) {
        best = g;
        break;
      }
      if (loads_[g] < loads_[best]) best = g;
    }
    ++loads_[best];
    return best;
  }
  void RunStartQueue() {
    while (starts_ != nullptr)
      starts_ = starts_->next;
  }
  bool QueueHasVoice(const HostVoice* v) const {
    for (const HostPendingStart* s = starts_; s != nullptr; s = s->next)
      if (s->voice == v) return true;
    return false;
  }
  bool UpdateVoice(HostVoice* v, bool force) {
    if (v->update_group != tick_ && !force) return true;
    const bool attached = v->object_id != -1;
    HostEmitter* player = v->player;
    const bool proceeds = QueueHasVoice(v) ||
                          (player != nullptr && player->routes.table->playing(&player->routes)) ||
                          force;
    bool result = !attached;
    if (attached && proceeds && !v->lost) {
      v->lost = !PollMotion(v);
      if (PollRange(v))
        v->lost = false;
      else if (v->lost)
        player->table->message(player, 1, nullptr);
      CheckRelevance(v);
      result = true;
    }
    if (proceeds && !v->muted && player != nullptr) PlayerStep(player);
    return result;
  }
  bool PollMotion(HostVoice* v) {
    HostEmitter* player = v->player;
    HostVector position_of = v->instance->callbacks[10];
    float position[3];
    if (position_of == nullptr || position_of(v->object_id, v->sub_id, position) == 0) return false;
    if (position[0] != player->position[0] || position[1] != player->position[1] ||
        position[2] != player->position[2])
      player->table->set_position(player, position[0], position[1], position[2]);
    return true;
  }
  bool PollRange(HostVoice* v) {
    HostVector range_of = v->instance->callbacks[13];
    HostRange range;
    if (range_of == nullptr || range_of(v->object_id, v->sub_id, &range) == 0) return false;
    if (range.first != v->range.first || range.second != v->range.second) {
      const float values[3] = {static_cast<float>(range.first) * (1.0f / 65536.0f),
                               static_cast<float>(range.second) * (1.0f / 65536.0f), 1.0f};
      v->player->table->message(v->player, 1100, values);
      v->range = range;
    }
    return true;
  }
  bool CheckRelevance(HostVoice* v) {
    bool relevant = true;
    if (!listeners_.empty()) {
      relevant = false;
      for (auto& [id, listener] : listeners_) {
        relevant = v->instance->relevance(v->object_id, v->sub_id, id) != 0;
        if (relevant) break;
      }
    }
    if (relevant) {
      if (v->muted) v->player->table->message(v->player, 3, nullptr), v->muted = false;
      return true;
    }
    if (!v->muted) v->player->table->message(v->player, 2, nullptr), v->muted = true;
    return false;
  }
  void PlayerStep(HostEmitter* e) {
    std::array<HostLink*, 32> purged;
    size_t collected = 0;
    for (HostLink* l = e->routes.links; l != nullptr && collected < purged.size(); l = l->next)
      if (l->use_count == 0 && l->check) purged[collected++] = l;
    if (!e->positional) return;
    e->position_valid = false;
    {
      const std::lock_guard<std::recursive_mutex> hold(e->routes.lock);
      for (HostLink* l = e->routes.links; l != nullptr; l = l->next)
        SendStateToRoute(e, l);
    }
    e->parameter_a_flag = e->parameter_b_flag = false;
    e->placement_changed = false;
  }

  // The emitter's state to a route that takes part in 3D (values, placement or position).
  static void SendStateToRoute(HostEmitter* e, HostLink* l) {
    if (!e->positional || !l->positional) return;
    if (l->placement || l->values) ++g_messages;
  }

  tavo::bench::HostEngineLock lock_;
  std::recursive_mutex pump_lock_;
  int32_t tick_ = 0;
  int32_t loads_[kUpdateGroups] = {};
  uint64_t recycled_ = 0;
  HostPendingStart* starts_ = nullptr;
  HostLink* completions_ = nullptr;
  HostLink* overrides_ = nullptr;
  HostLink* pending_buffers_ = nullptr;
  HostTimer* timers_ = nullptr;
  std::map<int32_t, void*> listeners_;
  std::map<int32_t, void*> limit_groups_;
  std::map<int32_t, HostInstance*> instances_;
  std::vector<HostInstance> instance_storage_;
  std::vector<HostSlot> slots_;
  std::vector<HostVoice> voices_;
  std::vector<HostEmitter> emitters_;
  std::array<HostLink, kInstances*(kEmittersPerInstance + 1)> route_storage_;
};

// Calls visit(voice) for every voice of every slot of the instances.
template <typename Visit>
void ForEachGuestVoice(const std::vector<uint32_t>& instances, Visit visit) {
  for (const uint32_t address : instances) {
    const vdk::GuestPtr<api::SoundInstance> instance(address);
    for (uint32_t slot = instance->slots.next; slot != 0;
         slot = vdk::GuestPtr<api::SoundInstanceSlot>(slot)->next) {
      for (uint32_t voice = vdk::GuestPtr<api::SoundInstanceSlot>(slot)->voices.next; voice != 0;
           voice = vdk::GuestPtr<api::SoundInstanceVoice>(voice)->next)
        visit(api::VoicePtr(voice));
    }
  }
}

// The voices with a player.
uint32_t CountGuestVoices(const std::vector<uint32_t>& instances) {
  uint32_t voices = 0;
  ForEachGuestVoice(instances, [&](api::VoicePtr voice) { voices += voice->player != 0 ? 1 : 0; });
  return voices;
}

void UpdateSoundEngineVsHostRecords(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment environment(64);
  tavo::bench::TableOverrides overrides;
  using tavo::bench::StandIn;
  StandIn<&GamePosition>(overrides, kCodePosition);
  StandIn<&GameRange>(overrides, kCodeRange);
  StandIn<&GameRelevance>(overrides, kCodeRelevance);
  StandIn<&RouteDelete>(overrides, kCodeRouteDelete);
  StandIn<&RouteMessage>(overrides, kCodeRouteMessage);
  // The routed node: its table, no class info, no owner (the words may hold an earlier
  // benchmark's data).
  Put(kRouteChild, kRouteChildTable);
  Put(kRouteChild + 4, 0);
  Put(kRouteChild + 8, 0);
  Put(kRouteChildTable, kCodeRouteDelete);
  Put(kRouteChildTable + 4, kCodeRouteMessage);
  tavo::bench::PlantSoundImageWords();
  // The route set's playing query is slot 7 of its table; while the slot has no body of its
  // own, a stand-in answers that a route plays.
  const uint32_t playing_code = tavo::bench::Get(pb::kSoundChildSetTable + 28);
  if (vdk::runtime::ReadFunctionTable(environment.base(), playing_code) == nullptr)
    StandIn<&RoutesPlaying>(overrides, playing_code);
  StandIn<&GameNoAnswer>(overrides, kCodeNoAnswer);
  // A table with every callback given (the others answer nothing).
  for (uint32_t i = 0; i < 15; ++i)
    Put(kCallbacks + 4 * i, kCodeNoAnswer);
  Put(kCallbacks + 4 * 10, kCodePosition);
  Put(kCallbacks + 4 * 12, kCodeRelevance);
  Put(kCallbacks + 4 * 13, kCodeRange);

  // Every repetition builds its scene in a fresh guest memory.
  const auto registry = api::GetSoundInstanceRegistry();
  const uint32_t emitter_template = ob::kSoundEmitterTemplateCreate();
  registry->startup_entry = emitter_template;
  registry->startup_object_a = emitter_template;
  vdk::guest::WriteString(kParameterName, "instance", 16);
  fw::kSoundParameterConstruct(kParameter, kParameterName);
  std::vector<uint32_t> instances;
  {
    tavo::bench::TableOverrides set_up;
    StandIn<&SetUpParameterFind>(set_up, pb::kSoundParameterRegistryFind.kAddress);
    for (int i = 0; i < kInstances; ++i) {
      const int32_t id = api::kCreateSoundInstance(registry.address(), i, kCallbacks);
      const uint32_t instance = api::FindSoundInstance(registry, id);
      if (instance == 0) break;
      instances.push_back(instance);
      for (int32_t key = 1; key <= kEmittersPerInstance; ++key)
        pb::kSoundInstanceSlotGetVoice(pb::kSoundInstanceGetSlot(instance, key), -1, 0);
    }
  }
  // Each player routes to one playing node.
  ForEachGuestVoice(instances, [](api::VoicePtr voice) {
    const uint32_t player = voice->player;
    if (player != 0)
      pb::kChildSetAttachSlot(player + offsetof(pb::SoundEmitter, routes), kRouteChild, 0, 0, 0, 0);
  });
  const uint32_t voices = CountGuestVoices(instances);
  if (voices < kInstances * kEmittersPerInstance) {
    state.SkipWithError("the guest scene was not built");
    return;
  }

  HostEngine host;
  tavo::bench::TimePair(
      state, 1, [&] { host.Update(); }, [&] { api::kUpdateSoundEngine(); }, "host_ns", "guest_ns");
  if (CountGuestVoices(instances) != voices) state.SkipWithError("the guest scene changed");
  state.counters["voices"] = voices;
  benchmark::DoNotOptimize(g_messages);
}
BENCHMARK(UpdateSoundEngineVsHostRecords)->Iterations(2000);

}  // namespace
