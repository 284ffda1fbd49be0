// Voice queries and message routing: playing queries by target and by play id, the gathers and
// their capacity, stop, pause and resume by play id, the flush broadcast, the hook dispatch and
// key match, messages to the nodes of a voice by sound id, and the API's small queries and
// limit-group calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sound/api/play_api.h"
#include "sound/playback/limit_groups/limit_group_registry_api.h"
#include "sound/playback/emitter/queued_entries_records.h"
#include "sound_api_voice_fixture.h"

namespace tavo::sound::api::test {
namespace {

using ::testing::ElementsAre;

// Within the voice queries' block: the gather buffers after the loads and the names.
inline constexpr uint32_t kGatherBuffers = 0x82B5C000 + 36;
inline constexpr uint32_t kGatherBufferBytes = 400;
inline constexpr uint32_t kNodes = 0x82760000;  // 0x20 bytes each
inline constexpr uint32_t kHooks = 0x82768000;  // 40-byte hook links, 0x40 apart
inline constexpr uint32_t kEventRecord = 0x82770000;
inline constexpr uint32_t kTargetReference = 0x82770100;

class SoundApiVoiceQueriesTest : public SoundVoiceTest {
 protected:
  void SetUp() override {
    SoundVoiceTest::SetUp();
    instance_ = MakeInstance(0, 5);
    part_ = MakePart(instance_, 0, 9);
    voice_ = AddVoice(part_, instance_, -1, 0);
    ClearMessages();
  }
  // An event record whose target reference resolves (through the double) to the target.
  uint32_t EventFor(uint32_t target) {
    for (uint32_t k = 0; k < 52; k += 4)
      PlantU32(kEventRecord + k, 0);
    PlantU32(kEventRecord + 48, kTargetReference);
    RegisterDouble(kSoundHandleGetTarget, [target](uint32_t word) -> uint32_t {
      return word == kEventRecord + 48 ? target : 0;
    });
    return kEventRecord;
  }
  // A hook link of the voice's player's hook owner: target, key, key length, filter.
  uint32_t AddHook(VoicePtr voice, uint32_t index, uint32_t target, uint32_t key, int32_t length,
                   uint32_t filter = 0, bool filter_enabled = false) {
    const uint32_t hook = kHooks + index * 0x40;
    for (uint32_t k = 0; k < 40; k += 4)
      PlantU32(hook + k, 0);
    PlantU32(hook, target);
    PlantU8(hook + 13, filter_enabled ? 1 : 0);
    PlantU32(hook + 16, key);
    PlantU32(hook + 20, static_cast<uint32_t>(length));
    PlantU32(hook + 32, filter);
    const uint32_t first = voice->player + kHookOwnerFirstHook;
    PlantU32(hook + 24, ReadU32(first));
    PlantU32(first, hook);
    return hook;
  }

