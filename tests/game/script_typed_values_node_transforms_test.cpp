// The node transform procedure, the axis rotation builder and the move and rotate procedures
// that carry referenced things along.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_ops_api.h"
#include "engine/transform/transform_records.h"
#include "script/typed_values/typed_values_api.h"
#include "script_typed_values_node_fixture.h"
#include "support/log_capture.h"

namespace tavo::test::script {
namespace {

namespace tv = ::tavo::script::typed_values;
namespace tf = ::tavo::engine::transform;

constexpr uint32_t kTransformWord = 0x8280A000;  // the word the image's slots 172.. hold
constexpr uint32_t kMoveHandler = 0x8224D870;
constexpr uint32_t kRotateHandler = 0x8224DE08;
// The move handler clears this word when it sweeps variables and leaves it alone when there are
// none. The tests plant 7 so that either outcome shows.
constexpr uint32_t kSweepWord = 0x82B3CAA0;
constexpr uint32_t kOut = 0x82970000;  // transforms the tests build
// The scratch slots lie 0x100 bytes apart, well clear of the 84 bytes a transform takes here. This
// one also serves as three packed 12-byte row vectors.
constexpr uint32_t kOut2 = 0x82970100;
constexpr uint32_t kAxis = 0x82970200;


// Runs the node transform procedure and the axis rotation builder on guest memory. A test plants
// transforms and arguments, makes a call, then reads back three things: the transform words, the
// log_ entries written by the registered doubles, and the node the call returns. That node is
// compared with AfterArgs(n), which shows how many argument nodes were consumed. Expected
// transforms are either written out as rows or built at kOut with the transform library and
// compared with kGlobal, the owner's transform.
class NodeTransformTest : public NodeProcedureTest {
 protected:
  void SetUp() override {
    NodeProcedureTest::SetUp();
    // The slot is planted before the bind, so that binding finds the word in the table. Only index
    // 172 is planted here; a test that depends on other slots plants them itself.
    PlantSlot(kProcedureTable, 8, 172, kTransformWord);
    BindRegisteredSlots();
  }
  uint32_t Transform(uint32_t index, std::initializer_list<ArgNode> args) {
    return CallProcedure(index, kTransformWord, args);
  }
  // Vectors sit 16 bytes apart, so Vec(0, ...) and Vec(1, ...) can serve as two arguments of one
  // call. Using the same n again overwrites the earlier vector.
  uint32_t Vec(int n, float x, float y, float z) { return PlantVector(kConstants + 16 * n, x, y, z); }
  // Compares a whole transform as 21 raw words, 84 bytes, including the leading word, the
  // translation at +52 and the scalar at +64. Equality here is bit for bit, so 0.0 and -0.0 count
  // as different, whereas the float comparison through Rows takes them as equal.
  std::vector<uint32_t> Bytes(uint32_t t) { return Words(t, 21); }
  // The rotation rows of a transform, as nine floats.
  std::vector<float> Rows(uint32_t t) {
    std::vector<float> rows;
    // The rows start at +4 and are 16 bytes apart, with three floats read from each and the fourth
    // skipped. Row 2, column 1 is at 4 + 32 + 4 = +40.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) rows.push_back(ReadFloat(t + 4 + 16 * r + 4 * c));
    return rows;
  }
  // The angle is in radians, unlike the degrees that the script procedures take. The axis pointer
  // is passed for any code, so a test of the codes from 510 up must plant kAxis first, while the
  // codes 495 to 509 are tested without it.
  void BuildRotation(uint32_t code, float angle, uint32_t out) {
    tv::kBuildAxisRotation(code, 0, vdk::GuestPtr<tf::Vector3>(kAxis),
                           vdk::GuestPtr<tf::Transform>(out), angle);
  }
};

// ---- The axis rotation builder ---------------------------------------------------------------

TEST_F(NodeTransformTest, RotationCodesOfOneGroupGiveOneTransformAndTheRowsOfTheirAxis) {
  const float a = 0.5f;
  // The cosine and sine are taken in double and then narrowed, because the rows are compared for
  // exact equality below and a float-only calculation could round differently.
  const float c = static_cast<float>(std::cos(0.5)), s = static_cast<float>(std::sin(0.5));
  struct Case {
    uint32_t first;
    std::vector<float> rows;
  };
  // Five consecutive codes share one axis: 495 to 499 keep the first row fixed, 500 to 504 the
  // second and 505 to 509 the third. The sign of s fixes the direction of the turn; for 495 the
  // second row is (0, c, s).
  const Case cases[] = {{495, {1, 0, 0, 0, c, s, 0, -s, c}},
                        {500, {c, 0, -s, 0, 1, 0, s, 0, c}},
                        {505, {c, s, 0, -s, c, 0, 0, 0, 1}}};
  for (const Case& k : cases) {
    BuildRotation(k.first, a, kOut);
    EXPECT_EQ(Rows(kOut), k.rows) << k.first;
    const std::vector<uint32_t> first = Bytes(kOut);
    // The other four codes of the group must give the same 21 words as the first, not just the
    // same rotation.
    for (uint32_t code = k.first + 1; code < k.first + 5; ++code) {
      BuildRotation(code, a, kOut2);
      EXPECT_EQ(Bytes(kOut2), first) << code;
    }
    // At angle zero the -s entries may come out as -0.0. Rows compares floats, so that still
    // equals the 0 of the identity.
    BuildRotation(k.first, 0.0f, kOut);
    EXPECT_EQ(Rows(kOut), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1})) << k.first;
  }
}

