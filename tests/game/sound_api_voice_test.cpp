// The game-side voice: update groups, the per-frame update and its polls, the speed mappings,
// the range message, obtaining and recycling, and the list links.
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sound/playback/instances/instance_slots_api.h"
#include "sound/values/value_types_api.h"
#include "sound_api_voice_fixture.h"

namespace tavo::sound::api::test {
namespace {

using ::testing::ElementsAre;

inline constexpr uint32_t kUpdateTick = 0x82CAE088;
// Set once the voice free lists are built (after the five gather buffers).
inline constexpr uint32_t kFreeListsBuilt = 0x82B5C000 + 36 + 5 * 400;

class SoundApiVoiceTest : public SoundVoiceTest {
 protected:
  void SetUp() override {
    SoundVoiceTest::SetUp();
    instance_ = MakeInstance(0, 5);
    part_ = MakePart(instance_, 0, 9);
  }
  void SetTick(int32_t tick) { PlantU32(kUpdateTick, static_cast<uint32_t>(tick)); }
  // The voice released, recycled and obtained again for its object, the range query failing
  // from then on.
  VoicePtr TakenBackWithoutRange(VoicePtr voice, int32_t object) {
    kUnlinkListNode(voice);
    kSoundVoiceRelease(voice);
    kRecycleSoundVoice(voice);
    range_.reset();
    return kObtainSoundVoice(object);
  }
  uint32_t instance_ = 0;
  uint32_t part_ = 0;
};

TEST_F(SoundApiVoiceTest, SixVoicesFillTheFiveGroupsThenTheFirstAgain) {
  std::vector<int32_t> groups;
  for (int k = 0; k < 6; ++k)
    groups.push_back(AddVoice(part_, instance_, -1, k)->update_group);
  EXPECT_THAT(groups, ElementsAre(0, 1, 2, 3, 4, 0));
  EXPECT_EQ(Load(0), 2);
  EXPECT_EQ(Load(4), 1);
}

TEST_F(SoundApiVoiceTest, ANewVoiceTakesAnEmptyGroupElseTheLeastLoadedLowestFirst) {
  struct Case {
    std::array<int32_t, 5> loads;
    int32_t group;
  };
  for (const Case& c : {Case{{0, 2, 0, 1, 1}, 0}, Case{{3, 1, 2, 1, 4}, 1},
                        Case{{2, 2, 2, 2, 0}, 4}, Case{{5, 5, 5, 5, 5}, 0}}) {
    SetLoads(c.loads);
    const VoicePtr voice = AddVoice(part_, instance_, -1, 0);
    EXPECT_EQ(voice->update_group, c.group);
    EXPECT_EQ(Load(c.group), c.loads[c.group] + 1);
  }
}

TEST_F(SoundApiVoiceTest, ReleaseLeavesTheGroupAndDeletesTheSpeedParameters) {
  PlantU32(kWork, 0);  // an event record of kind 2 (speed mode) at kWork
  for (uint32_t k = 0; k < 52; k += 4)
    PlantU32(kWork + k, 0);
  PlantU32(kWork + 44, 2);
  const VoicePtr voice = AddVoice(part_, instance_, 7, 0, kWork);
  ASSERT_NE(voice->parameter_a, 0u);
  ASSERT_NE(voice->parameter_b, 0u);
  const int32_t group = voice->update_group;
  const uint32_t a = voice->parameter_a, b = voice->parameter_b;
  kSoundVoiceRelease(voice);
  EXPECT_EQ(Load(group), 0);
  EXPECT_EQ(voice->parameter_a, 0u);
  EXPECT_EQ(voice->parameter_b, 0u);
  EXPECT_TRUE(Asked("delete parameter " + Hex(a) + " 1"));
  EXPECT_TRUE(Asked("delete parameter " + Hex(b) + " 1"));
}

// A voice released twice, or one whose group word holds no group, must not move a load out of
// the five counts.
TEST_F(SoundApiVoiceTest, ReleaseOfAVoiceWithoutAValidGroupTouchesNoLoad) {
  const VoicePtr voice = AddVoice(part_, instance_, -1, 0);
  kSoundVoiceRelease(voice);
  kSoundVoiceRelease(voice);
  voice->update_group = 77;
  kSoundVoiceRelease(voice);
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(Load(k), 0) << k;
  EXPECT_EQ(ReadU32(kVoiceGroupLoads + 20), 0u);
}

TEST_F(SoundApiVoiceTest, InitWithoutRecordLeavesTheSpeedMappingsUnset) {
  const VoicePtr voice = AddVoice(part_, instance_, -1, 3);
  EXPECT_EQ(voice->speed_mode, 0);
  EXPECT_EQ(voice->parameter_a, 0u);
  EXPECT_EQ(float(voice->scale_a), kSoundUnsetValue);
  EXPECT_EQ(float(voice->offset_b), kSoundUnsetValue);
  EXPECT_EQ(voice->sub_id, 3);
  EXPECT_TRUE(Asked("copy default range"));
  // The instance's event definition is attached to input A with the unit weight.
  EXPECT_TRUE(Asked("attach " + Hex(voice->player + kPlayerInputA) + " " + Hex(kDefinitions) +
                    " 1.000000"));
}

TEST_F(SoundApiVoiceTest, InitOfAnAttachedVoiceLowersTheRangeAndUpdatesByForce) {
  range_ = Range{3 << 16, 9 << 16, 4};
  SetTick(3);
  const VoicePtr voice = AddVoice(part_, instance_, 11, 0);
  // The forced update's range poll saw the lowered copy as a change and stored the range again.
  EXPECT_EQ(voice->range_record.first, 3 << 16);
  EXPECT_EQ(voice->range_record.second, 9 << 16);
  EXPECT_EQ(Count("ask range"), 2u);
  const auto messages = MessagesTo(voice->player);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, 1100u);
  EXPECT_FLOAT_EQ(ReadFloat(messages[0].argument), 3.0f);
  EXPECT_FLOAT_EQ(ReadFloat(messages[0].argument + 4), 9.0f);
}

// The range answer is not looked at: when it fails, both stored values are still lowered by one
// (and the forced update's failing poll stores nothing over them).
TEST_F(SoundApiVoiceTest, InitLowersBothRangeValuesEvenWhenTheRangeQueryFails) {
  const VoicePtr voice = AddVoice(part_, instance_, 12, 0);
  ASSERT_EQ(voice->range_record.second, 64 << 16);
  const VoicePtr again = TakenBackWithoutRange(voice, 12);
  ASSERT_EQ(again.address(), voice.address());
  kSoundVoiceInit(again, instance_, 12, 1, 0);
  EXPECT_EQ(again->range_record.first, (8 << 16) - 1);
  EXPECT_EQ(again->range_record.second, (64 << 16) - 1);
}

// The lowering wraps: a stored range of the smallest word becomes the largest.
TEST_F(SoundApiVoiceTest, InitLowersTheSmallestRangeWordToTheLargest) {
  const VoicePtr voice = AddVoice(part_, instance_, 13, 0);
  const VoicePtr again = TakenBackWithoutRange(voice, 13);
  ASSERT_EQ(again.address(), voice.address());
  again->range_record.first = INT32_MIN;
  again->range_record.second = INT32_MIN + 1;
  kSoundVoiceInit(again, instance_, 13, 1, 0);
  EXPECT_EQ(again->range_record.first, INT32_MAX);
  EXPECT_EQ(again->range_record.second, INT32_MIN);
}

TEST_F(SoundApiVoiceTest, ARecycledVoiceWithTheSameInstanceIsNotAttachedAgain) {
  const VoicePtr voice = AddVoice(part_, instance_, 12, 0);
  kUnlinkListNode(voice);
  kSoundVoiceRelease(voice);
  kRecycleSoundVoice(voice);
  EXPECT_EQ(ReadU32(kFreeList), voice.address());
  events_.clear();
  const VoicePtr again = kObtainSoundVoice(12);
  EXPECT_EQ(again.address(), voice.address());
  EXPECT_EQ(ReadU32(kFreeList), 0u);
  kSoundVoiceInit(again, instance_, 12, 1, 0);
  EXPECT_EQ(Count("attach"), 0u);
  EXPECT_EQ(Count("detach"), 0u);
  EXPECT_EQ(Count("make player"), 0u);  // it kept its player
}

TEST_F(SoundApiVoiceTest, AnotherInstanceIsDetachedBeforeTheNewOneIsAttached) {
  const uint32_t other = MakeInstance(1, 6);
  const VoicePtr voice = AddVoice(part_, instance_, 12, 0);
  events_.clear();
  kSoundVoiceInit(voice, other, 12, 0, 0);
  const std::string input = Hex(voice->player + kPlayerInputA);
  ASSERT_GE(events_.size(), 2u);
  EXPECT_EQ(events_[0], "detach " + input + " " + Hex(kDefinitions));
  EXPECT_EQ(events_[1], "attach " + input + " " + Hex(kDefinitions + 16) + " 1.000000");
}

// Voices without a game object go to a free list of their own and are handed out again with the
// player made for them: releasing a default slot leaks nothing.
TEST_F(SoundApiVoiceTest, VoicesWithoutAGameObjectAreRecycledOntoTheirOwnList) {
  const VoicePtr voice = AddVoice(part_, instance_, -1, 0);
  kUnlinkListNode(voice);
  kRecycleSoundVoice(voice);
  EXPECT_EQ(ReadU32(kFreeList), 0u);
  EXPECT_EQ(ReadU32(kFreeListNoObject), voice.address());
  events_.clear();
  const size_t live = LiveBlocks();
  const VoicePtr keyed = kObtainSoundVoice(4);
  Track(keyed);
  EXPECT_NE(keyed.address(), voice.address()) << "not for a game object";
  EXPECT_EQ(kObtainSoundVoice(-1).address(), voice.address());
  EXPECT_EQ(ReadU32(kFreeListNoObject), 0u);
  EXPECT_EQ(Count("make player " + Hex(kFactoryNoObject)), 0u);
  EXPECT_EQ(LiveBlocks(), live + 1);  // only the voice for the game object is new
}

// The default slot's release through the slot code: its voice is pooled and the next default
// voice reuses the block.
TEST_F(SoundApiVoiceTest, ReleasingADefaultSlotPoolsItsVoiceForTheNextDefaultSlot) {
  const uint32_t default_part = MakePart(instance_, 1, -1);
  const VoicePtr voice = AddVoice(default_part, instance_, -1, -1);
  const size_t live = LiveBlocks();
  playback::kSoundInstanceSlotReleaseVoices(default_part);
  EXPECT_EQ(ReadU32(default_part + 12), 0u);
  EXPECT_EQ(ReadU32(kFreeListNoObject), voice.address());
  const uint32_t other_part = MakePart(instance_, 2, -1);
  EXPECT_EQ(AddVoice(other_part, instance_, -1, -1).address(), voice.address());
  EXPECT_EQ(LiveBlocks(), live);
}

// The free lists are built by the first obtain, which lists their exit routine once; at exit
// every pooled voice of both lists is destroyed (its player deleted) and its block freed.
TEST_F(SoundApiVoiceTest, AtExitThePooledVoicesOfBothListsAreDestroyedAndFreed) {
  EXPECT_EQ(ReadU32(kFreeListsBuilt), 0u);
  const VoicePtr keyed = AddVoice(part_, instance_, 12, 0);
  EXPECT_EQ(ReadU32(kFreeListsBuilt), 1u);
  const size_t listed = vdk::crt::ExitListSize();
  const VoicePtr loose = AddVoice(part_, instance_, -1, 0);
  EXPECT_EQ(vdk::crt::ExitListSize(), listed) << "listed once";
  for (const VoicePtr voice : {keyed, loose}) {
    kUnlinkListNode(voice);
    kSoundVoiceRelease(voice);
    kRecycleSoundVoice(voice);
  }
  const uint32_t keyed_player = keyed->player, loose_player = loose->player;
  const size_t live = LiveBlocks();
  events_.clear();
  kSoundVoiceFreeListsAtExit();
  voices_made_.erase(keyed.address());
  voices_made_.erase(loose.address());
  EXPECT_EQ(LiveBlocks(), live - 2);
  EXPECT_EQ(ReadU32(kFreeList), 0u);
  EXPECT_EQ(ReadU32(kFreeListNoObject), 0u);
  EXPECT_TRUE(Asked("delete " + Hex(keyed_player) + " 1"));
  EXPECT_TRUE(Asked("delete " + Hex(loose_player) + " 1"));
  EXPECT_EQ(ReadU32(kFreeListsBuilt), 0u);
  // A later obtain builds the lists again and lists their exit routine anew.
  Track(kObtainSoundVoice(3));
  EXPECT_EQ(ReadU32(kFreeListsBuilt), 1u);
  EXPECT_EQ(vdk::crt::ExitListSize(), listed + 1);
}

// The player of a voice without a game object has its "text" parameter (found through its route
// set's parameter directory, slot 0) listened to by the one text mirror; a voice with a game
// object, a player without a directory and a directory without the parameter add nothing.
TEST_F(SoundApiVoiceTest, APlayerWithoutGameObjectHasItsTextMirrored) {
  constexpr uint32_t kDirectory = kWork + 0x900;  // the directory interface, its table at +0x10
  constexpr uint32_t kTextParameter = kWork + 0x980;
  constexpr uint32_t kMirror = 0x82B5C000 + 36 + 5 * 400 + 4;
  constexpr uint32_t kMirrorTable = 0x82B5D800 + 0x10;
  PlantU32(kDirectory, kDirectory + 0x10);
  PlantU32(kDirectory + 0x10, kCode + 40);
  PlantU32(kTextParameter + 4, values::GetStringValueType());  // a text parameter
  bool has_text = true;
  std::vector<std::string> asked;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kCode + 40,
                                               [&](uint32_t directory, uint32_t name) -> uint32_t {
                                                 EXPECT_EQ(directory, kDirectory);
                                                 asked.push_back(ReadString(name));
                                                 return has_text ? kTextParameter : 0;
                                               });
  std::vector<std::pair<uint32_t, uint32_t>> added;
  RegisterDouble(fw::kAddParameterListener, [&](uint32_t parameter, uint32_t listener) {
    added.push_back({parameter, listener});
  });
  player_directory_ = kDirectory;  // in the route set of every player made from now on
  const VoicePtr loose = kObtainSoundVoice(-1);
  Track(loose);
  EXPECT_EQ(asked, (std::vector<std::string>{"text"}));
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0], std::make_pair(kTextParameter, kMirror));
  EXPECT_EQ(ReadU32(kMirror), kMirrorTable);
  // A second voice without game object: the same mirror.
  Track(kObtainSoundVoice(-1));
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[1].second, kMirror);
  // With a game object: no look-up.
  Track(kObtainSoundVoice(7));
  EXPECT_EQ(asked.size(), 2u);
  // No such parameter: nothing added; no directory: nothing asked.
  has_text = false;
  Track(kObtainSoundVoice(-1));
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(added.size(), 2u);
  player_directory_ = 0;
  Track(kObtainSoundVoice(-1));
  EXPECT_EQ(asked.size(), 3u);
}

