// The controller-driven movement procedure, run from assembled nodes through the procedure table
// against the input layer's real pad-slot and control entries (slot s at 0x82C8C9EC + 292 s,
// control records with their state at +16 and value at +20) and planted image constants; the
// turn's transform, scene and motion entries are doubles that log their calls.

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kObject;
using tavo::test::script::kOwner;

constexpr uint32_t kHandler = 0x8224AAE8;
constexpr uint32_t kSlot0 = 0x82C8C9EC;
constexpr uint32_t kSlot3 = kSlot0 + 3 * 292;
constexpr uint32_t kTable0 = 0x82B3CA20;  // smoothed axis-0 button values
constexpr uint32_t kTable1 = 0x82B3CA60;  // smoothed axis-1 button values
constexpr uint32_t kLastController = 0x82B3CA18;
constexpr uint32_t kTickCount = 0x82C062D4;
constexpr uint32_t kTickLength = 0x82C062DC;
constexpr float kPi = 3.14159265f;

class ControllerMovementTest : public BuiltinCallTest {
 protected:
  static constexpr uint32_t kControls = 0x82961000;  // 28-byte control records
  static constexpr uint32_t kOwnerGlobal = 0x82962000;
  static constexpr uint32_t kTarget = 0x82963000;
  static constexpr uint32_t kTargetObject = 0x82963100;
  static constexpr uint32_t kTargetGlobal = 0x82963200;
  static constexpr uint32_t kMotionCell = 0x82964000;
  static constexpr uint32_t kMotion = 0x82964100;
  // Control record n.
  static constexpr uint32_t Control(uint32_t n) { return kControls + 28 * n; }

  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);     // U
    PlantFloat(0x82005DA8, 1.0f);     // Rf
    PlantFloat(0x820056A8, 0.5f);     // H
    PlantFloat(0x8200A43C, -64.0f);   // Lo
    PlantFloat(0x82005DC0, 100.0f);   // St
    PlantFloat(0x8200FC14, 0.75f);    // Kf
    PlantFloat(0x82009D84, 0.5f);     // Kn
    PlantFloat(0x8200FB20, 0.5f);     // Dg
    PlantFloat(0x82014FA8, 10000.0f);  // R2
    PlantDouble(0x82014FA0, 2.0);     // Pw
    PlantFloat(0x8200539C, 1.0f);     // Ga
    PlantFloat(0x82009388, 0.9f);     // Fl
    PlantFloat(0x82005DBC, -1.0f);    // Cl
    PlantFloat(0x82009450, 1.0f);     // Tr
    PlantFloat(0x8200FC00, 1.0f);     // Ms
    PlantFloat(0x82012B4C, 10.0f);    // An
    PlantFloat(0x82009A2C, 10.0f);    // S1
    PlantFloat(0x82014F9C, 20.0f);    // S3
    PlantU32(kTickCount, 1);
    PlantFloat(kTickLength, 1.0f);
    RegisterDouble<void(uint32_t)>(0x8210DA48, [this](uint32_t) { Add("override"); });
    PlantBytes(kSlot0, std::vector<uint8_t>(292 * 4, 0));
    PlantBytes(kControls, std::vector<uint8_t>(28 * 8, 0));
    PlantBytes(kTable0, std::vector<uint8_t>(128, 0));
    // The slot's controls: +92, +96 the axes, +108 .. +124 the buttons.
    for (uint32_t s : {kSlot0, kSlot3}) {
      PlantU32(s + 92, Control(0));
      PlantU32(s + 96, Control(1));
      PlantU32(s + 108, Control(2));
      PlantU32(s + 112, Control(3));
      PlantU32(s + 116, Control(4));
      PlantU32(s + 120, Control(5));
      PlantU32(s + 124, Control(6));
    }
    // The owner: a game object's node with an identity global transform at the origin.
    PlantU32(kOwner, 2);
    PlantU32(kOwner + 36, kOwnerGlobal);
    PlantIdentity(kOwnerGlobal, 0, 0, 0);
  }

  void PlantIdentity(uint32_t t, float x, float y, float z) {
    PlantBytes(t, std::vector<uint8_t>(84, 0));
    PlantU32(t, 5);
    PlantFloat(t + 4, 1.0f);
    PlantFloat(t + 24, 1.0f);
    PlantFloat(t + 44, 1.0f);
    PlantFloat(t + 52, x);
    PlantFloat(t + 56, y);
    PlantFloat(t + 60, z);
    PlantFloat(t + 64, 1.0f);
  }
  void Stick(float axis0, float axis1) {
    PlantFloat(Control(0) + 20, axis0);
    PlantFloat(Control(1) + 20, axis1);
  }
  void Press(uint32_t n) { PlantU32(Control(n) + 16, 1); }
  void Ranges(uint32_t slot, int8_t a0, int8_t a1, int8_t b0, int8_t b1) {
    PlantBytes(slot + 84, std::vector<uint8_t>{static_cast<uint8_t>(a0), static_cast<uint8_t>(a1),
                                               static_cast<uint8_t>(b0), static_cast<uint8_t>(b1),
                                               0, 0});
  }
  // Arguments: controller, dead zone, minimum turn, turn rate, smoothing, mode, turn flag, sector
  // flag.
  uint32_t Move(int32_t controller, float dead, float min_turn, float rate, float smoothing,
                int32_t mode, int32_t turn, int32_t sector) {
    return CallProcedure(40, kHandler,
                         {IntArg(controller), FloatArg(dead), FloatArg(min_turn), FloatArg(rate),
                          FloatArg(smoothing), IntArg(mode), IntArg(turn), IntArg(sector)});
  }
  struct Out {
    float v[3];
    int16_t p0, p1;
    float m, raw, angle;
    uint32_t sector;
  };
  Out Read(uint32_t slot) const {
    return {{ReadFloat(slot + 260), ReadFloat(slot + 264), ReadFloat(slot + 268)},
            static_cast<int16_t>(ReadU16(slot + 272)),
            static_cast<int16_t>(ReadU16(slot + 274)),
            ReadFloat(slot + 276),
            ReadFloat(slot + 280),
            ReadFloat(slot + 284),
            ReadU32(slot + 288)};
  }
};