TEST_F(NodeTransformTest, AxisCodeAboutTheThirdAxisMatchesTheThirdAxisCode) {
  // The length of 2 shows that only the direction of the axis counts: the result has the same bits
  // as the third-axis code.
  PlantVector(kAxis, 0, 0, 2);
  BuildRotation(510, 0.7f, kOut);
  BuildRotation(505, 0.7f, kOut2);
  EXPECT_EQ(Bytes(kOut), Bytes(kOut2));
  // Pointing the axis the other way is the same as negating the angle, so 0.7 about (0, 0, -2)
  // must match -0.7 about the third axis.
  PlantVector(kAxis, 0, 0, -2);
  BuildRotation(512, 0.7f, kOut);
  BuildRotation(505, -0.7f, kOut2);
  EXPECT_EQ(Rows(kOut), Rows(kOut2));
  PlantVector(kAxis, 0.001f, -0.001f, 0);  // below the threshold, z not above 0
  // kOut2 still holds the turn by -0.7 from the step before. An axis this short therefore falls
  // back to the third axis, and with z at 0 it takes the negative direction.
  BuildRotation(514, 0.7f, kOut);
  EXPECT_EQ(Rows(kOut), Rows(kOut2));
}

TEST_F(NodeTransformTest, AxisCodeAboutAGeneralAxisTurnsAboutThatAxis) {
  PlantVector(kAxis, 1, 0, 0);
  BuildRotation(510, 0.3f, kOut);
  BuildRotation(495, 0.3f, kOut2);
  const std::vector<float> got = Rows(kOut), want = Rows(kOut2);
  // An axis off the third one is matched against the first-axis code only within a tolerance,
  // since the two results need not round alike.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], want[i], 1e-6f) << i;
}

TEST_F(NodeTransformTest, CodesOutsideTheGroupsWriteNothing) {
  // 494 and 515 are the direct neighbours of the served range 495 to 514; 0 and 0xFFFFFFFF are the
  // extremes of the code's type.
  for (uint32_t code : {494u, 515u, 0u, 0xFFFFFFFFu}) {
    // Each word gets its own pattern, so a partial write or a shifted copy would show as well as a
    // full overwrite.
    for (int i = 0; i < 21; ++i) PlantU32(kOut + 4 * i, 0xA5A50000u + i);
    BuildRotation(code, 1.0f, kOut);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(ReadU32(kOut + 4 * i), 0xA5A50000u + i) << code;
  }
}

// ---- The node transform procedure --------------------------------------------------------------

