// The scripted movement, wait and animation latent commands run through the interpreter's latent
// command nodes frame after frame (the engine clock advanced between frames), with doubles for
// the placement, aiming, axis, rotation and animation services; and the ramped steps directly.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

constexpr uint32_t kClock = 0x82C0628C;
constexpr uint32_t kFrameStep = 0x82C062D4;
constexpr uint32_t kImageOne = 0x82005388;
constexpr uint32_t kPlaceNodeAt = 0x82253218;
constexpr uint32_t kAimNode = 0x822532F0;
constexpr uint32_t kGetTransformAxes = 0x8221FDC0;
constexpr uint32_t kRotateAboutAxis = 0x821BC668;
constexpr uint32_t kStartAnimation = 0x8211CDD0;
constexpr uint32_t kIsAnimationAtEnd = 0x8211A3F0;

constexpr uint32_t kLocal = 0x82951000;       // the owner's local transform
constexpr uint32_t kGlobal = 0x82951100;      // the owner's global transform
constexpr uint32_t kDescriptor = 0x82951200;  // the object's descriptor (+32 behaviour flags)
constexpr uint32_t kAnimation = 0x82951300;   // the object's animation record
constexpr uint32_t kVectors = 0x82942000;     // the vector constants of the commands

// Handler addresses planted in the latent command table.
constexpr uint32_t kStartMovement = 0x8280C000;
constexpr uint32_t kStartWait = 0x8280C010;
constexpr uint32_t kStartAnimationCommand = 0x8280C020;
constexpr uint32_t kUpdateBase = 0x8280C100;  // + 16 x command number
constexpr uint32_t kAnimationUpdate = 0x8280C300;  // the image's entry of the animation update

struct V3 {
  float x, y, z;
};

class LatentCommandTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    PlantFloat(kImageOne, 1.0f);
    PlantU32(kOwner + 32, kLocal);
    PlantU32(kOwner + 36, kGlobal);
    PlantU32(kObject + 0, kAnimation);
    PlantU32(kObject + 4, kDescriptor);
    PlantU32(kDescriptor + 32, 0x00010001);
    PlantU32(kFrameStep, 2);
    SetClock(1000);
    for (uint32_t n = 5; n <= 12; ++n)
      PlantU32(kActionTable + 20 * n, kStartMovement);
    PlantU32(kActionTable + 20 * 1, kStartAnimationCommand);
    PlantU32(kActionTable + 20 * 2, kStartAnimationCommand);
    PlantU32(kActionTable + 20 * 7 + 4, kUpdateBase + 16 * 7);
    PlantU32(kActionTable + 20 * 8 + 4, kUpdateBase + 16 * 8);
    BindRegisteredSlots();
    RegisterTyped<&vc::StartWaitCommand>(kStartWait);
    RegisterDouble<void(uint32_t, uint32_t)>(kPlaceNodeAt, [this](uint32_t node, uint32_t p) {
      const V3 v = Read3(p);
      Add("place " + S(v));
      EXPECT_EQ(node, kOwner);
      PlantVector3(kGlobal + 52, v);  // the owner now stands there
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kAimNode, [this](uint32_t node, uint32_t p, uint32_t up) {
          EXPECT_EQ(node, kOwner);
          const V3 u = Read3(up);
          EXPECT_EQ(std::bit_cast<uint32_t>(u.x), 0u);
          EXPECT_EQ(std::bit_cast<uint32_t>(u.y), 0u);
          EXPECT_EQ(u.z, 1.0f);
          Add("aim " + S(Read3(p)));
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kGetTransformAxes, [this](uint32_t t, uint32_t x, uint32_t y, uint32_t z) {
          EXPECT_EQ(t, kGlobal);
          PlantVector3(x, {1, 0, 0});
          PlantVector3(y, {0, 1, 0});
          PlantVector3(z, {0, 0, 1});
        });
    // A quarter turn about z whatever the record says; the record is logged.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kRotateAboutAxis, [this](uint32_t record, uint32_t v, uint32_t out) {
          angles_.push_back(ReadFloat(record));
          axes_.push_back(Read3(record + 4));
          const V3 in = Read3(v);
          PlantVector3(out, {-in.y, in.x, in.z});
        });
  }

  void Add(std::string line) { log_.push_back(std::move(line)); }
  static std::string S(V3 v) {
    return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
  }
  V3 Read3(uint32_t a) const { return {ReadFloat(a), ReadFloat(a + 4), ReadFloat(a + 8)}; }
  void PlantVector3(uint32_t a, V3 v) {
    PlantFloat(a, v.x);
    PlantFloat(a + 4, v.y);
    PlantFloat(a + 8, v.z);
  }
  void SetClock(uint32_t t) { PlantU32(kClock, t); }
  // A vector constant's payload.
  uint32_t Vec(uint32_t index, V3 v) {
    PlantVector3(kVectors + 16 * index, v);
    return kVectors + 16 * index;
  }
  // Slot k of suspension entry 0.
  uint32_t Slot(uint32_t k, uint32_t word = 0) const {
    return ReadU32(kSuspensionEntries + 12 * k + 4 * word);
  }
  V3 SlotVector(uint32_t k) const { return Read3(kSuspensionEntries + 12 * k); }
  bool EntryOpen() const { return ReadU8(kSuspensionEntries + 100) != 0; }
  bool MotionFlag() const { return (ReadU32(kDescriptor + 32) & 0x8000) != 0; }

  // The update handler of command n at its table entry, with the signature.
  template <auto Fn>
  void Update(uint32_t n, const char* signature = "") {
    RegisterTyped<Fn>(kUpdateBase + 16 * n);
    PlantU32(kActionTable + 20 * n + 4, kUpdateBase + 16 * n);
    std::vector<uint8_t> text(12, 0);
    for (size_t i = 0; signature[i] != 0 && i < 11; ++i)
      text[i] = static_cast<uint8_t>(signature[i]);
    PlantBytes(kActionTable + 20 * n + 8, text);
  }

  // One rule: the latent command n with the argument nodes, then the end of the list.
  void PlantCommand(uint32_t n, const ScriptNodes& args) {
    ScriptNodes command;
    command.Add(kTypeAction, n, 1);
    const std::vector<uint8_t> head = command.Bytes();
    const std::vector<uint8_t> bytes = args.Bytes();
    ScriptNodes end;
    end.Add(kTypeEnd, 0, 0);
    PlantBytes(kNodes, head);
    PlantBytes(kNodes + 8, bytes);
    PlantBytes(kNodes + 8 + static_cast<uint32_t>(bytes.size()), end.Bytes());
    interpreter::ClearNodeArrays();
    interpreter::RegisterNodeArray(kNodes, static_cast<uint32_t>(args.size() + 2));
    PlantInstance({kNodes}, 0);
  }
  // One frame of the owner's script at the clock.
  void Frame(uint32_t clock) {
    SetClock(clock);
    log_.clear();
    interpreter::kRunScriptInstance(kOwner, kInstance);
  }

  std::vector<std::string> log_;
  std::vector<float> angles_;
  std::vector<V3> axes_;
};

ScriptNodes MoveArgs(uint32_t a, uint32_t b, uint32_t c, int32_t duration, int32_t ramp) {
  ScriptNodes args;
  args.Add(kTypeVectorConstant, a, 2);
  args.Add(kTypeVectorConstant, b, 2);
  args.Add(kTypeVectorConstant, c, 2);
  args.Add(kTypeInteger, static_cast<uint32_t>(duration), 2);
  args.Add(kTypeInteger, static_cast<uint32_t>(ramp), 2);
  return args;
}

// The ramp of the movement steps: the nominal speed s after e of T units with ramp R.
float Ramped(float s, int32_t e, int32_t t, int32_t r) {
  if (r > e) s = static_cast<float>(e) * (s / static_cast<float>(r));
  if (e > t - r) {
    const float q = s / static_cast<float>(r);
    const float p = (static_cast<float>(t) * s) / static_cast<float>(r);
    s = static_cast<float>(std::fma(-static_cast<double>(q), static_cast<double>(e), p));
  }
  return s;
}

std::string S3(float x, float y, float z) {
  return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z);
}

