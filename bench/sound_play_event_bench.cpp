// One event played and started, ratio in one run: PlaySoundEvent under the engine lock (try mode)
// with its category flag, the instance found in the registry, its default slot and that slot's
// voice found, the start on the voice within the frame's start budget (the target's start check
// and class, its node resolved, a callback record from the pool linked as the voice's newest
// node, the node hooked into the player's route set, the start message), against the same steps
// on native-endian host records. The guest side runs the engine's own functions throughout,
// the voice's player an emitter made by the start-up emitter template; what stands in is the
// event's target and node (data objects of a bank), on both sides. Between batches, untimed,
// the route set is built anew (its links let their callback records go back to the pool) and
// the frame's start count is cleared.
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>

#include "guest_pair_bench.h"
#include "sound/api/sound_api.h"
#include "sound/api/start_queue_records.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/objects/emitter_template_api.h"
#include "sound/playback/emitter/child_set_api.h"
#include "sound/playback/instances/instance_slots_api.h"
#include "sound/playback/parameters/parameter_registry_api.h"
#include "sound/playback/instances/sound_instances_api.h"
#include "sound/playback/instances/start_queue_api.h"
#include "sound_bench_fixture.h"

namespace {

namespace api = tavo::sound::api;
namespace fw = tavo::sound::framework;
namespace ob = tavo::sound::objects;
namespace pb = tavo::sound::playback;
using tavo::bench::Put;
using tavo::bench::PutF;

constexpr uint32_t kPlays = 256;
constexpr int32_t kCategory = 21;
constexpr uint32_t kCallbacks = 0x82500000;
constexpr uint32_t kParameter = 0x82501000;
constexpr uint32_t kParameterName = 0x82501100;
constexpr uint32_t kEvent = 0x82503000;
constexpr uint32_t kName = 0x82503100;
constexpr uint32_t kReference = 0x82503200;
constexpr uint32_t kTarget = 0x82504000;
constexpr uint32_t kTargetTable = 0x82504100;
constexpr uint32_t kNode = 0x82505000;
constexpr uint32_t kNodeTable = 0x82505100;
// Code addresses of the stand-ins.
constexpr uint32_t kCodeNoAnswer = 0x82100800;
constexpr uint32_t kCodeStartCheck = 0x82100808;
constexpr uint32_t kCodeClass = 0x82100810;
constexpr uint32_t kCodeResolve = 0x82100818;
constexpr uint32_t kCodeMessage = 0x82100820;
constexpr uint32_t kCodeDelete = 0x82100828;
constexpr uint32_t kCodeRecordRelease = 0x82100830;
constexpr uint32_t kPlainClass = 0x82508000;

uint32_t g_messages = 0;

// ---- The event's target and node.
uint32_t GameNoAnswer(uint32_t, uint32_t, uint32_t) {
  return 0;
}
uint32_t TargetStartCheck(uint32_t) {
  return 0;
}
uint32_t TargetClass(uint32_t) {
  return kPlainClass;
}
uint32_t TargetResolve(uint32_t) {
  return kNode;
}
void NodeMessage(uint32_t, uint32_t, uint32_t) {
  ++g_messages;
}
uint32_t NodeDelete(uint32_t node, uint32_t) {
  return node;
}
// The callback record's release (slot 0 of its class table), which a route's link calls when it
// lets its shared key go: the record's reference goes, and with it the record to its pool.
void RecordRelease(uint32_t record) {
  api::ReleaseSoundCallbackRecord(vdk::GuestPtr<api::SoundCallbackRecord>(record));
}
uint32_t SetUpParameterFind(uint32_t, uint32_t) {
  return kParameter;
}

// ---- The same steps on host records.
struct HostRecord {
  HostRecord* previous = nullptr;
  HostRecord* next = nullptr;
  int32_t references = 0;
  uint32_t user_data = 0;
  const void* extra = nullptr;
  uint32_t callback = 0;
};
struct HostClassInfo {
  uint8_t flag_a, flag_c;
};
struct HostNode;
struct HostNodeTable {
  void (*message)(HostNode*, uint32_t, const void*);
};
struct HostNode {
  const HostNodeTable* table;
  const HostClassInfo* class_info;
  void* owner;
};
struct HostTarget;
struct HostTargetTable {
  uint32_t (*start_check)(HostTarget*);
  const void* (*class_info)(HostTarget*);
  HostNode* (*resolve)(HostTarget*);
};
struct HostTarget {
  const HostTargetTable* table;
};
struct HostEvent {
  const char* name;
  float spread, limit_group;
  int32_t flag;
  uint32_t kind;
  HostTarget* target;
};
struct HostLink {
  HostLink* previous;
  HostLink* next;
  HostNode* child;
  const void* key;
  int32_t key_size, use_count;
  uint32_t serial;
  const void* related;
  bool pinned, check, values, placement, positional;
};
struct HostEmitter;
struct HostRouteSet {
  HostLink* first = nullptr;
  HostEmitter* owner = nullptr;
  void* monitor = nullptr;
  std::recursive_mutex lock;
};
struct HostEmitter {
  HostRouteSet routes;
  bool positional = true;
};
struct HostVoice {
  HostVoice* next = nullptr;
  bool muted = false;
  int32_t object_id = -1, sub_id = -1, speed_mode = 0;
  HostEmitter* player = nullptr;
  HostRecord callbacks;
};
struct HostSlot {
  HostSlot* next;
  int32_t key;
  HostVoice* voices;
};
struct HostInstance {
  HostSlot* slots;
  int32_t id;
};

const int kHostPlainClass = 0;
const int kHostSelectorClass = 0;
const int kHostClass1004 = 0;
const int kHostDataResourceClass = 0;
uint32_t HostStartCheck(HostTarget*) {
  return 0;
}
const void* HostClass(HostTarget*) {
  return &kHostPlainClass;
}
HostNode g_host_node;
HostNode* HostResolve(HostTarget*) {
  return &g_host_node;
}
void HostNodeMessage(HostNode*, uint32_t, const void*) {
  ++g_messages;
}
const HostTargetTable kHostTargetTable{&HostStartCheck, &HostClass, &HostResolve};
const HostNodeTable kHostNodeTable{&HostNodeMessage};

class HostEngine {
 public:
  tavo::bench::HostEngineLock lock;
  std::map<int32_t, HostInstance*> instances;
  std::vector<HostRecord*> records;
  std::vector<HostRecord> record_storage = std::vector<HostRecord>(kPlays);
  std::vector<HostLink*> links;
  std::vector<HostLink> link_storage = std::vector<HostLink>(kPlays);
  int32_t next_id = 100;
  int32_t last_result = 0;
  int32_t category_a = 11, category_b = 13;
  uint32_t frame_starts = 0, frame_limit = kPlays;
  uint8_t script_play_mode = 0;
  uint32_t link_serial = 0;

