// The game's play calls: the play path for each kind of event record, limit groups, the lock,
// the category flags, the pause nesting, the stop of everything and the per-frame update. The
// instances' slots, voices and the start queue are doubles that record what the play asks of
// them; the limit groups, the lock and the instance registry are the engine's own.
#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_api_player_double.h"
#include "game/sound_memory_fixture.h"
#include "sound/api/sound_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/playback/instances/completion_watches_api.h"
#include "sound/playback/listeners/game_listeners_api.h"
#include "sound/playback/instances/instance_slots_api.h"
#include "sound/playback/limit_groups/limit_group_api.h"
#include "sound/playback/limit_groups/limit_group_registry_api.h"
#include "sound/playback/output/output_services_api.h"
#include "sound/playback/parameters/parameter_overrides_api.h"
#include "sound/playback/instances/sound_instances_api.h"
#include "sound/playback/instances/start_queue_api.h"

namespace tavo::test {
namespace {

namespace api = tavo::sound::api;
namespace pb = tavo::sound::playback;
namespace fw = tavo::sound::framework;
using Command = std::tuple<uint32_t, int32_t>;  // (command, instance id)

// The image's category words: A at 0x828373EC, B at 0x828373F4.
constexpr uint32_t kCategoryWordA = 0x828373EC;
constexpr uint32_t kCategoryWordB = 0x828373F4;
constexpr int32_t kCategoryA = 21;
constexpr int32_t kCategoryB = 23;
constexpr int32_t kCategoryOther = 25;
// No instance is registered under this id in SetUp, so a play or signal that names it fails at the
// registry lookup.
constexpr int32_t kUnknownCategory = 99;

// Guest records the cases plant: instances (200 bytes), a slot, a voice, the event record (name
// +0, spread +4, limit group +8, category flag +40, kind +44, target reference +48), its name,
// its sound reference (object +12) and the target object (sound id at +4).
constexpr uint32_t kInstanceA = 0x82640000;
constexpr uint32_t kInstanceB = 0x82640100;
constexpr uint32_t kInstanceOther = 0x82640200;
constexpr uint32_t kSlot = 0x82641000;
constexpr uint32_t kVoice = 0x82642000;
constexpr uint32_t kEvent = 0x82643000;
constexpr uint32_t kName = 0x82643100;
constexpr uint32_t kReference = 0x82643200;
constexpr uint32_t kTarget = 0x82643300;
constexpr uint32_t kElement = 0x82643400;
constexpr uint32_t kEmitter = 0x82645000;
constexpr int32_t kSubKey = 3;
constexpr uint32_t kStartArgument = 0x5A;
// Planted as the next play id. Starting at 100 keeps play ids apart from the answers 1 (signalled
// or stopped) and -2 (not played), so one comparison tells the three outcomes apart.
constexpr int32_t kFirstPlayId = 100;
constexpr uint32_t kNextPlayIdWord = 0x82837560;
constexpr uint32_t kLastResultWord = 0x8283755C;
constexpr float kUnset = -1.0f;
// The record holds its group number as a float while the registry is keyed by int32, so this value
// is looked up as group 5.
constexpr float kGroupNumber = 5.0f;

// Each double captures the fixture and reads slot_, voice_, start_result_ and delivered_ when it
// is called, not when it is registered. A case can therefore change an answer between two plays
// without registering the double again, and the logs keep growing until the case clears them.
class SoundPlayTest : public sound::test::WithPlayerDouble<SoundMemoryTest> {
 protected:
  void SetUp() override {
    WithPlayerDouble::SetUp();
    InstallPlayerDouble();
    PlantU32(kCategoryWordA, kCategoryA);
    PlantU32(kCategoryWordB, kCategoryB);
    PlantU32(kNextPlayIdWord, kFirstPlayId);
    AddInstance(kCategoryA, kInstanceA);
    AddInstance(kCategoryB, kInstanceB);
    AddInstance(kCategoryOther, kInstanceOther);
    // The default record is kind 0 with no limit group. Cases that call Play() without planting an
    // event rely on it.
    PlantEvent(0, "door", kUnset);
    RegisterDouble(pb::kSoundInstanceGetSlot, [this](uint32_t instance, int32_t key) {
      slot_requests_.push_back({instance, key});
      return slot_;
    });
    // The get and find doubles write to the same log, so a case can see which instance and key
    // were asked for, but not which of the two calls asked.
    RegisterDouble(pb::kSoundInstanceFindSlot, [this](uint32_t instance, int32_t key) {
      slot_requests_.push_back({instance, key});
      return slot_;
    });
    RegisterDouble(pb::kSoundInstanceSlotGetVoice,
                   [this](uint32_t slot, int32_t key, uint32_t event) {
                     voice_requests_.push_back({slot, key, event});
                     return voice_;
                   });
    RegisterDouble(pb::kSoundInstanceSlotFindVoice,
                   [this](uint32_t slot, int32_t key, uint32_t event) {
                     voice_requests_.push_back({slot, key, event});
                     return voice_;
                   });
    // An answer of 0 stands for a refused start: the request is still logged, but the play then
    // returns -2 and its id stays free for the next one.
    RegisterDouble(pb::kSoundStartVoiceOrQueue,
                   [this](uint32_t event, uint32_t serial, uint32_t extra, uint32_t voice) {
                     starts_.push_back({event, serial, extra, voice});
                     return start_result_;
                   });
    RegisterDouble(api::kSendMessageToMatchingVoices,
                   [this](api::VoicePtr voice, uint32_t message, uint32_t id) -> uint8_t {
                     signals_.push_back({voice.address(), message, id});
                     return delivered_;
                   });
    // The first argument is ignored. In this log 2 is pause, 1 is stop and 3 is resume, and the id
    // -2 addresses every instance.
    RegisterDouble(api::kPostSoundInstanceCommand,
                   [this](uint32_t, uint32_t command, int32_t id) -> uint32_t {
                     commands_.push_back({command, id});
                     return 1;
                   });
    RegisterDouble(pb::kSoundInstanceCommand,
                   [this](uint32_t instance, int32_t state, int32_t key) -> uint32_t {
                     instance_commands_.push_back({instance, uint32_t(state), uint32_t(key)});
                     return 1;
                   });
  }

