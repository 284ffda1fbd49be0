// The pose buffer services, called through their guest entries on a planted buffer.
#include <cstdint>

#include <gtest/gtest.h>

#include "motion/animation/animation_api.h"
#include "support/guest_test.h"

namespace {

namespace animation = tavo::motion::animation;

// The planted buffer holds a pointer to the current elements at +4, one to the rest elements at +8
// and a 16-bit element count at +12, which a test plants itself when it needs it.
class PoseBuffersTest : public GuestTest {
 protected:
  static constexpr uint32_t kPose = 0x82600000;
  static constexpr uint32_t kCurrent = 0x82600100;
  static constexpr uint32_t kRest = 0x82600200;

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantU32(kPose + 4, kCurrent);
    PlantU32(kPose + 8, kRest);
  }
};

TEST_F(PoseBuffersTest, CountAndRestElementsAreTheBuffersFields) {
  PlantU16(kPose + 12, 7);
  EXPECT_EQ(animation::kGetPoseChannelCount(kPose), 7);
  EXPECT_EQ(animation::kGetPoseChannelCount(0), 0) << "no buffer";
  EXPECT_EQ(animation::kGetPoseRestElements(kPose), kRest);
}

TEST_F(PoseBuffersTest, ResetCopiesCountElementsOfTwentyBytesAndNoMore) {
  PlantU16(kPose + 12, 2);
  // Sixty bytes are three elements, one more than the count of 2, so a reset that runs on shows in
  // the words at 40 to 56.
  for (uint32_t i = 0; i < 60; i += 4) {
    PlantU32(kRest + i, 0xA0000000 + i);
    PlantU32(kCurrent + i, 0x11111111);
  }
  animation::kResetPoseToRest(kPose);
  for (uint32_t i = 0; i < 40; i += 4)
    EXPECT_EQ(ReadU32(kCurrent + i), 0xA0000000 + i) << i;
  for (uint32_t i = 40; i < 60; i += 4)
    EXPECT_EQ(ReadU32(kCurrent + i), 0x11111111u) << "past the count " << i;
}

TEST_F(PoseBuffersTest, CopyTakesOneSourceElementOverOneDestinationElement) {
  constexpr uint32_t kSource = 0x82600400;
  constexpr uint32_t kSourceCurrent = 0x82600500;
  PlantU32(kSource + 4, kSourceCurrent);
  for (uint32_t i = 0; i < 60; i += 4) {
    PlantU32(kSourceCurrent + i, 0xB0000000 + i);
    PlantU32(kCurrent + i, 0x22222222);
  }
  animation::kCopyPoseChannel(kPose, kSource, 2, 1);  // source element 1 over element 2
  for (uint32_t i = 0; i < 60; i += 4) {
    // Element 2 starts at byte 40 and source element 1 at byte 20: the word at 44 must be
    // 0xB0000000 + 4 + 20 = 0xB0000018.
    const uint32_t expected = i >= 40 ? 0xB0000000 + (i - 40) + 20 : 0x22222222u;
    EXPECT_EQ(ReadU32(kCurrent + i), expected) << i;
  }
  animation::kCopyPoseChannel(0, kSource, 0, 0);
  animation::kCopyPoseChannel(kPose, 0, 0, 0);
  // The copy above did not touch element 0, so its fill value still stands for no change.
  EXPECT_EQ(ReadU32(kCurrent), 0x22222222u) << "no buffer: nothing copied";
}

}  // namespace
