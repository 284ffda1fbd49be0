// Motion step B and its workers: the pitch from axis D (quadratic with the sign kept, relaxed to
// rest, clamped), the distance limit by pitch, the derived pitch, the steering vectors and the
// heading, the linked-flag test at its address, the recentre machine, the published state
// variables, the aim marker, and whole steps over many frames.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/motion_step_b_internal.h"
#include "script/view_control/view_control_api.h"
#include "script_view_control_motion_step_b_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

// ---- Pitch ---------------------------------------------------------------------------------

struct PitchCase {
  // Printed when an expectation fails, and turned into the test's own name by the generator at the
  // end of the instantiation, so it must be unique among the cases.
  const char* name;
  int32_t input_d;  // 0: not deflected
  // Goes to record +548. When set, the input and the relaxation are skipped, yet the clamp still
  // runs: the "frozen clamps high" case brings 1.5 down to 0.9.
  uint32_t frozen;
  // Starting values of record +460 and +464. The offset is the pitch's distance from the base
  // pitch 0.2, so the two are planted as a pair, such as 0.3 and 0.1.
  float pitch, offset;
  float want_pitch, want_offset;
};

// The offset after one deflected step: O - |q| q, fused, with q from the dead band, the frame
// step 2 and the rate.
float Deflected(float offset, int32_t input) {
  // Worked for input 75 and offset 0.1: the dead band leaves 50, two ticks make 100, the rate
  // gives q = 0.3, and the result is 0.1 - 0.09 = 0.01. Input -75 gives q = -0.3 and so 0.19;
  // taking |q| times q keeps the sign that a plain square would lose.
  const float v = static_cast<float>(input);
  const float w = v >= 0 ? v - 25.0f : v + 25.0f;
  const float q = static_cast<float>(static_cast<double>(w * 2.0f) * 0.003);
  // The product of two floats is exact in double, so the value is rounded late, as in a fused
  // step. Plain float arithmetic could differ in the last bit, and the cases compare with
  // EXPECT_EQ.
  return static_cast<float>(static_cast<double>(offset) -
                            static_cast<double>(std::fabs(q)) * static_cast<double>(q));
}

class MotionPitchTest : public MotionStepBTest, public ::testing::WithParamInterface<PitchCase> {};

// Runs one UpdatePitch on planted limits and checks both words, because a clamp has to move the
// offset along with the pitch. In "clamps low" the offset -0.75 falls to -0.84 and the pitch to
// -0.64; the pitch is then held at -0.6 and the offset rewritten to -0.8.
TEST_P(MotionPitchTest, MovesRelaxesAndClampsThePitch) {
  const PitchCase& c = GetParam();
  PlantFloat(kRecord + 444, kBaseB);
  PlantFloat(kRecord + 448, kLoB);
  PlantFloat(kRecord + 452, kHiB);
  PlantFloat(kRecord + 460, c.pitch);
  PlantFloat(kRecord + 464, c.offset);
  PlantU32(kRecord + 548, c.frozen);
  PlantU32(kInputD, static_cast<uint32_t>(c.input_d));
  PlantU32(kInputDActive, c.input_d != 0 ? 1 : 0);
  PlantU32(kFrameTicks, 2);
  vc::UpdatePitch(kRecord);
  EXPECT_EQ(ReadFloat(kRecord + 460), c.want_pitch) << c.name;
  EXPECT_EQ(ReadFloat(kRecord + 464), c.want_offset) << c.name;
}

// The two released cases fix the order of halving and snapping. Offset 0.3 becomes 0.15 and stays
// there. Offset 0.015 is itself above the snap threshold 0.01, but its half 0.0075 is below it and
// becomes 0, so the comparison must use the halved value.
INSTANTIATE_TEST_SUITE_P(
    StepB, MotionPitchTest,
    ::testing::Values(PitchCase{"up input lowers", 75, 0, 0.3f, 0.1f, Deflected(0.1f, 75) + 0.2f,
                                Deflected(0.1f, 75)},
                      PitchCase{"down input raises", -75, 0, 0.3f, 0.1f,
                                Deflected(0.1f, -75) + 0.2f, Deflected(0.1f, -75)},
                      PitchCase{"released relaxes", 0, 0, 0.5f, 0.3f, 0.15f + 0.2f, 0.15f},
                      PitchCase{"snaps to rest", 0, 0, 0.215f, 0.015f, 0.2f, 0.0f},
                      PitchCase{"frozen clamps high", 0, 1, 1.5f, 1.3f, 0.9f, 0.9f - 0.2f},
                      PitchCase{"clamps low", 75, 0, -0.55f, -0.75f, -0.6f, -0.6f - 0.2f}),
    [](const ::testing::TestParamInfo<PitchCase>& param_info) {
      // googletest accepts letters, digits and underscores in a parameterised test name, so the
      // spaces of the readable case names are replaced.
      std::string s = param_info.param.name;
      for (char& ch : s)
        if (ch == ' ') ch = '_';
      return s;
    });

// One point of the limit curve. at_lowest is the limit that applies at the lowest pitch; it is
// planted as a double at the image constant before the call, so a case can change the curve itself
// and not just the pitch.
struct LimitCase {
  float pitch;
  double at_lowest;
  float want;
};

TEST_F(MotionStepBTest, DistanceLimitIsPiecewiseLinearInThePitch) {
  // A pitch of -0.2 lies halfway between the lowest pitch -0.6 and the rest pitch 0.2, so the
  // limit is halfway between 1.5 and 6, about 3.75. The expected value is worked out in double and
  // rounded once to match exactly.
  const float mid = -0.2f;
  const float mid_want = static_cast<float>(1.5 + (6.0 - 1.5) * static_cast<double>(mid - kLoB) /
                                                      static_cast<double>(kBaseB - kLoB));
  const std::vector<LimitCase> cases = {
      {kBaseB, 1.5, 6.0f},  // the nominal distance at rest pitch
      {kLoB, 1.5, 1.5f},    // the lowest pitch's limit
      {kHiB, 1.5, 2.0f},    // the highest pitch's limit (the image's 2)
      {kLoB, 7.0, 6.0f},    // capped at the nominal distance
      {mid, 1.5, mid_want},
  };
  PlantFloat(kRecord + 444, kBaseB);
  PlantFloat(kRecord + 448, kLoB);
  PlantFloat(kRecord + 452, kHiB);
  PlantFloat(kRecord + 476, 6.0f);
  for (const LimitCase& c : cases) {
    PlantDouble(0x82015208, c.at_lowest);
    PlantFloat(kRecord + 460, c.pitch);
    EXPECT_EQ(vc::ComputePitchDistanceLimit(kRecord), c.want) << c.pitch;
    // A distance of 100 lies above every limit in the table, so applying the limit has to bring it
    // down to the value that ComputePitchDistanceLimit has just returned.
    PlantFloat(kRecord + 480, 100.0f);
    vc::ApplyPitchDistanceLimit(kRecord);
    EXPECT_EQ(ReadFloat(kRecord + 480), c.want);
  }
}

// current and blocked go to record +576 and +580. With both clear, the derived pitch is the pitch
// itself; with either set, the slope angle at +468 takes part. want_slope is what +468 holds
// afterwards, since the routine writes its result back there in those cases.
struct DerivedCase {
  uint32_t current, blocked;
  float pitch, slope;
  float want;
  float want_slope;
};

