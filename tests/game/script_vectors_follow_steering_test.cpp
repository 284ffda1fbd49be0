// The follow controllers' steering laws, orbit point, presets, offset, trace and focus timer, the
// mode 2 entry and the motion parameter block, each reached by its entry and its other name.
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/vectors/vectors_api.h"
#include "script_vectors_follow_fixture.h"

namespace tavo::test::script {
namespace {

namespace vectors = ::tavo::script::vectors;

// Checks the arithmetic that moves a follow controller: two laws turning its angle, the orbit
// point, the presets, the focus timer, the mode 2 entry and the parameter block behind them. Most
// routines are called directly with a controller record, and therefore need the current state word
// planted beforehand; the procedures store it themselves while finding the controller. Inputs come
// from the record, from global words and from image constants, and the tests give these distinct
// values so that a result reveals its source. Calls to other services are compared as an ordered
// log, and the derived classes add the focus timer's and mode 2's data to the same base.
class FollowSteeringTest : public FollowTest {
 protected:
  const uint32_t r_ = Record(1);

  void SetUp() override {
    FollowTest::SetUp();
    PlantSlotIndex(1);
    PlantBytes(r_, std::vector<uint8_t>(kMotionRecordSize, 0));
    // The rest of the record is zero, including the words where a set-up would have kept the owner
    // and the state record, so this word is what leads the routines to the state record and its
    // blocks.
    PlantU32(kCurrentStateWord, kStateRecord);
  }
  // Value and active flag are planted apart because the steering laws go by the flag: an input of
  // 90 with a flag of 0 counts as at rest.
  void PlantInputC(int32_t c, uint32_t active) {
    PlantU32(kInputC, static_cast<uint32_t>(c));
    PlantU32(kInputCActive, active);
  }
  float Yaw() const { return ReadFloat(r_ + 472); }
};

TEST_F(FollowSteeringTest, LinearLawMovesByFrameTimeOverTheDivisor) {
  PlantU32(kFrameTimeWord, 16);
  PlantFloat(kParams + 32, 800.0f);
  struct Case {
    float start;
    int32_t c;
    uint32_t active;
    float expected;
  };
  const float rate = 16.0f / 800.0f;
  // The rate is 16 / 800 = 0.02 per unit of input, and a positive input lowers the angle. From 0.5
  // an input of 30 gives 0.5 - 0.6 = -0.1. From 0.9 an input of -20 would reach 1.3 and stops at
  // 1.0, the limit planted by the fixture; its mirror stops at -1.0.
  const Case cases[] = {
      {0.5f, 30, 1, 0.5f - rate * 30.0f},
      {0.5f, -10, 1, 0.5f - rate * -10.0f},
      {0.9f, -20, 1, 1.0f},   // above the maximum
      {-0.9f, 20, 1, -1.0f},  // below the minimum
      {0.3f, 90, 0, 0.3f},    // axis C at rest: unchanged
  };
  for (const Case& c : cases) {
    for (auto steer : {vectors::kSteerOrbitAngleLinear, vectors::kStepYawLinear}) {
      PlantFloat(r_ + 472, c.start);
      PlantInputC(c.c, c.active);
      steer(r_);
      // Exact equality holds only because the expected value is formed in the same order, with the
      // rate rounded to single precision before it is multiplied.
      EXPECT_EQ(Yaw(), c.expected) << c.start << " " << c.c;
    }
  }
}

TEST_F(FollowSteeringTest, EasedLawSquaresTheScaledInputBeyondTwelve) {
  PlantU32(kFrameTimeWord, 20);
  PlantDouble(0x820151F8, 0.001);
  // The first 12 units of the input do not count, so 30 leaves 18. Then 20 * 18 = 360, scaled by
  // 0.001 to 0.36 and squared to 0.1296, which takes the angle from 0.25 to about 0.1204, or to
  // 0.3796 for -30.
  const float x = 20.0f * 18.0f;
  const float y = static_cast<float>(0.001 * static_cast<double>(x));
  const float d = y * y;
  for (auto steer : {vectors::kSteerOrbitAngleEased, vectors::kStepYawCurved}) {
    PlantFloat(r_ + 472, 0.25f);
    PlantInputC(30, 1);
    steer(r_);
    EXPECT_EQ(Yaw(), 0.25f - d);
    PlantFloat(r_ + 472, 0.25f);
    PlantInputC(-30, 1);
    steer(r_);
    EXPECT_EQ(Yaw(), 0.25f + d);  // the same amount, the other way
    PlantInputC(-30, 0);
    steer(r_);
    // Compared as a word, so a negative zero would fail. The linear law behaves differently at
    // rest and keeps its angle.
    EXPECT_EQ(ReadU32(r_ + 472), 0u);  // at rest: the image's zero
  }
  // A value above the maximum is never compared with the minimum.
  PlantDouble(0x820151F8, 1.0);
  PlantFloat(r_ + 472, 0.0f);
  // One unit beyond 12, times 20 and a scale of 1, squares to 400, far above the maximum of 1.
  PlantInputC(-13, 1);
  vectors::kSteerOrbitAngleEased(r_);
  EXPECT_EQ(Yaw(), 1.0f);
  // The scale's product is formed in double precision and then rounded once: from 0 the angle is
  // exactly -d (a single-precision product of the rounded scale gives another d).
  PlantU32(kFrameTimeWord, 1);
  PlantDouble(0x820151F8, 0.001);
  PlantFloat(r_ + 472, 0.0f);
  PlantInputC(17, 1);
  vectors::kSteerOrbitAngleEased(r_);
  const float y5 = static_cast<float>(0.001 * 5.0);
  EXPECT_EQ(Yaw(), -(y5 * y5));
}

TEST_F(FollowSteeringTest, OrbitPointTurnsTheArmTwiceAboutTheFollowedNode) {
  constexpr uint32_t kPosition = 0x82966000;
  constexpr uint32_t kOut = 0x82966100;
  PlantVector(kPosition, 10.0f, 20.0f, 30.0f);
  PlantU32(r_ + 104, kFollowed);
  PlantU32(r_ + 164, kPosition);
  // The angle at 456 drives the first turn, about the node's X axis, and the one at 472 the
  // second, about the fixed reference axis.
  PlantFloat(r_ + 456, 0.5f);
  PlantFloat(r_ + 472, -0.25f);
  PlantVector(kSavedBlock + 12, 1.0f, 2.0f, 3.0f);
  std::vector<uint32_t> axes;
  RegisterDouble<void(uint32_t, uint32_t)>(kGetNodeAxisYAddress, [&](uint32_t out, uint32_t node) {
    Add("axis y " + N(node));
    PlantVector(out, 0.0f, 1.0f, 0.5f);
  });
  RegisterDouble<void(uint32_t, uint32_t)>(kGetNodeAxisXAddress, [&](uint32_t out, uint32_t node) {
    Add("axis x " + N(node));
    PlantVector(out, 1.0f, 0.0f, 0.0f);
    // The address the axis was written to is kept, so the rotation double can confirm that the
    // first turn uses the axis just fetched and not some other vector.
    axes.push_back(out);
  });
  // The double turns the arm by adding the angle to its x.
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, float)>(
      kRotateAboutAxisAddress, [&](uint32_t v, uint32_t, uint32_t axis, float angle) {
        Add("rotate " + F(angle) + (axis == kReferenceAxisAddress ? " reference" : ""));
        if (axis != kReferenceAxisAddress) {
          EXPECT_EQ(axis, axes.back());
        }
        PlantFloat(v, ReadFloat(v) + angle);
      });
  // A distance of 0 must still produce the same four calls, so the routine takes no short cut for
  // it.
  for (const float distance : {4.0f, 0.0f}) {
    PlantFloat(r_ + 480, distance);
    for (auto orbit : {vectors::kComputeOrbitPoint, vectors::kComputeFreeModePosition}) {
      log_.clear();
      orbit(kOut, r_);
      // The turned arm is (1.25, 2, 3), as the double adds 0.5 and -0.25 to x. Adding the position
      // (10, 20, 30) and the Y axis (0, 1, 0.5) times the distance 4 gives (11.25, 26, 35).
      EXPECT_EQ(ReadFloat(kOut), 11.0f + (0.5f - 0.25f));
      EXPECT_EQ(ReadFloat(kOut + 4), 22.0f + distance);
      EXPECT_EQ(ReadFloat(kOut + 8), 33.0f + 0.5f * distance);
      EXPECT_EQ(log_, (CallLog{"axis y " + N(kFollowed), "axis x " + N(kFollowed),
                               "rotate " + F(0.5f), "rotate " + F(-0.25f) + " reference"}));
    }
  }
  // A controller no set-up filled: the origin, and nothing called.
  PlantU32(r_ + 164, 0);
  log_.clear();
  PlantVector(kOut, 5.0f, 5.0f, 5.0f);
  vectors::kComputeOrbitPoint(kOut, r_);
  EXPECT_EQ(ReadFloat(kOut), 0.0f);
  EXPECT_EQ(ReadFloat(kOut + 8), 0.0f);
  EXPECT_TRUE(log_.empty());
}

TEST_F(FollowSteeringTest, PresetAngleOffsetAndTrace) {
  PlantFloat(kParams + 0, 1.5f);
  PlantFloat(kParams + 4, 2.5f);
  PlantFloat(0x820151EC, -0.5f);
  PlantFloat(0x8200F4A8, 0.75f);
  vectors::kApplyFollowPresetA(r_);
  EXPECT_EQ(ReadFloat(r_ + 444), 1.5f);
  EXPECT_EQ(ReadFloat(r_ + 448), -0.5f);
  EXPECT_EQ(ReadFloat(r_ + 452), 0.75f);
  EXPECT_EQ(ReadFloat(r_ + 476), 2.5f);
  // The second parameter goes to both 476 and 480, so the two start out equal.
  EXPECT_EQ(ReadFloat(r_ + 480), 2.5f);

  // A NaN with a payload, which only a copy of the bits is sure to keep.
  PlantU32(r_ + 460, 0x7FC00123);
  vectors::kRestoreOrbitAngle(r_);
  EXPECT_EQ(ReadU32(r_ + 456), 0x7FC00123u);  // a word copy

  constexpr uint32_t kOut = 0x82966200;
  PlantFloat(kSavedBlock + 4, 2.0f);
  PlantVector(r_ + 412, 1.0f, -3.0f, 0.5f);
  // The vector at 412 is multiplied by the negated float at +4 of the saved block: -2 * (1, -3,
  // 0.5) = (-2, 6, -1).
  vectors::kComputeScaledOffset(r_, kOut);
  EXPECT_EQ(ReadFloat(kOut), -2.0f);
  EXPECT_EQ(ReadFloat(kOut + 4), 6.0f);
  EXPECT_EQ(ReadFloat(kOut + 8), -1.0f);

  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kTraceSegmentFromAddress, [&](uint32_t ignored, uint32_t start, uint32_t end, uint32_t mode) {
        Add("trace " + N(ignored) + " " + N(start) + " " + N(end) + " " + N(mode));
        // The service returns its result in a global vector and not through an argument; the
        // routine has to copy it into the record at 644 after the call.
        PlantVector(0x82C7F890, 7.0f, 8.0f, 9.0f);
      });
  vectors::kTraceFromFollowTarget(r_);  // no set-up position: no trace
  EXPECT_TRUE(log_.empty());
  PlantU32(r_ + 100, kOwner);
  PlantU32(r_ + 436, kOwnerGlobal + 52);
  vectors::kTraceFromFollowTarget(r_);
  EXPECT_EQ(log_, (CallLog{"trace " + N(kOwner) + " " + N(kOwnerGlobal + 52) + " " +
                           N(kReferenceAxisAddress) + " 0"}));
  EXPECT_EQ(ReadFloat(r_ + 644), 7.0f);
  EXPECT_EQ(ReadFloat(r_ + 652), 9.0f);
}

