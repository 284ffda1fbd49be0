// Motion dispatcher C on the record of view slot 0: the aim-input smoothing, the gate, the pitch
// from the aim target, the aim point, its projection and the reticle (the projection, effect 50
// and the overlay writer are doubles).
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

constexpr uint32_t kRecord = 0x82C6C460;  // view slot 0
constexpr uint32_t kStateRecordWord = 0x82C6C3B8;
constexpr uint32_t kInputC = 0x82C6C3BC;
constexpr uint32_t kInputD = 0x82C6C3C0;
constexpr uint32_t kBasePitch = 0x82C6C3E0;
constexpr uint32_t kNominalDistance = 0x82C6C3E4;
constexpr uint32_t kSpriteB = 0x82C6C40C;
constexpr uint32_t kAimLock = 0x82B3CB64;
constexpr uint32_t kFrameWord = 0x82C062D4;
constexpr uint32_t kDefaultRate = 0x820151B0;  // double
constexpr uint32_t kAxisScale = 0x820152A8;
constexpr uint32_t kResponseGain = 0x820152B0;  // double
constexpr uint32_t kPitchOffset = 0x8200F470;
constexpr uint32_t kLowestPitch = 0x820151EC;
constexpr uint32_t kHighestPitch = 0x8200F4A8;
constexpr uint32_t kFreeAimLength = 0x82005DCC;
constexpr uint32_t kBoundLow = 0x8201528C;
constexpr uint32_t kBoundHigh = 0x82015288;
constexpr uint32_t kOffScreen = 0x82015284;
constexpr uint32_t kQuadSize = 0x82005DB8;
constexpr uint32_t kReferenceAxis = 0x8283CD70;
constexpr uint32_t kNearDistance = 0x82009398;   // the distance at the lowest pitch
constexpr uint32_t kTurnThreshold = 0x82015220;  // double
constexpr uint32_t kFarAngle = 0x82005DC8;
constexpr uint32_t kTurnBlendBase = 0x820093C0;
constexpr uint32_t kTurnBlendSlope = 0x82015228;
constexpr uint32_t kTurnStateValue = 0x82009C94;
constexpr uint32_t kCloseDistance = 0x82009390;
constexpr uint32_t kLookLift = 0x8200FBD0;

constexpr uint32_t kSpawnEffect = 0x821949C0;
constexpr uint32_t kWriteOverlayQuad = 0x8218A520;
constexpr uint32_t kProjectPointToView = 0x8227AC50;
constexpr uint32_t kComputeNodeGlobalTransform = 0x822F7370;

constexpr uint32_t kCells = 0x82970000;       // the variables the record's slots point to
constexpr uint32_t kGate = kCells + 0x00;      // byte
constexpr uint32_t kTargetMode = kCells + 0x04;  // byte
constexpr uint32_t kTargetCell = kCells + 0x08;  // word
constexpr uint32_t kRateCell = kCells + 0x0C;    // float
constexpr uint32_t kAimOut = kCells + 0x10;      // three floats
constexpr uint32_t kAxes = kCells + 0x20;        // four words
constexpr uint32_t kDriven = 0x82971000;  // nodes (+36 the global transform)
constexpr uint32_t kSubject = 0x82971100;
constexpr uint32_t kTarget = 0x82971200;
constexpr uint32_t kTransforms = 0x82972000;  // 0x60 apart
constexpr uint32_t kStateRecord = 0x82973000;
constexpr uint32_t kBlocks = 0x82973400;

uint32_t Bits(float f) {
  return std::bit_cast<uint32_t>(f);
}

class StepCTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(kPitchOffset, 0.25f);
    PlantFloat(kLowestPitch, -1.0f);
    PlantFloat(kHighestPitch, 1.0f);
    PlantDouble(kDefaultRate, 0.5);
    PlantFloat(kAxisScale, 0.5f);
    PlantDouble(kResponseGain, 4.0);
    PlantFloat(kFreeAimLength, 10.0f);
    PlantFloat(kBoundLow, -1.0f);
    PlantFloat(kBoundHigh, 1.0f);
    PlantFloat(kOffScreen, -2.0f);
    PlantFloat(kQuadSize, 3.0f);
    PlantFloat(kReferenceAxis, 0.0f);
    PlantFloat(kReferenceAxis + 4, 0.0f);
    PlantFloat(kReferenceAxis + 8, 1.0f);
    PlantFloat(kBasePitch, 0.75f);
    PlantFloat(kNominalDistance, 6.0f);
    PlantFloat(kNearDistance, 1.25f);
    PlantU32(kSpriteB, 0x55);
    PlantU32(kFrameWord, 2);
    PlantBytes(kRecord, std::vector<uint8_t>(684, 0));
    PlantU32(kRecord + 12, kAxes);  // input D (C through +8, A and B unbound)
    PlantU32(kRecord + 8, kAxes + 4);
    PlantU32(kRecord + 60, kGate);
    PlantU32(kRecord + 64, kTargetMode);
    PlantU32(kRecord + 40, kTargetCell);
    PlantU32(kRecord + 80, kAimOut);
    PlantU32(kRecord + 100, kDriven);
    PlantU32(kRecord + 104, kSubject);
    PlantU32(kRecord + 164, kTransforms + 0x60 + 52);  // the subject's position
    PlantU32(kRecord + 152, 0x82C06314);
    PlantU32(kRecord + 632, 7);
    PlantU32(kRecord + 636, 1);
    PlantFloat(kRecord + 676, 0.125f);
    PlantFloat(kRecord + 680, 0.25f);
    PlantU8(kGate, 1);
    // Translation-only transforms: the second axis is (0, 1, 0), the negated one (-0, -1, -0).
    const std::vector<std::pair<uint32_t, std::vector<float>>> nodes = {
        {kDriven, {0.0f, 0.0f, 0.0f}}, {kSubject, {1.0f, 2.0f, 3.0f}}, {kTarget, {1.0f, 6.0f, 0.0f}}};
    for (size_t i = 0; i < nodes.size(); ++i) {
      const uint32_t t = kTransforms + 0x60 * static_cast<uint32_t>(i);
      PlantU32(nodes[i].first + 36, t);
      PlantU32(t, 2);
      PlantFloat(t + 52, nodes[i].second[0]);
      PlantFloat(t + 56, nodes[i].second[1]);
      PlantFloat(t + 60, nodes[i].second[2]);
      PlantFloat(t + 64, 1.0f);
    }
    LiveObject(kTarget, 0x82971300);
    PlantBytes(kStateRecord, std::vector<uint8_t>(600, 0));
    for (uint32_t i = 0; i < 4; ++i) {
      PlantU32(kStateRecord + 4 * i, kBlocks + 0x80 * i);
      PlantBytes(kBlocks + 0x80 * i, std::vector<uint8_t>(124, 0));
    }
    PlantU32(kStateRecordWord, kStateRecord);
    RegisterDouble<void(int32_t, uint32_t, uint32_t, int32_t, float)>(
        kSpawnEffect, [this](int32_t id, uint32_t a, uint32_t b, int32_t, float) {
          log_.push_back("effect " + std::to_string(id) + " " + std::to_string(a - 0x82C6C3E0) +
                         " " + std::to_string(b - 0x82C6C3E0));
        });
    RegisterDouble<void(int32_t, int32_t, uint32_t, uint32_t, float, int32_t)>(
        kWriteOverlayQuad,
        [this](int32_t view, int32_t slot, uint32_t a, uint32_t b, float size, int32_t sprite) {
          quad_ = {static_cast<uint32_t>(view), static_cast<uint32_t>(slot), ReadU32(a),
                   ReadU32(a + 4), ReadU32(a + 8), ReadU32(b), ReadU32(b + 4), ReadU32(b + 8),
                   Bits(size), static_cast<uint32_t>(sprite)};
        });
    RegisterDouble<void(uint32_t)>(
        kComputeNodeGlobalTransform, [](uint32_t) {});  // the planted global transforms hold
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kProjectPointToView, [this](uint32_t out, uint32_t point, uint32_t view) {
          projected_point_ = {ReadFloat(point), ReadFloat(point + 4), ReadFloat(point + 8)};
          EXPECT_EQ(view, 0x82C06314u);
          PlantFloat(out, projection_[0]);
          PlantFloat(out + 4, projection_[1]);
          PlantFloat(out + 8, projection_[2]);
          return out;
        });
  }

  float Field(uint32_t offset) const { return ReadFloat(kRecord + offset); }
  float StateFloat(uint32_t block, uint32_t id) const {
    return ReadFloat(kBlocks + 0x80 * block + 24 + 4 * (id - 573));
  }

  std::vector<std::string> log_;
  std::vector<uint32_t> quad_;
  std::vector<float> projected_point_;
  float projection_[3] = {0.5f, 0.25f, 9.0f};
};