TEST_F(MotionStepBTest, DerivedPitchTakesTheLargerOrTheSlopeSum) {
  PlantFloat(kRecord + 444, kBaseB);
  PlantFloat(kRecord + 316 + 4, 6.0f);  // target point far from the subject
  const std::vector<DerivedCase> cases = {
      {0, 0, 0.5f, 0.77f, 0.5f, 0.77f},  // the slope angle survives
      {1, 0, 0.5f, 0.7f, 0.7f, 0.7f},    // the larger: the slope
      {0, 1, 0.5f, 0.3f, 0.5f, 0.5f},    // the larger: the pitch
      {1, 0, 0.0f, 0.1f, (0.1f + 0.0f) - kBaseB, (0.1f + 0.0f) - kBaseB},  // below rest
      {1, 0, 0.0f, -2.0f, -1.2f, -1.2f},                                   // floored
  };
  // With a flag set and the pitch at or above rest, the larger of pitch and slope wins. Below rest
  // the two are added and the base taken off: 0.1 + 0 - 0.2 = -0.1. For slope -2 the sum is -2.2,
  // which the floor raises to -1.2.
  for (const DerivedCase& c : cases) {
    PlantU32(kRecord + 576, c.current);
    PlantU32(kRecord + 580, c.blocked);
    PlantFloat(kRecord + 460, c.pitch);
    PlantFloat(kRecord + 468, c.slope);
    vc::UpdateDerivedPitch(kRecord);
    EXPECT_EQ(ReadFloat(kRecord + 456), c.want) << c.pitch << " " << c.slope;
    EXPECT_EQ(ReadFloat(kRecord + 468), c.want_slope);
  }
}

TEST_F(MotionStepBTest, OrbitTargetPointHangsTheSwungArmOffTheSubjectAndABlockOffset) {
  // Scratch vectors inside the range the fixture commits, clear of the objects, state blocks and
  // cells it plants.
  const uint32_t out = 0x82964000, axis = 0x82964010, arm = 0x82964020;
  PlantFloat(kRecord + 480, 6.0f);
  PlantFloat(kCurrentBlock + 12, 1.0f);  // current block offset (1, 0, 0)
  PlantFloat(kSavedBlock + 20, 5.0f);    // saved block offset (0, 0, 5)
  // Rest pitch 0: the arm is the heading times the distance, unturned.
  PlantFloat(kRecord + 460, 0.0f);
  // The subject stands at the origin and the heading is (0, 1, 0), so the arm is (0, 6, 0). The
  // two blocks carry offsets on different axes, which makes it visible in the result which block
  // the selector picked.
  vc::ComputeOrbitTargetPoint(out, kRecord, 0);
  EXPECT_EQ(ReadFloat(out), 0.0f);
  EXPECT_EQ(ReadFloat(out + 4), 6.0f);
  EXPECT_EQ(ReadFloat(out + 8), 5.0f);  // selector 0: the saved block
  vc::ComputeOrbitTargetPoint(out, kRecord, 1);
  EXPECT_EQ(ReadFloat(out), 1.0f);  // any other: the current block
  EXPECT_EQ(ReadFloat(out + 8), 0.0f);

  // A pitch swings the arm about the heading turned a quarter about the reference axis.
  PlantFloat(kRecord + 460, 0.3f);
  vc::ComputeOrbitTargetPoint(out, kRecord, 0);
  for (uint32_t i = 0; i < 3; ++i) {
    PlantFloat(axis + 4 * i, i == 1 ? 1.0f : 0.0f);
    PlantFloat(arm + 4 * i, i == 1 ? 6.0f : 0.0f);
  }
  // Rebuilds the expected arm in the same two turns: first the heading by a quarter about the
  // reference axis, which gives the swing axis, then the arm by the pitch about that axis. Using
  // the same rotation routine lets the comparison be exact.
  vc::RotateVectorAboutAxis(axis, 0, kReferenceAxis, kQuarter);
  vc::RotateVectorAboutAxis(arm, 0, axis, 0.3f);
  const float base[3] = {0.0f, 0.0f, 5.0f};
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(ReadFloat(out + 4 * i), base[i] + ReadFloat(arm + 4 * i)) << i;
  // A check that does not lean on the rotation routine: the height over the block offset must be 6
  // sin 0.3, about 1.77. The absolute value leaves the direction of the swing open.
  EXPECT_NEAR(std::fabs(ReadFloat(out + 8) - 5.0f), 6.0f * std::sin(0.3f), 1e-5);
}

// ---- Steering vectors and heading ------------------------------------------------------------

struct StickCase {
  int32_t c, d;  // 0: not deflected
  float sx, sy;
};

// The two axes are weighed differently. Input C loses the dead band of 25, so 26 gives 1 and -30
// gives -5. Input D gains 25 in magnitude and changes sign, so 26 gives -51 and -26 gives 51.
TEST_F(MotionStepBTest, StickVectorsWeighTheDrivenAxesByTheInputs) {
  const std::vector<StickCase> cases = {
      {26, 26, 1.0f, -51.0f}, {-30, -26, -5.0f, 51.0f}, {0, 30, 0.0f, -55.0f}};
  for (const StickCase& c : cases) {
    PlantU32(kInputC, static_cast<uint32_t>(c.c));
    PlantU32(kInputCActive, c.c != 0);
    PlantU32(kInputD, static_cast<uint32_t>(c.d));
    PlantU32(kInputDActive, c.d != 0);
    vc::ComputeStickMoveVectors(kRecord);
    // Axes X = (1, 0, 0) and Z = (0, 0, 1): m = (sx, 0, sy), normalised.
    const float len = std::sqrt(c.sy * c.sy + c.sx * c.sx);
    EXPECT_FLOAT_EQ(ReadFloat(kRecord + 340), c.sx / len) << c.c << " " << c.d;
    EXPECT_FLOAT_EQ(ReadFloat(kRecord + 348), c.sy / len);
  }
}

