// Scripts play positioned sound: a script instance whose sequence calls the sound event
// procedures (0x822642F0) is run by the interpreter for its owner, a scene node owned by a game
// object; the procedure plays the event for that object through the game's play calls. The sound
// is heard from the game's listener, an object with a sound emitter component that the engine's
// frames follow: the cases check the procedure's play call, an emitter and a game-side voice
// placed left and right of the listener, and the whole chain (the game's start and category
// set-up, a bank with the tone's template, the script's play, the voice following its object,
// the mixer and SDL's disk driver), each against the listener formulas and the pan law.
#include "game/sound_end_to_end_script.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/allocation.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_sound_api.h"
#include "game/sound_end_to_end_fixture.h"
#include "sound/api/sound_api.h"
#include "sound/api/voice_api.h"
#include "sound/data/bank_api.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/objects/asset_template_api.h"
#include "sound/playback/emitter/child_set_api.h"
#include "sound/playback/emitter/emitter_routes_api.h"
#include "sound/playback/listeners/game_listeners_api.h"
#include "sound/playback/listeners/listener_api.h"
#include "sound/playback/listeners/listener_manager_api.h"
#include "sound/playback/listeners/listener_manager_records.h"
#include "sound/playback/listeners/listener_records.h"
#include "sound/playback/emitter/sound_emitter_api.h"

namespace tavo::sound::end_to_end_test {
namespace {

namespace api = tavo::sound::api;

// The image's sound category table: word k the category instance id of category k.
constexpr uint32_t kCategoryTable = 0x828373E8;
constexpr uint32_t kCategoryIds[] = {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48};
// The owner's game object: +36 its sound emitter component (8 bytes).
constexpr uint32_t kEmitterComponent = 0x82950900;
constexpr uint32_t kEventRecord = 0x82960000;  // 52 bytes
constexpr int32_t kNoSubKey = -1;
constexpr int32_t kNoLimitKey = -3;

int32_t Category(uint32_t k) {
  return static_cast<int32_t>(kCategoryIds[k]);
}

struct PlayCall {
  int32_t limit_key;
  uint32_t emitter;
  int32_t sub_key;
  int32_t category;
  uint32_t event;
  uint32_t ignored;
  uint32_t start;
  bool operator==(const PlayCall&) const = default;
};

class SoundScriptEndToEnd : public WithScriptInterpreter<SoundGameEndToEnd> {
 protected:
  void SetUp() override {
    WithScriptInterpreter::SetUp();
    for (uint32_t k = 0; k < std::size(kCategoryIds); ++k)
      PlantU32(kCategoryTable + 4 * k, kCategoryIds[k]);
    PlantU32(script_test::kObject + 36, kEmitterComponent);
    PlantU8(kEmitterComponent + 4, 1);
    PlantRecordedEvent();
    PlantProcedureHandler(755, kSoundEventHandler);
    PlantProcedureHandler(763, kSoundEventHandler);
  }

  void TearDown() override {
    // The engine lock is made on the first play and kept for the whole run.
    if (const uint32_t lock = *api::kSoundEngineLockWord; lock != 0) {
      framework::kFreeSoundLock(lock);
      *api::kSoundEngineLockWord = 0;
    }
    WithScriptInterpreter::TearDown();
  }

  // A one-shot event (kind 0) in no limit group of its own.
  void PlantRecordedEvent() {
    PlantBytes(kEventRecord, std::vector<uint8_t>(52, 0));
    PlantFloat(kEventRecord + 4, 0.0f);  // no spread
    PlantFloat(kEventRecord + 8, 0.0f);  // no limit group
    PlantU32(kEventRecord + 44, 0);      // kind: start
  }

  // The game's play call with a limit key (0x82144618) recorded: each call's arguments; the
  // play id answered.
  void RecordPlays(int32_t play_id) {
    RegisterDouble(
        api::kPlayRegisteredSoundEvent,
        [this, play_id](int32_t limit_key, uint32_t emitter, int32_t sub_key, int32_t category,
                        uint32_t event, uint32_t ignored, uint32_t start) {
          plays_.push_back({limit_key, emitter, sub_key, category, event, ignored, start});
          return play_id;
        });
  }