// ---- The smoothing

struct SmoothCase {
  int32_t input;
  float cur;
  float expected;
};

TEST_F(StepCTest, SmoothingStepsEachOffsetTowardTheAxisResponse) {
  // S = E x D = 2 x 0.5 = 1. Responses: -26 -> (kB (kA (-1))^2) = 1; 30 -> -(4 x 2.5^2) = -25;
  // 25 and -25 (the dead zone's bounds) -> 0.
  const std::vector<SmoothCase> cases = {
      {-26, 0.5f, -0.5f},   // |0.5 - 1| not above S, 0.5 not above 1: minus S
      {-26, 1.75f, 2.75f},  // above the target within S: plus S
      {-26, 2.5f, 1.0f},    // farther than S: the target
      {30, 10.0f, -25.0f},
      {25, 0.0f, -1.0f},    // at the target: minus S
      {-25, -1.0f, -2.0f},  // exactly S below: minus S again
      {-25, -2.0f, 0.0f},   // then back to the target
  };
  for (const SmoothCase& c : cases) {
    PlantU32(kInputC, static_cast<uint32_t>(c.input));
    PlantU32(kInputD, static_cast<uint32_t>(c.input));
    PlantFloat(kRecord + 496, c.cur);
    PlantFloat(kRecord + 500, c.cur);
    vc::SmoothAimInputs(kRecord);
    EXPECT_EQ(Field(496), c.expected) << c.input << " " << c.cur;
    EXPECT_EQ(Field(500), c.expected) << c.input << " " << c.cur;
  }
}

TEST_F(StepCTest, SmoothingRateFromTheRateVariableUnlessItGivesZero) {
  PlantU32(kInputC, 0);
  PlantU32(kInputD, 0);
  PlantU32(kRecord + 20, kRateCell);
  const std::vector<std::pair<float, float>> cases = {{0.25f, -0.5f}, {0.0f, -1.0f}};
  for (const auto& [rate, expected] : cases) {
    PlantFloat(kRateCell, rate);
    PlantFloat(kRecord + 496, 0.0f);
    vc::SmoothAimInputs(kRecord);
    EXPECT_EQ(Field(496), expected) << rate;
  }
}

// ---- The step

TEST_F(StepCTest, AClosedGateAnswersTwoAndWritesOnlyTheLookDirection) {
  PlantU8(kGate, 0);
  const std::vector<uint8_t> before = ReadBytes(kRecord, 684);
  EXPECT_EQ(vc::MotionStepC(kRecord), 2u);
  std::vector<uint8_t> after = ReadBytes(kRecord, 684);
  EXPECT_EQ(ReadU32(kRecord + 412), 0x80000000u);
  EXPECT_EQ(ReadFloat(kRecord + 416), -1.0f);
  EXPECT_EQ(ReadU32(kRecord + 420), 0x80000000u);
  for (uint32_t i = 412; i < 424; ++i) after[i] = before[i];
  EXPECT_EQ(after, before);
  EXPECT_TRUE(log_.empty());
}

TEST_F(StepCTest, ARecordNotSetUpIsLeftAlone) {
  for (const uint32_t field : {100u, 104u, 164u}) {
    PlantBytes(kRecord + 412, std::vector<uint8_t>(12, 0));
    const uint32_t kept = ReadU32(kRecord + field);
    PlantU32(kRecord + field, 0);
    const std::vector<uint8_t> before = ReadBytes(kRecord, 684);
    EXPECT_EQ(vc::MotionStepC(kRecord), 2u) << field;
    EXPECT_EQ(ReadBytes(kRecord, 684), before) << field;
    EXPECT_TRUE(log_.empty()) << field;
    PlantU32(kRecord + field, kept);
  }
}