  // Doubles of every step of the per-frame update, each recording its name.
  void RecordUpdateSteps() {
    RegisterDouble(pb::kSoundStartQueueRun, [this] { steps_.push_back("starts"); });
    // The list address is checked through the step name: an update of another list records
    // "watches elsewhere", which makes the ordered comparison of the steps fail.
    RegisterDouble(pb::kSoundCompletionWatchUpdateAll, [this](uint32_t list) -> uint32_t {
      steps_.push_back(list == 0x828870D0 ? "watches" : "watches elsewhere");
      return 1;
    });
    RegisterDouble(pb::kSoundGameListenerUpdateAll,
                   [this](pb::GameListenerRegistryPtr) -> uint32_t {
                     steps_.push_back("listeners");
                     return 1;
                   });
    RegisterDouble(api::kUpdateSoundInstances, [this](uint32_t) { steps_.push_back("instances"); });
    RegisterDouble(pb::kSoundLimitGroupRegistryUpdate, [this](uint32_t) -> uint32_t {
      steps_.push_back("groups");
      return 1;
    });
    RegisterDouble(pb::kSoundParamOverrideUpdate, [this] { steps_.push_back("overrides"); });
    RegisterDouble(pb::kSoundOutputUpdate, [this] { steps_.push_back("output"); });
  }
  size_t StepCount(const std::string& step) const {
    return static_cast<size_t>(std::count(steps_.begin(), steps_.end(), step));
  }

  // Files an (id, instance) pair in the engine's own registry tree, so that plays find the
  // instance through the real lookup. The one scratch element is rewritten on each call and means
  // nothing afterwards.
  void AddInstance(int32_t id, uint32_t instance) {
    PlantU32(kElement, static_cast<uint32_t>(id));
    PlantU32(kElement + 4, instance);
    fw::SoundTreeInsert(
        api::GetSoundInstanceRegistry().Field(&api::SoundInstanceRegistry::instances),
        api::kSoundInstanceMapOrder, kElement);
  }

  void PlantEvent(uint32_t kind, const std::string& name, float group) {
    PlantString(kName, name);
    PlantU32(kEvent, kName);
    PlantFloat(kEvent + 4, kUnset);
    PlantFloat(kEvent + 8, group);
    // A marker that differs from the flags 0, 1 and 2 the cases expect, so a record the play never
    // touched can be told from one where it stored 0.
    PlantU32(kEvent + 40, 0xEE);
    PlantU32(kEvent + 44, kind);
    // The target is two steps away: the record's word at +48 gives the reference, and the
    // reference's word at +12 gives the object. Kind 1 plays follow this chain.
    PlantU32(kEvent + 48, kReference);
    PlantU32(kReference + 12, kTarget);
  }

  int32_t Play(int32_t category = kCategoryOther) {
    // Of the last two arguments only kStartArgument is expected to reach the voice start. 0xDEAD
    // differs from it, so swapping the two would show up in the recorded start.
    return api::kPlaySoundEvent(kEmitter, kSubKey, category, kEvent, 0xDEAD, kStartArgument);
  }

