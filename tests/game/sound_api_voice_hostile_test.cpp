// Hostile input to the voice queries and the API's small queries: event records at addresses
// that cannot hold one, reserved and extreme ids, sound-node and voice lists that loop.
#include <gtest/gtest.h>

#include "sound/api/callback_records_api.h"
#include "sound/playback/instances/sound_instances_api.h"
#include "sound_api_voice_fixture.h"
#include "support/log_capture.h"

namespace tavo::sound::api::test {
namespace {

class SoundApiVoiceHostileTest : public SoundVoiceTest {
 protected:
  void SetUp() override {
    SoundVoiceTest::SetUp();
    instance_ = MakeInstance(0, 5);
    part_ = MakePart(instance_, 0, 9);
    voice_ = AddVoice(part_, instance_, -1, 0);
    ClearMessages();
  }
  uint32_t instance_ = 0;
  uint32_t part_ = 0;
  VoicePtr voice_{0};
};

TEST_F(SoundApiVoiceHostileTest, EventRecordsAtAddressesThatHoldNoneAreNotPlaying) {
  for (const uint32_t event :
       {0u, 4u, 0x7FFFFFFFu, 0xFFFFFFF0u, 0xFFFFFFFCu, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
    EXPECT_EQ(IsSoundEventPlaying(event), 0u) << std::hex << event;
  }
}

TEST_F(SoundApiVoiceHostileTest, ReservedAndExtremeIdsNameNothing) {
  for (const int32_t id : {-1, -2, -3, 0x7FFFFFFF, int32_t(0x80000000)}) {
    const uint32_t word = static_cast<uint32_t>(id);
    EXPECT_EQ(kIsSoundInstancePlaying(word), 0u) << id;
    EXPECT_EQ(kIsSoundIdPlaying(9, word, 1), 3) << id;
    EXPECT_EQ(kSetSoundVoiceSubId(9, 0, id, 1), 0u) << id;
    EXPECT_EQ(kSetSoundVoiceSubId(id, 0, 5, 1), 0u) << id;
    if (id == -1 || id == -2 || id == -3) {
      EXPECT_EQ(kSetSoundLimitGroup(word, 4), uint32_t(-3)) << id;
      EXPECT_EQ(kRemoveSoundLimitGroup(word), 0u) << id;
    }
  }
  EXPECT_EQ(kIsSoundIdPlaying(9, 5, uint32_t(-2)), -1);
}

TEST_F(SoundApiVoiceHostileTest, AVoiceListThatLoopsEndsThePlayQuery) {
  voice_->next = voice_.address();  // the part's only voice links to itself
  EXPECT_EQ(kIsSoundIdPlaying(9, 5, 77), 2);
  EXPECT_EQ(kIsSoundInstancePlaying(5), kIsSoundInstancePlaying(5));
  voice_->next = 0;
}

TEST_F(SoundApiVoiceHostileTest, ASoundNodeListThatLoopsEndsTheQueries) {
  const uint32_t node = kWork + 0x400;
  for (uint32_t k = 0; k < 0x20; k += 4)
    PlantU32(node + k, 0);
  PlantU32(node + 4, node);  // its previous link: itself
  const uint32_t head = voice_.Field(&SoundInstanceVoice::callbacks).address();
  const uint32_t saved = ReadU32(head + 4);
  PlantU32(head + 4, node);
  EXPECT_EQ(QueryVoiceNodesById(voice_, 0x1234, kWork, 100), 0u);
  EXPECT_EQ(FindVoiceTarget(0x1234, kWork, 100), 0u);
  kStopSoundsById(0x1234);
  EXPECT_TRUE(MessagesTo().empty());
  PlantU32(head + 4, saved);
}

// A node whose previous link leads back to the voice's own head: the search stops at the head,
// which is no node, even for the words the head holds (0).
TEST_F(SoundApiVoiceHostileTest, ANodeListLeadingBackToItsHeadNeverYieldsTheHead) {
  const uint32_t node = kWork + 0x400;
  for (uint32_t k = 0; k < 0x20; k += 4)
    PlantU32(node + k, 0);
  const uint32_t head = voice_.Field(&SoundInstanceVoice::callbacks).address();
  PlantU32(node + 4, head);  // its previous link: the head
  PlantU32(node + 16, 0x55);
  PlantU32(node + 20, 0x66);
  const uint32_t saved = ReadU32(head + 4);
  PlantU32(head + 4, node);
  EXPECT_EQ(FindVoiceNodeById(voice_, 0x55).address(), node);
  EXPECT_EQ(FindVoiceNodeByTarget(voice_, 0x66).address(), node);
  EXPECT_EQ(FindVoiceNodeById(voice_, 0).address(), 0u);
  EXPECT_EQ(FindVoiceNodeByTarget(voice_, 0).address(), 0u);
  PlantU32(head + 4, saved);
}

// A voice recycled a second time stays on its free list once: the next obtain takes it, the one
// after makes a new voice, and the exit routine frees it once.
TEST_F(SoundApiVoiceHostileTest, AVoiceRecycledTwiceIsPooledOnce) {
  kUnlinkListNode(voice_);
  kRecycleSoundVoice(voice_);
  kRecycleSoundVoice(voice_);
  EXPECT_EQ(voice_->next, 0u);
  EXPECT_EQ(ReadU32(kFreeListNoObject), voice_.address());
  EXPECT_EQ(kObtainSoundVoice(-1).address(), voice_.address());
  const VoicePtr fresh = kObtainSoundVoice(-1);
  Track(fresh);
  EXPECT_NE(fresh.address(), voice_.address());
  EXPECT_EQ(ReadU32(kFreeListNoObject), 0u);
}

// A hook key that runs off the top of memory, or lies where no memory is, matches nothing; a
// key of readable bytes still compares by content.
TEST_F(SoundApiVoiceHostileTest, HookKeysOutsideMemoryMatchNothing) {
  const uint32_t hook = kWork + 0x600;
  for (uint32_t k = 0; k < 40; k += 4)
    PlantU32(hook + k, 0);
  const uint32_t key = kWork + 0x700;
  PlantString(key, "abcdefgh");
  PlantString(kWork + 0x740, "abcdefgh");
  PlantU32(hook + 20, 8);  // key size: an owned copy of 8 bytes
  PlantU32(hook + 16, kWork + 0x740);
  EXPECT_EQ(HookKeyEquals(hook, key, 8), 1u);
  for (const uint32_t forged : {0xFFFFFFFCu, 0xFFFFFFF9u, 0x00000010u}) {
    PlantU32(hook + 16, forged);
    EXPECT_EQ(HookKeyEquals(hook, key, 8), 0u) << std::hex << forged;
    PlantU32(hook + 16, kWork + 0x740);
    EXPECT_EQ(HookKeyEquals(hook, forged, 8), 0u) << std::hex << forged;
  }
  PlantU32(hook + 20, 0x7FFFFFFF);  // a length as long as memory
  EXPECT_EQ(HookKeyEquals(hook, key, 0x7FFFFFFF), 0u);
}

// An instance map whose node links to itself as its successor: the registry's walks and the
// voice walks end at their bound, and each of the two kinds of warning is given (their texts
// begin alike).
TEST_F(SoundApiVoiceHostileTest, AnInstanceMapThatLoopsEndsEveryWalkAndEachKindWarns) {
  tavo::test::LogCapture log;
  const auto tree = registry_.Field(&SoundInstanceRegistry::instances);
  const uint32_t node = fw::SoundTreeBegin(tree);
  const uint32_t saved = ReadU32(node + 8);
  PlantU32(node + 8, node);  // its right link: itself, so its successor is itself
  uint32_t updates = 0;
  RegisterDouble(pb::kSoundInstanceUpdateSlots, [&](uint32_t) { ++updates; });
  kUpdateSoundInstances(registry_.address());
  EXPECT_EQ(updates, 1u);  // the repeated id ends the walk
  // The broadcast's copy of the ids ends there too: one stop for the one instance.
  uint32_t posts = 0;
  RegisterDouble(pb::kSoundInstanceCommand, [&](uint32_t, int32_t, int32_t) -> uint32_t {
    ++posts;
    return 1;
  });
  kPostSoundInstanceCommand(registry_.address(), 1, -2);
  EXPECT_EQ(posts, 1u);
  EXPECT_EQ(FindVoiceTarget(0x1234, kWork, 100), 0u);
  EXPECT_TRUE(log.Contains("instance registry walk"));
  EXPECT_TRUE(log.Contains("instance map"));
  PlantU32(node + 8, saved);
}

}  // namespace
}  // namespace tavo::sound::api::test