// ---- The focus timer

class FocusTimerTest : public FollowSteeringTest {
 protected:
  static constexpr uint32_t kActorDescriptor = 0x82966800;
  static constexpr uint32_t kMotion = 0x82966900;
  static constexpr uint32_t kFocusKind = 40;
  static constexpr uint32_t kLateKind = 41;

  void SetUp() override {
    FollowSteeringTest::SetUp();
    // The followed object's actor record and kind descriptor.
    PlantU32(kFollowedObject + 12, 0x82966A00);
    // The same chain as in the kind test: object to script slot to actor, then actor +4 to the
    // descriptor whose id Kind() plants.
    PlantU32(0x82966A00, 0x82966B00);
    PlantU32(0x82966B00 + 4, kActorDescriptor);
    PlantU32(r_ + 104, kFollowed);
    PlantU32(r_ + 108, kOwner);
    PlantU32(r_ + 168, kMotion);
    PlantU32(r_ + 508, kFocusKind);
    PlantU32(r_ + 528, kLateKind);
    PlantFloat(kParams + 16, 6.0f);
    PlantFloat(kParams + 20, 7.0f);
    PlantFloat(0x820056A4, 1.0f);  // the speed threshold
    PlantFloat(0x82005DA4, 0.125f);
    PlantFloat(0x82009B40, 0.375f);
    PlantFloat(0x8200538C, 2.0f);
  }
  void Kind(uint32_t kind) { PlantU32(kActorDescriptor + 8, kind); }
  // The log is cleared on each run, so the checks see only what this clock value caused.
  void Run(uint32_t clock) {
    PlantU32(kEngineClockWord, clock);
    log_.clear();
    vectors::kUpdateFocusTimer(r_);
  }
  // This preset uses the parameters at +16 and +20, and the second of them again goes to two
  // fields.
  bool PresetC() const {
    return ReadFloat(r_ + 444) == 6.0f && ReadFloat(r_ + 476) == 7.0f &&
           ReadFloat(r_ + 480) == 7.0f;
  }
  std::string Property(uint32_t id, float v) const {
    return "float " + N(kStateRecord) + " " + N(id) + " 1 1 " + F(v);
  }
};