TEST_F(LatentCommandTest, MoveLookingAtAPointTravelsWithTheRampAndEndsAtTheEndPoint) {
  Update<&vc::UpdateMoveLookAtPoint>(5);
  PlantCommand(5, MoveArgs(Vec(0, {0, 0, 0}), Vec(1, {10, 0, 0}), Vec(2, {0, 5, 0}), 100, 20));
  Frame(1000);  // start: placed at the first point, facing the third; the first step has e = 0
  EXPECT_EQ(log_, (std::vector<std::string>{"place " + S3(0, 0, 0), "aim " + S3(0, 5, 0),
                                            "place " + S3(0, 0, 0), "aim " + S3(0, 5, 0)}));
  EXPECT_TRUE(EntryOpen());
  EXPECT_TRUE(MotionFlag());
  EXPECT_EQ(Slot(3), 100u);
  EXPECT_EQ(Slot(4), 20u);
  EXPECT_EQ(Slot(5), 1000u);

  Frame(1010);  // rising: s = 10 x (0.1 / 20), two clock units of frame step
  const float x1 = 2.0f * Ramped(0.1f, 10, 100, 20);
  EXPECT_EQ(log_, (std::vector<std::string>{"place " + S3(x1, 0, 0), "aim " + S3(0, 5, 0)}));
  EXPECT_EQ(ReadFloat(kGlobal + 52), x1);

  Frame(1050);  // holding: the nominal speed
  const float x2 = x1 + 2.0f * 0.1f;
  EXPECT_FLOAT_EQ(ReadFloat(kGlobal + 52), x2);

  Frame(1095);  // falling
  const float x3 = x2 + 2.0f * Ramped(0.1f, 95, 100, 20);
  EXPECT_FLOAT_EQ(ReadFloat(kGlobal + 52), x3);
  EXPECT_TRUE(EntryOpen());

  Frame(1100);  // the end time: at the end point, facing the third point
  EXPECT_EQ(log_, (std::vector<std::string>{"place " + S3(10, 0, 0), "aim " + S3(0, 5, 0)}));
  EXPECT_FALSE(EntryOpen());
  EXPECT_FALSE(MotionFlag());
  EXPECT_EQ(ReadU32(kDescriptor + 32), 0x00010001u);  // the other bits kept
}

TEST_F(LatentCommandTest, MoveKeepingTheHeadingFacesTheMovedPointPlusTheHeading) {
  Update<&vc::UpdateMoveKeepHeading>(6);
  PlantCommand(6, MoveArgs(Vec(0, {0, 0, 0}), Vec(1, {10, 0, 0}), Vec(2, {0, 5, 1}), 10, 0));
  Frame(1000);
  // The start faces the third point; the first step (speed 1 per unit, e = 0, R = 0) moves 2.
  EXPECT_EQ(log_, (std::vector<std::string>{"place " + S3(0, 0, 0), "aim " + S3(0, 5, 1),
                                            "place " + S3(2, 0, 0), "aim " + S3(2, 5, 1)}));
  Frame(1010);
  EXPECT_EQ(log_, (std::vector<std::string>{"place " + S3(10, 0, 0), "aim " + S3(10, 5, 1)}));
  EXPECT_FALSE(EntryOpen());
}

TEST_F(LatentCommandTest, HoldPoseWaitsItsTimeAndMovesNothing) {
  ScriptNodes args;
  args.Add(kTypeVectorConstant, Vec(0, {1, 2, 3}), 2);
  args.Add(kTypeVectorConstant, Vec(1, {4, 5, 6}), 2);
  args.Add(kTypeInteger, 50, 2);
  PlantCommand(7, args);
  Frame(1000);
  EXPECT_EQ(log_, (std::vector<std::string>{"place " + S3(1, 2, 3), "aim " + S3(4, 5, 6)}));
  EXPECT_EQ(Slot(2), 50u);
  EXPECT_EQ(Slot(3), 1000u);
  Frame(1049);
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(EntryOpen());
  EXPECT_TRUE(MotionFlag());
  Frame(1050);
  EXPECT_TRUE(log_.empty());
  EXPECT_FALSE(EntryOpen());
  EXPECT_FALSE(MotionFlag());
}

