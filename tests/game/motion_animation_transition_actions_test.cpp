// Transition actions: when a transition is refused, the clip and action it builds, and the memory
// phase of a persistent object's.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion/animation/animation_api.h"
#include "motion_animation_channel_nodes_fixture.h"

namespace tavo::test {
namespace {

namespace anim = motion::animation;

// Runs kCreateTransitionAction on planted guest memory, with routines it calls replaced by doubles
// at their addresses. SetUp plants a state in which the call succeeds; a test then changes a
// condition, through guest memory or a fixture field that a double returns, and calls again. The
// doubles for the pose comparison, the allocations, the release and the memory phases append to
// log_, so a test can check how far a call got as well as what it returned. A refusal returns 0.
constexpr uint32_t kFrom = 0x82A03000;    // the clip being left
constexpr uint32_t kTo = 0x82A03100;      // the target action's clip
constexpr uint32_t kTarget = 0x82A03200;  // the target action: +84 its clip
constexpr uint32_t kCurrent = 0x82A03300; // the object's current action: +116 copied
constexpr uint32_t kNewClip = 0x82A03400;
constexpr uint32_t kNewAction = 0x82A03500;
constexpr uint32_t kHeader = 0x820092D8;  // the default action header of the image

class TransitionActionTest : public AnimatedObjectTest {
 protected:
  void SetUp() override {
    AnimatedObjectTest::SetUp();
    // Frames 0 to 39 exist, so 39 is where a start frame past the end is clamped.
    PlantU16(kFrom + 80, 40);
    PlantU8(kFrom + 83, 3);
    PlantU8(kTo + 83, 3);
    PlantU32(kTarget + 84, kTo);
    PlantU32(kState + 4, kCurrent);
    PlantU32(kCurrent + 116, 0x1234);
    // Differs from the requested length of 10, which shows that the action's byte +129 is taken
    // from the new clip and not from the argument.
    PlantU8(kNewClip + 82, 25);
    for (uint32_t i = 0; i < 4; ++i) PlantU32(kHeader + 4 * i, 0xA0 + i);
    // Hands back the target's pair table and writes its count through the cell pointer. The pairs
    // are asked for at frame 0, although the transition lands on frame 7.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        0x8213CA48, [this](uint32_t clip, uint32_t frame, uint32_t cell) -> uint32_t {
          EXPECT_EQ(clip, kTo);
          EXPECT_EQ(frame, 0u);
          PlantU32(cell, target_pair_count_);
          return target_pairs_;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x8213CE38, [this](uint32_t a, uint32_t b, uint32_t fa, uint32_t fb) -> uint32_t {
          log_.push_back("equal? " + std::to_string(fa) + " " + std::to_string(fb));
          EXPECT_EQ(a, kFrom);
          EXPECT_EQ(b, kTo);
          return equal_;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x8213CAF0, [this](uint32_t a, uint32_t b, uint32_t fa, uint32_t fb, uint32_t length,
                           float ease) -> uint32_t {
          log_.push_back("clip " + std::to_string(fa) + " " + std::to_string(fb) + " " +
                         std::to_string(length) + " " + std::to_string(ease));
          EXPECT_EQ(a, kFrom);
          EXPECT_EQ(b, kTo);
          return clip_;
        });
    RegisterDouble<uint32_t()>(0x8213A210, [this] {
      log_.push_back("action");
      return action_;
    });
    // Logs 1 if the released clip is the one the clip double handed out, 0 for another address.
    RegisterDouble<void(uint32_t)>(0x8213CDC0, [this](uint32_t clip) {
      log_.push_back("free clip " + std::to_string(clip == kNewClip));
    });
    RegisterDouble<uint8_t(uint32_t)>(0x8211F378, [this](uint32_t) { return persistent_; });
    RegisterDouble<uint32_t()>(0x821020C8, [] { return 0u; });
    RegisterDouble<void()>(0x82102110, [this] { log_.push_back("phase0"); });
    RegisterDouble<void()>(0x82102148, [this] { log_.push_back("phase1"); });
  }
  uint32_t Create(uint32_t from_frame = 12) {
    return anim::kCreateTransitionAction(kFrom, from_frame, kTarget, 7, kObjectNode, 10, 0.5f);
  }