TEST_F(SoundApiVoiceTest, NoMemoryOrNoPlayerMakerGivesNoVoice) {
  RefuseAllocation(1);
  EXPECT_EQ(kObtainSoundVoice(4).address(), 0u);
  // Start-up objects not loaded yet: a voice would have no player; none is handed out and the
  // block goes back.
  registry_->startup_entry = 0;
  const size_t live = LiveBlocks();
  EXPECT_EQ(kObtainSoundVoice(4).address(), 0u);
  EXPECT_EQ(LiveBlocks(), live);
  refuse_players_ = true;
  registry_->startup_entry = kFactory;
  EXPECT_EQ(kObtainSoundVoice(4).address(), 0u);
  EXPECT_EQ(LiveBlocks(), live);
}

TEST_F(SoundApiVoiceTest, AnUpdateOutsideTheVoicesGroupCallsNothing) {
  const VoicePtr voice = AddVoice(part_, instance_, 20, 0);
  SetTick((voice->update_group + 1) % 5);
  events_.clear();
  ClearMessages();
  EXPECT_EQ(kSoundVoiceUpdate(voice, 0), 1);
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(MessagesTo().empty());
}

TEST_F(SoundApiVoiceTest, AVoiceWithoutGameObjectIsAliveAndFlushedOnlyWhileItProceeds) {
  const VoicePtr voice = AddVoice(part_, instance_, -1, 0);
  SetTick(voice->update_group);
  events_.clear();
  EXPECT_EQ(kSoundVoiceUpdate(voice, 0), 1);
  EXPECT_EQ(Count("flush"), 0u);
  busy_.insert(voice->player + kPlayerHookOwner);
  EXPECT_EQ(kSoundVoiceUpdate(voice, 0), 1);
  EXPECT_EQ(Count("flush"), 1u);
  EXPECT_EQ(Count("ask"), 0u);  // no callback for a voice without game object
}