TEST_F(ControllerMovementTest, ModeZeroWritesZerosAndKeepsTheSmoothingAndTheRanges) {
  PlantFloat(kTable0, 5.0f);
  PlantFloat(kTable1, 6.0f);
  PlantFloat(kSlot0 + 276, 3.0f);
  for (uint32_t a = 260; a < 292; a += 4) PlantU32(kSlot0 + a, 0x3F800000);
  Ranges(kSlot0, -50, 50, -40, 40);
  Stick(120.0f, 0.0f);
  // Controller 275: low byte 19 is stored, and slot 0 acted on.
  EXPECT_EQ(Move(275, 0, 0, 0, 0, 0, 1, 1), AfterArgs(8));
  EXPECT_EQ(ReadU8(kLastController), 19);
  const Out out = Read(kSlot0);
  EXPECT_EQ(out.v[0], 0.0f);
  EXPECT_EQ(out.v[1], 0.0f);
  EXPECT_EQ(out.v[2], 0.0f);
  EXPECT_EQ(out.p0, 0);
  EXPECT_EQ(out.p1, 0);
  EXPECT_EQ(out.m, 0.0f);
  EXPECT_EQ(out.raw, 0.0f);
  EXPECT_EQ(out.angle, 0.0f);
  EXPECT_EQ(out.sector, 0u);
  EXPECT_EQ(ReadFloat(kTable0), 5.0f);
  EXPECT_EQ(ReadFloat(kTable1), 6.0f);
  EXPECT_EQ(static_cast<int8_t>(ReadU8(kSlot0 + 85)), 50);
  EXPECT_EQ(log_, (tavo::test::script::CallLog{"override"}));
}