TEST_F(StepCTest, FreeAimWithoutOffsetsAimsAlongTheSubjectsFacing) {
  PlantU8(kAimLock, 1);  // the offsets stay zero
  EXPECT_EQ(vc::MotionStepC(kRecord), 0u);
  EXPECT_EQ(log_, (std::vector<std::string>{"effect 50 48 60"}));
  // Aim point: P + (-0, -1, -0) x 10.
  EXPECT_EQ(projected_point_, (std::vector<float>{1.0f, -8.0f, 3.0f}));
  EXPECT_EQ(Field(184), 1.0f);
  EXPECT_EQ(Field(188), -8.0f);
  EXPECT_EQ(Field(192), 3.0f);
  // On screen: the unit aim direction.
  EXPECT_EQ(ReadFloat(kAimOut), 0.0f);
  EXPECT_EQ(ReadFloat(kAimOut + 4), -1.0f);
  EXPECT_EQ(ReadFloat(kAimOut + 8), 0.0f);
  EXPECT_EQ(quad_, (std::vector<uint32_t>{1, 7, Bits(0.375f), Bits(0.0f), Bits(9.0f), Bits(0.625f),
                                          Bits(0.5f), Bits(9.0f), Bits(3.0f), 0x55}));
  // Pitch K without a target, the heading the subject's axis. The pitch K = 0.25 lies below the
  // base pitch 0.75, so the distance falls from the nominal 6 toward the near distance 1.25:
  // t = (0.25 - -1) / (0.75 - -1) = 5/7 rounded to single, v = 1.25 + t x (6 - 1.25) in one
  // rounding, 4.642857074737549 (with the product rounded first it would be 0x4094924A).
  const uint32_t lowered = 0x40949249u;
  for (uint32_t block : {1u, 2u, 3u}) {
    EXPECT_EQ(StateFloat(block, 579), 0.25f) << block;
    EXPECT_EQ(Bits(StateFloat(block, 573)), lowered) << block;
    EXPECT_EQ(Bits(StateFloat(block, 574)), lowered) << block;
  }
  EXPECT_EQ(ReadU32(kRecord + 480), lowered);
  EXPECT_EQ(Field(456), 0.25f);
  EXPECT_EQ(Field(444), 0.75f);
  EXPECT_EQ(Field(448), -1.0f);
  EXPECT_EQ(Field(452), 1.0f);
  EXPECT_EQ(Field(476), 6.0f);
  EXPECT_EQ(Field(208), 0.0f);
  EXPECT_EQ(Field(212), 1.0f);
  EXPECT_EQ(Field(216), 0.0f);
  EXPECT_EQ(ReadU32(kRecord + 160), 0u);
}