TEST_F(MotionStepBTest, IdleSticksLeaveThePrimaryHeadingZeroAndTheFallbackAsItWas) {
  PlantU32(kInputCActive, 0);
  PlantU32(kInputDActive, 0);
  PlantFloat(kRecord + 412, 1.0f);  // look (1, 0, 0), last look (0, 1, 0)
  PlantFloat(kRecord + 428, 1.0f);
  const float kept[3] = {7.0f, 8.0f, 9.0f};
  for (uint32_t i = 0; i < 3; ++i)
    PlantFloat(kRecord + 352 + 4 * i, kept[i]);
  // Both settings of the target mode word must behave alike while the sticks are idle. The
  // fallback at +352 keeps its planted 7, 8, 9, whereas the primary heading at +340 is written as
  // zero.
  for (uint32_t target_mode : {0u, 1u}) {
    PlantU32(kRecord + 552, target_mode);
    vc::ComputeStickMoveVectors(kRecord);
    for (uint32_t i = 0; i < 3; ++i) {
      // Masking off the sign bit accepts both +0 and -0.
      EXPECT_EQ(ReadU32(kRecord + 340 + 4 * i) & 0x7FFFFFFFu, 0u);
      EXPECT_EQ(ReadFloat(kRecord + 352 + 4 * i), kept[i]) << target_mode << " " << i;
    }
  }
  PlantU32(kRecord + 552, 0);

  // With input C deflected the fallback follows the look direction's change.
  PlantU32(kInputCActive, 1);
  PlantU32(kInputC, 26);
  // The change is taken as last look minus look: (0, 1, 0) - (1, 0, 0) = (-1, 1, 0), which
  // normalises to about (-0.707, 0.707, 0). The primary heading is the driven X axis, since input
  // C of 26 leaves a weight of 1.
  vc::ComputeStickMoveVectors(kRecord);
  EXPECT_FLOAT_EQ(ReadFloat(kRecord + 340), 1.0f);
  EXPECT_FLOAT_EQ(ReadFloat(kRecord + 352), -std::sqrt(0.5f));
  EXPECT_FLOAT_EQ(ReadFloat(kRecord + 356), std::sqrt(0.5f));

  // An unchanged look direction gives a zero fallback; in target mode the first axis, turned
  // away while the facing angle is positive.
  PlantFloat(kRecord + 428, 0.0f);
  PlantFloat(kRecord + 424, 1.0f);
  vc::ComputeStickMoveVectors(kRecord);
  EXPECT_EQ(ReadFloat(kRecord + 352), 0.0f);
  PlantU32(kRecord + 552, 1);
  PlantFloat(kRecord + 488, 0.5f);
  vc::ComputeStickMoveVectors(kRecord);
  // Compared as bit patterns because -0 equals 0 as a float. The expected words show that the
  // whole axis (1, 0, 0) was negated, its zero component included.
  EXPECT_EQ(ReadU32(kRecord + 352), 0xBF800000u);  // -1
  EXPECT_EQ(ReadU32(kRecord + 356), 0x80000000u);  // -0
}

TEST_F(MotionStepBTest, NodeAxisZIsPrefilledByTheHandleBeforeTheAxesAreRead) {
  // The flag word is reached through the object's handle at +8, then the word in that cell, then
  // +8 of the record it names.
  const uint32_t out = 0x82964000, cell = 0x82964100, link = 0x82964200;
  // The axes routine writes nothing here, so the pre-fill stays visible.
  uint32_t axes_calls = 0;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x8221FDC0, [&](uint32_t transform, uint32_t, uint32_t, uint32_t z) {
        EXPECT_EQ(transform, kDrivenGlobal);
        EXPECT_EQ(z, out);
        ++axes_calls;
      });
  struct Case {
    uint32_t handle, link_word, flags;
    float want_z;  // -1: not pre-filled
  };
  // Bit 3 of the flags chooses the pre-fill: with 0x08 it is (0, 0, 1), with 0x07 it is zero. A
  // null link word also gives zero. A null handle skips the pre-fill, so the planted 9s remain.
  for (const Case& c : {Case{cell, link, 0x08, 1.0f}, Case{cell, link, 0x07, 0.0f},
                        Case{cell, 0, 0x08, 0.0f}, Case{0, link, 0x08, -1.0f}}) {
    for (uint32_t i = 0; i < 3; ++i)
      PlantFloat(out + 4 * i, 9.0f);
    PlantU32(kDrivenObject + 8, c.handle);
    PlantU32(cell, c.link_word);
    PlantU32(link + 8, c.flags);
    vc::ComputeNodeAxisZ(out, kDriven);
    EXPECT_EQ(ReadFloat(out + 8), c.want_z < 0 ? 9.0f : c.want_z) << c.handle << " " << c.flags;
    EXPECT_EQ(ReadFloat(out), c.want_z < 0 ? 9.0f : 0.0f);
  }
  // One axes call per case, including those with a null handle or link: the pre-fill does not
  // replace the read of the axes.
  EXPECT_EQ(axes_calls, 4u);
}

// Being deflected and turning are separate. An input of 12 leaves the heading where it was, yet it
// still clears the stamp at +616, sets bit 0x80 and writes 7 and 8 to variables 584 and 581, in
// the saved block but not in the current one.
TEST_F(MotionStepBTest, HeadingTurnsWithInputCBeyondItsDeadBandAndMarksTheSnapshot) {
  PlantU32(kInputCActive, 1);
  PlantU32(kInputC, 12);
  PlantU32(kRecord + 616, 77);
  vc::UpdateHeadingFromInput(kRecord);
  EXPECT_EQ(ReadFloat(kRecord + 208), 0.0f);  // 12 turns by nothing
  EXPECT_EQ(ReadFloat(kRecord + 212), 1.0f);
  EXPECT_EQ(ReadU32(kRecord + 616), 0u);
  EXPECT_EQ(ReadU16(kSavedBlock + 114) & 0x80, 0x80);
  EXPECT_EQ(ReadU16(kCurrentBlock + 114) & 0x80, 0);
  EXPECT_EQ(BlockFloat(kSavedBlock, 584), 7.0f);
  EXPECT_EQ(BlockFloat(kSavedBlock, 581), 8.0f);
  EXPECT_EQ(BlockFloat(kCurrentBlock, 584), 0.0f);

  PlantU32(kInputC, 13);  // one step of the rate about the reference axis
  vc::UpdateHeadingFromInput(kRecord);
  // The turn is (13 - 12) times one tick times 0.01, so 0.01 radian. The absolute value leaves the
  // direction of the turn open.
  EXPECT_NEAR(std::fabs(ReadFloat(kRecord + 208)), std::sin(0.01f), 1e-6);
  EXPECT_NEAR(ReadFloat(kRecord + 212), std::cos(0.01f), 1e-6);
}

TEST_F(MotionStepBTest, IdleHeadingFollowsTheDrivenAxisOrTheSubjectsWhenVertical) {
  PlantU32(kInputCActive, 0);
  PlantTransform(kDrivenGlobal, 1, 0, 0, 0, 3, 4, 0, 6, 2);  // second axis (0, 3, 4)
  // The second axis (0, 3, 4) loses its height to become (0, 3, 0) and is then normalised to (0,
  // 1, 0).
  vc::UpdateHeadingFromInput(kRecord);
  EXPECT_EQ(ReadFloat(kRecord + 208), 0.0f);
  EXPECT_EQ(ReadFloat(kRecord + 212), 1.0f);  // flattened and normalised
  EXPECT_EQ(ReadFloat(kRecord + 216), 0.0f);

  // A vertical axis has no length left once flattened, so there is nothing to normalise and the
  // subject's second axis takes over. Its height of 0.8 is kept, which shows that this path does
  // not flatten.
  PlantTransform(kDrivenGlobal, 1, 0, 0, 0, 0, 1, 0, 6, 2);  // vertical second axis
  PlantTransform(kSubjectGlobal, 0, 1, 0, 0.6f, 0, 0.8f, 0, 0, 0);
  vc::UpdateHeadingFromInput(kRecord);
  EXPECT_EQ(ReadFloat(kRecord + 208), 0.6f);  // the subject's, not flattened
  EXPECT_EQ(ReadFloat(kRecord + 216), 0.8f);

  // With record +572 set, an idle step must not rewrite the heading. The subject is turned first,
  // so that a rewrite would change x from 0.6 to 0.
  PlantU32(kRecord + 572, 1);  // kept
  PlantTransform(kSubjectGlobal, 1, 0, 0, 0, 1, 0, 0, 0, 0);
  vc::UpdateHeadingFromInput(kRecord);
  EXPECT_EQ(ReadFloat(kRecord + 208), 0.6f);
}