TEST_F(SoundApiVoiceTest, AMutedVoiceThatProceedsIsNotFlushed) {
  const VoicePtr voice = AddVoice(part_, instance_, -1, 0);
  SetTick(voice->update_group);
  busy_.insert(voice->player + kPlayerHookOwner);
  voice->muted = 1;
  events_.clear();
  EXPECT_EQ(kSoundVoiceUpdate(voice, 0), 1);
  EXPECT_EQ(Count("flush"), 0u);
  voice->muted = 0;
  EXPECT_EQ(kSoundVoiceUpdate(voice, 0), 1);
  EXPECT_EQ(Count("flush"), 1u);
}

TEST_F(SoundApiVoiceTest, AnAttachedVoiceWithNothingToDoReportsEndedWithoutPolling) {
  const VoicePtr voice = AddVoice(part_, instance_, 20, 0);
  SetTick(voice->update_group);
  events_.clear();
  EXPECT_EQ(kSoundVoiceUpdate(voice, 0), 0);
  EXPECT_EQ(Count("ask"), 0u);
  // A queued start keeps it polled and alive.
  queued_voices_.insert(voice.address());
  EXPECT_EQ(kSoundVoiceUpdate(voice, 0), 1);
  EXPECT_EQ(Count("ask position"), 1u);
  EXPECT_EQ(Count("flush"), 1u);
}

