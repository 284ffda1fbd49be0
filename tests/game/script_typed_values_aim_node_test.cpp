// The aim-node procedure, run from assembled nodes through the procedure table against the
// transform library's real entries; the local-transform derivation and the referenced-object
// turn are doubles that log their calls.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::CallLog;
using tavo::test::script::IntArg;
using tavo::test::script::kNodes;
using tavo::test::script::kOwner;
using tavo::test::script::kTypeVariable;
using tavo::test::script::VectorArg;

// One handler serves all the indices used here; the index passed with the call selects the kind of
// aim and whether references are turned.
constexpr uint32_t kHandler = 0x8224E0D0;
// The word at this address is what an aimed node receives at its offset 40, so the tests look for
// the planted 77 there.
constexpr uint32_t kStamp = 0x82CA6588;

struct Axis {
  float x, y, z;
};

// The node under test keeps its parent at offset 28, local transform at 32, global transform at 36
// and stamp at 40. Cases aim it through Aim, then read the rows of kGlobal for the new
// orientation, log_ for the order of the doubled calls and turn_rows_ for the rotation handed to
// the turn.
class AimNodeTest : public BuiltinCallTest {
 protected:
  static constexpr uint32_t kNode = 0x82967000;
  static constexpr uint32_t kGlobal = 0x82967200;
  // Returned by the turn double and distinct from the address after the arguments, so a test can
  // tell that the procedure passes on the turn's result as the place to continue.
  static constexpr uint32_t kAfterReferences = 0x82900200;
  static constexpr uint32_t kParent = 0x82967400;
  static constexpr uint32_t kLocal = 0x82967600;

  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);  // C1
    PlantFloat(0x82005DA0, 0.1f);  // E
    PlantU32(kStamp, 77);
    PlantBytes(kNode, std::vector<uint8_t>(128, 0));
    PlantU32(kNode, 2);
    PlantU32(kNode + 28, kParent);
    PlantU32(kNode + 32, kLocal);
    PlantU32(kNode + 36, kGlobal);
    LiveObject(kNode, 0x82967100);
    PlantAxes({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    RegisterDouble<void(uint32_t)>(0x822F7558, [this](uint32_t node) {
      Add("derive " + std::to_string(node == kNode));
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x8224D5E0, [this](uint32_t owner, uint32_t first, uint32_t, uint32_t rotation,
                           uint32_t reference, uint32_t count) {
          Add("turn " + std::to_string(owner == kOwner) + " " + std::to_string(first - kNodes) +
              " " + std::to_string(reference == kNode) + " " + std::to_string(count));
          // The rows are copied during the call, because the tests check them only after the
          // procedure has returned.
          turn_rows_ = {Row(rotation, 0), Row(rotation, 1), Row(rotation, 2)};
          return kAfterReferences;
        });
  }
  // A kind-5 global transform with the rows and a translation.
  void PlantAxes(Axis x, Axis y, Axis z) {
    PlantBytes(kGlobal, std::vector<uint8_t>(84, 0));
    PlantU32(kGlobal, 5);
    const Axis rows[] = {x, y, z};
    for (uint32_t r = 0; r < 3; ++r) {
      PlantFloat(kGlobal + 4 + 16 * r, rows[r].x);
      PlantFloat(kGlobal + 8 + 16 * r, rows[r].y);
      PlantFloat(kGlobal + 12 + 16 * r, rows[r].z);
    }
    // A nonzero translation lets a test notice an aim that disturbs more than the rows.
    PlantFloat(kGlobal + 52, 3.0f);
    PlantFloat(kGlobal + 56, 4.0f);
    PlantFloat(kGlobal + 60, 5.0f);
    PlantFloat(kGlobal + 64, 1.0f);
  }
  // Rows start at offset 4 and lie 16 bytes apart; the same layout is read from the global
  // transform and from the rotation passed to the turn.
  Axis Row(uint32_t t, uint32_t r) const {
    return {ReadFloat(t + 4 + 16 * r), ReadFloat(t + 8 + 16 * r), ReadFloat(t + 12 + 16 * r)};
  }
  static void ExpectAxis(const Axis& got, const Axis& want) {
    EXPECT_NEAR(got.x, want.x, 1e-6f);
    EXPECT_NEAR(got.y, want.y, 1e-6f);
    EXPECT_NEAR(got.z, want.z, 1e-6f);
  }
  // Only zero or nonzero matters in the last parameter: any nonzero value appends the same four
  // variable references.
  uint32_t Aim(uint32_t index, float x, float y, float z, uint32_t variables = 0) {
    PlantVector(kConstants, x, y, z);
    if (variables == 0) {
      return CallProcedure(index, kHandler, {IntArg(static_cast<int32_t>(kNode)), VectorArg(kConstants)});
    }
    return CallProcedure(index, kHandler,
                         {IntArg(static_cast<int32_t>(kNode)), VectorArg(kConstants),
                          {kTypeVariable, 1}, {kTypeVariable, 2}, {kTypeVariable, 3},
                          {kTypeVariable, 4}});
  }
  std::vector<Axis> turn_rows_;
};

TEST_F(AimNodeTest, HorizontalAimIgnoresTheVerticalComponentAndKeepsTheWorldUp) {
  struct Case {
    const char* name;
    Axis direction;
    Axis old_y;
    float nx, ny;
  };
  // The horizontal length of (3, 4, -2) is 5, so its unit direction is (0.6, 0.8). The expected
  // rows are then X (-0.8, 0.6, 0) and Y (-0.6, -0.8, 0): the node points along its -Y.
  const float s = 1.0f / std::sqrt(25.0f);
  const Case cases[] = {{"(1, 0, 5) as (1, 0, 0)", {1, 0, 5}, {0, 1, 0}, 1, 0},
                        {"(1, 0, 0)", {1, 0, 0}, {0, 1, 0}, 1, 0},
                        {"(3, 4, -2)", {3, 4, -2}, {0, 1, 0}, 3 * s, 4 * s},
                        {"a vertical direction takes the old -Y", {0, 0, 7}, {0, -1, 0}, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    PlantAxes({1, 0, 0}, c.old_y, {0, 0, 1});
    // Cleared for each case, so the 77 found afterwards was written by this call.
    PlantU32(kNode + 40, 0);
    EXPECT_EQ(Aim(516, c.direction.x, c.direction.y, c.direction.z), AfterArgs(2));
    ExpectAxis(Row(kGlobal, 0), {-c.ny, c.nx, 0});
    ExpectAxis(Row(kGlobal, 1), {-c.nx, -c.ny, 0});
    ExpectAxis(Row(kGlobal, 2), {0, 0, 1});
    EXPECT_EQ(ReadFloat(kGlobal + 52), 3.0f);  // the translation stays
    EXPECT_EQ(ReadU32(kNode + 40), 77u);
    EXPECT_EQ(log_, (CallLog{"derive 1"}));
  }
}

TEST_F(AimNodeTest, FreeAimBuildsTheAxesAroundTheDirectionWithoutRollingOver) {
  struct Case {
    const char* name;
    Axis direction;
    Axis x0, y0, z0;
    Axis x, y, z;
  };
  // New Y is the reversed direction and X is Y cross Z. Straight up gives Y (0, 0, -1), which
  // leaves world up useless as a second axis, so Z becomes the old -Y, (0, -1, 0), and X is (-1,
  // 0, 0). In the last case world up would give Z (0, 0, 1), but the old Z points down, so Z and X
  // are both negated.
  const Case cases[] = {
      {"a zero direction keeps -Y", {0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1},
       {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
      {"straight up takes the old -Y as up", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
       {-1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
      {"an upside-down node flips X and Z", {0, -1, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1},
       {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantAxes(c.x0, c.y0, c.z0);
    EXPECT_EQ(Aim(521, c.direction.x, c.direction.y, c.direction.z), AfterArgs(2));
    ExpectAxis(Row(kGlobal, 0), c.x);
    ExpectAxis(Row(kGlobal, 1), c.y);
    ExpectAxis(Row(kGlobal, 2), c.z);
  }
}

TEST_F(AimNodeTest, TheLastIndexOfEachGroupTurnsFourVariablesByTheChange) {
  for (uint32_t index : {520u, 525u}) {
    SCOPED_TRACE(index);
    log_.clear();
    // The previous index left its aimed rows behind; identity must be restored for the change to
    // equal the new rows.
    PlantAxes({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_EQ(Aim(index, 1, 0, 0, 4), kAfterReferences);
    // The local transform is derived before the variables are turned. 24 is the byte offset from
    // kNodes of the first reference, and the final 4 is the count.
    EXPECT_EQ(log_, (CallLog{"derive 1", "turn 1 24 1 4"}));
    // From the identity rows, the change is the new rows themselves.
    ASSERT_EQ(turn_rows_.size(), 3u);
    ExpectAxis(turn_rows_[0], {0, 1, 0});
    ExpectAxis(turn_rows_[1], {-1, 0, 0});
    ExpectAxis(turn_rows_[2], {0, 0, 1});
  }
}

// The change handed on is the inverted old transform composed with the new one as the
// composition's first and second operands: out(p) = old^-1(new(p)), so its rows are the new
// rows times the inverse of the old ones. From a node tilted about X (rows X, Z, -Y) aimed along
// world X (new rows Y, -X, Z), the two orders of composition give different rows.
TEST_F(AimNodeTest, TheChangeIsTheNewOrientationFollowedByTheInverseOfTheOld) {
  PlantAxes({1, 0, 0}, {0, 0, 1}, {0, -1, 0});
  EXPECT_EQ(Aim(525, 1, 0, 0, 4), kAfterReferences);
  ExpectAxis(Row(kGlobal, 0), {0, 1, 0});
  ExpectAxis(Row(kGlobal, 1), {-1, 0, 0});
  ExpectAxis(Row(kGlobal, 2), {0, 0, 1});
  ASSERT_EQ(turn_rows_.size(), 3u);
  // Each component is a new row dotted with one old row: (0, 1, 0) against X, Z and -Y gives (0,
  // 0, -1). The opposite order would give (0, 1, 0) as the first row.
  ExpectAxis(turn_rows_[0], {0, 0, -1});
  ExpectAxis(turn_rows_[1], {-1, 0, 0});
  ExpectAxis(turn_rows_[2], {0, 1, 0});
}

// A node without a parent (a root) or without a local transform has no local transform to
// derive: it is aimed, and its local transform is left alone.
TEST_F(AimNodeTest, ANodeWithoutAParentOrALocalTransformIsAimedWithoutDerivingOne) {
  for (uint32_t field : {28u, 32u}) {
    SCOPED_TRACE(field);
    log_.clear();
    PlantU32(kNode + 28, kParent);
    PlantU32(kNode + 32, kLocal);
    // Both fields are restored first, so each pass lacks exactly one of them.
    PlantU32(kNode + field, 0);
    PlantAxes({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_EQ(Aim(516, 1, 0, 0), AfterArgs(2));
    ExpectAxis(Row(kGlobal, 1), {-1, 0, 0});
    EXPECT_EQ(ReadU32(kNode + 40), 77u);
    EXPECT_TRUE(log_.empty());
  }
}

TEST_F(AimNodeTest, AnIndexOutsideTheGroupsChangesNothingAndConsumesNoReference) {
  PlantAxes({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  EXPECT_EQ(Aim(526, 1, 0, 0, 4), kAfterReferences);
  // The turn is still called, with a count of 0 although four references follow, and its result is
  // still returned. No derivation is logged.
  EXPECT_EQ(log_, (CallLog{"turn 1 24 1 0"}));
  ExpectAxis(Row(kGlobal, 0), {1, 0, 0});
  ExpectAxis(Row(kGlobal, 1), {0, 1, 0});
}

TEST_F(AimNodeTest, ANodeThatIsNoLiveObjectNodeIsRefusedAndTheCallSkipped) {
  constexpr uint32_t kForged = 0x82968000;
  // The forged node points at the real global transform, so aiming it by mistake would show in the
  // rows checked at the end.
  PlantU32(kForged + 36, kGlobal);
  PlantVector(kConstants, 1, 0, 0);
  EXPECT_EQ(CallProcedure(520, kHandler,
                          {IntArg(static_cast<int32_t>(kForged)), VectorArg(kConstants),
                           {kTypeVariable, 1}, {kTypeVariable, 2}, {kTypeVariable, 3},
                           {kTypeVariable, 4}}),
            AfterArgs(6));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76}));
  EXPECT_TRUE(log_.empty());
  ExpectAxis(Row(kGlobal, 0), {1, 0, 0});
}

}  // namespace