  // The group the event's number names, and its count of plays.
  uint32_t Registry() { return pb::kGetSoundLimitGroupRegistry(); }
  // Gives 0 both for a missing group and for one that holds no plays. Cases that must prove a
  // group was never made check the address from the registry's find instead.
  uint32_t GroupCount(int32_t id) {
    const auto group = pb::kSoundLimitGroupRegistryFind(Registry(), id);
    return group.address() == 0 ? 0 : uint32_t{group->tracked.count};
  }
  // A group of that id and limit holding `plays` plays.
  void FillGroup(int32_t id, int32_t limit, int plays) {
    // A failed assertion here leaves only this helper, not the calling case, which would go on
    // with an unfilled group.
    const auto group = pb::kSoundLimitGroupRegistryAcquire(Registry(), id, limit);
    ASSERT_NE(group.address(), 0u);
    // These ids begin at 1000, clear of the ones the cases play from 100 on, so an added entry
    // can't coincide with a real play.
    for (int i = 0; i < plays; ++i)
      pb::kSoundLimitGroupAdd(group, kEmitter, 1, 1000 + i);
  }

  struct Start {
    uint32_t event, serial, extra, voice;
  };
  struct Signal {
    uint32_t voice, message, id;
  };
  // Shared by the slot and voice logs. Slot requests are pushed with two values, so their event
  // keeps the default 0.
  struct Request {
    uint32_t owner;
    int32_t key;
    uint32_t event = 0;
  };
  uint32_t slot_ = kSlot;
  uint32_t voice_ = kVoice;
  uint8_t start_result_ = 1;
  uint8_t delivered_ = 1;
  std::vector<Request> slot_requests_, voice_requests_;
  std::vector<Start> starts_;
  std::vector<Signal> signals_;
  std::vector<Command> commands_;
  std::vector<std::vector<uint32_t>> instance_commands_;
  std::vector<std::string> steps_;
};

// ---- The play path

struct PlayCase {
  const char* what;
  uint32_t kind;
  float group;         // the event's limit group number (kUnset: none)
  int plays_before;    // plays already in group 5 (limit 8)
  bool no_voice;       // the slot gives no voice
  bool start_refused;  // the voice start answers 0
  int32_t category;
  int32_t result;  // kFirstPlayId: the play id
  // Counts calls of the voice start, not successes: a refused start is 1 here although the play
  // returns -2.
  size_t starts;
  uint32_t group_count;
};

class SoundPlayPathTest : public SoundPlayTest, public ::testing::WithParamInterface<PlayCase> {};

// Runs one play and checks everything it leaves behind: the answer, the same answer in the last
// result word, the arguments of the start, the next play id and the group's count.
TEST_P(SoundPlayPathTest, ResultStartsAndGroupCount) {
  const PlayCase& c = GetParam();
  PlantEvent(c.kind, "door", c.group);
  // The group is filled against a limit of 8. With 7 plays in it the new one fits and makes 8;
  // with 8 it is refused and the count stays at 8.
  if (c.plays_before > 0) FillGroup(5, 8, c.plays_before);
  if (c.no_voice) voice_ = 0;
  if (c.start_refused) start_result_ = 0;

  EXPECT_EQ(Play(c.category), c.result) << c.what;
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kLastResultWord)), c.result);
  ASSERT_EQ(starts_.size(), c.starts);
  if (c.starts == 1) {
    EXPECT_EQ(starts_[0].event, kEvent);
    EXPECT_EQ(starts_[0].serial, uint32_t(kFirstPlayId));
    EXPECT_EQ(starts_[0].extra, kStartArgument);
    EXPECT_EQ(starts_[0].voice, voice_);
  }
  const bool played = c.result == kFirstPlayId;
  // An id is used up only by a play that started: the word goes from 100 to 101 on success and
  // stays at 100 on every refusal in the table.
  EXPECT_EQ(ReadU32(kNextPlayIdWord), uint32_t(kFirstPlayId + (played ? 1 : 0)));
  // A refused start must not leave its play counted in the group, or the group would slowly fill
  // with plays that never sounded. The "start refused" row expects 0 for this reason.
  EXPECT_EQ(GroupCount(5), c.group_count);
}

// Kinds 0, 2, 3, 4 and 6 share the ordinary start path; 1 and 5 answer differently and have their
// own cases below. The refusal rows name group 5 where possible, to show that an early refusal
// adds nothing to it.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SoundPlayPathTest,
    ::testing::Values(
        PlayCase{"kind 0", 0, kUnset, 0, false, false, kCategoryOther, kFirstPlayId, 1, 0},
        PlayCase{"kind 2", 2, kUnset, 0, false, false, kCategoryOther, kFirstPlayId, 1, 0},
        PlayCase{"kind 3", 3, kUnset, 0, false, false, kCategoryOther, kFirstPlayId, 1, 0},
        PlayCase{"kind 4", 4, kUnset, 0, false, false, kCategoryOther, kFirstPlayId, 1, 0},
        PlayCase{"kind 6", 6, kUnset, 0, false, false, kCategoryOther, kFirstPlayId, 1, 0},
        PlayCase{"kind 7", 7, kUnset, 0, false, false, kCategoryOther, -2, 0, 0},
        PlayCase{"kind 99", 99, kGroupNumber, 0, false, false, kCategoryOther, -2, 0, 0},
        PlayCase{"group with room", 0, kGroupNumber, 7, false, false, kCategoryOther, kFirstPlayId,
                 1, 8},
        PlayCase{"new group", 2, kGroupNumber, 0, false, false, kCategoryOther, kFirstPlayId, 1, 1},
        PlayCase{"full group", 0, kGroupNumber, 8, false, false, kCategoryOther, -2, 0, 8},
        PlayCase{"unknown category instance", 0, kGroupNumber, 0, false, false, kUnknownCategory,
                 -2, 0, 0},
        PlayCase{"no voice", 0, kUnset, 0, true, false, kCategoryOther, -2, 0, 0},
        PlayCase{"start refused", 4, kGroupNumber, 0, false, true, kCategoryOther, -2, 1, 0}));

