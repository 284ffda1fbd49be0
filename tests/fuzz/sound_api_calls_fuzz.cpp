// Random sequences of the game-facing sound calls over two registered category instances: plays
// (each of the three play calls) of hostile event records (any kind word, any floats, names and
// targets pointing anywhere, a chained record whose answer leads back to itself), stop, pause,
// resume and signal of instances, the nested pause, the stop of everything, the engine update
// (plays and updates sometimes while another thread holds the engine lock),
// parameters set and read by handle and by name, the game-driven listeners (made, destroyed,
// their callback table set) and the remembered event; beside them the voice calls the engine makes
// (voices obtained with hostile event records, initialised, linked, updated with random polls,
// released and recycled), sound nodes with random play ids and targets, playing queries, messages
// by sound id and the flush broadcast. Players are stand-ins whose hook owners report random
// numbers of bound objects (past the gather buffers' capacity too). Checked after every call: no
// voice sits in two lists (slots of the instances, the two free lists), every slot and voice back
// link holds, the slot pool and the free lists hold only released records, the group loads count
// the voices in slots, no voice has dropped out of every list unfreed, every lock taken is
// released, the words around the gather buffers keep their bytes, and the checking heap reports
// nothing; at the end every sound block of the run is freed.
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/image.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_input.h"
#include "fuzz_run_blocks.h"
#include "fuzz_sound_blocks.h"
#include "fuzz_target.h"
#include "sound/api/engine_api.h"
#include "sound/api/instance_registry_api.h"
#include "sound/api/listener_calls_api.h"
#include "sound/api/parameters_api.h"
#include "sound/api/play_api.h"
#include "sound/api/play_records.h"
#include "sound/api/sound_categories_records.h"
#include "sound/api/start_queue_records.h"
#include "sound/api/voice_api.h"
#include "sound/framework/ids/id_records_api.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/descriptors/object_descriptors_api.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/playback/emitter/emitter_routes_api.h"
#include "sound/playback/listeners/game_listeners_api.h"
#include "sound/playback/instances/instance_slots_api.h"
#include "sound/playback/limit_groups/limit_group_registry_api.h"
#include "sound/playback/output/output_services_api.h"
#include "sound/playback/parameters/parameter_overrides_api.h"
#include "sound/playback/parameters/parameter_registry_api.h"
#include "sound/playback/instances/sound_instances_api.h"
#include "sound/playback/instances/start_queue_api.h"
#include "sound/values/float_type_api.h"

