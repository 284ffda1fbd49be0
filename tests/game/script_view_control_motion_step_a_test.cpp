// Dispatcher A over many frames: inputs read through bound variables, the per-step tuning, the
// overhead probe, pitch and yaw steering, the aim step, the turn in the subject mode and the
// state variables it publishes (573, 574, 577, 579; 584 and 581 with the position while input C
// turns the free mode).
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_view_control_motion_a_fixture.h"

namespace tavo::test::script {
namespace {

namespace view_control = ::tavo::script::view_control;

constexpr uint32_t kInputCells = 0x82962600;  // inputs A to D, then the request bytes
constexpr uint32_t kResetByte = kInputCells + 0x20;
constexpr uint32_t kRecentreCell = kInputCells + 0x24;

class MotionStepATest : public MotionATest {
 protected:
  void SetUp() override {
    MotionATest::SetUp();
    for (uint32_t k = 0; k < 4; ++k) {
      PlantU32(r_ + 4 * k, kInputCells + 4 * k);
      PlantU32(kInputCells + 4 * k, 0);
    }
    PlantU32(r_ + 68, kRecentreCell);
    PlantU32(r_ + 72, kResetByte);
    PlantU8(kRecentreCell, 0);
    PlantU8(kResetByte, 0);
    PlantU32(r_ + 508, 31);
    PlantU32(r_ + 524, 32);
    PlantU32(kFrameTimeWord, 2);
    PlantFloat(kParams + 0, 0.5f);     // base pitch
    PlantFloat(kParams + 4, 12.0f);    // nominal distance
    PlantFloat(kParams + 32, 8.0f);    // yaw divisor
    PlantFloat(kParams + 36, 8.0f);    // pitch divisor
    PlantFloat(0x820151EC, -1.0f);     // lowest pitch
    PlantFloat(0x8200F4A8, 2.5f);      // highest pitch
    PlantFloat(0x820099EC, 1.5f);      // input C threshold of the free mode's turn values
    PlantFloat(0x820152B8, 6.5f);      // their value
    PlantFloat(0x8200913C, 100.0f);
    PlantFloat(0x82009390, 4.0f);      // K_close
    PlantFloat(0x82009398, 2.0f);
    PlantDouble(0x82015220, 0.5);      // turn threshold
    PlantFloat(0x82005DC8, 1.5f);
    PlantFloat(0x820093C0, 2.0f);
    PlantFloat(0x82015228, 0.25f);
    PlantFloat(0x82009C94, 9.0f);
    PlantFloat(0x820056A0, 2.0f);
    PlantFloat(0x82009D84, 0.5f);
    PlantFloat(0x8200F400, 1.0f);
    PlantU32(r_ + 152, 0x82962500);
    PlantVector(kStateRecord + 52, 77.0f, 77.0f, 77.0f);
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        0x8227AC50, [](uint32_t out, uint32_t, uint32_t) { return out; });
    RegisterDouble<void(int32_t, uint32_t, uint32_t, int32_t, float)>(
        kSpawnEffectAddress,
        [this](int32_t id, uint32_t a, uint32_t, int32_t, float) { Add("effect " + N(id) + " " + N(a)); });
    RegisterDouble<void(int32_t, int32_t, uint32_t, uint32_t, float, int32_t)>(
        kQuadAddress, [this](int32_t, int32_t, uint32_t, uint32_t, float, int32_t) { Add("quad"); });
  }
  void Inputs(int32_t c, int32_t d) {
    PlantU32(kInputCells + 8, static_cast<uint32_t>(c));
    PlantU32(kInputCells + 12, static_cast<uint32_t>(d));
  }
  // A published variable: current, initial and saved blocks alike.
  void ExpectPublished(uint32_t id, float value) {
    for (uint32_t block : {kCurrentBlock, kInitialBlock, kSavedBlock})
      EXPECT_EQ(StateFloat(block, id), value) << id << " in " << block;
  }
};

TEST_F(MotionStepATest, TheFreeModeSteersPitchAndYawFrameByFrameAndPublishesThem) {
  PlantU32(r_ + 544, 1);
  PlantSubjectState(32);  // yaw steering runs while the subject is in state +524
  Inputs(-2, 4);
  // Pitch offset +1 a frame (2 / 8 x 4) from 0 up to the highest pitch 2.5; yaw +0.5 a frame
  // (2 / 8 x 2) up to 1.
  const float pitch[] = {1.5f, 2.5f, 2.5f, 2.5f};
  const float yaw[] = {0.5f, 1.0f, 1.0f, 1.0f};
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    queries_.clear();
    PlantFloat(r_ + 444, 99.0f);  // rewritten every step
    PlantFloat(r_ + 480, 99.0f);
    PlantVector(r_ + 644, 5.0f, 5.0f, 5.0f);
    EXPECT_EQ(view_control::MotionStepA(r_), 0u);
    EXPECT_EQ(ReadFloat(r_ + 444), 0.5f);
    EXPECT_EQ(ReadFloat(r_ + 448), -1.0f);
    EXPECT_EQ(ReadFloat(r_ + 452), 2.5f);
    EXPECT_EQ(ReadFloat(r_ + 476), 12.0f);
    EXPECT_EQ(ReadFloat(r_ + 460), pitch[frame]);
    EXPECT_EQ(ReadFloat(r_ + 456), pitch[frame]);
    EXPECT_EQ(ReadFloat(r_ + 472), yaw[frame]);
    EXPECT_EQ(ReadU32(r_ + 656), 4u);
    // The overhead probe (nothing hit: zeros), the aim query, the two side probes.
    ASSERT_EQ(queries_.size(), 4u);
    EXPECT_EQ(queries_[0].delta[2], 1.0f);
    EXPECT_EQ(ReadFloat(r_ + 644), 0.0f);
    EXPECT_EQ(ReadFloat(r_ + 652), 0.0f);
    // The look direction: the owner's negated second axis.
    EXPECT_EQ(ReadFloat(r_ + 416), -1.0f);
    // The subject's second axis into the record and the state record, with the reference axis.
    EXPECT_EQ(ReadFloat(r_ + 208), -1.0f);
    EXPECT_EQ(ReadFloat(kStateRecord + 64), -1.0f);
    EXPECT_EQ(ReadFloat(kStateRecord + 84), 1.0f);
    ExpectPublished(573, 12.0f);
    ExpectPublished(574, 12.0f);
    ExpectPublished(579, pitch[frame]);
    ExpectPublished(577, yaw[frame]);
    // Input C of magnitude 2 turns the free mode: 584 and 581 in the saved block alone, and the
    // position with its flag.
    EXPECT_EQ(StateFloat(kSavedBlock, 584), 6.5f);
    EXPECT_EQ(StateFloat(kSavedBlock, 581), 6.5f);
    EXPECT_EQ(StateFloat(kCurrentBlock, 584), 0.0f);
    EXPECT_NE(ReadFloat(kStateRecord + 52), 77.0f);
    EXPECT_EQ(FlagB(kSavedBlock) & 0x2000, 0x2000);
    EXPECT_EQ(FlagB(kCurrentBlock) & 0x2000, 0);
  }
}