TEST_F(SoundApiVoiceTest, BothPollsFailingStopThePlayerAndLoseTheVoice) {
  const VoicePtr voice = AddVoice(part_, instance_, 20, 0);
  SetTick(voice->update_group);
  busy_.insert(voice->player + kPlayerHookOwner);
  position_.reset();
  range_.reset();
  ClearMessages();
  EXPECT_EQ(kSoundVoiceUpdate(voice, 0), 1);
  EXPECT_EQ(voice->lost, 1);
  EXPECT_THAT(CommandsTo(voice->player), ElementsAre(1u));
  events_.clear();
  EXPECT_EQ(kSoundVoiceUpdate(voice, 0), 0);  // lost: no more polls
  EXPECT_EQ(Count("ask"), 0u);
}

TEST_F(SoundApiVoiceTest, ARangePollThatSucceedsKeepsAVoiceWhosePositionFailed) {
  const VoicePtr voice = AddVoice(part_, instance_, 20, 0);
  SetTick(voice->update_group);
  busy_.insert(voice->player + kPlayerHookOwner);
  position_.reset();
  ClearMessages();
  EXPECT_EQ(kSoundVoiceUpdate(voice, 0), 1);
  EXPECT_EQ(voice->lost, 0);
  EXPECT_TRUE(CommandsTo(voice->player).empty());
}