  uint32_t target_pairs_ = 0;
  uint32_t target_pair_count_ = 0;
  uint32_t equal_ = 0;
  uint32_t clip_ = kNewClip;
  uint32_t action_ = kNewAction;
  uint8_t persistent_ = 0;
  std::vector<std::string> log_;
};

TEST_F(TransitionActionTest, TheActionWrapsTheNewClipAndIsFollowedByTheTarget) {
  EXPECT_EQ(Create(), kNewAction);
  EXPECT_EQ(log_, (std::vector<std::string>{"equal? 12 7", "clip 12 7 10 0.500000", "action"}));
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ReadU32(kNewAction + 4 * i), 0xA0 + i);
  EXPECT_EQ(ReadU32(kNewAction + 84), kNewClip);
  EXPECT_EQ(ReadU32(kNewAction + 112), kTarget);
  EXPECT_EQ(ReadU32(kNewAction + 116), 0x1234u);
  EXPECT_EQ(ReadU8(kNewAction + 129), 25);
  // The clip double returns an address without filling the clip, so this byte has to be set by the
  // routine under test.
  EXPECT_EQ(ReadU8(kNewClip + 95), 1);
}

TEST_F(TransitionActionTest, ClipsThatDoNotFitAreRefused) {
  struct Case {
    uint8_t from_entries, to_entries;
  };
  // 3 against 4 fails because the counts differ; 1 against 1 and 0 against 0 agree but are too
  // small to be accepted.
  for (const Case c : {Case{3, 4}, Case{1, 1}, Case{0, 0}}) {
    PlantU8(kFrom + 83, c.from_entries);
    PlantU8(kTo + 83, c.to_entries);
    EXPECT_EQ(Create(), 0u) << int{c.to_entries};
  }
  // The entry counts are checked before the pose comparison and both allocations, so a refusal
  // here has nothing to release.
  EXPECT_TRUE(log_.empty());
}

TEST_F(TransitionActionTest, ATargetWithoutAClipOrNoActionAtAllIsRefused) {
  EXPECT_EQ(anim::kCreateTransitionAction(kFrom, 12, 0, 7, kObjectNode, 10, 0.5f), 0u);
  EXPECT_EQ(anim::kCreateTransitionAction(0, 12, kTarget, 7, kObjectNode, 10, 0.5f), 0u);
  PlantU32(kTarget + 84, 0);
  EXPECT_EQ(Create(), 0u);
  EXPECT_TRUE(log_.empty());
}

TEST_F(TransitionActionTest, HierarchiesThatDifferAreRefused) {
  constexpr uint32_t kCurrentPairs = 0x82A03600, kTargetPairs = 0x82A03700;
  PlantU32(kCurrentPairs, 0x00020001);
  PlantU32(kTargetPairs, 0x00020001);
  // Exactly one table, a count that differs, bytes that differ: refused; equal tables: accepted.
  PlantU32(kState + 124, kCurrentPairs);
  // The object now has a one-pair table while the target still reports none.
  PlantU16(kState + 128, 1);
  EXPECT_EQ(Create(), 0u);
  target_pairs_ = kTargetPairs;
  target_pair_count_ = 2;
  EXPECT_EQ(Create(), 0u);
  target_pair_count_ = 1;
  // The counts agree from here on, so the refusal comes from the contents: 0x00030001 against
  // 0x00020001.
  PlantU32(kTargetPairs, 0x00030001);
  EXPECT_EQ(Create(), 0u);
  EXPECT_TRUE(log_.empty());
  // The tables still lie at different addresses, so acceptance shows that their contents are
  // compared, not their pointers.
  PlantU32(kTargetPairs, 0x00020001);
  EXPECT_EQ(Create(), kNewAction);
}

TEST_F(TransitionActionTest, EqualPosesNeedNoTransition) {
  equal_ = 1;
  EXPECT_EQ(Create(), 0u);
  EXPECT_EQ(log_, (std::vector<std::string>{"equal? 12 7"}));
}

TEST_F(TransitionActionTest, AFromFrameBeyondTheEndIsTheLastFrame) {
  Create(40);
  // A successful call logs three entries (comparison, clip, action), which puts this call's
  // comparison at index 3.
  Create(1000);
  EXPECT_EQ(log_[0], "equal? 39 7");
  EXPECT_EQ(log_[3], "equal? 39 7");
}

TEST_F(TransitionActionTest, AFailedActionFreesTheClipAndAFailedClipAllocatesNoAction) {
  action_ = 0;
  EXPECT_EQ(Create(), 0u);
  // The clip is made before the action, so it must be given back when the action allocation
  // returns 0.
  EXPECT_EQ(log_.back(), "free clip 1");
  log_.clear();
  clip_ = 0;
  EXPECT_EQ(Create(), 0u);
  // The clip request is the last entry: no action was asked for and there was no clip to free.
  EXPECT_EQ(log_.back(), "clip 12 7 10 0.500000");
}

TEST_F(TransitionActionTest, APersistentObjectsTransitionIsMadeInMemoryPhase0) {
  persistent_ = 1;
  EXPECT_EQ(Create(), kNewAction);
  // Each allocation gets its own switch to phase 0 and back to phase 1, while the comparison runs
  // before the first switch.
  EXPECT_EQ(log_, (std::vector<std::string>{"equal? 12 7", "phase0", "clip 12 7 10 0.500000",
                                            "phase1", "phase0", "action", "phase1"}));
}

}  // namespace
}  // namespace tavo::test