TEST_F(FocusTimerTest, EnteringAndHoldingTheFocusChoosesThePairBySpeed) {
  Kind(kFocusKind);
  PlantU32(r_ + 612, 5);
  // The clock starts close to its wrap: 999 units later it reads 743, which is below the stamp.
  // Only an unsigned difference still gives 999.
  Run(0xFFFFFF00);  // entering: flag, start and stamp
  EXPECT_TRUE(PresetC());
  EXPECT_EQ(ReadU32(r_ + 540), 1u);
  EXPECT_EQ(ReadU32(r_ + 556), 1u);
  EXPECT_EQ(ReadU32(r_ + 612), 0xFFFFFF00u);
  EXPECT_TRUE(log_.empty());
  // 999 units later across the clock's wrap, slow: the first pair.
  PlantVector(kMotion, 0.5f, 0.5f, 0.5f);
  Run(0xFFFFFF00 + 999);
  EXPECT_EQ(log_, (CallLog{Property(0x245, 0.125f), Property(0x248, 1.0f)}));
  // The vector has length 5, above the threshold of 1, which selects the second pair; the earlier
  // (0.5, 0.5, 0.5) has a length of about 0.87.
  PlantVector(kMotion, 0.0f, 3.0f, 4.0f);
  Run(0xFFFFFF00 + 10);
  EXPECT_EQ(log_, (CallLog{Property(0x245, 0.375f), Property(0x248, 2.0f)}));
  // The window is open at its end: 999 units still write the pair, 1000 do not. The preset is
  // applied in both cases.
  Run(0xFFFFFF00 + 1000);  // the window has passed
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(PresetC());
}