TEST_F(LatentCommandTest, TurnToPointSwingsTheFacedPointKeptInSlotZero) {
  PlantCommand(8, MoveArgs(Vec(0, {9, 9, 9}), Vec(1, {0, 0, 0}), Vec(2, {0, 8, 0}), 4, 0));
  Frame(1000);
  // Placed at the first point, facing the second, which becomes the faced point; the first
  // step moves it 2 x (8 / 4).
  EXPECT_EQ(log_, (std::vector<std::string>{"place " + S3(9, 9, 9), "aim " + S3(0, 0, 0),
                                            "aim " + S3(0, 4, 0)}));
  EXPECT_EQ(SlotVector(0).y, 4.0f);
  Frame(1002);
  EXPECT_EQ(log_, (std::vector<std::string>{"aim " + S3(0, 8, 0)}));
  EXPECT_EQ(SlotVector(0).y, 8.0f);
  Frame(1004);
  EXPECT_EQ(log_, (std::vector<std::string>{"aim " + S3(0, 8, 0)}));
  EXPECT_FALSE(EntryOpen());
}

ScriptNodes TurnArgs(uint32_t a, uint32_t b, float angle, int32_t duration, int32_t ramp) {
  ScriptNodes args;
  args.Add(kTypeVectorConstant, a, 2);
  args.Add(kTypeVectorConstant, b, 2);
  args.AddFloat(kTypeFloat, angle, 2);
  args.Add(kTypeInteger, static_cast<uint32_t>(duration), 2);
  args.Add(kTypeInteger, static_cast<uint32_t>(ramp), 2);
  return args;
}

TEST_F(LatentCommandTest, OrbitTurnsTheOwnerAboutTheCentreAndEndsWhereTheLastStepLeftIt) {
  Update<&vc::UpdateOrbitAboutZ>(9);
  PlantCommand(9, TurnArgs(Vec(0, {3, 1, 0}), Vec(1, {1, 1, 0}), 1.0f, 10, 0));
  Frame(1000);
  // Placed at (3, 1, 0) facing the centre; the step turns (3, 1) - (1, 1) a quarter (the
  // double) by 2 x (1 / 10) about the third axis.
  EXPECT_EQ(log_, (std::vector<std::string>{"place " + S3(3, 1, 0), "aim " + S3(1, 1, 0),
                                            "place " + S3(1, 3, 0), "aim " + S3(1, 1, 0)}));
  ASSERT_EQ(angles_.size(), 1u);
  EXPECT_EQ(angles_[0], 2.0f * (1.0f / 10.0f));
  EXPECT_EQ(axes_[0].z, 1.0f);
  Frame(1010);
  EXPECT_TRUE(log_.empty());  // no final placement
  EXPECT_FALSE(EntryOpen());
  EXPECT_FALSE(MotionFlag());
}

TEST_F(LatentCommandTest, TurnInPlaceSwingsTheFacedPointAboutTheOwnerOnTheFirstAxis) {
  Update<&vc::UpdateTurnAboutX>(10);
  PlantCommand(10, TurnArgs(Vec(0, {1, 0, 0}), Vec(1, {3, 0, 0}), 0.5f, 20, 0));
  Frame(1000);
  // Placed at (1, 0, 0) facing (3, 0, 0), the faced point; it turns about the owner.
  EXPECT_EQ(log_, (std::vector<std::string>{"place " + S3(1, 0, 0), "aim " + S3(3, 0, 0),
                                            "aim " + S3(1, 2, 0)}));
  EXPECT_EQ(axes_.at(0).x, 1.0f);
  EXPECT_EQ(axes_.at(0).z, 0.0f);
  EXPECT_EQ(angles_.at(0), 2.0f * (0.5f / 20.0f));
  const V3 faced = SlotVector(0);
  EXPECT_EQ(faced.x, 1.0f);
  EXPECT_EQ(faced.y, 2.0f);
  Frame(1020);
  EXPECT_TRUE(log_.empty());
  EXPECT_FALSE(EntryOpen());
}

