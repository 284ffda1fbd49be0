// The aiming, facing and turning procedures, run from assembled nodes through the image's
// procedure table. The transform library runs for real; the scene tree's and the motion record's
// entries are doubles that record their calls. Records at literal offsets:
//   node (the owner's handle): +0 type word, +4 game object, +8 first child, +20 next sibling,
//   +28 parent, +32 local transform, +36 global transform, +40 stamp; game object: +0 model
//   record (+0x94 point array of 140-byte points, first word the point's node; +0x98 the point
//   count; +340 the turned-point byte), +4 state record (+32 first flag word), +8 motion cell.

#include <array>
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
using tavo::test::script::VectorArg;

using Rows = std::array<float, 9>;

constexpr uint32_t kAimNode = 0x82246590;
constexpr uint32_t kFaceHorizontalDirection = 0x82246910;
constexpr uint32_t kTurnMotion = 0x822458E0;

constexpr uint32_t kGlobal = 0x82960000;  // the owner's global transform
constexpr uint32_t kLocal = 0x82960100;
constexpr uint32_t kChild = 0x82960200;
constexpr uint32_t kParent = 0x82960300;
constexpr uint32_t kState = 0x82960400;
constexpr uint32_t kModel = 0x82960600;
constexpr uint32_t kPoints = 0x82961000;
constexpr uint32_t kPointNode = 0x82962000;
constexpr uint32_t kPointGlobal = 0x82962100;
constexpr uint32_t kCell = 0x82962200;
constexpr uint32_t kMotion = 0x82962300;

constexpr uint32_t kStampWord = 0x82CA6588;
constexpr Rows kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr Rows kTurnZ{0, 1, 0, -1, 0, 0, 0, 0, 1};  // 90 degrees about Z

class AimingTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82009450, 1.0e-4f);  // the transform tolerance
    PlantU8(0x828391D9, 0xFF);
    PlantU32(kOwner, 2);
    PlantU32(kOwner + 8, kChild);
    PlantU32(kOwner + 32, kLocal);
    PlantU32(kOwner + 36, kGlobal);
    PlantU32(kObject, kModel);
    PlantU32(kObject + 4, kState);
    PlantU32(kObject + 8, kCell);
    PlantU32(kCell, kMotion);
    PlantU32(kModel + 0x94, kPoints);
    PlantU32(kModel + 0x98, 3);
    PlantU32(kPoints + 140, kPointNode);  // point 1
    PlantU32(kPointNode + 36, kPointGlobal);
    PlantTransform(kGlobal, 5, kIdentity, {0, 0, 0});
    PlantTransform(kLocal, 5, kIdentity, {0, 0, 0});

    const auto record = [this](const char* what) {
      return [this, what](uint32_t node) { Note(what, node); };
    };
    RegisterDouble<void(uint32_t)>(0x822F7370, record("compute"));
    RegisterDouble<void(uint32_t)>(0x822F7558, record("derive"));
    RegisterDouble<void(uint32_t)>(0x822F76B8, record("invalidate"));
    RegisterDouble<void(uint32_t)>(0x822F7668, record("update"));
    RegisterDouble<void(uint32_t, uint32_t)>(
        0x821AD6A8,
        [this](uint32_t motion, uint32_t transform) { Note("follow", motion, transform); });
    RegisterDouble<void(uint32_t, float)>(0x821ADA48, [this](uint32_t motion, float angle) {
      Note("turn", motion);
      angles_.push_back(angle);
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821AC230,
        [this](uint32_t motion, uint32_t, uint32_t, uint32_t) { Note("axes", motion); });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x8213A728, [this](uint32_t motion, uint32_t node, uint32_t, uint32_t, uint32_t) {
          Note("record axes", motion, node);
        });
  }

  void PlantTransform(uint32_t at, uint32_t kind, const Rows& rows, std::array<float, 3> t) {
    PlantU32(at, kind);
    for (uint32_t r = 0; r < 3; ++r) {
      for (uint32_t c = 0; c < 3; ++c)
        PlantFloat(at + 4 + 16 * r + 4 * c, rows[3 * r + c]);
      PlantFloat(at + 4 + 16 * r + 12, 0.0f);
    }
    for (uint32_t c = 0; c < 3; ++c)
      PlantFloat(at + 52 + 4 * c, t[c]);
    PlantFloat(at + 64, 1.0f);
    for (uint32_t c = 0; c < 4; ++c)
      PlantFloat(at + 68 + 4 * c, 1.0f);
  }
  Rows ReadRows(uint32_t at) const {
    Rows rows{};
    for (uint32_t r = 0; r < 3; ++r)
      for (uint32_t c = 0; c < 3; ++c)
        rows[3 * r + c] = ReadFloat(at + 4 + 16 * r + 4 * c) + 0.0f;
    return rows;
  }
  std::array<float, 3> ReadTranslation(uint32_t at) const {
    return {ReadFloat(at + 52) + 0.0f, ReadFloat(at + 56) + 0.0f, ReadFloat(at + 60) + 0.0f};
  }

  void Note(const char* what, uint32_t a, uint32_t b = 0) {
    char line[64];
    std::snprintf(line, sizeof line, "%s %08X %08X", what, a, b);
    trace_.emplace_back(line);
  }
  static std::string Line(const char* what, uint32_t a, uint32_t b = 0) {
    char line[64];
    std::snprintf(line, sizeof line, "%s %08X %08X", what, a, b);
    return line;
  }

  std::vector<std::string> trace_;
  std::vector<float> angles_;
};