TEST_F(FocusTimerTest, LeavingTheFocusStampsAndTheWindowsAfterIt) {
  // The focus flag is planted as already held while the kind is another one, so the first run is
  // the moment of leaving.
  PlantU32(r_ + 540, 1);
  Kind(kLateKind);
  // This run clears the flag, stamps the clock and applies the preset, but writes no property; the
  // windows below count from 5000.
  Run(5000);
  EXPECT_EQ(ReadU32(r_ + 540), 0u);
  EXPECT_EQ(ReadU32(r_ + 612), 5000u);
  EXPECT_TRUE(PresetC());
  EXPECT_TRUE(log_.empty());
  // Within 1000 with the second node's motion bit: preset C again.
  PlantFloat(r_ + 444, 0.0f);
  motion_bit_ = 1;
  // 999 units after the stamp is still inside the first window, where the motion bit decides.
  Run(5999);
  EXPECT_EQ(log_, (CallLog{"motion bit " + N(kOwner)}));
  EXPECT_TRUE(PresetC());
  // Without it, the late kind within 2000: the late pair.
  motion_bit_ = 0;
  PlantFloat(r_ + 444, 0.0f);
  // At 1000 units the motion bit is no longer asked for, as the log holds only the two properties.
  // The preset stays unapplied and the late window, which ends before 2000, takes over.
  Run(6000);
  EXPECT_EQ(log_, (CallLog{Property(0x245, 0.375f), Property(0x248, 1.0f)}));
  EXPECT_EQ(ReadFloat(r_ + 444), 0.0f);
  Run(7000);
  EXPECT_TRUE(log_.empty());
  // A second node of 0 is not tested.
  PlantU32(r_ + 108, 0);
  Kind(0);
  // Only 100 units have passed, so the motion bit would be asked for if there were a second node.
  // Kind 0 keeps the late pair out of the log as well.
  Run(5100);
  EXPECT_TRUE(log_.empty());
  for (auto timer : {vectors::kUpdateFocusTimer, vectors::kApplySubjectStateTuning}) {
    Kind(kLateKind);
    PlantU32(kEngineClockWord, 5100);
    log_.clear();
    timer(r_);
    EXPECT_EQ(log_, (CallLog{Property(0x245, 0.375f), Property(0x248, 1.0f)}));
  }
}