  // The image's method tables an emitter calls through (the play path's), the listener
  // manager's (0 compute) and slot 1 of the asset template's, which the players' owner answers
  // its class entry with.
  void PlantEmitterTables() {
    PlantPlayPathTables();
    PlantU32(kListenerManagerTable, playback::kSoundListenerManagerCompute.kAddress);
    PlantU32(kAssetTemplateTable + 4, objects::kSoundAssetTemplateGetClassEntry.kAddress);
    BindRegisteredSlots();
  }

  // A 3D emitter of an emitter template with no named values and no distance curve.
  uint32_t MakeEmitter() {
    PlantBytes(kEmitterTemplate, std::vector<uint8_t>(76, 0));
    PlantU8(kEmitterTemplate + 24, 1);
    const uint32_t memory = framework::kSoundAlloc(kEmitterSize);
    if (memory == 0) return 0;
    return playback::kSoundEmitterConstruct(memory, kEmitterTemplate);
  }

  // ---- A listener and the tone played on an emitter, placed left and right of it.

  using Vec = std::array<double, 3>;
  struct Place {
    double across;  // along the listener's side axis: negative is its left
    const char* what;
    double pan = 0, front = 0;
  };
  static constexpr double kAhead = 1.6;   // along the listener's front: the distance is 2
  static constexpr double kCentre = 0.5;  // the image's half
  static constexpr float kSideWeight = 1.0f;

  // The engine started (output on the disk driver), the emitter tables and the positional parts
  // (pan and front on, Doppler and distance off, the image's side weight). The listener is the
  // game's: an object with a sound emitter component, registered as the game does it (the
  // emitter queries handed to the engine, then the object's emitter id, which makes a
  // game-driven listener); frames of the engine's update give that listener the object's place
  // and axes: at the origin, facing the emitter's own X axis.
  void StartWithListener() {
    ASSERT_NO_FATAL_FAILURE(StartEngine());
    ASSERT_NO_FATAL_FAILURE(PlantListener());
  }
  void StartEngine() {
    ASSERT_EQ(api::kInitSoundEngine(0), 3u);
    engine_ = *be::kAudioEngine;
    ASSERT_NE(engine_, 0u);
    output_started_ = true;
  }
  void PlantListener() {
    PlantEmitterTables();
    *playback::kSideFactorWeight = kSideWeight;
    *playback::kSoundPanEnabled = 1;
    *playback::kSoundDopplerEnabled = 0;
    *playback::kSoundDistanceEnabled = 0;
    PlantListenerObject();
    engine::objects::kRegisterEmitterQueryCallbacks();
    engine::objects::kRegisterSoundEmitter(engine::objects::ObjectPtr{kListenerObject});
    const uint32_t entry = ReadU32(kEmitterList);
    ASSERT_NE(entry, 0u) << "the object was not registered";
    listener_id_ = static_cast<int32_t>(ReadU32(entry + 12));
    for (int frame = 0; frame < 2; ++frame)
      api::kUpdateSoundEngine();
    const uint32_t record =
        playback::kSoundGameListenerFind(playback::kGetSoundGameListenerRegistry(), listener_id_);
    ASSERT_NE(record, 0u) << "no game-driven listener for the object";
    const uint32_t listener = ReadU32(record + 8);
    const playback::ListenerManagerPtr manager = playback::kGetSoundListenerManager();
    ASSERT_EQ(playback::kSoundListenerManagerListenerCount(manager), 1u);
    const uint32_t pose = listener + playback::kSoundListenerPoseOffset;
    ASSERT_EQ(ReadVec(pose), (Vec{0, 0, 0}));
    front_ = ReadVec(pose + 24);
    const Vec top = ReadVec(pose + 36);
    // The object's emitter X axis (1, 0, 0) as the front; the top made from its X and Y axes.
    ASSERT_EQ(front_, (Vec{1, 0, 0}));
    ASSERT_EQ(top, (Vec{0, 0, -1}));
    side_ = {front_[1] * top[2] - front_[2] * top[1], front_[2] * top[0] - front_[0] * top[2],
             front_[0] * top[1] - front_[1] * top[0]};
  }