TEST_F(NodeTransformTest, PlaceOnAnIdentityLeavesATranslation) {
  EXPECT_EQ(Transform(172, {VectorArg(Vec(0, 1, 2, 3))}), AfterArgs(1));
  // The leading word goes from 1, which an identity holds in these tests, to 2 once the transform
  // carries a translation.
  EXPECT_EQ(ReadU32(kGlobal), 2u);
  EXPECT_EQ(Translation(kGlobal), "1.0000 2.0000 3.0000");
  EXPECT_EQ(ReadFloat(kGlobal + 64), 1.0f);
  EXPECT_EQ(Rows(kGlobal), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  // The order of the log matters: the node's global transform is requested first, and derive runs
  // once the transform has been changed.
  EXPECT_EQ(log_, (CallLog{"global " + N(kOwner), "derive " + N(kOwner)}));
}

TEST_F(NodeTransformTest, PlaceMovesAndSyncsTheMotionRecord) {
  GiveMotion();
  Transform(172, {VectorArg(Vec(0, 1, 2, 3))});
  // With a motion record two more calls appear. The record is moved to the new position before
  // derive, and the sync, which is handed the node's global transform, comes last.
  EXPECT_EQ(log_, (CallLog{"global " + N(kOwner), "move-motion " + N(kMotion) + " 1.0000 2.0000 3.0000",
                           "derive " + N(kOwner), "sync " + N(kMotion) + " " + N(kGlobal)}));
}

TEST_F(NodeTransformTest, MoveFollowsTheNodesAxesOnlyWithTheLocalFlagZero) {
  struct Case {
    int32_t local;
    const char* translation;
  };
  // The quarter turn makes the node's first axis (0, 0, -1). With flag 0 a move by (1, 0, 0)
  // therefore takes (10, 0, 0) to (10, 0, -1); with flag 1 it adds straight to x and gives 11. The
  // strings hold six characters for a number, hence "10.000" beside "0.0000".
  for (const Case& k : {Case{0, "10.000 0.0000 -1.000"}, Case{1, "11.000 0.0000 0.0000"}}) {
    PlantQuarterTurnY(kGlobal);
    PlantFloat(kGlobal + 52, 10.0f);
    EXPECT_EQ(Transform(175, {VectorArg(Vec(0, 1, 0, 0)), IntArg(k.local)}), AfterArgs(2));
    EXPECT_EQ(Translation(kGlobal), k.translation) << k.local;
  }
}

TEST_F(NodeTransformTest, OwnAxisTurnMatchesTheTransformMathsBitForBit) {
  // Starting from a turned node makes the order of the two rotations matter, which an identity
  // would hide.
  PlantQuarterTurnY(kGlobal);
  Transform(178, {FloatArg(30.0f)});
  // The same maths straight on the library: rows of the X turn rotated by the old rotation.
  PlantQuarterTurnY(kOut);
  const float angle = 30.0f * kDegree;
  // The angle is a float widened to double, and the result is narrowed again. The comparison at
  // the end is bit for bit, so these steps have to round as the procedure does.
  const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
  const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
  PlantVector(kOut2, 1, 0, 0);
  PlantVector(kOut2 + 12, 0, c, s);
  PlantVector(kOut2 + 24, 0, -s, c);
  const vdk::GuestPtr<tf::Vector3> rows(kOut2);
  // The three rows are rotated in place while kOut still holds the old rotation. SetTransformAxes
  // must come after the loop, because it overwrites the rotation that the loop reads.
  for (int i = 0; i < 3; ++i) tf::RotateDirection(rows + i, vdk::GuestPtr<tf::Transform>(kOut), rows + i);
  tf::SetTransformAxes(vdk::GuestPtr<tf::Transform>(kOut), rows, rows + 1, rows + 2);
  EXPECT_EQ(Bytes(kGlobal), Bytes(kOut));
}

TEST_F(NodeTransformTest, PivotAtTheOriginTurnsAsTheOwnAxisTurn) {
  PlantTranslation(kGlobal, 3, 4, 5);
  Transform(178, {FloatArg(40.0f)});
  // The first result is kept as a copy, because both turns run on the same transform and it is
  // reset before the second.
  const std::vector<uint32_t> plain = Bytes(kGlobal);
  PlantIdentity(kGlobal);
  PlantTranslation(kGlobal, 3, 4, 5);
  // With a zero pivot nothing has to be compensated, so index 183 must give the same bits as index
  // 178, translation included.
  EXPECT_EQ(Transform(183, {FloatArg(40.0f), VectorArg(Vec(0, 0, 0, 0))}), AfterArgs(2));
  EXPECT_EQ(Bytes(kGlobal), plain);
}

// A turn around a pivot keeps the pivot's world point (translation plus the pivot through the
// rotation) where it was, by moving the node: own axes (pivot last) and a given axis (pivot Q).
TEST_F(NodeTransformTest, TurnsAroundAPivotKeepItsWorldPointAndMoveTheNode) {
  struct Case {
    uint32_t index;
    float px, py, pz;  // the pivot, in the node's frame
  };
  const vdk::GuestPtr<tf::Transform> x(kGlobal);
  const vdk::GuestPtr<tf::Vector3> pivot(kAxis), world(kOut2);
  // The pivots lie off the axis of their turn, so the node has to move. For index 183, a node at
  // (3, 4, 5) with pivot (0, 1, 0) has its world point at (3, 5, 5); a turn of 90 degrees takes
  // the pivot to (0, 0, 1), so the node must end at (3, 5, 4).
  for (const Case c : {Case{183, 0, 1, 0}, Case{184, 0, 0, 2}, Case{185, 2, 0, 0},
                       Case{182, 0, 1, 0}}) {
    PlantIdentity(kGlobal);
    PlantTranslation(kGlobal, 3, 4, 5);
    const uint32_t p = Vec(1, c.px, c.py, c.pz);
    // Index 182 takes the axis before the angle and so consumes three arguments; the own-axis
    // forms take only the angle and the pivot.
    if (c.index == 182) {
      EXPECT_EQ(Transform(182, {VectorArg(Vec(0, 1, 0, 0)), FloatArg(90.0f), VectorArg(p)}),
                AfterArgs(3));
    } else {
      EXPECT_EQ(Transform(c.index, {FloatArg(90.0f), VectorArg(p)}), AfterArgs(2));
    }
    PlantVector(kAxis, c.px, c.py, c.pz);
    // This applies the rotation alone, so the node's translation is added by hand in the next
    // step.
    tf::TransformDirection(world, x, pivot);
    const float wx = ReadFloat(kGlobal + 52) + world->x, wy = ReadFloat(kGlobal + 56) + world->y,
                wz = ReadFloat(kGlobal + 60) + world->z;
    // Before the turn the rotation is the identity, so the pivot's world point was simply (3, 4,
    // 5) plus the pivot.
    EXPECT_NEAR(wx, 3 + c.px, 1e-5f) << c.index;
    EXPECT_NEAR(wy, 4 + c.py, 1e-5f) << c.index;
    EXPECT_NEAR(wz, 5 + c.pz, 1e-5f) << c.index;
    // A call that did nothing would also keep the world point in place; this check rules that out.
    EXPECT_NE(Translation(kGlobal), "3.0000 4.0000 5.0000") << c.index;
  }
}

TEST_F(NodeTransformTest, AxisTurnNegatesTheAngleAndNormalisesTheAxisBitForBit) {
  // The axis has length 2 and the angle is positive; the expected transform below uses the unit
  // axis and the negated angle. The cosine checked at the end is the same for either sign, so it
  // is the bit comparison that fixes the direction.
  Transform(181, {VectorArg(Vec(0, 0, 2, 0)), FloatArg(30.0f)});
  PlantIdentity(kOut);
  PlantVector(kAxis, 0, 1, 0);
  tf::RotateTransformAxisAngle(vdk::GuestPtr<tf::Transform>(kOut), vdk::GuestPtr<tf::Vector3>(kAxis),
                               -(30.0f * kDegree));
  EXPECT_EQ(Bytes(kGlobal), Bytes(kOut));
  // And it turned: the first row leaves the first axis by the angle.
  EXPECT_NEAR(ReadFloat(kGlobal + 4), std::cos(30.0f * kDegree), 1e-6f);
}

TEST_F(NodeTransformTest, OrientMakesTheNegatedDirectionTheSecondRow) {
  // Direction (0, 0, -3) is negated and brought to unit length, which makes the second row (0, 0,
  // 1).
  Transform(176, {VectorArg(Vec(0, 0, 0, -3))});
  const std::vector<float> r = Rows(kGlobal);
  EXPECT_EQ((std::vector<float>{r[3], r[4], r[5]}), (std::vector<float>{0, 0, 1}));
  // An orthonormal, right-handed frame.
  auto dot = [&](int a, int b) { return r[3 * a] * r[3 * b] + r[3 * a + 1] * r[3 * b + 1] + r[3 * a + 2] * r[3 * b + 2]; };
  // Without an up vector the call leaves the other two rows open, so they are checked only for
  // being unit length and perpendicular.
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) EXPECT_NEAR(dot(a, b), a == b ? 1.0f : 0.0f, 1e-6f);
  const float det = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                    r[2] * (r[3] * r[7] - r[4] * r[6]);
  // A determinant of 1 excludes a mirrored frame, which would pass the perpendicularity checks
  // with -1.
  EXPECT_NEAR(det, 1.0f, 1e-6f);
  EXPECT_EQ(Translation(kGlobal), "0.0000 0.0000 0.0000");
}

