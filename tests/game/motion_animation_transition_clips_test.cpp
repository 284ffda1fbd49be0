// Transition clips on the planted bank: creation with their slot and scheduled state changes up
// to the 32-slot limit, release, the blended root translation, the decoded frame sample and the
// evaluation of the two animations' keys.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "motion/animation/clips/clips_records.h"
#include "motion/animation/evaluation/channel_keys_api.h"
#include "motion/animation/clips/transition_clips_api.h"
#include "motion_animation_bank_fixture.h"
#include "motion/animation/state/state_records.h"

namespace {

namespace animation = tavo::motion::animation;
using vdk::GuestPtr;
using Clip = GuestPtr<animation::AnimationClip>;

// Creates transition clips between two animations of the planted bank and reads back the guest
// memory they leave. A transition is spread over three places: the 96-byte clip, an optional block
// of 38-byte pair records at clip +88, and a 16-byte slot record that the clip names by its index
// at +92. Root translation, sample decoding and evaluation all start from the clip, so a clip has
// to be created first; several tests then alter the slot directly to change the outcome. The
// fixture's allocations_ and frees_ record block sizes and release order.
constexpr uint32_t kSlots = 0x82BCEF20;
// One bit per slot, set while it is taken: 1 after the first creation, 0xFFFFFFFF after 32.
constexpr uint32_t kSlotMask = 0x82885FC0;
// Creation copies this byte into the slot's +10, so it must be planted before Create; afterwards
// the slot's own copy counts.
constexpr uint32_t kNoRootMotion = 0x82B3CA19;

class TransitionClipsTest : public tavo::test::AnimationBankFixture {
 protected:
  void SetUp() override {
    AnimationBankFixture::SetUp();
    PlantU32(kSlotMask, 0);
    PlantU8(kNoRootMotion, 0);
  }
  uint32_t Create(uint32_t from, uint32_t to, uint32_t length, float easing,
                  uint32_t a = kClip0, uint32_t b = kClip1) {
    return animation::kCreateTransitionClip(Clip(a), Clip(b), from, to, length, easing);
  }
  // Checks record n of a pair block. Progress is the frame as a whole percentage of the
  // transition's length, rounded down: frame 29 of 30 gives 2900 / 30 = 96.
  void ExpectPair(uint32_t block, uint32_t n, uint16_t channel, uint16_t frame, uint8_t progress) {
    const uint32_t p = block + 38 * n;
    EXPECT_EQ(ReadU16(p), channel) << n;
    EXPECT_EQ(ReadU16(p + 2), frame) << n;
    EXPECT_EQ(ReadU8(p + 4), 1) << n;
    EXPECT_EQ(ReadU16(p + 8), 9) << n;
    EXPECT_EQ(ReadU8(p + 28), progress) << n;
  }
};

TEST_F(TransitionClipsTest, ThreeChangingChannelsOfThirtyFramesFillTheSixtyFourRecords) {
  const uint32_t clip = Create(0, 0, 30, 0.5f);
  ASSERT_EQ(clip, kHeap);
  // Three channels of 30 frames would need 90 records, but the block stops at 64: channel 0 takes
  // 0 to 29, channel 1 takes 30 to 59 and channel 2 gets the last four.
  EXPECT_EQ(allocations_, (std::vector<uint32_t>{96, 64 * 38}));
  EXPECT_EQ(ReadU16(clip + 80), 30);
  EXPECT_EQ(ReadU8(clip + 82), 30);
  EXPECT_EQ(ReadU8(clip + 83), 3);
  EXPECT_EQ(ReadU32(clip + 84), 0u);
  EXPECT_EQ(ReadU16(clip + 92), 0) << "slot 0";
  EXPECT_EQ(ReadU8(clip + 94), 0);
  EXPECT_EQ(ReadU8(clip + 95), 1);
  for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(ReadU8(clip + i), 0xA0 + i) << "header " << i;
  const uint32_t pairs = ReadU32(clip + 88);
  ExpectPair(pairs, 0, 0, 0, 0);
  ExpectPair(pairs, 1, 0, 1, 3);     // 100 / 30
  ExpectPair(pairs, 29, 0, 29, 96);  // 2900 / 30
  ExpectPair(pairs, 30, 1, 0, 0);
  ExpectPair(pairs, 60, 2, 0, 0);
  ExpectPair(pairs, 63, 2, 3, 10);  // the third channel cut after its frame 3
  EXPECT_EQ(ReadU32(kSlotMask), 1u);
  EXPECT_EQ(ReadU16(kSlots + 0), 0);
  EXPECT_EQ(ReadU16(kSlots + 2), 1);
  EXPECT_EQ(ReadU16(kSlots + 4), 0);
  EXPECT_EQ(ReadU16(kSlots + 6), 0);
  EXPECT_EQ(ReadU16(kSlots + 8), 64);
  EXPECT_EQ(ReadU16(kSlots + 10), 0);
  EXPECT_EQ(ReadFloat(kSlots + 12), 0.5f);
}

TEST_F(TransitionClipsTest, UnchangedModalAndKeylessChannelsScheduleNothing) {
  // Planted before Create because creation is what carries it into the slot.
  PlantU8(kNoRootMotion, 1);
  // Start record 20 gives each of the three channels a different reason to be skipped, so the pair
  // count stays 0 and the clip is made without a block.
  const uint32_t clip = Create(20, 0, 4, 0.0f);  // record 20: S1 (same value), none, mode 1
  ASSERT_NE(clip, 0u);
  EXPECT_EQ(ReadU32(clip + 88), 0u);
  EXPECT_EQ(allocations_, std::vector<uint32_t>{96}) << "no pair block";
  EXPECT_EQ(ReadU16(kSlots + 8), 0);
  EXPECT_EQ(ReadU16(kSlots + 10), 1) << "the no-root-motion byte";
  const uint32_t empty = Create(0, 0, 0, 0.0f);
  EXPECT_EQ(ReadU32(empty + 88), 0u) << "length 0";
}

TEST_F(TransitionClipsTest, ALandingKeyWithAModeSchedulesNothing) {
  // Creation from frame 0 to frame 0 over 30 frames fills 64 records with the usual keys, so the
  // empty result here comes from the landing key's mode.
  PlantStateKey(1, 1, 9, 4);  // S1, every landing key of animation 1, now of mode 1
  const uint32_t clip = Create(0, 0, 30, 0.0f);
  ASSERT_NE(clip, 0u);
  EXPECT_EQ(ReadU32(clip + 88), 0u);
  EXPECT_EQ(ReadU16(kSlots + 8), 0);
}

TEST_F(TransitionClipsTest, ThirtyTwoTransitionsTakeEverySlotAndTheThirtyThirdIsRefused) {
  // Length 1 keeps the pair blocks small, and no clip is freed in between, so slot indices are
  // handed out in rising order.
  for (uint32_t i = 0; i < 32; ++i) {
    const uint32_t clip = Create(0, 0, 1, 0.0f);
    ASSERT_NE(clip, 0u) << i;
    EXPECT_EQ(ReadU16(clip + 92), i);
  }
  EXPECT_EQ(ReadU32(kSlotMask), 0xFFFFFFFFu);
  frees_.clear();
  const uint32_t before = next_block_;
  EXPECT_EQ(Create(0, 0, 1, 0.0f), 0u);
  // Both blocks are released although no clip is returned, so the full slot table is noticed after
  // the allocations. The clip was allocated first, at the old next_block_, with its pairs 96 bytes
  // further on.
  EXPECT_EQ(frees_, (std::vector<uint32_t>{before + 96, before})) << "pairs, then the clip";
}

TEST_F(TransitionClipsTest, RefusalsGiveNoClip) {
  const uint32_t transition = Create(0, 0, 2, 0.0f);
  EXPECT_EQ(Create(0, 0, 2, 0.0f, transition), 0u) << "from a transition";
  EXPECT_EQ(Create(30, 0, 2, 0.0f), 0u) << "a start frame outside animation 0's records";
  PlantU16(kChannels + 16 * 3 + 4, 8);  // animation 1 fails the check
  EXPECT_EQ(Create(0, 0, 2, 0.0f), 0u);
  // Restores the channel so that the last refusal can come from the allocator alone.
  PlantU16(kChannels + 16 * 3 + 4, 0);
  refuse_allocations_ = true;
  EXPECT_EQ(Create(0, 0, 2, 0.0f), 0u) << "no memory";
}

TEST_F(TransitionClipsTest, FreeingReleasesTheSlotThePairsAndTheClip) {
  const uint32_t clip = Create(0, 0, 2, 0.0f);
  const uint32_t pairs = ReadU32(clip + 88);
  animation::kFreeTransitionClip(Clip(clip));
  EXPECT_EQ(ReadU32(kSlotMask), 0u);
  EXPECT_EQ(frees_, (std::vector<uint32_t>{pairs, clip}));
  // Both names lead to one routine, so the release checked here holds for kFreeClip too.
  EXPECT_EQ(animation::kFreeClip.kAddress, animation::kFreeTransitionClip.kAddress);
}

TEST_F(TransitionClipsTest, FreeingAClipWhoseSlotIndexIsNoSlotLeavesTheOtherSlotsTaken) {
  const uint32_t live = Create(0, 0, 2, 0.0f);
  ASSERT_EQ(ReadU16(live + 92), 0);
  const uint32_t forged = Create(0, 0, 2, 0.0f);
  // The second clip held slot 1. Reducing 64 to 0 would clear the live clip's bit; instead no bit
  // changes, and slot 1 stays taken because its index has been overwritten.
  PlantU16(forged + 92, 64);  // 64 modulo 32 is the live transition's slot 0
  frees_.clear();
  animation::kFreeTransitionClip(Clip(forged));
  EXPECT_EQ(ReadU32(kSlotMask), 3u) << "slots 0 and 1 still taken";
  EXPECT_EQ(frees_.size(), 2u) << "the pairs and the clip are still freed";
}

TEST_F(TransitionClipsTest, RootTranslationBlendsFromAsStartFrameToBsFirstFrame) {
  const uint32_t clip = Create(0, 5, 10, 0.0f);  // B's landing frame plays no part
  struct Case {
    uint32_t frame;
    float easing;
    float x, z;
  };
  // The ends are (4, 0, 0) and (0, 0, 8). Frame 5 of 10 without easing gives the midpoint (2, 0,
  // 4); easing 0.5 lowers the weight of the second end to 0.375, giving x = 4 * 0.625 = 2.5 and z
  // = 8 * 0.375 = 3.
  const Case cases[] = {{0, 0.0f, 4.0f, 0.0f}, {5, 0.0f, 2.0f, 4.0f}, {5, 0.5f, 2.5f, 3.0f}};
  for (const Case& c : cases) {
    // Easing is read from the slot at each call, so one clip serves all the cases.
    PlantFloat(kSlots + 12, c.easing);
    EXPECT_EQ(animation::kGetTransitionRootTranslation(Clip(clip), c.frame), 0x82BCD6B0u);
    EXPECT_FLOAT_EQ(ReadFloat(0x82BCD6B0), c.x) << c.frame << " " << c.easing;
    EXPECT_FLOAT_EQ(ReadFloat(0x82BCD6B4), 0.0f);
    EXPECT_FLOAT_EQ(ReadFloat(0x82BCD6B8), c.z) << c.frame << " " << c.easing;
  }
  // Valid frames run from 0 to length - 1; frame 10 of a 10-frame transition yields a null
  // address.
  EXPECT_EQ(animation::kGetTransitionRootTranslation(Clip(clip), 10), 0u);
  PlantU16(kSlots + 10, 1);
  animation::kGetTransitionRootTranslation(Clip(clip), 5);
  // With root motion off, the result vector is overwritten with zeros, so the blend from the loop
  // above does not linger.
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(ReadFloat(0x82BCD6B0 + 4 * k), 0.0f);
  EXPECT_EQ(animation::kGetTransitionRootMotion.kAddress, 0x8213C2D8u);
}

TEST_F(TransitionClipsTest, TheSampleIsAsStartFrameForEveryFrameOfTheTransition) {
  const uint32_t clip = Create(0, 0, 10, 0.0f);
  allocations_.clear();
  const auto sample = GuestPtr<animation::FrameSample>(kSample);
  animation::kDecodeTransitionFrameSample(0, sample, Clip(clip), 3);
  EXPECT_EQ(ReadU32(kSample + 28), clip);
  EXPECT_EQ(ReadU16(kSample + 32), 3);
  EXPECT_EQ(allocations_, std::vector<uint32_t>{36});
  const uint32_t matrix = ReadU32(kSample + 4);
  EXPECT_EQ(ReadFloat(matrix), -1.0f) << "record 0's half turn";
  EXPECT_EQ(ReadU32(kSample + 8), Vector(6));
  EXPECT_EQ(ReadU32(kSample + 12), 2u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(ReadU16(kEntries + 6 * i), 15) << i;
  // A sample that already holds this clip and frame is not decoded again, so the planted 1
  // survives the next call.
  PlantU8(kSample + 34, 1);
  animation::kDecodeTransitionFrameSample(0, sample, Clip(clip), 3);
  EXPECT_EQ(ReadU8(kSample + 34), 1) << "decoded already";
  PlantU16(kSlots + 10, 1);
  // Asks for frame 4 because the sample still holds frame 3, and a repeated frame would skip the
  // decoding that releases the matrix.
  animation::kDecodeTransitionFrameSample(0, sample, Clip(clip), 4);
  EXPECT_EQ(ReadU32(kSample + 4), 0u) << "no root motion: the matrix is released";
  EXPECT_EQ(frees_, std::vector<uint32_t>{matrix});
  EXPECT_EQ(ReadU32(kSample + 8), 0u);
}

TEST_F(TransitionClipsTest, TheSampleComesFromAsStartFrameNotBsLandingFrame) {
  const uint32_t clip = Create(0, 3, 10, 0.0f);
  animation::kDecodeTransitionFrameSample(0, GuestPtr<animation::FrameSample>(kSample), Clip(clip),
                                          0);
  EXPECT_NE(ReadU32(kSample + 4), 0u) << "A's record 0 has a root rotation";
  // The same vector as with landing frame 0 in the test before, so the landing frame has no
  // influence.
  EXPECT_EQ(ReadU32(kSample + 8), Vector(6));
}

TEST_F(TransitionClipsTest, EvaluationTakesAsKeyAtTheStartFrameAndBsAtTheLandingFrame) {
  const uint32_t clip = Create(12, 0, 10, 0.0f);
  animation::kEvaluateClipChannels(kObjectNode, GuestPtr<animation::FrameSample>(kSample),
                                   Clip(clip), 0, 0, kNodes, 5.0f);
  // Channel 0: K1 (translation (12, 8, 10), scale 2) to K7 ((0, 0, 8), scale 1), t = 0.5, plus
  // the rest offset (1, 0, 0).
  EXPECT_FLOAT_EQ(Pose(0, 32), 7.0f);
  EXPECT_FLOAT_EQ(Pose(0, 36), 4.0f);
  EXPECT_FLOAT_EQ(Pose(0, 40), 9.0f);
  // Scale is the plain midpoint (2 + 1) / 2; the rest offset is added to the translation alone.
  EXPECT_FLOAT_EQ(Pose(0, 44), 1.5f);
}

TEST_F(TransitionClipsTest, EvaluationBlendsBothAnimationsKeysWithEveryPartInterpolated) {
  const uint32_t clip = Create(0, 0, 10, 0.0f);
  const auto sample = GuestPtr<animation::FrameSample>(kSample);
  animation::kEvaluateClipChannels(kObjectNode, sample, Clip(clip), 0, 0, kNodes, 5.0f);
  // t = 5 / 10. Channel 0: K0 to K7, rest offset (1, 0, 0).
  EXPECT_NEAR(Pose(0, 0), std::sin(3.14159265f / 8.0f), 2e-4f) << "half of a quarter turn about X";
  // Halfway through a quarter turn is 45 degrees, and a quaternion stores half the angle, hence pi
  // / 8 for both the X and the W part.
  EXPECT_NEAR(Pose(0, 12), std::cos(3.14159265f / 8.0f), 2e-4f);
  EXPECT_FLOAT_EQ(Pose(0, 32), 2.0f);
  EXPECT_FLOAT_EQ(Pose(0, 36), 2.0f);
  EXPECT_FLOAT_EQ(Pose(0, 40), 7.0f);
  // Channel 1: the step key K3 interpolates too in a transition.
  EXPECT_FLOAT_EQ(Pose(1, 32), 1.0f);
  EXPECT_FLOAT_EQ(Pose(1, 40), 7.0f);
  // Channel 2: K5 to K9 (a half turn about Z).
  EXPECT_NEAR(Pose(2, 8), std::sqrt(0.5f), 2e-4f);
  EXPECT_FLOAT_EQ(Pose(2, 32), 3.0f);
  EXPECT_FLOAT_EQ(Pose(2, 36), 2.0f);
  EXPECT_FLOAT_EQ(Pose(2, 40), 3.0f);
  for (uint32_t n = 0; n < 3; ++n) {
    EXPECT_EQ(ReadFloat(Node(n) + 72), 1.0f);
    EXPECT_EQ(ReadU8(Node(n) + 136), 1);
  }
  // A marker in the pose's translation X: it survives if evaluation skips the node and becomes 2
  // again if the pose is rewritten.
  PlantFloat(Node(0) + 16 + 32, 99.0f);
  animation::kEvaluateTransitionChannels(kObjectNode, sample, Clip(clip), 0, 0, kNodes, 5.0f);
  EXPECT_EQ(Pose(0, 32), 99.0f) << "sampled once per decoded frame";
  // The fifth argument, 1 here, overrides the once-per-frame skip for the same clip and frame.
  animation::kEvaluateTransitionChannels(kObjectNode, sample, Clip(clip), 0, 1, kNodes, 5.0f);
  EXPECT_EQ(Pose(0, 32), 2.0f) << "forced";
}

TEST_F(TransitionClipsTest, ApplicationUsesAnimationAsChannels) {
  const uint32_t clip = Create(0, 0, 10, 0.0f);
  const auto sample = GuestPtr<animation::FrameSample>(kSample);
  // Evaluation has to come first: it writes the node poses, and application carries their
  // translations into the local transforms at +52 to +60.
  animation::kEvaluateClipChannels(kObjectNode, sample, Clip(clip), 0, 0, kNodes, 5.0f);
  animation::kApplyClipChannelNodes(kObjectNode, Clip(clip), 5.0f);
  EXPECT_FLOAT_EQ(ReadFloat(Local(1) + 52), 1.0f);
  EXPECT_FLOAT_EQ(ReadFloat(Local(1) + 60), 7.0f);
  EXPECT_FLOAT_EQ(ReadFloat(Local(2) + 52), 3.0f);
}

}  // namespace