// ---- Mode 2

class FollowModeTwoTest : public FollowSteeringTest {
 protected:
  void SetUp() override {
    FollowSteeringTest::SetUp();
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(0x82005DCC, 0.625f);
    PlantFloat(0x82010AA0, 0.875f);
    PlantFloat(0x8200F408, 9.0f);
    PlantFloat(0x82009398, 10.0f);
    PlantFloat(0x82012D04, -0.25f);
    PlantFloat(0x8200F400, 0.75f);
    PlantFloat(kParams + 8, 1.25f);
    PlantFloat(kParams + 12, 3.0f);
    for (uint32_t block : {kCurrentBlock, kInitialBlock, kSavedBlock}) {
      // The starting values hold every bit that must go and none that must come: 0xFFBF without
      // 0x3F is 0xFF80, and with 0x40 it is 0xFFC0. The other half goes from 0x0080 to 0x0008.
      PlantU16(block + 112, 0xFFBF);
      PlantU16(block + 114, 0x0080);
    }
  }
  // The log is compared as a whole, so the order counts: the reset comes before the properties.
  // Only the z of the vector depends on the transition byte.
  CallLog Expected(float z) const {
    const std::string r = N(kStateRecord) + " ";
    return {"reset " + N(r_),
            "float " + r + "585 0 1 " + F(0.5f),
            "float " + r + "586 0 1 " + F(0.5f),
            "float " + r + "582 0 1 " + F(0.625f),
            "float " + r + "583 0 1 " + F(0.0f),
            "float " + r + "581 0 1 " + F(0.875f),
            "float " + r + "587 0 1 " + F(0.875f),
            "float " + r + "577 0 1 " + F(0.0f),
            "vector " + r + "572 0 1 " + F(0.5f) + " " + F(0.5f) + " " + F(z),
            "float " + r + "579 0 1 " + F(1.25f)};
  }
  void CheckState() const {
    for (uint32_t block : {kCurrentBlock, kInitialBlock, kSavedBlock}) {
      EXPECT_EQ(ReadU16(block + 112), 0xFFC0);  // 0x3F cleared, 0x40 set
      EXPECT_EQ(ReadU16(block + 114), 0x0008);  // 0x80 cleared, 0x08 set
    }
    EXPECT_EQ(ReadFloat(r_ + 444), 1.25f);
    EXPECT_EQ(ReadFloat(r_ + 448), -0.25f);
    EXPECT_EQ(ReadFloat(r_ + 452), 0.75f);
    EXPECT_EQ(ReadFloat(r_ + 456), 1.25f);
    // One parameter fills 444, 456 and 460, so the angle and the value it is later restored from
    // agree on entry.
    EXPECT_EQ(ReadFloat(r_ + 460), 1.25f);
    EXPECT_EQ(ReadFloat(r_ + 476), 3.0f);
    EXPECT_EQ(ReadFloat(r_ + 480), 3.0f);
  }
};