TEST_F(MotionStepBTest, TheFrameStepIsASignedWordInThePitchAndTheTurn) {
  PlantFloat(kRecord + 444, kBaseB);
  PlantFloat(kRecord + 448, kLoB);
  PlantFloat(kRecord + 452, kHiB);
  PlantFloat(kRecord + 460, 0.3f);
  PlantFloat(kRecord + 464, 0.1f);
  PlantU32(kInputD, 75);
  PlantU32(kInputDActive, 1);
  // Read as signed, the step gives q = 50 x -1 x 0.003 = -0.15 and the offset rises from 0.1 to
  // 0.1225. Read as unsigned it would be over four thousand million ticks, and the pitch would end
  // at its lower clamp.
  PlantU32(kFrameTicks, 0xFFFFFFFFu);  // a step of -1
  vc::UpdatePitch(kRecord);
  const float q = static_cast<float>(static_cast<double>(50.0f * -1.0f) * kPitchRate);
  const float offset = std::fma(-std::fabs(q), q, 0.1f);
  EXPECT_EQ(ReadFloat(kRecord + 464), offset);
  EXPECT_EQ(ReadFloat(kRecord + 460), offset + kBaseB);

  // Input C of 13 turns the heading one rate step, backwards for a step of -1.
  PlantU32(kInputCActive, 1);
  PlantU32(kInputC, 13);
  PlantU32(kFrameTicks, 1);
  vc::UpdateHeadingFromInput(kRecord);
  const float forward_x = ReadFloat(kRecord + 208), forward_y = ReadFloat(kRecord + 212);
  // Without this the mirrored comparison below would also pass if the heading had not turned at
  // all.
  ASSERT_NE(forward_x, 0.0f);
  // The heading goes back to its start, because the routine turns whatever the record holds;
  // otherwise the backward step would just undo the forward one.
  PlantFloat(kRecord + 208, 0.0f);
  PlantFloat(kRecord + 212, 1.0f);
  PlantU32(kFrameTicks, 0xFFFFFFFFu);
  vc::UpdateHeadingFromInput(kRecord);
  EXPECT_FLOAT_EQ(ReadFloat(kRecord + 208), -forward_x);
  EXPECT_FLOAT_EQ(ReadFloat(kRecord + 212), forward_y);
}

// ---- Linked flag, recentre and publishing ----------------------------------------------------

TEST_F(MotionStepBTest, LinkedFlagIsBitZeroOfTheLinkedRecordAtItsAddress) {
  // The chain under test is node +4 to the object, object +8 to the cell, the cell to the record,
  // record +328 to the linked record, and bit 0 of that record's word at +4.
  const uint32_t cell = 0x82964100, record = 0x82964200, linked = 0x82964600;
  PlantU32(kSecondObject + 8, cell);
  PlantU32(cell, record);
  struct Case {
    uint32_t node, linked_word, bits;
    uint32_t want;
  };
  // A value of 3 must answer 1 and not 3, and 2 must answer 0, so bit 0 alone is returned. A null
  // linked record and a null node both answer 0.
  for (const Case& c : {Case{kSecond, linked, 3, 1}, Case{kSecond, linked, 2, 0},
                        Case{kSecond, 0, 1, 0}, Case{0, linked, 1, 0}}) {
    PlantU32(record + 328, c.linked_word);
    PlantU32(linked + 4, c.bits);
    EXPECT_EQ(vc::kTestNodeLinkedFlag(c.node), c.want) << c.node << " " << c.bits;
  }
}

TEST_F(MotionStepBTest, TheFocusStateSetsTheFocusDistanceAndRequestsOneRecentre) {
  // The subject's actor record names state 77.
  PlantU32(kSubjectObject + 12, 0x82964300);
  PlantU32(0x82964300, 0x82964400);
  PlantU32(0x82964404, 0x82964500);
  PlantU32(0x82964508, 77);
  PlantU32(kRecord + 508, 77);
  // The state number 77 is found through four links from the subject's object and compared with
  // record +508. On a match the focus distance 3 goes into both the nominal distance at +476 and
  // the distance at +480.
  vc::UpdateSubjectStateFlags(kRecord);
  EXPECT_EQ(ReadFloat(kRecord + 476), 3.0f);
  EXPECT_EQ(ReadFloat(kRecord + 480), 3.0f);
  EXPECT_EQ(ReadU32(kRecord + 540), 1u);
  EXPECT_EQ(ReadU32(kRecord + 556), 1u);
  // The request is cleared by hand while the latch at +540 stays set. A second call in the same
  // state must then leave it clear, or the recentre would start again every frame.
  PlantU32(kRecord + 556, 0);
  vc::UpdateSubjectStateFlags(kRecord);  // latched: no second request
  EXPECT_EQ(ReadU32(kRecord + 556), 0u);
  PlantU32(kRecord + 508, 78);  // leaving the state clears the latch
  vc::UpdateSubjectStateFlags(kRecord);
  EXPECT_EQ(ReadU32(kRecord + 540), 0u);
}

TEST_F(MotionStepBTest, SubjectStateBranchesMarkTheSnapshot) {
  // The motion vector (3, 4, 0) has length 5, and the expected variables 581 and 587 are a quarter
  // of it, 1.25.
  PlantFloat(kSubjectMotion, 3.0f);
  PlantFloat(kSubjectMotion + 4, 4.0f);  // length 5, z 0: below the height bound
  vc::UpdateSubjectStateFlags(kRecord);
  EXPECT_EQ(ReadU16(kSavedBlock + 114), 0x80);
  EXPECT_EQ(ReadU16(kSavedBlock + 112), 0x22);
  EXPECT_EQ(BlockFloat(kSavedBlock, 581), 5.0f * 0.25f);
  EXPECT_EQ(BlockFloat(kSavedBlock, 587), 5.0f * 0.25f);
  EXPECT_EQ(BlockFloat(kCurrentBlock, 581), 0.0f);

  PlantFloat(kSubjectMotion + 8, 5.0f);  // not below the bound: only +600 is cleared
  PlantU32(kRecord + 600, 1);
  // Offset 24 + 32 is variable 581, 4 x (581 - 573) bytes into the floats. Zeroing it removes the
  // 1.25 left by the first call, so a new write would show.
  PlantFloat(kSavedBlock + 24 + 32, 0.0f);
  vc::UpdateSubjectStateFlags(kRecord);
  EXPECT_EQ(ReadU32(kRecord + 600), 0u);
  EXPECT_EQ(BlockFloat(kSavedBlock, 581), 0.0f);

  // Clearing the active word here means a later UpdatePitch sees axis D as released, whatever
  // value the axis still holds.
  PlantU32(kRecord + 592, 1);  // the forced branch: rest pitch, input D silenced
  PlantU32(kInputDActive, 1);
  vc::UpdateSubjectStateFlags(kRecord);
  EXPECT_EQ(ReadFloat(kRecord + 444), kDistanceFactor);
  EXPECT_EQ(ReadU32(kInputDActive), 0u);
}