  // The listener's object: its descriptor's scene node (a game object's, kind 2) placed at the
  // origin, and its sound emitter component with its own orientation (identity), not yet
  // registered. The object layer's blocks come from the C runtime here.
  void PlantListenerObject() {
    RegisterDouble(engine::memory::kEngineAlloc,
                   [](uint32_t size, uint32_t) { return vdk::crt::Malloc(size); });
    RegisterDouble(engine::memory::kEngineFree, [](vdk::GuestPtr<vdk::be_u32> cell, uint32_t) {
      vdk::crt::Free(*cell);
      *cell = 0;
    });
    PlantBytes(kEmitterList, std::vector<uint8_t>(12, 0));
    PlantBytes(kListenerObject, std::vector<uint8_t>(0x500, 0));
    PlantU32(kListenerObject + 4, kListenerDescriptor);
    PlantU32(kListenerObject + 36, kListenerEmitter);
    PlantU32(kListenerDescriptor + 12, kListenerNode);
    PlantU32(kListenerNode + 0, 2);
    PlantU32(kListenerNode + 4, kListenerObject);
    PlantU32(kListenerNode + 36, kListenerWorld);
    PlantIdentity(kListenerWorld, 2);  // a translation, at the origin
    PlantU32(kListenerEmitter, kListenerEmitterAxes);
    PlantIdentity(kListenerEmitterAxes, 1);
  }
  // The script owner's node: a game object's node (kind 2), no parent, its world transform (a
  // translation the case moves); the object has no sound source record (the default range).
  void PlantObjectNode() {
    PlantU32(script_test::kOwner + 0, 2);
    PlantU32(script_test::kOwner + 28, 0);
    PlantU32(script_test::kOwner + 36, kWorldTransform);
    PlantIdentity(kWorldTransform, 2);
    PlantU32(script_test::kObject + 40, 0);
  }
  void PlantIdentity(uint32_t transform, uint32_t kind) {
    PlantU32(transform, kind);
    for (uint32_t i = 0; i < 4; ++i)
      PlantFloat(transform + 4 + 20 * i, 1.0f);
  }
  Vec ReadVec(uint32_t at) const { return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)}; }
  Vec PlaceAt(const Place& place) const {
    Vec at{};
    for (int i = 0; i < 3; ++i)
      at[i] = kAhead * front_[i] + place.across * side_[i];
    return at;
  }

  // A tone player put on the emitter's routes (the emitter owns it from then on), the emitter
  // moved by `move`, its parameters checked against the listener formulas (centre x (1 + weight
  // x cosine to the side), centre x (1 + cosine to the front)), frames of the engine's update,
  // the tone played to its end and the player taken off the routes.
  template <class Move>
  void PlayOnEmitter(uint32_t emitter, Place& place, Move move) {
    const uint32_t player =
        MakePlayer(LoadToneWave(tone_), kTemplatePausable | kTemplateForwardsAuxA);
    ASSERT_NE(player, 0u);
    players_.pop_back();
    playback::ChildSetAttach(emitter + kEmitterRoutes, player, 0, 0, 1, 0);
    move();
    const uint32_t params = playback::kSoundEmitterGet3DResult(emitter);
    place.pan = ReadFloat(params);
    place.front = ReadFloat(params + 12);
    EXPECT_NEAR(place.pan, kCentre * (1 + kSideWeight * place.across / 2.0), 1e-6) << place.what;
    EXPECT_NEAR(place.front, kCentre * (1 + kAhead / 2.0), 1e-6) << place.what;
    for (int frame = 0; frame < 3; ++frame)
      api::kUpdateSoundEngine();
    const uint32_t ends = ended_.load();
    ASSERT_TRUE(StartAndWait(player)) << place.what;
    ASSERT_TRUE(WaitFor([&] {
      api::kUpdateSoundEngine();
      return ended_.load() == ends + 1;
    })) << place.what;
    playback::ChildSetDetach(emitter + kEmitterRoutes, player);
  }