TEST_F(MotionStepATest, FreeModeWithSmallInputCWritesNoTurnValuesAndNoPosition) {
  PlantU32(r_ + 544, 1);
  Inputs(1, 0);
  EXPECT_EQ(view_control::MotionStepA(r_), 0u);
  EXPECT_EQ(StateFloat(kSavedBlock, 584), 0.0f);
  EXPECT_EQ(ReadFloat(kStateRecord + 52), 77.0f);
  // The subject in neither state: the yaw offset returns to zero whatever input C does.
  EXPECT_EQ(ReadFloat(r_ + 472), 0.0f);
  ExpectPublished(577, 0.0f);
  EXPECT_EQ(ReadU32(r_ + 588), 0u);  // no turn in the free mode
}

TEST_F(MotionStepATest, APitchBelowTheBaseShortensThePublishedDistanceTowardTheNearValue) {
  // Free input D -4 lowers the pitch by 1 a frame from the base 0.5: -0.5, then the lowest -1.
  // The distance falls from the nominal 12 toward the near value 2 in proportion.
  PlantU32(r_ + 544, 1);
  Inputs(0, -4);
  const float t = (-0.5f - -1.0f) / (0.5f - -1.0f);
  const float expected[] = {std::fma(t, 12.0f - 2.0f, 2.0f), 2.0f};
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(view_control::MotionStepA(r_), 0u);
    EXPECT_EQ(ReadFloat(r_ + 456), frame == 0 ? -0.5f : -1.0f);
    EXPECT_EQ(ReadFloat(r_ + 480), expected[frame]);
    ExpectPublished(573, expected[frame]);
    ExpectPublished(574, expected[frame]);
  }
}

TEST_F(MotionStepATest, TheSubjectModeFollowsATurnOfTheSubjectAndShortensTheDistance) {
  PlantU32(r_ + 544, 0);
  PlantFloat(r_ + 472, 0.75f);
  Inputs(-30, 0);
  EXPECT_EQ(view_control::MotionStepA(r_), 0u);
  EXPECT_EQ(ReadFloat(r_ + 472), 0.0f);  // neither state: no steering
  // The look direction -y against the subject's facing +x: a quarter turn, beyond the second
  // threshold, so the distance blends from the saved 12 toward K0.
  const float a = std::fabs(ReadFloat(r_ + 488));
  EXPECT_NEAR(a, 1.5707963f, 1e-6f);
  EXPECT_EQ(ReadU32(r_ + 588), 1u);
  EXPECT_EQ(ReadFloat(r_ + 608), 12.0f);
  const float blend = static_cast<float>(2.0 + static_cast<double>(0.25f * (a - 1.5f)) * 10.0);
  EXPECT_EQ(ReadFloat(r_ + 480), blend);
  ExpectPublished(573, blend);
  ExpectPublished(574, blend);
  EXPECT_EQ(StateFloat(kSavedBlock, 587), 9.0f);
  EXPECT_EQ(FlagA(kCurrentBlock) & 0x08, 0x08);
  // The subject in state +508: no steering in the subject mode either (curved law, inactive
  // input inside the dead zone gives zero), and the running turn goes on.
  PlantSubjectState(31);
  Inputs(10, 0);
  EXPECT_EQ(view_control::MotionStepA(r_), 0u);
  EXPECT_EQ(ReadU32(r_ + 588), 1u);
}

}  // namespace
}  // namespace tavo::test::script