TEST_F(LatentCommandTest, DurationsTruncateAndAZeroDurationEndsAtTheEndPointAtOnce) {
  Update<&vc::UpdateMoveLookAtPoint>(5);
  for (const float duration : {2.9f, 0.9f}) {
    ScriptNodes args;
    args.Add(kTypeVectorConstant, Vec(0, {0, 0, 0}), 2);
    args.Add(kTypeVectorConstant, Vec(1, {4, 0, 0}), 2);
    args.Add(kTypeVectorConstant, Vec(2, {0, 1, 0}), 2);
    args.AddFloat(kTypeFloat, duration, 2);
    args.AddFloat(kTypeFloat, 0.9f, 2);
    PlantCommand(5, args);
    Frame(1000);
    if (duration > 1.0f) {
      EXPECT_EQ(Slot(3), 2u);  // truncated toward zero
      EXPECT_EQ(Slot(4), 0u);
      EXPECT_TRUE(EntryOpen());
      Frame(1002);
      EXPECT_EQ(log_, (std::vector<std::string>{"place " + S3(4, 0, 0), "aim " + S3(0, 1, 0)}));
    } else {
      // Duration 0: the first update finds the end time reached and places at the end point.
      EXPECT_EQ(log_, (std::vector<std::string>{"place " + S3(0, 0, 0), "aim " + S3(0, 1, 0),
                                                "place " + S3(4, 0, 0), "aim " + S3(0, 1, 0)}));
    }
    EXPECT_FALSE(EntryOpen());
  }
}

TEST_F(LatentCommandTest, AnEndTimePastTheClockWrapEndsAtOnce) {
  Update<&vc::UpdateMoveLookAtPoint>(5);
  PlantCommand(5, MoveArgs(Vec(0, {0, 0, 0}), Vec(1, {4, 0, 0}), Vec(2, {0, 1, 0}), 0x20, 0));
  Frame(0xFFFFFFF0u);
  EXPECT_EQ(log_.back(), "aim " + S3(0, 1, 0));
  EXPECT_EQ(log_[2], "place " + S3(4, 0, 0));
  EXPECT_FALSE(EntryOpen());
}

// The starts of the turning commands (8, 10, 12) make the second point the faced point in slot 0;
// the orbits (9, 11) keep their first point there. Each start places at the first point and faces
// the second.
TEST_F(LatentCommandTest, OnlyTheTurningStartsMakeTheSecondPointTheFacedPoint) {
  for (const uint32_t n : {8u, 9u, 10u, 11u, 12u}) {
    ScriptNodes nodes;
    nodes.Add(kTypeAction, n, 1);
    const uint32_t a = Vec(0, {1, 2, 3});
    const uint32_t b = Vec(1, {4, 5, 6});
    if (n == 8) {
      nodes.Add(kTypeVectorConstant, a, 2);
      nodes.Add(kTypeVectorConstant, b, 2);
      nodes.Add(kTypeVectorConstant, Vec(2, {7, 8, 9}), 2);
    } else {
      nodes.Add(kTypeVectorConstant, a, 2);
      nodes.Add(kTypeVectorConstant, b, 2);
      nodes.AddFloat(kTypeFloat, 0.5f, 2);
    }
    nodes.Add(kTypeInteger, 20, 2);
    nodes.Add(kTypeInteger, 0, 2);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    PlantInstance({kNodes}, 0);
    log_.clear();
    vc::StartMovementCommand(kOwner, kNodes + 8, n, kValue);
    EXPECT_EQ(log_, (std::vector<std::string>{"place " + S3(1, 2, 3), "aim " + S3(4, 5, 6)})) << n;
    const V3 faced = SlotVector(0);
    const bool turning = n == 8 || n == 10 || n == 12;
    EXPECT_EQ(faced.x, turning ? 4.0f : 1.0f) << n;
    EXPECT_EQ(faced.z, turning ? 6.0f : 3.0f) << n;
  }
}

TEST_F(LatentCommandTest, ACommandNumberOutsideTheMovementsStoresNothing) {
  ScriptNodes nodes;
  nodes.Add(kTypeAction, 4, 1);
  nodes.Add(kTypeInteger, 5, 2);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  PlantInstance({kNodes}, 0);
  PlantU32(kSuspensionEntries, 0x5A5A5A5A);
  EXPECT_EQ(vc::StartMovementCommand(kOwner, kNodes + 8, 4, kValue), kNodes + 8);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(Slot(0), 0x5A5A5A5Au);
  EXPECT_TRUE(MotionFlag());  // set before the number is checked
}

// ---- The ramped steps, called directly with the start time in slot 5.

class RampTest : public LatentCommandTest {
 protected:
  void SetUp() override {
    LatentCommandTest::SetUp();
    PlantInstance({}, 0);
    PlantU32(kSuspensionEntries + 60, 1000);  // slot 5: the start time
  }
  static constexpr uint32_t kA = 0x82943000;
  static constexpr uint32_t kB = 0x82943010;
  static constexpr uint32_t kC = 0x82943020;
};