namespace {

namespace api = tavo::sound::api;
namespace framework = tavo::sound::framework;
namespace playback = tavo::sound::playback;
using api::VoicePtr;
using tavo::fuzz::FuzzCheck;
using tavo::fuzz::FuzzInput;
using vdk::guest::At;

// Image words the code reads: the trees' shared nil node (black), the invalid id, the shared
// empty text, the voices' two free lists (without and with a game object), the voices' block,
// the start queue's per-frame budget.
constexpr uint32_t kTreeNil = 0x8283757C;
constexpr uint32_t kInvalidId = 0x828879A0;
constexpr uint32_t kEmptyTextWord = 0x82837578;
constexpr uint32_t kFreeListNoObject = 0x82887108;
constexpr uint32_t kFreeList = 0x8288718C;
constexpr uint32_t kVoiceBlock = tavo::placed::kSoundGameVoiceGlobals.first;
constexpr uint32_t kVoiceBlockSize = tavo::placed::kSoundGameVoiceGlobals.size;
constexpr uint32_t kStartBudget = 0x828377BC;
// The stand-ins' code: a range the function table serves and nothing registers (past the
// own-entry blocks and the script run target's stand-ins).
constexpr uint32_t kStandInCode = 0x82832400;
constexpr uint32_t kEmitterCallbackCode = kStandInCode + 0x40;  // fifteen entries
constexpr uint32_t kListenerCallbackCode = kStandInCode + 0x80;
static_assert(kListenerCallbackCode + 4 <= 0x828325E4);

constexpr uint32_t kInstances = 2;
constexpr uint32_t kMaxVoices = 24;
constexpr uint32_t kMaxNodes = 32;
constexpr uint32_t kMaxBound = 160;  // more than a gather buffer holds
constexpr uint32_t kEventWords = 13;
constexpr uint32_t kMaxWalk = 4096;  // no list of a run is longer
constexpr uint32_t kListeners = 3;   // made once, kept
// The id a chained record's player answer names: its record chains back to itself.
constexpr uint32_t kLoopIdHigh = 1;
constexpr uint32_t kLoopIdLow = 0x4C4F4F50;
constexpr uint32_t kParameterNames = 4;

struct Answers {
  bool position = true;
  bool velocity = true;
  bool range = true;
  bool listener = true;  // the listener callbacks fill their vectors
  bool resolve = true;   // a target resolves to a node
  bool chain = false;    // the chain query names the looping record
  bool lock_held_elsewhere = false;
  uint32_t class_info = 0;
  uint32_t relevance = 0xFF;  // bit per listener index
  uint32_t busy = 0;          // bit per player index
  uint32_t bound = 0;         // objects a gather reports
  uint32_t playing = 0;       // nonzero: the playing query answers true
  uint32_t queue = 0;         // the queue queries' answer
  float values[3] = {0, 0, 0};
  int32_t range_values[2] = {0, 0};
};
Answers g_answers;
int32_t g_lock_depth = 0;
std::map<uint32_t, uint32_t> g_player_index;  // player -> index (its busy bit)
uint32_t g_next_player = 0;
uint32_t g_bound_object = 0;  // the object every gather reports

// Method tables of the stand-in classes (blocks the world keeps).
uint32_t g_player_table = 0;
uint32_t g_input_table = 0;
uint32_t g_hook_owner_table = 0;
uint32_t g_factory_table = 0;
uint32_t g_object_table = 0;
uint32_t g_parameter_factory_table = 0;
uint32_t g_parameter_table = 0;

uint32_t Word(uint32_t address) {
  return At<vdk::be_u32>(address);
}
void Put(uint32_t address, uint32_t value) {
  At<vdk::be_u32>(address) = value;
}
void Zero(uint32_t address, uint32_t size) {
  for (uint32_t k = 0; k < size; k += 4)
    Put(address + k, 0);
}

// ---- Stand-ins of the layers below.

uint32_t CreateLock() {
  return 0x82C00010;
}
void LockEnter(uint32_t) {
  ++g_lock_depth;
}
// A try fails while another thread holds the lock (nothing is taken then).
uint32_t LockTryEnter(uint32_t) {
  if (g_answers.lock_held_elsewhere) return 0;
  ++g_lock_depth;
  return 1;
}
void LockLeave(uint32_t) {
  --g_lock_depth;
}

uint32_t DeleteObject(uint32_t object, uint32_t flags) {
  FuzzCheck(flags == 1, "objects are deleted with flags 1");
  g_player_index.erase(object);
  tavo::fuzz::FuzzSoundFree(object);
  return object;
}
uint32_t DeleteParameter(uint32_t parameter, uint32_t flags) {
  FuzzCheck(flags == 1, "parameters are deleted with flags 1");
  return framework::kSoundParameterDelete(parameter, flags);
}
void Message(uint32_t, uint32_t message, uint32_t argument) {
  if (message == 4 && g_answers.playing != 0) Put(argument + 8, 1);  // the reference's word
}
void SetPosition(uint32_t player, float x, float y, float z) {
  At<vdk::be_f32>(player + 12) = x;
  At<vdk::be_f32>(player + 16) = y;
  At<vdk::be_f32>(player + 20) = z;
}
void Attach(uint32_t, uint32_t, float) {}
void Detach(uint32_t, uint32_t) {}
uint32_t HookOwnerBusy(uint32_t owner) {
  const auto it = g_player_index.find(owner - 172);
  return it != g_player_index.end() && ((g_answers.busy >> (it->second % 32)) & 1) != 0;
}
uint32_t Gather(uint32_t, uint32_t, int32_t length, uint32_t array, uint32_t capacity) {
  FuzzCheck(length == -1, "gathers key by pointer");
  for (uint32_t k = 0; k < g_answers.bound && k < capacity && array != 0; ++k)
    Put(array + 4 * k, g_bound_object);
  return g_answers.bound;
}
uint32_t HookOwnerQuery(uint32_t, uint32_t, uint32_t) {
  return g_answers.busy >> 30;
}
void HookOwnerAdd(uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t) {}
void HookOwnerRemove(uint32_t, uint32_t) {}
uint32_t ClassInfo(uint32_t) {
  return g_answers.class_info;
}
// The node a target resolves to: an instance object whose owner is the target.
std::map<uint32_t, uint32_t> g_target_nodes;
uint32_t Resolve(uint32_t target) {
  const auto it = g_target_nodes.find(target);
  return g_answers.resolve && it != g_target_nodes.end() ? it->second : 0;
}
// The chain query: four typed answers (stop id low, high, start id low, high).
void PlayerQuery(uint32_t, uint32_t, uint32_t list) {
  const uint32_t answers[4] = {0, 0, g_answers.chain ? kLoopIdLow : 0,
                               g_answers.chain ? kLoopIdHigh : 0};
  for (uint32_t k = 0; k < 4; ++k)
    Put(Word(list + 8 * k + 4), answers[k]);
}
uint32_t MakePlayer(uint32_t);
uint32_t MakeParameter(uint32_t type, uint32_t name, uint32_t zero) {
  FuzzCheck(zero == 0, "parameters are made with 0");
  const uint32_t parameter = tavo::fuzz::FuzzSoundAlloc(32);
  FuzzCheck(parameter != 0, "a parameter block");
  framework::kSoundParameterConstruct(parameter, name);
  Put(parameter, g_parameter_table);  // slot 0 deletes
  Put(parameter + 4, type);
  return parameter;
}
void SetValue(uint32_t, float) {}
void EmitterUpdate(uint32_t) {}
void RouteDeliver(uint32_t route, uint32_t, uint32_t) {
  FuzzCheck(route != 0, "a route is delivered to");
}
void OutputUpdate() {}
uint32_t QueueHas(uint32_t, uint32_t) {
  return g_answers.queue;
}
uint32_t QueueHasVoice(uint32_t) {
  return g_answers.queue;
}
uint8_t QueueSetState(int32_t, uint32_t, uint32_t) {
  return g_answers.queue != 0 ? 1 : 0;
}
void CopyDefaultRange(uint32_t record) {
  Put(record, 8u << 16);
  Put(record + 4, 64u << 16);
  At<vdk::be_u8>(record + 8) = 0;
}
uint32_t AskVector(uint32_t out, bool given) {
  if (!given) return 0;
  for (int k = 0; k < 3; ++k)
    At<vdk::be_f32>(out + 4 * k) = g_answers.values[k];
  return 1;
}
uint32_t AskPosition(int32_t, int32_t, uint32_t out) {
  return AskVector(out, g_answers.position);
}
uint32_t AskVelocity(int32_t, int32_t, uint32_t out) {
  return AskVector(out, g_answers.velocity);
}
uint32_t AskRelevance(int32_t, int32_t, int32_t listener) {
  return (g_answers.relevance >> (static_cast<uint32_t>(listener) % 32)) & 1;
}
uint32_t AskRange(int32_t, int32_t, uint32_t out) {
  if (!g_answers.range) return 0;
  Put(out, static_cast<uint32_t>(g_answers.range_values[0]));
  Put(out + 4, static_cast<uint32_t>(g_answers.range_values[1]));
  At<vdk::be_u8>(out + 8) = static_cast<uint8_t>(g_answers.range_values[0]);
  return 1;
}
// The emitter callbacks no case answers (the switch value, names ...): 0.
uint32_t AskNothing(uint32_t, uint32_t, uint32_t, uint32_t) {
  return 0;
}
// The game's listener callbacks: (context, vector).
uint32_t ListenerVector(uint32_t, uint32_t out) {
  return AskVector(out, g_answers.listener);
}

uint32_t MakePlayer(uint32_t) {
  const uint32_t player = tavo::fuzz::FuzzSoundAlloc(256);
  FuzzCheck(player != 0, "a player block");
  Zero(player, 256);
  Put(player, g_player_table);
  Put(player + 60, g_input_table);
  Put(player + 136, g_input_table);
  Put(player + 172, g_hook_owner_table);
  g_player_index[player] = g_next_player++;
  return player;
}

template <auto Fn>
void StandIn(uint8_t* base, uint32_t address) {
  vdk::runtime::WriteFunctionTable(base, address, vdk::guest::HostFunction<Fn>(),
                                   vdk::guest::TypedHostFunction<Fn>());
}

// Emitter callback entries the voices ask (position, velocity, relevance, range).
constexpr uint32_t kPositionEntry = 10;
constexpr uint32_t kVelocityEntry = 11;
constexpr uint32_t kRelevanceEntry = 12;
constexpr uint32_t kRangeEntry = 13;

class ApiCallsWorld {
 public:
  ApiCallsWorld() {
    uint8_t* base = world_.base();
    tavo::fuzz::InstallFuzzSoundAllocator(base);
    StandIn<&CreateLock>(base, framework::kCreateSoundLock.kAddress);
    StandIn<&LockEnter>(base, framework::kSoundLockEnter.kAddress);
    StandIn<&LockTryEnter>(base, framework::kSoundLockTryEnter.kAddress);
    StandIn<&LockLeave>(base, framework::kSoundLockLeave.kAddress);
    StandIn<&SetValue>(base, framework::kSoundParameterSetValue.kAddress);
    StandIn<&EmitterUpdate>(base, playback::kSoundEmitterUpdate.kAddress);
    StandIn<&RouteDeliver>(base, playback::kSoundRouteDeliver.kAddress);
    StandIn<&OutputUpdate>(base, playback::kSoundOutputUpdate.kAddress);
    StandIn<&QueueHas>(base, playback::kSoundStartQueueHasEventVoice.kAddress);
    StandIn<&QueueHas>(base, playback::kSoundStartQueueHasSerialVoice.kAddress);
    StandIn<&QueueHasVoice>(base, playback::kSoundStartQueueHasVoice.kAddress);
    StandIn<&QueueSetState>(base, playback::kSoundStartQueueSetState.kAddress);
    StandIn<&CopyDefaultRange>(base, api::kCopyDefaultSoundRecord.kAddress);
    StandIn<&ParameterFactory>(base, tavo::sound::values::kGetSoundFloatType.kAddress);
    // The classes' methods and tables.
    for (uint32_t* table : {&g_player_table, &g_input_table, &g_hook_owner_table, &g_factory_table,
                            &g_object_table, &g_parameter_factory_table, &g_parameter_table}) {
      *table = Kept(64);
      Zero(*table, 64);
    }
    StandIn<&DeleteObject>(base, kStandInCode + 0x00);
    StandIn<&Message>(base, kStandInCode + 0x04);
    StandIn<&SetPosition>(base, kStandInCode + 0x08);
    StandIn<&Attach>(base, kStandInCode + 0x0C);
    StandIn<&Detach>(base, kStandInCode + 0x10);
    StandIn<&HookOwnerBusy>(base, kStandInCode + 0x14);
    StandIn<&Gather>(base, kStandInCode + 0x18);
    StandIn<&MakePlayer>(base, kStandInCode + 0x1C);
    StandIn<&MakeParameter>(base, kStandInCode + 0x20);
    StandIn<&HookOwnerQuery>(base, kStandInCode + 0x24);
    StandIn<&HookOwnerAdd>(base, kStandInCode + 0x28);
    StandIn<&HookOwnerRemove>(base, kStandInCode + 0x2C);
    StandIn<&ClassInfo>(base, kStandInCode + 0x30);
    StandIn<&Resolve>(base, kStandInCode + 0x34);
    StandIn<&PlayerQuery>(base, kStandInCode + 0x38);
    StandIn<&DeleteParameter>(base, kStandInCode + 0x3C);
    for (uint32_t e = 0; e < api::kSoundInstanceCallbackCount; ++e)
      StandIn<&AskNothing>(base, kEmitterCallbackCode + 4 * e);
    StandIn<&AskPosition>(base, kEmitterCallbackCode + 4 * kPositionEntry);
    StandIn<&AskVelocity>(base, kEmitterCallbackCode + 4 * kVelocityEntry);
    StandIn<&AskRelevance>(base, kEmitterCallbackCode + 4 * kRelevanceEntry);
    StandIn<&AskRange>(base, kEmitterCallbackCode + 4 * kRangeEntry);
    StandIn<&ListenerVector>(base, kListenerCallbackCode);
    Put(g_object_table, kStandInCode + 0x00);
    Put(g_object_table + 4, kStandInCode + 0x04);
    Put(g_object_table + 24, kStandInCode + 0x30);
    Put(g_object_table + 28, kStandInCode + 0x34);
    Put(g_player_table, kStandInCode + 0x00);
    Put(g_player_table + 4, kStandInCode + 0x04);
    Put(g_player_table + 8, kStandInCode + 0x08);
    Put(g_player_table + 12, kStandInCode + 0x38);
    Put(g_input_table + 12, kStandInCode + 0x0C);
    Put(g_input_table + 16, kStandInCode + 0x10);
    Put(g_hook_owner_table, kStandInCode + 0x28);
    Put(g_hook_owner_table + 8, kStandInCode + 0x2C);
    Put(g_hook_owner_table + 12, kStandInCode + 0x24);
    Put(g_hook_owner_table + 28, kStandInCode + 0x14);
    Put(g_hook_owner_table + 32, kStandInCode + 0x18);
    Put(g_factory_table + 28, kStandInCode + 0x1C);
    Put(g_parameter_factory_table + 12, kStandInCode + 0x20);
    Put(g_parameter_table, kStandInCode + 0x3C);

    Put(kTreeNil + 12, 1);
    At<vdk::be_u64>(kInvalidId) = 0x00000000FFFFFFFFull;
    framework::kSoundNullIdRecordInit();  // the empty references' record, as start-up fills it
    Put(kEmptyTextWord, kEmptyTextWord + 4);
    Put(kEmptyTextWord + 4, 0);
    // The category words: instance 1 flags its events' names, instance 0 every event.
    Put(api::kSoundCategoryWords.address() + 4, 1);
    Put(api::kSoundCategoryWords.address() + 12, 0);
    // The parameter registry's class table (its two methods).
    for (uint32_t slot = 0; slot < 2; ++slot) {
      Put(playback::kSoundParameterRegistryTable + 4 * slot,
          playback::kSoundParameterRegistrySlots[slot]);
    }

    // The factories (start-up objects), the bound object and the parameter factory: kept blocks.
    factory_ = Kept(16);
    Put(factory_, g_factory_table);
    parameter_factory_ = Kept(16);
    Put(parameter_factory_, g_parameter_factory_table);
    g_parameter_factory = parameter_factory_;
    g_bound_object = Kept(64);
    Zero(g_bound_object, 64);
    Put(g_bound_object, g_object_table);

    const auto registry = api::GetSoundInstanceRegistry();
    registry->startup_entry = factory_;
    registry->startup_object_a = factory_;
    for (uint32_t i = 0; i < kInstances; ++i) {
      const uint32_t instance = Kept(sizeof(api::SoundInstance));
      Zero(instance, sizeof(api::SoundInstance));
      Put(instance + 128, Kept(16));  // its event definition
      At<vdk::be_s32>(instance + 132) = static_cast<int32_t>(i);
      for (uint32_t e = 0; e < api::kSoundInstanceCallbackCount; ++e)
        Put(instance + 140 + 4 * e, kEmitterCallbackCode + 4 * e);
      instances_[i] = instance;
      const uint32_t element = Kept(8);
      Put(element, i);
      Put(element + 4, instance);
      framework::SoundTreeInsert(registry.Field(&api::SoundInstanceRegistry::instances),
                                 api::kSoundInstanceMapOrder, element);
    }
    // The game's listener callbacks: every vector from one stand-in.
    listener_callbacks_ = Kept(4 * playback::kSoundPositionCallbackWords);
    for (uint32_t w = 0; w < playback::kSoundPositionCallbackWords; ++w)
      Put(listener_callbacks_ + 4 * w, w >= 13 ? kListenerCallbackCode : 0);
    // Registries the game's first calls build, kept for the process: the limit groups, the
    // update list, the parameters, the ids, the game-driven listeners (and three of them).
    playback::kGetSoundLimitGroupRegistry();
    api::kGetSoundUpdateList();
    playback::kGetSoundParameterRegistry();
    framework::kGetClassInfoWithMessages1004();
    framework::kGetClassInfoWithMessages1009();
    framework::kGetKeyedSelectorClassInfo();
    api::kSetSoundListenerRecord(listener_callbacks_);
    for (uint32_t n = 0; n < kListeners; ++n)
      FuzzCheck(api::kCreateSoundListener() >= 0, "a kept listener");
    for (uint32_t n = 0; n < targets_.size(); ++n)
      Reference(n);
    empty_reference_ = Kept(16);
    Zero(empty_reference_, 16);
    texts_[0] = Text("freeze");
    texts_[1] = Text("speech_line");
    texts_[2] = Text("door");
    // The looping chain: the id's record names a chained event whose target is reference 0.
    loop_event_ = Kept(4 * kEventWords);
    Zero(loop_event_, 4 * kEventWords);
    At<vdk::be_f32>(loop_event_ + 4) = -1.0f;
    At<vdk::be_f32>(loop_event_ + 8) = -1.0f;
    Put(loop_event_ + 44, 6);
    Put(loop_event_ + 48, Reference(0));
    const uint32_t id = Kept(8);
    Put(id, kLoopIdHigh);
    Put(id + 4, kLoopIdLow);
    const auto ids = framework::kGetSoundIdRegistry();
    const auto record =
        framework::SoundIdRegistryAcquire(ids, vdk::GuestPtr<framework::SoundId>(id));
    FuzzCheck(record.address() != 0, "the looping id's record");
    record->object = loop_event_;
    for (uint32_t n = 0; n < kParameterNames; ++n)
      names_[n] = Text(n == 0 ? "level" : n == 1 ? "music.volume" : n == 2 ? "" : "sfx");
    kept_.Note();
  }