  // The output shut down after the tones and their tail; in the frames handed to it (the
  // driver's file may hold silence between them), the first tone louder on the left and the
  // second on the right, each at the pan law's gains for its parameters.
  void FinishAndCheckSides(uint32_t emitter, const std::array<Place, 2>& places) {
    const size_t wanted = HandedFrames() + kTailFrames + 8 * kPassFrames;
    ASSERT_TRUE(WaitFor([&] { return HandedFrames() >= wanted; })) << "the driver stopped writing";
    if (emitter != 0) playback::kSoundEmitterDelete(emitter, 1);
    ReleaseAll();
    engine::objects::kUnregisterSoundEmitter(engine::objects::ObjectPtr{kListenerObject});
    EXPECT_EQ(ReadU32(kEmitterList), 0u);
    EXPECT_EQ(playback::kSoundListenerManagerListenerCount(playback::kGetSoundListenerManager()),
              0u);
    ShutDownOutput();

    const std::vector<float> out = ReadHanded();
    const auto [first, second] = FindTwoToneStarts(out, tone_);
    ASSERT_LT(second + kToneFrames, out.size() / 2) << "the two tones are not in the file";
    const size_t starts[2] = {first, second};
    for (size_t i = 0; i < 2; ++i) {
      const Place& place = places[i];
      const SideGains want =
          MonoPanGains(static_cast<float>(place.pan), static_cast<float>(place.front), 1.0);
      EXPECT_NEAR(SideGain(out, starts[i], tone_, 0), want[0][0], 1e-3) << place.what;
      EXPECT_NEAR(SideGain(out, starts[i], tone_, 1), want[0][1], 1e-3) << place.what;
    }
    EXPECT_GT(SideGain(out, first, tone_, 0), SideGain(out, first, tone_, 1)) << "left first";
    EXPECT_GT(SideGain(out, second, tone_, 1), SideGain(out, second, tone_, 0)) << "then right";
  }

  // The voices of game objects go back to the engine's free list when their part is done and
  // are kept there for the run: unlinked, destroyed (player, parameters) and freed, before the
  // engine run's release gives back the other voices.
  void ReleaseRecycledVoices() {
    for (uint32_t steps = 0; steps < 1000; ++steps) {
      const api::VoicePtr voice{ReadU32(api::kSoundVoiceFreeList.address())};
      if (voice.address() == 0) break;
      api::kUnlinkListNode(voice);
      api::kSoundVoiceDestroy(voice);
      framework::kSoundFree(voice.address());
    }
  }

  static constexpr uint64_t kTemplateId = 0x0000000300000042;

  static constexpr uint32_t kListenerManagerTable = 0x8200B438;
  static constexpr uint32_t kAssetTemplateTable = 0x8200C4F4;
  static constexpr uint32_t kEmitterTemplate = kScratch + 0x2000;
  static constexpr uint32_t kEmitterSize = 252;
  static constexpr uint32_t kEmitterRoutes = 172;
  static constexpr uint32_t kWorldTransform = kScratch + 0x3000;  // 84 bytes
  static constexpr uint32_t kInstance = kScratch + 0x3100;        // 200 bytes
  static constexpr uint32_t kVoice = kScratch + 0x3200;           // 104 bytes
  // The listener's object (44 bytes), descriptor (100), scene node (128), world transform (84),
  // emitter component (8) and the component's own transform (84); the object layer's emitter
  // list (first, last, count).
  static constexpr uint32_t kListenerObject = kScratch + 0x4000;
  static constexpr uint32_t kListenerDescriptor = kScratch + 0x4100;
  static constexpr uint32_t kListenerNode = kScratch + 0x4200;
  static constexpr uint32_t kListenerWorld = kScratch + 0x4300;
  static constexpr uint32_t kListenerEmitter = kScratch + 0x4380;
  static constexpr uint32_t kListenerEmitterAxes = kScratch + 0x4400;
  static constexpr uint32_t kEmitterList = 0x82BD6D70;

  int32_t listener_id_ = -1;
  Vec front_{}, side_{};

  std::vector<PlayCall> plays_;
};