  HostEngine() {
    for (auto& r : record_storage)
      records.push_back(&r);
    for (auto& l : link_storage)
      links.push_back(&l);
  }

  // The route set's attach: a link from the pool, its payload and the child's answers, first in
  // the set; then the child's owner class checked and the emitter's state sent to the route.
  void Attach(HostRouteSet& set, HostNode* child, const void* key, int32_t key_size) {
    HostLink* l = nullptr;
    {
      const std::lock_guard<std::recursive_mutex> hold(set.lock);
      if (links.empty()) return;
      l = links.back();
      links.pop_back();
      *l = {};
      l->child = child;
      l->serial = link_serial++;
      l->key = key;
      l->key_size = key_size;
      l->check = child->class_info != nullptr && child->class_info->flag_c != 0;
      l->values = child->class_info != nullptr && child->class_info->flag_a != 0;
      bool answer = false;
      child->table->message(child, 31, &answer);
      l->placement = answer;
      child->table->message(child, 30, &answer);
      l->positional = answer;
      l->previous = nullptr;
      l->next = set.first;
      if (set.first != nullptr) set.first->previous = l;
      set.first = l;
    }
    if (set.monitor != nullptr) ++g_messages;
    const void* owner_class = child->owner != nullptr ? &kHostPlainClass : nullptr;
    if (owner_class == &kHostDataResourceClass) child->table->message(child, 1, &set);
    HostEmitter* emitter = set.owner;
    if (emitter == nullptr) return;
    if (l->values) child->table->message(child, 10, nullptr);
    if (!emitter->positional || !l->positional) return;
    if (l->placement) child->table->message(child, 24, nullptr);
  }