TEST_F(FollowModeTwoTest, EntryWritesFlagsPropertiesAndTheSecondPreset) {
  constexpr uint32_t kSwitch = 0x82967000;
  PlantU8(kSwitch, 0xFF);
  // Word 76 is slot 19, the last of the byte slots that entry 635 binds. The byte 0xFF comes out
  // as -1 at 596, so it is extended with its sign.
  PlantU32(r_ + 76, kSwitch);
  for (uint8_t transition : {0, 1, 2, 3}) {
    for (auto enter : {vectors::kEnterFollowModeTwo, vectors::kInitViewMotionRecordStyle2}) {
      PlantU8(kTransitionByte, transition);
      log_.clear();
      enter(r_);
      // Only transition 2 selects the 9.0; 0, 1 and 3 share the other constant.
      EXPECT_EQ(log_, Expected(transition == 2 ? 9.0f : 10.0f));
      CheckState();
      EXPECT_EQ(static_cast<int32_t>(ReadU32(r_ + 596)), -1);
      EXPECT_EQ(ReadU8(r_ + 640), 0);  // the routine leaves the mode byte
    }
  }
}

TEST_F(FollowModeTwoTest, ProcedureEntersTheOwnersControllerAndSetsTheMode) {
  PlantU32(r_ + 76, 0);  // no switch variable bound: axis C stays on
  // A non-zero value beforehand shows that an unbound switch stores 0 and does not merely leave
  // the word alone.
  PlantU32(r_ + 596, 5);
  EXPECT_EQ(CallProcedure(650, 0x82272D88, {}), AfterArgs(0));
  EXPECT_EQ(log_, Expected(10.0f));
  CheckState();
  EXPECT_EQ(ReadU32(r_ + 596), 0u);
  // The mode byte is set by the procedure and not by the routine it calls, which left it at 0 in
  // the test above.
  EXPECT_EQ(ReadU8(r_ + 640), 2);
  // A hostile slot: reported, nothing written.
  PlantSlotIndex(3);
  log_.clear();
  EXPECT_EQ(CallProcedure(650, 0x82272D88, {}), AfterArgs(0));
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(errors().back(), 93);
}

// ---- The motion parameter block

TEST_F(FollowSteeringTest, ParameterBlockFillsByTheTransitionByte) {
  const uint32_t constants[] = {0x820093AC, 0x82005D9C, 0x820093C0, 0x820151E4, 0x820151E8,
                                0x82009E78, 0x82009D88, 0x82009D84, 0x82005DA4, 0x82009A80,
                                0x8283CC28, 0x820151DC, 0x82009A10, 0x82010A48, 0x820151E0,
                                0x82005DD0, 0x82005390};
  for (size_t i = 0; i < std::size(constants); ++i) {
    // Each constant holds its position in the list plus one, so a wrong source gives a wrong
    // number.
    PlantFloat(constants[i], static_cast<float>(i + 1));
  }
  // Turns a constant's address back into its planted value. The -1 matches no planted value, so an
  // address missing from the list makes the comparison fail.
  const auto value = [&](uint32_t address) {
    for (size_t i = 0; i < std::size(constants); ++i) {
      if (constants[i] == address) return static_cast<float>(i + 1);
    }
    return -1.0f;
  };
  struct Row {
    uint32_t offset;
    uint32_t when_two;
    uint32_t otherwise;
  };
  // The offset, then the constant used when the transition byte is 2, then the one for any other
  // value. Rows that name one address twice do not depend on the byte.
  const Row rows[] = {
      {0, 0x820093AC, 0x82005D9C},  {4, 0x820093C0, 0x820151E4},  {8, 0x820093AC, 0x820151E8},
      {12, 0x82009E78, 0x82009D88}, {16, 0x82009D84, 0x82009D84}, {20, 0x82005DA4, 0x82009A80},
      {28, 0x820093C0, 0x820151E4}, {32, 0x8283CC28, 0x8283CC28}, {36, 0x8283CC28, 0x8283CC28},
      {48, 0x820151DC, 0x820151DC}, {52, 0x82005390, 0x82005390}, {56, 0x82005390, 0x82005390},
      {60, 0x82009A10, 0x82009A10}, {64, 0x82010A48, 0x82010A48}, {68, 0x82005390, 0x82005390},
      {72, 0x820151E0, 0x820151E0}, {76, 0x82005390, 0x82005390}, {80, 0x82005390, 0x82005390},
      {84, 0x82005DD0, 0x82005DD0}, {88, 0x82010A48, 0x82010A48}, {92, 0x82005390, 0x82005390},
  };
  for (uint8_t transition : {2, 0, 1, 3}) {
    for (auto init : {vectors::kInitMotionParamBlock, vectors::kInitFollowParams}) {
      PlantBytes(kParams, std::vector<uint8_t>(96, 0xAB));
      PlantU8(kTransitionByte, transition);
      init();
      for (const Row& row : rows) {
        EXPECT_EQ(ReadFloat(kParams + row.offset),
                  value(transition == 2 ? row.when_two : row.otherwise))
            << row.offset << " " << int{transition};
      }
      // These words are left as they were; those at 40 and 44 are written by the script entry
      // checked in the next test.
      for (uint32_t untouched : {24u, 40u, 44u})
        EXPECT_EQ(ReadU32(kParams + untouched), 0xABABABABu);
      // On transition 2 offsets 0 and 8 load the same constant, so they are equal; otherwise they
      // load two different ones, planted here as 2 and 5.
      EXPECT_EQ(ReadFloat(kParams) == ReadFloat(kParams + 8), transition == 2);
    }
  }
}