TEST_F(AimingTest, AimPointsTheModesAxisAlongAAndNotifiesTheMotion) {
  PlantU32(kOwner + 28, kParent);
  const uint32_t a = PlantVector(kConstants, 0, 0, 1);
  const uint32_t b = PlantVector(kConstants + 12, 1, 0, 0);
  EXPECT_EQ(CallProcedure(186, kAimNode, {VectorArg(a), VectorArg(b), IntArg(4)}), AfterArgs(3));
  EXPECT_EQ(ReadRows(kGlobal), (Rows{0, 0, 1, 0, -1, 0, 1, 0, 0}));
  EXPECT_EQ(trace_, (std::vector<std::string>{Line("compute", kOwner), Line("derive", kOwner),
                                              Line("follow", kMotion, kGlobal),
                                              Line("invalidate", kChild)}));
  EXPECT_EQ(ReadU8(kModel + 340), 0);  // not the point form
}

TEST_F(AimingTest, APivotKeepsItsWorldPosition) {
  const uint32_t a = PlantVector(kConstants, 0, 0, 1);
  const uint32_t b = PlantVector(kConstants + 12, 1, 0, 0);
  const uint32_t pivot = PlantVector(kConstants + 24, 0, 0, 1);
  EXPECT_EQ(CallProcedure(187, kAimNode, {VectorArg(a), VectorArg(b), IntArg(4), VectorArg(pivot)}),
            AfterArgs(4));
  // The pivot was at (0, 0, 1); the turned Z row is (1, 0, 0), so the node moves by (-1, 0, 1).
  EXPECT_EQ(ReadTranslation(kGlobal), (std::array<float, 3>{-1, 0, 1}));
  EXPECT_EQ(ReadFloat(kGlobal + 64), 1.0f);
}

TEST_F(AimingTest, ThePointFormReadsOwnAxesAndTurnsTheTargetWhenThePointIsMissing) {
  PlantTransform(kGlobal, 5, kTurnZ, {0, 0, 0});
  const uint32_t a = PlantVector(kConstants, 1, 0, 0);       // own X: the world's (0, 1, 0)
  const uint32_t b = PlantVector(kConstants + 12, 0, 1, 0);  // own Y: the world's (-1, 0, 0)
  EXPECT_EQ(
      CallProcedure(252, kAimNode, {IntArg(9), IntArg(0), VectorArg(a), VectorArg(b), IntArg(4)}),
      AfterArgs(5));
  EXPECT_EQ(ReadRows(kGlobal), (Rows{0, 1, 0, 0, 0, -1, -1, 0, 0}));
  EXPECT_EQ(ReadU8(kModel + 340), 1);
  for (const std::string& line : trace_)
    EXPECT_EQ(line.rfind("follow", 0), std::string::npos) << "the point form never notifies";
}

TEST_F(AimingTest, ThePointFormTurnsThePointsNode) {
  PlantTransform(kPointGlobal, 5, kIdentity, {0, 0, 0});
  const uint32_t a = PlantVector(kConstants, 0, 0, 1);
  const uint32_t b = PlantVector(kConstants + 12, 1, 0, 0);
  CallProcedure(253, kAimNode,
                {IntArg(1), IntArg(1), VectorArg(a), VectorArg(b), IntArg(4), VectorArg(a)});
  EXPECT_EQ(ReadRows(kPointGlobal), (Rows{0, 0, 1, 0, -1, 0, 1, 0, 0}));
  EXPECT_EQ(ReadRows(kGlobal), kIdentity);
  EXPECT_EQ(ReadU8(kModel + 340), 1);
}