TEST_F(NodeTransformTest, OrientWithAnUpVectorPutsTheThirdRowAlongIt) {
  // The second row is the negated unit direction (0, 0, 1) and the third is the unit up vector (0,
  // 1, 0). The first is their cross product, (0, 0, 1) x (0, 1, 0) = (-1, 0, 0).
  EXPECT_EQ(Transform(177, {VectorArg(Vec(0, 0, 0, -2)), VectorArg(Vec(1, 0, 3, 0))}), AfterArgs(2));
  EXPECT_EQ(Rows(kGlobal), (std::vector<float>{-1, 0, 0, 0, 0, 1, 0, 1, 0}));
}

// The up vector decides the frame by its direction alone: a short one, or one shrunk into world
// coordinates by the node's scale, still puts the third row along it (here upside down).
TEST_F(NodeTransformTest, OrientWithAShortOrScaledUpVectorStillFollowsIt) {
  struct Case {
    float scale;
    float up_z;
  };
  // The first case passes an up vector of length 0.005. The second passes a unit one that a node
  // scale of 0.002 shrinks to length 0.002. Both must give the same frame.
  for (const Case c : {Case{1.0f, -0.005f}, Case{0.002f, -1.0f}}) {
    PlantIdentity(kGlobal);
    PlantVector(kAxis, c.scale, c.scale, c.scale);
    tf::SetTransformScale(vdk::GuestPtr<tf::Transform>(kGlobal), vdk::GuestPtr<tf::Vector3>(kAxis));
    Transform(177, {VectorArg(Vec(0, 1, 0, 0)), VectorArg(Vec(1, 0, 0, c.up_z))});
    const vdk::GuestPtr<tf::Vector3> rows(kOut2);
    // The axes are read back through the library as unit rows, because the rows stored in the
    // transform also carry the node's scale.
    tf::GetTransformAxes(vdk::GuestPtr<tf::Transform>(kGlobal), rows, rows + 1, rows + 2);
    std::vector<float> unit;
    for (uint32_t i = 0; i < 9; ++i) unit.push_back(ReadFloat(kOut2 + 4 * i));
    EXPECT_EQ(unit, (std::vector<float>{0, -1, 0, -1, 0, 0, 0, 0, -1}))
        << "scale " << c.scale << ", up z " << c.up_z;
  }
}