// The limits 0.3 and 1.6 themselves are rejected, and the sign of the angle does not matter. For
// 1.0 the distance from the centre is about 0.571, so h = (0.3 - 0.571) x 5 = -1.354 and the
// offset written is about 0.677, in the saved block alone. The 99 marks an untouched component.
TEST_F(MotionStepBTest, FacingOffsetInsideTheOpenBandOnly) {
  PlantFloat(kSubjectMotion, 5.0f);
  struct Case {
    float facing;
    bool written;
  };
  for (const Case& c :
       {Case{1.0f, true}, Case{-1.0f, true}, Case{0.3f, false}, Case{1.6f, false}}) {
    PlantFloat(kSavedBlock + 4, 99.0f);
    PlantFloat(kRecord + 488, c.facing);
    vc::UpdateFacingOffsetVector(kRecord);
    const float g = std::fabs(1.0f - kCentre);
    const float h = (0.3f - g) * 5.0f;
    const float y = static_cast<float>(0.5 * static_cast<double>(-h));
    EXPECT_EQ(ReadFloat(kSavedBlock + 4), c.written ? y : 99.0f) << c.facing;
    EXPECT_EQ(ReadFloat(kCurrentBlock + 4), 0.0f);
  }
}

TEST_F(MotionStepBTest, UnderTheAimLockTheFacingOffsetFollowsTheDrivenObjectsBearing) {
  PlantU32(kAimLock, 1);
  PlantFloat(kSubjectMotion, 5.0f);
  const uint32_t u = 0x82964000, d = 0x82964010;
  PlantFloat(u + 4, -1.0f);  // the subject's negated second axis
  struct Case {
    float px, py;
    int kind;  // 0: near bearing, 1: far bearing, 2: straight ahead, 3: nothing
  };
  // The subject faces -Y from the origin. (6, -6) lies 45 degrees off: 0.785 - 0.3 = 0.485, giving
  // an offset of about 1.21. (6, 6) lies 135 degrees off: pi - 2.356 = 0.785, giving about 1.96.
  // With x = 0.1 the bearing is almost straight ahead or almost straight behind.
  for (const Case& c : {Case{6, -6, 0}, Case{6, 6, 1}, Case{0.1f, -6, 2}, Case{0.1f, 6, 3}}) {
    for (uint32_t i = 0; i < 3; ++i)
      PlantFloat(kSavedBlock + 4 * i, 99.0f);
    PlantTransform(kDrivenGlobal, 1, 0, 0, 0, 1, 0, c.px, c.py, 2);
    PlantFloat(d, c.px);
    PlantFloat(d + 4, c.py);
    PlantFloat(d + 8, 2.0f);
    // The bearing comes from the same angle routine, which keeps the expected offsets exact to the
    // last bit.
    const float a = std::fabs(vc::SignedAngleXY(u, d));
    vc::UpdateFacingOffsetVector(kRecord);
    const float e = c.kind == 0 ? a - 0.3f : 3.1415927f - a;
    const float want[4][3] = {{0.0f, (e * 5.0f) * 0.5f, 13.0f},
                              {0.0f, (e * 5.0f) * 0.5f, 13.0f},
                              {0.0f, 0.0f, 12.0f},
                              {99.0f, 99.0f, 99.0f}};
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(ReadFloat(kSavedBlock + 4 * i), want[c.kind][i]) << c.kind << " " << i;
    EXPECT_EQ(ReadFloat(kCurrentBlock + 8), 0.0f);
  }
}

TEST_F(MotionStepBTest, LargeTurnsWhileLinkedMarkTheSnapshot) {
  // Builds the chain that kTestNodeLinkedFlag walks from the second object, ending in a word with
  // bit 0 set. Without the link, the large turn below would not be the sole condition being
  // tested.
  PlantU32(kSecondObject + 8, 0x82964100);
  PlantU32(0x82964100, 0x82964200);
  PlantU32(0x82964200 + 328, 0x82964600);
  PlantU32(0x82964604, 1);
  PlantFloat(kRecord + 488, -1.5f);
  vc::FlagTurnWhileLinked(kRecord);
  EXPECT_EQ(ReadU16(kSavedBlock + 114), 0);
  PlantFloat(kRecord + 488, -2.5f);
  vc::FlagTurnWhileLinked(kRecord);
  EXPECT_EQ(ReadU16(kSavedBlock + 114), 0x80);
}

TEST_F(MotionStepBTest, IdleTimeStartsARecentreThatTurnsUntilTheDrivenAxisMeetsTheHeading) {
  // The driven axis stands at a right angle to the subject's second axis. If they already agreed,
  // the recentre would finish in the call that starts it and the words checked below would be
  // clear.
  PlantTransform(kDrivenGlobal, 0, -1, 0, 1, 0, 0, 0, 6, 2);  // second axis (1, 0, 0)
  PlantFloat(kRecord + 208, 0.3f);
  PlantU32(kClock, 1000);
  PlantU32(kRecord + 616, 800);  // 200 units idle, past the delay of 100
  vc::UpdateRecentre(kRecord);
  EXPECT_EQ(ReadU32(kRecord + 560), 1u);
  EXPECT_EQ(ReadU32(kRecord + 556), 1u);
  EXPECT_EQ(ReadU32(kRecord + 552), 1u);
  // Starting the recentre also restarts the idle time, so the same stretch of idle time does not
  // trigger another one.
  EXPECT_EQ(ReadU32(kRecord + 616), 1000u);
  EXPECT_EQ(ReadFloat(kRecord + 208), 0.0f);  // the subject's second axis
  EXPECT_EQ(ReadFloat(kRecord + 212), 1.0f);
  EXPECT_EQ(ReadU16(kSavedBlock + 114) & 0x80, 0x80);
  EXPECT_EQ(ReadU16(kSavedBlock + 112) & 0x08, 0x08);

  // Once the driven object's second axis meets the heading the recentre is over.
  PlantTransform(kDrivenGlobal, 1, 0, 0, 0, 1, 0, 0, 6, 2);
  vc::UpdateRecentre(kRecord);
  EXPECT_EQ(ReadU32(kRecord + 556), 0u);
  EXPECT_EQ(ReadU32(kRecord + 552), 0u);
  EXPECT_EQ(ReadU32(kRecord + 560), 0u);
}

TEST_F(MotionStepBTest, AKeptHeadingEndsARequestedRecentreInTheSameStep) {
  // The driven axis is again a quarter turn away from the new heading, so it is the keep flag at
  // +572, not alignment, that ends the recentre here.
  PlantTransform(kDrivenGlobal, 0, -1, 0, 1, 0, 0, 0, 6, 2);
  PlantU32(kRecord + 572, 1);
  PlantU8(kRecentreCell, 1);
  PlantFloat(kRecord + 208, 0.3f);
  vc::UpdateRecentre(kRecord);
  EXPECT_EQ(ReadFloat(kRecord + 208), 0.0f);  // replaced by the subject's second axis
  EXPECT_EQ(ReadU32(kRecord + 552), 0u);
  EXPECT_EQ(ReadU32(kRecord + 556), 0u);
  EXPECT_EQ(ReadU32(kRecord + 560), 0u);
  // Bit 0x08 belongs to a recentre still under way, so one that ends in its first step leaves it
  // clear.
  EXPECT_EQ(ReadU16(kSavedBlock + 112) & 0x08, 0);
}

TEST_F(MotionStepBTest, IdleTimeAcrossTheClockWrapIsSmall) {
  PlantU32(kRecord + 616, 0xFFFFFFF0u);
  // The unsigned difference wraps: 0x10 - 0xFFFFFFF0 = 0x20, far below the delay of 100. A signed
  // or widened comparison could take it for a long idle time and start a recentre.
  PlantU32(kClock, 0x10);  // 32 units
  vc::UpdateRecentre(kRecord);
  EXPECT_EQ(ReadU32(kRecord + 556), 0u);
  EXPECT_EQ(BlockFloat(kSavedBlock, 578), 11.0f);  // the idle yaw range, snapshot only
  EXPECT_EQ(BlockFloat(kCurrentBlock, 578), 0.0f);

  PlantU32(kInputCActive, 1);  // any input restarts the idle time
  vc::UpdateRecentre(kRecord);
  EXPECT_EQ(ReadU32(kRecord + 616), 0x10u);
}