TEST_F(AimingTest, PointIndex255AbandonsTheStatementAndOtherIndexesDoNothing) {
  const uint32_t a = PlantVector(kConstants, 0, 0, 1);
  EXPECT_EQ(
      CallProcedure(252, kAimNode, {IntArg(255), IntArg(1), VectorArg(a), VectorArg(a), IntArg(4)}),
      AfterArgs(5));  // the end of the statement's block
  EXPECT_EQ(ReadRows(kGlobal), kIdentity);
  EXPECT_TRUE(trace_.empty());
  for (uint32_t index : {185u, 188u, 200u, 251u, 254u}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(CallProcedure(index, kAimNode, {VectorArg(a), VectorArg(a), IntArg(4)}),
              AfterArgs(0));
  }
  EXPECT_TRUE(trace_.empty());
}

TEST_F(AimingTest, FacingTurnsMinusYTowardsTheHorizontalDirection) {
  struct Case {
    const char* name;
    std::array<float, 3> direction;
    Rows expected;
  };
  const Case cases[] = {{"only x and y count", {0, 5, 9}, {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
                        {"a zero direction keeps an upright node", {0, 0, 0}, kIdentity}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantTransform(kGlobal, 5, kIdentity, {0, 0, 0});
    PlantU32(kStampWord, 77);
    const uint32_t v = PlantVector(kConstants, c.direction[0], c.direction[1], c.direction[2]);
    EXPECT_EQ(CallProcedure(400, kFaceHorizontalDirection, {VectorArg(v)}), AfterArgs(1));
    EXPECT_EQ(ReadRows(kGlobal), c.expected);
    EXPECT_EQ(ReadRows(kLocal), c.expected);  // no parent: the local rows too
    EXPECT_EQ(ReadU32(kOwner + 40), 77u);
  }
}

TEST_F(AimingTest, FacingDerivesTheLocalUnderAFlaggedParentAndTellsTheMotion) {
  PlantU32(kOwner + 28, kParent);
  PlantU32(kParent, 2);           // bit 0x2 of the parent's type word
  PlantU32(kState + 32, 0x8002);  // both flags: the subtree is recomputed
  const uint32_t v = PlantVector(kConstants, 1, 0, 0);
  CallProcedure(400, kFaceHorizontalDirection, {VectorArg(v)});
  EXPECT_EQ(ReadRows(kLocal), kIdentity);
  EXPECT_EQ(trace_, (std::vector<std::string>{Line("derive", kOwner), Line("update", kOwner),
                                              Line("axes", kMotion),
                                              Line("record axes", kMotion, kOwner)}));
  trace_.clear();
  PlantU32(kState + 32, 0x0002);  // with a motion cell, flag 0x2 alone does not recompute
  CallProcedure(400, kFaceHorizontalDirection, {VectorArg(v)});
  EXPECT_EQ(trace_, (std::vector<std::string>{Line("derive", kOwner), Line("axes", kMotion)}));
}

TEST_F(AimingTest, TurningScalesTheAngleByIndex) {
  PlantFloat(0x8200FC00, 0.5f);   // the angle scale
  PlantFloat(0x82005DA0, 0.25f);  // the frame scale
  PlantU32(0x82C062D4, 3);        // the engine state's frame word
  EXPECT_EQ(CallProcedure(147, kTurnMotion, {IntArg(90)}), AfterArgs(1));
  CallProcedure(146, kTurnMotion, {FloatArg(2.0f)});  // (3 x 0.25) x (2 x 0.5)
  CallProcedure(148, kTurnMotion, {IntArg(1)});
  EXPECT_EQ(angles_, (std::vector<float>{45.0f, 0.75f}));
  PlantU32(kCell, 0);  // no motion record: nothing
  CallProcedure(147, kTurnMotion, {IntArg(90)});
  EXPECT_EQ(angles_.size(), 2u);
}

TEST_F(AimingTest, TheFrameTurnRoundsEachOfItsProductsAsItIsFormed) {
  PlantFloat(0x8200FC00, 0.3f);  // the angle scale
  PlantFloat(0x82005DA0, 0.1f);  // the frame scale
  PlantU32(0x82C062D4, 1);
  // (1 x 0.1) x (a x 0.3), each product rounded to single; multiplying the frame factor by the
  // angle first would give 0x1.ba5e38p-6.
  CallProcedure(146, kTurnMotion, {FloatArg(0x1.cccccep-1f)});
  EXPECT_EQ(angles_, (std::vector<float>{0x1.ba5e36p-6f}));
}

}  // namespace