TEST_F(NodeTransformTest, ElementMoveFollowsTheElementsAxesAndMarksTheModel) {
  GiveModel(1);
  PlantElement(0, kElementNode, kElementGlobal);
  PlantQuarterTurnY(kElementGlobal);
  // The second argument picks the sub-element and the third is the local flag. The move goes along
  // the element's own first axis, (0, 0, -1) after the quarter turn, as it does for a node.
  EXPECT_EQ(Transform(242, {VectorArg(Vec(0, 1, 0, 0)), IntArg(0), IntArg(0)}), AfterArgs(3));
  EXPECT_EQ(Translation(kElementGlobal), "0.0000 0.0000 -1.000");
  // Moving a sub-element sets this byte of the model that owns it.
  EXPECT_EQ(ReadU8(kModel + 340), 1);
  EXPECT_EQ(ReadU32(kGlobal), 1u);  // the target itself stays
  // The calls name the element's node and not the owner.
  EXPECT_EQ(log_, (CallLog{"global " + N(kElementNode), "derive " + N(kElementNode)}));
}

TEST_F(NodeTransformTest, SmallAnglesChangeNoSubElementButTurnTheNode) {
  GiveModel(2);
  PlantElement(1, kElementNode, kElementGlobal);
  const std::vector<uint32_t> before = Bytes(kElementGlobal);
  // A turn of half a degree is dropped for a sub-element before its transform is even requested,
  // which is why the log stays empty. Both arguments are still consumed.
  EXPECT_EQ(Transform(244, {IntArg(1), FloatArg(0.5f)}), AfterArgs(2));
  EXPECT_EQ(Bytes(kElementGlobal), before);
  EXPECT_TRUE(log_.empty());
  Transform(244, {IntArg(1), FloatArg(20.0f)});
  EXPECT_NE(Bytes(kElementGlobal), before);
  EXPECT_EQ(ReadU8(kModel + 340), 1);
  const std::vector<uint32_t> owner_before = Bytes(kGlobal);
  // The same half degree does turn a node, so the lower limit belongs to the sub-element form
  // alone.
  Transform(178, {FloatArg(0.5f)});
  EXPECT_NE(Bytes(kGlobal), owner_before);
}