  void Run(const uint8_t* data, size_t size) {
    blocks_.Begin();
    FuzzInput input(data, size);
    for (uint32_t steps = 0; input.More() && steps < 64; ++steps) {
      Step(input);
      g_answers.lock_held_elsewhere = false;
      CheckInvariants();
    }
    Teardown();
    blocks_.End();
    kept_.CheckRunFreed();
  }

 private:
  static uint32_t g_parameter_factory;
  static uint32_t ParameterFactory() { return g_parameter_factory; }

  uint32_t Kept(uint32_t size) {
    const uint32_t block = tavo::fuzz::FuzzSoundAlloc(size);
    FuzzCheck(block != 0, "a kept block");
    return block;
  }
  uint32_t Text(std::string_view text) {
    const uint32_t at = Kept(static_cast<uint32_t>(text.size()) + 1);
    vdk::guest::WriteString(at, text, text.size() + 1);
    return at;
  }

  int32_t SmallId(FuzzInput& in) { return static_cast<int32_t>(in.Byte() % 12) - 3; }

  // A float word: the unset value, a small whole number, or any bits (NaN, infinities, huge).
  uint32_t FloatWord(FuzzInput& in) {
    switch (in.Byte() % 3) {
      case 0:
        return std::bit_cast<uint32_t>(-1.0f);
      case 1:
        return std::bit_cast<uint32_t>(static_cast<float>(in.Byte() % 12) - 2.0f);
      default:
        return in.Word();
    }
  }

