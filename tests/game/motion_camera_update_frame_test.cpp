// The moving-object update as a whole, with doubles for the steps it hands the record to: the
// activity gate, the frame set-up and reset, the pass order as a call trace, the re-centred pass
// far from the origin, the choice of the movement step by flag words and countdowns, the rest snap
// after a wall cling, the simple path, the write-back, the contact snapshot and the end of the
// frame, and records whose size or status does not hold what their flags promise.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/classes/classes_api.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/update/update_api.h"
#include "motion_camera_fixture.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

constexpr uint32_t kRecord = 0x82500000;  // 808 bytes, followed by a guard run
constexpr uint32_t kStatus = 0x82501000;  // 364 bytes
constexpr uint32_t kNode = 0x82502000;    // +36 the global transform
constexpr uint32_t kGlobal = 0x82502100;
// Transforms are 84 bytes, so the previous one ends where the current one starts, 120 + 84 = 204.
// The pair at +640 and +724 is laid out the same way and ends the record at 808.
constexpr uint32_t kPrevious = kRecord + 120;
constexpr uint32_t kCurrent = kRecord + 204;
// A word of contact bits, followed by slots of 104 bytes; slot k starts at kSummary + 4 + 104 * k.
constexpr uint32_t kSummary = 0x82C3BB60;
constexpr uint32_t kFirstSlot = kSummary + 4;
constexpr uint32_t kFloorSlot = kSummary + 4 + 104;
// With 1 here the linear height step follows the rates and gravity comes later in the pass; with 0
// gravity takes the early place and the linear step does not run.
constexpr uint32_t kVerticalMode = 0x829A3E24;
constexpr uint32_t kNesting = 0x829A3E28;
constexpr uint32_t kActiveFlag = 0x829A3E2C;
constexpr uint32_t kObjectCounter = 0x829A3E3C;
constexpr uint32_t kRestThreshold = 0x82837EE8;
// Twice the frame tick planted in SetUp, so that scaling by the tick and scaling by dt / tick give
// different factors, 0.25 and 2.
constexpr float kDt = 0.5f;
constexpr uint32_t kLonePage = 0x90000000;  // committed by the tests that need it; the next is not

// Runs the real update over planted guest memory while the steps it calls are doubles that log
// their names in trace_. Tests set the members that the doubles answer with, plant the flag words,
// call Run and then read the trace and the memory.
class MotionUpdateFrameTest : public CameraTest {
 protected:
  // GuestTest::SetUp is called by name, so whatever CameraTest adds in a SetUp of its own is
  // bypassed. The doubles are registered at the end, after the registered functions are installed,
  // so that they stand in for the real steps.
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005DA0, 1.0e-4f);
    PlantFloat(0x82009450, 1.0e-4f);  // the transform tolerance
    PlantFloat(0x82C062DC, 0.25f);  // the frame tick
    PlantFloat(kRestThreshold, 0.01f);
    for (uint32_t t : {120u, 204u, 640u, 724u}) PlantIdentity(kRecord + t);
    PlaceStill();
    // Unit scale. A test that expects the scale to be read from the node therefore sees a changed
    // value.
    for (int k = 0; k < 3; ++k) PlantFloat(kRecord + 72 + 4 * k, 1.0f);
    PlantU32(kNode + 36, kGlobal);
    PlantIdentity(kGlobal);
    RegisterSteps();
  }

  std::vector<float> Vector(uint32_t at) const {
    return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)};
  }
  // The translation follows the kind word and three rows of 16 bytes: 4 + 48 = 52.
  std::vector<float> Translation(uint32_t t) const { return Vector(t + 52); }

  // Both transforms translation-only at the origin. (The re-centred pass raises identity
  // transforms to translation-only ones, so an identity pair counts as moved.)
  void PlaceStill() {
    for (uint32_t t : {120u, 204u}) {
      PlantIdentity(kRecord + t);
      PlantTranslation(kRecord + t, 0.0f, 0.0f, 0.0f);
    }
  }
  // A record of the size bits with a status, and the flag words.
  void PlantRecord(uint32_t state, uint32_t behaviour) {
    // Both flag words are overwritten whole, so bits left by an earlier frame vanish. The status
    // bit 0x4000 is always added; tests that want a bad or absent status plant the words
    // themselves.
    PlantU32(kRecord + 12, state | 0x4000);
    PlantU32(kRecord + 328, kStatus);
    PlantU32(kRecord + 8, behaviour);
  }
  // The current transform one unit along x from the previous one: the pass leaves it there.
  void MakeMoved() { PlantTranslation(kCurrent, 1.0f, 0.0f, 0.0f); }

  void Run() { camera::kUpdateObjectMotion(kRecord, kNode, 0x82600000, 0x82610000, kDt); }

  void Note(const std::string& name) { trace_.push_back(name); }

  void RegisterSteps() {
    using R = uint32_t;
    // These three helpers build one double for each signature that the steps share. The captured
    // name points to a string literal, so it is still valid when the double runs later.
    const auto dt_step = [this](const char* name) {
      return [this, name](R, float) { Note(name); };
    };
    const auto frame_step = [this](const char* name) {
      return [this, name](R, float, R, R) { Note(name); };
    };
    const auto move_step = [this](const char* name) {
      return [this, name](R, R, float) { Note(name); };
    };
    RegisterDouble(camera::kIntegrateHeightWithGravity, dt_step("gravity"));
    RegisterDouble(camera::kIntegrateHeightLinear, dt_step("linear"));
    RegisterDouble(camera::kApplyRateSteps, [this](R, float, R, R) {
      Note("rates");
      // The pass works on shifted positions that are put back before it ends, so they have to be
      // caught here, while a step is running.
      rates_previous_ = Translation(kPrevious);
      rates_current_ = Translation(kCurrent);
    });
    RegisterDouble(camera::kOverrideDisplacementComponents, frame_step("override"));
    RegisterDouble(camera::kOverrideDisplacementComponentsB, frame_step("set axes"));
    RegisterDouble(camera::kOverrideDisplacementComponentsC, frame_step("add axes"));
    RegisterDouble(camera::kShapeDisplacementInStartFrame, frame_step("shape"));
    // The two drift calls use one function and differ in the flag, so the trace gives them
    // separate names.
    RegisterDouble(camera::kApplyDriftOffset, [this](R, float, R flag) {
      Note(flag != 0 ? "drift with factor" : "drift");
    });
    RegisterDouble(camera::kAddPositionOffset, [this](R) { Note("offset"); });
    RegisterDouble(camera::kApplyScaleToMotion, [this](R, R, R) { Note("scale"); });
    RegisterDouble(camera::kRecordFrameOffset, dt_step("frame offset"));
    RegisterDouble(camera::kClampDisplacementToVelocity, dt_step("clamp"));
    RegisterDouble(camera::kApplyTurnStep, dt_step("turn"));
    RegisterDouble(camera::kApplyPendingTurn, [this](R) { Note("pending turn"); });
    RegisterDouble(camera::kComputeVelocityFromDisplacement, dt_step("velocity"));
    RegisterDouble(camera::kStopAtAxisPlanes, [this](R, R start) {
      Note("barriers");
      barrier_start_ = Vector(start);
    });
    RegisterDouble(camera::kCountdownBehaviour20, dt_step("countdown step"));
    RegisterDouble(camera::kUpdateSupportNode, [this](R, R) {
      Note("support");
      // A nonzero answer tells the update that the support has changed, which makes it rewrite the
      // node even for a record that stayed where it was.
      return support_changed_;
    });
    RegisterDouble(camera::kCarryChildObjects, [this](R, R, R, R) { Note("carry"); });
    RegisterDouble(camera::kMoveObjectInSubsteps,
                   [this](camera::RecordPtr, R, float) { Note("substeps"); });
    RegisterDouble(camera::kMoveWithSubstepsSimple,
                   [this](camera::RecordPtr, R, float) { Note("simple substeps"); });
    RegisterDouble(camera::kResolveCeilingClingStep, move_step("ceiling cling"));
    RegisterDouble(camera::kResolveWallClingStep, [this](R, R, float) {
      Note("wall cling");
      // The double leaves a speed in the record because the update compares the velocity at +60
      // with the rest threshold after this step.
      PlantVector(kRecord + 60, cling_speed_, 0.0f, 0.0f);
    });
    RegisterDouble(camera::kBehaviourRoutine100000, move_step("contact move"));
    RegisterDouble(camera::kGetContactFactor, [this](camera::RecordPtr, R contact) {
      // The slot is recognised by its address; an address other than the first slot's is logged as
      // the floor.
      Note(contact == kFirstSlot ? "factor first" : "factor floor");
      return contact_factor_;
    });
    RegisterDouble(tavo::effects::classes::kEnsureStartInverse, [this](R record, R, R) {
      Note("start inverse");
      // The flag word is sampled at the moment of the call, so a test can check a bit that must
      // already be set by then.
      start_inverse_state_ = ReadU32(record + 12);
    });
    RegisterDouble(tavo::effects::classes::kIsScaled, [this](R) {
      Note("is scaled");
      return 1u;
    });
    // The object layer and the scene.
    RegisterDouble<uint32_t(uint32_t)>(0x82122660, [this](uint32_t) { return active_; });
    // The value the countdown at +464 is refilled from when it stands at 0. A 1 lets the movement
    // step run in each frame, a 4 in one frame of four.
    RegisterDouble<uint8_t(uint32_t)>(0x82122690, [this](uint32_t) { return state_byte_; });
    RegisterDouble<uint32_t(uint32_t)>(0x82125160, [this](uint32_t) { return kind1_; });
    RegisterDouble<uint32_t(uint32_t)>(0x82125120, [this](uint32_t) { return type_flags_; });
    // Nothing is derived or passed down here. The two scene calls leave a trace entry, which is
    // how tests tell whether the node was written back.
    RegisterDouble<void(uint32_t)>(0x822F7558, [this](uint32_t) { Note("derive local"); });
    RegisterDouble<void(uint32_t)>(0x822F7668, [this](uint32_t) { Note("subtree"); });
  }

  // The movement steps and the countdown step that ran, in order.
  std::vector<std::string> Movements() const {
    // Filters the trace down to the steps that compete for the movement, so the dispatch table
    // need not list the steps around them.
    std::vector<std::string> out;
    for (const auto& t : trace_) {
      if (t == "substeps" || t == "simple substeps" || t == "ceiling cling" ||
          t == "wall cling" || t == "contact move" || t == "countdown step") {
        out.push_back(t);
      }
    }
    return out;
  }
  bool Ran(const std::string& name) const {
    for (const auto& t : trace_) {
      if (t == name) return true;
    }
    return false;
  }

  // Grows across calls of Run, so tests that look at it in a loop clear it before each case.
  std::vector<std::string> trace_;
  std::vector<float> rates_previous_, rates_current_, barrier_start_;
  uint32_t active_ = 1;
  uint8_t state_byte_ = 1;
  // With 1 the subtree update and the carrying of children follow a write-back. With 0 the subtree
  // depends on bit 0x2 of type_flags_ and nothing is carried.
  uint32_t kind1_ = 1;
  uint32_t type_flags_ = 0;
  uint32_t support_changed_ = 0;
  uint32_t start_inverse_state_ = 0;
  // Far above the planted threshold of 0.01, so a wall cling does not count as rest unless a test
  // lowers the speed.
  float cling_speed_ = 5.0f;
  float contact_factor_ = 0.0f;
};