// Traces the lookup chain: the category picks the instance, the emitter's address is the key of
// the slot, and the sub key together with the event picks the voice within that slot.
TEST_F(SoundPlayTest, TheStartGoesThroughTheEmittersSlotAndTheSubKeysVoice) {
  EXPECT_EQ(Play(), kFirstPlayId);
  ASSERT_EQ(slot_requests_.size(), 1u);
  EXPECT_EQ(slot_requests_[0].owner, kInstanceOther);
  EXPECT_EQ(slot_requests_[0].key, static_cast<int32_t>(kEmitter));
  ASSERT_EQ(voice_requests_.size(), 1u);
  EXPECT_EQ(voice_requests_[0].owner, kSlot);
  EXPECT_EQ(voice_requests_[0].key, kSubKey);
  EXPECT_EQ(voice_requests_[0].event, kEvent);
  // A second play takes the next id; the refused one in between used none.
  start_result_ = 0;
  EXPECT_EQ(Play(), -2);
  start_result_ = 1;
  EXPECT_EQ(Play(), kFirstPlayId + 1);
}

TEST_F(SoundPlayTest, NoEventIsNotPlayedAndIsRecorded) {
  for (uint32_t event : {0u, 0xFFFFFFFFu, 0xFFFFFFF0u}) {
    // A value other than -2 is planted before each play, so the check below proves that the
    // refusal itself was written. The third address leaves no room for a whole record: its word at
    // +48 would lie past the top of the 32-bit range.
    PlantU32(kLastResultWord, 5);
    EXPECT_EQ(api::kPlaySoundEvent(kEmitter, kSubKey, kCategoryOther, event, 0, 0), -2);
    EXPECT_EQ(ReadU32(kLastResultWord), uint32_t(-2));
  }
  EXPECT_TRUE(starts_.empty());
}

TEST_F(SoundPlayTest, ANaNGroupNumberNamesTheLowestGroup) {
  // Planted as bits because the value is a quiet NaN. Converting it to an integer in plain C++ is
  // undefined, so the play has to settle the result itself, here INT32_MIN.
  PlantU32(kEvent + 8, 0x7FC00000);
  EXPECT_EQ(Play(), kFirstPlayId);
  EXPECT_EQ(GroupCount(INT32_MIN), 1u);
}

TEST_F(SoundPlayTest, HugeGroupNumbersSaturate) {
  struct Case {
    uint32_t bits;
    int32_t group;
  };
  // +inf and 3e9 give the largest group, -inf and -3e9 the lowest, -0.5 group 0.
  for (const Case c :
       {Case{0x7F800000, INT32_MAX}, Case{0x4F32D05E, INT32_MAX}, Case{0xFF800000, INT32_MIN},
        Case{0xCF32D05E, INT32_MIN}, Case{0xBF000000, 0}}) {
    PlantEvent(0, "door", kUnset);
    PlantU32(kEvent + 8, c.bits);
    // Groups live on between the iterations: +inf and 3e9 both land in INT32_MAX, whose count goes
    // 0, 1, 2. Comparing with the count before the play keeps each step independent of the earlier
    // ones.
    const uint32_t before = GroupCount(c.group);
    EXPECT_GE(Play(), kFirstPlayId) << std::hex << c.bits;
    EXPECT_EQ(GroupCount(c.group), before + 1) << std::hex << c.bits;
  }
}

// A number the play treats as reserved doesn't block the sound: the event starts as if it had no
// group, and no group is made for it.
TEST_F(SoundPlayTest, ReservedGroupNumbersAreNoGroups) {
  for (float number : {-3.0f, -2.0f}) {
    PlantEvent(0, "door", number);
    starts_.clear();
    EXPECT_GE(Play(), kFirstPlayId);
    EXPECT_EQ(starts_.size(), 1u);
  }
  EXPECT_EQ(pb::kSoundLimitGroupRegistryFind(Registry(), -3).address(), 0u);
}

