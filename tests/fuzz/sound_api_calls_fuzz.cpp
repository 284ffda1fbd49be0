// Random sequences of the sound API's voice and query calls over two registered instances with
// parts: voices obtained (hostile event records: any kind, any floats), initialised, linked,
// updated with random polls (position, velocity, range and relevance answers, forced or in their
// group), released and recycled; sound nodes with random play ids and targets; playing queries
// on hostile event records and play ids; stop, pause and resume by play id; messages by sound
// id; the flush broadcast; play-id status, instance status, re-keys and limit groups with any
// id. Players are stand-ins whose hook owners report random numbers of bound objects (past the
// gather buffers' capacity too). Checked after every call: no voice sits in two lists, every
// list's back links hold, the free list holds only recycled voices, the group loads count the
// voices initialised and not released, every lock taken is released, the words around the
// gather buffers keep their bytes, and the checking heap reports nothing; at the end every sound
// block of the run is freed.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/image.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_input.h"
#include "fuzz_run_blocks.h"
#include "fuzz_sound_blocks.h"
#include "fuzz_target.h"
#include "sound/api/engine_api.h"
#include "sound/api/instance_registry_api.h"
#include "sound/api/play_api.h"
#include "sound/api/voice_api.h"
#include "sound/framework/sound_locks_api.h"
#include "sound/framework/sound_parameter_api.h"
#include "sound/framework/sound_tree_api.h"
#include "sound/playback/emitter_routes_api.h"
#include "sound/playback/game_listeners_api.h"
#include "sound/playback/limit_group_registry_api.h"
#include "sound/playback/parameter_registry_api.h"
#include "sound/playback/start_queue_api.h"