TEST_F(RampTest, TheSpeedRisesHoldsAndFallsAsTheRampSays) {
  struct Case {
    uint32_t clock;
    int32_t total;
    int32_t ramp;
    uint32_t frame_step;
  };
  for (const Case& c : {Case{1000, 100, 0, 1}, Case{1050, 100, 0, 3}, Case{1005, 100, 20, 1},
                        Case{1090, 100, 20, 1}, Case{1010, 30, 20, 1}, Case{1015, 30, 20, 2},
                        Case{1040, 100, 20, 0}}) {
    SetClock(c.clock);
    PlantU32(kFrameStep, c.frame_step);
    PlantVector3(kA, {0, 0, 0});
    PlantVector3(kB, {0, 0, 50});
    PlantVector3(kC, {0, 0, 10});
    vc::StepTowardsTarget(kOwner, kA, kB, kC, c.total, c.ramp);
    const float s = Ramped(50.0f / static_cast<float>(c.total),
                           static_cast<int32_t>(c.clock - 1000), c.total, c.ramp);
    const float expected = static_cast<float>(
        std::fma(static_cast<double>(static_cast<float>(c.frame_step) * s), 1.0, 10.0));
    EXPECT_EQ(ReadFloat(kB + 8), expected) << c.clock << " " << c.total << " " << c.ramp;
    EXPECT_EQ(ReadFloat(kB), 0.0f);
  }
}

TEST_F(RampTest, AStartAtTheTargetKeepsThePointThereAndSoDoesAZeroSpeed) {
  for (const V3 start : {V3{1, 2, 3}, V3{7, 7, 7}}) {
    SetClock(1010);
    PlantVector3(kA, start);
    PlantVector3(kB, {1, 2, 3});
    PlantVector3(kC, {1, 2, 3});  // already at the target: no direction
    vc::StepTowardsTarget(kOwner, kA, kB, kC, 100, 0);
    const V3 b = Read3(kB);
    EXPECT_EQ(b.x, 1.0f);
    EXPECT_EQ(b.y, 2.0f);
    EXPECT_EQ(b.z, 3.0f);
  }
  PlantVector3(kA, {5, 5, 5});
  PlantVector3(kB, {5, 5, 5});
  PlantVector3(kC, {1, 1, 1});
  vc::StepTowardsTarget(kOwner, kA, kB, kC, 100, 0);  // no distance to travel: speed 0
  EXPECT_EQ(Read3(kB).x, 1.0f);
}

// A duration of 0 gives no speed (its quotient would be infinite), and a ramp of 0 shapes nothing
// even when the clock stands before the start time (its factor would divide by 0): every point
// stays finite.
TEST_F(RampTest, ADurationOrRampOfZeroDividesNothing) {
  PlantU32(kFrameStep, 2);
  struct Case {
    uint32_t clock;
    int32_t total;
    float z;  // the point reached (from 10 towards 50)
  };
  for (const Case& c : {Case{1000, 0, 10.0f}, Case{1005, 0, 10.0f},
                        Case{990, 100, 10.0f + 2.0f * (40.0f / 100.0f) * 1.0f}}) {
    SetClock(c.clock);
    PlantVector3(kA, {0, 0, 10});
    PlantVector3(kB, {0, 0, 50});
    PlantVector3(kC, {0, 0, 10});
    vc::StepTowardsTarget(kOwner, kA, kB, kC, c.total, 0);
    const V3 b = Read3(kB);
    EXPECT_EQ(b.x, 0.0f) << c.clock << " " << c.total;
    EXPECT_EQ(b.y, 0.0f) << c.clock << " " << c.total;
    EXPECT_EQ(b.z, c.z) << c.clock << " " << c.total;
  }
  SetClock(1000);
  PlantVector3(kA, {0, 0, 1});
  PlantVector3(kB, {2, 2, 0});
  PlantVector3(kC, {3, 2, 0});
  vc::StepAboutCenter(kOwner, 0x82943030, kB, kA, kC, 3.0f, 0, 0);
  EXPECT_EQ(angles_.at(0), 0.0f);
  SetClock(990);
  vc::StepAboutCenter(kOwner, 0x82943030, kB, kA, kC, 3.0f, 6, 0);
  EXPECT_EQ(angles_.at(1), 2.0f * (3.0f / 6.0f));
}