TEST_F(SoundApiVoiceTest, ThePositionIsSetOnlyWhenItChanged) {
  const VoicePtr voice = AddVoice(part_, instance_, 20, 0);
  SetTick(voice->update_group);
  busy_.insert(voice->player + kPlayerHookOwner);
  events_.clear();
  position_ = std::array<float, 3>{0, 0, 0};  // as the new player's
  kSoundVoiceUpdate(voice, 0);
  EXPECT_EQ(Count("position"), 0u);
  position_ = std::array<float, 3>{1, 2, 3};
  kSoundVoiceUpdate(voice, 0);
  kSoundVoiceUpdate(voice, 0);
  EXPECT_EQ(Count("position"), 1u);
  position_ = std::array<float, 3>{1, std::nanf(""), 3};  // a NaN is always a change
  kSoundVoiceUpdate(voice, 0);
  kSoundVoiceUpdate(voice, 0);
  EXPECT_EQ(Count("position"), 3u);
}

TEST_F(SoundApiVoiceTest, TheRangeLevelAloneIsNoChange) {
  const VoicePtr voice = AddVoice(part_, instance_, 20, 0);
  SetTick(voice->update_group);
  busy_.insert(voice->player + kPlayerHookOwner);
  ClearMessages();
  range_->level = 9;
  kSoundVoiceUpdate(voice, 0);
  EXPECT_TRUE(MessagesTo(voice->player).empty());
  range_->second = 65 << 16;
  kSoundVoiceUpdate(voice, 0);
  ASSERT_EQ(MessagesTo(voice->player).size(), 1u);
  EXPECT_EQ(MessagesTo(voice->player)[0].message, 1100u);
}