  // A word that names a sound reference: none, one the game made, one without object, any
  // address, an unmapped one, or the event record itself (its fourth word then the object).
  uint32_t TargetWord(FuzzInput& in, uint32_t record) {
    switch (in.Byte() % 7) {
      case 0:
        return 0;
      case 1:
        return empty_reference_;
      case 2:
        return in.Word();
      case 3:
        return 0xFFFFFFF8u;
      case 4:
        Put(record + 12, (in.Byte() & 1) != 0 ? Target(in.Byte() % 4) : 0);
        return record;
      default:
        return Reference(in.Byte() % 4);
    }
  }

  uint32_t EventRecord(FuzzInput& in) {
    const uint32_t record = blocks_.Block(4 * kEventWords);
    for (uint32_t k = 0; k < kEventWords; ++k)
      Put(record + 4 * k, in.Word());
    const uint8_t name = in.Byte() % 5;
    if (name < 3) Put(record, texts_[name]);
    if (name == 3) Put(record, 0);
    Put(record + 4, FloatWord(in));
    Put(record + 8, FloatWord(in));
    // Kinds 0 to 7, or any word.
    Put(record + 44, (in.Byte() & 7) == 0 ? in.Word() : in.Byte() % 8);
    Put(record + 48, TargetWord(in, record));
    return record;
  }

