// The child set as the hook owner of a voice's player, through its class table as the play path
// reaches it: slot 7 says whether a child is still to be served, slot 2 removes a node; and the
// callback record that a started event gives the node's link as its shared key, let go through
// the record's slot 0 when the link is cleared.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/sound_playback_routes_fixture.h"
#include "sound/api/sound_api.h"
#include "sound/playback/emitter/child_set_api.h"
#include "sound/playback/emitter/queued_entries_api.h"

namespace tavo::sound::test {
namespace {

namespace api = tavo::sound::api;
namespace pb = tavo::sound::playback;

// Code addresses the test gives the set's slots 2 and 7 (the slot binding serves them).
constexpr uint32_t kDetachCode = 0x82100E00;
constexpr uint32_t kHasWorkCode = 0x82100E04;
constexpr uint32_t kRecordCallback = 0x82100E08;
constexpr uint32_t kOut = 0x826A0000;   // the set's children, gathered
constexpr uint32_t kLink = 0x826A0100;  // a link of the test's own (40 bytes)

inline constexpr vdk::guest::Method<2, void(uint32_t owner, uint32_t node)> kHookOwnerRemove;
inline constexpr vdk::guest::Method<7, uint32_t(uint32_t owner)> kHookOwnerHasWork;

class SoundPlaybackHookOwnerSlotsTest : public RoutesTest {
 protected:
  void SetUp() override {
    RoutesTest::SetUp();
    PlantU32(pb::kSoundChildSetTable + 4 * 2, kDetachCode);
    PlantU32(pb::kSoundChildSetTable + 4 * 7, kHasWorkCode);
    BindRegisteredSlots();
    pb::SoundChildSetConstruct(kSet, 0);
  }
  void TearDown() override {
    pb::SoundChildSetDestruct(kSet);
    RoutesTest::TearDown();
  }
};

TEST_F(SoundPlaybackHookOwnerSlotsTest, TheSetAnswersWhetherAChildIsToBeServedAndRemovesANode) {
  EXPECT_EQ(kHookOwnerHasWork(kSet), 0u) << "an empty set";
  pb::ChildSetAttach(kSet, Child(1), 0, 0, 0, 0);
  EXPECT_EQ(kHookOwnerHasWork(kSet), 1u) << "a child not pinned";
  pb::ChildSetPin(kSet, Child(1));
  EXPECT_EQ(kHookOwnerHasWork(kSet), 0u) << "the first child pinned";
  pb::ChildSetAttach(kSet, Child(2), 0, 0, 0, 0);
  kHookOwnerRemove(kSet, Child(2));
  kHookOwnerRemove(kSet, Child(1));
  EXPECT_EQ(pb::ChildSetGetChildren(kSet, kOut, 4), 0);
  EXPECT_EQ(deleted_.size(), 2u) << "a removed node's child is deleted";
}

// The record a started event links to its voice and keys the node's link with (key size -1, not
// referenced again): clearing the link lets the record's one reference go, which runs the
// record's callback and returns it to the pool.
TEST_F(SoundPlaybackHookOwnerSlotsTest, ClearingANodesLinkReleasesItsCallbackRecord) {
  std::vector<uint32_t> told;
  RegisterDouble<void(uint32_t)>(kRecordCallback,
                                 [&](uint32_t user_data) { told.push_back(user_data); });
  const auto record = api::AcquireSoundCallbackRecord();
  ASSERT_NE(record.address(), 0u);
  api::SetSoundCallbackRecord(record, 0x55, 0, kRecordCallback);
  pb::SoundQueueEntryConstruct(pb::ChildLinkPtr(kLink));
  pb::SoundQueueEntryInit(pb::ChildLinkPtr(kLink), Child(3), record.address(), -1, 0);
  pb::SoundQueueEntryClear(pb::ChildLinkPtr(kLink));
  EXPECT_EQ(told, std::vector<uint32_t>{0x55});
  EXPECT_EQ(uint32_t{api::kSoundCallbackRecordPool->previous}, record.address())
      << "the record went back to the pool";
}

}  // namespace
}  // namespace tavo::sound::test