TEST_F(ControllerMovementTest, AStickBeyondItsRangeWidensItSoTheFirstFullDeflectionIsAHundred) {
  Ranges(kSlot3, -50, 50, -40, 40);
  PlantFloat(kTable0 + 12, 7.0f);
  Stick(80.0f, 0.0f);
  Move(3, 0, 0, 0, 0, 2, 0, 1);
  EXPECT_EQ(static_cast<int8_t>(ReadU8(kSlot3 + 84)), -50);
  EXPECT_EQ(static_cast<int8_t>(ReadU8(kSlot3 + 85)), 80);
  const Out out = Read(kSlot3);
  EXPECT_EQ(out.p0, 100);
  EXPECT_EQ(out.p1, 0);
  // Target frame, owner and target the same node: the input (-p0, 0, -p1) as it is.
  EXPECT_EQ(out.v[0], -100.0f);
  EXPECT_EQ(out.v[1], 0.0f);
  EXPECT_EQ(out.v[2], 0.0f);
  EXPECT_EQ(out.m, 100.0f);
  EXPECT_EQ(out.raw, 100.0f);
  EXPECT_EQ(out.angle, 0.0f);
  EXPECT_EQ(out.sector, 2u);  // p1 < p0 and -p1 < p0
  EXPECT_EQ(ReadFloat(kTable0 + 12), 0.0f);  // the stick path resets the button values
}