TEST_F(SoundPlayTest, NineStartsInOneGroupRefuseTheNinth) {
  PlantEvent(3, "door", kGroupNumber);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(Play(), kFirstPlayId + i);
  // The group was made by the first of these plays, without FillGroup, so the limit of 8 comes
  // from the play path. The refusal happens before the voice start, which is why the starts stay
  // at 8.
  EXPECT_EQ(Play(), -2);
  EXPECT_EQ(GroupCount(5), 8u);
  EXPECT_EQ(starts_.size(), 8u);
}

// All three play calls must give up before their first write. Unlike a play without an event,
// which records its -2, a play that can't get the lock leaves even the last result word as it was,
// since that word is shared state.
TEST_F(SoundPlayTest, ABusyLockChangesNothing) {
  RegisterDouble(api::kSoundEngineLockAcquire, [](uint8_t) -> uint32_t { return 0; });
  PlantU32(kLastResultWord, 77);
  PlantEvent(0, "door", kGroupNumber);
  EXPECT_EQ(Play(), -2);
  EXPECT_EQ(api::kPlayRegisteredSoundEvent(4, kEmitter, kSubKey, kCategoryOther, kEvent, 0, 0), -2);
  EXPECT_EQ(api::kPlaySoundEventDucking(kEmitter, kSubKey, kCategoryOther, kEvent, 0, 0, 2), -2);
  EXPECT_EQ(ReadU32(kLastResultWord), 77u);
  EXPECT_EQ(ReadU32(kEvent + 40), 0xEEu);
  EXPECT_TRUE(starts_.empty());
  EXPECT_EQ(pb::kSoundLimitGroupRegistryFind(Registry(), 5).address(), 0u);
}

// Kind 1 starts nothing: it sends message 1 to an existing voice, passing the address of the
// target's sound id rather than the id itself. The answer is 1 if the message was delivered, not a
// play id.
TEST_F(SoundPlayTest, KindOneSignalsTheTargetsSoundIdOnTheVoice) {
  PlantEvent(1, "door", kUnset);
  EXPECT_EQ(Play(), 1);
  ASSERT_EQ(signals_.size(), 1u);
  EXPECT_EQ(signals_[0].voice, kVoice);
  EXPECT_EQ(signals_[0].message, 1u);
  EXPECT_EQ(signals_[0].id, kTarget + 4);
  EXPECT_TRUE(starts_.empty());
  ASSERT_EQ(voice_requests_.size(), 1u);
  EXPECT_EQ(voice_requests_[0].event, 0u);  // found, never created
  delivered_ = 0;
  EXPECT_EQ(Play(), -2);
  voice_ = 0;
  EXPECT_EQ(Play(), -2);
  // Three plays but two signals: the second was sent and not delivered, while the third found no
  // voice to send to.
  EXPECT_EQ(signals_.size(), 2u);
}

// The category passed to the play doesn't narrow the stop: both commands go to -2, pause first and
// then stop. The record's group number plays no part in the answer.
TEST_F(SoundPlayTest, KindFiveStopsEveryInstance) {
  PlantEvent(5, "door", kGroupNumber);
  EXPECT_EQ(Play(), 1);
  EXPECT_EQ(commands_, (std::vector<Command>{{2, -2}, {1, -2}}));
  EXPECT_TRUE(starts_.empty());
}

struct FlagCase {
  int32_t category;
  const char* name;
  int32_t flag;
};
class SoundCategoryFlagTest : public SoundPlayTest,
                              public ::testing::WithParamInterface<FlagCase> {};

TEST_P(SoundCategoryFlagTest, IsStoredInTheRecord) {
  // Kind 7 is refused, yet the flag must still be stored, so the play has to write it before it
  // turns the kind away.
  PlantEvent(7, GetParam().name, kUnset);
  Play(GetParam().category);
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kEvent + 40)), GetParam().flag);
}

// The flag depends on the category and the name together: "music_gate" gives 2 in category B but 0
// in A. The match needs the underscore, as "speech_" gives 1 and "speech" gives 0.
INSTANTIATE_TEST_SUITE_P(Categories, SoundCategoryFlagTest,
                         ::testing::Values(FlagCase{kCategoryA, "speech_gate", 1},
                                           FlagCase{kCategoryA, "speech_", 1},
                                           FlagCase{kCategoryA, "speech", 0},
                                           FlagCase{kCategoryA, "music_gate", 0},
                                           FlagCase{kCategoryB, "music_gate", 2},
                                           FlagCase{kCategoryOther, "speech_gate", 0}));

