// The fixture of the game-side voice and voice-query tests: the checking heap and the sound
// allocator (SoundIdsTest), the recording player double, and guest objects shaped as the voices
// use them: players (message handler, set position, two parameter inputs, a hook owner whose
// busy answer and gathers each test chooses), the start-up objects that make players, instances
// in the instance registry with emitter callbacks the tests answer, and parts holding voices.
// The queue queries, the default range copy, the player flush and the route delivery of other
// layers are doubles that record what they were asked.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <vdkruntime/crt/exit.h>

#include "sound/api/engine_api.h"
#include "sound/api/engine_records.h"
#include "sound/api/instance_registry_api.h"
#include "sound/api/instances_records.h"
#include "sound/api/parameters_api.h"
#include "sound/api/voice_api.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/playback/emitter/emitter_routes_api.h"
#include "sound/playback/emitter/sound_emitter_api.h"
#include "sound/playback/instances/start_queue_api.h"
#include "sound/values/float_type_api.h"
#include "sound_api_player_double.h"
#include "sound_framework_ids_fixture.h"

namespace tavo::sound::api::test {

namespace fw = tavo::sound::framework;
namespace pb = tavo::sound::playback;

// Guest memory of the tests.
inline constexpr uint32_t kPlayers = 0x82700000;    // 0x100 bytes each
inline constexpr uint32_t kInstances = 0x82710000;  // 0x100 bytes each
inline constexpr uint32_t kParts = 0x82720000;      // 0x80 bytes each
inline constexpr uint32_t kObjects = 0x82730000;    // 0x20 bytes each: gathered objects, targets
inline constexpr uint32_t kFactory = 0x82740000;    // the start-up object that makes players
inline constexpr uint32_t kFactoryNoObject = 0x82740010;
inline constexpr uint32_t kDefinitions = 0x82740100;
inline constexpr uint32_t kWork = 0x82750000;  // event records, list heads, map elements
// Method tables and the code addresses of their doubles.
inline constexpr uint32_t kVoicePlayerTable = 0x82741000;  // slot 0 delete, 1 message, 2 position
inline constexpr uint32_t kInputTable = 0x82741100;        // slot 3 attach, 4 detach
inline constexpr uint32_t kHookOwnerTable = 0x82741200;    // slot 7 busy, 8 gather
inline constexpr uint32_t kFactoryTable = 0x82741300;      // slot 7 make player
inline constexpr uint32_t kParameterTable = 0x82741400;    // slot 0 delete
inline constexpr uint32_t kParameterFactoryTable = 0x82741500;  // slot 3 make parameter
inline constexpr uint32_t kParameterFactory = 0x82741600;
inline constexpr uint32_t kParameters = 0x82742000;    // 0x40 bytes each
inline constexpr uint32_t kCode = 0x82100800;          // doubles at kCode + 4 n
inline constexpr uint32_t kCallbackCode = 0x82100900;  // emitter callback n at + 4 n

// Offsets the tests plant and read (the emitter layout of a player, the voice record).
inline constexpr uint32_t kPlayerPosition = 12;
inline constexpr uint32_t kPlayerVelocity = 24;
inline constexpr uint32_t kPlayerInputA = 60;
inline constexpr uint32_t kPlayerInputB = 136;
inline constexpr uint32_t kPlayerHookOwner = 172;
inline constexpr uint32_t kHookOwnerFirstHook = 172 + 40;
inline constexpr uint32_t kVoiceGroupLoads = 0x82B5C000;
inline constexpr uint32_t kFreeListNoObject = 0x82887108;
inline constexpr uint32_t kFreeList = 0x8288718C;

class SoundVoiceTest : public tavo::sound::test::WithPlayerDouble<fw::test::SoundIdsTest> {
 protected:
  void SetUp() override {
    WithPlayerDouble::SetUp();
    exit_routines_ = vdk::crt::ExitListSize();
    InstallPlayerDouble();
    PlantTables();
    RegisterLayerDoubles();
    registry_ = GetSoundInstanceRegistry();
    registry_->startup_entry = kFactory;
    registry_->startup_object_a = kFactoryNoObject;
  }
  void TearDown() override {
    // The voices made by a test: released, their blocks freed; the free lists emptied.
    PlantU32(kFreeList, 0);
    PlantU32(kFreeListNoObject, 0);
    for (uint32_t block : voices_made_)
      fw::kSoundFree(block);
    if (vdk::crt::ExitListSize() > exit_routines_) vdk::crt::RunExitList();
    WithPlayerDouble::TearDown();
  }