  // The record a play is given: a record, or an address that is none. A play writes into the
  // record it is given (the category flag), so a word naming guest memory (the heap's blocks, the
  // engine's globals) stands for a record of the run instead: the game passes records it owns.
  uint32_t PlayedEvent(FuzzInput& in) {
    switch (in.Byte() % 12) {
      case 0:
        return 0;
      case 1:
        return 0xFFFFFFFFu;
      case 2: {
        const uint32_t word = in.Word();
        const uint32_t size = 4 * kEventWords;
        const bool names_memory =
            word <= 0xFFFFFFFFu - size &&
            vdk::memory::IsGuestRangeCommittedFast(vdk::guest::Base(), word, size);
        return names_memory ? EventRecord(in) : word;
      }
      case 3:
        return loop_event_;
      default:
        return EventRecord(in);
    }
  }

  uint32_t EmitterKey(FuzzInput& in) {
    const uint8_t pick = in.Byte();
    if ((pick & 7) == 0) return 0xFFFFFFFFu;
    if ((pick & 7) == 1) return in.Word();
    return pick % 6;
  }

  VoicePtr PickVoice(FuzzInput& in) {
    if (voices_.empty()) return VoicePtr(0);
    auto it = voices_.begin();
    std::advance(it, in.Byte() % voices_.size());
    return VoicePtr(*it);
  }

  void SetAnswers(FuzzInput& in) {
    g_answers.velocity = (in.Byte() & 1) != 0;
    g_answers.range = (in.Byte() & 1) != 0;
    g_answers.listener = (in.Byte() & 1) != 0;
    g_answers.relevance = in.Byte();
    g_answers.busy = in.Word();
    for (float& v : g_answers.values)
      v = std::bit_cast<float>(in.Word());
    g_answers.range_values[0] = static_cast<int32_t>(in.Word());
    g_answers.range_values[1] = static_cast<int32_t>(in.Word());
  }