// The key's group only limits the play if it already exists; this call doesn't create one, unlike
// a group number in the event record.
TEST_F(SoundPlayTest, RegisteredPlayCountsInTheKeysGroupWhenItExists) {
  EXPECT_EQ(api::kPlayRegisteredSoundEvent(4, kEmitter, kSubKey, kCategoryOther, kEvent, 0, 0),
            kFirstPlayId);
  EXPECT_EQ(pb::kSoundLimitGroupRegistryFind(Registry(), 4).address(), 0u);  // never made
  // The group holds 1 of 2 plays, so the next registered play fills it and the one after that is
  // refused before any start.
  FillGroup(4, 2, 1);
  EXPECT_EQ(api::kPlayRegisteredSoundEvent(4, kEmitter, kSubKey, kCategoryOther, kEvent, 0, 0),
            kFirstPlayId + 1);
  EXPECT_EQ(GroupCount(4), 2u);
  EXPECT_EQ(api::kPlayRegisteredSoundEvent(4, kEmitter, kSubKey, kCategoryOther, kEvent, 0, 0), -2);
  EXPECT_EQ(starts_.size(), 2u);
}

// The override starts only after the play has succeeded, because it is tied to the play's id (100
// here). The refused second play therefore adds no entry.
TEST_F(SoundPlayTest, DuckingPlayHoldsTheHandleForThePlay) {
  std::vector<std::vector<uint32_t>> ducks;
  RegisterDouble(pb::kSoundParamOverrideStart,
                 [&](uint32_t emitter, uint32_t category, uint32_t serial, uint32_t key) {
                   ducks.push_back({emitter, category, serial, key});
                 });
  EXPECT_EQ(api::kPlaySoundEventDucking(kEmitter, kSubKey, kCategoryOther, kEvent, 0, 0, 2),
            kFirstPlayId);
  start_result_ = 0;
  EXPECT_EQ(api::kPlaySoundEventDucking(kEmitter, kSubKey, kCategoryOther, kEvent, 0, 0, 2), -2);
  EXPECT_EQ(ducks, (std::vector<std::vector<uint32_t>>{
                       {kEmitter, uint32_t(kCategoryOther), uint32_t(kFirstPlayId), 2}}));
}

// ---- Stop, pause, resume, signal and the pause nesting

TEST_F(SoundPlayTest, StopPausesThenStops) {
  api::kStopSoundInstance(kCategoryA);
  api::kPauseSoundInstance(-2);
  api::kResumeSoundInstance(kCategoryB);
  EXPECT_EQ(commands_,
            (std::vector<Command>{{2, kCategoryA}, {1, kCategoryA}, {2, -2}, {3, kCategoryB}}));
}

TEST_F(SoundPlayTest, SignalSendsCommandOneToTheSelectedVoices) {
  // The first argument is the key passed on to the voices and the second selects the instance. The
  // second call names an unregistered instance and sends nothing.
  api::kSignalSoundInstanceById(7, kCategoryB);
  api::kSignalSoundInstanceById(-2, kUnknownCategory);
  EXPECT_EQ(instance_commands_, (std::vector<std::vector<uint32_t>>{{kInstanceB, 1, 7}}));
}

// Only the outermost pair posts: the depth goes 1, 2, 1, 0, with the pause sent on reaching 1 from
// 0 and the resume on returning to 0.
TEST_F(SoundPlayTest, PausesNest) {
  api::kPushSoundPause();
  api::kPushSoundPause();
  EXPECT_EQ(commands_, (std::vector<Command>{{2, -2}}));
  api::kPopSoundPause();
  EXPECT_EQ(commands_.size(), 1u);
  api::kPopSoundPause();
  EXPECT_EQ(commands_, (std::vector<Command>{{2, -2}, {3, -2}}));
  EXPECT_EQ(*api::kSoundPauseDepth, 0);
  api::kPopSoundPause();  // a pop without a push resumes and stays at 0
  EXPECT_EQ(commands_.back(), (Command{3, -2}));
  EXPECT_EQ(*api::kSoundPauseDepth, 0);
}

TEST_F(SoundPlayTest, StopAllEndsUnpausedWithoutAResumeAndFlushesEveryPlayer) {
  // Two instances with one voice each, their players the recording double.
  constexpr uint32_t kPlayerA = 0x82650000, kPlayerB = 0x82650100;
  constexpr uint32_t kSlotB = 0x82641200, kVoiceB = 0x82642200;
  // Links one slot and one voice under an instance. The words at instance + 4 are laid out like a
  // slot, so the first real slot hangs from that head's next link; the slot leads to the voice and
  // the voice to its player.
  const auto plant_voice = [&](uint32_t instance, uint32_t slot, uint32_t voice, uint32_t player) {
    PlantU32(instance + 4 + offsetof(api::SoundInstanceSlot, next), slot);
    PlantU32(slot + offsetof(api::SoundInstanceSlot, voices), voice);
    PlantU32(voice + offsetof(api::SoundInstanceVoice, player), MakePlayerDouble(player));
  };
  plant_voice(kInstanceA, kSlot, kVoice, kPlayerA);
  plant_voice(kInstanceB, kSlotB, kVoiceB, kPlayerB);
  RecordUpdateSteps();
  // The flush is logged among the posted commands under the otherwise unused number 99, so a
  // single comparison also fixes its place before the pause and the stop.
  RegisterDouble(pb::kSoundStartQueueFlush, [&] { commands_.push_back({99, 0}); });
  PlantU32(0x82886C14, kEvent);
  PlantU32(0x82886C18, kEvent);
  *api::kSoundPauseDepth = 3;

  api::kStopAllSoundsAndFlush();

  // The queued starts dropped first; the push at depth 3 posts nothing; stop is pause then stop;
  // no resume is ever posted.
  EXPECT_EQ(commands_, (std::vector<Command>{{99, 0}, {2, -2}, {1, -2}}));
  // The depth is reset rather than popped once: the three pushes outstanding before the call are
  // dropped too.
  EXPECT_EQ(*api::kSoundPauseDepth, 0);
  // One update, then five passes of two until the tick reaches 5.
  EXPECT_EQ(StepCount("instances"), 11u);
  // Each player gets message 1101 exactly once, even though the stop runs eleven updates.
  EXPECT_EQ(CommandsTo(kPlayerA), (std::vector<uint32_t>{1101}));
  EXPECT_EQ(CommandsTo(kPlayerB), (std::vector<uint32_t>{1101}));
  EXPECT_EQ(ReadU32(0x82886C14), 0u);
  EXPECT_EQ(ReadU32(0x82886C18), 0u);
}