  uint32_t instance_ = 0;
  uint32_t part_ = 0;
  VoicePtr voice_{0};
};

TEST_F(SoundApiVoiceQueriesTest, AnEventPlaysWhenAnyObjectBoundToItsTargetAnswersTrue) {
  const uint32_t target = MakeObject(0, 0x100000002ull);
  const uint32_t node = AddNode(voice_, kNodes, 77, target);
  const uint32_t first = MakeObject(1), second = MakeObject(2);
  Bind(voice_, node, {first, second});
  const uint32_t event = EventFor(target);
  EXPECT_EQ(IsSoundEventPlaying(event), 0);
  SetPlaying(second, true);
  EXPECT_EQ(IsSoundEventPlaying(event), 1);
  // Both were asked with message 4, in order.
  const auto asked = MessagesTo();
  ASSERT_GE(asked.size(), 2u);
  EXPECT_EQ(asked[asked.size() - 2].object, first);
  EXPECT_EQ(asked.back().object, second);
  EXPECT_EQ(asked.back().message, 4u);
}

TEST_F(SoundApiVoiceQueriesTest, NoRecordOrATargetNoVoiceHasIsNotPlaying) {
  EXPECT_EQ(IsSoundEventPlaying(0), 0);
  EXPECT_EQ(IsSoundEventPlaying(0xFFFFFFFFu), 0);
  EXPECT_EQ(IsSoundEventPlaying(0x10), 0);  // a script's word that is no readable record
  const uint32_t target = MakeObject(0, 1);
  EXPECT_EQ(IsSoundEventPlaying(EventFor(target)), 0);
  EXPECT_EQ(Count("queue has event"), 0u);  // no node for the target: no fallback asked
}

TEST_F(SoundApiVoiceQueriesTest, WithoutAnAnswerTheQueuedStartsDecide) {
  const uint32_t target = MakeObject(0, 1);
  AddNode(voice_, kNodes, 77, target);
  queue_answer_ = 1;
  EXPECT_EQ(VoiceTargetPlaying(voice_, target), 1);
  EXPECT_TRUE(Asked("queue has event " + Hex(target) + " " + Hex(voice_.address())));
  // By play id the fallback answers even when no node has the id.
  EXPECT_EQ(VoiceIdPlaying(voice_, 1234), 1);
  EXPECT_TRUE(Asked("queue has serial 1234 " + Hex(voice_.address())));
  queue_answer_ = 0;
  EXPECT_EQ(VoiceIdPlaying(voice_, 1234), 0);
}

// A hook owner may report more bound objects than the buffer holds: only the buffer's 100 are
// asked or messaged, and nothing past the buffer is written or read.
TEST_F(SoundApiVoiceQueriesTest, GathersOverTheCapacityServeOnlyTheBuffersObjects) {
  const uint32_t node = AddNode(voice_, kNodes, 55, MakeObject(0, 1));
  std::vector<uint32_t> many;
  for (uint32_t k = 0; k < 101; ++k)
    many.push_back(MakeObject(10 + k));
  Bind(voice_, node, many);
  // The word after the last buffer stays as planted.
  const uint32_t after = kGatherBuffers + 5 * kGatherBufferBytes;
  PlantU32(after, 0xA5A5A5A5);
  ClearMessages();
  kStopSoundsById(55);
  const auto sent = MessagesTo();
  ASSERT_EQ(sent.size(), 100u);
  for (uint32_t k = 0; k < 100; ++k) {
    EXPECT_EQ(sent[k].object, many[k]);
    EXPECT_EQ(sent[k].message, 1u);
  }
  ClearMessages();
  SetPlaying(many[100], true);  // only the 101st would answer: it is never asked
  EXPECT_EQ(VoiceIdPlaying(voice_, 55), 0);
  EXPECT_EQ(MessagesTo().size(), 100u);
  EXPECT_EQ(ReadU32(after), 0xA5A5A5A5u);
  // The query reports the whole count to its caller.
  EXPECT_EQ(FindVoiceTarget(55, kWork, 100), 101u);
}

TEST_F(SoundApiVoiceQueriesTest, StopPauseResumeByIdServeOnlyTheFirstVoiceWithTheId) {
  const VoicePtr second = AddVoice(part_, instance_, -1, 1);  // linked first: walked first
  const uint32_t a = MakeObject(1), b = MakeObject(2);
  Bind(second, AddNode(second, kNodes, 9, MakeObject(0, 1)), {a});
  Bind(voice_, AddNode(voice_, kNodes + 0x20, 9, MakeObject(3, 1)), {b});
  kStopSoundsById(9);
  kPauseSoundsById(9);
  kResumeSoundsById(9);
  EXPECT_THAT(CommandsTo(a), ElementsAre(1u, 2u, 3u));
  EXPECT_TRUE(CommandsTo(b).empty());
  kStopSoundsById(10);  // no node has it
  EXPECT_THAT(CommandsTo(a), ElementsAre(1u, 2u, 3u));
}

TEST_F(SoundApiVoiceQueriesTest, TheFlushReachesEveryVoicesPlayer) {
  const uint32_t other = MakeInstance(1, 2);
  const VoicePtr v2 = AddVoice(MakePart(other, 1, -1), other, -1, 0);
  const VoicePtr v3 = AddVoice(part_, instance_, -1, 4);
  // The players are the player double's objects for this check.
  for (VoicePtr v : {voice_, v2, v3})
    MakePlayerDouble(v->player);
  BroadcastVoiceMessage1101();
  for (VoicePtr v : {voice_, v2, v3})
    EXPECT_THAT(CommandsTo(v->player), ElementsAre(1101u));
}

TEST_F(SoundApiVoiceQueriesTest, HookKeysMatchByLengthThenPointerOrBytes) {
  PlantString(kWork, "abcd");
  PlantString(kWork + 0x10, "abcx");
  PlantString(kWork + 0x20, "abcd");
  const uint32_t by_pointer = AddHook(voice_, 0, MakeObject(1), kWork, 0);
  const uint32_t by_bytes = AddHook(voice_, 1, MakeObject(2), kWork, 4);
  EXPECT_EQ(HookKeyEquals(by_pointer, kWork, 0), 1u);
  EXPECT_EQ(HookKeyEquals(by_pointer, kWork + 0x20, 0), 0u);  // same text, another pointer
  EXPECT_EQ(HookKeyEquals(by_pointer, kWork, 4), 0u);         // other length
  EXPECT_EQ(HookKeyEquals(by_bytes, kWork + 0x20, 4), 1u);
  EXPECT_EQ(HookKeyEquals(by_bytes, kWork + 0x10, 4), 0u);
  EXPECT_EQ(HookKeyEquals(by_bytes, kWork + 0x10, 3), 0u);
}

TEST_F(SoundApiVoiceQueriesTest, DispatchDeliversToEveryMatchingHookInListOrder) {
  const uint32_t key = kNodes;
  const uint32_t h1 = AddHook(voice_, 0, MakeObject(1), key, -1);
  AddHook(voice_, 1, MakeObject(2), key + 4, -1);
  const uint32_t h3 = AddHook(voice_, 2, MakeObject(3), key, -1);
  kDispatchHookMessage(kSoundPlayerHookOwner(voice_->player), 2, 7, key, -1);
  EXPECT_THAT(delivered_, ElementsAre(Delivered{h3, 2, 7}, Delivered{h1, 2, 7}));
}

TEST_F(SoundApiVoiceQueriesTest, AHookListThatLoopsEndsTheDispatch) {
  const uint32_t h1 = AddHook(voice_, 0, MakeObject(1), kNodes, -1);
  PlantU32(h1 + 24, h1);  // next: itself
  kDispatchHookMessage(kSoundPlayerHookOwner(voice_->player), 1, 0, kNodes, -1);
  EXPECT_EQ(delivered_.size(), 1u << 16);
}

TEST_F(SoundApiVoiceQueriesTest, MessagesGoToTheNodesWhoseTargetHasTheId) {
  const uint32_t owner = kSoundPlayerHookOwner(voice_->player);
  const uint32_t n1 = AddNode(voice_, kNodes, 1, MakeObject(0, 0x500000006ull));
  AddNode(voice_, kNodes + 0x20, 2, MakeObject(1, 0x500000007ull));
  const uint32_t n3 = AddNode(voice_, kNodes + 0x40, 3, MakeObject(2, 0x500000006ull));
  AddNode(voice_, kNodes + 0x60, 4, 0);  // a node without target is passed over
  const uint32_t h1 = AddHook(voice_, 0, MakeObject(4), n1, -1);
  const uint32_t h3 = AddHook(voice_, 1, MakeObject(5), n3, -1);
  PlantU64(kWork, 0x500000006ull);
  EXPECT_EQ(kSendMessageToMatchingVoices(voice_, 2, kWork), 1);
  EXPECT_THAT(delivered_, ElementsAre(Delivered{h3, 2, 0}, Delivered{h1, 2, 0}));
  EXPECT_TRUE(Asked("queue state 2 500000006 " + Hex(voice_.address())));
  EXPECT_EQ(owner, voice_->player + kPlayerHookOwner);
  // No node with the id: only a queued start that takes the message counts.
  delivered_.clear();
  PlantU64(kWork, 0x900000009ull);
  EXPECT_EQ(kSendMessageToMatchingVoices(voice_, 2, kWork), 0);
  queue_answer_ = 1;
  EXPECT_EQ(kSendMessageToMatchingVoices(voice_, 2, kWork), 1);
  EXPECT_TRUE(delivered_.empty());
}

// ---- The API's queries.

TEST_F(SoundApiVoiceQueriesTest, PlayIdStatusByInstanceAndPart) {
  const VoicePtr speed_voice = AddVoice(part_, instance_, -1, 1);
  speed_voice->speed_mode = 2;
  const uint32_t target = MakeObject(0, 1);
  const uint32_t plain_node = AddNode(voice_, kNodes, 40, target);
  const uint32_t speed_node = AddNode(speed_voice, kNodes + 0x20, 41, target);
  const uint32_t answer = MakeObject(1), other = MakeObject(2);
  SetPlaying(answer, true);
  SetPlaying(other, true);
  Bind(voice_, plain_node, {answer});
  Bind(speed_voice, speed_node, {other});
  struct Case {
    int32_t part, instance, id, status;
  };
  const uint32_t empty_part = MakePart(instance_, 1, 3);
  (void)empty_part;
  for (const Case& c : {Case{9, 5, -2, -1}, Case{9, 6, 40, 3}, Case{8, 5, 40, 3}, Case{3, 5, 40, 2},
                        Case{9, 5, 40, 0}, Case{9, 5, 41, 2}, Case{9, 5, 42, 2}}) {
    EXPECT_EQ(kIsSoundIdPlaying(c.part, c.instance, c.id), c.status)
        << c.part << " " << c.instance << " " << c.id;
  }
}

TEST_F(SoundApiVoiceQueriesTest, AnInstanceIdNobodyHasIsNotPlaying) {
  EXPECT_EQ(kIsSoundInstancePlaying(99), 0u);
  EXPECT_EQ(kIsSoundInstancePlaying(static_cast<uint32_t>(-2)), 0u);
}

TEST_F(SoundApiVoiceQueriesTest, AVoiceIsReKeyedOnlyWhenInstancePartAndSubIdExist) {
  struct Case {
    int32_t part, sub, instance;
    uint32_t result;
  };
  for (const Case& c : {Case{9, 1, 5, 0}, Case{8, 0, 5, 0}, Case{9, 0, 6, 0}, Case{9, 0, 5, 1}})
    EXPECT_EQ(kSetSoundVoiceSubId(c.part, c.sub, c.instance, 12), c.result);
  EXPECT_EQ(voice_->sub_id, 12);
}

TEST_F(SoundApiVoiceQueriesTest, LimitGroupsAreMadeChangedAndRemoved) {
  const auto minus = [](int32_t v) { return static_cast<uint32_t>(v); };
  for (int32_t reserved : {-1, -2, -3})
    EXPECT_EQ(kSetSoundLimitGroup(minus(reserved), 4), minus(-3));
  const uint32_t registry = playback::kGetSoundLimitGroupRegistry();
  EXPECT_EQ(playback::kSoundLimitGroupRegistryFind(registry, -1).address(), 0u);
  EXPECT_EQ(kSetSoundLimitGroup(7, 4), 7u);
  EXPECT_EQ(kSetSoundLimitGroup(7, 2), 7u);
  const auto group = playback::kSoundLimitGroupRegistryFind(registry, 7);
  ASSERT_NE(group.address(), 0u);
  EXPECT_EQ(group->limit, 2);
  EXPECT_EQ(LimitGroupHasRoom(group.address()), 1u);
  EXPECT_EQ(kRemoveSoundLimitGroup(8), 0u);
  EXPECT_EQ(kRemoveSoundLimitGroup(7), 1u);
  EXPECT_EQ(kRemoveSoundLimitGroup(7), 0u);
  // No memory for a new group: -3, as for a reserved id.
  RefuseAllocation(1);
  EXPECT_EQ(kSetSoundLimitGroup(9, 1), minus(-3));
}

TEST_F(SoundApiVoiceQueriesTest, AFullGroupHasNoRoom) {
  const uint32_t group = kWork + 0x200;
  for (uint32_t k = 0; k < 24; k += 4)
    PlantU32(group + k, 0);
  PlantU32(group + 8, 3);   // its count of plays
  PlantU32(group + 20, 3);  // its maximum
  EXPECT_EQ(LimitGroupHasRoom(group), 0u);
  PlantU32(group + 8, 4);
  EXPECT_EQ(LimitGroupHasRoom(group), 1u);
}

TEST_F(SoundApiVoiceQueriesTest, ObjectsAreLookedUpUnderTheIdOneAndTheNumber) {
  const uint32_t object = Object(0, 0x0000000100000005ull);
  fw::kSoundIdRegistryAttach(Registry(), object);
  const uint32_t other = Object(1, 0x0000000200000006ull);
  fw::kSoundIdRegistryAttach(Registry(), other);
  EXPECT_EQ(LookupSoundObjectById(5), object);
  EXPECT_EQ(LookupSoundObjectById(6), 0u);
  fw::kSoundIdRegistryDetach(Registry(), object);
  fw::kSoundIdRegistryDetach(Registry(), other);
}

TEST_F(SoundApiVoiceQueriesTest, APartsKeyOrMinusOneForNoPart) {
  EXPECT_EQ(GetSoundPartKey(part_), 9);
  EXPECT_EQ(GetSoundPartKey(0), -1);
}

}  // namespace
}  // namespace tavo::sound::api::test