namespace {

namespace api = tavo::sound::api;
namespace framework = tavo::sound::framework;
namespace playback = tavo::sound::playback;
using api::VoicePtr;
using tavo::fuzz::FuzzCheck;
using tavo::fuzz::FuzzInput;
using vdk::guest::At;

// Image words the code reads: the trees' shared nil node (black), the invalid id, the shared
// empty text, the update tick of the engine, the free-list heads, the voices' block.
constexpr uint32_t kTreeNil = 0x8283757C;
constexpr uint32_t kInvalidId = 0x828879A0;
constexpr uint32_t kEmptyTextWord = 0x82837578;
constexpr uint32_t kFreeListNoObject = 0x82887108;
constexpr uint32_t kFreeList = 0x8288718C;
constexpr uint32_t kVoiceBlock = tavo::placed::kSoundGameVoiceGlobals.first;
constexpr uint32_t kVoiceBlockSize = tavo::placed::kSoundGameVoiceGlobals.size;
// The stand-ins' code: a range the function table serves and nothing registers.
constexpr uint32_t kStandInCode = 0x82834000;

constexpr uint32_t kInstances = 2;
constexpr uint32_t kPartsPerInstance = 2;
constexpr uint32_t kMaxVoices = 24;
constexpr uint32_t kMaxNodes = 32;
constexpr uint32_t kMaxBound = 160;  // more than a gather buffer holds
constexpr uint32_t kEventWords = 13;

struct Answers {
  bool position = true;
  bool velocity = true;
  bool range = true;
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

uint32_t Word(uint32_t address) { return At<vdk::be_u32>(address); }
void Put(uint32_t address, uint32_t value) { At<vdk::be_u32>(address) = value; }

// ---- Stand-ins of the layers below.

uint32_t CreateLock() { return 0x82C00010; }
void LockEnter(uint32_t) { ++g_lock_depth; }
uint32_t LockTryEnter(uint32_t) {
  ++g_lock_depth;
  return 1;
}
void LockLeave(uint32_t) { --g_lock_depth; }

uint32_t DeleteObject(uint32_t object, uint32_t flags) {
  FuzzCheck(flags == 1, "objects are deleted with flags 1");
  g_player_index.erase(object);
  tavo::fuzz::FuzzSoundFree(object);
  return object;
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
uint32_t MakePlayer(uint32_t);
uint32_t MakeParameter(uint32_t, uint32_t, uint32_t zero) {
  FuzzCheck(zero == 0, "parameters are made with 0");
  const uint32_t parameter = tavo::fuzz::FuzzSoundAlloc(32);
  FuzzCheck(parameter != 0, "a parameter block");
  Put(parameter, kStandInCode + 0x100);  // the objects' table: slot 0 deletes
  return parameter;
}
void SetValue(uint32_t, float) {}
void EmitterUpdate(uint32_t) {}
void RouteDeliver(uint32_t route, uint32_t, uint32_t) {
  FuzzCheck(route != 0, "a route is delivered to");
}
uint32_t QueueHas(uint32_t, uint32_t) { return g_answers.queue; }
uint32_t QueueHasVoice(uint32_t) { return g_answers.queue; }
uint8_t QueueSetState(int32_t, uint32_t, uint32_t) { return g_answers.queue != 0 ? 1 : 0; }
void CopyDefaultRange(uint32_t record) {
  Put(record, 8u << 16);
  Put(record + 4, 64u << 16);
  At<vdk::be_u8>(record + 8) = 0;
}
uint32_t AskVector(int32_t, int32_t, uint32_t out, bool given) {
  if (!given) return 0;
  for (int k = 0; k < 3; ++k) At<vdk::be_f32>(out + 4 * k) = g_answers.values[k];
  return 1;
}
uint32_t AskPosition(int32_t o, int32_t s, uint32_t out) {
  return AskVector(o, s, out, g_answers.position);
}
uint32_t AskVelocity(int32_t o, int32_t s, uint32_t out) {
  return AskVector(o, s, out, g_answers.velocity);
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

// Method tables of the stand-in classes, in the stand-ins' code range's data half.
constexpr uint32_t kPlayerTable = kStandInCode + 0x800;
constexpr uint32_t kInputTable = kStandInCode + 0x840;
constexpr uint32_t kHookOwnerTable = kStandInCode + 0x880;
constexpr uint32_t kFactoryTable = kStandInCode + 0x8C0;
constexpr uint32_t kObjectTable = kStandInCode + 0x100;
constexpr uint32_t kParameterFactoryTable = kStandInCode + 0x900;

uint32_t MakePlayer(uint32_t) {
  const uint32_t player = tavo::fuzz::FuzzSoundAlloc(256);
  FuzzCheck(player != 0, "a player block");
  for (uint32_t k = 0; k < 256; k += 4) Put(player + k, 0);
  Put(player, kPlayerTable);
  Put(player + 60, kInputTable);
  Put(player + 136, kInputTable);
  Put(player + 172, kHookOwnerTable);
  g_player_index[player] = g_next_player++;
  return player;
}

template <auto Fn>
void StandIn(uint8_t* base, uint32_t address) {
  vdk::runtime::WriteFunctionTable(base, address, vdk::guest::HostFunction<Fn>(),
                                   vdk::guest::TypedHostFunction<Fn>());
}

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
    StandIn<&QueueHas>(base, playback::kSoundStartQueueHasEventVoice.kAddress);
    StandIn<&QueueHas>(base, playback::kSoundStartQueueHasSerialVoice.kAddress);
    StandIn<&QueueHasVoice>(base, playback::kSoundStartQueueHasVoice.kAddress);
    StandIn<&QueueSetState>(base, playback::kSoundStartQueueSetState.kAddress);
    StandIn<&CopyDefaultRange>(base, api::kCopyDefaultSoundRecord.kAddress);
    StandIn<&ParameterFactory>(base, playback::kGetSoundParameterRegistry.kAddress);
    // The classes' methods.
    StandIn<&DeleteObject>(base, kStandInCode + 0x00);
    StandIn<&Message>(base, kStandInCode + 0x04);
    StandIn<&SetPosition>(base, kStandInCode + 0x08);
    StandIn<&Attach>(base, kStandInCode + 0x0C);
    StandIn<&Detach>(base, kStandInCode + 0x10);
    StandIn<&HookOwnerBusy>(base, kStandInCode + 0x14);
    StandIn<&Gather>(base, kStandInCode + 0x18);
    StandIn<&MakePlayer>(base, kStandInCode + 0x1C);
    StandIn<&MakeParameter>(base, kStandInCode + 0x20);
    StandIn<&AskPosition>(base, kStandInCode + 0x40 + 40);
    StandIn<&AskVelocity>(base, kStandInCode + 0x40 + 44);
    StandIn<&AskRelevance>(base, kStandInCode + 0x40 + 48);
    StandIn<&AskRange>(base, kStandInCode + 0x40 + 52);
    Put(kObjectTable, kStandInCode + 0x00);
    Put(kObjectTable + 4, kStandInCode + 0x04);
    Put(kPlayerTable, kStandInCode + 0x00);
    Put(kPlayerTable + 4, kStandInCode + 0x04);
    Put(kPlayerTable + 8, kStandInCode + 0x08);
    Put(kInputTable + 12, kStandInCode + 0x0C);
    Put(kInputTable + 16, kStandInCode + 0x10);
    Put(kHookOwnerTable + 28, kStandInCode + 0x14);
    Put(kHookOwnerTable + 32, kStandInCode + 0x18);
    Put(kFactoryTable + 28, kStandInCode + 0x1C);
    Put(kParameterFactoryTable + 12, kStandInCode + 0x20);

    Put(kTreeNil + 12, 1);
    At<vdk::be_u64>(kInvalidId) = 0x00000000FFFFFFFFull;
    Put(kEmptyTextWord, kEmptyTextWord + 4);
    Put(kEmptyTextWord + 4, 0);

    // The factories (start-up objects), the bound object and the parameter factory: kept blocks.
    factory_ = Kept(16);
    Put(factory_, kFactoryTable);
    parameter_factory_ = Kept(16);
    Put(parameter_factory_, kParameterFactoryTable);
    g_parameter_factory = parameter_factory_;
    g_bound_object = Kept(16);
    Put(g_bound_object, kObjectTable);

    const auto registry = api::GetSoundInstanceRegistry();
    registry->startup_entry = factory_;
    registry->startup_object_a = factory_;
    for (uint32_t i = 0; i < kInstances; ++i) {
      const uint32_t instance = Kept(sizeof(api::SoundInstance));
      for (uint32_t k = 0; k < sizeof(api::SoundInstance); k += 4) Put(instance + k, 0);
      Put(instance + 128, Kept(16));  // its event definition
      At<vdk::be_s32>(instance + 132) = static_cast<int32_t>(i);
      for (uint32_t e = 0; e < 15; ++e) Put(instance + 140 + 4 * e, kStandInCode + 0x40 + 4 * e);
      instances_[i] = instance;
      const uint32_t element = Kept(8);
      Put(element, i);
      Put(element + 4, instance);
      framework::SoundTreeInsert(registry.Field(&api::SoundInstanceRegistry::instances),
                                 api::kSoundInstanceMapOrder, element);
      for (uint32_t p = 0; p < kPartsPerInstance; ++p) {
        const uint32_t part = Kept(sizeof(api::SoundInstanceSlot));
        for (uint32_t k = 0; k < sizeof(api::SoundInstanceSlot); k += 4) Put(part + k, 0);
        Put(part + 4, instance);
        Put(part + 8, p);
        Put(part + 116, Word(instance + 4 + 116));
        Put(instance + 4 + 116, part);
        parts_[i * kPartsPerInstance + p] = part;
      }
    }
    // Listeners of the game-driven registry: its map from id to record (records are not read).
    const auto listeners = playback::kGetSoundGameListenerRegistry();
    for (int32_t id = 1; id <= 3; ++id) {
      const uint32_t element = Kept(8);
      Put(element, static_cast<uint32_t>(id));
      Put(element + 4, Kept(16));
      framework::SoundTreeInsert(listeners.Field(&playback::SoundGameListenerRegistry::tree),
                                 ListenerOrder(), element);
    }
    kept_.Note();
  }

  void Run(const uint8_t* data, size_t size) {
    blocks_.Begin();
    FuzzInput input(data, size);
    for (uint32_t steps = 0; input.More() && steps < 64; ++steps) {
      Step(input);
      CheckInvariants();
    }
    Teardown();
    blocks_.End();
    kept_.CheckRunFreed();
  }

 private:
  static uint32_t g_parameter_factory;
  static uint32_t ParameterFactory() { return g_parameter_factory; }
  static const framework::SoundTreeDescriptor& ListenerOrder() {
    static const framework::SoundTreeDescriptor order{framework::SoundTreeKeyKind::kSigned32,
                                                       framework::kSoundTreeKeyOffset + 8};
    return order;
  }

  uint32_t Kept(uint32_t size) {
    const uint32_t block = tavo::fuzz::FuzzSoundAlloc(size);
    FuzzCheck(block != 0, "a kept block");
    return block;
  }

  int32_t SmallId(FuzzInput& in) { return static_cast<int32_t>(in.Byte() % 12) - 3; }

  uint32_t EventRecord(FuzzInput& in) {
    const uint32_t record = blocks_.Block(4 * kEventWords);
    for (uint32_t k = 0; k < kEventWords; ++k) Put(record + 4 * k, in.Word());
    Put(record + 44, in.Byte() % 8);  // kinds 0 to 7
    if ((in.Byte() & 1) != 0) Put(record + 48, 0);
    return record;
  }

  void Step(FuzzInput& in) {
    g_answers.position = (in.Byte() & 1) != 0;
    const uint8_t op = in.Byte() % 16;
    switch (op) {
      case 0: {  // a new voice in a part
        if (voices_.size() >= kMaxVoices) break;
        const uint32_t p = in.Byte() % (kInstances * kPartsPerInstance);
        const int32_t object = (in.Byte() & 3) == 0 ? -1 : static_cast<int32_t>(in.Byte());
        const uint32_t event = (in.Byte() & 1) != 0 ? EventRecord(in) : 0;
        const VoicePtr voice = api::kObtainSoundVoice(object);
        if (voice.address() == 0) break;
        api::kSoundVoiceInit(voice, Word(parts_[p] + 4), object, SmallId(in), event);
        api::kLinkListNodeAfter(voice, VoicePtr(parts_[p] + 12));
        voices_.insert(voice.address());
        initialised_.insert(voice.address());
        break;
      }
      case 1: {  // every linked voice updated
        At<vdk::be_s32>(0x82CAE088) = static_cast<int32_t>(in.Byte() % 7) - 1;
        g_answers.velocity = (in.Byte() & 1) != 0;
        g_answers.range = (in.Byte() & 1) != 0;
        g_answers.relevance = in.Byte();
        g_answers.busy = in.Word();
        for (float& v : g_answers.values) v = std::bit_cast<float>(in.Word());
        g_answers.range_values[0] = static_cast<int32_t>(in.Word());
        g_answers.range_values[1] = static_cast<int32_t>(in.Word());
        const uint32_t force = in.Byte() & 1;
        for (uint32_t v : std::set<uint32_t>(voices_)) api::kSoundVoiceUpdate(VoicePtr(v), force);
        break;
      }
      case 2: {  // a voice released: unlinked, released, recycled or destroyed
        if (voices_.empty()) break;
        auto it = voices_.begin();
        std::advance(it, in.Byte() % voices_.size());
        const VoicePtr voice(*it);
        DropNodes(voice);
        api::kUnlinkListNode(voice);
        api::kSoundVoiceRelease(voice);
        initialised_.erase(voice.address());
        voices_.erase(it);
        if ((in.Byte() & 1) != 0 && voice->object_id != -1) {
          api::kRecycleSoundVoice(voice);
          recycled_.insert(voice.address());
        } else {
          api::kSoundVoiceDestroy(voice);
          tavo::fuzz::FuzzSoundFree(voice.address());
        }
        break;
      }
      case 3: {  // a sound node on a voice
        if (voices_.empty() || nodes_.size() >= kMaxNodes) break;
        auto it = voices_.begin();
        std::advance(it, in.Byte() % voices_.size());
        const uint32_t node = tavo::fuzz::FuzzSoundAlloc(28);
        FuzzCheck(node != 0, "a node block");
        for (uint32_t k = 0; k < 28; k += 4) Put(node + k, 0);
        Put(node + 16, in.Byte() % 8);
        const uint32_t target = (in.Byte() & 3) == 0 ? 0 : Target(in.Byte() % 4);
        Put(node + 20, target);
        const uint32_t head = *it + 76;
        Put(node + 4, Word(head + 4));
        Put(head + 4, node);
        nodes_[node] = *it;
        break;
      }
      case 4: {  // the playing query on a hostile record
        g_answers.bound = in.Byte() % kMaxBound;
        g_answers.playing = in.Byte() & 1;
        const uint32_t record = EventRecord(in);
        if ((in.Byte() & 1) != 0) Put(record + 48, TargetReferenceWord(in.Byte() % 4));
        api::IsSoundEventPlaying((in.Byte() & 7) == 0 ? in.Word() : record);
        break;
      }
      case 5: {  // stop, pause or resume by play id
        g_answers.bound = in.Byte() % kMaxBound;
        const uint32_t id = in.Byte() % 8;
        switch (in.Byte() % 3) {
          case 0: api::kStopSoundsById(id); break;
          case 1: api::kPauseSoundsById(id); break;
          default: api::kResumeSoundsById(id); break;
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
        api::kIsSoundInstancePlaying(static_cast<uint32_t>(SmallId(in)));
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
        if (voices_.empty()) break;
        auto it = voices_.begin();
        std::advance(it, in.Byte() % voices_.size());
        g_answers.queue = in.Byte() & 1;
        const uint32_t id = blocks_.Block(8);
        At<vdk::be_u64>(id) = 0x100000000ull + in.Byte() % 4;
        api::kSendMessageToMatchingVoices(VoicePtr(*it), 1 + in.Byte() % 3, id);
        break;
      }
      case 12:
        api::BroadcastVoiceMessage1101();
        break;
      case 13: {  // a dispatch on a player's hook owner with hooks of random keys
        if (voices_.empty()) break;
        auto it = voices_.begin();
        std::advance(it, in.Byte() % voices_.size());
        const uint32_t player = At<api::SoundInstanceVoice>(*it).player;
        if (player == 0) break;
        const uint32_t count = in.Byte() % 4;
        std::vector<uint32_t> hooks;
        for (uint32_t k = 0; k < count; ++k) {
          const uint32_t hook = blocks_.Block(40);
          for (uint32_t w = 0; w < 40; w += 4) Put(hook + w, 0);
          Put(hook, g_bound_object);
          Put(hook + 16, blocks_.Block(8));
          Put(hook + 20, static_cast<uint32_t>(static_cast<int32_t>(in.Byte() % 10) - 2));
          Put(hook + 24, hooks.empty() ? 0 : hooks.back());
          hooks.push_back(hook);
        }
        const uint32_t first = player + 172 + 40;
        Put(first, hooks.empty() ? 0 : hooks.back());
        const uint32_t key = hooks.empty() ? 0 : Word(hooks[in.Byte() % hooks.size()] + 16);
        api::kDispatchHookMessage(player + 172, 2, 0, key,
                                  static_cast<int32_t>(in.Byte() % 10) - 2);
        Put(first, 0);
        break;
      }
      case 14:
        api::kIsSoundInstancePlaying(in.Word());
        break;
      default: {  // a recycled voice taken back
        const VoicePtr voice = api::kObtainSoundVoice(static_cast<int32_t>(in.Byte()));
        if (voice.address() == 0) break;
        recycled_.erase(voice.address());
        // It is not initialised again here: destroyed.
        api::kSoundVoiceDestroy(voice);
        tavo::fuzz::FuzzSoundFree(voice.address());
        break;
      }
    }
  }

  // Objects carrying ids (1, n), and words that name their sound references.
  uint32_t Target(uint32_t n) {
    if (targets_[n] == 0) {
      targets_[n] = Kept(16);
      Put(targets_[n], kObjectTable);
      At<vdk::be_u64>(targets_[n] + 4) = 0x100000000ull + n;
      kept_.Note();
    }
    return targets_[n];
  }
  uint32_t TargetReferenceWord(uint32_t n) { return Target(n); }

  void DropNodes(VoicePtr voice) {
    for (auto it = nodes_.begin(); it != nodes_.end();) {
      if (it->second == voice.address()) {
        tavo::fuzz::FuzzSoundFree(it->first);
        it = nodes_.erase(it);
      } else {
        ++it;
      }
    }
    voice->callbacks.previous = 0;
  }

  void CheckInvariants() {
    FuzzCheck(g_lock_depth == 0, "every lock taken is released");
    std::set<uint32_t> seen;
    for (uint32_t part : parts_) {
      uint32_t previous = part + 12;
      for (uint32_t v = Word(part + 12), n = 0; v != 0; v = Word(v), ++n) {
        FuzzCheck(n < kMaxVoices + 1, "a part's list ends");
        FuzzCheck(seen.insert(v).second, "no voice in two lists");
        FuzzCheck(Word(v + 4) == previous, "a voice's back link names the word before it");
        FuzzCheck(voices_.contains(v), "a part holds only live voices");
        previous = v;
      }
    }
    uint32_t previous = kFreeList;
    for (uint32_t v = Word(kFreeList), n = 0; v != 0; v = Word(v), ++n) {
      FuzzCheck(n < kMaxVoices + 1, "the free list ends");
      FuzzCheck(seen.insert(v).second, "no voice in two lists");
      FuzzCheck(Word(v + 4) == previous, "a free voice's back link names the word before it");
      FuzzCheck(recycled_.contains(v), "the free list holds only recycled voices");
      previous = v;
    }
    FuzzCheck(seen.size() == voices_.size() + recycled_.size(), "every voice in one list");
    FuzzCheck(Word(kFreeListNoObject) == 0, "voices without object are never recycled");
    std::array<int32_t, 5> loads{};
    for (uint32_t v : initialised_) {
      const int32_t group = At<api::SoundInstanceVoice>(v).update_group;
      FuzzCheck(group >= 0 && group < 5, "an initialised voice is in a group");
      ++loads[group];
    }
    for (int k = 0; k < 5; ++k)
      FuzzCheck(At<vdk::be_s32>(kVoiceBlock + 4 * k) == loads[k], "the loads count the voices");
    FuzzCheck(Word(kVoiceBlock + kVoiceBlockSize - 4) == 0, "nothing past the gather buffers");
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
  }

  void Teardown() {
    for (uint32_t v : std::set<uint32_t>(voices_)) {
      DropNodes(VoicePtr(v));
      api::kUnlinkListNode(VoicePtr(v));
      api::kSoundVoiceRelease(VoicePtr(v));
      api::kSoundVoiceDestroy(VoicePtr(v));
      tavo::fuzz::FuzzSoundFree(v);
    }
    voices_.clear();
    initialised_.clear();
    for (uint32_t v = Word(kFreeList); v != 0;) {
      const uint32_t next = Word(v);
      api::kUnlinkListNode(VoicePtr(v));
      api::kSoundVoiceDestroy(VoicePtr(v));
      tavo::fuzz::FuzzSoundFree(v);
      v = next;
    }
    recycled_.clear();
    playback::kSoundLimitGroupRegistryClear(playback::kGetSoundLimitGroupRegistry());
    for (int k = 0; k < 5; ++k) FuzzCheck(At<vdk::be_s32>(kVoiceBlock + 4 * k) == 0, "no load left");
  }

  tavo::fuzz::GuestFuzzWorld world_{32};
  tavo::fuzz::RunBlocks blocks_;
  tavo::fuzz::KeptSoundBlocks kept_;
  uint32_t factory_ = 0;
  uint32_t parameter_factory_ = 0;
  std::array<uint32_t, kInstances> instances_{};
  std::array<uint32_t, kInstances * kPartsPerInstance> parts_{};
  std::array<uint32_t, 4> targets_{};
  std::set<uint32_t> voices_;
  std::set<uint32_t> initialised_;
  std::set<uint32_t> recycled_;
  std::map<uint32_t, uint32_t> nodes_;  // node -> voice
};

uint32_t ApiCallsWorld::g_parameter_factory = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ApiCallsWorld world;
  world.Run(data, size);
  return 0;
}