// Procedure 755 plays on the owner in category 0 with no sub key; 763 gives the limit key first.
TEST_F(SoundScriptEndToEnd, TheSoundProcedurePlaysTheEventForTheScriptsObject) {
  RecordPlays(7);
  PlantSequence({{755, {kEventRecord}}});
  RunScriptFrame();
  EXPECT_TRUE(script_errors().empty());
  const PlayCall want{kNoLimitKey, script_test::kOwner, kNoSubKey, Category(0), kEventRecord, 0, 0};
  ASSERT_EQ(plays_, std::vector<PlayCall>{want});
  // The sequence reached its end: the next frame plays the event again.
  RunScriptFrame();
  EXPECT_EQ(plays_.size(), 2u);
  EXPECT_EQ(plays_.back(), want);
  EXPECT_EQ(ReadU8(0x82B3CB24), 0u) << "the play mode byte is 0 again after the procedure";
  // Frames of the engine's update run beside the script.
  for (int frame = 0; frame < 5; ++frame)
    api::kUpdateSoundEngine();
  EXPECT_EQ(plays_.size(), 2u);
  // 763: the limit key comes first, then the event; the same object and category.
  plays_.clear();
  PlantSequence({{763, {kEventRecord, 4}}});
  RunScriptFrame();
  const PlayCall keyed{4, script_test::kOwner, kNoSubKey, Category(0), kEventRecord, 0, 0};
  EXPECT_EQ(plays_, std::vector<PlayCall>{keyed});
  EXPECT_TRUE(script_errors().empty());
}

// An emitter two metres ahead-left of the listener, then ahead-right, with the tone's player on
// its routes (as a voice's start hooks it there): the emitter's update asks the listener manager
// for its positional parameters and sends them over its routes; frames of the engine's update
// run; the file holds the tone louder on the left first, then on the right, at the pan law's
// gains for those parameters.
TEST_F(SoundScriptEndToEnd, AnEmitterMovedFromLeftToRightOfTheListenerIsHeardOnThatSide) {
  ASSERT_NO_FATAL_FAILURE(StartWithListener());
  const uint32_t emitter = MakeEmitter();
  ASSERT_NE(emitter, 0u);
  std::array<Place, 2> places = {{{-1.2, "left"}, {1.2, "right"}}};
  for (Place& place : places) {
    const Vec at = PlaceAt(place);
    ASSERT_NO_FATAL_FAILURE(PlayOnEmitter(emitter, place, [&] {
      playback::kSoundEmitterSetPosition(emitter, static_cast<float>(at[0]),
                                         static_cast<float>(at[1]), static_cast<float>(at[2]));
      playback::kSoundEmitterUpdate(emitter);
    }));
  }
  ASSERT_NO_FATAL_FAILURE(FinishAndCheckSides(emitter, places));
}