  uint32_t Start(HostVoice* v, HostEvent* event, uint32_t user_data, uint32_t callback) {
    if (v->muted || v->player == nullptr) return 0;
    HostTarget* target = event->target;
    if (target == nullptr) return 0;
    target->table->start_check(target);
    // A target of the 1004 class on a voice without object would have its retrigger checked.
    if (v->object_id == -1 && target->table->class_info(target) == &kHostClass1004) return 0;
    if (target->table->class_info(target) == &kHostSelectorClass) return 0;
    HostNode* node = target->table->resolve(target);
    if (node == nullptr) return 0;
    if (std::strcmp(event->name, "freeze") == 0) node->table->message(node, 1015, nullptr);
    if (node->owner != nullptr && script_play_mode == 1) node->table->message(node, 9, nullptr);
    if (records.empty()) return 0;
    HostRecord* r = records.back();
    records.pop_back();
    *r = {v->callbacks.previous, &v->callbacks, 1, user_data, target, callback};
    if (r->previous != nullptr) r->previous->next = r;
    v->callbacks.previous = r;
    Attach(v->player->routes, node, r, -1);
    if (!(event->spread == -1.0f)) node->table->message(node, 12, nullptr);
    node->table->message(node, 0, nullptr);
    return 1;
  }

  int32_t Play(int32_t emitter, int32_t sub_key, int32_t category, HostEvent* event,
               uint32_t start) {
    if (!lock.TryEnter()) return -2;
    int32_t result = -2;
    if (event != nullptr) {
      int32_t flag = 0;
      if (category == category_b)
        flag = 2;
      else if (category == category_a && std::strncmp(event->name, "speech_", 7) == 0)
        flag = 1;
      event->flag = flag;
      if (event->kind <= 6 && event->kind != 1 && event->kind != 5 && event->limit_group == -1.0f)
        result = StartEvent(emitter, sub_key, category, event, start);
    }
    last_result = result;
    lock.Leave();
    return result;
  }

  int32_t StartEvent(int32_t emitter, int32_t sub_key, int32_t category, HostEvent* event,
                     uint32_t start) {
    auto found = instances.find(category);
    if (found == instances.end()) return -2;
    HostSlot* slot = found->second->slots;
    while (slot != nullptr && slot->key != emitter)
      slot = slot->next;
    if (slot == nullptr) return -2;
    HostVoice* v = slot->voices;
    while (v != nullptr &&
           !(v->speed_mode == static_cast<int32_t>(event->kind) && v->sub_id == sub_key))
      v = v->next;
    if (v == nullptr) return -2;
    const int32_t id = next_id;
    uint32_t started = 0;
    if (frame_starts < frame_limit) started = Start(v, event, static_cast<uint32_t>(id), start);
    ++frame_starts;
    if (started == 0) return -2;
    next_id = id + 1;
    return id;
  }