  void Step(FuzzInput& in) {
    g_answers.position = (in.Byte() & 1) != 0;
    const uint8_t op = in.Byte() % 28;
    switch (op) {
      case 0: {  // a new voice in a slot of an instance
        if (voices_.size() >= kMaxVoices) break;
        const uint32_t instance = instances_[in.Byte() % kInstances];
        const uint32_t slot = playback::kSoundInstanceGetSlot(instance, SmallId(in));
        if (slot == 0) break;
        const int32_t object = (in.Byte() & 3) == 0 ? -1 : static_cast<int32_t>(in.Byte());
        const uint32_t event = (in.Byte() & 1) != 0 ? EventRecord(in) : 0;
        const VoicePtr voice = api::kObtainSoundVoice(object);
        if (voice.address() == 0) break;
        known_.insert(voice.address());
        api::kSoundVoiceInit(voice, Word(slot + 4), object, SmallId(in), event);
        api::kLinkListNodeAfter(voice, VoicePtr(slot + 12));
        break;
      }
      case 1: {  // every voice in a slot updated
        At<vdk::be_s32>(0x82CAE088) = static_cast<int32_t>(in.Byte() % 7) - 1;
        SetAnswers(in);
        const uint32_t force = in.Byte() & 1;
        for (uint32_t v : std::set<uint32_t>(voices_))
          api::kSoundVoiceUpdate(VoicePtr(v), force);
        break;
      }
      case 2: {  // a voice released: unlinked, released, recycled or destroyed
        const VoicePtr voice = PickVoice(in);
        if (voice.address() == 0) break;
        DropNodes(voice);
        api::kUnlinkListNode(voice);
        api::kSoundVoiceRelease(voice);
        if ((in.Byte() & 1) != 0 && voice->object_id != -1) {
          api::kRecycleSoundVoice(voice);
        } else {
          FreeVoice(voice);
        }
        break;
      }
      case 3: {  // a sound node on a voice
        const VoicePtr voice = PickVoice(in);
        if (voice.address() == 0 || nodes_.size() >= kMaxNodes) break;
        const uint32_t node = tavo::fuzz::FuzzSoundAlloc(28);
        FuzzCheck(node != 0, "a node block");
        Zero(node, 28);
        Put(node + 16, in.Byte() % 8);
        const uint32_t target = (in.Byte() & 3) == 0 ? 0 : Target(in.Byte() % 4);
        Put(node + 20, target);
        const uint32_t head = voice.address() + 76;
        Put(node + 4, Word(head + 4));
        Put(head + 4, node);
        nodes_[node] = voice.address();
        break;
      }
      case 4: {  // the playing query on a hostile record
        g_answers.bound = in.Byte() % kMaxBound;
        g_answers.playing = in.Byte() & 1;
        const uint32_t record = EventRecord(in);
        api::IsSoundEventPlaying((in.Byte() & 7) == 0 ? in.Byte() : record);
        break;
      }
      case 5: {  // stop, pause or resume by play id
        g_answers.bound = in.Byte() % kMaxBound;
        const uint32_t id = in.Byte() % 8;
        switch (in.Byte() % 3) {
          case 0:
            api::kStopSoundsById(id);
            break;
          case 1:
            api::kPauseSoundsById(id);
            break;
          default:
            api::kResumeSoundsById(id);
            break;
        }
        break;
      }
      case 6:
        g_answers.bound = in.Byte() % kMaxBound;
        g_answers.queue = in.Byte() & 1;
        api::kIsSoundIdPlaying(static_cast<uint32_t>(SmallId(in)),
                               static_cast<uint32_t>(SmallId(in)), in.Byte() % 8);
        break;
      case 7:
        api::kIsSoundInstancePlaying((in.Byte() & 1) != 0 ? static_cast<uint32_t>(SmallId(in))
                                                          : in.Word());
        break;
      case 8:
        api::kSetSoundLimitGroup(static_cast<uint32_t>(SmallId(in)), in.Byte() % 5);
        break;
      case 9:
        api::kRemoveSoundLimitGroup(static_cast<uint32_t>(SmallId(in)));
        break;
      case 10:
        api::kSetSoundVoiceSubId(SmallId(in), SmallId(in), SmallId(in), SmallId(in));
        break;
      case 11: {  // a message by sound id to a voice's nodes
        const VoicePtr voice = PickVoice(in);
        if (voice.address() == 0) break;
        g_answers.queue = in.Byte() & 1;
        const uint32_t id = blocks_.Block(8);
        At<vdk::be_u64>(id) = 0x100000000ull + in.Byte() % 4;
        api::kSendMessageToMatchingVoices(voice, 1 + in.Byte() % 3, id);
        break;
      }
      case 12:
        api::BroadcastVoiceMessage1101();
        break;
      case 13: {  // a dispatch on a player's hook owner with hooks of random keys
        const VoicePtr voice = PickVoice(in);
        if (voice.address() == 0) break;
        const uint32_t player = voice->player;
        if (player == 0) break;
        const uint32_t count = in.Byte() % 4;
        std::vector<uint32_t> hooks;
        for (uint32_t k = 0; k < count; ++k) {
          const uint32_t hook = blocks_.Block(40);
          Zero(hook, 40);
          Put(hook, g_bound_object);
          Put(hook + 16, blocks_.Block(8));
          Put(hook + 20, static_cast<uint32_t>(static_cast<int32_t>(in.Byte() % 10) - 2));
          Put(hook + 24, hooks.empty() ? 0 : hooks.back());
          hooks.push_back(hook);
        }
        const uint32_t first = player + 172 + 40;
        const uint32_t kept = Word(first);
        Put(first, hooks.empty() ? 0 : hooks.back());
        const uint32_t key = hooks.empty() ? 0 : Word(hooks[in.Byte() % hooks.size()] + 16);
        api::kDispatchHookMessage(player + 172, 2, 0, key,
                                  static_cast<int32_t>(in.Byte() % 10) - 2);
        Put(first, kept);
        break;
      }
      case 14: {  // a play of a hostile event record by one of the three play calls
        g_answers.lock_held_elsewhere = (in.Byte() & 15) == 0;
        g_answers.resolve = (in.Byte() & 3) != 0;
        g_answers.chain = (in.Byte() & 3) == 0;
        g_answers.class_info =
            (in.Byte() & 3) == 0 ? framework::kGetClassInfoWithMessages1004() : 0;
        g_answers.bound = in.Byte() % kMaxBound;
        const uint32_t emitter = EmitterKey(in);
        const int32_t sub_key = SmallId(in);
        const int32_t category =
            (in.Byte() & 3) != 0 ? static_cast<int32_t>(in.Byte() % kInstances) : SmallId(in);
        const uint32_t event = PlayedEvent(in);
        const uint32_t start = in.Word();
        switch (in.Byte() % 3) {
          case 0:
            api::kPlaySoundEvent(emitter, sub_key, category, event, in.Word(), start);
            break;
          case 1:
            api::kPlayRegisteredSoundEvent(SmallId(in), emitter, sub_key, category, event,
                                           in.Word(), start);
            break;
          default:
            api::kPlaySoundEventDucking(emitter, sub_key, category, event, in.Word(), start,
                                        Handle(in));
            break;
        }
        break;
      }
      case 15: {  // the game's stop, pause or resume of an instance (-2: every instance)
        const int32_t id = SmallId(in);
        switch (in.Byte() % 3) {
          case 0:
            api::kStopSoundInstance(id);
            break;
          case 1:
            api::kPauseSoundInstance(id);
            break;
          default:
            api::kResumeSoundInstance(id);
            break;
        }
        break;
      }
      case 16:
        api::kSignalSoundInstanceById(SmallId(in), SmallId(in));
        break;
      case 17:  // the nested pause: pops may outnumber pushes
        if ((in.Byte() & 1) != 0)
          api::kPushSoundPause();
        else
          api::kPopSoundPause();
        break;
      case 18:
        api::kStopAllSoundsAndFlush();
        break;
      case 19: {  // the engine's frame
        SetAnswers(in);
        Put(kStartBudget, in.Byte() % 4);
        g_answers.lock_held_elsewhere = (in.Byte() & 15) == 0;
        api::kUpdateSoundEngine();
        break;
      }
      case 20: {  // a parameter handle made, or one deleted
        if ((in.Byte() & 1) != 0) {
          const uint32_t handle = api::AllocateSoundParameterHandle();
          if (handle != 0xFFFFFFFFu) handles_.insert(handle);
        } else {
          api::DeleteSoundParameterByHandle(static_cast<int32_t>(Handle(in)));
        }
        break;
      }
      case 21: {  // a parameter set or read by handle (any level)
        const uint32_t handle = Handle(in);
        const uint32_t level = (in.Byte() & 1) != 0 ? in.Byte() % 130 : in.Word();
        if ((in.Byte() & 1) != 0)
          api::kSetSoundParameterByName(handle, level);
        else
          api::kGetSoundParameterByName(handle);
        break;
      }
      case 22: {  // a parameter set, read or deleted by name
        const uint32_t name = names_[in.Byte() % kParameterNames];
        const int32_t level = static_cast<int32_t>(in.Word());
        const int sub = in.Byte() % 4;
        switch (sub) {
          case 0:
            api::SetSoundParameterValueByName(name, std::bit_cast<float>(in.Word()));
            break;
          case 1:
            api::SetSoundParameterLevelByName(name, level);
            break;
          case 2:
            api::GetSoundParameterLevelByName(name);
            break;
          default:
            api::DeleteSoundParameterByName(name);
            break;
        }
        break;
      }
      case 23: {  // a game-driven listener made or destroyed
        if ((in.Byte() & 1) != 0 && listeners_.size() < 8) {
          const int32_t id = api::kCreateSoundListener();
          if (id >= 0) listeners_.insert(id);
        } else if (!listeners_.empty() && (in.Byte() & 1) != 0) {
          auto it = listeners_.begin();
          std::advance(it, in.Byte() % listeners_.size());
          api::kDestroySoundListener(*it);
          listeners_.erase(it);
        } else {
          // An id nothing holds (the kept listeners are 0 to 2).
          api::kDestroySoundListener(static_cast<int32_t>(in.Word() | 0x40000000u));
        }
        break;
      }
      case 24:  // the listener callback table: the game's, or none
        api::kSetSoundListenerRecord((in.Byte() & 3) == 0 ? 0 : listener_callbacks_);
        break;
      case 25: {  // the remembered event captured and taken
        api::kCaptureRememberedEvent();
        const uint32_t word = blocks_.Block(4);
        api::kTakeCapturedEvent((in.Byte() & 1) != 0 ? word : 0);
        break;
      }
      case 26:
        api::kSetSoundPositionalMode(in.Byte() % 3);
        break;
      default: {  // a recycled voice taken back
        const VoicePtr voice = api::kObtainSoundVoice(static_cast<int32_t>(in.Byte()));
        if (voice.address() == 0) break;
        known_.insert(voice.address());
        // It is not initialised again here: destroyed.
        FreeVoice(voice);
        break;
      }
    }
  }