// T - R is taken at 32 bits, wrapping: a duration near the top of the range with a negative ramp
// falls from the start.
TEST_F(RampTest, TheFallStartWrapsAtThirtyTwoBits) {
  PlantU32(kFrameStep, 1);
  SetClock(1000);
  PlantVector3(kA, {0, 0, 0});
  PlantVector3(kB, {0, 0, 50});
  PlantVector3(kC, {0, 0, 10});
  constexpr int32_t kTotal = 2147483647;
  vc::StepTowardsTarget(kOwner, kA, kB, kC, kTotal, -1);
  // e = 0 lies above T - R = -2^31: s = (T s) / R - (s / R) e = -(T s).
  const float s = 50.0f / static_cast<float>(kTotal);
  const float fall = (static_cast<float>(kTotal) * s) / -1.0f;
  EXPECT_EQ(ReadFloat(kB + 8), 10.0f + fall);
}

TEST_F(RampTest, TheTurnAddsTheCentreBackAfterTheRotation) {
  SetClock(1000);
  PlantVector3(kA, {0, 0, 1});  // the axis
  PlantVector3(kB, {2, 2, 0});  // the centre
  PlantVector3(kC, {3, 2, 0});  // the point
  vc::StepAboutCenter(kOwner, 0x82943030, kB, kA, kC, 3.0f, 6, 0);
  const V3 p = Read3(0x82943030);
  EXPECT_EQ(p.x, 2.0f);
  EXPECT_EQ(p.y, 3.0f);
  EXPECT_EQ(angles_.at(0), 2.0f * (3.0f / 6.0f));
  EXPECT_EQ(axes_.at(0).z, 1.0f);
}

// ---- Waits and animations

TEST_F(LatentCommandTest, AWaitEndsWhenTheClockReachesItsEndTime) {
  struct Case {
    uint32_t start;
    uint32_t duration;
    uint32_t later;  // a clock at which it still runs (0: it ends on its first update)
  };
  for (const Case& c : {Case{1000, 30, 1029}, Case{1000, 0, 0}, Case{0xFFFFFFF0u, 0x20, 0}}) {
    PlantU32(kActionTable + 20 * 3, kStartWait);
    Update<&vc::UpdateWaitCommand>(3, "L");
    ScriptNodes args;
    args.Add(kTypeInteger, c.duration, 2);
    PlantCommand(3, args);
    Frame(c.start);
    if (c.later == 0) {
      EXPECT_FALSE(EntryOpen()) << c.duration;
      continue;
    }
    EXPECT_TRUE(EntryOpen());
    EXPECT_EQ(Slot(0), c.start + c.duration);  // the end time
    Frame(c.later);
    EXPECT_TRUE(EntryOpen());
    Frame(c.start + c.duration);
    EXPECT_FALSE(EntryOpen());
  }
}

class AnimationCommandTest : public LatentCommandTest {
 protected:
  void SetUp() override {
    LatentCommandTest::SetUp();
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t, float)>(
        kStartAnimation, [this](uint32_t node, uint32_t animation, uint32_t flag, uint32_t a,
                                uint32_t b, uint32_t c, uint32_t length, uint32_t mode, float f) {
          lengths_.push_back(length);
          Add("start " + std::to_string(node == kOwner) + " " + std::to_string(animation) + " " +
              std::to_string(flag) + std::to_string(a) + std::to_string(b) + " " +
              std::to_string(c) + " " + std::to_string(mode) + " " + std::to_string(f) +
              " current " + std::to_string(ReadU32(kAnimation + 8)));
          if (start_result_ & 0xFF) PlantU32(kAnimation + 8, animation);
          return start_result_;
        });
    RegisterDouble<uint32_t(uint32_t)>(kIsAnimationAtEnd, [this](uint32_t node) {
      EXPECT_EQ(node, kOwner);
      return at_end_;
    });
    Update<&vc::UpdateAnimationCommand>(2, "LL");
    Update<&vc::UpdateAnimationCommand>(1, "L");
    // The update handler of commands 1 and 2 is the one their table entries bind.
    PlantU32(kActionTable + 20 * 1 + 4, kAnimationUpdate);
    PlantU32(kActionTable + 20 * 2 + 4, kAnimationUpdate);
    BindRegisteredSlots();
  }
  uint32_t start_result_ = 0x101;
  uint32_t at_end_ = 0;
  std::vector<uint32_t> lengths_;  // the seventh word of each start: the transition's length
};