TEST_F(NodeTransformTest, ElementsThatNameNothingChangeNothing) {
  GiveModel(2);
  PlantElement(0, kElementNode, kElementGlobal);
  // Entries are 140 bytes apart. This one names a valid node, so index 2 would move the element if
  // the bound let the count itself through.
  PlantU32(kEntries + 140 * 2, kElementNode);  // a stale entry just past the model's count
  struct Case {
    uint32_t index;
    std::vector<ArgNode> args;
    uint32_t returned;
  };
  const uint32_t p = Vec(0, 1, 2, 3);
  // The returned node differs by reason: an index that is served consumes its arguments even when
  // the element names nothing, while an index that is not served stops after one, as 174 does with
  // two arguments given.
  const Case cases[] = {
      {254, {IntArg(255), VectorArg(p)}, AfterArgs(2)},                    // 255: the rest skipped
      {240, {VectorArg(p), IntArg(255), IntArg(1)}, AfterArgs(3)},
      {241, {VectorArg(p), IntArg(1), IntArg(1)}, AfterArgs(3)},           // entry node 0
      {241, {VectorArg(p), IntArg(7), IntArg(1)}, AfterArgs(3)},           // past the count
      {241, {VectorArg(p), IntArg(2), IntArg(1)}, AfterArgs(3)},           // the count itself
      {174, {VectorArg(p), IntArg(0)}, AfterArgs(1)},                      // not served
      {230, {VectorArg(p)}, AfterArgs(1)},
  };
  for (const Case& k : cases) {
    log_.clear();
    const std::vector<uint32_t> owner = Bytes(kGlobal), element = Bytes(kElementGlobal);
    PlantSlot(kProcedureTable, 8, k.index, kTransformWord);
    // The script is assembled by hand because the arguments come from a vector, and Transform
    // takes an initializer list, which cannot be built from one.
    ScriptNodes nodes;
    nodes.Add(kTypeCallProcedure, k.index, 0);
    for (const ArgNode& a : k.args) nodes.Add(a.type, a.payload, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    EXPECT_EQ(Evaluate(kCallNode), k.returned) << k.index;
    EXPECT_EQ(Bytes(kGlobal), owner) << k.index;
    EXPECT_EQ(Bytes(kElementGlobal), element) << k.index;
    EXPECT_TRUE(log_.empty()) << k.index;
  }
}

TEST_F(NodeTransformTest, ScaleGoesToTheMotionRecordWhenTheObjectHasOne) {
  GiveMotion();
  // A bit is planted in the flag word beforehand to show that the call adds 0x1000 and keeps what
  // was there: 0x20 becomes 0x1020.
  PlantU32(kMotion + 12, 0x20);
  const std::vector<uint32_t> before = Bytes(kGlobal);
  Transform(188, {VectorArg(Vec(0, 2, 3, 4))});
  // The scale goes into the motion record at +72 to +80 instead of the transform, which stays as
  // it was.
  EXPECT_EQ(Bytes(kGlobal), before);
  EXPECT_EQ(ReadFloat(kMotion + 72), 2.0f);
  EXPECT_EQ(ReadFloat(kMotion + 76), 3.0f);
  EXPECT_EQ(ReadFloat(kMotion + 80), 4.0f);
  EXPECT_EQ(ReadU32(kMotion + 12), 0x1020u);
}

TEST_F(NodeTransformTest, ScaleWithoutAMotionRecordScalesTheTransformAndObeysTheNodeFlags) {
  struct Case {
    uint32_t flags;
    float x, y, z;
    bool changes;
  };
  // Node flag 0x8 makes the scale uniform by using x for the three axes, so (2, 3, 4) becomes (2,
  // 2, 2). Flag 0x4 blocks scaling altogether.
  for (const Case& k : {Case{0, 2, 3, 4, true}, Case{0x8, 2, 2, 2, true}, Case{0x4, 0, 0, 0, false}}) {
    PlantIdentity(kGlobal);
    PlantU32(kOwner + 48, k.flags);
    log_.clear();
    Transform(188, {VectorArg(Vec(0, 2, 3, 4))});
    PlantIdentity(kOut);
    PlantVector(kAxis, k.x, k.y, k.z);
    if (k.changes) {
      tf::SetTransformScale(vdk::GuestPtr<tf::Transform>(kOut), vdk::GuestPtr<tf::Vector3>(kAxis));
      EXPECT_EQ(log_.back(), "derive " + N(kOwner)) << k.flags;
    } else {
      // With flag 0x4 the transform is still requested, but nothing is derived, since nothing
      // changed.
      EXPECT_EQ(log_, (CallLog{"global " + N(kOwner)})) << k.flags;
    }
    // In the blocked case kOut was left as the identity, so one comparison serves the three cases.
    EXPECT_EQ(Bytes(kGlobal), Bytes(kOut)) << k.flags;
  }
}

TEST_F(NodeTransformTest, AttachCopiesTheOtherObjectsSubElementTransform) {
  // The other object: its descriptor's +12 is its node, its model's entry 0 a node.
  PlantU32(kOther, 2);
  // The object is reached from its node through +4. From the object, +4 leads to the descriptor,
  // whose +12 leads back to the node, and +0 leads to the model with its entry table at +0x94 and
  // entry count at +0x98.
  PlantU32(kOther + 4, kOtherObject);
  PlantU32(kOtherObject + 4, kOtherDescriptor);
  PlantU32(kOtherDescriptor + 12, kOther);
  PlantU32(kOtherObject, kModel);
  PlantU32(kModel + 0x94, kEntries);
  PlantU32(kModel + 0x98, 1);
  PlantElement(0, kElementNode, kElementGlobal);
  PlantTranslation(kElementGlobal, 7, 8, 9);
  // The object has to be registered as live for the call to accept it; the last step takes that
  // record away again.
  LiveObject(kOther, kOtherObject);
  EXPECT_EQ(Transform(173, {ObjectArg(kOtherObject), IntArg(0)}), AfterArgs(2));
  EXPECT_EQ(Bytes(kGlobal), Bytes(kElementGlobal));
  // A sub-element node without a global transform is no sub-element: nothing is copied.
  PlantIdentity(kGlobal);
  PlantU32(kElementNode + 36, 0);
  Transform(173, {ObjectArg(kOtherObject), IntArg(0)});
  EXPECT_EQ(ReadU32(kGlobal), 1u);
  // A forged object is refused (error 76) and changes nothing.
  PlantIdentity(kGlobal);
  engine::objects::RemoveLiveRecord(engine::objects::LiveKind::kGameObject, kOtherObject);
  Transform(173, {ObjectArg(kOtherObject), IntArg(0)});
  EXPECT_EQ(ReadU32(kGlobal), 1u);
  // The list holds a single 76, so the sub-element without a global transform was passed over
  // without an error.
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76}));
}

TEST_F(NodeTransformTest, APendingTargetIsTakenOnlyWhenTheSlotsFlagAllowsIt) {
  PlantU32(kOther, 2);
  PlantU32(kOther + 36, kOtherGlobal);
  PlantIdentity(kOtherGlobal);
  struct Case {
    uint8_t flag;
    uint32_t moved;      // the transform that moves
    uint32_t pending;    // the pending target after the call
  };
  // With flag 1 the pending node moves and the pending word is cleared. With flag 0 the owner
  // moves and the word keeps its node.
  for (const Case& k : {Case{1, kOtherGlobal, 0}, Case{0, kGlobal, kOther}}) {
    PlantIdentity(kGlobal);
    PlantIdentity(kOtherGlobal);
    PlantU32(kPendingTargetWord, kOther);
    CallProcedure(172, kTransformWord, {VectorArg(Vec(0, 1, 2, 3))}, k.flag);
    EXPECT_EQ(Translation(k.moved), "1.0000 2.0000 3.0000") << int{k.flag};
    // The transform that was not chosen must still hold the leading word 1 of an identity.
    EXPECT_EQ(ReadU32(k.moved == kGlobal ? kOtherGlobal : kGlobal), 1u) << int{k.flag};
    EXPECT_EQ(ReadU32(kPendingTargetWord), k.pending) << int{k.flag};
  }
  // No target pending: the owner.
  PlantIdentity(kGlobal);
  PlantU32(kPendingTargetWord, 0);
  CallProcedure(172, kTransformWord, {VectorArg(Vec(0, 4, 5, 6))}, 1);
  EXPECT_EQ(Translation(kGlobal), "4.0000 5.0000 6.0000");
}