// The same through a game-side voice whose player is the emitter and whose emitter key is the
// script's object (a scene node owned by its game object): the voice's forced update asks the
// instance's callbacks, here the object sources' set the game registers, for the object's
// position (its node's world translation), moves the emitter there and runs its update. The
// object moves from the listener's left to its right.
TEST_F(SoundScriptEndToEnd, AVoiceFollowsItsObjectFromTheListenersLeftToItsRight) {
  ASSERT_NO_FATAL_FAILURE(StartWithListener());
  const uint32_t emitter = MakeEmitter();
  ASSERT_NE(emitter, 0u);
  PlantObjectNode();
  // The instance: the object sources' callbacks the voice asks (10 position, 11 velocity, 12
  // audible from a listener, 13 range).
  PlantBytes(kInstance, std::vector<uint8_t>(200, 0));
  const uint32_t callbacks = kInstance + 140;
  PlantU32(callbacks + 4 * 10, engine::objects::kGetSourcePosition.kAddress);
  PlantU32(callbacks + 4 * 11, engine::objects::kQueryOwnerVelocity.kAddress);
  PlantU32(callbacks + 4 * 12, engine::objects::kIsSourceAudibleFromThird.kAddress);
  PlantU32(callbacks + 4 * 13, engine::objects::kSoundQuerySoundRecord.kAddress);
  // The voice of the object in that instance: player the emitter, no sub key, update group 0.
  PlantBytes(kVoice, std::vector<uint8_t>(104, 0));
  PlantU32(kVoice + 12, emitter);
  PlantU32(kVoice + 24, kInstance);
  PlantU32(kVoice + 28, script_test::kOwner);
  PlantU32(kVoice + 32, static_cast<uint32_t>(kNoSubKey));
  std::array<Place, 2> places = {{{-1.2, "left"}, {1.2, "right"}}};
  for (Place& place : places) {
    const Vec at = PlaceAt(place);
    ASSERT_NO_FATAL_FAILURE(PlayOnEmitter(emitter, place, [&] {
      for (int i = 0; i < 3; ++i)
        PlantFloat(kWorldTransform + 52 + 4 * i, static_cast<float>(at[i]));
      EXPECT_EQ(api::kSoundVoiceUpdate(api::VoicePtr{kVoice}, 1), 1u) << place.what;
      EXPECT_EQ(ReadU8(kVoice + 72), 0u) << "the voice lost its object " << place.what;
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadFloat(emitter + 12 + 4 * i), static_cast<float>(at[i])) << place.what;
    }));
  }
  ASSERT_NO_FATAL_FAILURE(FinishAndCheckSides(emitter, places));
}

// The whole chain from the script: the game's start (the engine, its start-up objects from the
// data folder), the game's category set-up (the five sound-source sets, word 0 of the category
// table the objects' set), a bank with the tone's template, the game's listener object; then the
// script of an object placed at the listener's left runs its sound procedure (755: the event for
// the script's object in category 0), frames of the engine's update start the voice, follow the
// object and play the tone; the object moves to the listener's right and the next frame of the
// script plays the event again. The file holds the tone louder on the left, then on the right.
TEST_F(SoundScriptEndToEnd, TheScriptsEventIsHeardWhereItsObjectIsFromLeftToRight) {
  ASSERT_TRUE(StartGame());
  // The game's own category set-up: word 0 of the category table is the objects' set.
  ASSERT_EQ(engine::objects::kRegisterSoundCallbackSets(), 1u);
  ASSERT_NE(ReadU32(kCategoryTable), 0xFFFFFFFFu) << "the category set-up made no instance";
  ASSERT_NO_FATAL_FAILURE(PlantListener());
  ASSERT_TRUE(LoadBank({{kTemplateId, kTemplatePausable | kTemplateForwardsAuxA, 0.0f}}));
  const uint32_t event = PlantEvent(0, kTemplateId);
  PlantObjectNode();
  PlantSequence({{755, {event}}});
  std::array<Place, 2> places = {{{-1.2, "left"}, {1.2, "right"}}};
  for (Place& place : places) {
    const Vec at = PlaceAt(place);
    for (int i = 0; i < 3; ++i)
      PlantFloat(kWorldTransform + 52 + 4 * i, static_cast<float>(at[i]));
    place.pan = kCentre * (1 + kSideWeight * place.across / 2.0);
    place.front = kCentre * (1 + kAhead / 2.0);
    const uint32_t starts = Calls(kStart);
    RunScriptFrame();
    EXPECT_TRUE(script_errors().empty());
    ASSERT_TRUE(RunFramesUntil([&] { return Calls(kStart) > starts; }))
        << "the engine's frames never started the voice " << place.what;
    ASSERT_TRUE(WaitHandedFrames(kToneFrames + kTailFrames))
        << "the driver stopped writing " << place.what;
  }
  // What the game made given back (the engine run's release after the recycled voices).
  RemoveEveryInstancesSlots();
  EXPECT_EQ(data::UnloadSoundBank(kBankName), 1u);
  ASSERT_NO_FATAL_FAILURE(FinishAndCheckSides(0, places));
  ReleaseRecycledVoices();
  ReleaseEngineRun();
  for (const uint32_t reference : references_)
    framework::kSoundRefAssignObject(reference, 0);
  ReleaseBankWorld();
}

}  // namespace
}  // namespace tavo::sound::end_to_end_test