// Command 2's value is the start's frame offset, never the transition's length (the seventh word),
// which is 0 whatever the script gives.
TEST_F(AnimationCommandTest, CommandTwosValueIsNotTheTransitionLength) {
  ScriptNodes args;
  args.Add(kTypeInteger, 33, 2);
  args.Add(kTypeInteger, 30, 2);
  PlantCommand(2, args);
  Frame(1000);
  EXPECT_EQ(log_, (std::vector<std::string>{"start 1 33 000 30 0 0.000000 current 0"}));
  EXPECT_EQ(lengths_, std::vector<uint32_t>{0});
}

// Command 1 passes 0 as the value whatever slot 1 holds (its start called directly on an entry
// whose slot 1 is set).
TEST_F(AnimationCommandTest, OnlyCommandTwoPassesItsValue) {
  ScriptNodes args;
  args.Add(kTypeInteger, 33, 2);
  PlantCommand(1, args);
  PlantU32(kSuspensionEntries + 12, 99);
  log_.clear();
  EXPECT_EQ(vc::StartAnimationCommand(kOwner, kNodes + 8, 1, kValue), kNodes + 16);
  EXPECT_EQ(log_, (std::vector<std::string>{"start 1 33 000 0 0 0.000000 current 0"}));
  EXPECT_EQ(Slot(1), 33u);
}

TEST_F(AnimationCommandTest, PlayedAnimationRunsUntilItsEnd) {
  PlantU32(kAnimation + 8, 33);  // the animation already current: cleared, so it restarts
  ScriptNodes args;
  args.Add(kTypeInteger, 33, 2);
  args.Add(kTypeInteger, 7, 2);
  PlantCommand(2, args);
  Frame(1000);
  EXPECT_EQ(log_, (std::vector<std::string>{"start 1 33 000 7 0 0.000000 current 0"}));
  EXPECT_EQ(Slot(0), 1u);  // the start result's low byte
  EXPECT_EQ(Slot(1), 33u);
  EXPECT_TRUE(EntryOpen());
  Frame(1001);
  EXPECT_TRUE(EntryOpen());
  at_end_ = 1;
  Frame(1002);
  EXPECT_FALSE(EntryOpen());
}

TEST_F(AnimationCommandTest, ReplacedOrFailedAnimationsCompleteTheCommand) {
  ScriptNodes args;
  args.Add(kTypeInteger, 33, 2);
  PlantCommand(1, args);
  Frame(1000);
  EXPECT_EQ(log_, (std::vector<std::string>{"start 1 33 000 0 0 0.000000 current 0"}));
  EXPECT_TRUE(EntryOpen());
  PlantU32(kAnimation + 8, 34);  // another animation replaced it
  Frame(1001);
  EXPECT_FALSE(EntryOpen());

  start_result_ = 0x100;  // the low byte 0: not started
  PlantCommand(1, args);
  Frame(1002);
  EXPECT_EQ(Slot(0), 0u);
  EXPECT_FALSE(EntryOpen());
}

TEST_F(AnimationCommandTest, PlainWaitsObserveTheEndAndTheFlag) {
  PlantInstance({}, 0);
  EXPECT_EQ(vc::UpdateWaitAnimationEnd(kOwner, 0), vc::kLatentRunning);
  at_end_ = 1;
  EXPECT_EQ(vc::UpdateWaitAnimationEnd(kOwner, 0), vc::kLatentComplete);
  PlantU8(kAnimation + 145, 0);
  EXPECT_EQ(vc::UpdateWaitAnimationFlag(kOwner, 0), vc::kLatentRunning);
  PlantU8(kAnimation + 145, 2);
  EXPECT_EQ(vc::UpdateWaitAnimationFlag(kOwner, 0), vc::kLatentComplete);
  PlantU32(kObject + 0, 0);  // no animation record
  EXPECT_EQ(vc::UpdateWaitAnimationFlag(kOwner, 0), vc::kLatentRunning);
}

}  // namespace
}  // namespace tavo::test::script
