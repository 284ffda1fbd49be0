// Channel key evaluation against hand-computed poses of the planted bank (frame base 5), and the
// application of channel node poses to their scene nodes' local transforms.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "motion/animation/clips/clips_records.h"
#include "motion/animation/evaluation/channel_keys_api.h"
#include "motion_animation_bank_fixture.h"
#include "motion/animation/evaluation/evaluation_records.h"
#include "motion/animation/state/state_records.h"

namespace {

namespace animation = tavo::motion::animation;
using vdk::GuestPtr;

// Pose offsets inside a channel node's first pose (node +16).
constexpr uint32_t kPoseRotation = 0;
constexpr uint32_t kPoseSecondRotation = 16;
constexpr uint32_t kPoseTranslation = 32;
constexpr uint32_t kPoseScale = 44;

class ChannelKeysTest : public tavo::test::AnimationBankFixture {
 protected:
  void Evaluate(float position, uint32_t clip = kClip0) {
    animation::kEvaluateClipChannels(kObjectNode, GuestPtr<animation::FrameSample>(kSample),
                                     GuestPtr<animation::AnimationClip>(clip), 0, 0, kNodes,
                                     position);
  }
  void ExpectVector(uint32_t node, uint32_t at, float x, float y, float z) {
    EXPECT_FLOAT_EQ(Pose(node, at), x) << node << "+" << at;
    EXPECT_FLOAT_EQ(Pose(node, at + 4), y) << node << "+" << at;
    EXPECT_FLOAT_EQ(Pose(node, at + 8), z) << node << "+" << at;
  }
  // A rotation about Z by the angle: (0, 0, sin a/2, cos a/2), within the packed precision.
  void ExpectTurnAboutZ(uint32_t node, float degrees) {
    const float half = degrees * 3.14159265f / 360.0f;
    EXPECT_NEAR(Pose(node, kPoseRotation), 0.0f, 1e-6f);
    EXPECT_NEAR(Pose(node, kPoseRotation + 4), 0.0f, 1e-6f);
    EXPECT_NEAR(Pose(node, kPoseRotation + 8), std::sin(half), 2e-4f) << node;
    EXPECT_NEAR(Pose(node, kPoseRotation + 12), std::cos(half), 2e-4f) << node;
  }
  void ExpectIdentity(uint32_t node, uint32_t at) {
    EXPECT_EQ(Pose(node, at), 0.0f);
    EXPECT_EQ(Pose(node, at + 4), 0.0f);
    EXPECT_EQ(Pose(node, at + 8), 0.0f);
    EXPECT_EQ(Pose(node, at + 12), 1.0f);
  }
  void ExpectEvaluated(uint32_t node) {
    EXPECT_EQ(ReadFloat(Node(node) + 72), 1.0f) << node;
    EXPECT_EQ(ReadU8(Node(node) + 136), 1) << node;
  }
  void ExpectUntouched(uint32_t node) {
    EXPECT_EQ(ReadFloat(Node(node) + 72), 0.0f) << node;
    EXPECT_EQ(ReadU8(Node(node) + 136), 0) << node;
    EXPECT_EQ(ReadU32(Node(node) + 16 + kPoseTranslation), 0u) << node;
  }
};

// Position 12.5, frame 12, key index 7 (12 less the frame base 5).
TEST_F(ChannelKeysTest, BetweenKeysTheFractionRunsFromTheKeysFrameAndEases) {
  Evaluate(12.5f);
  EXPECT_EQ(ReadU8(kSample + 34), 1);
  // Channel 0: K0 @5 to K1 @15, t = 7.5 / 10 = 0.75.
  ExpectTurnAboutZ(0, 0.75f * 90.0f);
  ExpectIdentity(0, kPoseSecondRotation);
  ExpectVector(0, kPoseScale, 1.75f, 1.75f, 1.75f);
  ExpectVector(0, kPoseTranslation, 9.5f + 1.0f, 7.0f, 9.0f);  // plus the rest offset V5
  ExpectEvaluated(0);
  // Channel 1: the step key K3 holds rotation and translation, its scale still moves: t = 0.5.
  ExpectIdentity(1, kPoseRotation);
  ExpectVector(1, kPoseScale, 1.5f, 1.5f, 1.5f);
  ExpectVector(1, kPoseTranslation, 2.0f, 4.0f, 6.0f);
  // Channel 2: K5 @5 eases towards K6 @25 by K6's coefficient 2 x 0.25: t = 0.375 x 0.6875.
  const float t = 0.2578125f;
  ExpectTurnAboutZ(2, t * 90.0f);
  ExpectVector(2, kPoseTranslation, 2.0f + 10.0f * t, 4.0f + 4.0f * t, 6.0f + 4.0f * t);
  ExpectEvaluated(2);
}

TEST_F(ChannelKeysTest, TheLoopingLastKeyInterpolatesTowardsTheFirstAcrossTheEnd) {
  Evaluate(30.0f);  // key index 25: K2 @25 loops to K0 @5, span 5 + 30 - 25 = 10, t = 0.5
  ExpectTurnAboutZ(0, 45.0f);
  ExpectVector(0, kPoseTranslation, 7.0f + 1.0f, 6.0f, 8.0f);
  ExpectVector(0, kPoseScale, 1.0f, 1.0f, 1.0f);
  // The hold keys K4 and K6: t = 0, the key's own values (easing only applies to a moving t).
  ExpectTurnAboutZ(1, 90.0f);
  ExpectVector(1, kPoseScale, 2.0f, 2.0f, 2.0f);
  ExpectVector(1, kPoseTranslation, 12.0f, 8.0f, 10.0f);
  ExpectVector(2, kPoseTranslation, 12.0f, 8.0f, 10.0f);
}

TEST_F(ChannelKeysTest, AFarObjectIsPosedExactlyAtItsCurrentKeys) {
  near_ = 0;
  Evaluate(12.5f);
  ExpectIdentity(0, kPoseRotation);
  ExpectVector(0, kPoseScale, 1.0f, 1.0f, 1.0f);
  ExpectVector(0, kPoseTranslation, 3.0f, 4.0f, 6.0f);
  ExpectVector(2, kPoseTranslation, 2.0f, 4.0f, 6.0f);
  ExpectEvaluated(0);
}

TEST_F(ChannelKeysTest, KeysAtTheSameFrameGiveTheFirstKeysPose) {
  PlantKey(1, 5, 0, 1, 4, 3, 0);  // K1 now at K0's frame
  Evaluate(7.0f);
  ExpectIdentity(0, kPoseRotation);
  ExpectVector(0, kPoseTranslation, 3.0f, 4.0f, 6.0f);
}

TEST_F(ChannelKeysTest, UnboundHeldAndOutOfRangeChannelsAreLeftAlone) {
  PlantU8(Node(1) + 137, 1);
  PlantU8(Node(2) + 138, 1);
  PlantU16(kChannels + 2, 0xFFFF);
  Evaluate(12.5f);
  for (uint32_t node = 0; node < 3; ++node) ExpectUntouched(node);

  PlantU16(kChannels + 2, 3);  // one past the object's three channel nodes
  PlantU8(Node(1) + 137, 0);
  PlantU8(Node(2) + 138, 0);
  Evaluate(3.0f);  // before the frame base: key index 65534, nothing evaluated
  for (uint32_t node = 0; node < 3; ++node) ExpectUntouched(node);
  Evaluate(12.5f);
  ExpectEvaluated(1);
  EXPECT_EQ(ReadU32(Node(3) + 72), 0u) << "index 3: no node past the object's";
}

TEST_F(ChannelKeysTest, HostileKeyIndicesSkipTheirChannelOnly) {
  PlantU32(kFrameKeys + 4 * 7, 10);       // channel 0's frame key 7 past A9
  PlantU16(kKeys + 14 * 3 + 10, 8);       // K3's translation past A1
  Evaluate(12.5f);
  ExpectUntouched(0);
  EXPECT_EQ(ReadU32(Node(1) + 16 + kPoseTranslation), 0u) << "K3 names a vector outside";
  ExpectEvaluated(2);
}

TEST_F(ChannelKeysTest, AppliedPosesBecomeLocalTransformsAboutTheRestOffset) {
  Evaluate(30.0f);
  const auto clip = GuestPtr<animation::AnimationClip>(kClip0);
  animation::kApplyClipChannelNodes(kObjectNode, clip, 30.0f);
  EXPECT_EQ(ReadU32(Local(1) + 52), 0u) << "30 is not below the frame count: nothing applied";
  animation::kApplyClipChannelNodes(kObjectNode, clip, 29.0f);  // the count test has no base
  // Node 1: a quarter turn about Z, uniform scale 2, translation (12, 8, 10), rest offset V0.
  EXPECT_NEAR(ReadFloat(Local(1) + 4), 0.0f, 1e-3f);
  // (the transform library's quaternion matrix: row 0, the X axis's image, is (0, -1, 0))
  EXPECT_NEAR(ReadFloat(Local(1) + 8), -2.0f, 1e-3f);
  EXPECT_NEAR(ReadFloat(Local(1) + 20), 2.0f, 1e-3f);
  EXPECT_FLOAT_EQ(ReadFloat(Local(1) + 52), 12.0f);
  EXPECT_FLOAT_EQ(ReadFloat(Local(1) + 56), 8.0f);
  EXPECT_FLOAT_EQ(ReadFloat(Local(1) + 60), 10.0f);
  EXPECT_EQ(ReadFloat(Local(1) + 64), 1.0f);
  // Node 0: a half-quarter turn about Z at (8, 6, 8) less the rest offset (1, 0, 0) turned.
  const float c = std::cos(3.14159265f / 4.0f);
  EXPECT_NEAR(ReadFloat(Local(0) + 52), 8.0f - c, 1e-3f);
  EXPECT_NEAR(ReadFloat(Local(0) + 56), 6.0f + c, 1e-3f);
  EXPECT_FLOAT_EQ(ReadFloat(Local(0) + 60), 8.0f);
}

TEST_F(ChannelKeysTest, PoseApplicationBlendsOneOrTwoWeightedSamples) {
  struct Case {
    const char* what;
    uint8_t count;
    float weight_a, weight_b;
    float translation[3];
    float m00;
  };
  // Sample A: identity, scale (1, 1, 1), (2, 4, 6); sample B: identity, scale (3, 3, 3),
  // (10, 20, 30). Rest offset V0 (channel 1).
  const Case cases[] = {
      {"one sample ignores the weights but for the translation", 1, 0.5f, 1.0f, {1, 2, 3}, 1.0f},
      {"weight A zero takes B unblended", 2, 0.0f, 1.0f, {10, 20, 30}, 3.0f},
      {"two weighted samples add their scales", 2, 0.5f, 0.5f, {6, 12, 18}, 2.0f},
      {"a negative weight adds no translation", 2, -1.0f, 1.0f, {10, 20, 30}, 2.0f},
  };
  const uint32_t node = Node(1);
  for (const Case& c : cases) {
    for (uint32_t b = 16; b < 140; b += 4) PlantU32(node + b, 0);
    PlantFloat(node + 16 + 12, 1.0f);
    PlantFloat(node + 16 + 28, 1.0f);
    for (uint32_t k = 0; k < 3; ++k) {
      PlantFloat(node + 16 + 32 + 4 * k, 2.0f * (k + 1));
      PlantFloat(node + 16 + 44 + 4 * k, 1.0f);
      PlantFloat(node + 76 + 32 + 4 * k, 10.0f * (k + 1));
      PlantFloat(node + 76 + 44 + 4 * k, 3.0f);
    }
    PlantFloat(node + 76 + 12, 1.0f);
    PlantFloat(node + 76 + 28, 1.0f);
    PlantFloat(node + 72, c.weight_a);
    PlantFloat(node + 132, c.weight_b);
    PlantU8(node + 136, c.count);
    animation::kApplyChannelNodePose(GuestPtr<animation::ChannelRecord>(kChannels + 16),
                                     GuestPtr<animation::ChannelNode>(node), 0);
    for (uint32_t k = 0; k < 3; ++k)
      EXPECT_FLOAT_EQ(ReadFloat(Local(1) + 52 + 4 * k), c.translation[k]) << c.what;
    EXPECT_FLOAT_EQ(ReadFloat(Local(1) + 4), c.m00) << c.what;
  }
}

TEST_F(ChannelKeysTest, TheSecondNamesReachTheSameEvaluation) {
  static_assert(animation::kSampleKeyPair.kAddress == 0x8213BC68);
  static_assert(animation::kSampleMainClip.kAddress == 0x8213DB40);
  static_assert(animation::kSampleTransitionChannels.kAddress == 0x8213C790);
  static_assert(animation::kApplyPoseBlendToNode.kAddress == 0x8213DEE0);
  static_assert(animation::kApplyPosesToNodes.kAddress == 0x8213E6E0);
  animation::kSampleMainClip(kObjectNode, GuestPtr<animation::FrameSample>(kSample),
                             GuestPtr<animation::AnimationClip>(kClip0), 0, 0, kNodes, 12.5f);
  const auto first = ReadBytes(Node(0), 3 * 140);
  for (uint32_t b = 0; b < 3 * 140; b += 4) PlantU32(Node(0) + b, 0);
  PlantObject();
  Evaluate(12.5f);
  EXPECT_EQ(ReadBytes(Node(0), 3 * 140), first);
}

}  // namespace
