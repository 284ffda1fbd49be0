// The pitch step of dispatcher A: input D into the pitch offset (linear in the free mode, squared
// beyond the dead band of 12 in the subject mode), the clamp to the lowest and highest angle, the
// recentre request, the overhead hit that blocks raising input, and the last input D.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_vectors_follow_fixture.h"

namespace tavo::test::script {
namespace {

namespace view_control = ::tavo::script::view_control;

constexpr uint32_t kPitchDivisor = kParams + 36;
constexpr uint32_t kPitchGain = 0x82015218;
constexpr uint32_t kRecentreByte = 0x82962100;

class PitchInputTest : public FollowTest {
 protected:
  const uint32_t r_ = Record(0);

  void SetUp() override {
    FollowTest::SetUp();
    PlantRecord();
  }
  // The record before each case.
  void PlantRecord() {
    PlantBytes(r_, std::vector<uint8_t>(kMotionRecordSize, 0));
    PlantU32(kFrameTimeWord, 2);
    PlantFloat(kPitchDivisor, 8.0f);  // the free mode's rate: 2 / 8 per unit of input D
    PlantDouble(kPitchGain, 1.0 / 64.0);
    PlantFloat(0x82005390, 0.0f);
    PlantU32(r_ + 68, kRecentreByte);
    PlantU8(kRecentreByte, 0);
    PlantFloat(r_ + 444, 0.5f);   // base pitch
    PlantFloat(r_ + 448, -3.0f);  // lowest
    PlantFloat(r_ + 452, 3.0f);   // highest
    PlantFloat(r_ + 456, 7.0f);   // published (only the recentre writes it)
    PlantFloat(r_ + 460, 0.75f);
    PlantFloat(r_ + 464, 0.25f);  // offset
  }
  void Run(int32_t d, uint32_t active, uint32_t free_mode) {
    PlantU32(kInputD, static_cast<uint32_t>(d));
    PlantU32(kInputDActive, active);
    PlantU32(r_ + 544, free_mode);
    view_control::UpdatePitchFromInput(r_);
  }
};

TEST_F(PitchInputTest, InputDMovesTheOffsetAndTheClampKeepsThePitchWithinItsBounds) {
  // Subject mode: q = gain x (D -+ 12) x ticks, the change q x q with the sign of D.
  const float q14 = 0.4375f;  // 14 x 2 / 64
  const float q18 = 0.5625f;  // 18 x 2 / 64
  struct Case {
    const char* name;
    int32_t d;
    uint32_t free_mode;
    float offset;
    float pitch;
  };
  const Case cases[] = {
      {"free, up", 4, 1, 0.25f + 1.0f, 0.5f + 1.25f},
      {"free, down", -4, 1, 0.25f - 1.0f, 0.5f - 0.75f},
      {"free, to the highest", 40, 1, 3.0f - 0.5f, 3.0f},
      {"free, to the lowest", -40, 1, -3.0f - 0.5f, -3.0f},
      {"subject, smallest up", 26, 0, 0.25f - q14 * q14, 0.5f + (0.25f - q14 * q14)},
      {"subject, smallest down", -26, 0, 0.25f + q14 * q14, 0.5f + (0.25f + q14 * q14)},
      {"subject, beyond the band", 30, 0, 0.25f - q18 * q18, 0.5f + (0.25f - q18 * q18)},
      {"subject, to the lowest", 200, 0, -3.0f - 0.5f, -3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantRecord();
    Run(c.d, 1, c.free_mode);
    EXPECT_EQ(ReadFloat(r_ + 464), c.offset);
    EXPECT_EQ(ReadFloat(r_ + 460), c.pitch);
    EXPECT_EQ(ReadFloat(r_ + 456), 7.0f);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(r_ + 656)), c.d);
  }
}

TEST_F(PitchInputTest, AStepFromTheLimitStartsAtTheLimit) {
  Run(40, 1, 1);
  ASSERT_EQ(ReadFloat(r_ + 460), 3.0f);
  Run(-4, 1, 1);
  EXPECT_EQ(ReadFloat(r_ + 464), 2.5f - 1.0f);
  EXPECT_EQ(ReadFloat(r_ + 460), 2.0f);
}

TEST_F(PitchInputTest, TheFrameStepIsAWholeNumberReadUnsigned) {
  // A step of 0xFFFFFFFE ticks is about 4.3e9, not -2: free input D 4 raises the pitch to the
  // highest angle (read as -2 it would lower the offset by 1).
  PlantU32(kFrameTimeWord, 0xFFFFFFFEu);
  Run(4, 1, 1);
  EXPECT_EQ(ReadFloat(r_ + 460), 3.0f);
  EXPECT_EQ(ReadFloat(r_ + 464), 2.5f);
}

TEST_F(PitchInputTest, SomethingOverheadBlocksRaisingInputOnly) {
  struct Case {
    const char* name;
    float hit[3];
    int32_t d;
    float offset;
  };
  const Case cases[] = {
      {"hit, raising", {0.0f, 5.0f, 0.0f}, 4, 0.25f},
      {"hit, lowering", {0.0f, 5.0f, 0.0f}, -4, -0.75f},
      {"negative zeros are no hit", {-0.0f, -0.0f, -0.0f}, 4, 1.25f},
      {"hit in z alone", {0.0f, 0.0f, -1.0f}, 4, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantRecord();
    PlantVector(r_ + 644, c.hit[0], c.hit[1], c.hit[2]);
    Run(c.d, 1, 1);
    EXPECT_EQ(ReadFloat(r_ + 464), c.offset);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(r_ + 656)), c.d);
  }
}

TEST_F(PitchInputTest, TheRecentreRequestWinsOverAnyInputAndStays) {
  struct Case {
    const char* name;
    uint8_t request;
    int32_t d;
    uint32_t active;
    bool overhead;
  };
  const Case cases[] = {
      {"active input", 1, 40, 1, false},
      {"inactive input", 1, 3, 0, false},
      {"raising under a hit", 0x80, 40, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantRecord();
    PlantU8(kRecentreByte, c.request);
    if (c.overhead) PlantVector(r_ + 644, 1.0f, 0.0f, 0.0f);
    Run(c.d, c.active, 1);
    EXPECT_EQ(ReadFloat(r_ + 456), 0.5f);
    EXPECT_EQ(ReadFloat(r_ + 460), 0.5f);
    EXPECT_EQ(ReadFloat(r_ + 464), 0.0f);
    EXPECT_EQ(ReadU8(kRecentreByte), c.request);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(r_ + 656)), c.d);
  }
}

TEST_F(PitchInputTest, InactiveInputOrAnUnboundRequestChangesOnlyTheLastInput) {
  Run(40, 0, 1);
  EXPECT_EQ(ReadFloat(r_ + 464), 0.25f);
  EXPECT_EQ(ReadFloat(r_ + 460), 0.75f);
  EXPECT_EQ(ReadU32(r_ + 656), 40u);

  PlantU32(r_ + 68, 0);  // no variable bound to the request: no recentre
  Run(-4, 1, 1);
  EXPECT_EQ(ReadFloat(r_ + 464), -0.75f);
}

}  // namespace
}  // namespace tavo::test::script