  void Reset(HostVoice& voice) {
    for (HostRecord* r = voice.callbacks.previous; r != nullptr && r != &voice.callbacks;) {
      HostRecord* older = r->previous;
      r->next = r->previous = nullptr;
      records.push_back(r);
      r = older;
    }
    voice.callbacks.previous = nullptr;
    for (HostLink* l = voice.player->routes.first; l != nullptr;) {
      HostLink* next = l->next;
      links.push_back(l);
      l = next;
    }
    voice.player->routes.first = nullptr;
    frame_starts = 0;
  }
};

void PlaySoundEventVsHostRecords(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment environment(64);
  tavo::bench::TableOverrides overrides;
  using tavo::bench::StandIn;
  StandIn<&GameNoAnswer>(overrides, kCodeNoAnswer);
  StandIn<&TargetStartCheck>(overrides, kCodeStartCheck);
  StandIn<&TargetClass>(overrides, kCodeClass);
  StandIn<&TargetResolve>(overrides, kCodeResolve);
  StandIn<&NodeMessage>(overrides, kCodeMessage);
  StandIn<&NodeDelete>(overrides, kCodeDelete);
  StandIn<&RecordRelease>(overrides, kCodeRecordRelease);
  Put(api::kSoundCallbackRecordTable, kCodeRecordRelease);
  tavo::bench::PlantSoundImageWords();

  // The guest scene: category words, the frame's start budget, the instance (id 21) whose
  // default slot holds a voice without object, the event (no spread, no limit group, kind 0),
  // its target and node.
  Put(0x828373EC, 11);
  Put(0x828373F4, 13);
  *api::kSoundStartFrameLimit = kPlays;
  for (uint32_t i = 0; i < 15; ++i)
    Put(kCallbacks + 4 * i, kCodeNoAnswer);
  const auto registry = api::GetSoundInstanceRegistry();
  registry->startup_object_a = ob::kSoundEmitterTemplateCreate();
  vdk::guest::WriteString(kParameterName, "instance", 16);
  fw::kSoundParameterConstruct(kParameter, kParameterName);
  *api::kNextSoundInstanceId = kCategory;
  int32_t created = -1;
  {
    tavo::bench::TableOverrides set_up;
    StandIn<&SetUpParameterFind>(set_up, pb::kSoundParameterRegistryFind.kAddress);
    created = api::kCreateSoundInstance(registry.address(), kCategory, kCallbacks);
  }
  // Only the instance made here: one the registry held before under the id is another's.
  const uint32_t instance = created == kCategory ? api::FindSoundInstance(registry, kCategory) : 0;
  const uint32_t voice = instance == 0 ? 0
                                       : pb::kSoundInstanceSlotGetVoice(
                                             pb::kSoundInstanceGetSlot(instance, -1), -1, 0);
  const uint32_t player = voice == 0 ? 0 : uint32_t(api::VoicePtr(voice)->player);
  if (player == 0) {
    state.SkipWithError("the guest scene was not built");
    return;
  }
  const uint32_t routes = player + offsetof(pb::SoundEmitter, routes);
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
  Put(kNodeTable, kCodeDelete);
  Put(kNodeTable + 4, kCodeMessage);

  // The routes' links let their records go as the set is taken down.
  const auto reset_guest = [&] {
    pb::kSoundChildSetDestruct(routes);
    pb::kSoundChildSetConstruct(routes, player);
    pb::kSoundStartQueueRun();
  };

  HostEngine host;
  HostEmitter host_player;
  HostVoice host_voice;
  host_voice.player = &host_player;
  HostSlot host_slot{nullptr, -1, &host_voice};
  HostInstance host_instance{&host_slot, kCategory};
  host.instances[kCategory] = &host_instance;
  host_player.routes.owner = &host_player;
  g_host_node = {&kHostNodeTable, nullptr, nullptr};
  HostTarget host_target{&kHostTargetTable};
  HostEvent host_event{"door", -1.0f, -1.0f, 0, 0, &host_target};

  int64_t checksum = 0;
  tavo::bench::TimePair(
      state, kPlays,
      [&] {
        for (uint32_t i = 0; i < kPlays; ++i)
          checksum += host.Play(-1, -1, kCategory, &host_event, 0);
      },
      [&] {
        for (uint32_t i = 0; i < kPlays; ++i)
          checksum += api::kPlaySoundEvent(0xFFFFFFFF, -1, kCategory, kEvent, 0, 0);
      },
      "host_ns", "guest_ns", [&] { host.Reset(host_voice); }, reset_guest);
  benchmark::DoNotOptimize(checksum);
  if (*api::kLastSoundStartResult < 100) state.SkipWithError("the guest play failed");
  if (host.last_result < 100) state.SkipWithError("the host play failed");
}
BENCHMARK(PlaySoundEventVsHostRecords)->Iterations(200);

}  // namespace