// ---- The per-frame update

TEST_F(SoundPlayTest, UpdateRunsEachStepOnceInOrderAndAdvancesTheTick) {
  // The steps are compared as one ordered list, so a step that is missing, repeated or moved
  // fails. The tick counts 0 to 4: from 3 the first update gives 4 and the second wraps to 0.
  RecordUpdateSteps();
  *api::kSoundUpdateTick = 3;

  api::kUpdateSoundEngine();
  EXPECT_EQ(steps_, (std::vector<std::string>{"starts", "watches", "listeners", "instances",
                                              "groups", "overrides", "output"}));
  EXPECT_EQ(*api::kSoundUpdateTick, 4);
  api::kUpdateSoundEngine();
  EXPECT_EQ(*api::kSoundUpdateTick, 0);

  // A lock held elsewhere skips the frame: no step, no tick.
  RegisterDouble(api::kSoundEngineLockAcquire, [](uint8_t) -> uint32_t { return 0; });
  steps_.clear();
  api::kUpdateSoundEngine();
  EXPECT_TRUE(steps_.empty());
  EXPECT_EQ(*api::kSoundUpdateTick, 0);
}

TEST_F(SoundPlayTest, TheUpdateListIsBuiltOnceAsAnEmptyRing) {
  const uint32_t list = api::kGetSoundUpdateList();
  EXPECT_EQ(list, 0x828870D0u);
  // The head is a separate block whose two links point to itself, which is how an empty ring
  // looks. The second request must return the same head, since building it again would lose
  // whatever had been linked in.
  const uint32_t head = ReadU32(list + 4);
  ASSERT_NE(head, 0u);
  EXPECT_EQ(ReadU32(head), head);
  EXPECT_EQ(ReadU32(head + 4), head);
  EXPECT_EQ(ReadU32(list + 8), 0u);
  EXPECT_EQ(api::kGetSoundUpdateList(), list);
  EXPECT_EQ(ReadU32(list + 4), head);
}

TEST_F(SoundPlayTest, AnUpdateListWithoutMemoryIsNotBuiltAndTheUpdateGoesOn) {
  // The refusal has to come before the first request, because a list that has been built is handed
  // out again without allocating.
  RefuseSoundAlloc();
  EXPECT_EQ(api::kGetSoundUpdateList(), 0u);
  EXPECT_EQ(ReadU32(0x828870D0 + 4), 0u);  // nothing written for a head that never came
}

// ---- The remembered event

TEST_F(SoundPlayTest, ACapturedEventIsTakenOnceAndForgetsBoth) {
  constexpr uint32_t kWord = 0x82646000;
  PlantU32(0x82886C14, kEvent);
  PlantU32(0x82886C18, kEvent);
  // With nowhere to write, the call must answer 0 and keep the event, or the next call would have
  // nothing to take.
  EXPECT_EQ(api::kTakeCapturedEvent(0), 0u);
  EXPECT_EQ(api::kTakeCapturedEvent(kWord), 1u);
  EXPECT_EQ(ReadU32(kWord), kEvent);
  EXPECT_EQ(ReadU32(0x82886C14), 0u);
  EXPECT_EQ(ReadU32(0x82886C18), 0u);
  EXPECT_EQ(api::kTakeCapturedEvent(kWord), 0u);
}