TEST_F(StepCTest, ASubjectTurnedAwayIsDetectedFollowedAndTheLookOffsetRaised) {
  PlantU8(kAimLock, 1);
  // The subject turned a quarter: its second axis (1, 0, 0), its facing (-1, -0, -0) against the
  // look direction (-0, -1, -0).
  const uint32_t subject = kTransforms + 0x60;
  PlantU32(subject, 5);
  const float rows[3][3] = {{0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
  for (uint32_t row = 0; row < 3; ++row)
    for (uint32_t k = 0; k < 3; ++k) PlantFloat(subject + 4 + 16 * row + 4 * k, rows[row][k]);
  PlantDouble(kTurnThreshold, 0.5);
  PlantFloat(kFarAngle, 1.0f);
  PlantFloat(kTurnBlendBase, 1.25f);
  PlantFloat(kTurnBlendSlope, 0.5f);
  PlantFloat(kTurnStateValue, 0.375f);
  PlantFloat(kCloseDistance, 3.0f);
  PlantFloat(kLookLift, 0.45f);
  PlantFloat(kRecord + 240, 1.0f);  // the last hit normal points up
  const float look_offset[3] = {0.125f, 0.25f, 1.0f};
  for (uint32_t k = 0; k < 3; ++k) PlantFloat(kBlocks + 0x80 + 12 + 4 * k, look_offset[k]);

  EXPECT_EQ(vc::MotionStepC(kRecord), 0u);
  // The turn angle: arccos(0) = 1.5707964, negative as (-0)(-0) - (-1)(-1) < 0.
  EXPECT_EQ(ReadU32(kRecord + 488), 0xBFC90FDBu);
  // Detected (|a| above the threshold, the subject in neither state): the distance after the
  // low-pitch limit is saved and the turn followed.
  EXPECT_EQ(ReadU32(kRecord + 588), 1u);
  EXPECT_EQ(ReadU32(kRecord + 608), 0x40949249u);
  // Followed: the heading is the subject's second axis; 584, 581 and 587 in the snapshot only;
  // flag B 0x80 in the snapshot only, flag A 0x08 in every block.
  EXPECT_EQ(Field(208), 1.0f);
  EXPECT_EQ(Field(212), 0.0f);
  EXPECT_EQ(Field(216), 0.0f);
  for (const uint32_t id : {584u, 581u, 587u}) {
    EXPECT_EQ(StateFloat(3, id), 0.375f) << id;
    EXPECT_EQ(StateFloat(1, id), 0.0f) << id;
    EXPECT_EQ(StateFloat(2, id), 0.0f) << id;
  }
  for (uint32_t block : {1u, 2u, 3u}) {
    const uint32_t flags_a = ReadU16(kBlocks + 0x80 * block + 112);
    const uint32_t flags_b = ReadU16(kBlocks + 0x80 * block + 114);
    EXPECT_EQ(flags_a, 0x0008u) << block;
    EXPECT_EQ(flags_b, block == 3 ? 0x4080u : 0x4000u) << block;
  }
  // Above the far angle the blend runs from the saved distance: v = K0 + (K1 x (a - far)) x
  // (saved - K0) = 1.25 + 0.2853982 x 3.392857, the last step in one rounding (0x400DF8E0 with
  // the product rounded first).
  const uint32_t followed = 0x400DF8E1u;
  EXPECT_EQ(ReadU32(kRecord + 480), followed);
  for (uint32_t block : {1u, 2u, 3u}) {
    EXPECT_EQ(ReadU32(kBlocks + 0x80 * block + 24), followed) << block;  // 573
    EXPECT_EQ(ReadU32(kBlocks + 0x80 * block + 28), followed) << block;  // 574
  }
  // The followed distance is below the close distance 3 and the hit normal points up: the
  // snapshot's look offset (572) is the current one with z + (3 - v) x 0.45 (one rounding).
  EXPECT_EQ(StateFloat(3, 573), std::bit_cast<float>(followed));
  EXPECT_EQ(ReadFloat(kBlocks + 0x180 + 12), 0.125f);
  EXPECT_EQ(ReadFloat(kBlocks + 0x180 + 16), 0.25f);
  EXPECT_EQ(ReadU32(kBlocks + 0x180 + 20), 0x3FAD0669u);
  EXPECT_EQ(ReadFloat(kBlocks + 0x80 + 20), 1.0f);   // the current block keeps its own
  EXPECT_EQ(ReadFloat(kBlocks + 0x100 + 20), 0.0f);  // and the initial block too
}

TEST_F(StepCTest, AnOffScreenPointResetsTheReticleAndAimsAlongTheFacing) {
  PlantU8(kAimLock, 1);
  const std::vector<std::vector<float>> projections = {
      {-1.5f, 0.5f, 4.0f}, {1.5f, 0.5f, 4.0f}, {0.0f, -0.5f, 4.0f},
      {0.0f, std::bit_cast<float>(0x7FC00000u), 4.0f}};
  for (const auto& p : projections) {
    projection_[0] = p[0];
    projection_[1] = p[1];
    projection_[2] = p[2];
    vc::MotionStepC(kRecord);
    EXPECT_EQ(Field(196), -2.0f) << p[0] << " " << p[1];
    EXPECT_EQ(Field(200), -2.0f);
    EXPECT_EQ(Field(204), 0.0f);
    EXPECT_EQ(ReadU32(kAimOut), 0x80000000u);
    EXPECT_EQ(ReadFloat(kAimOut + 4), -1.0f);
    EXPECT_EQ(quad_[2], Bits(-2.125f));
    EXPECT_EQ(quad_[3], Bits(-2.25f));
  }
}

TEST_F(StepCTest, TargetModeWithoutATargetKeepsTheAimPointAndUsesTheNoTargetEffect) {
  PlantU8(kTargetMode, 1);
  PlantU32(kTargetCell, 0);
  PlantFloat(kRecord + 184, 5.0f);
  PlantFloat(kRecord + 188, 6.0f);
  PlantFloat(kRecord + 192, 7.0f);
  PlantU32(kRecord + 160, 0x1234);
  vc::MotionStepC(kRecord);
  EXPECT_EQ(ReadU32(kRecord + 160), 0u);
  EXPECT_EQ(log_, (std::vector<std::string>{"effect 50 48 60"}));
  EXPECT_EQ(projected_point_, (std::vector<float>{5.0f, 6.0f, 7.0f}));
  EXPECT_EQ(StateFloat(1, 579), 0.25f);
}

TEST_F(StepCTest, TargetModeTakesThePitchFromTheTargetsElevation) {
  PlantU8(kTargetMode, 1);
  PlantU32(kTargetCell, kTarget);
  PlantU8(kAimLock, 1);
  vc::MotionStepC(kRecord);
  EXPECT_EQ(log_, (std::vector<std::string>{"effect 50 72 84"}));
  // d = P - T = (0, -4, 3): the elevation angle of d against (0, -4, 0) is atan(3/4), positive
  // (d.z is not below 0), so 579 = |a| x 1 + K.
  const float a = std::acos(0.8f);
  EXPECT_NEAR(StateFloat(1, 579), a + 0.25f, 1e-6f);
  // Aim: L = |(0, 4)| = 4, v = (-0 x 4, -1 x 4, (0 + 1) - 3) = (-0, -4, -2).
  EXPECT_EQ(projected_point_, (std::vector<float>{1.0f, -2.0f, 1.0f}));
  EXPECT_EQ(ReadU32(kRecord + 160), kTarget);
}

TEST_F(StepCTest, AForgedTargetIsNotAimedAt) {
  PlantU8(kTargetMode, 1);
  PlantU32(kTargetCell, kDriven);  // a node, but no live object handle
  PlantU8(kAimLock, 1);
  vc::MotionStepC(kRecord);
  EXPECT_EQ(log_, (std::vector<std::string>{"effect 50 48 60"}));
  EXPECT_EQ(StateFloat(1, 579), 0.25f);
}

TEST_F(StepCTest, OverManyFramesTheYawOffsetFollowsTheSmoothingRuleAndTurnsTheAimPoint) {
  // Input C = 26: response -(4 x (1 x 0.5)^2) = -1; step S = 2 x 0.5 = 1. From 0 the rule gives
  // 1 (within S, above: plus S), -1 (farther: the target), -2, -3 (within S, not above: minus
  // S), -1 (farther), and so on.
  PlantU32(kAxes + 4, 26);
  const std::vector<float> expected = {1.0f, -1.0f, -2.0f, -3.0f, -1.0f, -2.0f, -3.0f, -1.0f};
  // Input D at rest (response 0): 0 - S, -2 S, then the target, and again.
  const std::vector<float> pitch = {-1.0f, -2.0f, 0.0f, -1.0f, -2.0f, 0.0f, -1.0f, -2.0f};
  for (size_t frame = 0; frame < expected.size(); ++frame) {
    EXPECT_EQ(vc::MotionStepC(kRecord), 0u);
    const float yaw = Field(496);
    EXPECT_EQ(yaw, expected[frame]) << frame;
    EXPECT_EQ(Field(500), pitch[frame]) << frame;
    // The free aim vector (-0, -1, -0) x 10 turned about the vertical reference axis by the
    // yaw offset, then about the driven object's first axis (x) by the pitch offset: 10 long,
    // |x| = 10 |sin yaw|, |z| = 10 cos yaw |sin pitch|.
    const float x = Field(184) - 1.0f;
    const float y = Field(188) - 2.0f;
    const float z = Field(192) - 3.0f;
    EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 10.0f, 1e-4f) << frame;
    EXPECT_NEAR(std::fabs(x), 10.0f * std::fabs(std::sin(yaw)), 1e-4f) << frame;
    EXPECT_NEAR(std::fabs(z), 10.0f * std::fabs(std::cos(yaw) * std::sin(Field(500))), 1e-4f)
        << frame;
  }
}

}  // namespace
}  // namespace tavo::test::script