  void Event(std::string what) { events_.push_back(std::move(what)); }
  bool Asked(const std::string& what) const {
    return std::find(events_.begin(), events_.end(), what) != events_.end();
  }
  size_t Count(const std::string& prefix) const {
    return std::count_if(events_.begin(), events_.end(),
                         [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
  }

  // ---- Players and what they contain.
  void PlantTables() {
    PlantU32(kVoicePlayerTable + 0, kCode + 0);
    PlantU32(kVoicePlayerTable + 4, kPlayerDoubleMessage);
    PlantU32(kVoicePlayerTable + 8, kCode + 4);
    PlantU32(kInputTable + 12, kCode + 8);
    PlantU32(kInputTable + 16, kCode + 12);
    PlantU32(kHookOwnerTable + 28, kCode + 16);
    PlantU32(kHookOwnerTable + 32, kCode + 20);
    PlantU32(kFactoryTable + 28, kCode + 24);
    PlantU32(kFactory, kFactoryTable);
    PlantU32(kFactoryNoObject, kFactoryTable);
    PlantU32(kParameterTable, kCode + 28);
    PlantU32(kParameterFactoryTable + 12, kCode + 32);
    PlantU32(kParameterFactory, kParameterFactoryTable);
  }

  // A player at its index: the tables of its parts, no hooks, position and velocity 0.
  uint32_t MakePlayer(uint32_t index) {
    const uint32_t player = kPlayers + index * 0x100;
    for (uint32_t k = 0; k < 0x100; k += 4)
      PlantU32(player + k, 0);
    PlantU32(player, kVoicePlayerTable);
    PlantU32(player + kPlayerInputA, kInputTable);
    PlantU32(player + kPlayerInputB, kInputTable);
    PlantU32(player + kPlayerHookOwner, kHookOwnerTable);
    PlantU32(player + kPlayerHookOwner + 8, player_directory_);  // the route set's directory
    return player;
  }

  void RegisterLayerDoubles() {
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kCode + 0, [this](uint32_t object, uint32_t f) {
      Event("delete " + Hex(object) + " " + std::to_string(f));
      return object;
    });
    RegisterDouble<void(uint32_t, float, float, float)>(
        kCode + 4, [this](uint32_t player, float x, float y, float z) {
          Event("position " + Hex(player));
          PlantFloat(player + kPlayerPosition, x);
          PlantFloat(player + kPlayerPosition + 4, y);
          PlantFloat(player + kPlayerPosition + 8, z);
        });
    RegisterDouble<void(uint32_t, uint32_t, float)>(
        kCode + 8, [this](uint32_t input, uint32_t object, float weight) {
          Event("attach " + Hex(input) + " " + Hex(object) + " " + std::to_string(weight));
        });
    RegisterDouble<void(uint32_t, uint32_t)>(kCode + 12, [this](uint32_t input, uint32_t object) {
      Event("detach " + Hex(input) + " " + Hex(object));
    });
    RegisterDouble<uint32_t(uint32_t)>(
        kCode + 16, [this](uint32_t owner) -> uint32_t { return busy_.count(owner) != 0 ? 1 : 0; });
    RegisterDouble<uint32_t(uint32_t, uint32_t, int32_t, uint32_t, uint32_t)>(
        kCode + 20,
        [this](uint32_t owner, uint32_t key, int32_t length, uint32_t array, uint32_t capacity) {
          EXPECT_EQ(length, -1);
          const auto& bound = bound_[{owner, key}];
          ++gathers_;
          for (uint32_t k = 0; k < bound.size() && k < capacity && array != 0; ++k)
            PlantU32(array + 4 * k, bound[k]);
          return static_cast<uint32_t>(bound.size());
        });
    RegisterDouble<uint32_t(uint32_t)>(kCode + 24, [this](uint32_t factory) -> uint32_t {
      Event("make player " + Hex(factory));
      if (refuse_players_) return 0;
      return MakePlayer(next_player_++);
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kCode + 28, [this](uint32_t object, uint32_t f) {
      Event("delete parameter " + Hex(object) + " " + std::to_string(f));
      return object;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kCode + 32, [this](uint32_t, uint32_t name, uint32_t zero) -> uint32_t {
          EXPECT_EQ(zero, 0u);
          const uint32_t parameter = kParameters + 0x40 * next_parameter_++;
          PlantU32(parameter, kParameterTable);
          Event("make parameter " + ReadString(name));
          return parameter;
        });
    RegisterDouble(tavo::sound::values::kGetSoundFloatType,
                   []() -> uint32_t { return kParameterFactory; });
    RegisterDouble(fw::kSoundParameterSetValue, [this](uint32_t parameter, float value) {
      set_values_.push_back({parameter, value});
    });
    RegisterDouble(kCopyDefaultSoundRecord, [this](uint32_t record) {
      Event("copy default range");
      PlantU32(record, 8u << 16);
      PlantU32(record + 4, 64u << 16);
      PlantU8(record + 8, 0);
    });
    RegisterDouble(pb::kSoundEmitterUpdate,
                   [this](uint32_t player) { Event("flush " + Hex(player)); });
    RegisterDouble(pb::kSoundRouteDeliver, [this](uint32_t hook, uint32_t message, uint32_t arg) {
      delivered_.push_back({hook, message, arg});
    });
    RegisterDouble(pb::kSoundStartQueueHasVoice, [this](uint32_t voice) -> uint32_t {
      return queued_voices_.count(voice) != 0 ? 1 : 0;
    });
    RegisterDouble(pb::kSoundStartQueueHasEventVoice,
                   [this](uint32_t event, uint32_t voice) -> uint32_t {
                     Event("queue has event " + Hex(event) + " " + Hex(voice));
                     return queue_answer_;
                   });
    RegisterDouble(pb::kSoundStartQueueHasSerialVoice,
                   [this](uint32_t serial, uint32_t voice) -> uint32_t {
                     Event("queue has serial " + std::to_string(serial) + " " + Hex(voice));
                     return queue_answer_;
                   });
    RegisterDouble(
        pb::kSoundStartQueueSetState,
        [this](int32_t state, uint32_t id, uint32_t voice) -> uint8_t {
          Event("queue state " + std::to_string(state) + " " + Hex(ReadU64(id)) + " " + Hex(voice));
          return queue_answer_ != 0 ? 1 : 0;
        });
    // The emitter callbacks: position 10, velocity 11, relevance 12, range 13.
    RegisterDouble<uint32_t(int32_t, int32_t, uint32_t)>(
        kCallbackCode + 40, [this](int32_t object, int32_t sub, uint32_t out) -> uint32_t {
          Event("ask position " + std::to_string(object) + " " + std::to_string(sub));
          if (!position_) return 0;
          for (int k = 0; k < 3; ++k)
            PlantFloat(out + 4 * k, (*position_)[k]);
          return 1;
        });
    RegisterDouble<uint32_t(int32_t, int32_t, uint32_t)>(
        kCallbackCode + 44, [this](int32_t, int32_t, uint32_t out) -> uint32_t {
          Event("ask velocity");
          if (!velocity_) return 0;
          for (int k = 0; k < 3; ++k)
            PlantFloat(out + 4 * k, (*velocity_)[k]);
          return 1;
        });
    RegisterDouble<uint32_t(int32_t, int32_t, int32_t)>(
        kCallbackCode + 48, [this](int32_t, int32_t, int32_t listener) -> uint32_t {
          Event("ask relevance " + std::to_string(listener));
          return relevant_listeners_.count(listener) != 0 ? 1 : 0;
        });
    RegisterDouble<uint32_t(int32_t, int32_t, uint32_t)>(
        kCallbackCode + 52, [this](int32_t, int32_t, uint32_t out) -> uint32_t {
          Event("ask range");
          if (!range_) return 0;
          PlantU32(out, static_cast<uint32_t>(range_->first));
          PlantU32(out + 4, static_cast<uint32_t>(range_->second));
          PlantU8(out + 8, range_->level);
          return 1;
        });
  }

  // ---- Instances, parts and voices.

  // An instance registered under the id, its callbacks the test's doubles.
  uint32_t MakeInstance(uint32_t index, int32_t id) {
    const uint32_t instance = kInstances + index * 0x100;
    for (uint32_t k = 0; k < 0x100; k += 4)
      PlantU32(instance + k, 0);
    PlantU32(instance + 128, kDefinitions + index * 16);  // its event definition
    PlantU32(instance + 132, static_cast<uint32_t>(id));
    for (uint32_t entry = 0; entry < 15; ++entry)
      PlantU32(instance + 140 + 4 * entry, kCallbackCode + 4 * entry);
    const uint32_t element = kWork + 0x800;
    PlantU32(element, static_cast<uint32_t>(id));
    PlantU32(element + 4, instance);
    const auto result = fw::SoundTreeInsert(registry_.Field(&SoundInstanceRegistry::instances),
                                            kSoundInstanceMapOrder, element);
    EXPECT_TRUE(result.inserted);
    return instance;
  }

  // A part (slot) of the instance with the key, linked first in its list.
  uint32_t MakePart(uint32_t instance, uint32_t index, int32_t key) {
    const uint32_t part = kParts + index * 0x80;
    for (uint32_t k = 0; k < 0x80; k += 4)
      PlantU32(part + k, 0);
    PlantU32(part + 4, instance);
    PlantU32(part + 8, static_cast<uint32_t>(key));
    PlantU32(part + 116, ReadU32(instance + 4 + 116));  // next: the old first part
    PlantU32(instance + 4 + 116, part);
    return part;
  }

  // A new voice for the object id, initialised for the instance and linked first in the part.
  VoicePtr AddVoice(uint32_t part, uint32_t instance, int32_t object_id, int32_t sub_id,
                    uint32_t event = 0) {
    const VoicePtr voice = kObtainSoundVoice(object_id);
    EXPECT_NE(voice.address(), 0u);
    Track(voice);
    kSoundVoiceInit(voice, instance, object_id, sub_id, event);
    kLinkListNodeAfter(voice, VoicePtr(part + 12));
    return voice;
  }
  void Track(VoicePtr voice) {
    if (voice.address() != 0 && !voices_made_.contains(voice.address()))
      voices_made_.insert(voice.address());
  }

  // A sound node on the voice: a callback record with the play id and the target, newest first.
  uint32_t AddNode(VoicePtr voice, uint32_t node, uint32_t id, uint32_t target) {
    for (uint32_t k = 0; k < 28; k += 4)
      PlantU32(node + k, 0);
    PlantU32(node + 16, id);
    PlantU32(node + 20, target);
    const uint32_t head = voice.address() + 76;
    PlantU32(node + 4, ReadU32(head + 4));  // previous: the old newest
    PlantU32(head + 4, node);
    return node;
  }
  // An object carrying the id after its method table (the double's: messages recorded).
  uint32_t MakeObject(uint32_t index, uint64_t id = 0) {
    const uint32_t object = kObjects + index * 0x20;
    MakePlayerDouble(object);
    PlantU64(object + 4, id);
    return object;
  }
  // The objects the player's hook owner binds to the node.
  void Bind(VoicePtr voice, uint32_t node, std::vector<uint32_t> objects) {
    bound_[{voice->player + kPlayerHookOwner, node}] = std::move(objects);
  }

  static std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof(text), "%llx", static_cast<unsigned long long>(value));
    return text;
  }
  int32_t Load(int group) const {
    return static_cast<int32_t>(ReadU32(kVoiceGroupLoads + 4 * group));
  }
  void SetLoads(std::array<int32_t, 5> loads) {
    for (int k = 0; k < 5; ++k)
      PlantU32(kVoiceGroupLoads + 4 * k, static_cast<uint32_t>(loads[k]));
  }

  struct Range {
    int32_t first;
    int32_t second;
    uint8_t level;
  };
  struct Delivered {
    uint32_t hook;
    uint32_t message;
    uint32_t argument;
    bool operator==(const Delivered&) const = default;
  };

  vdk::GuestPtr<SoundInstanceRegistry> registry_;
  size_t exit_routines_ = 0;
  std::vector<std::string> events_;
  std::set<uint32_t> voices_made_;
  std::set<uint32_t> busy_;
  std::set<uint32_t> queued_voices_;
  std::set<int32_t> relevant_listeners_;
  std::map<std::pair<uint32_t, uint32_t>, std::vector<uint32_t>> bound_;
  std::vector<std::pair<uint32_t, float>> set_values_;
  std::vector<Delivered> delivered_;
  std::optional<std::array<float, 3>> position_ = std::array<float, 3>{0, 0, 0};
  std::optional<std::array<float, 3>> velocity_;
  std::optional<Range> range_ = Range{8 << 16, 64 << 16, 0};
  uint32_t queue_answer_ = 0;
  uint32_t next_player_ = 0;
  uint32_t next_parameter_ = 0;
  uint32_t gathers_ = 0;
  bool refuse_players_ = false;
  uint32_t player_directory_ = 0;  // the parameter directory of the players made
};

}  // namespace tavo::sound::api::test