TEST_F(NodeTransformTest, EveryServedSlotHoldingTheSameWordReachesTheProcedure) {
  for (uint32_t index : {175u, 181u, 188u, 241u, 254u}) PlantSlot(kProcedureTable, 8, index, kTransformWord);
  // SetUp has already bound once with only slot 172 planted, so binding runs again for the added
  // slots.
  const auto report = BindRegisteredSlots();
  // Problems about other procedures are let through here; only those that name this one count.
  for (const std::string& problem : report.problems) EXPECT_EQ(problem.find("ProcTransformNode"), std::string::npos) << problem;
  Transform(175, {VectorArg(Vec(0, 1, 0, 0)), IntArg(1)});
  EXPECT_EQ(Translation(kGlobal), "1.0000 0.0000 0.0000");
}

// ---- Moving and turning a node with its referenced things --------------------------------------

class NodeReferenceMoveTest : public NodeProcedureTest {
 protected:
  // Registers doubles for the functions that the move and rotate procedures call, so the log shows
  // what they were handed.
  void SetUp() override {
    NodeProcedureTest::SetUp();
    RegisterDouble<void(uint32_t, uint32_t)>(0x8213A2D8, [this](uint32_t n, uint32_t d) {
      // The delta arrives as an address, so its three floats are read at the time of the call.
      Add("log-move " + N(n) + " " + F(ReadFloat(d)) + " " + F(ReadFloat(d + 4)) + " " + F(ReadFloat(d + 8)));
    });
    auto sweep = [this](const char* name) {
      return [this, name](uint32_t owner, uint32_t node, uint32_t, uint32_t, uint32_t moved, uint32_t count) {
        Add(std::string(name) + " " + N(owner) + " " + N(node) + " " + N(moved) + " " + N(count));
        // The double returns the node after the swept variables, at 8 bytes a node. A procedure
        // that passes this on ends at AfterArgs(2 + count).
        return node + 8 * count;
      };
    };
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0x8224D398, sweep("translate"));
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0x8224D5E0, sweep("turn"));
    PlantU32(kSweepWord, 7);
  }
  // The vector has one fixed place, so a second call overwrites the first.
  uint32_t Vec(float x, float y, float z) { return PlantVector(kConstants, x, y, z); }
};

TEST_F(NodeReferenceMoveTest, MoveLogsTheDeltaAndSweepsTheVariableCount) {
  struct Case {
    uint32_t index;
    uint32_t count;
    uint32_t sweep_word;
  };
  // The cases fit two runs of five indices, 468 to 472 and 473 to 477, with 0 to 4 variables: 472
  // and 477 both take four.
  for (const Case& k : {Case{468, 0, 7}, Case{473, 0, 7}, Case{469, 1, 0}, Case{472, 4, 0}, Case{477, 4, 0}}) {
    PlantIdentity(kGlobal);
    PlantTranslation(kGlobal, 1, 1, 1);
    // The word is planted anew in each round, because a round that sweeps leaves it at 0.
    PlantU32(kSweepWord, 7);
    log_.clear();
    std::vector<ArgNode> args = {IntArg(static_cast<int32_t>(kOwner)), VectorArg(Vec(4, 5, 6))};
    for (uint32_t i = 0; i < k.count; ++i) args.push_back(IntArg(0));
    PlantSlot(kProcedureTable, 8, k.index, kMoveHandler);
    ScriptNodes nodes;
    nodes.Add(kTypeCallProcedure, k.index, 0);
    for (const ArgNode& a : args) nodes.Add(a.type, a.payload, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    EXPECT_EQ(Evaluate(kCallNode), AfterArgs(2 + k.count)) << k.index;
    EXPECT_EQ(Translation(kGlobal), "4.0000 5.0000 6.0000");
    // The vector argument is a destination, not an offset. Going from (1, 1, 1) to (4, 5, 6)
    // reports a delta of (3, 4, 5).
    CallLog want = {"derive " + N(kOwner), "log-move " + N(kOwner) + " 3.0000 4.0000 5.0000"};
    // The sweep starts at the first node after the two fixed arguments and comes last in the log,
    // once the node itself has moved.
    if (k.count) want.push_back("translate " + N(kOwner) + " " + N(AfterArgs(2)) + " " + N(kOwner) + " " + N(k.count));
    EXPECT_EQ(log_, want) << k.index;
    EXPECT_EQ(ReadU32(kSweepWord), k.sweep_word) << k.index;
  }
}

TEST_F(NodeReferenceMoveTest, AMoveOutsideItsIndicesIsReportedAfterMoving) {
  // 478 is one past the last move index. The node still reaches its destination, and error 39 is
  // raised on top of that.
  CallProcedure(478, kMoveHandler, {IntArg(static_cast<int32_t>(kOwner)), VectorArg(Vec(4, 5, 6)), IntArg(0)});
  EXPECT_EQ(Translation(kGlobal), "4.0000 5.0000 6.0000");
  EXPECT_EQ(errors(), (std::vector<uint16_t>{39}));
}

TEST_F(NodeReferenceMoveTest, RotationCodeOutsideTheGroupsLeavesTheNodeAsItWas) {
  PlantTranslation(kGlobal, 1, 2, 3);
  // A nonzero value is planted at +40 so that a write there would show.
  PlantU32(kOwner + 40, 55);
  const std::vector<uint32_t> before = Words(kGlobal, 21);
  LogCapture capture;
  for (uint32_t index : {515u, 494u}) {
    // Only the node and the angle are consumed; the third argument is left unread.
    EXPECT_EQ(CallProcedure(index, kRotateHandler, {IntArg(static_cast<int32_t>(kOwner)), FloatArg(90.0f), IntArg(0)}),
              AfterArgs(2));
  }
  EXPECT_EQ(Words(kGlobal, 21), before);
  EXPECT_EQ(ReadU32(kOwner + 40), 55u);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{39, 39}));
  EXPECT_TRUE(log_.empty());
  // The capture is set up before the calls, so it sees what they log. A refused code must be
  // handled as a script error and not end in a trap.
  for (const std::string& line : capture.Lines()) EXPECT_EQ(line.find("trap"), std::string::npos) << line;
}