TEST_F(MotionStepBTest, PublishingWritesPitchAndDistanceAndMarksLargeChanges) {
  PlantFloat(kRecord + 456, 0.25f);
  PlantFloat(kRecord + 480, 4.0f);
  // Record +484 holds the distance of the previous publish. A change of 0.2 is not marked, while
  // the change of 1.0 further down writes 9 to variables 581 and 587 and adds bit 0x80 to the
  // saved flags. Publishing then stores the new distance here for the next comparison.
  PlantFloat(kRecord + 484, 4.2f);
  PlantFloat(kRecord + 212, 1.0f);
  vc::PublishMotionState(kRecord);
  for (uint32_t block : {kCurrentBlock, kInitialBlock, kSavedBlock}) {
    EXPECT_EQ(BlockFloat(block, 579), 0.25f);
    EXPECT_EQ(BlockFloat(block, 573), 4.0f);
    EXPECT_EQ(BlockFloat(block, 574), 4.0f);
    EXPECT_EQ(ReadU16(block + 114), 0x4000);
  }
  EXPECT_EQ(ReadFloat(kStateRecord + 68), 1.0f);  // the heading, then the reference axis
  EXPECT_EQ(ReadFloat(kStateRecord + 84), 1.0f);
  EXPECT_EQ(BlockFloat(kSavedBlock, 581), 0.0f);
  EXPECT_EQ(ReadFloat(kRecord + 484), 4.0f);

  PlantFloat(kRecord + 484, 5.0f);
  vc::PublishMotionState(kRecord);
  EXPECT_EQ(BlockFloat(kSavedBlock, 581), 9.0f);
  EXPECT_EQ(BlockFloat(kSavedBlock, 587), 9.0f);
  EXPECT_EQ(BlockFloat(kCurrentBlock, 581), 0.0f);
  EXPECT_EQ(ReadU16(kSavedBlock + 114), 0x4080);

  // The blocked flag marks every step, whatever the change.
  PlantFloat(kSavedBlock + 24 + 4 * 8, 0.0f);
  PlantU32(kRecord + 580, 1);
  vc::PublishMotionState(kRecord);
  EXPECT_EQ(BlockFloat(kSavedBlock, 581), 9.0f);
}

// ---- Aim marker ------------------------------------------------------------------------------

TEST_F(MotionStepBTest, AimOutsideTheFacingBandShowsTheMarkerAtTheAxisAndQueriesNothing) {
  PlantFloat(kRecord + 488, 2.0f);
  PlantFloat(kRecord + 184, 7.0f);
  vc::UpdateAimMarker(kRecord);
  EXPECT_TRUE(queries_.empty());
  // The quad is still submitted, with zero corners and size and sprite 34 (0x22). There is no
  // projection and no effect entry, and the earlier aim point at +184 stays in place.
  EXPECT_EQ(log_, (CallLog{"quad 1 3 0.0000 0.0000 0.0000 0.0000 0.0000 34"}));
  EXPECT_EQ(ReadU32(kAimCell + 4), 0xBF800000u);  // the subject's negated second axis
  EXPECT_EQ(ReadFloat(kRecord + 184), 7.0f);
}

TEST_F(MotionStepBTest, AimWithoutAHitEndsAtTheSegmentsEnd) {
  PlantFloat(kRecord + 444, 0.2f);
  PlantFloat(kRecord + 460, 0.1f);
  projected_y_shift_ = 1.5f;  // on screen
  PlantU32(kLockedCell, 0x1234);
  vc::UpdateAimMarker(kRecord);
  ASSERT_EQ(queries_.size(), 1u);
  // The segment climbs as the pitch falls below the base: (0.2 - 0.1) x 100 = 10 over a length of
  // 100. With the start one unit above the subject, the aim point ends at height 11.
  const float dz = (0.2f - 0.1f) * kAimLength;
  EXPECT_EQ(queries_[0].start[2], 1.0f);  // one above the subject
  EXPECT_EQ(queries_[0].delta[1], -kAimLength);
  EXPECT_EQ(queries_[0].delta[2], dz);
  EXPECT_EQ(queries_[0].mode, 2u);
  EXPECT_EQ(ReadFloat(kRecord + 188), -kAimLength);
  EXPECT_EQ(ReadFloat(kRecord + 192), 1.0f + dz);
  EXPECT_EQ(ReadU32(kLockedCell), 0u);
  const float len = std::sqrt(dz * dz + kAimLength * kAimLength);
  EXPECT_FLOAT_EQ(ReadFloat(kAimCell + 4), -kAimLength / len);
  EXPECT_FLOAT_EQ(ReadFloat(kAimCell + 8), dz / len);
  ASSERT_EQ(log_.size(), 3u);
  EXPECT_EQ(log_[1], "effect 50 82C6C410 82C6C41C 17");
  // The projection double gives y = -100 / 100 + 1.5 = 0.5. The quad spreads by the half sizes at
  // record +676 and +680, so it runs from -0.1 to 0.1 across and from 0.3 to 0.7 in height.
  const float y = -kAimLength / 100.0f + 1.5f;
  EXPECT_EQ(log_[2], "quad 1 3 " + F(-0.1f) + " " + F(y - 0.2f) + " " + F(0.1f) + " " +
                         F(y + 0.2f) + " 16.000 17");
}

TEST_F(MotionStepBTest, AimAtAnObjectLocksItsCandidate) {
  const uint32_t hit = 0x82964100, hit_global = 0x82964200, candidate = 0x82964800;
  PlantU32(hit, 2);
  PlantU32(hit + 36, hit_global);
  PlantTransform(hit_global, 1, 0, 0, 0, 1, 0, 3, 4, 5);
  // A candidate is a pair: the value to lock at +116 and the node to match at +132, with the
  // number in use as a halfword at +148.
  PlantU32(kRecord + 116, candidate);
  PlantU32(kRecord + 132, hit);
  PlantU16(kRecord + 148, 1);
  PlantU32(kAimLock, 1);
  hits_.push_back(Hit{{3, 4, 5}, {0, 0, 1}, hit});
  vc::UpdateAimMarker(kRecord);
  ASSERT_EQ(queries_.size(), 1u);
  EXPECT_EQ(queries_[0].mode, 1u);  // aim lock: objects only
  EXPECT_EQ(ReadFloat(kRecord + 184), 3.0f);
  // The aim point is the hit object's own position (3, 4, 5) with one added to the height. The
  // object hit also has its own effect vectors, marker size 24 and sprite 34.
  EXPECT_EQ(ReadFloat(kRecord + 192), 6.0f);  // raised by one
  EXPECT_EQ(ReadU32(kLockedCell), candidate);
  ASSERT_EQ(log_.size(), 3u);
  EXPECT_EQ(log_[1], "effect 50 82C6C428 82C6C434 17");
  EXPECT_NE(log_[2].find(" 24.000 34"), std::string::npos) << log_[2];

  // A hit on the second object counts as a surface hit.
  log_.clear();
  // The second object gets the same transform at (3, 4, 5), so being treated as an ordinary object
  // would show as an aim point of (3, 4, 6). The bare hit point (1, 2, 3) is expected, and the
  // earlier lock is cleared.
  PlantU32(kSecond + 36, hit_global);
  hits_.push_back(Hit{{1, 2, 3}, {0, 0, 1}, kSecond});
  vc::UpdateAimMarker(kRecord);
  EXPECT_EQ(ReadFloat(kRecord + 184), 1.0f);
  EXPECT_EQ(ReadFloat(kRecord + 192), 3.0f);
  EXPECT_EQ(ReadU32(kLockedCell), 0u);
  EXPECT_EQ(log_[1], "effect 50 82C6C410 82C6C41C 17");
}

