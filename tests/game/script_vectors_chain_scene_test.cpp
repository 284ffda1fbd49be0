// A chain's life frame by frame in a scene of planted obstacles: grown to its target, wrapped
// around a face it meets, held there, smoothed once the face is gone, drawn back and ended; the
// ring entries it writes (across the ring's end), and a linked chain replaying them to the same
// points and ending with it.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script_vectors_chain_update_fixture.h"

namespace tavo::test::script {
namespace {

constexpr uint32_t kFollowerOwner = 0x82950040;

class ChainSceneTest : public ChainUpdateTest {
 protected:
  void SetUp() override {
    ChainUpdateTest::SetUp();
    PlantNode(kTargetNode, {10, 10, 0});
    leader_ = PlantChain(0, {{0, 0, 0}, {10, 10, 0}}, 0);
    vec::kSetChainState(leader_, 0, 0);  // the head starts at point 0
    follower_ = PlantChain(1, {{0, 0, 0}, {10, 10, 0}}, 1);
    PlantU8(follower_, 0);  // the leader's group
    PlantU32(follower_ + 4, kFollowerOwner);
    PlantU32(follower_ + 20, 1);
    PlantU32(follower_ + 12, 0x82963000);  // its own nodes at the leader's places
    PlantU32(follower_ + 16, 0x82964000);
    PlantNode(0x82963000, {0, 0, 0});
    PlantNode(0x82964000, {10, 10, 0});
    PlantU16(kRingIndex, 998);
    PlantU16(kReadIndex, 998);
  }

  // One frame: the clock moves 4 ms (a step of 4 units), the leader updates, then the follower.
  uint32_t Frame() {
    clock_ += 4;
    PlantU32(kClock, clock_);
    const uint32_t status = Update();
    if (before_follower_) before_follower_();
    PlantU32(kResult + 12, 0);
    follower_status_ =
        vec::kFnUpdateChain(kFollowerOwner, kNodes, kResult) == kNodes ? ReadU32(kResult) : 99;
    return status;
  }

  void ExpectSameShape(const char* when) {
    const uint32_t count = ReadU8(leader_ + 28);
    ASSERT_EQ(ReadU8(follower_ + 28), count) << when;
    for (uint32_t i = 0; i < count; ++i) {
      ExpectNear(ReadP(Point(follower_, i)), ReadP(Point(leader_, i)), when);
    }
  }

  uint32_t leader_ = 0, follower_ = 0, clock_ = 1000, follower_status_ = 0;
  std::function<void()> before_follower_;
};

TEST_F(ChainSceneTest, ChainLifeAndItsLinkedCopy) {
  // Growing: 4 units a frame along the diagonal; the third step passes the target.
  const float s = 0.70710677f;
  EXPECT_EQ(Frame(), 2u);
  ExpectNear(ReadP(Point(leader_, 2)), {4 * s, 4 * s, 0}, "head 1");
  EXPECT_EQ(Frame(), 2u);
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(ReadU32(leader_ + 24), 1u);
  ExpectNear(ReadP(Point(leader_, 1)), {12 * s, 12 * s, 0}, "the head becomes the end");
  EXPECT_EQ(ReadU16(kRingIndex), 998u);  // nothing logged while growing
  EXPECT_EQ(follower_status_, 1u);

  // A face met from one side stands across the chain: a bend at the hit, pushed out by the gap.
  boxes_ = {{{4, 2, -1}, {6, 5, 1}, 0x777, true}};
  before_follower_ = [this] {
    const uint32_t fallback = 0;  // the fallback vector as planted
    EXPECT_EQ(ReadEvent(998), (Event{0, 100, 4, 1, W(3.5f), W(4), W(0)}));
    EXPECT_EQ(ReadEvent(999), (Event{0, 101, 4, 1, W(-0.5f), W(0), W(0)}));
    EXPECT_EQ(ReadEvent(0), (Event{0, 102, 4, 1, fallback, fallback, fallback}));
    EXPECT_EQ(ReadU32(Entry(1) + 8), kEndMark);
    EXPECT_EQ(ReadU16(kRingIndex), 1u);
  };
  EXPECT_EQ(Frame(), 1u);
  before_follower_ = nullptr;
  EXPECT_EQ(ReadU8(leader_ + 28), 3u);
  ExpectNear(ReadP(Point(leader_, 1)), {3.5f, 4, 0}, "bend");
  ExpectNear(ReadP(Point(leader_, 1) + 24), {-0.5f, 0, 0}, "bend offset");
  ExpectSameShape("wrapped");
  ExpectNear(ReadP(Point(follower_, 1) + 24), {-0.5f, 0, 0}, "replayed offset");
  for (uint32_t k : {998u, 999u, 0u})
    EXPECT_EQ(ReadU8(Entry(k)), 0xFFu);
  EXPECT_EQ(ReadU16(kReadIndex), 1u);

  // While the face stands the bend holds (a second bend would lie too close to it).
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(Frame(), 1u);
    ExpectNear(ReadP(Point(leader_, 1)), {3.5f, 4, 0}, "held");
    ExpectSameShape("held");
  }
  EXPECT_EQ(ReadU16(kRingIndex), 1u);

  // The face gone, each frame pulls the bend a quarter of the way towards its neighbours' line.
  boxes_.clear();
  EXPECT_EQ(Frame(), 1u);
  ExpectNear(ReadP(Point(leader_, 1)), {4.25f, 4.5f, 0}, "smoothed");
  ExpectSameShape("smoothed");
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(Frame(), 1u);
    ExpectSameShape("smoothing");
  }

  // Drawn back to the source, then ended: the end is logged and the linked chain ends with it.
  vec::kSetChainState(leader_, 2, 0);
  uint32_t status = 1;
  uint32_t frames = 0;
  while (status == 1 && frames < 20) {
    status = Frame();
    ++frames;
  }
  EXPECT_EQ(status, 3u);
  EXPECT_GE(frames, 4u);
  EXPECT_EQ(ReadU32(leader_ + 4), 0u);
  EXPECT_EQ(ReadU32(follower_ + 24), 4u);
  EXPECT_EQ(ReadU32(follower_ + 4), 0u);
  EXPECT_EQ(follower_status_, 0u);
  const uint32_t ticks = ReadU32(leader_ + 5272);
  EXPECT_EQ(ReadEvent(1).kind, 106u);
  EXPECT_EQ(ReadEvent(1).tick, ticks);
  EXPECT_EQ(ReadEvent(1).group, 0xFFu);  // applied by the follower
  EXPECT_EQ(ReadU32(Entry(2) + 8), kEndMark);
  EXPECT_EQ(Update(), 0u);  // the slot is free
}

}  // namespace
}  // namespace tavo::test::script