TEST_F(NodeReferenceMoveTest, IntegerAndFloatAnglesTurnAlikeAndTheAxisFormMatchesItsAxis) {
  // The integer 90 and the float 90.0 must give the same 21 words, so the angle is converted
  // before it is used.
  CallProcedure(495, kRotateHandler, {IntArg(static_cast<int32_t>(kOwner)), IntArg(90)});
  const std::vector<uint32_t> by_integer = Words(kGlobal, 21);
  PlantIdentity(kGlobal);
  CallProcedure(495, kRotateHandler, {IntArg(static_cast<int32_t>(kOwner)), FloatArg(90.0f)});
  EXPECT_EQ(Words(kGlobal, 21), by_integer);

  PlantIdentity(kGlobal);
  CallProcedure(505, kRotateHandler, {IntArg(static_cast<int32_t>(kOwner)), FloatArg(35.0f)});
  const std::vector<uint32_t> third = Words(kGlobal, 21);
  PlantIdentity(kGlobal);
  log_.clear();
  // Index 510 takes its axis as a third argument. (0, 0, 5) points along the third axis, so the
  // result has the same bits as index 505, whatever the axis length.
  EXPECT_EQ(CallProcedure(510, kRotateHandler, {IntArg(static_cast<int32_t>(kOwner)), FloatArg(35.0f),
                                                VectorArg(Vec(0, 0, 5))}),
            AfterArgs(3));
  EXPECT_EQ(Words(kGlobal, 21), third);
  EXPECT_EQ(log_, (CallLog{"global " + N(kOwner), "derive " + N(kOwner)}));
}

TEST_F(NodeReferenceMoveTest, TurnSweepsItsVariablesAboutTheNode) {
  // 499 is the last code of the first-axis group and takes four variables after the node and the
  // angle, six arguments in total.
  EXPECT_EQ(CallProcedure(499, kRotateHandler,
                          {IntArg(static_cast<int32_t>(kOwner)), FloatArg(10.0f), IntArg(0), IntArg(0), IntArg(0), IntArg(0)}),
            AfterArgs(6));
  EXPECT_EQ(log_.back(), "turn " + N(kOwner) + " " + N(AfterArgs(2)) + " " + N(kOwner) + " 4");
}

TEST_F(NodeReferenceMoveTest, AForgedNodeIsRefusedAndNothingMoves) {
  constexpr uint32_t kForged = 0x82968000;
  // The forged node points at the owner's real transform, so accepting it would visibly move that
  // transform.
  PlantU32(kForged + 36, kGlobal);
  PlantTranslation(kGlobal, 1, 2, 3);
  CallProcedure(469, kMoveHandler, {IntArg(static_cast<int32_t>(kForged)), VectorArg(Vec(4, 5, 6)), IntArg(0)});
  CallProcedure(496, kRotateHandler, {IntArg(static_cast<int32_t>(kForged)), FloatArg(10.0f), IntArg(0)});
  EXPECT_EQ(Translation(kGlobal), "1.0000 2.0000 3.0000");
  EXPECT_EQ(ReadU32(kGlobal), 2u);
  // The move and the turn raise error 76 once each, and the empty log shows that neither got as
  // far as its helper calls.
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, 76}));
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace tavo::test::script
