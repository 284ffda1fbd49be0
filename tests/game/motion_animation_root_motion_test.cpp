// The root motion of the frames a position crossed: the current frame's root translation plus
// those of the frames between, their mean, times the frame rate.
#include <cstdint>

#include <gtest/gtest.h>

#include "motion/animation/animation_api.h"
#include "motion_animation_bank_fixture.h"

namespace {

namespace animation = tavo::motion::animation;

constexpr uint32_t kAction = 0x82640000;  // +84 the clip
constexpr uint32_t kResult = 0x82CDDC00;  // the vector every call overwrites

class RootMotionTest : public tavo::test::AnimationBankFixture {
 protected:
  void SetUp() override {
    AnimationBankFixture::SetUp();
    PlantU32(kState + 4, kAction);
    PlantU32(kAction + 84, kClip0);
    PlantU8(kState + 240, 2);  // frame rate
  }
  uint32_t Sample(float previous, float position) {
    PlantFloat(kState + 112, position);
    return animation::kEvaluateMotionVector(kObjectNode, previous);
  }
};

// Clip 0 (frame base 5) has one root translation, (4, 0, 0) on frame 5.
TEST_F(RootMotionTest, TheFramesCrossedAreAveragedAndScaledByTheRate) {
  struct Case {
    float previous, position, x;
    const char* what;
  };
  const Case cases[] = {
      {3.0f, 7.0f, 4.0f / 4 * 2, "frames 7, 4, 5 and 6: the sum over four, times the rate"},
      {4.5f, 5.0f, 4.0f * 2, "frame 5 alone (nothing between)"},
      {6.0f, 5.0f, 4.0f * 2, "a wrapped clip counts the current frame only"},
      {6.0f, 9.0f, 0.0f, "frames without root translation give zero"},
      {-1.0f, 5.0f, 4.0f * 2, "a previous position of -1 counts the current frame only"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Sample(c.previous, c.position), kResult) << c.what;
    EXPECT_FLOAT_EQ(ReadFloat(kResult), c.x) << c.what;
    EXPECT_EQ(ReadFloat(kResult + 4), 0.0f) << c.what;
    EXPECT_EQ(ReadFloat(kResult + 8), 0.0f) << c.what;
  }
}

TEST_F(RootMotionTest, AnObjectWithoutAClipHasNoRootMotion) {
  PlantU32(kAction + 84, 0);
  EXPECT_EQ(Sample(3.0f, 7.0f), 0u);
  PlantU32(kState + 4, 0);
  EXPECT_EQ(Sample(3.0f, 7.0f), 0u);
}

TEST_F(RootMotionTest, ALongSpanIsVisitedOnceAndEnds) {
  // From frame 0 to frame 65535 of a clip of 30 frames: every frame past the end has none.
  ASSERT_EQ(Sample(0.0f, 65535.0f), kResult);
  EXPECT_FLOAT_EQ(ReadFloat(kResult), 4.0f / 65535 * 2);
}

}  // namespace