TEST_F(MotionStepBTest, AnObjectHitOutsideTheCandidatesStillAimsAsAnObjectHit) {
  const uint32_t hit = 0x82964100, hit_global = 0x82964200;
  PlantU32(hit, 2);
  PlantU32(hit + 36, hit_global);
  PlantTransform(hit_global, 1, 0, 0, 0, 1, 0, 3, 4, 5);
  // The node is in the table but the count below is zero, so it must not be matched. Losing the
  // lock does not change the kind of hit: the raised aim point, the effect and the marker stay
  // those of an object.
  PlantU32(kRecord + 132, hit);
  PlantU16(kRecord + 148, 0);  // no candidate in use
  PlantU32(kLockedCell, 0x1234);
  hits_.push_back(Hit{{3, 4, 5}, {0, 0, 1}, hit});
  vc::UpdateAimMarker(kRecord);
  EXPECT_EQ(ReadU32(kLockedCell), 0u);
  EXPECT_EQ(ReadFloat(kRecord + 192), 6.0f);
  ASSERT_EQ(log_.size(), 3u);
  EXPECT_EQ(log_[1], "effect 50 82C6C428 82C6C434 17");
  EXPECT_NE(log_[2].find(" 24.000 34"), std::string::npos) << log_[2];
}

TEST_F(MotionStepBTest, AnAimPointOffTheViewPutsTheMarkerAtTheFixedPosition) {
  // The segment's end projects to y = -100 / 100 + 0.5 = -0.5, which is off the view. The aim
  // direction falls back to the subject's negated second axis, and the marker is drawn around (5,
  // 5). The effect is still raised.
  projected_y_shift_ = 0.5f;  // y below zero
  vc::UpdateAimMarker(kRecord);
  EXPECT_EQ(ReadU32(kAimCell + 4), 0xBF800000u);
  ASSERT_EQ(log_.size(), 3u);
  EXPECT_EQ(log_[2],
            "quad 1 3 " + F(4.9f) + " " + F(4.8f) + " " + F(5.1f) + " " + F(5.2f) + " 16.000 17");
}

// The accepted screen range is closed: x at either bound and y at zero still aim at the point.
TEST_F(MotionStepBTest, TheAimPointsScreenRangeIsClosed) {
  PlantFloat(kRecord + 444, 0.2f);
  PlantFloat(kRecord + 460, 0.1f);  // the segment rises by 10 over 100
  struct Case {
    float shift, low, high;
    bool on_screen;
  };
  // x projects to 0 and y to shift - 1. A shift of 1.0 puts y right on zero and is accepted, while
  // 0.99 gives -0.01 and is not. The other cases move the x bounds instead: exactly 0 on either
  // side is accepted, and 1e-7 past it is rejected.
  for (const Case& c : {Case{1.0f, -1.0f, 1.0f, true}, Case{0.99f, -1.0f, 1.0f, false},
                        Case{1.5f, 0.0f, 1.0f, true}, Case{1.5f, -1.0f, 0.0f, true},
                        Case{1.5f, 1e-7f, 1.0f, false}, Case{1.5f, -1.0f, -1e-7f, false}}) {
    log_.clear();
    projected_y_shift_ = c.shift;
    PlantFloat(0x8201528C, c.low);
    PlantFloat(0x82015288, c.high);
    vc::UpdateAimMarker(kRecord);
    const float len = std::sqrt(10.0f * 10.0f + kAimLength * kAimLength);
    EXPECT_FLOAT_EQ(ReadFloat(kAimCell + 8), c.on_screen ? 10.0f / len : 0.0f) << c.shift;
    ASSERT_EQ(log_.size(), 3u);
    EXPECT_EQ(log_[2].find("quad 1 3 " + F(c.on_screen ? -0.1f : 4.9f)), 0u) << log_[2];
  }
}

// ---- Whole steps -----------------------------------------------------------------------------

TEST_F(MotionStepBTest, TheGateStopsTheStepBeforeAnythingIsRead) {
  PlantU8(kGateCell, 1);
  // A step that runs copies the bound cells into the input words, so a surviving pattern shows
  // that the gate was tested before the inputs were fetched.
  PlantU32(kInputD, 0x5A5A5A5A);
  PlantFloat(kRecord + 412, 9.0f);
  EXPECT_EQ(vc::MotionStepB(kRecord), 3u);
  EXPECT_EQ(ReadU32(kInputD), 0x5A5A5A5Au);
  EXPECT_EQ(ReadFloat(kRecord + 412), 9.0f);
  EXPECT_TRUE(queries_.empty());
  EXPECT_TRUE(log_.empty());

  // Record +596 overrides the gate: the gate byte is still 1, yet the step now runs and answers 0
  // instead of 3.
  PlantU32(kRecord + 596, 1);  // lifted
  EXPECT_EQ(vc::MotionStepB(kRecord), 0u);
  EXPECT_FALSE(queries_.empty());
}

TEST_F(MotionStepBTest, ARecordNoSetUpFilledIsLeftAlone) {
  // A null driven object ends the step early with the ordinary answer 0. The nominal distance at
  // +476 stays 0, so the per-step tuning was not loaded either.
  PlantU32(kRecord + 100, 0);
  EXPECT_EQ(vc::MotionStepB(kRecord), 0u);
  EXPECT_TRUE(queries_.empty());
  EXPECT_EQ(BlockFloat(kCurrentBlock, 573), 0.0f);
  EXPECT_EQ(ReadFloat(kRecord + 476), 0.0f);
}

TEST_F(MotionStepBTest, UnboundSlotsReadAsZeroAndReceiveNothing) {
  // No gate, recentre, locked-target or aim-direction cell: the step runs whole.
  for (uint32_t offset : {60u, 68u, 44u, 80u})
    PlantU32(kRecord + offset, 0);
  projected_y_shift_ = 1.5f;
  EXPECT_EQ(vc::MotionStepB(kRecord), 0u);
  EXPECT_EQ(BlockFloat(kCurrentBlock, 573), kNominalB);
  PlantFloat(kRecord + 488, 2.0f);  // and outside the facing band
  vc::UpdateAimMarker(kRecord);
  EXPECT_EQ(ReadU32(kLockedCell), 0u);
  EXPECT_EQ(ReadU32(kAimCell), 0u);
}