TEST_F(ControllerMovementTest, ButtonsSetTheAxesAndTheirSmoothingFollowsTheElapsedFrames) {
  struct Case {
    const char* name;
    std::vector<uint32_t> pressed;
    uint8_t unsmoothed;
    uint32_t ticks;
    float table0, table1;
    int16_t p0, p1;
  };
  const Case cases[] = {
      // Both axis-1 buttons: Lo + St = 36; with axis 0 at St both are halved (the diagonal).
      {"both axis-1 buttons and a diagonal, unsmoothed", {2, 3, 5}, 1, 1, 0, 0, 50, 18},
      // One frame: k = 0.5; axis 0: 100 + (20 - 100) 0.5 = 60; axis 1: 0 + 8 0.5 = 4.
      {"one frame keeps k", {5}, 0, 1, 20, 8, 60, 4},
      // Two frames: k^2 = 0.25: 100 - 80 0.25 = 80; 8 0.25 = 2.
      {"two frames keep k squared", {5}, 0, 2, 20, 8, 80, 2},
      // Five frames: k^4 = 0.0625: 100 - 80 / 16 = 95; 8 / 16 = 0.5 truncated.
      {"five frames keep k to the fourth", {5}, 0, 5, 20, 8, 95, 0},
      // The modifier halves the button (St / 2 = 50) and smooths with Kf: 50 + (20 - 50) 0.75.
      {"the modifier halves and smooths more", {5, 6}, 0, 1, 20, 0, 27, 0},
      // Axis 0 lowered: 0 - St.
      {"the lowering button of axis 0", {4}, 1, 1, 0, 0, -100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantBytes(kControls, std::vector<uint8_t>(28 * 8, 0));
    for (uint32_t n : c.pressed) Press(n);
    PlantU8(kSlot0 + 128, c.unsmoothed);
    PlantU32(kTickCount, c.ticks);
    PlantFloat(kTable0, c.table0);
    PlantFloat(kTable1, c.table1);
    Move(0, -1, 0, 0, 0, 2, 0, 0);
    const Out out = Read(kSlot0);
    EXPECT_EQ(out.p0, c.p0);
    EXPECT_EQ(out.p1, c.p1);
    EXPECT_EQ(out.sector, 0u);  // no sector without the flag
    EXPECT_EQ(static_cast<int32_t>(ReadFloat(kTable0)), c.p0);
  }
}

TEST_F(ControllerMovementTest, AMagnitudeInsideTheDeadZoneZeroesEverythingAndTurnsNothing) {
  Ranges(kSlot0, -100, 100, -100, 100);
  Stick(0.0f, 30.0f);
  RegisterDouble<void(uint32_t, float)>(0x8221F9A0, [this](uint32_t, float) { Add("rotate"); });
  Move(0, 50.0f, 0, 1.0f, 0, 1, 1, 1);
  const Out out = Read(kSlot0);
  EXPECT_EQ(out.v[0], 0.0f);
  EXPECT_EQ(out.v[1], 0.0f);
  EXPECT_EQ(out.p1, 0);
  EXPECT_EQ(out.m, 0.0f);
  EXPECT_EQ(out.raw, 0.0f);
  EXPECT_EQ(out.sector, 0u);
  EXPECT_EQ(log_, (tavo::test::script::CallLog{"override"}));
}

// A direction-mode input that is zero when it reaches the world vector (here a dead zone of 0
// and no input) has no direction: it stays zero and faces nowhere, never a NaN.
TEST_F(ControllerMovementTest, AZeroInputInDirectionModeStaysZero) {
  Move(0, 0.0f, 0, 1.0f, 0, 1, 1, 1);
  const Out out = Read(kSlot0);
  for (float c : out.v) {
    EXPECT_FALSE(std::isnan(c));
    EXPECT_EQ(c, 0.0f);
  }
  EXPECT_EQ(out.angle, 0.0f);
  EXPECT_EQ(out.sector, 1u);
}

TEST_F(ControllerMovementTest, DirectionModeTurnsTheOwnerTowardTheInputRelativeToTheTarget) {
  struct Case {
    const char* name;
    int32_t turn_flag;
    bool turns;
    uint32_t parent;  // a root owner has no local transform to derive
  };
  constexpr uint32_t kParent = 0x82966000;
  constexpr uint32_t kLocal = 0x82966200;
  const Case cases[] = {{"turn flag 1 turns", 1, true, kParent},
                        {"turn flag 2 does not", 2, false, kParent},
                        {"a root owner turns without deriving", 1, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    PlantU32(kOwner + 28, c.parent);
    PlantU32(kOwner + 32, kLocal);
    // The target 10 units along y from the owner, which faces -y.
    PlantU32(kTarget, 2);
    PlantU32(kTarget + 4, kTargetObject);
    PlantU32(kTarget + 36, kTargetGlobal);
    PlantIdentity(kTargetGlobal, 0, 10, 0);
    LiveObject(kTarget, kTargetObject);
    PlantU32(tavo::test::script::kPendingTargetWord, kTarget);
    PlantU32(kObject + 8, kMotionCell);
    PlantU32(kMotionCell, kMotion);
    Ranges(kSlot0, -100, 100, -100, 100);
    Stick(0.0f, 100.0f);
    RegisterDouble<void(uint32_t, float)>(0x8221F9A0, [this](uint32_t, float angle) {
      Add("rotate " + tavo::test::script::F(angle));
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x8221D270, [this](uint32_t out, uint32_t, uint32_t in) {
          Add("apply " + std::to_string(out == kOwnerGlobal && in == kOwnerGlobal));
        });
    RegisterDouble<void(uint32_t)>(0x822F7558, [this](uint32_t node) {
      Add("derive " + std::to_string(node == kOwner));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821AD6A8, [this](uint32_t motion, uint32_t t) {
      Add("sync " + std::to_string(motion == kMotion && t == kOwnerGlobal));
    });
    CallProcedure(40, kHandler,
                  {IntArg(0), FloatArg(0), FloatArg(0.1f), FloatArg(1.0f), FloatArg(0), IntArg(1),
                   IntArg(c.turn_flag), IntArg(1)},
                  1);
    const Out out = Read(kSlot0);
    // The input points away from the owner's facing (-y): half a turn.
    if (c.turns && c.parent != 0) {
      EXPECT_EQ(log_, (tavo::test::script::CallLog{"override", "rotate " + tavo::test::script::F(kPi),
                                                   "apply 1", "derive 1", "sync 1"}));
    } else if (c.turns) {
      EXPECT_EQ(log_, (tavo::test::script::CallLog{"override", "rotate " + tavo::test::script::F(kPi),
                                                   "apply 1", "sync 1"}));
    } else {
      EXPECT_EQ(log_, (tavo::test::script::CallLog{"override"}));
    }
    EXPECT_NEAR(out.v[0], 0.0f, 1e-5f);
    EXPECT_EQ(out.v[1], 100.0f);
    EXPECT_EQ(out.v[2], 0.0f);
    EXPECT_NEAR(out.angle, 10.0f * kPi, 1e-4f);
    EXPECT_EQ(out.sector, 3u);  // |angle| at or beyond S3
    EXPECT_EQ(out.p1, 100);
  }
}


// The stick's percentages (a deflection below the centre divides by the lower end; beyond the
// squared radius limit both are scaled back onto the circle), the magnitude smoothing over the
// elapsed frames, the target's inversion, and the target frame's alignment weights (sign of the
// dot product of matching axes times Ga |dot|^Pw, at most one), each value from the procedure's
// formulas on host floats.
TEST_F(ControllerMovementTest, TargetFrameMovementFollowsTheStickSmoothingAndAxisAlignment) {
  struct Rows {
    float x[3], y[3], z[3];
  };
  const Rows identity{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Owner and target axes whose dot products are exact: X 0.75, Z -0.5.
  const Rows owner_tilted{{0.5f, 0.5f, 0}, {0, 1, 0}, {0, 0, 1}};
  const Rows target_tilted{{1, 0.5f, 0}, {0, 1, 0}, {0, 0, -0.5f}};
  struct Case {
    const char* name;
    float stick0, stick1;
    uint32_t ticks;
    float smoothing, previous;
    uint8_t inverted;
    const Rows* owner;
    const Rows* target;  // null: the owner is the target
    float gain;
    int16_t p0, p1;
    float raw, m;
    bool zeroed;          // the smoothing cancelled the vector
    float wx, wz;         // the alignment weights
    uint32_t sector;
    int8_t low0 = -100;   // the lower end of axis 0's range
  };
  const float r9800 = std::sqrt(9800.0f);
  const Case cases[] = {
      {"plain deflection", 60, 80, 1, 0, 0, 0, &identity, nullptr, 1, 60, 80, 100, 100, false, 1,
       1, 3},
      // (-100 * -100) / (-100 - 0) = -100; q = 20000 > 10000: 10000 / sqrt(20000) truncated.
      {"a deflection below the centre, clamped to the circle", -100, 100, 1, 0, 0, 0, &identity,
       nullptr, 1, -70, 70, r9800, r9800, false, 1, 1, 4},
      // (-100 * -25) / (-50 - 0) = -50: the lower end, not the upper one, is the divisor.
      {"a deflection below the centre of an uneven range", -25, 80, 1, 0, 0, 0, &identity, nullptr,
       1, -50, 80, std::sqrt(8900.0f), std::sqrt(8900.0f), false, 1, 1, 3, -50},
      // Two frames keep c^2 = 0.25 of the previous magnitude: 100 + (20 - 100) 0.25.
      {"the magnitude smoothed over two frames", 60, 80, 2, 0.5f, 20, 0, &identity, nullptr, 1, 60,
       80, 100, 80, false, 1, 1, 3},
      // 100 + (300 - 100) 0.25 = 150 exceeds the raw magnitude by more than the dead zone.
      {"a smoothed magnitude far above the input cancels the vector", 60, 80, 2, 0.5f, 300, 0,
       &identity, nullptr, 1, 60, 80, 100, 150, true, 1, 1, 3},
      {"an inverted target negates axis 0", 60, 80, 1, 0, 0, 1, &identity, nullptr, 1, -60, 80, 100,
       100, false, 1, 1, 3},
      // wX = 1.5 * 0.75^2 = 0.84375; wZ = -(1.5 * 0.5^2) = -0.375.
      {"tilted axes weigh each input axis", 60, 80, 1, 0, 0, 0, &owner_tilted, &target_tilted, 1.5f,
       60, 80, 100, 100, false, 0.84375f, -0.375f, 3},
      // 3 * 0.75^2 = 1.6875 is held at one unit.
      {"a weight is at most one unit", 60, 80, 1, 0, 0, 0, &owner_tilted, &target_tilted, 3, 60, 80,
       100, 100, false, 1, -0.75f, 3},
  };
  constexpr uint32_t kOwnerState = 0x82965000;
  const auto plant_rows = [this](uint32_t t, const Rows& r, float ty) {
    PlantIdentity(t, 0, ty, 0);
    for (int i = 0; i < 3; ++i) {
      PlantFloat(t + 4 + 4 * i, r.x[i]);
      PlantFloat(t + 20 + 4 * i, r.y[i]);
      PlantFloat(t + 36 + 4 * i, r.z[i]);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ranges(kSlot0, c.low0, 100, -100, 100);
    Stick(c.stick0, c.stick1);
    PlantU32(kTickCount, c.ticks);
    PlantFloat(kSlot0 + 276, c.previous);
    PlantFloat(0x8200539C, c.gain);
    PlantBytes(kOwnerState, std::vector<uint8_t>(600, 0));
    PlantU8(kOwnerState + 597, c.inverted);
    PlantU32(kObject + 16, kOwnerState);
    plant_rows(kOwnerGlobal, *c.owner, 0);
    uint8_t flag = 0;
    if (c.target != nullptr) {
      PlantBytes(kTargetObject, std::vector<uint8_t>(64, 0));
      PlantU32(kTarget, 2);
      PlantU32(kTarget + 4, kTargetObject);
      PlantU32(kTarget + 36, kTargetGlobal);
      plant_rows(kTargetGlobal, *c.target, 10);
      LiveObject(kTarget, kTargetObject);
      PlantU32(tavo::test::script::kPendingTargetWord, kTarget);
      flag = 1;
    }
    CallProcedure(40, kHandler,
                  {IntArg(0), FloatArg(10), FloatArg(0), FloatArg(0), FloatArg(c.smoothing),
                   IntArg(2), IntArg(0), IntArg(1)},
                  flag);
    const Out out = Read(kSlot0);
    EXPECT_EQ(out.p0, c.p0);
    EXPECT_EQ(out.p1, c.p1);
    EXPECT_EQ(out.raw, c.raw);
    EXPECT_EQ(out.m, c.m);
    EXPECT_EQ(out.angle, 0.0f);
    EXPECT_EQ(out.sector, c.sector);
    // Input (-p0, 0, -p1) scaled to the unit length, then to the magnitude.
    float vx = 0.0f, vz = 0.0f;
    if (!c.zeroed) {
      const float s = 1.0f / c.raw;
      vx = (-static_cast<float>(c.p0) * s) * c.m;
      vz = (-static_cast<float>(c.p1) * s) * c.m;
    }
    const float ax = c.wx * vx;
    const float az = c.wz * vz;
    const Rows& o = *c.owner;
    EXPECT_EQ(out.v[0], std::fma(az, o.z[0], ax * o.x[0]));
    EXPECT_EQ(out.v[1], std::fma(az, o.z[1], ax * o.x[1]));
    EXPECT_EQ(out.v[2], std::fma(az, o.z[2], ax * o.x[2]));
  }
}

// Direction mode: the facing angle between the owner's -Y and the world vector, signed by their
// cross product, scaled by An, picks the sector: ahead 1, to one side 4 or the other 2.
TEST_F(ControllerMovementTest, DirectionModeSectorsFollowTheScaledFacingAngle) {
  struct Case {
    const char* name;
    float stick0, stick1;
    float angle;
    uint32_t sector;
    float vx, vy;
  };
  const float quarter = std::acos(0.0f);
  const Case cases[] = {
      {"ahead", 0, -100, 0, 1, 0, -100},
      {"the world X side", -100, 0, 10 * quarter, 4, 100, 0},
      {"the other side", 100, 0, -10 * quarter, 2, -100, 0},
  };
  PlantU32(kTarget, 2);
  PlantU32(kTarget + 4, kTargetObject);
  PlantU32(kTarget + 36, kTargetGlobal);
  PlantBytes(kTargetObject, std::vector<uint8_t>(64, 0));
  PlantIdentity(kTargetGlobal, 0, 10, 0);
  LiveObject(kTarget, kTargetObject);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ranges(kSlot0, -100, 100, -100, 100);
    Stick(c.stick0, c.stick1);
    PlantU32(tavo::test::script::kPendingTargetWord, kTarget);
    CallProcedure(40, kHandler,
                  {IntArg(0), FloatArg(0), FloatArg(0), FloatArg(0), FloatArg(0), IntArg(1),
                   IntArg(0), IntArg(1)},
                  1);
    const Out out = Read(kSlot0);
    EXPECT_NEAR(out.angle, c.angle, 1e-4f);
    EXPECT_EQ(out.sector, c.sector);
    EXPECT_NEAR(out.v[0], c.vx, 1e-4f);
    EXPECT_NEAR(out.v[1], c.vy, 1e-4f);
    EXPECT_EQ(out.v[2], 0.0f);
  }
}

}  // namespace