  // A parameter handle: one made this run, or any small number.
  uint32_t Handle(FuzzInput& in) {
    if (!handles_.empty() && (in.Byte() & 1) != 0) {
      auto it = handles_.begin();
      std::advance(it, in.Byte() % handles_.size());
      return *it;
    }
    return static_cast<uint32_t>(SmallId(in));
  }

  // Objects carrying ids (1, n), and words that name their sound references.
  uint32_t Target(uint32_t n) {
    if (targets_[n] == 0) {
      targets_[n] = Kept(64);
      Zero(targets_[n], 64);
      Put(targets_[n], g_object_table);
      At<vdk::be_u64>(targets_[n] + 4) = 0x100000000ull + n;
      const uint32_t node = Kept(16);
      Zero(node, 16);
      Put(node, g_object_table);
      Put(node + 8, targets_[n]);
      g_target_nodes[targets_[n]] = node;
    }
    return targets_[n];
  }
  // A sound reference record (count, id, object) naming the target n.
  uint32_t Reference(uint32_t n) {
    if (references_[n] == 0) {
      references_[n] = Kept(16);
      Put(references_[n], 1);
      At<vdk::be_u64>(references_[n] + 4) = 0x100000000ull + n;
      Put(references_[n] + 12, Target(n));
    }
    return references_[n];
  }

  // The voice's sound nodes: the planted ones freed, the engine's callback records too (a player
  // would give them back); the chain is then empty.
  void DropNodes(VoicePtr voice) {
    const uint32_t head = voice.address() + 76;
    uint32_t node = Word(head + 4);
    for (uint32_t n = 0; node != 0 && node != head && n < kMaxWalk; ++n) {
      const uint32_t older = Word(node + 4);
      nodes_.erase(node);
      tavo::fuzz::FuzzSoundFree(node);
      node = older;
    }
    Put(head + 4, 0);
    Put(head + 8, 0);
  }

  // True when a deferred start names the voice.
  bool StartQueued(VoicePtr voice) const {
    const uint32_t queue = api::kPendingSoundStartQueue.address();
    for (uint32_t r = Word(queue), n = 0; r != 0 && n < kMaxWalk; r = Word(r), ++n) {
      if (Word(r + 24) == voice.address()) return true;
    }
    return false;
  }

  // The engine never frees a voice while it plays: a voice the run destroys while a deferred
  // start still names it keeps its block until the queue is flushed at the run's end.
  void FreeVoice(VoicePtr voice) {
    DropNodes(voice);
    api::kSoundVoiceDestroy(voice);
    known_.erase(voice.address());
    if (StartQueued(voice)) {
      parked_.insert(voice.address());
      return;
    }
    tavo::fuzz::FuzzSoundFree(voice.address());
  }

  // The voices of a list head (a voice record or a slot's embedded one), checked on the way.
  void WalkVoices(uint32_t head, std::set<uint32_t>& seen, std::vector<uint32_t>& out) {
    uint32_t previous = head;
    for (uint32_t v = Word(head), n = 0; v != 0; v = Word(v), ++n) {
      FuzzCheck(n < kMaxWalk, "a voice list ends");
      FuzzCheck(seen.insert(v).second, "no voice in two lists");
      FuzzCheck(Word(v + 4) == previous, "a voice's back link names the word before it");
      FuzzCheck(tavo::fuzz::SoundBlocks().contains(v), "a listed voice is a live block");
      out.push_back(v);
      known_.insert(v);
      previous = v;
    }
  }

  // Slots from a head slot's next link, checked on the way.
  std::vector<uint32_t> WalkSlots(uint32_t head, std::set<uint32_t>& seen) {
    std::vector<uint32_t> slots;
    uint32_t previous = head;
    for (uint32_t s = Word(head + 116), n = 0; s != 0; s = Word(s + 116), ++n) {
      FuzzCheck(n < kMaxWalk, "a slot list ends");
      FuzzCheck(seen.insert(s).second, "no slot in two lists");
      FuzzCheck(Word(s + 120) == previous, "a slot's back link names the slot before it");
      slots.push_back(s);
      previous = s;
    }
    return slots;
  }

  // The start requests: a chain from the newest (head) to the oldest (tail) with back links,
  // and the free list; no request in both.
  void CheckStartQueue() {
    const uint32_t queue = api::kPendingSoundStartQueue.address();
    std::set<uint32_t> requests;
    uint32_t newer = 0;
    for (uint32_t r = Word(queue), n = 0; r != 0; r = Word(r), ++n) {
      FuzzCheck(n < kMaxWalk, "the start queue ends");
      FuzzCheck(requests.insert(r).second, "no start request twice");
      FuzzCheck(Word(r + 4) == newer, "a start request's link names the newer one");
      newer = r;
    }
    FuzzCheck(Word(queue + 8) == newer, "the queue's tail is its oldest request");
    for (uint32_t r = Word(queue + 4), n = 0; r != 0; r = Word(r), ++n) {
      FuzzCheck(n < kMaxWalk, "the free requests end");
      FuzzCheck(requests.insert(r).second, "no start request both queued and free");
    }
  }