// The speed mappings by speed mode: valueA = scaleA * |v| + offsetA (fused), and for mode 4 the
// second mapping scaleB * |v| + offsetB, with |v| = sqrt(vz*vz + (vx*vx + vy*vy)).
struct SpeedCase {
  int32_t mode;
  std::array<float, 3> velocity;
  float scale_a, offset_a, scale_b, offset_b;
  std::vector<int> set;  // which parameters receive a value, in order: 0 = A, 1 = B
};

TEST_F(SoundApiVoiceTest, SpeedModesMapTheSpeedOntoTheParameters) {
  const SpeedCase cases[] = {
      {2, {3, 4, 0}, 2.0f, 1.0f, 0, 0, {1}},
      {4, {0, 0, 2}, 0.5f, 0.25f, 3.0f, -1.0f, {0, 1}},
      {5, {1, 1, 1}, 1, 0, 0, 0, {}},
  };
  uint32_t index = 0;
  for (const SpeedCase& c : cases) {
    const uint32_t event = kWork + 0x100 * ++index;
    for (uint32_t k = 0; k < 52; k += 4)
      PlantU32(event + k, 0);
    PlantFloat(event + 4, c.scale_a);
    PlantFloat(event + 8, c.offset_a);
    PlantFloat(event + 12, c.scale_b);
    PlantFloat(event + 16, c.offset_b);
    PlantU32(event + 44, static_cast<uint32_t>(c.mode));
    const VoicePtr voice = AddVoice(part_, instance_, 30 + index, 0, event);
    SetTick(voice->update_group);
    busy_.insert(voice->player + kPlayerHookOwner);
    velocity_ = c.velocity;
    set_values_.clear();
    kSoundVoiceUpdate(voice, 0);
    const float vx = c.velocity[0], vy = c.velocity[1], vz = c.velocity[2];
    const float speed =
        std::sqrt(float(std::fma(double(vz), vz, float(std::fma(double(vx), vx, vy * vy)))));
    const float value_a = float(std::fma(double(c.scale_a), speed, c.offset_a));
    const float value_b = float(std::fma(double(c.scale_b), speed, c.offset_b));
    ASSERT_EQ(set_values_.size(), c.set.size()) << c.mode;
    for (size_t k = 0; k < c.set.size(); ++k) {
      const uint32_t parameter = c.set[k] == 0 ? voice->parameter_a : voice->parameter_b;
      EXPECT_EQ(set_values_[k].first, parameter);
      const float expected = c.mode == 4 && c.set[k] == 1 ? value_b : value_a;
      EXPECT_EQ(set_values_[k].second, expected) << c.mode;
    }
    // The same velocity again: nothing recomputed.
    set_values_.clear();
    PlantFloat(voice->player + kPlayerVelocity, vx);
    PlantFloat(voice->player + kPlayerVelocity + 4, vy);
    PlantFloat(voice->player + kPlayerVelocity + 8, vz);
    kSoundVoiceUpdate(voice, 0);
    EXPECT_TRUE(set_values_.empty());
  }
}