TEST_F(FollowSteeringTest, SpriteWordsSecondPairAimDistanceAndVectorA) {
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, 660, 0);
  // The argument is a float node, and its bits arrive unchanged in the parameter word without
  // being turned into an integer.
  nodes.Add(kTypeFloat, std::bit_cast<uint32_t>(2.5f), 1);
  nodes.Add(kTypeInteger, 77, 1);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  EXPECT_EQ(vectors::SetMotionParamWords(kOwner, AfterArgs(0), 0), AfterArgs(2));
  EXPECT_EQ(ReadU32(kParams + 40), std::bit_cast<uint32_t>(2.5f));  // no type test
  EXPECT_EQ(ReadU32(kParams + 44), 77u);

  PlantFloat(kParams + 8, 1.25f);
  PlantFloat(kParams + 12, 3.0f);
  PlantFloat(0x82012D04, -0.25f);
  PlantU32(0x8200F400, 0x7FC00001);
  vectors::ApplySecondMotionParams(r_);
  EXPECT_EQ(ReadFloat(r_ + 444), 1.25f);
  EXPECT_EQ(ReadFloat(r_ + 448), -0.25f);
  EXPECT_EQ(ReadU32(r_ + 452), 0x7FC00001u);
  EXPECT_EQ(ReadFloat(r_ + 476), 3.0f);
  EXPECT_EQ(ReadFloat(r_ + 480), 3.0f);

  constexpr uint32_t kPosition = 0x82967100;
  PlantVector(kPosition, 1.0f, 2.0f, 3.0f);
  PlantU32(r_ + 164, kPosition);
  // The distance from (1, 2, 3) to (4, 6, 3) has components 3, 4 and 0, hence a length of 5.
  PlantVector(r_ + 184, 4.0f, 6.0f, 3.0f);
  PlantU32(kCurrentStateWord, 0);
  PlantValue(kValue, 0, 0);
  vectors::FuncMotionAimDistance(kOwner, AfterArgs(0), kValue);
  EXPECT_EQ(ValueFloat(0), 5.0f);
  EXPECT_EQ(ValueType(), 8u);
  EXPECT_EQ(ReadU32(kCurrentStateWord), kStateRecord);
  // Without a controller the function still writes a result: 0.0 replaces the 5.0 left by the call
  // before.
  PlantSlotIndex(-1);
  vectors::FuncMotionAimDistance(kOwner, AfterArgs(0), kValue);
  EXPECT_EQ(ValueFloat(0), 0.0f);

  constexpr uint32_t kVector = 0x82967200;
  PlantVector(kVector, 1.0f, 2.0f, 3.0f);
  for (uint32_t block : {kCurrentBlock, kInitialBlock, kSavedBlock})
    PlantU16(block + 114, 0);
  // The vector goes to +40 of the state record, and the flag set in the three blocks is 0x1000,
  // separate from the 0x4000 of the vector pair.
  vectors::SetRecordVectorA(kStateRecord, 0, 1, kVector);
  EXPECT_EQ(ReadFloat(kStateRecord + 40), 1.0f);
  EXPECT_EQ(ReadFloat(kStateRecord + 48), 3.0f);
  for (uint32_t block : {kCurrentBlock, kInitialBlock, kSavedBlock}) {
    EXPECT_EQ(ReadU16(block + 114), 0x1000);
  }
}

}  // namespace
}  // namespace tavo::test::script