TEST_F(MotionUpdateFrameTest, AnIdleObjectAtRestOnlyStartsItsFrame) {
  PlantRecord(0x1 | 0x08000000 | 0x01000000, 0x20);
  PlantU32(kStatus + 4, 0x80 | 0x15);
  PlantU32(kObjectCounter, 3);
  active_ = 0;
  Run();
  EXPECT_EQ(ReadU32(kStatus + 4), 0x10000u);
  // The two high bits are dropped and 0x2000 is set, while the size and status bits stay. Together
  // with the status word becoming 0x10000, this is all the frame start does before the gate
  // closes.
  EXPECT_EQ(ReadU32(kRecord + 12), 0x1u | 0x4000 | 0x2000);
  EXPECT_EQ(ReadU32(kObjectCounter), 3u);
  // No step was entered: the object is inactive, has no velocity and has not moved, and neither
  // the reset bit nor the force bit is set.
  EXPECT_TRUE(trace_.empty());
}

TEST_F(MotionUpdateFrameTest, ResetForceAndActivityEachOpenTheGate) {
  struct Case {
    const char* name;
    uint32_t state;
    uint32_t active;
  } cases[] = {{"reset", 0x80, 0}, {"forced", 0x1000, 0}, {"active", 0, 1}};
  // Each case opens the gate by one cause and leaves the other two off. The rates step serves as
  // the sign that the pass was entered.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trace_.clear();
    PlantRecord(0x1 | c.state, 0);
    active_ = c.active;
    Run();
    EXPECT_TRUE(Ran("rates"));
  }
}

TEST_F(MotionUpdateFrameTest, TheObjectCounterStopsAtTen) {
  PlantRecord(0x1 | 0x1000, 0);
  PlantU32(kObjectCounter, 0);
  for (int k = 0; k < 12; ++k) {
    // The force bit is planted again because the end of a frame clears it. Twelve frames pass the
    // gate, two more than the counter may record.
    PlantU32(kRecord + 12, 0x1 | 0x1000);
    Run();
  }
  EXPECT_EQ(ReadU32(kObjectCounter), 10u);
}