TEST_F(MotionStepBTest, UnderTheAimLockThePitchNeitherFollowsInputDNorDecays) {
  PlantU32(kAimLock, 1);
  // 0.5 is the offset 0.3 plus the base 0.2. Input 125 would take 0.09 off the offset each frame
  // and a released axis would halve it, so either would show after three frames.
  PlantFloat(kRecord + 460, 0.5f);
  PlantFloat(kRecord + 464, 0.3f);
  PlantU32(kCellD, 125);
  for (int frame = 0; frame < 3; ++frame)
    ASSERT_EQ(vc::MotionStepB(kRecord), 0u);
  EXPECT_EQ(ReadFloat(kRecord + 460), 0.5f);
  EXPECT_EQ(ReadFloat(kRecord + 464), 0.3f);
  EXPECT_EQ(BlockFloat(kCurrentBlock, 584), kUpper);  // input D still counts as deflected
}

TEST_F(MotionStepBTest, ASmallDistanceWithoutInputShowsTheLowerBound) {
  // The shown value is sqrt(4 x 0.1) x 0.5, about 0.32, and is raised to 1. The published distance
  // itself stays 0.1.
  PlantFloat(0x82C6C3EC, 0.1f);  // nominal distance B: the shown value falls below 1
  EXPECT_EQ(vc::MotionStepB(kRecord), 0u);
  EXPECT_EQ(BlockFloat(kCurrentBlock, 573), 0.1f);
  EXPECT_EQ(BlockFloat(kCurrentBlock, 584), 1.0f);
  PlantU32(kRecord + 588, 1);  // while a turn is followed nothing is shown
  // Offset 24 + 44 is variable 584. The 42 stands in for an earlier value, which a step must leave
  // alone while the turn word at +588 is set.
  PlantFloat(kCurrentBlock + 24 + 44, 42.0f);
  EXPECT_EQ(vc::MotionStepB(kRecord), 0u);
  EXPECT_EQ(BlockFloat(kCurrentBlock, 584), 42.0f);
}

TEST_F(MotionStepBTest, FramesOfPitchInputWalkThePitchToItsLimitAndBackToRest) {
  // At rest: the nominal distance, the base pitch and the distance value from its root.
  EXPECT_EQ(vc::MotionStepB(kRecord), 0u);
  EXPECT_EQ(BlockFloat(kCurrentBlock, 573), kNominalB);
  EXPECT_EQ(BlockFloat(kCurrentBlock, 574), kNominalB);
  EXPECT_EQ(BlockFloat(kCurrentBlock, 579), kBaseB);
  // Works out to sqrt(4 x 6) x 0.5, about 2.45, which lies between the lower bound 1 and the upper
  // bound 3, so neither hides the formula.
  const float shown = static_cast<float>(
      static_cast<double>(std::sqrt(kDistanceFactor * kNominalB)) * kDistanceScale);
  EXPECT_EQ(BlockFloat(kCurrentBlock, 584), shown);
  EXPECT_EQ(BlockFloat(kInitialBlock, 584), shown);
  EXPECT_EQ(ReadFloat(kRecord + 332), 6.0f);  // the driven position kept

  // Axis D held: 0.09 off the offset each frame until the lowest pitch holds it.
  PlantU32(kCellD, 125);
  float offset = 0.0f;
  const float q = static_cast<float>(100.0 * kPitchRate);
  // The pitch has 0.8 to fall from 0.2 to -0.6 at 0.09 a frame, so the clamp first acts on the
  // ninth frame and the last ones check that it holds.
  for (int frame = 0; frame < 12; ++frame) {
    ASSERT_EQ(vc::MotionStepB(kRecord), 0u);
    offset = static_cast<float>(static_cast<double>(offset) -
                                static_cast<double>(q) * static_cast<double>(q));
    float pitch = offset + kBaseB;
    if (pitch < kLoB) {
      pitch = kLoB;
      // The offset is pulled back with the pitch. Otherwise it would go on growing behind the
      // clamp and the release below would need more frames to reach rest.
      offset = kLoB - kBaseB;
    }
    ASSERT_EQ(ReadFloat(kRecord + 460), pitch) << frame;
    ASSERT_EQ(BlockFloat(kCurrentBlock, 579), pitch) << frame;
    ASSERT_EQ(BlockFloat(kCurrentBlock, 584), kUpper) << frame;  // deflected
  }
  EXPECT_EQ(ReadFloat(kRecord + 460), kLoB);
  EXPECT_EQ(BlockFloat(kCurrentBlock, 573), 1.5f);  // the limit at the lowest pitch

  // Released: halved each frame, snapped to rest once below the threshold (frame 7).
  PlantU32(kCellD, 0);
  // From -0.8 the halves run -0.4, -0.2, -0.1, -0.05, -0.025, -0.0125 and -0.00625; the last is
  // below 0.01 and becomes 0. The three frames after that check that rest is stable.
  for (int frame = 0; frame < 10; ++frame)
    ASSERT_EQ(vc::MotionStepB(kRecord), 0u);
  EXPECT_EQ(ReadFloat(kRecord + 460), kBaseB);
  EXPECT_EQ(ReadFloat(kRecord + 464), 0.0f);
  EXPECT_EQ(BlockFloat(kCurrentBlock, 573), kNominalB);
  EXPECT_EQ(BlockFloat(kCurrentBlock, 584), shown);
}

TEST_F(MotionStepBTest, ThreeRecordsStepApartEachPublishingToItsOwnStateRecord) {
  // Slots 1 and 2 copy slot 0's set-up with their own axis cells and state records; the entry
  // stores each object's state record before its step, as here.
  const std::vector<uint8_t> set_up = ReadBytes(kRecord, 684);
  const int32_t inputs[3] = {0, 125, -125};
  uint32_t states[3] = {kStateRecord, 0, 0};
  for (uint32_t k = 1; k < 3; ++k) {
    const uint32_t record = kRecord + 684 * k;
    const uint32_t cells = 0x82965000 + 0x100 * k;
    states[k] = 0x82966000 + 0x400 * k;
    PlantBytes(record, set_up);
    for (uint32_t i = 0; i < 4; ++i)
      PlantU32(record + 4 * i, cells + 4 * i);
    PlantU32(cells + 12, static_cast<uint32_t>(inputs[k]));
    for (uint32_t b = 0; b < 4; ++b)
      PlantU32(states[k] + 4 * b, states[k] + 0x80 + 0x80 * b);
  }
  for (int frame = 0; frame < 4; ++frame) {
    for (uint32_t k = 0; k < 3; ++k) {
      // One word shared by the three records names the state record to publish to, so it must be
      // set before each step; left alone, a step would publish into the blocks of the record
      // stepped before it.
      PlantU32(kCurrentState, states[k]);
      ASSERT_EQ(vc::MotionStepB(kRecord + 684 * k), 0u);
    }
  }
  const float q = static_cast<float>(100.0 * kPitchRate);
  float offset = 0.0f;
  // Four frames bring the offset to -0.36. The pitches -0.16 and 0.56 stay inside the limits -0.6
  // and 0.9, so the two directions remain exact mirrors about the base, which a clamp would spoil.
  for (int frame = 0; frame < 4; ++frame)
    offset = static_cast<float>(static_cast<double>(offset) -
                                static_cast<double>(q) * static_cast<double>(q));
  const float want[3] = {kBaseB, offset + kBaseB, -offset + kBaseB};
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(ReadFloat(kRecord + 684 * k + 460), want[k]) << k;
    const uint32_t current = ReadU32(states[k] + 4);
    EXPECT_EQ(BlockFloat(current, 579), want[k]) << k;
    EXPECT_EQ(BlockFloat(current, 584), k == 0 ? BlockFloat(kCurrentBlock, 584) : kUpper) << k;
  }
}

}  // namespace
}  // namespace tavo::test::script