TEST_F(SoundApiVoiceTest, SpeedModeThreeTruncatesTheValueToALevel) {
  struct Case {
    float offset;
    int32_t level;
  };
  uint32_t index = 0;
  for (const Case& c : {Case{130.7f, 127}, Case{-0.5f, 0}, Case{42.9f, 42}}) {
    const uint32_t event = kWork + 0x100 * ++index;
    for (uint32_t k = 0; k < 52; k += 4)
      PlantU32(event + k, 0);
    PlantFloat(event + 4, 0.0f);  // scale 0: valueA = offset
    PlantFloat(event + 8, c.offset);
    PlantU32(event + 44, 3);
    const VoicePtr voice = AddVoice(part_, instance_, 40 + index, 0, event);
    SetTick(voice->update_group);
    busy_.insert(voice->player + kPlayerHookOwner);
    velocity_ = std::array<float, 3>{1, 0, 0};
    set_values_.clear();
    kSoundVoiceUpdate(voice, 0);
    ASSERT_EQ(set_values_.size(), 1u);
    EXPECT_EQ(set_values_[0].first, voice->parameter_b);
    EXPECT_EQ(set_values_[0].second, SoundLevelToValue(c.level)) << c.offset;
  }
}

TEST_F(SoundApiVoiceTest, ListLinksKeepTheirBackPointers) {
  const uint32_t head = kWork + 0x400;
  for (uint32_t k = 0; k < 104; k += 4)
    PlantU32(head + k, 0);
  const VoicePtr a = AddVoice(part_, instance_, -1, 0);
  const VoicePtr b = AddVoice(part_, instance_, -1, 1);
  kUnlinkListNode(a);
  kUnlinkListNode(b);
  EXPECT_EQ(ReadU32(part_ + 12), 0u);  // the only nodes gone: the head's next is 0
  kLinkListNodeAfter(a, VoicePtr(head));
  kLinkListNodeAfter(b, VoicePtr(head));
  EXPECT_EQ(ReadU32(head), b.address());
  EXPECT_EQ(b->link_slot, head);
  EXPECT_EQ(b->next, a.address());
  EXPECT_EQ(a->link_slot, b.address());  // the old follower points back at the new node
  kUnlinkListNode(a);
  EXPECT_EQ(b->next, 0u);
  EXPECT_EQ(a->next, 0u);
  EXPECT_EQ(a->link_slot, 0u);
}

TEST_F(SoundApiVoiceTest, DestroyDeletesThePlayerOnceAndLeavesListHeadsAlone) {
  const VoicePtr voice = AddVoice(part_, instance_, 25, 0);
  kUnlinkListNode(voice);
  const uint32_t player = voice->player;
  events_.clear();
  kSoundVoiceDestroy(voice);
  kSoundVoiceDestroy(voice);
  EXPECT_EQ(Count("delete " + Hex(player)), 1u);
  const uint32_t head = kWork + 0x400;
  kSoundVoiceClear(VoicePtr(head));
  events_.clear();
  kSoundVoiceDestroy(VoicePtr(head));
  EXPECT_TRUE(events_.empty());
}

}  // namespace
}  // namespace tavo::sound::api::test