TEST_F(MotionUpdateFrameTest, FrameSetUpClearsTheMoveGlobalsAndTheSummaryWord) {
  PlantRecord(0x1 | 0x1000, 0);
  // Nonzero values go in first so that clearing can be seen. No double fills the summary in this
  // test, so it is still 0 at the end.
  PlantU32(kSummary, 0x15);
  PlantU32(kNesting, 7);
  PlantU8(kActiveFlag, 1);
  Run();
  EXPECT_EQ(ReadU32(kSummary), 0u);
  EXPECT_EQ(ReadU32(kNesting), 0u);
  EXPECT_EQ(ReadU8(kActiveFlag), 0u);
}

TEST_F(MotionUpdateFrameTest, AResetCopiesTheNodeAndReadsItsScaleUnlessForced) {
  // The node's global: scaled by 2 on each axis, at (3, 4, 5).
  PlantU32(kGlobal, 3);
  // The diagonal of the rows is at 4, 24 and 44, that is 4 + 20 * i. The same factors are planted
  // again at +68, behind the four groups of 16 bytes.
  PlantFloat(kGlobal + 4, 2.0f);
  PlantFloat(kGlobal + 24, 2.0f);
  PlantFloat(kGlobal + 44, 2.0f);
  PlantVector(kGlobal + 52, 3.0f, 4.0f, 5.0f);
  for (int k = 0; k < 3; ++k) PlantFloat(kGlobal + 68 + 4 * k, 2.0f);
  PlantRecord(0x2 | 0x80, 0);
  PlantVector(kRecord + 60, 1.0f, 2.0f, 3.0f);
  Run();
  // The reset takes over the node's scale, zeroes the velocity and saves the node's position at
  // +416. It then clears its own bit, so the next frame does not reset again.
  EXPECT_EQ(Vector(kRecord + 72), (std::vector<float>{2.0f, 2.0f, 2.0f}));
  EXPECT_EQ(Vector(kRecord + 60), (std::vector<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(Vector(kRecord + 416), (std::vector<float>{3.0f, 4.0f, 5.0f}));
  EXPECT_EQ(ReadU32(kRecord + 12) & 0x80, 0u);

  // Reset and force together: the position is still taken from the node, but the scale of 1
  // planted below must survive.
  PlantU32(kRecord + 12, 0x2 | 0x80 | 0x1000 | 0x4000);
  PlantVector(kRecord + 72, 1.0f, 1.0f, 1.0f);
  Run();
  EXPECT_EQ(Vector(kRecord + 72), (std::vector<float>{1.0f, 1.0f, 1.0f}));
}

TEST_F(MotionUpdateFrameTest, ThePassRunsItsStepsInOrder) {
  PlantRecord(0x2 | 0x10, 0x1 | 0x2000 | 0x100000 | 0x800 | 0x4 | 0x20000 | 0x800000 |
                              0x20000000 | 0x200 | 0x8 | 0x20 | 0x04000000);
  // A countdown of 1 runs out in this frame, which lets the substeps run. State bit 0x10 is set as
  // well, yet no pending turn appears in the list because the record lacks the full size bit 0x4.
  PlantU8(kRecord + 464, 1);
  PlantU32(kVerticalMode, 1);
  PlantU32(kSummary, 0);
  MakeMoved();
  Run();
  const std::vector<std::string> expected = {
      "is scaled", "scale",  "set axes",     "drift with factor", "rates",    "linear",
      "override",  "velocity", "gravity",    "add axes",          "offset",   "shape",
      "velocity",  "frame offset", "clamp",  "turn",              "substeps", "barriers",
      "derive local", "subtree", "carry"};  // oriented: the kept transform's own inverse
  // The whole trace is compared, so an additional or repeated step fails as well as a misplaced
  // one. The velocity step belongs in it twice, after the override and again after the shaping.
  EXPECT_EQ(trace_, expected);
}

TEST_F(MotionUpdateFrameTest, GravityRunsOnceWithoutTheVerticalModeAndTheLateDriftAtOne) {
  PlantRecord(0x2, 0x4 | 0x800);
  PlantU32(kVerticalMode, 0);
  // A selector of 1 moves the drift behind the rates and the gravity; at 0 it runs before them,
  // with its factor.
  PlantFloat(kRecord + 344, 1.0f);
  active_ = 1;
  Run();
  std::vector<std::string> pass;
  for (const auto& t : trace_) {
    // Matching on the prefix catches both drift names, so the wrong one would show up in the list.
    if (t == "rates" || t == "gravity" || t == "linear" || t.rfind("drift", 0) == 0) {
      pass.push_back(t);
    }
  }
  EXPECT_EQ(pass, (std::vector<std::string>{"rates", "gravity", "drift"}));
}

TEST_F(MotionUpdateFrameTest, TheDriftSelectorChoosesOneOfTheTwoDriftSteps) {
  struct Case {
    float selector;
    uint32_t size;
    std::vector<std::string> drifts;
  } cases[] = {
      {0.0f, 0x2, {"drift with factor"}},
      {-0.0f, 0x4, {"drift with factor"}},
      {1.0f, 0x2, {"drift"}},
      {0.5f, 0x2, {}},
      {std::numeric_limits<float>::quiet_NaN(), 0x2, {}},
      {0.0f, 0x1, {}},  // a basic record has no selector
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    trace_.clear();
    PlantRecord(c.size | 0x1000, 0x800);
    PlantFloat(kRecord + 344, c.selector);
    Run();
    std::vector<std::string> drifts;
    for (const auto& t : trace_) {
      if (t.rfind("drift", 0) == 0) drifts.push_back(t);
    }
    EXPECT_EQ(drifts, c.drifts);
  }
}

TEST_F(MotionUpdateFrameTest, ThePassRunsNearTheOriginFarFromIt) {
  PlantRecord(0x1, 0);
  PlantTranslation(kPrevious, 100000.5f, -100000.5f, 0.25f);
  PlantTranslation(kCurrent, 100001.5f, -100000.5f, 0.25f);
  Run();
  // Both transforms are shifted by the same whole amount, 100000 in x and -100000 in y, so the
  // distance of 1 between them is kept: 0.5 and 1.5. Near the origin small steps are not lost to
  // float rounding.
  EXPECT_EQ(rates_previous_, (std::vector<float>{0.5f, -0.5f, 0.25f}));
  EXPECT_EQ(rates_current_, (std::vector<float>{1.5f, -0.5f, 0.25f}));
  // Committed: the previous transform is now the current one, restored exactly.
  EXPECT_EQ(Translation(kPrevious), (std::vector<float>{100001.5f, -100000.5f, 0.25f}));
  EXPECT_EQ(Translation(kCurrent), (std::vector<float>{100001.5f, -100000.5f, 0.25f}));
  EXPECT_EQ(Translation(kGlobal), (std::vector<float>{100001.5f, -100000.5f, 0.25f}));
}

TEST_F(MotionUpdateFrameTest, TheMoveVectorIsScaledByTheTickThenByTheFrame) {
  PlantRecord(0x1, 0x1);
  PlantVector(kRecord + 84, 4.0f, -8.0f, 2.0f);
  // For x this is 4 * 0.25 * 2 = 2, which equals the vector times dt. The vector is zeroed once
  // used, so it does not move the object again in the next frame.
  Run();
  // x tick (0.25), then x dt / tick (2): the record's axes are the world's.
  EXPECT_EQ(Translation(kGlobal), (std::vector<float>{2.0f, -4.0f, 1.0f}));
  EXPECT_EQ(Vector(kRecord + 84), (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

// One row of the dispatch table: what the record and the object layer say, and the steps that must
// run. An empty list means that the frame passes without a movement step.
struct DispatchCase {
  const char* name;
  uint32_t state;
  uint32_t behaviour;
  int8_t countdown;
  bool moved;
  uint32_t active;
  uint32_t support;
  std::vector<std::string> movements;
};

// The behaviour bits are tried in a fixed order: 0x10 ceiling cling, 0x40 wall cling, 0x20
// substeps, then 0x2. The last becomes the contact move if state bit 0x100000 is set and the
// simple substeps if not.
TEST_F(MotionUpdateFrameTest, TheMovementStepByFlagsAndCountdown) {
  // For an extended record the countdown decides first. It is refilled from the state byte if it
  // is 0 and then lowered by one: 1 becomes 0 and the movement runs, 3 becomes 2 and the countdown
  // step runs instead, provided 0x20 is set.
  const DispatchCase cases[] = {
      {"ceiling first", 0x1, 0x10 | 0x40 | 0x20 | 0x2, 0, true, 0, 0, {"ceiling cling"}},
      {"wall before substeps", 0x1, 0x40 | 0x20, 0, true, 0, 0, {"wall cling"}},
      {"substeps before the contact move", 0x1 | 0x100000, 0x20 | 0x2, 0, true, 0, 0,
       {"substeps"}},
      {"contact move", 0x1 | 0x100000, 0x2, 0, true, 0, 0, {"contact move"}},
      {"simple substeps", 0x1, 0x2, 0, true, 0, 0, {"simple substeps"}},
      {"nothing selected", 0x1, 0x8000, 0, true, 0, 0, {}},
      {"still and inactive", 0x1, 0x20, 0, false, 0, 0, {}},
      {"still but active", 0x1, 0x20, 0, false, 1, 0, {"substeps"}},
      {"basic record without the size bits", 0x0, 0x20, 0, true, 0, 0, {"substeps"}},
      {"countdown ends", 0x2, 0x20, 1, true, 0, 0, {"substeps"}},
      {"countdown refilled from the state byte", 0x2, 0x20, 0, true, 0, 0, {"substeps"}},
      {"countdown runs", 0x2, 0x20, 3, true, 1, 0, {"countdown step"}},
      {"countdown runs without 0x20", 0x2, 0x40 | 0x10, 3, true, 1, 0, {}},
      {"countdown ends, still and inactive", 0x2, 0x20, 1, false, 0, 0, {}},
      {"countdown ends on a support", 0x2 | 0x4, 0x20, 1, false, 0, 0x82700000, {"substeps"}},
      {"full record on a support, still", 0x4, 0x20, 0, false, 0, 0x82700000, {}},
      {"full record moved", 0x4, 0x40, 0, true, 0, 0x82700000, {"wall cling"}},
  };
  for (const DispatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    trace_.clear();
    // The previous case committed its transforms, so both are put back before MakeMoved shifts the
    // current one. The reverse order would undo the shift.
    PlaceStill();
    PlantRecord(c.state, c.behaviour);
    PlantU8(kRecord + 464, static_cast<uint8_t>(c.countdown));
    PlantU32(kRecord + 636, c.support);
    // A nonzero velocity opens the gate even for the cases that are still and inactive, so their
    // empty lists come from the dispatch and not from a frame that stopped early.
    PlantVector(kRecord + 60, 0.0f, 0.0f, 5.0f);  // not at rest
    if (c.moved) MakeMoved();
    active_ = c.active;
    Run();
    EXPECT_EQ(Movements(), c.movements);
    EXPECT_EQ(ReadU8(kRecord + 324), 1u);  // the frame ends in every case
  }
}

TEST_F(MotionUpdateFrameTest, ARunningCountdownRepeatsTheLastStatus) {
  PlantRecord(0x2, 0x20);
  PlantU8(kRecord + 464, 4);
  PlantU32(kStatus, 0x14);
  PlantU32(kStatus + 4, 0x80);
  PlantU32(kSummary, 0);
  active_ = 1;
  Run();
  EXPECT_EQ(ReadU8(kRecord + 464), 3u);
  // The countdown falls from 4 to 3 and no contacts are gathered, so the earlier contact word at
  // status +0 is copied to +4 in place of the planted 0x80.
  EXPECT_EQ(ReadU32(kStatus + 4), 0x14u);
  EXPECT_EQ(ReadU32(kStatus), 0x14u);
}

TEST_F(MotionUpdateFrameTest, TheSavedPositionFollowsAStateByteOfTwoWhenTheCountdownEnds) {
  PlantRecord(0x2, 0x20);
  PlantU8(kRecord + 464, 1);
  MakeMoved();
  state_byte_ = 2;
  Run();
  // The countdown of 1 ends in this frame, and with a state byte of 2 the position reached, (1, 0,
  // 0), is stored at +416.
  EXPECT_EQ(Vector(kRecord + 416), (std::vector<float>{1.0f, 0.0f, 0.0f}));
}

TEST_F(MotionUpdateFrameTest, AWallClingBelowTheRestSpeedGoesBackAndStops) {
  struct Case {
    float speed;
    // The comparison is strictly below the threshold: 0.009 snaps and exactly 0.01 does not. NaN
    // compares false and so keeps the moved position.
    bool snapped;
  } cases[] = {{0.009f, true}, {0.01f, false}, {std::numeric_limits<float>::quiet_NaN(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    PlaceStill();
    PlantRecord(0x1, 0x40);
    PlantTranslation(kPrevious, 2.0f, 3.0f, 4.0f);
    PlantTranslation(kCurrent, 2.5f, 3.0f, 4.0f);
    cling_speed_ = c.speed;
    Run();
    if (c.snapped) {
      // A snap restores the position the frame started from and clears the velocity, so the small
      // remainder cannot add up over later frames.
      EXPECT_EQ(Translation(kCurrent), (std::vector<float>{2.0f, 3.0f, 4.0f}));
      EXPECT_EQ(Vector(kRecord + 60), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    } else {
      EXPECT_EQ(Translation(kCurrent), (std::vector<float>{2.5f, 3.0f, 4.0f}));
    }
  }
}

TEST_F(MotionUpdateFrameTest, AFloorOnlySummaryGivesTheFloorStatusAndTheGroundBit) {
  for (const float factor : {0.0f, 0.75f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(factor);
    trace_.clear();
    PlantRecord(0x2, 0);
    PlantU32(kStatus + 4, 0x80);
    for (uint32_t k = 0; k < 40; ++k) {
      // The first slot gets 1 to 40 and the floor slot 100 to 139, so a copy taken from the wrong
      // slot cannot pass.
      PlantU8(kFirstSlot + k, static_cast<uint8_t>(k + 1));
      PlantU8(kFloorSlot + k, static_cast<uint8_t>(k + 100));
    }
    contact_factor_ = factor;
    active_ = 1;
    // The summary is cleared at set-up; a movement step fills it.
    RegisterDouble(camera::kMoveWithSubstepsSimple, [this](camera::RecordPtr, uint32_t, float) {
      PlantU32(kSummary, 0x1);
    });
    // Bit 0x2 selects the simple substeps, whose double above now reports a floor contact.
    // PlantRecord had set the behaviour to 0.
    PlantU32(kRecord + 8, 0x2);
    Run();
    // 0x10000 comes from the frame start and 0x1 from the summary. The finished word is also
    // copied to +0, where a frame with a running countdown finds it.
    EXPECT_EQ(ReadU32(kStatus + 4), 0x10001u);
    EXPECT_EQ(ReadU32(kStatus), 0x10001u);
    EXPECT_EQ(ReadBytes(kStatus + 8, 40), ReadBytes(kFirstSlot, 40));
    EXPECT_EQ(ReadBytes(kStatus + 48, 40), ReadBytes(kFloorSlot, 40));
    // The ground bit is set for a factor that is not equal to zero, and NaN is not equal to zero,
    // so it sets the bit too.
    EXPECT_EQ((ReadU32(kRecord + 12) & 0x20000) != 0, factor != 0.0f);
    // Compared as bits, because a NaN never equals itself as a float.
    EXPECT_EQ(ReadU32(kRecord + 364), std::bit_cast<uint32_t>(factor));
  }
}

TEST_F(MotionUpdateFrameTest, TheSnapshotCopiesEachFlaggedSlot) {
  PlantU32(kRecord + 12, 0x1 | 0x4000);
  PlantU32(kRecord + 328, kStatus);
  PlantU32(kStatus + 4, 0x10000);
  // Bit 0x1 is left out, so the floor slot has nonzero bytes but must not be copied.
  PlantU32(kSummary, 0x10000 | 0x40 | 0x4 | 0x10);
  // The pattern runs on through all six slots, and 104 * 7 is no multiple of 256, so each slot
  // starts with a different byte.
  for (uint32_t k = 0; k < 6 * 104; ++k) PlantU8(kFirstSlot + k, static_cast<uint8_t>(k * 7));
  camera::kRecordContactSnapshot(kRecord);
  EXPECT_EQ(ReadU32(kStatus + 4), 0x10000u | 0x40 | 0x4 | 0x10);
  EXPECT_EQ(ReadBytes(kStatus + 8, 40), ReadBytes(kFirstSlot, 40));
  // Slot k of the summary goes to status +8 + 40 * k, and just the first 40 of its 104 bytes are
  // kept. Slot 2 therefore lands at +88.
  EXPECT_EQ(ReadBytes(kStatus + 88, 40), ReadBytes(kFirstSlot + 2 * 104, 40));
  EXPECT_EQ(ReadBytes(kStatus + 128, 40), ReadBytes(kFirstSlot + 3 * 104, 40));
  EXPECT_EQ(ReadBytes(kStatus + 168, 40), ReadBytes(kFirstSlot + 4 * 104, 40));
  EXPECT_EQ(ReadBytes(kStatus + 208, 40), ReadBytes(kFirstSlot + 5 * 104, 40));
  EXPECT_EQ(ReadBytes(kStatus + 48, 40), std::vector<uint8_t>(40, 0));  // no floor
}

// Three calls, each lacking one condition: the status bit, the status pointer, and a nonzero
// summary. The recognisable word in the first slot would appear at status +8 if the first or the
// last call copied it.
TEST_F(MotionUpdateFrameTest, TheSnapshotNeedsAStatusAndASummary) {
  PlantU32(kSummary, 0x1);
  PlantU32(kFirstSlot, 0x11223344);
  PlantU32(kRecord + 12, 0x1);  // no status bit
  PlantU32(kRecord + 328, kStatus);
  camera::kRecordContactSnapshot(kRecord);
  EXPECT_EQ(ReadU32(kStatus + 8), 0u);
  PlantU32(kRecord + 12, 0x1 | 0x4000);
  PlantU32(kRecord + 328, 0);  // a status bit without a status: nothing is written at 0
  camera::kRecordContactSnapshot(kRecord);
  PlantU32(kRecord + 328, kStatus);
  PlantU32(kSummary, 0);
  camera::kRecordContactSnapshot(kRecord);
  EXPECT_EQ(ReadU32(kStatus + 8), 0u);
}

TEST_F(MotionUpdateFrameTest, AStatusBitWithoutAStatusRunsTheWholeFrame) {
  // The words are planted by hand because PlantRecord would supply a valid status pointer along
  // with the bit.
  PlantU32(kRecord + 12, 0x4 | 0x4000 | 0x1000);
  PlantU32(kRecord + 328, 0);
  PlantU32(kRecord + 8, 0x20);
  PlantU32(kSummary, 0);
  active_ = 1;
  Run();
  EXPECT_TRUE(Ran("substeps"));
  EXPECT_EQ(ReadU8(kRecord + 324), 1u);
}

TEST_F(MotionUpdateFrameTest, ABasicRecordNeverTouchesTheExtendedPart) {
  // The fill starts at +332, where a basic record ends, and goes in before PlantRecord, whose last
  // word occupies +328 to +331. It is nonzero so that a stray clearing shows as well as a stray
  // write.
  for (uint32_t k = 332; k < 808; ++k) PlantU8(kRecord + k, 0xA5);
  // The behaviour word asks for steps that need the extended part. They must be skipped because of
  // the record's size, while the substeps, which a basic record can do, still run.
  PlantRecord(0x1 | 0x80, 0x1 | 0x800 | 0x3800000 | 0x1C000000 | 0x400 | 0x20);
  PlantU32(kSummary, 0);
  MakeMoved();
  Run();
  EXPECT_EQ(ReadBytes(kRecord + 332, 808 - 332), std::vector<uint8_t>(808 - 332, 0xA5));
  EXPECT_FALSE(Ran("add axes"));
  EXPECT_FALSE(Ran("barriers"));
  EXPECT_FALSE(Ran("drift with factor"));
  EXPECT_TRUE(Ran("substeps"));
}

TEST_F(MotionUpdateFrameTest, AnyFlagWordsOfABasicRecordStayInsideItsSize) {
  // A fixed seed makes each run draw the same 200 rounds, so a failing round number can be
  // reproduced.
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 214013u + 2531011u;
    // The halves are swapped because the lowest bit of this generator merely alternates. After the
    // swap the & 1 tests below use bit 16.
    return (seed >> 16) | (seed << 16);
  };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    for (uint32_t k = 332; k < 808; ++k) PlantU8(kRecord + k, 0x5A);
    PlaceStill();
    if ((next() & 1) != 0) MakeMoved();
    // The mask removes 0x2 and 0x4, which would promise a larger record, and 0x200, which would
    // take the simple path. The remaining bits, the status bit among them, stay random.
    const uint32_t state = (next() & ~0x206u) | 0x1;  // basic, full path
    PlantU32(kRecord + 12, state);
    // Chosen independently of the status bit, so all four combinations of bit and pointer can come
    // up.
    PlantU32(kRecord + 328, (next() & 1) != 0 ? kStatus : 0);
    PlantU32(kRecord + 8, next());
    PlantU32(kVerticalMode, next() & 1);
    active_ = next() & 1;
    Run();
    ASSERT_EQ(ReadBytes(kRecord + 332, 808 - 332), std::vector<uint8_t>(808 - 332, 0x5A));
  }
}

TEST_F(MotionUpdateFrameTest, ANodeWithoutAGlobalTransformIsNotWritten) {
  PlantU32(kNode + 36, 0);
  PlantRecord(0x4 | 0x80, 0x20);
  PlantVector(kRecord + 72, 3.0f, 3.0f, 3.0f);
  Run();
  EXPECT_TRUE(Ran("substeps"));
  EXPECT_FALSE(Ran("derive local"));
  // The reset has no node transform to read a scale from, so the record keeps its own 3, and the
  // reset bit is still cleared.
  EXPECT_EQ(Vector(kRecord + 72), (std::vector<float>{3.0f, 3.0f, 3.0f}));
  EXPECT_EQ(ReadU32(kRecord + 12) & 0x80, 0u);
}

TEST_F(MotionUpdateFrameTest, TheEndOfTheFrameClearsTheRequests) {
  // All behaviour bits but the four that select a movement step, so what is cleared afterwards was
  // cleared by the frame itself.
  PlantRecord(0x2 | 0x10 | 0x1000, 0xFFFFFFFF & ~0x10u & ~0x40u & ~0x20u & ~0x2u);
  for (uint32_t at = 36; at < 60; at += 4) PlantFloat(kRecord + at, 3.0f);
  PlantVector(kRecord + 84, 1.0f, 1.0f, 1.0f);
  PlantVector(kRecord + 108, 1.0f, 1.0f, 1.0f);
  PlantVector(kRecord + 380, 1.0f, 1.0f, 1.0f);
  PlantVector(kRecord + 392, 1.0f, 1.0f, 1.0f);
  PlantFloat(kRecord + 364, 9.0f);
  Run();
  for (uint32_t at = 36; at < 60; at += 4) EXPECT_EQ(ReadFloat(kRecord + at), 0.0f) << at;
  EXPECT_EQ(Vector(kRecord + 84), (std::vector<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(Vector(kRecord + 108), (std::vector<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(Vector(kRecord + 380), (std::vector<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(Vector(kRecord + 392), (std::vector<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(ReadFloat(kRecord + 364), 0.0f);  // an empty summary
  // The frame keeps bits 0 to 13 and bits 26, 27, 28 and 30 and drops the rest as requests for one
  // frame. Without the four bits that were never set, 0x5C003F8D remains.
  EXPECT_EQ(ReadU32(kRecord + 8), 0x5C003FFFu & ~0x10u & ~0x40u & ~0x20u & ~0x2u);
  EXPECT_EQ(ReadU32(kRecord + 12) & (0x10 | 0x1000 | 0x8000 | 0x800000), 0u);
  EXPECT_EQ(ReadU8(kRecord + 324), 1u);
}

TEST_F(MotionUpdateFrameTest, AFullRecordWritesItsFrameVelocityAndEndPosition) {
  PlantRecord(0x4, 0);
  PlantTranslation(kRecord + 640, 1.0f, 1.0f, 1.0f);
  PlantTranslation(kPrevious, 1.0f, 1.0f, 1.0f);
  PlantTranslation(kCurrent, 2.0f, 0.0f, 1.5f);
  PlantFloat(kStatus + 344, 4.0f);
  Run();
  // The distance from start to end divided by dt: (2 - 1) / 0.5 = 2, (0 - 1) / 0.5 = -2 and (1.5 -
  // 1) / 0.5 = 1.
  EXPECT_EQ(Vector(kStatus + 276), (std::vector<float>{2.0f, -2.0f, 1.0f}));
  EXPECT_EQ(ReadFloat(kStatus + 288), 1.0f);
  EXPECT_EQ(Vector(kStatus + 292), (std::vector<float>{0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(Vector(kStatus + 332), (std::vector<float>{2.0f, 0.0f, 1.5f}));
  EXPECT_EQ(ReadFloat(kStatus + 344), 0.0f);
  // Committed: the last transforms hold this frame's.
  EXPECT_EQ(Translation(kRecord + 640), (std::vector<float>{2.0f, 0.0f, 1.5f}));
  // The position the frame began at. The end goes to +640 and the start to +724, so the next frame
  // finds this frame's motion there.
  EXPECT_EQ(Translation(kRecord + 724), (std::vector<float>{1.0f, 1.0f, 1.0f}));
}

TEST_F(MotionUpdateFrameTest, AChangedSupportRewritesTheNodeEvenWhenEqual) {
  PlantRecord(0x4 | 0x1000, 0);
  support_changed_ = 1;
  Run();
  EXPECT_TRUE(Ran("support"));
  EXPECT_TRUE(Ran("derive local"));
  // The changed support is also recorded in the state word, in a bit that the next frame start
  // clears again.
  EXPECT_NE(ReadU32(kRecord + 12) & 0x1000000, 0u);
  EXPECT_FALSE(Ran("carry"));  // the record did not move
}

TEST_F(MotionUpdateFrameTest, ANodeOfAnotherKindUpdatesItsSubtreeOnlyByItsTypeFlag) {
  for (const uint32_t flags : {0u, 2u}) {
    SCOPED_TRACE(flags);
    trace_.clear();
    PlaceStill();
    PlantRecord(0x1, 0);
    MakeMoved();
    kind1_ = 0;
    type_flags_ = flags;
    // The object has moved in both rounds, so the node is written either way; the type flag
    // decides about the nodes below it.
    Run();
    EXPECT_EQ(Ran("subtree"), flags == 2);
    EXPECT_FALSE(Ran("carry"));
  }
}

TEST_F(MotionUpdateFrameTest, TheSimplePathMovesByTheVelocityAndFinishesTheFrame) {
  PlantRecord(0x1 | 0x200, 0x20);
  PlantVector(kRecord + 60, 2.0f, 0.0f, -4.0f);
  PlantVector(kRecord + 84, 7.0f, 7.0f, 7.0f);
  Run();
  // Velocity times dt: 2 * 0.5 = 1 and -4 * 0.5 = -2. State bit 0x200 selects this path, which
  // goes around the rates, the gravity and the other steps of the full pass.
  EXPECT_EQ(Translation(kGlobal), (std::vector<float>{1.0f, 0.0f, -2.0f}));
  EXPECT_EQ(Translation(kPrevious), (std::vector<float>{1.0f, 0.0f, -2.0f}));
  EXPECT_EQ(trace_, (std::vector<std::string>{"velocity", "derive local", "subtree",
                                              "start inverse", "carry"}));
  EXPECT_NE(start_inverse_state_ & 0x800, 0u);  // set at the frame start
  EXPECT_EQ(Vector(kRecord + 84), (std::vector<float>{7.0f, 7.0f, 7.0f}));  // not cleared
  // Unlike the full path, this one does not set the byte at +324, so code that waits for it must
  // not expect it here.
  EXPECT_EQ(ReadU8(kRecord + 324), 0u);
}

TEST_F(MotionUpdateFrameTest, ASimplePathAtRestWritesNothingToItsNode) {
  PlantRecord(0x1 | 0x200 | 0x1000, 0);
  // The node's transform is given the same kind and position as the record's. An identity would
  // differ in kind and could count as a change to be written.
  PlantTranslation(kGlobal, 0.0f, 0.0f, 0.0f);
  Run();
  EXPECT_EQ(trace_, (std::vector<std::string>{"velocity"}));
}

TEST_F(MotionUpdateFrameTest, ASimplePathCountdownRunsItsSubstepsOnceInFour) {
  PlantRecord(0x2 | 0x200, 0x2);
  PlantU8(kRecord + 464, 1);
  active_ = 1;
  // The countdown starts at 1 and runs out in the first frame. It is then refilled with 4 and
  // lowered in the same frame, so it ends the following frames at 3, 2, 1 and 0, and the substeps
  // run again in the fifth.
  state_byte_ = 4;
  std::vector<std::string> runs;
  for (int frame = 0; frame < 5; ++frame) {
    trace_.clear();
    PlantU32(kRecord + 8, 0x2);
    Run();
    runs.push_back(Ran("simple substeps") ? "run" : "-");
  }
  EXPECT_EQ(runs, (std::vector<std::string>{"run", "-", "-", "-", "run"}));
}

TEST_F(MotionUpdateFrameTest, ThePendingTurnNeedsAFullRecord) {
  for (const uint32_t size : {0x2u, 0x4u}) {
    SCOPED_TRACE(size);
    trace_.clear();
    // State bit 0x10 asks for the pending turn in both rounds, and the force bit opens the gate.
    // The size bit is the one difference between them.
    PlantRecord(size | 0x10 | 0x1000, 0);
    Run();
    EXPECT_EQ(Ran("pending turn"), size == 0x4);
  }
}

TEST_F(MotionUpdateFrameTest, StatusAndNodeWordsOutsideGuestMemoryAreNotFollowed) {
  // Words that name no whole record: zero, unmapped, running past the end of a committed page,
  // and wrapping the address space.
  Commit(kLonePage, 0x1000);
  // A status takes 364 bytes and a transform 84. Starting 200 and 40 bytes before this end, they
  // begin in committed memory and run out of it, so checking the first address alone would not be
  // enough.
  constexpr uint32_t kImageEnd = kLonePage + 0x1000;
  struct Case {
    const char* name;
    uint32_t status;
    uint32_t global;
  } cases[] = {
      {"zero status", 0, kGlobal},
      {"unmapped status", 0x40000000, kGlobal},
      {"status past the region", kImageEnd - 200, kGlobal},
      {"wrapping status", 0xFFFFFF00, kGlobal},
      {"unmapped global", kStatus, 0x40000000},
      {"global past the region", kStatus, kImageEnd - 40},
      {"wrapping global", kStatus, 0xFFFFFFF0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trace_.clear();
    PlaceStill();
    PlantU32(kRecord + 12, 0x4 | 0x4000);
    PlantU32(kRecord + 328, c.status);
    PlantU32(kRecord + 8, 0x20);
    PlantU32(kNode + 36, c.global);
    PlantIdentity(kGlobal);
    // Cleared for each case, since the byte left by the previous frame would otherwise pass for
    // the end of this one.
    PlantU8(kRecord + 324, 0);
    MakeMoved();
    Run();
    EXPECT_TRUE(Ran("substeps"));
    EXPECT_EQ(ReadU8(kRecord + 324), 1u);  // the frame ended
    // A bad status must not hold up the write to a valid node, and a bad global stops just that
    // write.
    EXPECT_EQ(Ran("derive local"), c.global == kGlobal);
  }
}

TEST_F(MotionUpdateFrameTest, ARecordWordOutsideGuestMemoryMovesNothing) {
  Commit(kLonePage, 0x1000);
  constexpr uint32_t kImageEnd = kLonePage + 0x1000;
  // A record whose flags claim 808 bytes where only 400 are committed, and unmapped records.
  const uint32_t tail = kImageEnd - 400;
  // The flag words lie inside the committed 400 bytes and can be read, but bit 0x4 promises 808.
  // The size has to be checked against the memory before a step runs.
  PlantU32(tail + 12, 0x4 | 0x1000);
  PlantU32(tail + 8, 0x20);
  for (const uint32_t record : {tail, 0x40000000u, 0u, 0xFFFFFF00u}) {
    SCOPED_TRACE(record);
    trace_.clear();
    camera::kUpdateObjectMotion(record, kNode, 0, 0, kDt);
    EXPECT_TRUE(trace_.empty());
  }
  // The force bit is still there, which shows that not even the clearing at the start or end of a
  // frame was done.
  EXPECT_EQ(ReadU32(tail + 12), 0x4u | 0x1000);
}

TEST_F(MotionUpdateFrameTest, TheGroundFactorsComeFromTheirOwnSlots) {
  PlantRecord(0x2, 0x2);
  active_ = 1;
  RegisterDouble(camera::kMoveWithSubstepsSimple, [this](camera::RecordPtr, uint32_t, float) {
    PlantU32(kSummary, 0x1);
  });
  RegisterDouble(camera::kGetContactFactor, [](camera::RecordPtr, uint32_t contact) {
    // Different answers for the two slots tell the uses apart: the first slot's factor is stored
    // at +364, while the floor's decides the ground bit 0x20000. A double with one answer for both
    // could not show a mix-up.
    return contact == kFirstSlot ? 0.5f : 0.0f;  // the floor's factor is zero
  });
  Run();
  EXPECT_EQ(ReadFloat(kRecord + 364), 0.5f);
  EXPECT_EQ(ReadU32(kRecord + 12) & 0x20000, 0u);
}

TEST_F(MotionUpdateFrameTest, TheGroundBitsAreClearedBeforeThePassAndNoVerticalAfterIt) {
  PlantRecord(0x1 | 0x60 | 0x8000, 0x20);
  MakeMoved();
  uint32_t during = 0;
  RegisterDouble(camera::kApplyRateSteps, [&during, this](uint32_t record, float, uint32_t,
                                                         uint32_t) {
    // Sampled inside the pass, where 0x60 must already be gone and 0x8000 must still be set for
    // the steps to see.
    during = ReadU32(record + 12);
  });
  RegisterDouble(camera::kMoveObjectInSubsteps, [this](camera::RecordPtr record_ptr, uint32_t,
                                                       float) {
    const uint32_t record = record_ptr.address();
    PlantU32(record + 12, ReadU32(record + 12) | 0x40);  // the ground step sets it again
  });
  Run();
  EXPECT_EQ(during & 0x60, 0u);
  EXPECT_NE(during & 0x8000, 0u);
  // A 0x40 set during the movement survives the end of the frame, whereas 0x8000 is cleared there.
  // Clearing 0x60 at the end instead would lose the result of the ground step.
  EXPECT_EQ(ReadU32(kRecord + 12) & (0x60 | 0x8000), 0x40u);
}

TEST_F(MotionUpdateFrameTest, TheMoveVectorTurnsWithTheCurrentTransform) {
  PlantRecord(0x1, 0x1 | 0x100000);
  // A quarter turn about z: rows (0, 1, 0), (-1, 0, 0), (0, 0, 1); the move's x runs along y.
  PlantU32(kCurrent, 5);
  // The rows are the images of the axes, so a vector turns into x * row 0 + y * row 1 + z * row 2.
  const float rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) PlantFloat(kCurrent + 4 + 16 * r + 4 * k, rows[3 * r + k]);
  }
  PlantVector(kRecord + 84, 4.0f, 0.0f, 8.0f);
  std::vector<float> move;
  // The vector is caught in this step because the end of the frame zeroes it. Scaled by the tick
  // it is (1, 0, 2), turned it is (0, 1, 2), and doubled it is (0, 2, 4).
  RegisterDouble(camera::kOverrideDisplacementComponentsB,
                 [&move, this](uint32_t record, float, uint32_t, uint32_t) {
                   move = Vector(record + 84);
                 });
  Run();
  // x tick (0.25), turned, then x dt / tick (2).
  EXPECT_EQ(move, (std::vector<float>{0.0f, 2.0f, 4.0f}));
}

TEST_F(MotionUpdateFrameTest, TheSimplePathClearsItsOneFrameRequests) {
  PlantRecord(0x1 | 0x200, 0x20000 | 0x20000000 | 0x4);
  // A 3 by 3 identity: the ones fall on k = 0, 4 and 8. It fills the 36 bytes between the current
  // transform and the byte at +324.
  for (int k = 0; k < 9; ++k) PlantFloat(kRecord + 288 + 4 * k, k % 4 == 0 ? 1.0f : 0.0f);
  Run();
  EXPECT_TRUE(Ran("override"));
  // The two request bits are gone after the frame, while 0x4 stays for the next one.
  EXPECT_EQ(ReadU32(kRecord + 8), 0x4u);
}

TEST_F(MotionUpdateFrameTest, TheStatusTakesTheYAxisOfTheLastEndTransform) {
  PlantRecord(0x4, 0);
  // The last end transform: a quarter turn about z, rows (0, 1, 0), (-1, 0, 0), (0, 0, 1).
  PlantU32(kRecord + 640, 5);
  const float rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) PlantFloat(kRecord + 640 + 4 + 16 * r + 4 * k, rows[3 * r + k]);
  }
  Run();
  // The current transform is not rotated and its Y row is (0, 1, 0). The result must therefore
  // come from +640 as it stood before the commit overwrote it.
  EXPECT_EQ(Vector(kStatus + 292), (std::vector<float>{-1.0f, 0.0f, 0.0f}));
}

TEST_F(MotionUpdateFrameTest, ThePassLeavesTheLastStartTransformAsItFoundIt) {
  PlantRecord(0x4, 0x20);
  PlantTranslation(kRecord + 724, 7.0f, 8.0f, 9.0f);
  MakeMoved();
  RegisterDouble(camera::kApplyRateSteps, [this](uint32_t record, float, uint32_t, uint32_t) {
    PlantTranslation(record + 724, -1.0f, -1.0f, -1.0f);  // a step works on it
  });
  std::vector<float> seen;
  RegisterDouble(camera::kMoveObjectInSubsteps,
                 [&seen, this](camera::RecordPtr record_ptr, uint32_t, float) {
                   // Read during the movement step, after the pass has put the transform back and
                   // before the commit replaces it with this frame's start.
                   seen = Translation(record_ptr.address() + 724);
  });
  Run();
  EXPECT_EQ(seen, (std::vector<float>{7.0f, 8.0f, 9.0f}));
}

TEST_F(MotionUpdateFrameTest, NonFiniteTranslationsVelocitiesAndTimeStepsEndTheFrame) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float position;
    // Used both as the velocity and as the speed the wall cling leaves behind, so the rest
    // comparison meets NaN too.
    float speed;
    float dt;
    uint32_t state;
  } cases[] = {
      {"NaN position", nan, 0.0f, kDt, 0x4},
      {"infinite position", -inf, 1.0f, kDt, 0x4},
      {"huge position", 3.0e38f, 1.0f, kDt, 0x2},
      {"NaN velocity, simple path", 0.0f, nan, kDt, 0x1 | 0x200},
      {"zero time step", 1.0f, 1.0f, 0.0f, 0x4},
      {"NaN time step", 1.0f, 1.0f, nan, 0x2 | 0x200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceStill();
    // The force bit lets each case through the gate, whatever a comparison with the odd values
    // would have decided.
    PlantRecord(c.state | 0x1000, 0x1 | 0x40 | 0x2);
    PlantTranslation(kPrevious, c.position, 0.0f, c.position);
    PlantTranslation(kCurrent, c.position, 1.0f, 0.0f);
    PlantVector(kRecord + 60, c.speed, c.speed, c.speed);
    PlantVector(kRecord + 84, 1.0f, 1.0f, 1.0f);
    cling_speed_ = c.speed;
    PlantU8(kRecord + 324, 0);
    camera::kUpdateObjectMotion(kRecord, kNode, 0, 0, c.dt);
    // Compared as bytes, because NaN positions would never compare equal as floats. Equal
    // transforms mean that the commit was reached.
    EXPECT_EQ(ReadBytes(kPrevious, 84), ReadBytes(kCurrent, 84));  // committed
    if ((c.state & 0x200) == 0) { EXPECT_EQ(ReadU8(kRecord + 324), 1u); }  // the frame ended
  }
}

TEST_F(MotionUpdateFrameTest, BothNamesOfTheUpdateReachOneFunction) {
  // Equal addresses are checked at compile time. The call below then goes through the second name
  // and must give the usual 4 * 0.25 * 2 = 2.
  static_assert(camera::kMotionStepUpdate.kAddress == camera::kUpdateObjectMotion.kAddress);
  PlantRecord(0x1 | 0x1000, 0x1);
  PlantVector(kRecord + 84, 4.0f, 0.0f, 0.0f);
  camera::kMotionStepUpdate(kRecord, kNode, 0, 0, kDt);
  EXPECT_EQ(Translation(kGlobal), (std::vector<float>{2.0f, 0.0f, 0.0f}));
}

}  // namespace
}  // namespace tavo::test
