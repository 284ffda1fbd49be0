// Placing nodes at screen and world points, turning them about their third axis, resetting their
// axes, position records and the scene node placement routines.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "script/typed_values/typed_values_api.h"
#include "script_typed_values_node_fixture.h"

namespace tavo::test::script {
namespace {

namespace tv = ::tavo::script::typed_values;

// Handler addresses for CallProcedure; several indices share one handler, which picks its
// operation from the index.
constexpr uint32_t kTargetPlacement = 0x8224C810;
constexpr uint32_t kScreenPointPlacement = 0x8224D040;
constexpr uint32_t kSetPosition = 0x8224CD00;
constexpr uint32_t kTurnToward = 0x8224CE40;
constexpr uint32_t kResetAxes = 0x8224E028;
constexpr uint32_t kPosition = 0x82971000;  // a position record (20 bytes)
constexpr uint32_t kReference = 0x82972000;
constexpr uint32_t kReferenceGlobal = 0x82972100;
constexpr uint32_t kLinked = 0x82973000;  // the motion sub-record

// The doubles log the calls that placement makes on a node, in order, so a test can check the
// sequence as well as the resulting transforms. The base fixture provides the owner node with its
// local and global transforms.
class NodePlacementTest : public NodeProcedureTest {
 protected:
  void SetUp() override {
    NodeProcedureTest::SetUp();
    RegisterDouble<void(uint32_t)>(0x822F6E70, [this](uint32_t n) { Add("mark " + N(n)); });
    RegisterDouble<void(uint32_t)>(0x822F6EB8, [this](uint32_t n) { Add("unmark " + N(n)); });
    RegisterDouble<void(uint32_t)>(0x8211F720, [this](uint32_t n) { Add("unlink " + N(n)); });
    RegisterDouble<void(uint32_t)>(0x822F6FB0, [this](uint32_t n) { Add("clear-40000 " + N(n)); });
    // Returns the fixed point (100, 200, 300) whatever the input. The scaled input is checked in
    // the log and the fixed point in the node's translation, independently of each other.
    RegisterDouble<void(uint32_t, uint32_t, float, float, float)>(
        0x821C1878, [this](uint32_t view, uint32_t out, float x, float y, float z) {
          Add("screen " + N(view) + " " + F(x) + " " + F(y) + " " + F(z));
          PlantVector(out, 100, 200, 300);
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(0x821AD7F0, [this](uint32_t m, uint32_t n, uint32_t p) {
      Add("motion-place " + N(m) + " " + N(n) + " " + F(ReadFloat(p)));
    });
    // The logged angle is in radians; the answer is chosen by the test through turn_answer_.
    RegisterDouble<uint32_t(uint32_t, float)>(0x82262B68, [this](uint32_t n, float a) {
      Add("turn " + N(n) + " " + F(a));
      return turn_answer_;
    });
    PlantFloat(0x82005DBC, -1.0f);
    // A marker that none of the expected view bytes equals, so a missing write shows up.
    PlantU8(kOwner + 124, 0x33);
  }
  uint32_t turn_answer_ = 1;
};

TEST_F(NodePlacementTest, ScreenPlacementPicksTheViewFromItsNumber) {
  struct Case {
    uint32_t index;
    std::vector<ArgNode> view;
    uint32_t view_record;
    uint8_t view_byte;
  };
  // View records lie 112 bytes apart. Index 460 has no view argument and acts like number 0:
  // record 4 and byte 0xFF. Number n from 1 to 4 means record n - 1, so 4 gives 3 * 112 and byte
  // 3, while the out-of-range 9 falls back to record 0.
  const Case cases[] = {{460, {}, 0x82C06564 + 4 * 112, 0xFF},
                        {461, {IntArg(0)}, 0x82C06564 + 4 * 112, 0xFF},
                        {461, {IntArg(1)}, 0x82C06564, 0},
                        {461, {IntArg(4)}, 0x82C06564 + 3 * 112, 3},
                        {461, {IntArg(9)}, 0x82C06564, 0}};
  for (const Case& k : cases) {
    // Planted again for each case, since the previous placement changed the transform.
    PlantIdentity(kGlobal);
    log_.clear();
    std::vector<ArgNode> args = k.view;
    // Screen coordinates come in hundredths: 10, -20 and 30 reach the projection as 0.1, -0.2 and
    // 0.3.
    for (int32_t v : {10, -20, 30}) args.push_back(IntArg(v));
    PlantSlot(kProcedureTable, 8, k.index, kTargetPlacement);
    ScriptNodes nodes;
    nodes.Add(kTypeCallProcedure, k.index, 0);
    for (const ArgNode& a : args) nodes.Add(a.type, a.payload, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    EXPECT_EQ(Evaluate(kCallNode), AfterArgs(static_cast<uint32_t>(args.size())));
    EXPECT_EQ(log_, (CallLog{"mark " + N(kOwner), "unlink " + N(kOwner),
                             "screen " + N(k.view_record) + " 0.1000 -0.200 0.3000", "derive " + N(kOwner)}))
        << k.view_record;
    EXPECT_EQ(ReadU8(kOwner + 124), k.view_byte);
    // The first word of the transform must end as 2 once an identity has received a translation.
    EXPECT_EQ(ReadU32(kGlobal), 2u);
    EXPECT_EQ(Translation(kGlobal), "100.00 200.00 300.00");
  }
}

TEST_F(NodePlacementTest, WorldPlacementMovesTheMotionRecordWhenThereIsOne) {
  // Attaches a motion record to the owner, which adds the motion-place call between unlinking and
  // deriving.
  GiveMotion();
  // World coordinates are used as given, without the division by 100 that screen points get.
  CallProcedure(462, kTargetPlacement, {FloatArg(1), FloatArg(2), FloatArg(3)});
  EXPECT_EQ(Translation(kGlobal), "1.0000 2.0000 3.0000");
  EXPECT_EQ(log_, (CallLog{"mark " + N(kOwner), "unlink " + N(kOwner),
                           "motion-place " + N(kMotion) + " " + N(kOwner) + " 1.0000", "derive " + N(kOwner)}));
}

TEST_F(NodePlacementTest, UnservedIndicesAreReportedAndArgumentlessOnesReturnTheirFirstNode) {
  // 466 and 459 lie just outside the served indices. They report error 39 and consume nothing, so
  // evaluation goes on at what would have been the argument.
  EXPECT_EQ(CallProcedure(466, kTargetPlacement, {IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(CallProcedure(459, kTargetPlacement, {IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{39, 39}));
  // Served, yet without arguments: the extra node isn't consumed, no error is added, and only the
  // clear call is logged.
  EXPECT_EQ(CallProcedure(465, kTargetPlacement, {IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(log_, (CallLog{"clear-40000 " + N(kOwner)}));
  EXPECT_EQ(CallProcedure(463, kTargetPlacement, {IntArg(1)}), AfterArgs(0));
}

TEST_F(NodePlacementTest, ScreenRectangleMapsThroughTheDisplayWords) {
  PlantU32(0x82C0672C, 640);
  PlantU32(0x82C06730, 480);
  PlantU32(0x82C06734, 10);
  PlantU32(0x82C0673C, 20);
  PlantFloat(kThresholdAddress, 0.0625f);  // the coordinate factor
  std::vector<uint32_t> got;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x822F6F78, [&](uint32_t, uint32_t a, uint32_t b, uint32_t c, uint32_t d) { got = {a, b, c, d}; });
  CallProcedure(464, kTargetPlacement, {IntArg(10), IntArg(20), IntArg(30), IntArg(-40)});
  // a * c * P + offset, truncated toward zero.
  EXPECT_EQ(got, (std::vector<uint32_t>{410, 620, 1210, static_cast<uint32_t>(-1180)}));
}

TEST_F(NodePlacementTest, ScreenPointPlacementWritesOnlyTheLocalTransform) {
  PlantFloat(0x820092EC, 2.0f);
  PlantFloat(0x82010294, 0.5f);
  PlantU32(0x82C06570, 4);
  // All 84 bytes of the global transform, kept to show that this procedure leaves them alone; the
  // log accordingly has no derive entry.
  const std::vector<uint32_t> global = Words(kGlobal, 21);
  EXPECT_EQ(CallProcedure(300, kScreenPointPlacement, {IntArg(static_cast<int32_t>(kOwner)), IntArg(1), IntArg(2), IntArg(3)}),
            AfterArgs(4));
  // Here x and y are scaled by the planted words, so 1 and 2 become 2 and 4, while z still counts
  // hundredths (3 becomes 0.03).
  EXPECT_EQ(log_, (CallLog{"mark " + N(kOwner), "unlink " + N(kOwner), "screen " + N(0x82C06564) + " 2.0000 4.0000 0.0300"}));
  EXPECT_EQ(Translation(kLocal), "100.00 200.00 300.00");
  EXPECT_EQ(Words(kGlobal, 21), global);
  // The local transform's first word can't stay 1 after a translation other than zero was written.
  EXPECT_NE(ReadU32(kLocal), 1u);
}

TEST_F(NodePlacementTest, PositionRecordPointIntoTheReferenceNodesSpace) {
  // The record has to be registered as live at exactly this address, or the procedure refuses it.
  engine::objects::AddLiveRecord(engine::objects::LiveKind::kRecord, kPosition, 20);
  PlantU32(kReference + 36, kReferenceGlobal);
  PlantIdentity(kReferenceGlobal);
  PlantTranslation(kReferenceGlobal, 1, 2, 3);
  for (uint32_t index : {442u, 443u}) {
    // Word +16 of the record names the reference node. With it set, 442 subtracts the node's
    // translation: (5, 5, 5) - (1, 2, 3) = (4, 3, 2). 443 stores the point as given.
    PlantU32(kPosition + 16, kReference);
    CallProcedure(index, kSetPosition, {IntArg(static_cast<int32_t>(kPosition)), VectorArg(PlantVector(kConstants, 5, 5, 5))});
    // Translation reads at +52, while the record keeps its point at +0, hence the shifted address.
    EXPECT_EQ(Translation(kPosition - 52), index == 442 ? "4.0000 3.0000 2.0000" : "5.0000 5.0000 5.0000");
    // Without a reference node there is no space to convert into, so both indices store the point
    // unchanged.
    PlantU32(kPosition + 16, 0);
    CallProcedure(index, kSetPosition, {IntArg(static_cast<int32_t>(kPosition)), VectorArg(PlantVector(kConstants, 6, 7, 8))});
    EXPECT_EQ(Translation(kPosition - 52), "6.0000 7.0000 8.0000");
  }
  EXPECT_EQ(Translation(kReferenceGlobal), "1.0000 2.0000 3.0000");
  // A record no position record lives at is refused.
  CallProcedure(443, kSetPosition, {IntArg(static_cast<int32_t>(kPosition + 4)), VectorArg(kConstants)});
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76}));
}

TEST_F(NodePlacementTest, TurnTowardAPointIsLimitedAndSignedByTheSide) {
  struct Case {
    float x, y;
    float limit;
    const char* angle;
  };
  // The point in the node's space; the angle from the -y axis, at most |limit| degrees, negative
  // for points on the -x side.
  const Case cases[] = {{0, -5, 10, "0.0000"}, {5, 0, 10, "0.1745"}, {5, 0, -10, "0.1745"},
                        {-5, 0, 100, "-1.570"}, {0, 5, 200, "3.1415"}};
  for (const Case& k : cases) {
    log_.clear();
    CallProcedure(528 + 1, kTurnToward, {VectorArg(PlantVector(kConstants, k.x, k.y, 0)), FloatArg(k.limit)});
    EXPECT_EQ(log_, (CallLog{"turn " + N(kOwner) + " " + k.angle})) << k.x << " " << k.y;
  }
  log_.clear();
  turn_answer_ = 0;
  // A point at the node's own origin has no direction, so the turn is never requested and the
  // status byte stays 0, although the double would answer 0.
  CallProcedure(529, kTurnToward, {VectorArg(PlantVector(kConstants, 0, 0, 0)), FloatArg(10)});
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(ReadU8(kProcedureStatusByte), 0);
  // Now the turn is requested, and its answer 0 ends with the status byte at 1.
  CallProcedure(529, kTurnToward, {VectorArg(PlantVector(kConstants, 1, 0, 0)), FloatArg(10)});
  EXPECT_EQ(ReadU8(kProcedureStatusByte), 1);
}

TEST_F(NodePlacementTest, TurnToDirectionBlendsByThePowerOfTheFrameCount) {
  constexpr uint32_t kTurnToDirection = 0x8224C1B8;
  PlantFloat(0x82005DA8, 1.0f);  // c5
  PlantFloat(0x820056A8, 0.5f);  // c6
  PlantFloat(0x82C062DC, 1.0f);  // the engine state's +0xBC
  // Captured by reference, so changing it later in the test changes what the double answers.
  uint32_t flags = 0;
  RegisterDouble<uint32_t(uint32_t)>(0x82125120, [&](uint32_t) { return flags; });
  RegisterDouble<void(uint32_t)>(0x822F7668, [this](uint32_t n) { Add("update " + N(n)); });
  struct Case {
    uint32_t frames;  // n = frames + 0.5 truncated
    float t;
    float k;  // (1 - t) to the power n, n outside 1..5 taken as 6
  };
  // With t = 0.5 and 3 frames k is 0.5 * 0.5 * 0.5 = 0.125. Frame counts 0, 6 and 9 all count as 6
  // and give 0.015625. With t = 1 nothing of the old direction remains.
  for (const Case& c : {Case{3, 0.5f, 0.125f}, Case{0, 0.5f, 0.015625f}, Case{9, 0.5f, 0.015625f},
                        Case{1, 0.5f, 0.5f}, Case{5, 0.5f, 0.03125f}, Case{6, 0.5f, 0.015625f},
                        Case{2, 1.0f, 0.0f}}) {
    // The blend starts from the node's present Y axis, so the identity is planted again for each
    // case.
    PlantIdentity(kGlobal);
    PlantU32(0x82C062D4, c.frames);
    log_.clear();
    CallProcedure(302, kTurnToDirection, {VectorArg(PlantVector(kConstants, 1, 0, 0)), FloatArg(c.t)});
    // V = A + k (B - A) with A = (1, 0) and B = -(the Y axis) = (0, -1); the second row is -V/|V|.
    const float vx = 1.0f - c.k, vy = -c.k;
    // Scales V to length 1. The length can't be 0, because 1 - k and -k are never both 0.
    const float q = 1.0f / std::sqrt(vx * vx + vy * vy);
    EXPECT_FLOAT_EQ(ReadFloat(kGlobal + 20), -vx * q) << c.frames;
    EXPECT_FLOAT_EQ(ReadFloat(kGlobal + 24), -vy * q) << c.frames;
    // The first row is the second turned by a right angle: if the second is (p, q), the first is
    // (q, -p). The axes stay perpendicular while the third keeps its 1.
    EXPECT_FLOAT_EQ(ReadFloat(kGlobal + 4), -vy * q) << c.frames;
    EXPECT_FLOAT_EQ(ReadFloat(kGlobal + 8), vx * q) << c.frames;
    EXPECT_EQ(ReadFloat(kGlobal + 44), 1.0f);
  }
  EXPECT_EQ(log_, (CallLog{"derive " + N(kOwner)}));  // flags 0: no subtree update
  // With bit 2 set in the flags, the same call also updates the subtree after deriving.
  flags = 2;
  log_.clear();
  CallProcedure(302, kTurnToDirection, {VectorArg(kConstants), FloatArg(0.5f)});
  EXPECT_EQ(log_, (CallLog{"derive " + N(kOwner), "update " + N(kOwner)}));
}

TEST_F(NodePlacementTest, ScreenPointPlacementRefusesAForgedNode) {
  constexpr uint32_t kForged = 0x82968000;
  // Gives the forged address a usable local transform, so the refusal must come from the check of
  // the node and not from a missing pointer.
  PlantU32(kForged + 32, kLocal);
  EXPECT_EQ(CallProcedure(300, kScreenPointPlacement, {IntArg(static_cast<int32_t>(kForged)), IntArg(1), IntArg(2), IntArg(3)}),
            AfterArgs(4));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76}));
  EXPECT_TRUE(log_.empty());
  // Still the word planted for the identity, so nothing was written through the forged node.
  EXPECT_EQ(ReadU32(kLocal), 1u);
}

TEST_F(NodePlacementTest, ResetAxesOnANullOrForgedNodeOnlyConsumesItsArgument) {
  PlantQuarterTurnY(kGlobal);
  // Address 0 is passed over without an error; only the forged address on the next line reports
  // 76.
  EXPECT_EQ(CallProcedure(301, kResetAxes, {IntArg(0)}), AfterArgs(1));
  EXPECT_EQ(CallProcedure(301, kResetAxes, {IntArg(0x82968000)}), AfterArgs(1));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76}));
  // The quarter turn's -1 is still there, so neither call reset the owner's axes.
  EXPECT_EQ(ReadFloat(kGlobal + 12), -1.0f);
  // With word +40 empty, the reset is expected to fill it with the word at 0x82CA6588, here the
  // marker 77.
  PlantU32(kOwner + 40, 0);
  PlantU32(0x82CA6588, 77);
  CallProcedure(301, kResetAxes, {IntArg(static_cast<int32_t>(kOwner))});
  EXPECT_EQ(ReadFloat(kGlobal + 4), 1.0f);
  EXPECT_EQ(ReadFloat(kGlobal + 12), 0.0f);
  EXPECT_EQ(ReadU32(kOwner + 40), 77u);
}

TEST_F(NodePlacementTest, PlaceNodeAtSetsBothTranslationsKeepingOtherKinds) {
  // The local transform starts rotated and the global one as an identity. Placement must give both
  // the new translation, yet keep the first word 5 and the rotated axis of the local one.
  PlantQuarterTurnY(kLocal);
  PlantU32(kObject + 8, kCell);
  PlantU32(kCell, kMotion);
  RegisterDouble<uint32_t(uint32_t)>(0x82262A00, [](uint32_t) { return kLinked; });
  RegisterDouble<uint8_t()>(0x821034C8, [] { return uint8_t{0}; });
  // Marker values at +248 of the linked record; placing the node must zero these three floats.
  for (int i = 0; i < 3; ++i) PlantFloat(kLinked + 248 + 4 * i, 9.0f);
  PlantVector(kConstants, 4, 5, 6);
  tv::kPlaceNodeAt(kOwner, kConstants);
  EXPECT_EQ(ReadU32(kGlobal), 2u);
  EXPECT_EQ(ReadU32(kLocal), 5u);
  EXPECT_EQ(Translation(kGlobal), "4.0000 5.0000 6.0000");
  EXPECT_EQ(Translation(kLocal), "4.0000 5.0000 6.0000");
  EXPECT_EQ(ReadFloat(kLocal + 12), -1.0f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadFloat(kLinked + 248 + 4 * i), 0.0f);
}

TEST_F(NodePlacementTest, MoveNodeToRunsThePlacementStepAndRecordsTheTarget) {
  constexpr uint32_t kPlacement = 0x82974000;
  PlantU32(kObject + 8, kCell);
  PlantU32(kCell, kMotion);
  // The cell's first word is the motion record and its second the placement record, where the
  // target is stored.
  PlantU32(kCell + 4, kPlacement);
  PlantTranslation(kGlobal, 1, 2, 3);
  RegisterDouble<uint32_t(uint32_t)>(0x82262A00, [](uint32_t) { return kLinked; });
  for (int i = 0; i < 3; ++i) PlantFloat(kLinked + 304 + 4 * i, 9.0f);
  // Logs one component from each point so that swapped arguments would show: z of the current
  // position (3), x of the target (7) and y of the second vector (5).
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x821B0028, [this](uint32_t m, uint32_t n, uint32_t cur, uint32_t target, uint32_t, uint32_t,
                         uint32_t second) {
        Add("place " + N(m) + " " + N(n) + " " + F(ReadFloat(cur + 8)) + " " + F(ReadFloat(target)) +
            " " + F(ReadFloat(second + 4)));
      });
  PlantVector(kConstants, 7, 8, 9);
  PlantVector(kConstants + 16, 4, 5, 6);
  tv::kMoveNodeTo(kOwner, kConstants, kConstants + 16);
  EXPECT_EQ(log_, (CallLog{"place " + N(kMotion) + " " + N(kOwner) + " 3.0000 7.0000 5.0000"}));
  // Translation adds 52, so this reads the target stored at +16 of the placement record.
  EXPECT_EQ(Translation(kPlacement - 36), "7.0000 8.0000 9.0000");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadFloat(kLinked + 304 + 4 * i), 0.0f);
  // Without a motion cell nothing is placed.
  PlantU32(kObject + 8, 0);
  log_.clear();
  tv::kMoveNodeTo(kOwner, kConstants, kConstants + 16);
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace tavo::test::script