  void CheckInvariants() {
    FuzzCheck(g_lock_depth == 0, "every lock taken is released");
    std::set<uint32_t> seen, slots_seen;
    std::vector<uint32_t> in_slots, free_voices;
    std::array<int32_t, 5> loads{};
    for (uint32_t instance : instances_) {
      for (uint32_t slot : WalkSlots(instance + 4, slots_seen)) {
        FuzzCheck(Word(slot + 4) == instance, "a slot is owned by its instance");
        std::vector<uint32_t> voices;
        WalkVoices(slot + 12, seen, voices);
        for (uint32_t v : voices) {
          const int32_t group = At<api::SoundInstanceVoice>(v).update_group;
          FuzzCheck(group >= 0 && group < 5, "a voice in a slot is in a group");
          ++loads[group];
        }
        in_slots.insert(in_slots.end(), voices.begin(), voices.end());
      }
    }
    for (uint32_t slot : WalkSlots(api::kSoundInstanceSlotPool.address(), slots_seen)) {
      FuzzCheck(Word(slot + 4) == 0, "a pooled slot has no owner");
      FuzzCheck(Word(slot + 12) == 0, "a pooled slot has no voice");
    }
    for (uint32_t list : {kFreeListNoObject, kFreeList}) {
      WalkVoices(list, seen, free_voices);
    }
    for (uint32_t v : free_voices) {
      FuzzCheck(At<api::SoundInstanceVoice>(v).update_group == -1, "a free voice is released");
    }
    for (int k = 0; k < 5; ++k)
      FuzzCheck(At<vdk::be_s32>(kVoiceBlock + 4 * k) == loads[k], "the loads count the voices");
    FuzzCheck(Word(kVoiceBlock + kVoiceBlockSize - 4) == 0, "nothing past the gather buffers");
    CheckStartQueue();
    std::set<uint32_t> records;
    const uint32_t pool = api::kSoundCallbackRecordPool.address();
    for (uint32_t r = Word(pool + 4), n = 0; r != 0 && r != pool; r = Word(r + 4), ++n) {
      FuzzCheck(n < kMaxWalk, "the callback records' pool ends");
      FuzzCheck(records.insert(r).second, "no callback record twice in the pool");
      FuzzCheck(At<vdk::be_s32>(r + 12) == 0, "a pooled callback record is not held");
    }
    // A voice out of every list must have been freed, except one without a game object, which
    // the engine's release leaves to nobody: the run frees those at its end.
    for (auto it = known_.begin(); it != known_.end();) {
      if (!tavo::fuzz::SoundBlocks().contains(*it)) {
        it = known_.erase(it);
        continue;
      }
      if (!seen.contains(*it)) {
        FuzzCheck(At<api::SoundInstanceVoice>(*it).object_id == -1,
                  "a voice out of every list is freed");
        dropped_.insert(*it);
      }
      ++it;
    }
    voices_ = std::set<uint32_t>(in_slots.begin(), in_slots.end());
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
  }

  void Teardown() {
    api::kStopAllSoundsAndFlush();
    playback::kSoundStartQueueFlush();
    for (uint32_t v : parked_)
      tavo::fuzz::FuzzSoundFree(v);
    parked_.clear();
    playback::kSoundParamOverrideReleaseAll();
    playback::kSoundParamOverrideDrainRecords();
    playback::kSoundParamOverrideDrainEntries();
    for (uint32_t handle : handles_)
      api::DeleteSoundParameterByHandle(static_cast<int32_t>(handle));
    handles_.clear();
    for (uint32_t name : names_)
      api::DeleteSoundParameterByName(name);
    for (int32_t id : listeners_)
      api::kDestroySoundListener(id);
    listeners_.clear();
    api::kSetSoundListenerRecord(listener_callbacks_);
    api::ForgetRememberedEvent();
    // Every slot of the instances to the pool (its voices released and recycled), then the pool
    // and the free lists emptied into the heap.
    for (uint32_t instance : instances_)
      playback::kSoundInstanceRemoveSlots(instance, -2);
    for (uint32_t slot = Word(api::kSoundInstanceSlotPool.address() + 116); slot != 0;
         slot = Word(api::kSoundInstanceSlotPool.address() + 116)) {
      playback::kSoundInstanceSlotUnlink(slot);
      DropNodes(VoicePtr(slot + 12));
      playback::kSoundInstanceSlotDelete(slot, 1);
    }
    for (uint32_t list : {kFreeListNoObject, kFreeList}) {
      for (uint32_t v = Word(list); v != 0; v = Word(list)) {
        api::kUnlinkListNode(VoicePtr(v));
        FreeVoice(VoicePtr(v));
      }
    }
    for (uint32_t v : std::set<uint32_t>(known_)) {
      if (!tavo::fuzz::SoundBlocks().contains(v)) continue;
      FuzzCheck(dropped_.contains(v) || At<api::SoundInstanceVoice>(v).object_id == -1,
                "every voice of the run ends in a list");
      FreeVoice(VoicePtr(v));
    }
    known_.clear();
    dropped_.clear();
    voices_.clear();
    // The callback records' pool, linked through their previous words.
    const uint32_t pool = api::kSoundCallbackRecordPool.address();
    for (uint32_t r = Word(pool + 4), n = 0; r != 0 && r != pool && n < kMaxWalk; ++n) {
      const uint32_t older = Word(r + 4);
      tavo::fuzz::FuzzSoundFree(r);
      r = older;
    }
    Put(pool + 4, 0);
    Put(pool + 8, 0);
    // The start requests' free list (the flush above put every request there).
    const uint32_t queue = api::kPendingSoundStartQueue.address();
    for (uint32_t r = Word(queue + 4), n = 0; r != 0 && n < kMaxWalk; ++n) {
      const uint32_t next = Word(r);
      tavo::fuzz::FuzzSoundFree(r);
      r = next;
    }
    Put(queue + 4, 0);
    for (const auto& [node, voice] : nodes_)
      tavo::fuzz::FuzzSoundFree(node);
    nodes_.clear();
    playback::kSoundLimitGroupRegistryClear(playback::kGetSoundLimitGroupRegistry());
    g_player_index.clear();
    for (int k = 0; k < 5; ++k)
      FuzzCheck(At<vdk::be_s32>(kVoiceBlock + 4 * k) == 0, "no load left");
  }

  tavo::fuzz::GuestFuzzWorld world_{32};
  tavo::fuzz::RunBlocks blocks_;
  tavo::fuzz::KeptSoundBlocks kept_;
  uint32_t factory_ = 0;
  uint32_t parameter_factory_ = 0;
  uint32_t listener_callbacks_ = 0;
  uint32_t empty_reference_ = 0;
  uint32_t loop_event_ = 0;
  std::array<uint32_t, 3> texts_{};
  std::array<uint32_t, kParameterNames> names_{};
  std::array<uint32_t, kInstances> instances_{};
  std::array<uint32_t, 4> targets_{};
  std::array<uint32_t, 4> references_{};
  std::set<uint32_t> voices_;   // the voices in slots after the last call
  std::set<uint32_t> known_;    // every voice of the run not yet freed
  std::set<uint32_t> dropped_;  // voices without game object the engine left in no list
  std::set<uint32_t> parked_;   // destroyed voices a deferred start still named
  std::set<uint32_t> handles_;
  std::set<int32_t> listeners_;
  std::map<uint32_t, uint32_t> nodes_;  // node -> voice
};

uint32_t ApiCallsWorld::g_parameter_factory = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ApiCallsWorld world;
  world.Run(data, size);
  return 0;
}