TEST_F(SoundPlayTest, CaptureForgetsAnEventNoLongerPlaying) {
  PlantU32(0x82886C14, kEvent);
  PlantU32(0x82886C18, 0x1234);
  voice_ = 0;  // category B's default slot has no voice: nothing changes but the pending word
  api::kCaptureRememberedEvent();
  EXPECT_EQ(ReadU32(0x82886C14), kEvent);
  EXPECT_EQ(ReadU32(0x82886C18), 0u);
  // With a voice whose nodes do not hold the target and no queued start for it: forgotten.
  voice_ = kVoice;
  // Both ways of finding the target have to fail: the voice's own nodes and this fallback. Only
  // then is the event dropped.
  RegisterDouble(api::kVoiceTargetFallback, [](uint32_t, api::VoicePtr) -> uint8_t { return 0; });
  api::kCaptureRememberedEvent();
  EXPECT_EQ(ReadU32(0x82886C14), 0u);
  ASSERT_FALSE(slot_requests_.empty());
  // The lookup goes to category B's instance with the key -1, not to the slot of an emitter.
  EXPECT_EQ(slot_requests_.back().owner, kInstanceB);
  EXPECT_EQ(slot_requests_.back().key, -1);
}

TEST_F(SoundPlayTest, SoundHandleGetTargetReadsTheReferencesObject) {
  constexpr uint32_t kWord = 0x82646100;
  PlantU32(kWord, 0);
  EXPECT_EQ(api::kSoundHandleGetTarget(kWord), 0u);
  PlantU32(kWord, kReference);
  EXPECT_EQ(api::kSoundHandleGetTarget(kWord), kTarget);
}

// ---- Hostile records and the play id's wrap

TEST_F(SoundPlayTest, AForgedTargetReferenceIsNoTarget) {
  // References naming no readable memory: uncommitted, running past the top, near 0.
  for (uint32_t reference : {0x90000000u, 0xFFFFFFFCu, 0x00000010u}) {
    // Kind 1 is used because its play has to read the target. For 0xFFFFFFFC the object word at
    // +12 would wrap round to address 8, so the range must be checked and not just the start
    // address.
    PlantEvent(1, "door", kUnset);
    PlantU32(kEvent + 48, reference);
    EXPECT_EQ(api::kSoundHandleGetTarget(kEvent + 48), 0u) << std::hex << reference;
    EXPECT_EQ(api::IsSoundEventPlaying(kEvent), 0u) << std::hex << reference;
    EXPECT_EQ(Play(), -2) << std::hex << reference;
  }
  // A word that cannot be read itself.
  for (uint32_t word : {0x90000000u, 0xFFFFFFFEu, 0x00000004u})
    EXPECT_EQ(api::kSoundHandleGetTarget(word), 0u) << std::hex << word;
  EXPECT_TRUE(signals_.empty());
}

TEST_F(SoundPlayTest, KindsPastSixAreNotPlayed) {
  // The last two values are negative as signed numbers. A signed test against 6 would let them
  // through as small kinds, so the comparison has to be unsigned.
  for (uint32_t kind : {7u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    PlantEvent(kind, "door", kGroupNumber);
    EXPECT_EQ(Play(), -2) << kind;
  }
  EXPECT_TRUE(starts_.empty());
  EXPECT_TRUE(commands_.empty());
  EXPECT_EQ(ReadU32(kNextPlayIdWord), uint32_t(kFirstPlayId));
}

// Each id is tried in both roles. As an instance it refuses the play, even -2, which addresses
// every instance in posted commands. As the key of a registered play it names no group, so the
// event starts unlimited with the ids 100 to 104.
TEST_F(SoundPlayTest, ReservedAndHugeIdsNameNoInstanceAndNoGroup) {
  int32_t next = kFirstPlayId;
  for (int32_t id : {-1, -2, -3, 0x7FFFFFFF, INT32_MIN}) {
    EXPECT_EQ(Play(id), -2) << id;
    EXPECT_EQ(api::kPlayRegisteredSoundEvent(id, kEmitter, kSubKey, kCategoryOther, kEvent, 0, 0),
              next++)
        << id;
    api::kStopSoundInstance(id);
    api::kSignalSoundInstanceById(id, id);
  }
  EXPECT_EQ(starts_.size(), 5u);
  EXPECT_TRUE(instance_commands_.empty());
  EXPECT_EQ(pb::kSoundLimitGroupRegistryFind(Registry(), -3).address(), 0u);
}

// Adding 1 to the largest id would give a negative number, and negative answers such as -2 mean
// refusal, so the counter returns to 0. This makes 0 a valid play id that callers must not take
// for failure.
TEST_F(SoundPlayTest, ThePlayIdStartsAgainAtZeroPastTheLargest) {
  PlantU32(kNextPlayIdWord, 0x7FFFFFFF);
  EXPECT_EQ(Play(), 0x7FFFFFFF);
  EXPECT_EQ(ReadU32(kNextPlayIdWord), 0u);
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(ReadU32(kNextPlayIdWord), 1u);
  ASSERT_EQ(starts_.size(), 2u);
  EXPECT_EQ(starts_[1].serial, 0u);
}

}  // namespace
}  // namespace tavo::test
